/*
 * Decodes sounds from memory or disk into 16-bit samples through libsndfile. Both openers fill a
 * TSource and pass it to Open, which checks the header before libsndfile sees the data and then
 * fixes the output at one or two channels. From then on libsndfile pulls its bytes through the
 * virtual I/O callbacks, which work on that same TSource. Read mixes extra channels down, and
 * after a decode error it gives nothing until a Seek succeeds.
 */
#include "platform/sound_decoder.h"

#include <sndfile.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace qorvex {

namespace {

constexpr int kMinSampleRate = 1000;
constexpr int kMaxSampleRate = 384000;
constexpr size_t kHeaderBytes = 12;

// Needs three readable bytes. Checks the 11 sync bits, then rejects the reserved version, layer
// and sample rate codes and bit rate index 15. FF FB 90 passes: version 3, layer 1, bit rate index
// 9, sample rate index 0.
bool IsMpegFrameHeader(const uint8_t* b) {
  return b[0] == 0xFF && (b[1] & 0xE0) == 0xE0 && ((b[1] >> 3) & 3) != 1 &&
         ((b[1] >> 1) & 3) != 0 && (b[2] >> 4) != 15 && ((b[2] >> 2) & 3) != 3;
}

}  // namespace

bool IsPlayableSoundHeader(const uint8_t* bytes, size_t size) {
  // The size is tested before the compare, so a short input fails to match instead of being read
  // past its end.
  const auto starts = [&](size_t at, const char* magic) {
    const size_t n = std::strlen(magic);
    return size >= at + n && std::memcmp(bytes + at, magic, n) == 0;
  };
  if (starts(0, "RIFF") && starts(8, "WAVE")) return true;
  if (starts(0, "FORM") && (starts(8, "AIFF") || starts(8, "AIFC"))) return true;
  if (starts(0, "OggS") || starts(0, "fLaC") || starts(0, "ID3")) return true;
  return size >= 3 && IsMpegFrameHeader(bytes);
}

// What libsndfile's virtual I/O reads: owned bytes, or an open disk file.
struct TSoundDecoder::TSource {
  std::string bytes;
  std::FILE* file = nullptr;
  int64_t size = 0;
  int64_t position = 0;

  ~TSource() {
    if (file) std::fclose(file);
  }

  // A target before the start fails and leaves the position alone. One past the end is accepted,
  // and Read then returns 0.
  int64_t Seek(int64_t offset, int whence) {
    int64_t target = offset;
    if (whence == SEEK_CUR) target += position;
    if (whence == SEEK_END) target += size;
    if (target < 0) return -1;
    position = target;
    return position;
  }

  int64_t Read(void* out, int64_t count) {
    if (count <= 0 || position >= size) return 0;
    const int64_t n = std::min(count, size - position);
    if (file) {
      // The position kept here is the one that counts, since Seek does not touch the file; it has
      // to be applied before each read.
      if (std::fseek(file, static_cast<long>(position), SEEK_SET) != 0) return 0;
      const int64_t got = static_cast<int64_t>(std::fread(out, 1, static_cast<size_t>(n), file));
      position += got;
      return got;
    }
    std::memcpy(out, bytes.data() + position, static_cast<size_t>(n));
    position += n;
    return n;
  }
};

namespace {

using TSource = TSoundDecoder::TSource;

sf_count_t VirtualLength(void* user) { return static_cast<TSource*>(user)->size; }
sf_count_t VirtualSeek(sf_count_t offset, int whence, void* user) {
  return static_cast<TSource*>(user)->Seek(offset, whence);
}
sf_count_t VirtualRead(void* out, sf_count_t count, void* user) {
  return static_cast<TSource*>(user)->Read(out, count);
}
sf_count_t VirtualWrite(const void*, sf_count_t, void*) { return 0; }
sf_count_t VirtualTell(void* user) { return static_cast<TSource*>(user)->position; }

SF_VIRTUAL_IO virtualIo{VirtualLength, VirtualSeek, VirtualRead, VirtualWrite, VirtualTell};

}  // namespace

TSoundDecoder::TSoundDecoder(std::unique_ptr<TSource> source) : source_(std::move(source)) {}

TSoundDecoder::~TSoundDecoder() {
  // Runs before the members are destroyed, so the source still exists while libsndfile closes.
  if (file_) sf_close(file_);
}

