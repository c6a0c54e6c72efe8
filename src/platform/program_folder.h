#pragma once
// The folder of the running executable (where its Data folder lies), from /proc/self/exe.
#include <filesystem>

namespace qorvex {

// Empty when the system cannot tell.
std::filesystem::path ProgramFolderPath();

}  // namespace qorvex
