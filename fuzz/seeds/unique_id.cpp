// Writes the seeds of fuzz_unique_id: the texts of the parser's case table and stored forms.
#include "net/unique_id.h"

#include <string>
#include <vector>

#include "seed_files.h"

namespace qorvex::fuzz_seeds::unique_id {

// Collects eight ID texts and two stored forms, one of a made ID and one of the reserved ID, and
// writes them as seed0 to seed9.
int Main(int argc, char** argv) {
  using namespace qorvex;
  // FFFFFFFF is the largest 32-bit value and 100000000 is one more, while the sixteen-digit part
  // has only leading zeros and the value 1.
  std::vector<std::string> Seeds = {"{000001-ABCDEF-000010-12345678}",
                                    "{000001-abcdef-000010-12345678}",
                                    "{0-2-3-4}",
                                    "{1-2-3-4",
                                    "{FFFFFFFF-1-1-1}",
                                    "{100000000-1-1-1}",
                                    "{0000000000000001-2-3-4}",
                                    "{1-2-3-4}tail"};
  TUniqueID ID;
  MakeUniqueID(0x123456, 0xABCDEF, 0x000001, ID);
  Seeds.push_back(UniqueIDStoredForm(ID));
  Seeds.push_back(UniqueIDStoredForm(ReservedUniqueID()));
  return fuzz::WriteSeedFiles(argc, argv, Seeds);
}

}  // namespace qorvex::fuzz_seeds::unique_id
