// The declaration text that the script unit "Classes" registers with its host routines.
#pragma once

#include <string_view>

namespace qorvex {

std::string_view ClassesUnitSource();

}  // namespace qorvex
