#pragma once
// The engine's error codes: what OnError reports and GetErrorText turns into a language text.
// Codes 1 to 17 come from the engine and its data, 21 to 36 from the multiplayer client. The
// engine base gives the texts of 1 to 5 and 11 to 14; the game layer adds 15 to 17, the
// multiplayer layer 21 to 36. Codes 2 to 4 are fatal for the viewer.
#include <cstdint>

namespace qorvex::EngineErrorCode {

inline constexpr int32_t kNone = 1;  // never raised; an empty text
inline constexpr int32_t kNoMultiTexturing = 2;
inline constexpr int32_t kTooOldOpenGLVersion = 3;
inline constexpr int32_t kScriptFileNotFound = 4;
inline constexpr int32_t kNoShaders = 5;
inline constexpr int32_t kTexturePackageNotFound = 11;
inline constexpr int32_t kTextureNotFound = 12;
inline constexpr int32_t kLevelFileNotFound = 13;
inline constexpr int32_t kShaderFileNotFound = 14;
inline constexpr int32_t kWeaponDBFileNotFound = 15;
inline constexpr int32_t kWeaponEffectTexturesNotFound = 16;
inline constexpr int32_t kSkinFileNotFound = 17;
inline constexpr int32_t kClientServerNotReachable = 21;
inline constexpr int32_t kClientAlreadyLoggedIn = 22;
inline constexpr int32_t kClientUnknownVersion = 23;
inline constexpr int32_t kClientVersionTooOld = 24;
inline constexpr int32_t kClientUniqueIDInvalid = 25;
inline constexpr int32_t kClientUniqueIDAlreadyInUse = 26;
inline constexpr int32_t kClientServerIsFull = 27;
inline constexpr int32_t kClientServerClosingDown = 28;
inline constexpr int32_t kClientInvalidPlayerName = 29;
inline constexpr int32_t kClientYourUniqueIDIsBanned = 30;
inline constexpr int32_t kClientCouldNotConnect = 31;
inline constexpr int32_t kClientInvalidPlayerType = 32;
inline constexpr int32_t kClientInvalidPassword = 33;
inline constexpr int32_t kClientAlreadyRegistered = 34;
inline constexpr int32_t kClientInvalidSkin = 35;
inline constexpr int32_t kClientYouAreBanned = 36;  // Value: the seconds, for "%TIME%"

}  // namespace qorvex::EngineErrorCode
