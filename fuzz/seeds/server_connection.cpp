// Writes the seeds of fuzz_server_connection: admission and login of one or two clients (the
// second with the first's nick, a model to ask for, a wrong password), pings and pongs around a
// check, a flood of pings and a login sent one byte a chunk; connects refused for an invalid, a
// banned and a duplicate ID beside admitted clients of the same address, and other versions;
// model uploads that end whole, beyond the bound, broken and cut off.
#include <string>
#include <vector>

#include "../../tests/support/server_test_messages.h"
#include "net/file_transfer.h"
#include "seed_files.h"

namespace qorvex::fuzz_seeds::server_connection {

namespace {

using namespace qorvex;

// One chunk: [op][length][bytes] (at most 255 bytes).
std::string Chunk(uint8_t Op, const std::string& Bytes) {
  return std::string(1, static_cast<char>(Op)) + static_cast<char>(Bytes.size()) + Bytes;
}

// Bytes in chunks of at most 255 bytes.
std::string Chunks(uint8_t Op, const std::string& Bytes) {
  std::string Result;
  for (std::size_t At = 0; At < Bytes.size(); At += 255) Result += Chunk(Op, Bytes.substr(At, 255));
  return Result;
}

std::string Scene(uint8_t Bits) { return std::string(1, static_cast<char>(Bits)); }

std::string Message(TNetMessageId Id, const std::string& Payload) {
  return std::string(1, static_cast<char>(Id)) + Payload;
}

// Little-endian bytes of Value, Width of them.
std::string LittleEndian(uint32_t Value, int Width) {
  std::string Bytes;
  for (int Index = 0; Index < Width; ++Index) Bytes += static_cast<char>(Value >> (8 * Index));
  return Bytes;
}

// [31][u16 0][u32 Size]: the model's reply.
std::string ModelReply(uint32_t Size) {
  return Message(TNetMessageId::nmFileReply, LittleEndian(0, 2) + LittleEndian(Size, 4));
}

// [33 or 34][u16 Count][Count bytes].
std::string DataBlock(bool Last, std::size_t Count) {
  return Message(Last ? TNetMessageId::nmFileLastData : TNetMessageId::nmFileData,
                 LittleEndian(static_cast<uint32_t>(Count), 2) + std::string(Count, 'm'));
}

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

  // Scene 0x71: three connections from one address, ClientID(7) banned. The first two are
  // admitted and play on while the third is refused (invalid, banned, duplicate ID), is
  // answered 37, and is closed by the check.
  const std::string Admitted = Chunk(0, Connect(1) + Login("Alice", "", "")) +
                               Chunk(1, Connect(2) + Login("Bob", "", ""));
  const std::string Chat = Message(TNetMessageId::nmChat, LittleEndian(2, 2) + "hi");
  for (const std::string& Refused :
       {test::ConnectMessage(kNetProtocolVersion, TUniqueID{}), Connect(7), Connect(1)}) {
    Seeds.push_back(Scene(0x71) + Admitted + Chunk(8, Refused) + Chunk(0x18, Ping) +
                    Chunk(0, Chat) + Chunk(0x13, Ping) + Chunk(0xF0, Chat) + Chunk(0xF5, Ping) +
                    Chunk(1, Chat));
  }
  // Two connections of one address: a duplicate ID and a repeated connect; other versions.
  Seeds.push_back(Scene(0x11) + Chunk(0, Connect(3)) + Chunk(1, Connect(3)) + Chunk(0, Connect(3)) +
                  Chunk(0x12, Ping) + Chunk(1, Ping));
  Seeds.push_back(Scene(0x21) + Chunk(0, test::ConnectMessage(kNetProtocolVersion + 1, test::ClientID(1))) +
                  Chunk(1, test::ConnectMessage(kNetProtocolVersion - 1, test::ClientID(2))) +
                  Chunk(8, Connect(5)) + Chunk(4, Ping));

  // Model uploads: whole, beyond the bound, a short block, cut off by the input's end.
  const std::string AskedForModel = Scene(0) + Chunk(0, Connect(1) + Login("Alice", "Robot", ""));
  Seeds.push_back(AskedForModel + Chunks(0, ModelReply(1030) + DataBlock(false, 1025) + DataBlock(true, 5)) +
                  Chunk(0, Message(TNetMessageId::nmFileDone, LittleEndian(0, 2))));
  Seeds.push_back(AskedForModel + Chunk(0, ModelReply(kMaxModelPackageBytes + 1)) + Chunk(0, Ping));
  Seeds.push_back(AskedForModel + Chunk(0, ModelReply(3000) + DataBlock(false, 7)));
  Seeds.push_back(AskedForModel + Chunks(0, ModelReply(3000) + DataBlock(false, 1025)));
  return fuzz::WriteSeedFiles(argc, argv, Seeds);
}

}  // namespace qorvex::fuzz_seeds::server_connection
