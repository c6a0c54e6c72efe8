/*
 * Lets level code use playlist packages and streams without owning them. FindPackage yields a weak
 * reference, and the other package calls turn it back into a manager through Resolve each time, so
 * a manager freed in between gives an empty result instead of a dangling pointer.
 */
#include "sound/level_sound_link.h"

#include "sound/playlist_manager_pool.h"
#include "sound/sound_engine.h"

namespace qorvex {

TLevel_SoundPackageRef TLevelSoundLink::FindPackage(const std::string& ManagerName) {
  if (!PlaylistPool) return {};
  TQorSound_PlaylistManager* manager = PlaylistPool->FindByName(ManagerName);
  if (!manager) return {};
  // The file is read when a closed package is asked for; an open one is not read again.
  if (!manager->IsOpen()) manager->LoadFromFile(manager->FileName);
  return manager->Reference().manager_;
}

// The cast is unchecked, so only references from FindPackage may be passed in.
TQorSound_PlaylistManager* TLevelSoundLink::Resolve(const TLevel_SoundPackageRef& Package) {
  // Every reference this link hands out points at a manager's own pointer cell.
  const auto cell = std::static_pointer_cast<TQorSound_PlaylistManager* const>(Package.lock());
  return cell ? *cell : nullptr;
}

std::optional<std::string> TLevelSoundLink::EntryPath(const TLevel_SoundPackageRef& Package,
                                                      const std::string& PlayListName,
                                                      const std::string& EntryName) {
  const TQorSound_PlaylistManager* manager = Resolve(Package);
  // A null at any step carries through to the end, where it becomes nullopt.
  const TQorSound_PlayList* playList = manager ? manager->FindByName(PlayListName) : nullptr;
  const TQorSound_PlayList_Entry* entry = playList ? playList->FindEntry(EntryName) : nullptr;
  if (!entry) return std::nullopt;
  return entry->FileName;
}

bool TLevelSoundLink::ExtractSound(const TLevel_SoundPackageRef& Package,
                                   const std::string& FileName, TStream& Stream) {
  TQorSound_PlaylistManager* manager = Resolve(Package);
  return manager && manager->ExtractSound(FileName, Stream);
}

TLevel_SoundStream* TLevelSoundLink::AddStream(const std::string& Name) {
  return engine_.Streams ? engine_.Streams->Add(Name) : nullptr;
}

void TLevelSoundLink::DeleteStream(TLevel_SoundStream* Stream) {
  // The cast gives null for a null stream or one of another type, and nothing is deleted then.
  auto* stream = dynamic_cast<TQorSound_StreamEntry*>(Stream);
  if (stream && engine_.Streams) engine_.Streams->Delete(engine_.Streams->IndexOf(stream));
}

}  // namespace qorvex
