/*
 * Settles whether configuration, screenshots and script data live beside the program or in the
 * user's folders, then builds every folder path from that choice. SetupFolderLocation must run
 * before InitFolders, which reads the flag it sets. The choice is stored in an INI file that is
 * itself always in the user's configuration folder, so it can be found before the choice is known.
 * The path variables are empty until InitFolders fills them and again after ReleaseFolders.
 */
#include "core/folders.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "core/integer_text.h"
#include "platform/disk_path.h"
#include "platform/ini_file.h"
#include "platform/program_folder.h"
#include "platform/setup_config_form.h"

namespace qorvex {

bool UseApplicationFolder = false;

std::string ProgramFolder;
std::string ShadersFolder;
std::string WeaponsFolder;
std::string FontsFolder;
std::string LanguagesFolder;
std::string BotsFolder;
std::string TexturesFolder;
std::string UserTexturesFolder;
std::string MapsFolder;
std::string UserMapsFolder;
std::string ModelsFolder;
std::string UserModelsFolder;
std::string DataConfigFolder;
std::string ConfigFolder;
std::string GalleriesFolder;
std::string UserGalleriesFolder;
std::string SoundsFolder;
std::string UserSoundsFolder;
std::string ScreenShotsFolder;
std::string ScriptDataFolder;

namespace {

// The names of folders end with "\" so that further parts can be appended directly.
constexpr std::string_view kApplicationName = "Qorvex Image Viewer\\";
constexpr std::string_view kPictureSetsName = "My Picture Sets\\";
constexpr std::string_view kWritableProbeName = "pleasedeleteme.dat";
// Exit code of a start-up that the user (or the lack of a display) cancelled.
constexpr int kCancelledExitCode = 1;

std::string FolderConfigFile() {
  return AppendBackslash(GetUserConfigFolder()) + std::string(kFolderConfigFileName);
}

}  // namespace

std::string GetSpecialFolder(SpecialFolder folder) {
  const std::filesystem::path path = SpecialFolderPath(folder);
  return path.empty() ? std::string() : SystemPath(path);
}

// An empty path stays empty instead of becoming "\", which would mean a root folder.
std::string AppendBackslash(std::string_view path) {
  std::string result(path);
  if (!result.empty() && result.back() != '\\') result += '\\';
  return result;
}

std::string GetUserConfigFolder() {
  return AppendBackslash(GetSpecialFolder(SpecialFolder::UserApplicationData)) +
         std::string(kApplicationName) + "Config";
}

std::string GetProgramFolder() { return AppendBackslash(SystemPath(ProgramFolderPath())); }

int32_t ReadFolderConfig() {
  // Passing an error code keeps the file system calls from throwing; a failed check reads as no
  // folder.
  std::error_code error;
  if (!std::filesystem::is_directory(DiskPath(GetUserConfigFolder()), error)) return -1;
  IniFile ini;
  if (!ini.Load(DiskPath(FolderConfigFile()))) return -1;
  // Any number in the file is returned as it is: a stored 7 gives 7, and it is SetupFolderLocation
  // that accepts just 0 and 1.
  return StrToIntDef(ini.ReadString(kFolderConfigSection, kFolderConfigKey, ""), -1);
}

void WriteFolderConfig(int32_t value) {
  std::error_code error;
  std::filesystem::create_directories(DiskPath(GetUserConfigFolder()), error);
  if (error) return;
  const std::filesystem::path file = DiskPath(FolderConfigFile());
  IniFile ini;
  // Loading first lets the save carry over other entries the file already held.
  ini.Load(file);  // a missing file starts empty
  ini.WriteString(kFolderConfigSection, kFolderConfigKey, std::to_string(value));
  ini.Save(file);
}

bool IsFolderWritable(std::string_view folder) {
  const std::filesystem::path probe =
      DiskPath(AppendBackslash(folder) + std::string(kWritableProbeName));
  // An existing file (or link) of that name is replaced by removing it first and creating
  // exclusively, so the probe never truncates a file through a link.
  std::error_code error;
  std::filesystem::remove(probe, error);
  // O_EXCL also refuses a name that reappeared after the removal above.
  const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  const bool writable = fd >= 0;
  if (writable) ::close(fd);
  std::filesystem::remove(probe, error);
  return writable;
}

// A stored 0 or 1 is final and no question is asked. Anything else, such as -1 for a missing file,
// leads to the dialog if the program folder is writable, and otherwise to the user's folders.
void SetupFolderLocation(std::string_view programFolder) {
  const int32_t stored = ReadFolderConfig();
  if (stored == 0 || stored == 1) {
    UseApplicationFolder = stored == 1;
  } else if (IsFolderWritable(programFolder)) {
    switch (ShowSetupConfigForm(GetUserConfigFolder())) {
      case kFolderChoiceMyDocuments:
        UseApplicationFolder = false;
        break;
      case kFolderChoiceApplicationFolder:
        UseApplicationFolder = true;
        break;
      default:
        // exit does not return, so nothing is stored and the next start asks again.
        std::exit(kCancelledExitCode);
    }
  } else {
    UseApplicationFolder = false;
  }
  // The user's-folder fallback is stored too, so later starts do not ask even if the program
  // folder has become writable.
  WriteFolderConfig(UseApplicationFolder ? 1 : 0);
}

void InitFolders(std::string_view programFolder) {
  // With "D:\App" this is "D:\App\", and TexturesFolder below becomes "D:\App\Data\Textures\".
  const std::string p = AppendBackslash(programFolder);
  const std::string u =
      AppendBackslash(GetSpecialFolder(SpecialFolder::UserApplicationData)) +
      std::string(kApplicationName);
  // The picture sets live in the pictures folder, else the documents folder, else the home
  // folder: never in one relative to the working directory.
  std::string pictures = GetSpecialFolder(SpecialFolder::MyPictures);
  if (pictures.empty()) pictures = GetSpecialFolder(SpecialFolder::MyDocuments);
  if (pictures.empty()) pictures = GetSpecialFolder(SpecialFolder::UserHome);
  const std::string m = AppendBackslash(pictures) + std::string(kPictureSetsName);

  ProgramFolder = p;
  ShadersFolder = p + "Data\\Shaders\\";
  WeaponsFolder = p + "Data\\Weapons\\";
  FontsFolder = p + "Data\\Fonts\\";
  LanguagesFolder = p + "Data\\Languages\\";
  BotsFolder = p + "Data\\Bots\\";
  TexturesFolder = p + "Data\\Textures\\";
  UserTexturesFolder = u + "Textures\\";
  MapsFolder = p + "Data\\Maps\\";
  UserMapsFolder = u + "Maps\\";
  ModelsFolder = p + "Data\\Models\\";
  UserModelsFolder = u + "Models\\";
  DataConfigFolder = p + "Data\\Config\\";
  // The flag moves only this folder, the screenshots and the script data. User textures, maps,
  // models, sounds and galleries stay in the user's folders either way.
  ConfigFolder = UseApplicationFolder ? DataConfigFolder : u + "Config\\";
  GalleriesFolder = p + "Galleries\\";
  UserGalleriesFolder = m;
  SoundsFolder = p + "Data\\Sounds\\";
  UserSoundsFolder = u + "Sounds\\";
  // In the user's case screenshots go under the picture sets, not under the application data like
  // the configuration.
  ScreenShotsFolder = UseApplicationFolder ? p + "ScreenShots\\" : m + "ScreenShots\\";
  ScriptDataFolder = UseApplicationFolder ? p + "Data\\ScriptData\\" : u + "ScriptData\\";
}

// A folder variable added above must be added to this list too, or it keeps its path.
// UseApplicationFolder is left as it is.
void ReleaseFolders() {
  for (std::string* folder :
       {&ProgramFolder, &ShadersFolder, &WeaponsFolder, &FontsFolder, &LanguagesFolder,
        &BotsFolder, &TexturesFolder, &UserTexturesFolder, &MapsFolder, &UserMapsFolder,
        &ModelsFolder, &UserModelsFolder, &DataConfigFolder, &ConfigFolder, &GalleriesFolder,
        &UserGalleriesFolder, &SoundsFolder, &UserSoundsFolder, &ScreenShotsFolder,
        &ScriptDataFolder}) {
    folder->clear();
  }
}

}  // namespace qorvex
