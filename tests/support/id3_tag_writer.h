#pragma once
// ID3-tagged sound fixtures, tagged with TagLib: a tenth of a second of MP3 (libsndfile) with an
// ID3v2.3 or ID3v2.4 tag, an ID3v1.1 tag or both. Header only: the fuzz seed writer of
// fuzz_id3_title uses it too. Texts are UTF-8; v2 frames are written as UTF-16.
#include <taglib/id3v1tag.h>
#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>
#include <taglib/tbytevectorstream.h>
#include <taglib/textidentificationframe.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/sound_encoder.h"

namespace qorvex::test {

struct Id3Fixture {
  enum class Version { None, V23, V24 };
  Version v2 = Version::None;
  // Values of TIT2 and TPE1 (several only for v2.4); no frame for none.
  std::vector<std::string> title;
  std::vector<std::string> artist;
  bool v1 = false;
  std::string v1Title;
  std::string v1Artist;
  unsigned v1Track = 0;
};

inline std::string SmallMp3Bytes() {
  constexpr int kRate = 8000;
  std::vector<float> Samples(kRate / 10);
  for (size_t Index = 0; Index < Samples.size(); ++Index) {
    Samples[Index] = 0.5f * static_cast<float>(std::sin(2 * M_PI * 440 * static_cast<double>(Index) / kRate));
  }
  return EncodeSound(TSoundEncoding::Mp3, kRate, 1, Samples);
}

inline TagLib::String Utf8(const std::string& Text) { return TagLib::String(Text, TagLib::String::UTF8); }

// Sound's bytes with the fixture's tags (any tags it had are replaced).
inline std::string TagSoundBytes(const std::string& Sound, const Id3Fixture& Fixture) {
  TagLib::ByteVector Data(Sound.data(), static_cast<unsigned int>(Sound.size()));
  TagLib::ByteVectorStream Stream(Data);
  {
    TagLib::MPEG::File File(&Stream, TagLib::ID3v2::FrameFactory::instance(), false);
    int Tags = 0;
    if (Fixture.v2 != Id3Fixture::Version::None) {
      TagLib::ID3v2::Tag* Tag = File.ID3v2Tag(true);
      auto AddFrame = [Tag](const char* Id, const std::vector<std::string>& Values) {
        if (Values.empty()) return;
        auto* Frame = new TagLib::ID3v2::TextIdentificationFrame(TagLib::ByteVector(Id), TagLib::String::UTF16);
        TagLib::StringList List;
        for (const std::string& Value : Values) List.append(Utf8(Value));
        Frame->setText(List);
        Tag->addFrame(Frame);  // the tag owns it
      };
      AddFrame("TIT2", Fixture.title);
      AddFrame("TPE1", Fixture.artist);
      AddFrame("TALB", {"Album"});
      Tags |= TagLib::MPEG::File::ID3v2;
    }
    if (Fixture.v1) {
      TagLib::ID3v1::Tag* Tag = File.ID3v1Tag(true);
      Tag->setTitle(Utf8(Fixture.v1Title));
      Tag->setArtist(Utf8(Fixture.v1Artist));
      Tag->setTrack(Fixture.v1Track);
      Tags |= TagLib::MPEG::File::ID3v1;
    }
    const auto Version = Fixture.v2 == Id3Fixture::Version::V24 ? TagLib::ID3v2::v4 : TagLib::ID3v2::v3;
    File.save(Tags, TagLib::File::StripOthers, Version, TagLib::File::DoNotDuplicate);
  }
  const TagLib::ByteVector* Tagged = Stream.data();
  return std::string(Tagged->data(), Tagged->size());
}

inline std::string TaggedMp3Bytes(const Id3Fixture& Fixture) { return TagSoundBytes(SmallMp3Bytes(), Fixture); }

// The seeds' and the tests' common fixtures: v2.3, v2.4 with two values, v1.1, both.
inline std::vector<Id3Fixture> StandardId3Fixtures() {
  using V = Id3Fixture::Version;
  return {{V::V23, {"A Song"}, {"Some Band"}, false, "", "", 0},
          {V::V24, {"One", "Two"}, {"First", "Second"}, false, "", "", 0},
          {V::None, {}, {}, true, "Old Song", "Old Band", 7},
          {V::V23, {"New Song"}, {"New Band"}, true, "Old Song", "Old Band", 3}};
}

}  // namespace qorvex::test
