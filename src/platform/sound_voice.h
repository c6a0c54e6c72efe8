#pragma once
// TSoundVoice: one playing sound of a TSoundDevice, what one channel with its stream or sample
// was in the sound library the system was written for.
//
// A voice is opened from a file or from bytes that it copies and owns (so the caller's buffer
// may be emptied at once). A sample is decoded whole into one buffer, at most kMaxSampleBytes
// of PCM; a stream decodes ahead, inside the render step, into a short queue of buffers.
// 2D voices sit at the listener without attenuation, and a stereo file plays its two channels
// straight to left and right (AL_SOFT_direct_channels); 3D voices are decoded to mono so that
// stereo files are positioned too, with the inverse-distance-clamped model (reference distance
// = minimum, rolloff 1; defaults 1.0 and 1e9).
//
// Play starts a stopped voice from its position; Stop stops and rewinds; Pause and Resume keep
// the position, and IsPlaying stays true while paused. Each open and each start takes a new
// play generation (unique in the process). The end of a non-looping stream is reported once,
// with its generation, through the end callback, on the audio thread inside the render step
// (under the device mutex: hand the report on, touch no voice). Samples report no end.
//
// Values that are not finite never reach OpenAL: a bad position keeps the last good one, bad
// or negative distances fall back to the defaults, a maximum below the minimum is raised to
// it, volumes are clamped to 0..255. Every call fails (false, 0) while the device is closed.
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/sound_decoder.h"
#include "platform/sound_device.h"

namespace qorvex {

struct TSoundVoiceOptions {
  bool Stream = false;
  bool Loop = false;
  // 3D: positioned in the world; otherwise 2D.
  bool Positional = false;
};

class TSoundVoice {
 public:
  static constexpr int64_t kMaxSampleBytes = int64_t{128} << 20;
  static constexpr float kDefaultMinDistance = 1.0f;
  static constexpr float kDefaultMaxDistance = 1e9f;

  using TEndCallback = std::function<void(uint64_t generation)>;

  // nil when the device is closed or the sound cannot be decoded (or is over the cap).
  static std::unique_ptr<TSoundVoice> OpenFile(TSoundDevice& device,
                                               const std::filesystem::path& path,
                                               TSoundVoiceOptions options);
  static std::unique_ptr<TSoundVoice> OpenBytes(TSoundDevice& device, std::string_view bytes,
                                                TSoundVoiceOptions options);
  ~TSoundVoice();
  TSoundVoice(const TSoundVoice&) = delete;
  TSoundVoice& operator=(const TSoundVoice&) = delete;

  // Starts from the position; true when playing afterwards (also when it already was); false
  // when the device is closed or kept its cap of voices playing.
  bool Play();
  void Stop();
  void Pause();
  void Resume();
  bool IsPlaying();
  bool IsPaused();
  // The end was reported and nothing stopped, started or moved the voice since.
  bool HasEnded();

  void SetLoop(bool loop);
  void SetVolume(int volume);
  void SetMinMaxDistance(float minDistance, float maxDistance);
  void SetPosition(const TSoundVector& position);

  int64_t TimeMs();
  int64_t LengthMs();
  bool SeekMs(int64_t ms);
  uint64_t Generation();
  void SetEndCallback(TEndCallback callback);

  bool IsStream() const { return options_.Stream; }
  bool IsPositional() const { return options_.Positional; }
  int SampleRate() const { return sampleRate_; }
  int Channels() const { return channels_; }

 private:
  friend class TSoundDevice;
  struct TQueued {
    unsigned buffer;
    int64_t startFrame;
    int64_t frames;
  };

  // Holds the device mutex with the device's context current while the voice is attached;
  // false (nothing held) once the device closed.
  class TAttached {
   public:
    explicit TAttached(TSoundVoice& voice);
    explicit operator bool() const { return lock_.owns_lock(); }

   private:
    std::unique_lock<std::mutex> lock_;
  };

  TSoundVoice(TSoundDevice& device, TSoundVoiceOptions options);
  static std::unique_ptr<TSoundVoice> Open(TSoundDevice& device,
                                           std::unique_ptr<TSoundDecoder> decoder,
                                           TSoundVoiceOptions options);
  bool LoadSample(TSoundDecoder& decoder);
  // The rest: under the device mutex.
  void ApplyPlacement();
  // A sample that ran out stops counting as playing (the render step notices it too).
  void RefreshSampleState();
  void ReleaseAl();
  void Service();
  void FillQueue();
  void ClearQueue();
  void RewindStream(int64_t frame);
  int64_t PositionFrames();

  TSoundDevice* device_;
  TSoundVoiceOptions options_;
  unsigned source_ = 0;
  unsigned sampleBuffer_ = 0;
  std::unique_ptr<TSoundDecoder> decoder_;
  std::vector<unsigned> freeBuffers_;
  std::deque<TQueued> queued_;
  std::vector<int16_t> scratch_;
  int64_t bufferFrames_ = 0;
  int64_t decodeFrame_ = 0;
  bool decoderDone_ = false;
  int sampleRate_ = 0;
  int channels_ = 0;
  int64_t lengthFrames_ = 0;
  bool playing_ = false;
  bool paused_ = false;
  bool ended_ = false;
  uint64_t generation_ = 0;
  int volume_ = 255;
  float minDistance_ = kDefaultMinDistance;
  float maxDistance_ = kDefaultMaxDistance;
  TSoundVector position_;
  TEndCallback endCallback_;
};

}  // namespace qorvex
