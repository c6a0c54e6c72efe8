#pragma once
// Splitting a text into lines as a string list splits its text: at CR LF, CR and LF; a final
// line break adds no empty line, an empty text has no lines, a byte 0 is an ordinary character.
// Captions, text boxes and the script memo split with it. The lines are views into the text.
#include <string_view>

namespace qorvex {

// Takes the next line off the front of Rest into Line; false when Rest is empty.
bool NextTextLine(std::string_view& Rest, std::string_view& Line);

}  // namespace qorvex