std::unique_ptr<TSoundDecoder> TSoundDecoder::OpenFile(const std::filesystem::path& path,
                                                       bool mono) {
  auto source = std::make_unique<TSource>();
  source->file = std::fopen(path.c_str(), "rb");
  if (!source->file) return nullptr;
  std::error_code error;
  const auto size = std::filesystem::file_size(path, error);
  // Returning early also closes the file, through TSource's destructor.
  if (error) return nullptr;
  source->size = static_cast<int64_t>(size);
  return Open(std::move(source), mono);
}

std::unique_ptr<TSoundDecoder> TSoundDecoder::OpenBytes(std::string bytes, bool mono) {
  auto source = std::make_unique<TSource>();
  source->bytes = std::move(bytes);
  source->size = static_cast<int64_t>(source->bytes.size());
  return Open(std::move(source), mono);
}

std::unique_ptr<TSoundDecoder> TSoundDecoder::Open(std::unique_ptr<TSource> source, bool mono) {
  uint8_t header[kHeaderBytes] = {};
  const int64_t got = source->Read(header, sizeof header);
  if (!IsPlayableSoundHeader(header, static_cast<size_t>(got))) return nullptr;
  // Rewinds after the header check, because libsndfile must see the data from its first byte.
  source->position = 0;
  std::unique_ptr<TSoundDecoder> decoder(new TSoundDecoder(std::move(source)));
  SF_INFO info{};
  decoder->file_ = sf_open_virtual(&virtualIo, SFM_READ, &info, decoder->source_.get());
  if (!decoder->file_) return nullptr;
  if (info.channels < 1 || info.samplerate < kMinSampleRate || info.samplerate > kMaxSampleRate) {
    return nullptr;
  }
  decoder->fileChannels_ = info.channels;
  // Without mono, a file of six channels comes out as two.
  decoder->channels_ = mono || info.channels == 1 ? 1 : 2;
  decoder->sampleRate_ = info.samplerate;
  // SF_COUNT_MAX: the file does not tell.
  decoder->frames_ = info.frames == SF_COUNT_MAX ? 0 : std::max<sf_count_t>(info.frames, 0);
  return decoder;
}

int64_t TSoundDecoder::Read(int16_t* out, int64_t frames) {
  if (failed_ || frames <= 0) return 0;
  int64_t got;
  // Mono and stereo files that need no mixing are decoded straight into the caller's buffer, which
  // must hold frames * channels_ samples.
  if (fileChannels_ == channels_) {
    got = sf_readf_short(file_, out, frames);
  } else {
    // Read in slices through a buffer of the file's channels, then average them down.
    constexpr int64_t kSlice = 1024;
    std::vector<int16_t> wide(static_cast<size_t>(kSlice * fileChannels_));
    got = 0;
    while (got < frames) {
      // 2500 frames are read as 1024, 1024 and 452. A short slice does not end the loop; only one
      // without frames does.
      const int64_t n = sf_readf_short(file_, wide.data(), std::min(kSlice, frames - got));
      if (n <= 0) break;
      for (int64_t f = 0; f < n; ++f) {
        const int16_t* in = wide.data() + f * fileChannels_;
        int16_t* dest = out + (got + f) * channels_;
        if (channels_ == 1) {
          // The wide sum cannot overflow as 16-bit samples would: 30000 and 30000 add up to 60000
          // and average to 30000.
          int64_t sum = 0;
          for (int c = 0; c < fileChannels_; ++c) sum += in[c];
          dest[0] = static_cast<int16_t>(sum / fileChannels_);
        } else {
          // Even channels go left and odd ones right, each side divided by its own count. With
          // five channels that is three on the left and two on the right. At least three channels
          // arrive here, so neither divisor is zero.
          int64_t sums[2] = {0, 0};
          for (int c = 0; c < fileChannels_; ++c) sums[c & 1] += in[c];
          dest[0] = static_cast<int16_t>(sums[0] / ((fileChannels_ + 1) / 2));
          dest[1] = static_cast<int16_t>(sums[1] / (fileChannels_ / 2));
        }
      }
      got += n;
    }
  }
  // A decode error ends the sound like the end of the file.
  if (got < frames && sf_error(file_) != SF_ERR_NO_ERROR) failed_ = true;
  return std::max<int64_t>(got, 0);
}

bool TSoundDecoder::Seek(int64_t frame) {
  // A failed seek keeps failed_ as it was, so a sound that ended in an error stays ended.
  if (sf_seek(file_, frame, SEEK_SET) < 0) return false;
  failed_ = false;
  return true;
}

}  // namespace qorvex
