#pragma once
// Golden game-protocol messages written by hand as hex text from the message table (not by the
// program's writers), at least one for every id with fields in each direction and one for each
// condition of the table, and the ids that are one byte alone. The framing tests and the fuzz
// seeds use them.
#include <cstdint>
#include <optional>
#include <set>

#include "net/net_message_id.h"

namespace qorvex::test {

inline constexpr TNetDirection kS = TNetDirection::ToServer;
inline constexpr TNetDirection kC = TNetDirection::ToClient;

// x 1, y 2, z 3; angles 0, 90, 0; colour FF 80 00; flags 0x85 (floor 5, running).
#define POSITION "0000803F 00000040 00004040 00000000 0000B442 00000000 FF8000 85"
#define UNIQUE_ID "01000000 EFCDAB00 10000000 78563412"
#define FIRE "0100 0000803F 00000040 00004040 0000803F 00000000 00000000 FE 7F 7F"

struct GoldenCase {
  TNetDirection Direction;
  const char* Hex;
  std::optional<uint8_t> PendingFileType = std::nullopt;
};

inline constexpr GoldenCase kGoldenMessages[] = {
    // To the server.
    {kS, "01"},
    {kS, "02"},
    {kS, "03 0A00 " UNIQUE_ID},  // version 10 carries the ID
    {kS, "03 0B00"},             // version 11: no ID follows
    {kS, "03 0900"},
    {kS, "04 0000 0300 416C69 0600 4D6F6E6B6579 0A00 0100 0000 0000"},  // empty password
    {kS, "04 0000 0300 416C69 0000 0A00 0100 FEFF 0400 70617373"},
    {kS, "05 02000000"},
    {kS, "07 0500 48656C6C6F"},
    {kS, "07 0000"},
    {kS, "09 0300 426F62"},
    {kS, "0D 0A00"},                // type 10: no password
    {kS, "0D 0C00 0400 70617373"},  // type 12 with its password
    {kS, "0D 0B00 0000"},
    {kS, "0E"},
    {kS, "0F " POSITION},
    {kS, "10 0700"},
    {kS, "11 FEFF"},  // respawn anywhere: -2
    {kS, "12 1600"},
    {kS, "13 0200"},
    {kS, "14 " FIRE},
    {kS, "15 0500"},
    {kS, "17"},
    {kS, "1C"},
    {kS, "1D"},
    {kS, "1E 01 0400 612E7174"},
    {kS, "1F 0000 00100000 0500 612E717470", 1},  // own request was for type 1: the name follows
    {kS, "1F 0000 00100000", 2},
    {kS, "1F 0000 00100000"},
    {kS, "1F 9201", 1},  // status 402: nothing follows
    {kS, "20 00040000"},
    {kS, "21 0300 010203"},
    {kS, "22 0000"},
    {kS, "23"},
    {kS, "24 0000"},
    {kS, "26 01000000 02000000 03000000 04000000"},
    {kS, "27 05000000"},
    {kS, "28"},
    {kS, "29 00000000"},
    {kS, "2A"},
    {kS, "2B 01000000"},
    {kS, "32 0000"},
    {kS, "32 0500 612E716D70"},
    {kS, "33 0300 672E71"},
    {kS, "34 0200"},
    {kS, "35 0200"},
    {kS, "36 " UNIQUE_ID},
    {kS, "37 00001C41 0000C842 0000"},
    {kS, "38 0300 537276 08000000 20000000 0100 4E 01 01"},
    {kS, "39"},
    {kS, "3A 00000000"},
    // To the client.
    {kC, "01"},
    {kC, "02"},
    {kC, "03 0000 0500"},  // accepted: the PlayerID follows
    {kC, "03 0400"},       // refused: nothing follows
    {kC, "04 0000 00"},    // nick kept
    {kC, "04 0000 01 0700 416C6920283129"},
    {kC, "04 1F00"},
    {kC, "05 00000000 0300 0400 416C6963 0600 4D6F6E6B6579 0A00 0500 FEFF"},
    {kC, "05 FFFFFFFF"},  // end of the player list
    {kC, "07 0300 0200 6869"},
    {kC, "09 0300 0400 416C6963"},
    {kC, "0A 0300"},
    {kC, "0B 04000000"},
    {kC, "0D 0C00"},
    // Server name "Srv", ground force 9.81, game speed 100, two flags, the physics values 1.8,
    // 0.3, 0.3, 4.5, -4, 8 players, 32 connections, an empty map name, the CRC, gallery "Gal1",
    // seed 42, empty news and extra text.
    {kC,
     "0E 0300 537276 1F85EB51B89E2340 0000000000005940 01 01 CDCCCCCCCCCCFC3F 333333333333D33F "
     "333333333333D33F 0000000000001240 00000000000010C0 0800 2000 0000 78563412 0400 47616C31 "
     "2A000000 0000 0000"},
    {kC, "0F 0300 " POSITION},
    {kC, "10 0300 " POSITION},
    {kC, "11 0500 " POSITION},
    {kC, "12 0300 1600"},
    {kC, "13 0300 FEFF"},
    {kC, "14 " FIRE},
    {kC, "15 0300 0500"},
    {kC, "17 01"},
    {kC, "18"},
    {kC, "19 0000 0400 47616C31 2A000000 1E000000"},
    {kC, "1A"},
    {kC, "1B 0500 612E716D70 78563412"},
    {kC, "1C 0A00 0300 537276 0300 6D6170 0300 67616C 0200 2000 0100 0800 01"},
    {kC,
     "1D 0A00 0300 537276 0300 6D6170 0300 67616C 0200 2000 0100 0800 00 00001C41 0000C842 01 00"},
    {kC, "1E 02 0300 612E71"},
    {kC, "1F 0000 00100000 0500 612E717470", 1},
    {kC, "1F 0000 00100000"},
    {kC, "1F 9301"},
    {kC, "20 00000000"},
    {kC, "21 0000"},
    {kC, "22 0200 FFFF"},
    {kC, "23"},
    {kC, "24 0000"},
    {kC, "25 3C000000"},
    {kC, "26 01000000 02000000 03000000 04000000"},
    {kC, "27 01 05000000 01000000 02000000 03000000"},
    {kC, "27 00 05000000 00000000 00000000 00000000"},
    {kC, "28"},
    {kC, "29 00000000 0500 612E716D70 0300 4D6170"},
    {kC, "29 FFFFFFFF"},
    {kC, "2A"},
    {kC, "2B 01000000 0000 0000"},
    {kC, "2B FFFFFFFF"},
    {kC, "32"},
    {kC, "33"},
    {kC, "35"},
    {kC, "3A 00000000 " UNIQUE_ID " 000000004079E640"},
    {kC, "3A FFFFFFFF"},
};

// Ids whose message is the id byte alone in a direction: unused ids, "-" and "none" columns.
inline const std::set<int> kOneByteToServer = {0,  6,  8,  10, 11, 12, 22, 24, 25,  26, 27,
                                               37, 44, 45, 46, 47, 48, 49, 59, 200, 255};
inline const std::set<int> kOneByteToClient = {0,  6,  8,  12, 22, 44, 45, 46,  47, 48,
                                               49, 52, 54, 55, 56, 57, 59, 128, 255};
// The parts of the table above, for tests that build on them.
inline constexpr const char* kPositionBlockHex = POSITION;
inline constexpr const char* kFireWeaponHex = FIRE;

#undef POSITION
#undef UNIQUE_ID
#undef FIRE

}  // namespace qorvex::test
