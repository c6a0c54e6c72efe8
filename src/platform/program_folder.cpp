#include "platform/program_folder.h"

namespace qorvex {

std::filesystem::path ProgramFolderPath() {
  std::error_code error;
  const std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return {};
  return executable.parent_path();
}

}  // namespace qorvex
