#pragma once
// The server's list records as bytes: what an object writes with SaveToStream(TStream&), and an
// object read from bytes with LoadFromStream(TStream&).
#include <string>
#include <string_view>

#include "core/memory_stream.h"

namespace qorvex::test {

template <typename TRecord>
std::string SavedRecordBytes(const TRecord& Record) {
  TMemoryStream Stream;
  Record.SaveToStream(Stream);
  return std::string(Stream.Bytes());
}

template <typename TRecord>
TRecord LoadedRecord(std::string_view Bytes) {
  TRecord Record;
  TMemoryStream Stream(Bytes);
  Record.LoadFromStream(Stream);
  return Record;
}

}  // namespace qorvex::test
