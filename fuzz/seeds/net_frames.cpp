// Writes the seeds of fuzz_net_frames: each golden message alone with its direction and pending
// file type, and all golden messages of a direction in one stream, fed byte by byte and in
// pieces of 7 bytes.
#include <cstdint>
#include <string>
#include <vector>

#include "../../tests/support/hex_bytes.h"
#include "../../tests/support/net_golden_messages.h"
#include "seed_files.h"

namespace qorvex::fuzz_seeds::net_frames {

namespace {

using namespace qorvex;

char ChoiceByte(TNetDirection Direction, std::optional<uint8_t> PendingFileType) {
  const int FileTypeBits = !PendingFileType        ? 0
                           : *PendingFileType == 1 ? 1
                           : *PendingFileType == 2 ? 2
                                                   : 3;
  return static_cast<char>((Direction == TNetDirection::ToClient ? 1 : 0) | FileTypeBits << 1);
}

}  // namespace

int Main(int argc, char** argv) {
  std::vector<std::string> Seeds;
  std::string Streams[2];
  for (const test::GoldenCase& Golden : test::kGoldenMessages) {
    const std::string Bytes = test::HexBytes(Golden.Hex);
    Seeds.push_back(std::string{ChoiceByte(Golden.Direction, Golden.PendingFileType), '\x00'} +
                    Bytes);
    if (!Golden.PendingFileType) Streams[static_cast<int>(Golden.Direction)] += Bytes;
  }
  for (const TNetDirection Direction : {TNetDirection::ToServer, TNetDirection::ToClient}) {
    for (const char Piece : {'\x00', '\x06'}) {
      Seeds.push_back(std::string{ChoiceByte(Direction, std::nullopt), Piece} +
                      Streams[static_cast<int>(Direction)]);
    }
  }
  return fuzz::WriteSeedFiles(argc, argv, Seeds);
}

}  // namespace qorvex::fuzz_seeds::net_frames
