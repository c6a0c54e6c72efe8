/*
 * Encodes float samples into a sound file held in memory, by giving libsndfile a virtual file
 * backed by a growing string. EncodeSound opens that file for writing, writes the frames, closes
 * it and hands the string over. The sink keeps a position and can seek and overwrite because
 * libsndfile goes back to fill in header sizes, so the bytes are complete only after sf_close.
 */
#include "platform/sound_encoder.h"

#include <sndfile.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace qorvex {

namespace {

int SndfileFormat(TSoundEncoding encoding) {
  switch (encoding) {
    case TSoundEncoding::Wav:
      return SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    case TSoundEncoding::Ogg:
      return SF_FORMAT_OGG | SF_FORMAT_VORBIS;
    case TSoundEncoding::Flac:
      return SF_FORMAT_FLAC | SF_FORMAT_PCM_16;
    case TSoundEncoding::Mp3:
      return SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III;
    case TSoundEncoding::Aiff:
      return SF_FORMAT_AIFF | SF_FORMAT_PCM_16;
    case TSoundEncoding::Au:
      return SF_FORMAT_AU | SF_FORMAT_PCM_16;
    case TSoundEncoding::Voc:
      return SF_FORMAT_VOC | SF_FORMAT_PCM_16;
  }
  return 0;
}

// The bytes written so far, as libsndfile's virtual file.
struct TByteSink {
  std::string bytes;
  sf_count_t position = 0;
};

TByteSink& Sink(void* user) { return *static_cast<TByteSink*>(user); }

sf_count_t SinkLength(void* user) { return static_cast<sf_count_t>(Sink(user).bytes.size()); }

// Any whence other than SEEK_CUR and SEEK_END counts from the start. In a 100-byte sink, -4 from
// the end gives 96. A target before the start is refused and leaves the position alone; one past
// the end is allowed.
sf_count_t SinkSeek(sf_count_t offset, int whence, void* user) {
  TByteSink& sink = Sink(user);
  const sf_count_t base = whence == SEEK_CUR   ? sink.position
                          : whence == SEEK_END ? static_cast<sf_count_t>(sink.bytes.size())
                                               : 0;
  if (base + offset < 0) return -1;
  sink.position = base + offset;
  return sink.position;
}

sf_count_t SinkRead(void* buffer, sf_count_t count, void* user) {
  TByteSink& sink = Sink(user);
  const auto size = static_cast<sf_count_t>(sink.bytes.size());
  // At position 96 of 100 bytes a request for 10 gives 4; a position past the end would give a
  // negative count and is clamped to 0.
  const sf_count_t n = std::clamp<sf_count_t>(size - sink.position, 0, count);
  if (n > 0) std::memcpy(buffer, sink.bytes.data() + sink.position, static_cast<size_t>(n));
  sink.position += n;
  return n;
}

sf_count_t SinkWrite(const void* buffer, sf_count_t count, void* user) {
  TByteSink& sink = Sink(user);
  const auto end = static_cast<size_t>(sink.position + count);
  // Grows only when the write passes the end, so patching a header keeps the size. A gap left by a
  // seek past the end is filled with zeros.
  if (end > sink.bytes.size()) sink.bytes.resize(end);
  std::memcpy(sink.bytes.data() + sink.position, buffer, static_cast<size_t>(count));
  sink.position += count;
  return count;
}

sf_count_t SinkTell(void* user) { return Sink(user).position; }

}  // namespace

std::string EncodeSound(TSoundEncoding encoding, int rate, int channels,
                        const std::vector<float>& samples) {
  SF_VIRTUAL_IO io{SinkLength, SinkSeek, SinkRead, SinkWrite, SinkTell};
  TByteSink sink;
  SF_INFO info{};
  info.samplerate = rate;
  info.channels = channels;
  info.format = SndfileFormat(encoding);
  SNDFILE* file = sf_open_virtual(&io, SFM_WRITE, &info, &sink);
  // There is no handle to ask after a failed open; a null one gives the library's last open error.
  if (!file) throw std::runtime_error(std::string("cannot encode sound: ") + sf_strerror(nullptr));
  // A trailing partial frame is dropped: 5 values in 2 channels make 2 frames.
  const auto frames = static_cast<sf_count_t>(samples.size()) / channels;
  const sf_count_t written = sf_writef_float(file, samples.data(), frames);
  // Closing before the check frees the handle on a short write too.
  sf_close(file);
  if (written != frames) throw std::runtime_error("short write while encoding sound");
  return std::move(sink.bytes);
}

}  // namespace qorvex
