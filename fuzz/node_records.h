#pragma once
// What the node-record fuzz targets and their seed writers share: the round-trip check and
// writing a node as a seed file.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "core/stream.h"
#include "level/root_object.h"

namespace qorvex::fuzz {

// Arbitrary bytes are read into a fresh node of class T and the node written; that record must
// read back whole into a second fresh node and write the same bytes again. Aborts otherwise.
template <class T>
void CheckNodeRoundTrip(const uint8_t* Data, size_t Size) {
  TMemoryStream Input(Data, static_cast<int64_t>(Size));
  auto First = std::make_unique<T>();
  First->LoadFromStream(Input);
  TMemoryStream Written;
  First->SaveToStream(Written);

  Written.SetPosition(0);
  auto Second = std::make_unique<T>();
  if (!Second->LoadFromStream(Written)) std::abort();
  TMemoryStream Rewritten;
  Second->SaveToStream(Rewritten);
  if (Rewritten.Bytes() != Written.Bytes()) std::abort();

  First.reset();
  Second.reset();
  FlushFreedNodes();
}

// The node's record as the file Path.
inline void SaveNodeSeed(const TLevel_RootObject& Node, const std::string& Path) {
  TMemoryStream Stream;
  Node.SaveToStream(Stream);
  Stream.SaveToFile(Path);
}

}  // namespace qorvex::fuzz
