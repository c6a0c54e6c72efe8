/*
 * Accepts the empty name itself and leaves others to IsConfinedRelativeName.
 */
#include "core/confined_file_name.h"

#include "core/safe_names.h"

namespace qorvex {

bool IsConfinedFileName(std::string_view Name) {
  return Name.empty() || IsConfinedRelativeName(Name);
}

}  // namespace qorvex
