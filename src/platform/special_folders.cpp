/*
 * Resolves a folder constant to a cleaned absolute path by chaining lookups: environment first,
 * then a default under the home folder or an entry of user-dirs.dirs. Every candidate passes
 * through one absolute-path filter, so an empty path is the single failure value the helpers hand
 * each other. Nothing is cached, so each call reads the environment again, and no folder is
 * created or checked for existence.
 */
#include "platform/special_folders.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>

namespace qorvex {
namespace {

std::string Environment(const char* name) {
  const char* value = std::getenv(name);
  return value ? std::string(value) : std::string();
}

// The cleaning is purely textual, so links are not resolved: "/home/u/./a/../docs/" becomes
// "/home/u/docs". The root "/" keeps its slash.
std::filesystem::path Absolute(const std::string& text) {
  std::filesystem::path path(text);
  if (text.empty() || !path.is_absolute()) return {};
  std::string clean = path.lexically_normal().string();
  while (clean.size() > 1 && clean.back() == '/') clean.pop_back();
  return clean;
}

// The account's home folder as the password database gives it.
std::string AccountHome() {
  const long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
  // sysconf gives -1 when the system states no limit, hence the fallback size.
  std::string buffer(size > 0 ? static_cast<size_t>(size) : 16384, '\0');
  passwd entry{};
  passwd* found = nullptr;
  // A user without an entry returns 0 with found left null, so both need checking.
  if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 ||
      found == nullptr || found->pw_dir == nullptr) {
    return {};
  }
  // pw_dir points into buffer; the returned string copies it before buffer goes away.
  return found->pw_dir;
}

std::filesystem::path Home() {
  const std::filesystem::path home = Absolute(Environment("HOME"));
  return home.empty() ? Absolute(AccountHome()) : home;
}

// An XDG base folder: the variable's absolute path, else UserHome/fallback.
std::filesystem::path BaseFolder(const char* variable, const std::filesystem::path& fallback) {
  // A relative value counts as unset here and falls through to the default.
  std::filesystem::path folder = Absolute(Environment(variable));
  if (!folder.empty()) return folder;
  const std::filesystem::path home = Home();
  return home.empty() ? std::filesystem::path() : home / fallback;
}

std::filesystem::path ConfigurationHome() { return BaseFolder("XDG_CONFIG_HOME", ".config"); }

// One value of user-dirs.dirs: lines of the form NAME="$HOME/Folder" or NAME="/abs/path".
std::string UserDirsValue(const char* name) {
  const std::filesystem::path config = ConfigurationHome();
  if (config.empty()) return {};
  std::ifstream in(config / "user-dirs.dirs");
  const std::string prefix = std::string(name) + "=";
  for (std::string line; std::getline(in, line);) {
    // The name must start the line, which also skips "#" comments; the first match decides.
    if (line.rfind(prefix, 0) != 0) continue;
    std::string_view value = std::string_view(line).substr(prefix.size());
    while (!value.empty() && (value.back() == '\r' || value.back() == ' ')) value.remove_suffix(1);
    // The size check keeps a lone quote from passing as both ends.
    if (value.size() < 2 || value.front() != '"' || value.back() != '"') return {};
    value = value.substr(1, value.size() - 2);
    constexpr std::string_view kHome = "$HOME";
    if (value.rfind(kHome, 0) == 0) {
      const std::filesystem::path home = Home();
      if (home.empty()) return {};
      return home.string() + std::string(value.substr(kHome.size()));
    }
    return std::string(value);
  }
  return {};
}

std::filesystem::path UserDir(const char* name) {
  const std::string fromEnvironment = Environment(name);
  // Unlike BaseFolder, a relative environment value yields an empty path here and does not fall
  // back to the file.
  return Absolute(fromEnvironment.empty() ? UserDirsValue(name) : fromEnvironment);
}

}  // namespace

std::filesystem::path SpecialFolderPath(SpecialFolder folder) {
  switch (folder) {
    case SpecialFolder::UserHome:
      return Home();
    case SpecialFolder::UserApplicationData:
      return BaseFolder("XDG_DATA_HOME", std::filesystem::path(".local") / "share");
    case SpecialFolder::UserConfiguration:
      return ConfigurationHome();
    case SpecialFolder::MyPictures:
      return UserDir("XDG_PICTURES_DIR");
    case SpecialFolder::MyDocuments:
      return UserDir("XDG_DOCUMENTS_DIR");
  }
  return {};
}

}  // namespace qorvex
