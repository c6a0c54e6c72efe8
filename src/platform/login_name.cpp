/*
 * Looks up the effective user id in the password database, then tries the environment, and
 * converts the first non-empty name to Windows-1252.
 */
#include "platform/login_name.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

#include "platform/text_encoding.h"

namespace qorvex {

std::string LoginUserName() {
  long Size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> Buffer(Size > 0 ? static_cast<std::size_t>(Size) : 16384);
  passwd Entry{};
  passwd* Found = nullptr;
  // getpwuid_r also returns 0 when the user has no entry, leaving Found null.
  if (::getpwuid_r(::geteuid(), &Entry, Buffer.data(), Buffer.size(), &Found) == 0 && Found &&
      Found->pw_name && *Found->pw_name) {
    return Utf8ToWindows1252(Found->pw_name);
  }
  for (const char* Variable : {"LOGNAME", "USER"}) {
    const char* Value = std::getenv(Variable);
    if (Value && *Value) return Utf8ToWindows1252(Value);
  }
  return {};
}

}  // namespace qorvex
