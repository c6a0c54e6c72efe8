/*
 * Checks that sound files decode to interleaved 16-bit samples with the expected rate, channels
 * and length, and that unsuitable input gives a null decoder. Signals are generated in a chosen
 * format, opened from a file or from bytes, and read block by block to their end through
 * DecodeAll. The last argument on opening asks for a mix to mono. Without it, three channels come
 * out as two.
 */
#include "platform/sound_decoder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "support/sound_fixtures.h"
#include "support/temp_dir.h"

namespace qorvex {
namespace {

using test::SoundFileFormat;
using test::SoundSignal;

// Decodes everything; frames * channels values.
std::vector<int16_t> DecodeAll(TSoundDecoder& decoder) {
  std::vector<int16_t> pcm;
  // Room for 4096 frames of two channels, the widest output these tests read.
  std::vector<int16_t> block(4096 * 2);
  for (;;) {
    const int64_t got = decoder.Read(block.data(), 4096);
    pcm.insert(pcm.end(), block.begin(), block.begin() + got * decoder.Channels());
    // A short block marks the end. A sound of exactly 8192 frames takes a third read, which
    // returns 0 and adds nothing.
    if (got < 4096) break;
  }
  return pcm;
}

class SoundDecoderFormatTest : public testing::TestWithParam<SoundFileFormat> {};

TEST_P(SoundDecoderFormatTest, OpensFromFileAndBytesWithItsRateAndLength) {
  SoundSignal signal;
  signal.rate = 22050;
  signal.channels = 2;
  signal.seconds = 1.5;
  const test::TempDir dir;
  const auto path = dir.path() / "tone";
  test::WriteSoundFile(path, GetParam(), signal);
  // MPEG adds the encoder's delay and padding: at most two frames of 1152 and the decoder's
  // 529-sample delay.
  const int64_t slack = GetParam() == SoundFileFormat::Mp3 ? 2 * 1152 + 529 : 0;
  std::unique_ptr<TSoundDecoder> decoders[] = {
      TSoundDecoder::OpenFile(path, false),
      TSoundDecoder::OpenBytes(test::ReadFileBytes(path), false)};
  for (auto& decoder : decoders) {
    ASSERT_NE(decoder, nullptr);
    EXPECT_EQ(decoder->SampleRate(), 22050);
    EXPECT_EQ(decoder->Channels(), 2);
    // Two values make one frame, and 22050 * 1.5 = 33075 frames are expected. For MPEG the slack
    // is 2 * 1152 + 529 = 2833, so up to 35908 pass.
    const int64_t frames = static_cast<int64_t>(DecodeAll(*decoder).size()) / 2;
    EXPECT_GE(frames, 33075);
    EXPECT_LE(frames, 33075 + slack);
    // DecodeAll has left the decoder at its end, so reading a full 100 frames shows that the seek
    // really went back to the start. The 200 values hold those frames for two channels.
    EXPECT_TRUE(decoder->Seek(0));
    std::vector<int16_t> again(200);
    EXPECT_EQ(decoder->Read(again.data(), 100), 100);
  }
}

INSTANTIATE_TEST_SUITE_P(Formats, SoundDecoderFormatTest,
                         testing::Values(SoundFileFormat::Wav, SoundFileFormat::Ogg,
                                         SoundFileFormat::Flac, SoundFileFormat::Mp3,
                                         SoundFileFormat::Aiff),
                         [](const auto& param) { return test::FormatName(param.param); });

TEST(SoundDecoderTest, RefusesFormatsOutsideItsListBeforeParsing) {
  SoundSignal signal;
  signal.seconds = 0.1;
  for (SoundFileFormat format : {SoundFileFormat::Au, SoundFileFormat::Voc}) {
    const std::string bytes = test::SoundFileBytes(format, signal);
    EXPECT_EQ(TSoundDecoder::OpenBytes(bytes, false), nullptr) << test::FormatName(format);
  }
  // Input too short to identify must also end in null: nothing at all, then a bare container tag
  // with no data behind it.
  EXPECT_EQ(TSoundDecoder::OpenBytes("", false), nullptr);
  EXPECT_EQ(TSoundDecoder::OpenBytes("RIFF", false), nullptr);
  EXPECT_EQ(TSoundDecoder::OpenBytes(std::string(100, 'x'), false), nullptr);
  EXPECT_EQ(TSoundDecoder::OpenFile("/nonexistent/tone.wav", false), nullptr);
}

TEST(SoundDecoderTest, RefusesADeclaredRateOfZeroOrTenMillion) {
  SoundSignal signal;
  signal.seconds = 0.1;
  const std::string wav = test::SoundFileBytes(SoundFileFormat::Wav, signal);
  // The unchanged bytes have to open first; otherwise a null result below would say nothing about
  // the rate.
  ASSERT_NE(TSoundDecoder::OpenBytes(wav, false), nullptr);
  for (uint32_t rate : {0u, 10000000u}) {
    std::string patched = wav;
    // The canonical header's fmt chunk: sample rate at byte 24.
    std::memcpy(patched.data() + 24, &rate, 4);
    EXPECT_EQ(TSoundDecoder::OpenBytes(patched, false), nullptr) << rate;
  }
}

TEST(SoundDecoderTest, MixesThreeChannelsToStereoAndAnyFileToMonoOnRequest) {
  SoundSignal signal;
  signal.channels = 3;
  signal.seconds = 0.2;
  signal.channelGains = {1.0, 0.0, 1.0};
  const std::string bytes = test::SoundFileBytes(SoundFileFormat::Wav, signal);
  auto stereo = TSoundDecoder::OpenBytes(bytes, false);
  ASSERT_NE(stereo, nullptr);
  EXPECT_EQ(stereo->Channels(), 2);
  const std::vector<int16_t> pcm = DecodeAll(*stereo);
  int maxLeft = 0, maxRight = 0;
  // Left and right alternate, so each step covers one frame. std::abs works on int here, so even
  // -32768 has a positive counterpart.
  for (size_t i = 0; i < pcm.size(); i += 2) {
    maxLeft = std::max(maxLeft, std::abs(pcm[i]));
    maxRight = std::max(maxRight, std::abs(pcm[i + 1]));
  }
  // Channels 0 and 2 have equal gains, so their average keeps the tone's peak near 16384, where a
  // plain sum would reach about 32768.
  EXPECT_NEAR(maxLeft, 16384, 300);  // channels 0 and 2 averaged to the left
  EXPECT_EQ(maxRight, 0);            // channel 1 alone to the right
  auto mono = TSoundDecoder::OpenBytes(bytes, true);
  ASSERT_NE(mono, nullptr);
  EXPECT_EQ(mono->Channels(), 1);
  // Mono has one value per frame and stereo two, so half the size means the same number of frames.
  EXPECT_EQ(DecodeAll(*mono).size(), pcm.size() / 2);
}

}  // namespace
}  // namespace qorvex
