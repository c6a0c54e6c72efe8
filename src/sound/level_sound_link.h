#pragma once
// TLevelSoundLink: the sound engine's side of the level's sound emitters (the level's
// TLevel_SoundEngineLink). Packages come from the process's PlaylistPool, opened from their files
// on first use, and are handed out as their managers' checked references; streams are the
// engine's own (TQorSound_StreamEntry implements TLevel_SoundStream). The engine owns its link
// (TQorSound_SoundEngine::LevelLink()) and frees its streams first.
#include <optional>
#include <string>

#include "level/sound_engine_link.h"

namespace qorvex {

class TQorSound_PlaylistManager;
class TQorSound_SoundEngine;

class TLevelSoundLink final : public TLevel_SoundEngineLink {
 public:
  explicit TLevelSoundLink(TQorSound_SoundEngine& Engine) : engine_(Engine) {}

  TLevel_SoundPackageRef FindPackage(const std::string& ManagerName) override;
  std::optional<std::string> EntryPath(const TLevel_SoundPackageRef& Package,
                                       const std::string& PlayListName,
                                       const std::string& EntryName) override;
  bool ExtractSound(const TLevel_SoundPackageRef& Package, const std::string& FileName,
                    TStream& Stream) override;
  TLevel_SoundStream* AddStream(const std::string& Name) override;
  void DeleteStream(TLevel_SoundStream* Stream) override;

 private:
  // The manager behind a reference this link handed out; nil once it is freed.
  static TQorSound_PlaylistManager* Resolve(const TLevel_SoundPackageRef& Package);

  TQorSound_SoundEngine& engine_;
};

}  // namespace qorvex
