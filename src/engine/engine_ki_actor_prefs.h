#pragma once
// TEngine_KI_Actor_Prefs: a bot's profile, one section of "Bots.ini". Per-mille values are
// compared with a random whole number below 1000; times are whole seconds. A value that is not
// a whole number (the file is the user's) gives the key's default.
#include <cstdint>
#include <string>
#include <string_view>

namespace qorvex {

class IniFile;

class TEngine_KI_Actor_Prefs {
 public:
  // Every key of Section, each missing or unreadable one at its default.
  void LoadFromIni(const IniFile& Ini, std::string_view Section);

  std::string Name;                   // an empty or blank name keeps the bot's default name
  std::string SkinName;               // player model to use
  int32_t PrefereHiMessage = 300;     // greeting when the visit starts
  int32_t MaxImageWaitTime = 4;       // range of the random extra wait at a picture
  int32_t MinImageWaitTime = 4;       // least extra wait at a picture
  int32_t PrefereMaxWaitTime = 10;    // range of the random wait at every stop
  int32_t PrefereImageComment = 700;  // comment when leaving a picture
  int32_t PrefereImages = 700;        // a picture node as the next target (else a key node)
  int32_t PrefereRunning = 200;       // run to the next target
  int32_t PrefereWalkMessage = 10;    // a walking line, tried every update while walking
  int32_t PrefereLikeImage = 500;     // the comment likes the picture (else dislikes it)
  int32_t PrefereJumping = 0;         // jump, tried every update while walking on the ground
};

}  // namespace qorvex
