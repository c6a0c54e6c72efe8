#pragma once
// The user's language as a Windows primary language identifier (the low 10 bits of a Windows
// language identifier: 7 German, 9 English, 12 French, ...), which language files name.
// It comes from the locale: the first set of LC_ALL, LC_MESSAGES and LANG. "C", "POSIX" or no
// locale give English (9); a language without a Windows number gives 0, which only a file
// serving any language ("*") matches.
#include <cstdint>
#include <string_view>

namespace qorvex {

// The identifier of a locale name such as "de_DE.UTF-8", "pt_BR" or "sr@latin".
int32_t LanguageIdOfLocale(std::string_view locale);
int32_t UserDefaultLanguageId();

}  // namespace qorvex
