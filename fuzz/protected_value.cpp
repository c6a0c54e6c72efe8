// Feeds any text to the reader of a stored password value, under a fixed key. Checks: a value
// without the prefix comes back as it is; a decoded value protects and decodes back to itself.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

#include "server/protected_value.h"

namespace qorvex::fuzz_target::protected_value {

int TestOneInput(const uint8_t* Data, size_t Size) {
  using namespace qorvex;
  TServerKey Key;
  for (size_t Index = 0; Index < Key.size(); ++Index) Key[Index] = static_cast<unsigned char>(Index);
  const std::string Stored(reinterpret_cast<const char*>(Data), Size);
  const std::optional<std::string> Clear = UnprotectValue(Stored, &Key);
  if (!IsProtectedValue(Stored) && Clear != Stored) std::abort();
  if (Clear && UnprotectValue(ProtectValue(*Clear, Key), &Key) != Clear) std::abort();
  return 0;
}

}  // namespace qorvex::fuzz_target::protected_value
