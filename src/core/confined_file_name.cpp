#include "core/confined_file_name.h"

namespace qorvex {

bool IsConfinedFileName(std::string_view Name) {
  if (Name.empty()) return true;
  if (Name.front() == '\\' || Name.front() == '/' || Name.find(':') != std::string_view::npos) return false;
  size_t Start = 0;
  while (Start <= Name.size()) {
    const size_t End = Name.find_first_of("\\/", Start);
    const std::string_view Part = Name.substr(Start, End == std::string_view::npos ? std::string_view::npos : End - Start);
    if (Part == "..") return false;
    if (End == std::string_view::npos) break;
    Start = End + 1;
  }
  return true;
}

}  // namespace qorvex
