#pragma once
// What a sound emitter (sound_ermitter.h) needs of the sound engine, as two small interfaces of
// the level layer: the level never includes sound headers. The sound library implements them
// over its engine and playlist-package pool (sound/level_sound_link.h); tests install a
// recording fake.
//
// TLevel_SoundEngineLink finds playlist packages and their entries, extracts packed sounds and
// hands out playback streams by name. TLevel_SoundStream is one such stream: the operations the
// emitter calls on it, the playlist it plays (AssignPlayList) and the two handlers the emitter
// installs. Everything runs on the main thread; a handler may run any script, which may delete
// the stream (through its emitter) before the call that raised it returns.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/memory_stream.h"
#include "core/stream.h"
#include "core/vector_math.h"
#include "platform/text_encoding.h"

namespace qorvex {

// A playlist path that begins with "VFS:\\" (compared without regard to case) names a sound in
// the "Sounds" folder of the playlist's package by its last path component.
inline constexpr std::string_view kPackedSoundPrefix = "VFS:\\\\";

inline bool IsPackedSoundPath(std::string_view Path) {
  return Path.size() >= kPackedSoundPrefix.size() &&
         SameTextAscii(Path.substr(0, kPackedSoundPrefix.size()), kPackedSoundPrefix);
}

// One entry of a playlist handed to a stream: the sound's path as the playlist names it ("VFS:\\"
// + a packed file name, or a file path), its entry name and its 3D distances.
struct TLevel_SoundPlayListEntry {
  std::string Path;
  std::string Name;
  float MinDistance = 1.0f;
  float MaxDistance = 1e9f;
};

// A playlist as the emitter keeps it: its entries, 3D mode (0 2D, 1 3D), kind (1 sample, 0
// stream) and volume group (4: game sounds).
struct TLevel_SoundPlayList {
  static constexpr uint8_t kGameSoundGroup = 4;

  std::vector<TLevel_SoundPlayListEntry> Entries;
  uint8_t Mode3D = 0;
  uint8_t Kind = 0;
  uint8_t VolumeGroup = kGameSoundGroup;
};

// Fills Buffer (emptied by the stream) with the sound of the entry of that name; false when it
// cannot.
using TLevel_LoadEntryHandler = std::function<bool(const std::string& EntryName, TMemoryStream& Buffer)>;
using TLevel_StopHandler = std::function<void()>;

class TLevel_SoundStream {
 public:
  virtual ~TLevel_SoundStream() = default;

  // Loop the entry opened next.
  virtual void SetLoop(bool Loop) = 0;
  // Opens the entry of that name of the assigned playlist; a "VFS:\\" entry through the
  // load-entry handler, any other as a file. False when it cannot.
  virtual bool OpenEntryByName(std::string_view Name) = 0;
  // Starts the opened entry at its group's volume times the volume factor; resumes it when
  // paused.
  virtual void Start() = 0;
  // Stops and raises the stop handler, also when nothing played.
  virtual void Stop() = 0;
  virtual void Pause() = 0;
  // Bit 0: go on with the next entry; bit 1: repeat the entry; 0: stop at the end.
  virtual void SetEndAction(uint8_t Value) = 0;
  // Scales the group volume; applied at once while playing.
  virtual void SetVolumeFactor(float Factor) = 0;
  // Stores the 3D position; Update3DPosition hands it to the voice.
  virtual void SetPosition(const TVec3d& Position) = 0;
  virtual void Update3DPosition() = 0;
  // Whether the voice sounds (also while paused).
  virtual bool IsPlaying() = 0;
  // Milliseconds; 0 rewinds.
  virtual void SetStreamPosition(int32_t Ms) = 0;
  // Sets or clears the playing flag only.
  virtual void SetPlaying(bool Playing) = 0;
  // The stream plays a copy of PlayList from now on (entries, 3D mode, kind, volume group); its
  // handlers stay.
  virtual void AssignPlayList(const TLevel_SoundPlayList& PlayList) = 0;
  // nil removes a handler.
  virtual void SetLoadEntryHandler(TLevel_LoadEntryHandler Handler) = 0;
  // Raised by Stop and at the end of a streamed entry (end action 0), on the main thread.
  virtual void SetStopHandler(TLevel_StopHandler Handler) = 0;
};

// A checked reference to a playlist package of the link: only the link reads what it points to;
// it expires when the package is freed.
using TLevel_SoundPackageRef = std::weak_ptr<const void>;

class TLevel_SoundEngineLink {
 public:
  virtual ~TLevel_SoundEngineLink() = default;

  // The package of that name in the process's playlist-package pool, opened from its file on
  // first use; empty when the pool has none.
  virtual TLevel_SoundPackageRef FindPackage(const std::string& ManagerName) = 0;
  // The file path of the entry EntryName of the playlist PlayListName in Package; none when the
  // package is gone or lacks either.
  virtual std::optional<std::string> EntryPath(const TLevel_SoundPackageRef& Package,
                                               const std::string& PlayListName,
                                               const std::string& EntryName) = 0;
  // Copies "Sounds\" + FileName of Package into Stream, rewound; false when it cannot.
  virtual bool ExtractSound(const TLevel_SoundPackageRef& Package, const std::string& FileName,
                            TStream& Stream) = 0;
  // A new stream of that name, owned by the sound engine; nil when the name is taken.
  virtual TLevel_SoundStream* AddStream(const std::string& Name) = 0;
  // Frees a stream of AddStream; a stream deleted from inside one of its own calls is freed when
  // that call returns.
  virtual void DeleteStream(TLevel_SoundStream* Stream) = 0;
};

}  // namespace qorvex
