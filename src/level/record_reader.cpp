/*
 * Bounds a record's element counts and nesting depth, failing the reader when either goes too far.
 */
#include "level/record_reader.h"

#include "level/root_object.h"

namespace qorvex {

int32_t TLevelRecordReader::ReadCount(int64_t ElementSize) {
  int32_t Count = 0;
  if (!Read(Count) || !CheckCount(Count, ElementSize)) return 0;
  return Count;
}

bool TLevelRecordReader::CheckCount(int64_t Count, int64_t ElementSize) {
  if (Failed()) return false;
  // Dividing avoids an overflowing product: 10 bytes left allow 2 elements of 4, so 3 fails.
  if (Count < 0 || (ElementSize > 0 && Count > Data_.BytesLeft() / ElementSize)) {
    Fail();
    return false;
  }
  return true;
}

bool TLevelRecordReader::EnterChild() {
  if (Depth_ >= kMaxNodeDepth) {
    Fail();
    return false;
  }
  ++Depth_;
  return true;
}

}  // namespace qorvex
