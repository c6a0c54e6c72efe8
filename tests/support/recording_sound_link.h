#pragma once
// A recording stand-in for the sound engine's link, for the sound-emitter and binding tests:
// packages of playlist entries by (package, playlist, entry), packed sounds by file name, and
// streams that log what the emitter asks of them. A stream "plays" from Start until the test
// ends it (End) or the emitter stops it; deleted streams are kept (Deleted) so a test can look at
// them afterwards.
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "level/sound_engine_link.h"
#include "level/sound_ermitter.h"

namespace qorvex::test {

class TRecordingSoundStream : public TLevel_SoundStream {
 public:
  explicit TRecordingSoundStream(std::string StreamName) : Name(std::move(StreamName)) {}

  void SetLoop(bool Value) override { Loop = Value; }
  // Opens an entry of the assigned playlist: a packed one only through the load-entry handler
  // (its bytes kept in Data), any other as long as its path is not in MissingFiles.
  bool OpenEntryByName(std::string_view EntryName) override;
  void Start() override;
  void Stop() override;
  void Pause() override;
  void SetEndAction(uint8_t Value) override { EndAction = Value; }
  void SetVolumeFactor(float Factor) override { VolumeFactor = Factor; }
  void SetPosition(const TVec3d& Value) override { Position = Value; }
  void Update3DPosition() override { VoicePosition = Position; }
  bool IsPlaying() override { return Sounding; }
  void SetStreamPosition(int32_t Ms) override;
  void SetPlaying(bool Value) override { Playing = Value; }
  void AssignPlayList(const TLevel_SoundPlayList& Value) override { PlayList = Value; }
  void SetLoadEntryHandler(TLevel_LoadEntryHandler Handler) override { LoadEntry = std::move(Handler); }
  void SetStopHandler(TLevel_StopHandler Handler) override { OnStop = std::move(Handler); }

  // The open entry ends: the voice falls silent, and a stream (kind 0) reports it (OnStop);
  // a sample does not.
  void End();

  std::string Name;
  // Every call that changes playback, in order: "Open Entry_1", "Start", "Resume", "Stop",
  // "Pause", "Rewind".
  std::vector<std::string> Calls;
  TLevel_SoundPlayList PlayList;
  TLevel_LoadEntryHandler LoadEntry;
  TLevel_StopHandler OnStop;
  std::string Current;
  std::string Data;
  // Paths the stream cannot open although the emitter found them.
  std::vector<std::string> MissingFiles;
  bool Loop = false;
  bool Playing = false;
  bool Sounding = false;
  bool Paused = false;
  bool Deleted = false;
  uint8_t EndAction = 0xFF;
  float VolumeFactor = 1.0f;
  TVec3d Position{};
  TVec3d VoicePosition{};
};

class TRecordingSoundLink : public TLevel_SoundEngineLink {
 public:
  // Adds (Package, PlayList, Entry) -> Path; the package is listed by its name.
  void AddEntry(const std::string& Package, const std::string& PlayList, const std::string& Entry,
                const std::string& Path);
  // Lists Name in the package "Pack", playlist "Birds", as the packed sound "VFS:\\Level\\" +
  // Name + ".wav" holding "bytes of " + Name, and points Entry at it.
  void AddPackedEntry(TLevel_SoundErmitter_Entry& Entry, const std::string& Name);
  // Connects Ermitter as the level activation does; its stream, nil when it got none.
  TRecordingSoundStream* Connect(TLevel_SoundErmitter& Ermitter);
  // Frees a package: references to it expire.
  void RemovePackage(const std::string& Package) { Packages.erase(Package); }

  TLevel_SoundPackageRef FindPackage(const std::string& ManagerName) override;
  std::optional<std::string> EntryPath(const TLevel_SoundPackageRef& Package,
                                       const std::string& PlayListName,
                                       const std::string& EntryName) override;
  bool ExtractSound(const TLevel_SoundPackageRef& Package, const std::string& FileName,
                    TStream& Stream) override;
  TLevel_SoundStream* AddStream(const std::string& Name) override;
  void DeleteStream(TLevel_SoundStream* Stream) override;

  // The live stream of that name; nil when there is none.
  TRecordingSoundStream* Find(const std::string& Name) const;

  // Package name -> its reference's target (the name itself).
  std::map<std::string, std::shared_ptr<const std::string>> Packages;
  std::map<std::tuple<std::string, std::string, std::string>, std::string> Entries;
  // Packed sounds by (package, file name).
  std::map<std::pair<std::string, std::string>, std::string> PackedSounds;
  std::vector<std::string> Extracted;
  std::vector<std::unique_ptr<TRecordingSoundStream>> Streams;
};

}  // namespace qorvex::test
