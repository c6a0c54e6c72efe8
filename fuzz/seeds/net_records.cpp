// Writes the seeds of fuzz_net_records: each golden message that a player or the settings read,
// alone, for its side, and the golden messages of each side in one stream.
#include <set>
#include <string>
#include <vector>

#include "../../tests/support/hex_bytes.h"
#include "../../tests/support/net_golden_messages.h"
#include "seed_files.h"

namespace qorvex::fuzz_seeds::net_records {

int Main(int argc, char** argv) {
  using namespace qorvex;
  // The ids the records read.
  const std::set<int> kRecordIds = {9, 11, 13, 14, 16, 17, 18, 19, 21};
  std::vector<std::string> Seeds;
  std::string Streams[2] = {std::string(1, '\x00'), std::string(1, '\x01')};
  for (const test::GoldenCase& Golden : test::kGoldenMessages) {
    if (Golden.PendingFileType) continue;
    const std::string Bytes = test::HexBytes(Golden.Hex);
    const int Side = Golden.Direction == TNetDirection::ToClient ? 1 : 0;
    Streams[Side] += Bytes;
    if (kRecordIds.count(static_cast<unsigned char>(Bytes[0])) != 0) {
      Seeds.push_back(std::string(1, static_cast<char>(Side)) + Bytes);
    }
  }
  // A type request with the check's password.
  Seeds.push_back(std::string(1, '\x00') + test::HexBytes("0D 0C00 0700 53656372657437"));
  Seeds.push_back(Streams[0]);
  Seeds.push_back(Streams[1]);
  return fuzz::WriteSeedFiles(argc, argv, Seeds);
}

}  // namespace qorvex::fuzz_seeds::net_records
