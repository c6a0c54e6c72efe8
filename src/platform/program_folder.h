#pragma once
// The running executable (from /proc/self/exe) and its folder (where its Data folder lies).
#include <filesystem>

namespace qorvex {

// Empty when the system cannot tell.
std::filesystem::path ProgramFilePath();
std::filesystem::path ProgramFolderPath();

}  // namespace qorvex
