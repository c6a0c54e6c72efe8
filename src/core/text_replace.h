#pragma once
// Replacing every occurrence of one byte string in a text by another.
#include <string>
#include <string_view>

namespace qorvex {

// Text with every occurrence of From, left to right without overlaps, replaced by To; an empty
// From replaces nothing.
std::string ReplaceAll(std::string_view Text, std::string_view From, std::string_view To);

}  // namespace qorvex
