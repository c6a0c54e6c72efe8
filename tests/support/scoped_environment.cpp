/*
 * Keeps a log of each variable's former value, written just before the change, and replays it
 * backwards on destruction.
 */
#include "support/scoped_environment.h"

#include <cstdlib>

namespace qorvex::test {

ScopedEnvironment::~ScopedEnvironment() {
  // Newest first, since a name can occur twice: after setting A to 1, then 2, the original value
  // is restored last.
  for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
    if (it->second) {
      ::setenv(it->first.c_str(), it->second->c_str(), 1);
    } else {
      ::unsetenv(it->first.c_str());
    }
  }
}

void ScopedEnvironment::Remember(const std::string& name) {
  const char* value = std::getenv(name.c_str());
  saved_.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
}

void ScopedEnvironment::Set(const std::string& name, const std::string& value) {
  Remember(name);
  ::setenv(name.c_str(), value.c_str(), 1);
}

void ScopedEnvironment::Unset(const std::string& name) {
  Remember(name);
  ::unsetenv(name.c_str());
}

}  // namespace qorvex::test
