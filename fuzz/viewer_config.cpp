// Splits the input into "config.ini", "favorites.txt" and "lobbyserver.txt" of a temporary
// configuration folder (two 16-bit lengths, then the three texts), loads the viewer settings
// and saves them: no crash, every value within its limits, and a second load and save of the
// saved files writes them again byte for byte. The unique ID is kept in "config.ini" (the
// per-user store cannot be written), so its key is read and written too.
#include <unistd.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "core/engine_options.h"
#include "core/folders.h"
#include "engine/engine_player.h"
#include "fuzz_input.h"
#include "gui/viewer_menus.h"
#include "net/unique_id.h"
#include "platform/disk_path.h"
#include "sound/volume_groups.h"
#include "viewer/viewer_config.h"

namespace qorvex::fuzz_target::viewer_config {

namespace {

using namespace qorvex;

constexpr const char* kFiles[] = {"config.ini", "favorites.txt", "lobbyserver.txt"};

const std::filesystem::path& Folder() {
  static const std::filesystem::path Path = [] {
    std::string Template = (std::filesystem::temp_directory_path() / "fuzz_viewer_config_XXXXXX").string();
    if (!::mkdtemp(Template.data())) std::abort();
    std::filesystem::create_directory(std::filesystem::path(Template) / "languages");
    // A configuration home that is a file: the unique ID goes to and comes from config.ini.
    const std::string NoConfigHome = Template + "/no-config-home";
    std::ofstream(NoConfigHome) << "file";
    ::setenv("XDG_CONFIG_HOME", NoConfigHome.c_str(), 1);
    ConfigFolder = SystemPath(Template) + "\\";
    LanguagesFolder = ConfigFolder + "languages\\";
    return std::filesystem::path(Template);
  }();
  return Path;
}

std::string ReadAll(const std::filesystem::path& Path) {
  std::ifstream In(Path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>());
}

// Loads and saves once; the three files as saved.
std::array<std::string, 3> LoadAndSave() {
  TViewerMenus Menus;
  TQorvexEngine_Player Engine;
  viewer::TViewerConfig Config(Menus, Engine, nullptr);
  EngineOptions = TEngineOptions{};
  Config.LoadSaveWindowOptions(false, nullptr);
  Config.LoadSoundHardwareSettings();
  Config.LoadSaveConfig(false);
  const bool Limited =
      EngineOptions.iNumberOfBots >= 0 && EngineOptions.iNumberOfBots <= 16 &&
      EngineOptions.dFieldOfView > 0 && EngineOptions.dFieldOfView < 180 &&
      std::isfinite(EngineOptions.sLightTextureScale) && std::isfinite(Config.Gamma) &&
      Config.WindowOptions.WindowWidth >= 1 && Config.WindowOptions.WindowWidth <= 16384 &&
      Config.MasterServer.Port >= 1 && Config.MasterServer.Port <= 65535 &&
      Engine.PostFilterType() <= TQorvexEngine_Render::kLastPostFilterType &&
      IsValidUniqueID(Config.UniqueID);
  if (!Limited) std::abort();
  for (const int32_t Volume : VolumeGroups) {
    if (Volume < 0 || Volume > 255) std::abort();
  }
  Config.LoadSaveConfig(true);
  return {ReadAll(Folder() / kFiles[0]), ReadAll(Folder() / kFiles[1]), ReadAll(Folder() / kFiles[2])};
}

}  // namespace

int TestOneInput(const uint8_t* Data, size_t Size) {
  qorvex::fuzz::TFuzzInput Input(Data, Size);
  const size_t ConfigSize = Input.Number(2);
  const size_t FavoritesSize = Input.Number(2);
  const std::string Texts[] = {Input.Bytes(ConfigSize), Input.Bytes(FavoritesSize),
                               Input.Bytes(Size)};
  for (int Index = 0; Index < 3; ++Index) {
    std::filesystem::remove(Folder() / kFiles[Index]);
    std::ofstream(Folder() / kFiles[Index], std::ios::binary) << Texts[Index];
  }
  const std::array<std::string, 3> First = LoadAndSave();
  if (LoadAndSave() != First) std::abort();
  return 0;
}

}  // namespace qorvex::fuzz_target::viewer_config
