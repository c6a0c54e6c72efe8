// Writes the seeds of fuzz_server_messages: each golden message a client sends, alone, whole and
// a byte at a time, to the normal and to the admin connection; the player messages the server
// acts on with values that reach its checks (a respawn at a random place, a shot while playing,
// a map request, menu states); admin commands from the admin; and all of them in one stream.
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
  // Admin commands from the admin: the fixture map by another case, the lists paged, settings
  // with a NaN ground force and a wrapped count, a refused type request, a gallery outside.
  const char kWholeToAdmin = '\xFF';
  const char* const kAdminStreams[] = {
      "32 0B00 46495854555245 2E514D50",
      "28 29 00000000 29 01000000 2A 2B 00000000 3A 00000000 3A FFFFFFFF",
      "37 0000C07F 0000C842 0200 7077 38 0100 4E 70110100 05000000 0100 57 01 01",
      "0D 0C00 0700 51574552545958 0D 0C00 0000 39",
      "33 0800 2E2E5C782E717470 33 0800 5375625C2E717470",
  };
  for (const char* Hex : kAdminStreams) {
    Seeds.push_back(kWholeToAdmin + test::HexBytes(Hex));
    All += test::HexBytes(Hex);
  }
  Seeds.push_back(kWholeToNormal + All);
  return fuzz::WriteSeedFiles(argc, argv, Seeds);
}

}  // namespace qorvex::fuzz_seeds::server_messages
