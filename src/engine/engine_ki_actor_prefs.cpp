/*
 * Fills a profile from one INI section, reading the names as text and the remaining keys through
 * one helper that turns text into whole numbers.
 */
#include "engine/engine_ki_actor_prefs.h"

#include "core/integer_text.h"
#include "core/text_trim.h"
#include "platform/ini_file.h"

namespace qorvex {

void TEngine_KI_Actor_Prefs::LoadFromIni(const IniFile& Ini, std::string_view Section) {
  // Defaults come from a fresh object and not from this one, so loading a second section leaves no
  // values of the first behind.
  const TEngine_KI_Actor_Prefs Defaults;
  const auto Number = [&](std::string_view Key, int32_t Default) {
    const std::optional<std::string> Value = Ini.Find(Section, Key);
    // Blanks around the number are dropped first: " 250 " gives 250, while "often" for
    // PrefereHiMessage gives 300.
    return Value ? StrToIntDef(Trim(*Value), Default) : Default;
  };
  Name = Ini.ReadString(Section, "Name", Defaults.Name);
  SkinName = Ini.ReadString(Section, "SkinName", Defaults.SkinName);
  PrefereHiMessage = Number("PrefereHiMessage", Defaults.PrefereHiMessage);
  MaxImageWaitTime = Number("MaxImageWaitTime", Defaults.MaxImageWaitTime);
  MinImageWaitTime = Number("MinImageWaitTime", Defaults.MinImageWaitTime);
  PrefereMaxWaitTime = Number("PrefereMaxWaitTime", Defaults.PrefereMaxWaitTime);
  PrefereImageComment = Number("PrefereImageComment", Defaults.PrefereImageComment);
  PrefereImages = Number("PrefereImages", Defaults.PrefereImages);
  PrefereRunning = Number("PrefereRunning", Defaults.PrefereRunning);
  PrefereWalkMessage = Number("PrefereWalkMessage", Defaults.PrefereWalkMessage);
  PrefereLikeImage = Number("PrefereLikeImage", Defaults.PrefereLikeImage);
  PrefereJumping = Number("PrefereJumping", Defaults.PrefereJumping);
}

}  // namespace qorvex
