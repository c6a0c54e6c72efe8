// Writes the seeds of fuzz_server_info_answer: the pong and a golden answer 28, and the pong and a
// golden answer 29, each in one piece and byte by byte.
#include <cstdint>
#include <string>
#include <vector>

#include "../../tests/support/hex_bytes.h"
#include "../../tests/support/net_golden_messages.h"
#include "net/net_message_id.h"
#include "seed_files.h"

namespace qorvex::fuzz_seeds::server_info_answer {

int Main(int argc, char** argv) {
  using namespace qorvex;
  std::vector<std::string> Seeds;
  for (const test::GoldenCase& Golden : test::kGoldenMessages) {
    const std::string Bytes = test::HexBytes(Golden.Hex);
    const auto Id = static_cast<TNetMessageId>(Bytes[0]);
    if (Golden.Direction != TNetDirection::ToClient ||
        (Id != TNetMessageId::nmShortServerInfo && Id != TNetMessageId::nmBigServerInfo)) {
      continue;
    }
    const std::string Stream = "\x02" + Bytes;
    Seeds.push_back(static_cast<char>(Stream.size() - 1) + Stream);
    std::string ByteByByte;
    for (const char Byte : Stream) ByteByByte += std::string{'\x00', Byte};
    Seeds.push_back(ByteByByte);
  }
  return fuzz::WriteSeedFiles(argc, argv, Seeds);
}

}  // namespace qorvex::fuzz_seeds::server_info_answer
