#pragma once
// TSoundDecoder: 16-bit PCM from a sound file, through libsndfile. The source is a disk file or
// bytes that the decoder owns; both go through libsndfile's virtual I/O.
//
// Bounded by design: before libsndfile parses anything the first bytes must show one of the
// formats we play (WAV "RIFF....WAVE", AIFF "FORM....AIFF"/"AIFC", Ogg "OggS", FLAC "fLaC",
// MPEG: an "ID3" tag or a frame header), so libsndfile's other parsers never see package data;
// a sample rate outside 1000..384000 or no channels refuses the file. MPEG layers I to III
// decode through mpg123 inside libsndfile.
//
// Output channels: stereo (a mono file stays mono; with more than two channels the even ones
// are averaged to the left, the odd ones to the right) or, when asked for, mono (the average
// of all channels). Frames() is the file's own count, an estimate for MPEG, 0 when unknown.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

struct sf_private_tag;  // libsndfile's SNDFILE

namespace qorvex {

class TSoundDecoder {
 public:
  ~TSoundDecoder();
  TSoundDecoder(const TSoundDecoder&) = delete;
  TSoundDecoder& operator=(const TSoundDecoder&) = delete;

  // nil when the file cannot be read or is refused.
  static std::unique_ptr<TSoundDecoder> OpenFile(const std::filesystem::path& path, bool mono);
  static std::unique_ptr<TSoundDecoder> OpenBytes(std::string bytes, bool mono);

  int SampleRate() const { return sampleRate_; }
  // Channels of the PCM that Read gives: 1 or 2.
  int Channels() const { return channels_; }
  int64_t Frames() const { return frames_; }

  // Decodes up to frames frames into out (frames * Channels() values); returns the frames
  // decoded: fewer at the end, 0 at the end or after a decode error.
  int64_t Read(int16_t* out, int64_t frames);
  // Moves to frame (0 rewinds); false when the file cannot seek there.
  bool Seek(int64_t frame);

  struct TSource;

 private:
  explicit TSoundDecoder(std::unique_ptr<TSource> source);
  static std::unique_ptr<TSoundDecoder> Open(std::unique_ptr<TSource> source, bool mono);

  std::unique_ptr<TSource> source_;
  ::sf_private_tag* file_ = nullptr;
  int fileChannels_ = 0;
  int channels_ = 0;
  int sampleRate_ = 0;
  int64_t frames_ = 0;
  bool failed_ = false;
};

// Whether the first bytes of a file show a format that TSoundDecoder hands to libsndfile.
bool IsPlayableSoundHeader(const uint8_t* bytes, size_t size);

}  // namespace qorvex
