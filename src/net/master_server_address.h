#pragma once
// The master server's address (server browser, shout box, dedicated server) and its file
// "lobbyserver.txt": one line "<Address>host</Address><Port>port</Port>"; further lines are
// ignored. The host has no built-in value: without the file it stays empty until set.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace qorvex {

inline constexpr std::string_view kMasterServerFileName = "lobbyserver.txt";
inline constexpr int32_t kDefaultMasterServerPort = 80;

struct TMasterServerAddress {
  std::string Host;
  int32_t Port = kDefaultMasterServerPort;
  bool operator==(const TMasterServerAddress&) const = default;
};

// The address of one line: a port that is no integer or lies outside 1..65535 gives 80; a
// missing Address tag an empty host.
TMasterServerAddress ParseMasterServerLine(std::string_view Line);
// The line for the address; the host is kept to one line without tag texts.
std::string MasterServerLine(const TMasterServerAddress& Address);

// Sets Address from the file's first line; false (Address unchanged) when the file is missing,
// unreadable or too large. An empty file gives an empty host and port 80.
bool ReadMasterServerFile(const std::filesystem::path& Path, TMasterServerAddress& Address);
// Replaces the file; false on failure.
bool WriteMasterServerFile(const std::filesystem::path& Path, const TMasterServerAddress& Address);

}  // namespace qorvex
