// Writes the seeds of fuzz_file_transfer: whole downloads of each type as a peer answers them
// (a reply, the blocks, the done), the error statuses, and a server's requests and data requests.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "seed_files.h"

namespace qorvex::fuzz_seeds::file_transfer {

namespace {

std::string U16(uint16_t Value) {
  return {static_cast<char>(Value), static_cast<char>(Value >> 8)};
}
std::string U32(uint32_t Value) {
  return U16(static_cast<uint16_t>(Value)) + U16(static_cast<uint16_t>(Value >> 16));
}
std::string Str(const std::string& Text) { return U16(static_cast<uint16_t>(Text.size())) + Text; }

// The peer's answer to a request for a file of Bytes bytes; a texture's answer names its
// package.
std::string Download(bool Texture, uint32_t Bytes, const std::string& Package = "x.qtp") {
  std::string Stream = "\x1F" + U16(0) + U32(Bytes) + (Texture ? Str(Package) : "");
  uint32_t Sent = 0;
  do {
    const uint32_t Count = std::min<uint32_t>(1025, Bytes - Sent);
    Sent += Count;
    Stream += (Sent == Bytes ? "\x22" : "\x21") + U16(static_cast<uint16_t>(Count)) +
              std::string(Count, 'd');
  } while (Sent < Bytes);
  return Stream + "\x24" + U16(0);
}

}  // namespace

int Main(int argc, char** argv) {
  std::vector<std::string> Seeds;
  for (uint8_t Type = 0; Type < 5; ++Type) {
    for (const uint32_t Bytes : {0u, 3u, 1025u, 2100u}) {
      for (const uint8_t Flags : {0, 16, 32}) {
        Seeds.push_back(std::string(1, static_cast<char>((Type << 1) | Flags)) +
                        Download(Type == 1, Bytes));
      }
    }
  }
  // A package whose name begins with two dots is a file of the texture folder, not a way out.
  Seeds.push_back(std::string(1, '\x12') + Download(true, 3, "..qtp"));
  for (const uint16_t Status : {401, 402, 403, 404, 405, 999}) {
    Seeds.push_back(std::string(1, '\0') + "\x1F" + U16(Status));
  }
  // Serving: requests of each type, data requests, the receiver's end.
  std::string Serve(1, '\x01');
  for (uint8_t Type = 0; Type < 8; ++Type) {
    Serve += "\x1E" + std::string(1, static_cast<char>(Type)) +
             Str(Type % 2 ? "x.qMp" : "SUB\\X.qmp") + "\x20" + U32(0) + "\x20" + U32(1025) + "\x23";
  }
  Seeds.push_back(Serve);
  Seeds.push_back(std::string(1, '\x01') + "\x1E\x00" + Str("..\\x.qMp"));
  return fuzz::WriteSeedFiles(argc, argv, Seeds);
}

}  // namespace qorvex::fuzz_seeds::file_transfer
