#pragma once
// TQorSound_SoundEngine: the viewer's one sound device. It starts the mixer (an OpenAL Soft
// loopback device, src/platform/sound_device.h) on an SDL audio output, keeps the list of
// output drivers, owns the playback streams and places the 3D listener. While it exists it is the
// process's one sound engine (ProcessSoundEngine): the free routines and the spectrum display reach
// it there.
//
// Every operation first tests SoundLibraryAvailable() and does nothing without it.
//
// Init(Driver): output type 0 opens SDL's dummy driver, 1 to 3 the system's (SDL_AUDIODRIVER
// is honoured); when SDL's audio cannot start the engine is unavailable. The driver index
// picks an entry of Drivers (-1 the first, past the end the last; with no drivers none is
// selected and the default device opens). Then up to ten tries, 100 ms apart, to open the
// mixer at the output rate with the software channels as its cap of voices playing at once.
//
// Streams: PlayEntry, PlayNext and StopStream address them by name and do nothing for unknown
// names. Random choices of the streams (a random entry, Next in random order) draw from
// Random, the engine's own generator, seeded once from the clock (tests set its seed); the
// shared RandomGenerator is neither reseeded nor drawn from.
//
// Scripts hold the engine as an object of script class "TQorSound_SoundEngine".
//
// Level: LevelLink() is what the level's sound emitters reach the engine through; the engine
// owns it.
//
// 3D: OpenAL is right-handed like the engine, so positions pass unchanged; the listener faces
// (0, 0, 1) turned about X by Rotation.x, then about Y by Rotation.y degrees, handed to OpenAL
// with z negated (its "at" looks down -z), up (0, 1, 0).
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/random_generator.h"
#include "core/script_object.h"
#include "core/vector_math.h"
#include "platform/main_thread_queue.h"
#include "platform/mix_spectrum.h"
#include "platform/sound_device.h"
#include "sound/level_sound_link.h"
#include "sound/sound_drivers.h"
#include "sound/streams.h"

namespace qorvex {

// What the engine uses of the platform; tests replace parts of it.
struct TSoundEnginePlatform {
  // nil: SDL's audio output.
  std::unique_ptr<TSoundOutput> Output;
  // The pause between two failed opens; nil: the thread sleeps.
  std::function<void(int milliseconds)> Sleep;
  // Where end-of-stream reports go; nil: MainThreadQueue::Process().
  MainThreadQueue* Queue = nullptr;
};

class TQorSound_SoundEngine : public TScriptObject {
  QORVEX_SCRIPT_CLASS("TQorSound_SoundEngine", nullptr)

 public:
  static constexpr int kInitTries = 10;
  static constexpr int kRetryPauseMs = 100;

  TQorSound_SoundEngine();
  explicit TQorSound_SoundEngine(TSoundEnginePlatform platform);
  ~TQorSound_SoundEngine();
  TQorSound_SoundEngine(const TQorSound_SoundEngine&) = delete;
  TQorSound_SoundEngine& operator=(const TQorSound_SoundEngine&) = delete;

  void Init(int32_t Driver);
  void Close();
  void RefreshDrivers();
  void SetListener(const TVec3d& Position, const TVec3d& Rotation);
  // Opens the entry of that name (empty: the first, or a random one in random order) and
  // starts it.
  void PlayEntry(std::string_view StreamName, std::string_view EntryName);
  // Without a current entry PlayEntry(StreamName, ""); otherwise Next (open, start) with the
  // random-order flag replaced by RandomChoice for this one step.
  void PlayNext(std::string_view StreamName, bool RandomChoice);
  void StopStream(std::string_view StreamName);
  int32_t GetChannelsPlaying();
  float GetCPUUsage();
  // The FFT unit of the final mix (TMixSpectrum): switched on or off, and its 512 magnitudes
  // (zeros while it is off or without sound).
  void SetSpectrumActive(bool Active);
  void GetSpectrum(TMixSpectrum::TBins& Bins);

  TLevel_SoundEngineLink& LevelLink() { return levelLink_; }
  TSoundDevice& Device() { return device_; }
  MainThreadQueue& Queue() { return *queue_; }
  // Unique in the process: how end reports name the engine.
  uint64_t Id() const { return id_; }

  std::unique_ptr<TQorSound_Drivers> Drivers;
  std::unique_ptr<TQorSound_Streams> Streams;
  TVec3d ListenerPosition;
  TVec3d ListenerRotation;
  TRandomGenerator Random;

 private:
  // The audio system's device name of each entry of Drivers ("" for "Default").
  std::vector<std::string> driverDevices_;
  std::function<void(int)> sleep_;
  MainThreadQueue* queue_;
  uint64_t id_;
  TSoundDevice device_;
  TMixSpectrum spectrum_{device_};
  TLevelSoundLink levelLink_{*this};
};

// The sound engine that exists now; nil when there is none.
TQorSound_SoundEngine* ProcessSoundEngine();

// After a group volume changed: group 0 gives every stream of the process's sound engine its
// own group's volume (SetGroupVolume); groups 1..5 reach only the streams of that group; other
// values do nothing.
void ApplyGroupVolume(int32_t Group);

}  // namespace qorvex
