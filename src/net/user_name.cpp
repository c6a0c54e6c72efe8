/*
 * Finds a name for the current user by trying a fixed list of formats until one gives text, then
 * splits it into domain and user at the backslash. Only two formats have a lookup here, and the
 * host and login pair comes before the full name, so the full name is used only when that pair
 * cannot be had.
 */
#include "net/user_name.h"

#include <pwd.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <climits>
#include <vector>

#include "core/text_trim.h"
#include "platform/login_name.h"
#include "platform/text_encoding.h"

namespace qorvex {
namespace {

// The order in which GetWindowsUserName tries the formats.
constexpr std::array kUserNameFormats = {
    TExtendedNameFormat::NameUnknown,          TExtendedNameFormat::NameFullyQualifiedDN,
    TExtendedNameFormat::NameSamCompatible,    TExtendedNameFormat::NameDisplay,
    TExtendedNameFormat::NameUniqueId,         TExtendedNameFormat::NameCanonical,
    TExtendedNameFormat::NameUserPrincipal,    TExtendedNameFormat::NameCanonicalEx,
    TExtendedNameFormat::NameServicePrincipal, TExtendedNameFormat::NameDnsDomain};

int32_t SamCompatibleName(std::string& Name) {
  std::array<char, HOST_NAME_MAX + 1> Host{};
  // The last byte is held back from gethostname, so the zero-filled array stays terminated even
  // when the name fills the rest.
  if (::gethostname(Host.data(), Host.size() - 1) != 0) return errno;
  const std::string Login = LoginUserName();
  if (Login.empty()) return ENOENT;
  Name = Utf8ToWindows1252(Host.data()) + "\\" + Login;
  return 0;
}

int32_t DisplayName(std::string& Name) {
  const long Size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
  // sysconf gives -1 when there is no fixed limit, hence the fallback size. The strings in Entry
  // point into Buffer, so it must live until the name is copied.
  std::vector<char> Buffer(Size > 0 ? static_cast<std::size_t>(Size) : 16384);
  passwd Entry{};
  passwd* Found = nullptr;
  const int Error = ::getpwuid_r(::geteuid(), &Entry, Buffer.data(), Buffer.size(), &Found);
  if (Error != 0) return Error;
  // getpwuid_r reports a missing account as success with a null result, so this needs its own
  // test.
  if (Found == nullptr || Found->pw_gecos == nullptr) return ENOENT;
  const std::string_view FullName = Found->pw_gecos;
  // Without a comma the whole field is taken; "Guest User,Room 5" gives "Guest User".
  const std::string First(FullName.substr(0, FullName.find(',')));
  if (First.empty()) return ENOENT;
  Name = Utf8ToWindows1252(First);
  return 0;
}

}  // namespace

int32_t GetUserNameByFormat(TExtendedNameFormat Format, std::string& Name) {
  std::string Found;
  int32_t Error = ENOTSUP;
  if (Format == TExtendedNameFormat::NameSamCompatible) Error = SamCompatibleName(Found);
  if (Format == TExtendedNameFormat::NameDisplay) Error = DisplayName(Found);
  if (Error != 0) return Error;
  if (Found.size() > kMaxUserNameBytes) return ERANGE;
  // Assigned only on success, so a failing call leaves the caller's Name as it was.
  Name = std::move(Found);
  return 0;
}

std::string GetWindowsUserName() {
  for (const TExtendedNameFormat Format : kUserNameFormats) {
    std::string Name;
    if (GetUserNameByFormat(Format, Name) != 0) continue;
    Name = Trim(Name);
    if (!Name.empty()) return Name;
  }
  return {};
}

// Name must not view Domain or User, which are written while it is still being read.
void SplitDomainAndUserName(std::string_view Name, std::string& Domain, std::string& User) {
  const std::size_t Separator = Name.find('\\');
  if (Separator == std::string_view::npos) {
    Domain.clear();
    User = Name;
    return;
  }
  Domain = Trim(Name.substr(0, Separator));
  User = Trim(Name.substr(Separator + 1));
  // "HOST\" gives "HOST" for both parts.
  if (User.empty()) User = Domain;
}

bool GetDomainAndUserName(std::string& Domain, std::string& User) {
  const std::string Name = GetWindowsUserName();
  if (Name.empty()) return false;
  SplitDomainAndUserName(Name, Domain, User);
  return true;
}

}  // namespace qorvex
