/*
 * Cuts the tag out of a sound file and has TagLib parse that copy in memory. The ID3v2 path reads
 * the ten header bytes, works out the tag's size from them and reads that much; the ID3v1 path
 * reads a fixed block at the end. Both wrap the bytes in a stream and a TTagBytesFile, and pass
 * texts through Field. A false result leaves the fields empty.
 */
#include "gui/id3_tags.h"

#include <taglib/id3v1tag.h>
#include <taglib/id3v2tag.h>
#include <taglib/tbytevectorstream.h>
#include <taglib/textidentificationframe.h>
#include <taglib/tfile.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string_view>
#include <system_error>

#include "platform/disk_path.h"
#include "platform/text_encoding.h"

namespace qorvex {
namespace {

constexpr size_t kID3v2HeaderSize = 10;
constexpr size_t kID3v2FooterSize = 10;
constexpr uint8_t kID3v2FooterFlag = 0x10;
constexpr size_t kID3v1Size = 128;

// Tag bytes as a file TagLib's tag readers can read from; it has no audio of its own.
class TTagBytesFile final : public TagLib::File {
 public:
  explicit TTagBytesFile(TagLib::IOStream* Stream) : TagLib::File(Stream) {}
  TagLib::Tag* tag() const override { return nullptr; }
  TagLib::AudioProperties* audioProperties() const override { return nullptr; }
  bool save() override { return false; }
};

// Count bytes of the file from Offset (from the end when negative); nothing when it cannot be read.
std::optional<std::string> ReadFileBytes(const std::string& FileName, int64_t Offset, size_t Count) {
  std::ifstream File(DiskPath(FileName), std::ios::binary);
  if (!File) return std::nullopt;
  File.seekg(Offset, Offset < 0 ? std::ios::end : std::ios::beg);
  std::string Bytes(Count, '\0');
  File.read(Bytes.data(), static_cast<std::streamsize>(Count));
  // A failed seek, such as one to before the start, makes the read deliver 0 bytes, so this check
  // covers it along with a file that is too short.
  if (File.gcount() != static_cast<std::streamsize>(Count)) return std::nullopt;
  return Bytes;
}

std::optional<uintmax_t> FileSize(const std::string& FileName) {
  std::error_code Error;
  const uintmax_t Size = std::filesystem::file_size(DiskPath(FileName), Error);
  if (Error) return std::nullopt;
  return Size;
}

std::string Field(const TagLib::String& Text) {
  std::string Result = Utf8ToWindows1252(Text.to8Bit(true));
  // Cut after the conversion: Windows-1252 has one byte per character, so the cut cannot split
  // one.
  if (Result.size() > kMaxTagField) Result.resize(kMaxTagField);
  return Result;
}

// The first value of the frame Id; "" without one.
std::string FirstValue(const TagLib::ID3v2::Tag& Tag, const char* Id) {
  const TagLib::ID3v2::FrameListMap& Frames = Tag.frameListMap();
  const auto Found = Frames.find(Id);
  if (Found == Frames.end() || Found->second.isEmpty()) return "";
  const TagLib::ID3v2::Frame* Frame = Found->second.front();
  if (const auto* Text = dynamic_cast<const TagLib::ID3v2::TextIdentificationFrame*>(Frame)) {
    const TagLib::StringList Values = Text->fieldList();
    return Values.isEmpty() ? "" : Field(Values.front());
  }
  return Field(Frame->toString());
}

// The tag's whole size from its header: header, declared size, footer; nothing when the bytes
// are no ID3v2 header.
std::optional<uintmax_t> ID3v2TagSize(std::string_view Header) {
  if (Header.substr(0, 3) != "ID3") return std::nullopt;
  uintmax_t Size = 0;
  for (size_t Index = 6; Index < kID3v2HeaderSize; ++Index) {
    const auto Byte = static_cast<uint8_t>(Header[Index]);
    if (Byte >= 0x80) return std::nullopt;  // a size is synchsafe
    // Seven bits per byte, highest first: 0, 0, 2, 1 give 2 * 128 + 1 = 257, so 267 with the
    // header and 277 with a footer. Four such bytes stay below 2^28, so the later casts to
    // unsigned int lose nothing.
    Size = Size << 7 | Byte;
  }
  Size += kID3v2HeaderSize;
  if ((static_cast<uint8_t>(Header[5]) & kID3v2FooterFlag) != 0) Size += kID3v2FooterSize;
  return Size;
}

}  // namespace

bool ReadID3v2Tags(const std::string& FileName, TID3Tags& Tags) {
  Tags = {};
  const std::optional<std::string> Header = ReadFileBytes(FileName, 0, kID3v2HeaderSize);
  if (!Header) return false;
  const std::optional<uintmax_t> TagSize = ID3v2TagSize(*Header);
  const std::optional<uintmax_t> Size = FileSize(FileName);
  if (!TagSize || !Size) return false;
  // A declared size beyond the file's end is cut to the file, since ReadFileBytes gives nothing
  // for a short read.
  const std::optional<std::string> Bytes = ReadFileBytes(FileName, 0, static_cast<size_t>(std::min(*TagSize, *Size)));
  if (!Bytes) return false;
  TagLib::ByteVector Data(Bytes->data(), static_cast<unsigned int>(Bytes->size()));
  // Stream must be declared before File, and File before Tag: each uses the one before it and has
  // to be destroyed first.
  TagLib::ByteVectorStream Stream(Data);
  TTagBytesFile File(&Stream);
  const TagLib::ID3v2::Tag Tag(&File, 0);
  Tags.Title = FirstValue(Tag, "TIT2");
  Tags.Artist = FirstValue(Tag, "TPE1");
  Tags.Album = FirstValue(Tag, "TALB");
  // TagLib turns an ID3v2.3 TYER frame into TDRC while reading. The value may be a full date such
  // as 2004-05-01, not just a year.
  Tags.Year = FirstValue(Tag, "TDRC");
  Tags.Composer = FirstValue(Tag, "TCOM");
  Tags.Track = FirstValue(Tag, "TRCK");
  return true;
}

bool ReadID3v1Tags(const std::string& FileName, TID3Tags& Tags) {
  Tags = {};
  const std::optional<uintmax_t> Size = FileSize(FileName);
  if (!Size || *Size < kID3v1Size) return false;
  const std::optional<std::string> Bytes = ReadFileBytes(FileName, -static_cast<int64_t>(kID3v1Size), kID3v1Size);
  if (!Bytes || !Bytes->starts_with("TAG")) return false;
  TagLib::ByteVector Data(Bytes->data(), static_cast<unsigned int>(Bytes->size()));
  TagLib::ByteVectorStream Stream(Data);
  TTagBytesFile File(&Stream);
  // Offset 0 is the start of the 128 bytes read, not of the sound file. ID3v1 has no composer, so
  // Composer stays empty.
  const TagLib::ID3v1::Tag Tag(&File, 0);
  Tags.Title = Field(Tag.title());
  Tags.Artist = Field(Tag.artist());
  Tags.Album = Field(Tag.album());
  // TagLib gives 0 for a missing year or track; the field then stays empty instead of showing "0".
  if (Tag.year() != 0) Tags.Year = std::to_string(Tag.year());
  if (Tag.track() != 0) Tags.Track = std::to_string(Tag.track());
  return true;
}

}  // namespace qorvex
