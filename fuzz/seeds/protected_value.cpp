// Writes the seeds of fuzz_protected_value: values protected under the target's fixed key, a
// clear value and damaged forms.
#include <string>
#include <vector>

#include "seed_files.h"
#include "server/protected_value.h"

namespace qorvex::fuzz_seeds::protected_value {

int Main(int argc, char** argv) {
  using namespace qorvex;
  TServerKey Key;
  for (size_t Index = 0; Index < Key.size(); ++Index) Key[Index] = static_cast<unsigned char>(Index);
  const std::string Good = ProtectValue("Secret7", Key);
  const std::vector<std::string> Seeds = {
      Good, ProtectValue("", Key), "ClearPassword", "enc1:", Good.substr(0, Good.size() - 3),
  };
  return fuzz::WriteSeedFiles(argc, argv, Seeds);
}

}  // namespace qorvex::fuzz_seeds::protected_value
