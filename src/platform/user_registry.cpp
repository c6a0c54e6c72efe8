#include "platform/user_registry.h"

#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <vector>

#include "platform/replace_file.h"
#include "platform/special_folders.h"
#include "platform/text_encoding.h"

namespace qorvex {
namespace {

bool IsFolderName(std::string_view Name) {
  return !Name.empty() && Name != "." && Name != ".." && Name.find('/') == std::string_view::npos;
}

// The key's folder names below the configuration home; empty when the key is refused.
std::vector<std::string> RegistryKeyFolders(std::string_view Key) {
  std::vector<std::string> Parts;
  for (;;) {
    const std::size_t Separator = Key.find('\\');
    Parts.emplace_back(Key.substr(0, Separator));
    if (Separator == std::string_view::npos) break;
    Key.remove_prefix(Separator + 1);
  }
  if (SameTextAscii(Parts.front(), "Software")) Parts.erase(Parts.begin());
  for (const std::string& Part : Parts) {
    if (!IsFolderName(Part)) return {};
  }
  return Parts;
}

// The value's file; empty when the key or the name is refused or there is no configuration
// home.
std::filesystem::path RegistryValuePath(std::string_view Key, std::string_view Name) {
  const std::vector<std::string> Folders = RegistryKeyFolders(Key);
  std::filesystem::path Path = SpecialFolderPath(SpecialFolder::UserConfiguration);
  if (Folders.empty() || !IsFolderName(Name) || Path.empty()) return {};
  for (const std::string& Folder : Folders) Path /= Folder;
  return Path / Name;
}

// Creates each missing folder of Path with mode 0700; false when one is missing and cannot be
// made, or a part is no folder.
bool CreatePrivateFolders(const std::filesystem::path& Path) {
  std::filesystem::path Folder;
  for (const std::filesystem::path& Part : Path) {
    Folder /= Part;
    if (::mkdir(Folder.c_str(), 0700) == 0) continue;
    if (errno != EEXIST) return false;
    std::error_code Error;
    if (!std::filesystem::is_directory(Folder, Error)) return false;
  }
  return true;
}

}  // namespace

std::optional<std::string> ReadUserRegistryValue(std::string_view Key, std::string_view Name,
                                                 std::size_t MaxBytes) {
  const std::filesystem::path Path = RegistryValuePath(Key, Name);
  std::error_code Error;
  if (Path.empty() || !std::filesystem::is_regular_file(Path, Error)) return std::nullopt;
  std::ifstream In(Path, std::ios::binary);
  if (!In) return std::nullopt;
  std::string Bytes(MaxBytes, '\0');
  In.read(Bytes.data(), static_cast<std::streamsize>(MaxBytes));
  if (In.bad()) return std::nullopt;
  Bytes.resize(static_cast<std::size_t>(In.gcount()));
  return Bytes;
}

bool WriteUserRegistryValue(std::string_view Key, std::string_view Name, std::string_view Bytes) {
  const std::filesystem::path Path = RegistryValuePath(Key, Name);
  if (Path.empty() || !CreatePrivateFolders(Path.parent_path())) return false;
  std::error_code Error;
  // A folder or other non-file in the value's place stays (rename would refuse a folder anyway).
  if (std::filesystem::exists(Path, Error) && !std::filesystem::is_regular_file(Path, Error)) {
    return false;
  }
  return ReplaceFileWith(Path, Bytes, 0600);
}

}  // namespace qorvex
