#pragma once
// The process-wide language texts: every text of the viewer's user interface that a language
// file can replace. Each is a std::string named like its key (Qor_Text_Menu_MainMenu, ...),
// holding its English default from program start. LanguageTexts() lists them in the table's
// fixed order, which is the order language files are read and written in
// (language_files.h). Texts are Windows-1252 and may hold CR LF line breaks and placeholders.
// Main thread only.
#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace qorvex {

#define QORVEX_LANGUAGE_TEXT(key, english) extern std::string key;
#include "core/language_text_table.inc"
#undef QORVEX_LANGUAGE_TEXT

struct TLanguageText {
  std::string_view Key;
  std::string* Text;
  std::string_view English;
};

inline constexpr std::size_t kLanguageTextCount = 423;

const std::array<TLanguageText, kLanguageTextCount>& LanguageTexts();

// Puts every text back to its English default.
void ResetLanguageTexts();

}  // namespace qorvex
