#pragma once
// Where the programs find and keep their files.
//
// The storage choice (UseApplicationFolder) lives in "FolderConfig.ini" in the user
// configuration folder and is asked for once, on the first start, when the program folder is
// writable. The folder variables are built from it by InitFolders; each ends with "\" and is
// in the system's path form (Windows-1252, "\" separators; DiskPath converts for the disk).
// They are written only during start-up and read from any thread afterwards.
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/special_folders.h"

namespace qorvex {

// True: configuration and screenshots live in the program's folder; false: in the user's.
extern bool UseApplicationFolder;

extern std::string ProgramFolder;
extern std::string ShadersFolder;
extern std::string WeaponsFolder;
extern std::string FontsFolder;
extern std::string LanguagesFolder;
extern std::string BotsFolder;
extern std::string TexturesFolder;
extern std::string UserTexturesFolder;
extern std::string MapsFolder;
extern std::string UserMapsFolder;
extern std::string ModelsFolder;
extern std::string UserModelsFolder;
extern std::string DataConfigFolder;
extern std::string ConfigFolder;
extern std::string GalleriesFolder;
extern std::string UserGalleriesFolder;
extern std::string SoundsFolder;
extern std::string UserSoundsFolder;
extern std::string ScreenShotsFolder;
// Where scripts keep their files; made by the first script that writes one.
extern std::string ScriptDataFolder;

inline constexpr std::string_view kFolderConfigFileName = "FolderConfig.ini";
inline constexpr std::string_view kFolderConfigSection = "PathConfig";
inline constexpr std::string_view kFolderConfigKey = "UsePathLocation";

// The special folder in the system's path form without a trailing "\"; empty when unknown.
std::string GetSpecialFolder(SpecialFolder folder);
// Path + "\" unless Path is empty or already ends with "\".
std::string AppendBackslash(std::string_view path);
// The user's application-data folder + "Qorvex Image Viewer\Config" (no trailing "\").
std::string GetUserConfigFolder();
// The folder of the running program, with "\".
std::string GetProgramFolder();

// UsePathLocation of FolderConfig.ini; -1 when the folder, file or key is missing or on error.
int32_t ReadFolderConfig();
// Creates the configuration folder and stores Value; every error is ignored.
void WriteFolderConfig(int32_t value);
// Whether a file can be created in Folder; leaves no file behind.
bool IsFolderWritable(std::string_view folder);

// Settles UseApplicationFolder, asking on the first start when the program folder is writable;
// a cancelled dialog ends the program at once with exit code 1. Stores the result.
void SetupFolderLocation(std::string_view programFolder);
// Sets every folder variable from programFolder and UseApplicationFolder.
void InitFolders(std::string_view programFolder);
// Empties the folder variables (process end).
void ReleaseFolders();

}  // namespace qorvex
