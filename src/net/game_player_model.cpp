#include "net/game_player_model.h"

#include "core/folders.h"
#include "core/safe_names.h"
#include "platform/disk_path.h"

namespace qorvex {

namespace {

TGamePlayerModelFactory& InstalledGamePlayerModelFactory() {
  static TGamePlayerModelFactory Factory;
  return Factory;
}

}  // namespace

void SetGamePlayerModelFactory(TGamePlayerModelFactory Factory) {
  InstalledGamePlayerModelFactory() = std::move(Factory);
}

std::unique_ptr<TGamePlayerModel> MakeGamePlayerModel() {
  const TGamePlayerModelFactory& Factory = InstalledGamePlayerModelFactory();
  return Factory ? Factory() : nullptr;
}

std::string FindModelPackage(std::string_view ModelName) {
  if (ModelName.empty()) return {};
  const std::string Name = std::string(ModelName) + kModelPackageExtension;
  // The name comes from another player: a folder part would read outside the model folders.
  if (!IsBareFileName(Name)) return {};
  for (const std::string* Folder : {&ModelsFolder, &UserModelsFolder}) {
    std::string Path = *Folder + Name;
    // Only a regular file: opening a FIFO or device would block the main thread.
    if (IsDiskFile(Path)) return Path;
  }
  return {};
}

}  // namespace qorvex
