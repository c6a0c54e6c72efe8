// Writes the seeds of fuzz_server_messages: each golden message a client sends, alone, whole and
// a byte at a time, to the normal and to the admin connection; the player messages the server
// acts on with values that reach its checks (a respawn at a random place, a shot while playing,
// a map request, menu states); and all of them in one stream.
#include <string>
#include <vector>

#include "../../tests/support/hex_bytes.h"
#include "../../tests/support/net_golden_messages.h"
#include "seed_files.h"

namespace qorvex::fuzz_seeds::server_messages {

int Main(int argc, char** argv) {
  using namespace qorvex;
  // The mode byte: bit 0 the admin connection, bits 1 to 7 the chunk size less one.
  const char kWholeToNormal = '\xFE';
  const char kByteByByteToAdmin = '\x01';
  std::vector<std::string> Seeds;
  std::string All;
  for (const test::GoldenCase& Golden : test::kGoldenMessages) {
    if (Golden.Direction != TNetDirection::ToServer || Golden.PendingFileType) continue;
    const std::string Bytes = test::HexBytes(Golden.Hex);
    Seeds.push_back(kWholeToNormal + Bytes);
    Seeds.push_back(kByteByByteToAdmin + Bytes);
    All += Bytes;
  }
  const char* const kPlayerStreams[] = {
      "15 0500 14 0100 0000803F 00000040 00004040 0000803F 00000000 00000000 FE 7F 7F",
      "11 FEFF 10 0100 05 00000000",
      "1E 00 0B00 46697874757265 2E714D70 20 00000000",
      "26 07000000 01000000 02000000 AABBCCDD 27 07000000",
      "09 0300 526F6F74 07 0200 0D0A",
  };
  for (const char* Hex : kPlayerStreams) {
    Seeds.push_back(kWholeToNormal + test::HexBytes(Hex));
    All += test::HexBytes(Hex);
  }
  Seeds.push_back(kWholeToNormal + All);
  return fuzz::WriteSeedFiles(argc, argv, Seeds);
}

}  // namespace qorvex::fuzz_seeds::server_messages
