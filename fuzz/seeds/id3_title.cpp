// Writes seeds for fuzz_id3_title: small MP3 files tagged by TagLib (ID3v2.3, ID3v2.4 with two
// values, ID3v1.1, both), as the playlist editor's tests tag them.
#include <string>
#include <vector>

#include "../../tests/support/id3_tag_writer.h"
#include "seed_files.h"

namespace qorvex::fuzz_seeds::id3_title {

int Main(int argc, char** argv) {
  std::vector<std::string> Seeds;
  for (const qorvex::test::Id3Fixture& Fixture : qorvex::test::StandardId3Fixtures()) {
    Seeds.push_back(qorvex::test::TaggedMp3Bytes(Fixture));
  }
  return qorvex::fuzz::WriteSeedFiles(argc, argv, Seeds);
}

}  // namespace qorvex::fuzz_seeds::id3_title
