#pragma once
// The number of file descriptors the process holds open, to show that a routine closes every
// file it opened.
#include <filesystem>

namespace qorvex::test {

inline int OpenDescriptorCount() {
  int Count = 0;
  for ([[maybe_unused]] const auto& Entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    ++Count;
  }
  return Count;
}

}  // namespace qorvex::test
