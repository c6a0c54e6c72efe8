#pragma once
// The game protocol's message ids (the first byte of every message), its version and default
// port, and the two directions in which a message's fields are read. Ids 0, 6, 8, 12, 22, 44 to
// 49 and 59 to 255 are unused: a receiver consumes such a byte alone and ignores it.
#include <cstdint>

namespace qorvex {

enum class TNetMessageId : uint8_t {
  nmPing = 1,
  nmPong = 2,
  nmConnect = 3,
  nmLogin = 4,
  nmPlayerInfo = 5,
  nmChat = 7,
  nmNick = 9,
  nmPlayerLeft = 10,
  nmPlayerJoined = 11,
  nmPlayerType = 13,
  nmServerSettings = 14,
  nmOwnPosition = 15,
  nmPlayerPosition = 16,
  nmRespawn = 17,
  nmPlayerAnimation = 18,
  nmPlayerWeapon = 19,
  nmFireWeapon = 20,
  nmPlayerMode = 21,
  nmJoinMatch = 23,
  nmSettingsChanged = 24,
  nmMapChangeAnnounced = 25,
  nmMapChangeNow = 26,
  nmNewMap = 27,
  nmShortServerInfo = 28,
  nmBigServerInfo = 29,
  nmFileRequest = 30,
  nmFileReply = 31,
  nmFileDataRequest = 32,
  nmFileData = 33,
  nmFileLastData = 34,
  nmFileReceived = 35,
  nmFileDone = 36,
  nmBanned = 37,
  nmMenuState = 38,
  nmMenuStateQuery = 39,
  nmMapListRefresh = 40,
  nmMapListEntry = 41,
  nmGalleryListRefresh = 42,
  nmGalleryListEntry = 43,
  nmAdminChangeMap = 50,
  nmAdminChangeGallery = 51,
  nmAdminKick = 52,
  nmAdminBan = 53,
  nmAdminUnban = 54,
  nmAdminGameSettings = 55,
  nmAdminServerSettings = 56,
  nmAdminShutDown = 57,
  nmAdminBannedIDs = 58,
};

inline constexpr uint16_t kNetProtocolVersion = 10;
inline constexpr uint16_t kDefaultGamePort = 16784;

// Which column of the message table a reader follows: ToServer reads what a client sends (the
// server's side), ToClient what a server sends (the viewer's side, and the server-information
// query's).
enum class TNetDirection : uint8_t { ToServer, ToClient };

}  // namespace qorvex
