// Reads arbitrary bytes as the map header's fog record into a fresh fog (the fog is never a
// child record, so the node-record target cannot reach it), writes it, and checks that the
// written record reads back whole and writes the same bytes again.
#include <cstddef>
#include <cstdint>

#include "level/fog.h"
#include "node_records.h"

namespace qorvex::fuzz_target::level_fog {

int TestOneInput(const uint8_t* Data, size_t Size) {
  qorvex::fuzz::CheckNodeRoundTrip<qorvex::TLevel_Fog>(Data, Size);
  return 0;
}

}  // namespace qorvex::fuzz_target::level_fog
