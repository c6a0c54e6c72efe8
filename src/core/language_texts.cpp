#include "core/language_texts.h"

namespace qorvex {

#define QORVEX_LANGUAGE_TEXT(key, english) std::string key = english;
#include "core/language_text_table.inc"
#undef QORVEX_LANGUAGE_TEXT

namespace {

#define QORVEX_LANGUAGE_TEXT(key, english) TLanguageText{#key, &key, english},
constexpr std::array<TLanguageText, kLanguageTextCount> kTable = {{
#include "core/language_text_table.inc"
}};
#undef QORVEX_LANGUAGE_TEXT

// Every row must land in the array: a short table would leave empty entries at the end.
#define QORVEX_LANGUAGE_TEXT(key, english) +1
constexpr std::size_t kRowCount = 0
#include "core/language_text_table.inc"
    ;
#undef QORVEX_LANGUAGE_TEXT
static_assert(kRowCount == kLanguageTextCount);

}  // namespace

const std::array<TLanguageText, kLanguageTextCount>& LanguageTexts() { return kTable; }

void ResetLanguageTexts() {
  for (const TLanguageText& text : kTable) *text.Text = std::string(text.English);
}

}  // namespace qorvex
