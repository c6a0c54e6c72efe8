#include "platform/font_face_match.h"

#include "platform/text_encoding.h"

#include <fontconfig/fontconfig.h>

#include <array>
#include <memory>

namespace qorvex {
namespace {

struct FamilyAlias {
  std::string_view windowsName;
  std::string_view family;
};
constexpr std::array<FamilyAlias, 3> kFamilyAliases = {{
    {"Arial", "Liberation Sans"},
    {"MS Sans Serif", "Liberation Sans"},
    {"Verdana", "DejaVu Sans"},
}};

struct PatternDeleter {
  void operator()(FcPattern* pattern) const { FcPatternDestroy(pattern); }
};
using Pattern = std::unique_ptr<FcPattern, PatternDeleter>;

// fontconfig loads its configuration on first use and keeps it for the process; finishing it at
// exit hands back what it holds, some of which it no longer points to (LeakSanitizer reports it).
// Only the viewer's fonts use fontconfig, and nothing of it is held past a match.
struct FontconfigSession {
  FontconfigSession() { FcInit(); }
  ~FontconfigSession() { FcFini(); }
  FontconfigSession(const FontconfigSession&) = delete;
  FontconfigSession& operator=(const FontconfigSession&) = delete;
};

void StartFontconfig() { static FontconfigSession session; }

}  // namespace

std::string_view FontFamilyFor(std::string_view name) {
  for (const FamilyAlias& alias : kFamilyAliases) {
    if (SameText1252(name, alias.windowsName)) return alias.family;
  }
  return name;
}

std::optional<TFontFaceMatch> MatchFontFace(std::string_view name, bool bold, bool italic) {
  StartFontconfig();
  Pattern pattern(FcPatternCreate());
  if (!pattern) return std::nullopt;
  const std::string family = Windows1252ToUtf8(FontFamilyFor(name));
  FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  FcPatternAddInteger(pattern.get(), FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddInteger(pattern.get(), FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  FcConfigSubstitute(nullptr, pattern.get(), FcMatchPattern);
  FcDefaultSubstitute(pattern.get());

  FcResult result = FcResultNoMatch;
  Pattern match(FcFontMatch(nullptr, pattern.get(), &result));
  FcChar8* file = nullptr;
  if (!match || FcPatternGetString(match.get(), FC_FILE, 0, &file) != FcResultMatch) return std::nullopt;

  TFontFaceMatch found;
  found.File = reinterpret_cast<const char*>(file);
  FcPatternGetInteger(match.get(), FC_INDEX, 0, &found.Index);
  // fontconfig's own rule (conf.d 90-synthetic) marks a light face matched for bold with
  // "embolden" and reports the bold weight asked for; without that rule the weight tells. A variable
  // font reports a weight range, not an integer: its named instances carry the weight.
  FcBool embolden = FcFalse;
  FcPatternGetBool(match.get(), FC_EMBOLDEN, 0, &embolden);
  int weight = FC_WEIGHT_REGULAR;
  const bool light = FcPatternGetInteger(match.get(), FC_WEIGHT, 0, &weight) == FcResultMatch &&
                     weight < FC_WEIGHT_DEMIBOLD;
  found.SyntheticBold = bold && (embolden == FcTrue || light);
  return found;
}

}  // namespace qorvex
