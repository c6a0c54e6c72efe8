/*
 * Finds the running executable through Linux's /proc/self/exe link; if that fails, both functions
 * give an empty path.
 */
#include "platform/program_folder.h"

namespace qorvex {

std::filesystem::path ProgramFilePath() {
  std::error_code error;
  std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return {};
  return executable;
}

std::filesystem::path ProgramFolderPath() { return ProgramFilePath().parent_path(); }

}  // namespace qorvex
