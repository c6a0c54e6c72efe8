#pragma once
// What the node-record fuzz targets and their seed writers share: the round-trip check and
// writing a node as a seed file.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "core/memory_stream.h"
#include "core/stream.h"
#include "level/root_object.h"

namespace qorvex::fuzz {

// The node's record.
inline std::string SavedNode(const TLevel_RootObject& Node) {
  TMemoryStream Stream;
  Node.SaveToStream(Stream);
  return std::string(Stream.Bytes());
}

// Arbitrary bytes are read into a fresh node of class T, Prepare runs on it, and the node is
// written. The record must settle: from the second round on, reading it whole into a fresh node
// (then Prepare) and writing it gives the same bytes. The first round may still change a value
// that reads back differently (a path node of the old version reads a zero direction, which a
// marker record then reads as (0, 0, 1)). Aborts otherwise.
template <class T, class TPrepare>
void CheckNodeRoundTrip(const uint8_t* Data, size_t Size, TPrepare Prepare) {
  TMemoryStream Input(Data, static_cast<int64_t>(Size));
  auto First = std::make_unique<T>();
  First->LoadFromStream(Input);
  Prepare(*First);
  std::string Written = SavedNode(*First);
  First.reset();
  std::string Previous;
  for (int Round = 0; Round < 2; ++Round) {
    Previous = std::move(Written);
    TMemoryStream Stream(Previous);
    auto Next = std::make_unique<T>();
    if (!Next->LoadFromStream(Stream)) std::abort();
    Prepare(*Next);
    Written = SavedNode(*Next);
  }
  if (Written != Previous) std::abort();
  FlushFreedNodes();
}

template <class T>
void CheckNodeRoundTrip(const uint8_t* Data, size_t Size) {
  CheckNodeRoundTrip<T>(Data, Size, [](T&) {});
}

// The node's record as the file Path.
inline void SaveNodeSeed(const TLevel_RootObject& Node, const std::string& Path) {
  TMemoryStream Stream(SavedNode(Node));
  Stream.SaveToFile(Path);
}

}  // namespace qorvex::fuzz
