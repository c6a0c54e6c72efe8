// Reads arbitrary bytes as a node record into a fresh root, writes the tree, and checks that the
// written record reads back whole and writes the same bytes again.
#include <cstddef>
#include <cstdint>

#include "level/root_object.h"
#include "node_records.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  qorvex::fuzz::CheckNodeRoundTrip<qorvex::TLevel_RootObject>(Data, Size);
  return 0;
}
