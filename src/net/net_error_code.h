#pragma once
// The statuses of the answers to the connect and login messages and the codes the client
// reports through its error event, and the engine error code the viewer shows for each mapped
// code. Any other value is reported as it stands and maps to nothing. The engine checks the
// table against its own error codes (the numbers here are the engine's client codes 21..36).
#include <array>
#include <cstdint>
#include <optional>

namespace qorvex {

enum class TNetErrorCode : int32_t {
  neServerNotReachable = -1,  // socket error; the value is the socket's error code
  neAlreadyLoggedIn = 1,
  neUnknownVersion = 2,
  neVersionTooOld = 3,
  neUniqueIDInvalid = 4,
  neUniqueIDAlreadyInUse = 5,
  neServerIsFull = 6,
  neServerClosingDown = 7,  // defined, not sent
  neInvalidPlayerName = 8,  // defined, not sent
  neYourUniqueIDIsBanned = 9,
  neCouldNotConnect = 10,
  neYouAreBanned = 11,  // message 37; the value is the seconds left
  neInvalidPlayerType = 30,
  neInvalidPassword = 31,
  neAlreadyRegistered = 32,
  neInvalidSkin = 33,  // defined, not sent
};

struct TNetErrorMapping {
  TNetErrorCode Code;
  int32_t EngineErrorCode;
};

inline constexpr std::array<TNetErrorMapping, 16> kNetErrorMappings = {{
    {TNetErrorCode::neServerNotReachable, 21},
    {TNetErrorCode::neAlreadyLoggedIn, 22},
    {TNetErrorCode::neUnknownVersion, 23},
    {TNetErrorCode::neVersionTooOld, 24},
    {TNetErrorCode::neUniqueIDInvalid, 25},
    {TNetErrorCode::neUniqueIDAlreadyInUse, 26},
    {TNetErrorCode::neServerIsFull, 27},
    {TNetErrorCode::neServerClosingDown, 28},
    {TNetErrorCode::neInvalidPlayerName, 29},
    {TNetErrorCode::neYourUniqueIDIsBanned, 30},
    {TNetErrorCode::neCouldNotConnect, 31},
    {TNetErrorCode::neInvalidPlayerType, 32},
    {TNetErrorCode::neInvalidPassword, 33},
    {TNetErrorCode::neAlreadyRegistered, 34},
    {TNetErrorCode::neInvalidSkin, 35},
    {TNetErrorCode::neYouAreBanned, 36},
}};

// The engine error code of a client code; nothing for 0 and every unmapped value.
constexpr std::optional<int32_t> EngineErrorCodeOfNetError(int32_t Code) {
  for (const TNetErrorMapping& Mapping : kNetErrorMappings) {
    if (static_cast<int32_t>(Mapping.Code) == Code) return Mapping.EngineErrorCode;
  }
  return std::nullopt;
}

}  // namespace qorvex
