// Arbitrary bytes as a unique ID's text form and as its stored form. Checks: an ID parsed with
// true gives the same words after UniqueIDToText and a second parse; whatever the stored form
// decodes to comes back the same through UniqueIDStoredForm and a second decode.
#include "net/unique_id.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace qorvex::fuzz_target::unique_id {

int TestOneInput(const uint8_t* Data, size_t Size) {
  using namespace qorvex;
  const std::string_view Bytes(reinterpret_cast<const char*>(Data), Size);
  TUniqueID Parsed;
  if (TextToUniqueID(Bytes, Parsed)) {
    TUniqueID Again;
    if (!TextToUniqueID(UniqueIDToText(Parsed), Again) || !SameUniqueID(Parsed, Again)) {
      std::abort();
    }
  }
  const TUniqueID Stored = UniqueIDFromStoredForm(Bytes);
  if (!SameUniqueID(UniqueIDFromStoredForm(UniqueIDStoredForm(Stored)), Stored)) std::abort();
  return 0;
}

}  // namespace qorvex::fuzz_target::unique_id
