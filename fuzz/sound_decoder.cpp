// Arbitrary bytes as an in-memory sound file: decoded to the end in stereo and mono, opened as
// a sample and as a stream voice in 2D and 3D on a loopback device that renders a little. No
// crash, no hang, no read out of bounds, no unbounded allocation.
#include "platform/sound_decoder.h"

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/sound_voice.h"

namespace qorvex::fuzz_target::sound_decoder {

namespace {

using namespace qorvex;

// The fuzzer renders by hand: an output that never pulls.
class SilentOutput final : public TSoundOutput {
 public:
  bool StartDriver(const std::string&) override { return true; }
  void StopDriver() override {}
  std::vector<std::string> DeviceNames() override { return {}; }
  bool Open(const std::string&, int, TRender) override { return true; }
  void Close() override {}
};

TSoundDevice& Device() {
  static TSoundDevice device(std::make_unique<SilentOutput>());
  if (!device.IsOpen()) device.Open(22050, 8);
  return device;
}

}  // namespace

// libsndfile 1.2.0 leaks libvorbis's info block when an Ogg Vorbis header is malformed.
extern "C" const char* __lsan_default_suppressions() { return "leak:vorbis_info_init\n"; }

int TestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  for (bool mono : {false, true}) {
    auto decoder = TSoundDecoder::OpenBytes(std::string(bytes), mono);
    if (!decoder) return 0;
    std::vector<int16_t> block(4096 * 2);
    while (decoder->Read(block.data(), 4096) > 0) {
    }
  }
  std::vector<float> frames(2 * 512);
  for (bool stream : {false, true}) {
    for (bool positional : {false, true}) {
      TSoundVoiceOptions options;
      options.Stream = stream;
      options.Positional = positional;
      auto voice = TSoundVoice::OpenBytes(Device(), bytes, options);
      if (!voice) continue;
      voice->Play();
      Device().Render(frames.data(), 512);
      voice->SeekMs(voice->LengthMs() / 2);
      Device().Render(frames.data(), 512);
    }
  }
  return 0;
}

}  // namespace qorvex::fuzz_target::sound_decoder
