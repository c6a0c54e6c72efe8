// Reads arbitrary bytes as a node record into a fresh root, writes the tree, and checks that the
// written record reads back whole and writes the same bytes again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "core/stream.h"
#include "level/root_object.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  qorvex::TMemoryStream Input(Data, static_cast<int64_t>(Size));
  auto First = std::make_unique<qorvex::TLevel_RootObject>();
  First->LoadFromStream(Input);
  qorvex::TMemoryStream Written;
  First->SaveToStream(Written);

  Written.SetPosition(0);
  auto Second = std::make_unique<qorvex::TLevel_RootObject>();
  if (!Second->LoadFromStream(Written)) std::abort();
  qorvex::TMemoryStream Rewritten;
  Second->SaveToStream(Rewritten);
  if (Rewritten.Bytes() != Written.Bytes()) std::abort();

  First.reset();
  Second.reset();
  qorvex::FlushFreedNodes();
  return 0;
}
