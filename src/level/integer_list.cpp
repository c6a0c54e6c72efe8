/*
 * Holds int32 values in insertion order and moves them to and from a versioned stream record,
 * checking the stored count before it reserves memory.
 */
#include "level/integer_list.h"

namespace qorvex {

int TIntegerList::Add(int32_t Value) {
  Items_.push_back(Value);
  return Count() - 1;
}

int32_t TIntegerList::Item(int Index) const {
  return Index >= 0 && Index < Count() ? Items_[static_cast<size_t>(Index)] : 0;
}

bool TIntegerList::LoadFromStream(TStreamReader& Reader) {
  Clear();
  const int32_t Version = Reader.ReadInt32();
  if (Reader.Overrun() || Version != kRecordVersion) return false;
  const int32_t Count = Reader.ReadInt32();
  if (Reader.Overrun()) return false;
  if (Count <= 0) return true;
  // Dividing the bytes left avoids overflow in Count * 4. With 12 bytes left at most 3 values fit,
  // so a count of 1000 is refused before any memory is reserved.
  if (Count > Reader.BytesLeft() / static_cast<int64_t>(sizeof(int32_t))) return false;
  Items_.reserve(static_cast<size_t>(Count));
  for (int32_t Index = 0; Index < Count; ++Index) Items_.push_back(Reader.ReadInt32());
  return !Reader.Overrun();
}

void TIntegerList::SaveToStream(TStreamWriter& Writer) const {
  Writer.WriteInt32(kRecordVersion);
  Writer.WriteInt32(Count());
  for (int32_t Value : Items_) Writer.WriteInt32(Value);
}

}  // namespace qorvex
