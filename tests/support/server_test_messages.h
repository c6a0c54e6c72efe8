#pragma once
// Game-protocol messages as a client sends them to the server, and small answers, built by the
// program's own writers, for the server's tests and fuzz seeds.
#include <cstdint>
#include <string>
#include <string_view>

#include "net/game_player.h"
#include "net/net_message_id.h"
#include "net/unique_id.h"

namespace qorvex::test {

// A valid unique ID (words Number, Number + 1, Number + 2 and their check word).
TUniqueID ClientID(uint32_t Number);
// [3][u16 Version], and the ID for version 10.
std::string ConnectMessage(uint16_t Version, const TUniqueID& ID);
// [4][player record with id 0, mode 1][str Password].
std::string LoginMessage(std::string_view Nick, std::string_view Model = "",
                         uint16_t Type = kPlayerTypeNormal, std::string_view Password = "");
// [Id][u16 Value] and [Id][u32 Value]: a status answer, message 10, 11, 37.
std::string MessageU16(TNetMessageId Id, uint16_t Value);
std::string MessageU32(TNetMessageId Id, uint32_t Value);

}  // namespace qorvex::test
