// Writes the seeds of fuzz_server_connection: admission and login of one or two clients (the
// second with the first's nick, a model to ask for, a wrong password), pings and pongs around a
// check, a flood of pings and a login sent one byte a chunk.
#include <string>
#include <vector>

#include "../../tests/support/server_test_messages.h"
#include "seed_files.h"

namespace qorvex::fuzz_seeds::server_connection {

namespace {

using namespace qorvex;

// One chunk: [op][length][bytes] (at most 255 bytes).
std::string Chunk(uint8_t Op, const std::string& Bytes) {
  return std::string(1, static_cast<char>(Op)) + static_cast<char>(Bytes.size()) + Bytes;
}

std::string Scene(uint8_t Bits) { return std::string(1, static_cast<char>(Bits)); }

}  // namespace

int Main(int argc, char** argv) {
  const auto Connect = [](uint32_t Number) {
    return test::ConnectMessage(kNetProtocolVersion, test::ClientID(Number));
  };
  // Type 12 asked for: the server stores 10.
  const auto Login = [](std::string_view Nick, std::string_view Model, std::string_view Password) {
    return test::LoginMessage(Nick, Model, kPlayerTypeAdmin, Password);
  };
  const std::string Ping(1, '\x01');
  const std::string Pong(1, '\x02');
  std::vector<std::string> Seeds;
  Seeds.push_back(Scene(0) + Chunk(0, Connect(1) + Login("Alice", "", "")));
  Seeds.push_back(Scene(1) + Chunk(0, Connect(1)) + Chunk(1, Connect(2)) +
                  Chunk(0, Login("Alice", "Robot", "")) + Chunk(1, Login("alice", "", "")) +
                  Chunk(0x12, Pong) + Chunk(0xF4, Ping));
  Seeds.push_back(Scene(3) + Chunk(0, Connect(1)) + Chunk(1, Connect(1)) +
                  Chunk(0, Login("Alice", "", "wrong")) + Chunk(0x20, Ping));
  Seeds.push_back(Scene(5) + Chunk(0, Connect(1)) + Chunk(1, Connect(2)) + Chunk(6, Ping));
  Seeds.push_back(Scene(8) + Chunk(0, std::string(200, '\x01')) + Chunk(0x10, Ping) +
                  Chunk(0xB4, Connect(3)));
  std::string OneByteChunks = Scene(0) + Chunk(0, Connect(4));
  for (char Byte : Login("Bytewise", "..\\x", "")) OneByteChunks += Chunk(0, std::string(1, Byte));
  Seeds.push_back(OneByteChunks);
  return fuzz::WriteSeedFiles(argc, argv, Seeds);
}

}  // namespace qorvex::fuzz_seeds::server_connection
