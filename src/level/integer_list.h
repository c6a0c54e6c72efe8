#pragma once
// TIntegerList: the level model's ordered list of int32 values (a path node's stored link ids,
// the route table's stored routes). Stored as int32 version 1, int32 count N, N int32 values.
// (The script unit "Classes" has a list of the same name in its own namespace.)
#include <cstdint>
#include <vector>

#include "core/stream_reader.h"

namespace qorvex {

class TIntegerList {
 public:
  static constexpr int32_t kRecordVersion = 1;

  // Appends Value; returns its index.
  int Add(int32_t Value);
  void Clear() { Items_.clear(); }
  int Count() const { return static_cast<int>(Items_.size()); }
  // The value at Index; 0 when out of range.
  int32_t Item(int Index) const;
  const std::vector<int32_t>& Items() const { return Items_; }

  // Clears the list, then reads it. False when it was unreadable: a short read, a version other
  // than 1, or a count whose values the bytes left cannot hold (nothing more is read then and
  // the list stays empty). A negative count is an empty list that was read.
  bool LoadFromStream(TStreamReader& Reader);
  void SaveToStream(TStreamWriter& Writer) const;

 private:
  std::vector<int32_t> Items_;
};

}  // namespace qorvex
