// Writes the seeds of fuzz_game_client: the handshake followed by each golden message to the
// client alone, and by all of them in one stream, each once whole and once cut.
#include <string>
#include <vector>

#include "../../tests/support/hex_bytes.h"
#include "../../tests/support/net_golden_messages.h"
#include "seed_files.h"

namespace qorvex::fuzz_seeds::game_client {

int Main(int argc, char** argv) {
  using namespace qorvex;
  const std::string Handshake = test::HexBytes("03 0000 0700 04 0000 00");
  std::vector<std::string> Seeds;
  std::string All = Handshake;
  for (const test::GoldenCase& Golden : test::kGoldenMessages) {
    if (Golden.Direction != TNetDirection::ToClient || Golden.PendingFileType) continue;
    const std::string Bytes = test::HexBytes(Golden.Hex);
    Seeds.push_back(std::string(1, '\x00') + Handshake + Bytes);
    All += Bytes;
  }
  Seeds.push_back(std::string(1, '\x00') + All);
  Seeds.push_back(std::string(1, '\x2A') + All);
  return fuzz::WriteSeedFiles(argc, argv, Seeds);
}

}  // namespace qorvex::fuzz_seeds::game_client
