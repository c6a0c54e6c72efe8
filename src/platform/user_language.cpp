/*
 * Turns a locale name into a Windows primary language number by cutting it down to its language
 * code and searching a fixed table. The environment lookup only picks which locale string to pass
 * on, so the rules for default and unknown locales sit in one place.
 */
#include "platform/user_language.h"

#include <array>
#include <cstdlib>
#include <utility>

#include "platform/text_encoding.h"

namespace qorvex {
namespace {

constexpr int32_t kEnglish = 9;

// ISO 639-1 code -> Windows primary language number.
constexpr std::array<std::pair<std::string_view, int32_t>, 72> kLanguageNumbers = {{
    {"ar", 0x01}, {"bg", 0x02}, {"ca", 0x03}, {"zh", 0x04}, {"cs", 0x05}, {"da", 0x06},
    {"de", 0x07}, {"el", 0x08}, {"en", 0x09}, {"es", 0x0A}, {"fi", 0x0B}, {"fr", 0x0C},
    {"he", 0x0D}, {"hu", 0x0E}, {"is", 0x0F}, {"it", 0x10}, {"ja", 0x11}, {"ko", 0x12},
    {"nl", 0x13}, {"no", 0x14}, {"nb", 0x14}, {"nn", 0x14}, {"pl", 0x15}, {"pt", 0x16},
    {"rm", 0x17}, {"ro", 0x18}, {"ru", 0x19}, {"hr", 0x1A}, {"sr", 0x1A}, {"bs", 0x1A},
    {"sk", 0x1B}, {"sq", 0x1C}, {"sv", 0x1D}, {"th", 0x1E}, {"tr", 0x1F}, {"ur", 0x20},
    {"id", 0x21}, {"uk", 0x22}, {"be", 0x23}, {"sl", 0x24}, {"et", 0x25}, {"lv", 0x26},
    {"lt", 0x27}, {"tg", 0x28}, {"fa", 0x29}, {"vi", 0x2A}, {"hy", 0x2B}, {"az", 0x2C},
    {"eu", 0x2D}, {"mk", 0x2F}, {"af", 0x36}, {"ka", 0x37}, {"fo", 0x38}, {"hi", 0x39},
    {"mt", 0x3A}, {"ga", 0x3C}, {"ms", 0x3E}, {"kk", 0x3F}, {"sw", 0x41}, {"uz", 0x43},
    {"bn", 0x45}, {"pa", 0x46}, {"ta", 0x49}, {"te", 0x4A}, {"kn", 0x4B}, {"ml", 0x4C},
    {"mr", 0x4E}, {"mn", 0x50}, {"cy", 0x52}, {"gl", 0x56}, {"ne", 0x61}, {"fy", 0x62},
}};

}  // namespace

int32_t LanguageIdOfLocale(std::string_view locale) {
  // The "C." prefix covers names such as "C.UTF-8".
  if (locale.empty() || locale == "C" || locale == "POSIX" || locale.rfind("C.", 0) == 0) {
    return kEnglish;
  }
  // "pt_BR.UTF-8" is cut at "_" to "pt", which gives 0x16, or 22. Without a separator, end is npos
  // and the whole name is taken.
  const std::size_t end = locale.find_first_of("_.@");
  const std::string code = LowerCase1252(locale.substr(0, end));
  for (const auto& [iso, number] : kLanguageNumbers) {
    // The whole code must match, so "fil" does not pass for "fi" and ends at 0.
    if (iso == code) return number;
  }
  return 0;
}

int32_t UserDefaultLanguageId() {
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(name);
    // A variable set to empty text counts as unset. The first non-empty one decides, even when its
    // language is unknown and gives 0.
    if (value && *value) return LanguageIdOfLocale(value);
  }
  return kEnglish;
}

}  // namespace qorvex
