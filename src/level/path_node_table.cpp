/*
 * Stores ready-made routes grouped by source node, fills them by running the route search for each
 * target, and converts them to and from streams as node ids. Routes hold plain node pointers, so
 * the lookups, the save and the build call DropFreedNodes before they touch stored nodes. Remember
 * sets the root and free count that this check compares against, at load and build time.
 */
#include "level/path_node_table.h"

#include <fmt/format.h>

#include <string>
#include <unordered_set>
#include <utility>

#include "level/integer_list.h"
#include "level/path_node.h"
#include "level/path_node_graph.h"
#include "level/path_search.h"

namespace qorvex {

namespace {

constexpr int32_t kRecordVersion = 1;
constexpr int64_t kItemBytes = 4;  // the least a listed item takes

// A function-local static is built on first use, so a hook can be installed even while other
// static objects are being initialized.
std::function<void(std::string_view)>& ProgressHook() {
  static std::function<void(std::string_view)> Hook;
  return Hook;
}

// Reads an int32 count; false at the end of the data or for a count the bytes left cannot
// hold. A negative count reads as 0.
bool ReadCount(TStreamReader& Reader, int32_t& Count) {
  Count = Reader.ReadInt32();
  // With 40 bytes left a count of 10 passes and 11 is refused, so a damaged count cannot start a
  // long loop.
  if (Reader.Overrun() || Count > Reader.BytesLeft() / kItemBytes) return false;
  if (Count < 0) Count = 0;
  return true;
}

void WriteRoute(TStreamWriter& Writer, const TLevel_PathNodeList& Route) {
  TIntegerList IDs;
  for (const TLevel_PathNode* Node : Route.Items) IDs.Add(Node->UniqueID);
  IDs.SaveToStream(Writer);
}

}  // namespace

void SetRouteBuildProgressHook(std::function<void(std::string_view)> Hook) {
  ProgressHook() = std::move(Hook);
}

void TLevel_PathNodeTargets::AddRoute(const TLevel_PathNodeList& Route) {
  if (Route.Count() == 0 || Route.Item(0) != Source) return;
  // The targets object owns this copy, so the caller can reuse its Route for the next search.
  auto Copy = std::make_unique<TLevel_PathNodeList>();
  Copy->Assign(Route);
  Routes.push_back(std::move(Copy));
}

const TLevel_PathNodeList* TLevel_PathNodeTargets::RouteTo(const TLevel_PathNode* Target) const {
  for (const auto& Route : Routes) {
    if (Route->Count() > 0 && Route->Item(Route->Count() - 1) == Target) return Route.get();
  }
  return nullptr;
}

TLevel_PathNodeTargets::TReadResult TLevel_PathNodeTargets::LoadFromStream(
    TStreamReader& Reader, const std::unordered_map<int32_t, TLevel_PathNode*>& ById) {
  Clear();
  const int32_t Version = Reader.ReadInt32();
  if (Reader.Overrun()) return TReadResult::Ended;
  if (Version != kRecordVersion) return TReadResult::Dropped;
  const int32_t SourceID = Reader.ReadInt32();
  int32_t RouteCount = 0;
  if (Reader.Overrun() || !ReadCount(Reader, RouteCount)) return TReadResult::Ended;
  const auto Found = ById.find(SourceID);
  Source = Found == ById.end() ? nullptr : Found->second;
  TIntegerList IDs;
  TLevel_PathNodeList Route;
  for (int32_t Index = 0; Index < RouteCount; ++Index) {
    if (!IDs.LoadFromStream(Reader)) {
      Clear();
      return TReadResult::Ended;
    }
    Route.Clear();
    for (int32_t ID : IDs.Items()) {
      const auto Node = ById.find(ID);
      // Add computes the cost from the nodes that remain: for ids 3, 9, 7 with 9 unknown, the
      // route becomes 3, 7 and costs the direct segment between them.
      if (Node != ById.end()) Route.Add(Node->second);
    }
    // The lists of a record without a source are still read, only not kept, so that the reader
    // stands at the next record afterwards.
    if (Source != nullptr) AddRoute(Route);
  }
  return Source != nullptr ? TReadResult::Kept : TReadResult::Dropped;
}

void TLevel_PathNodeTargets::SaveToStream(TStreamWriter& Writer) const {
  Writer.WriteInt32(kRecordVersion);
  // Source is dereferenced, so it must be set and alive before saving.
  Writer.WriteInt32(Source->UniqueID);
  Writer.WriteInt32(static_cast<int32_t>(Routes.size()));
  for (const auto& Route : Routes) WriteRoute(Writer, *Route);
}

TLevel_PathNodeTable::TLevel_PathNodeTable() : FreeCount_(PathNodeFreeCount()) {}

void TLevel_PathNodeTable::Remember(TLevel_RootObject& Root) {
  Root_ = &Root;
  FreeCount_ = PathNodeFreeCount();
}

void TLevel_PathNodeTable::DropFreedNodes() {
  const uint64_t FreeCount = PathNodeFreeCount();
  if (FreeCount == FreeCount_) return;
  // Noted before the check, so the same frees do not cause another scan on the next call.
  FreeCount_ = FreeCount;
  if (Items.empty()) return;
  std::unordered_set<const TLevel_PathNode*> Live;
  // Without a root Live stays empty, and any stored item then counts as gone.
  if (Root_) {
    for (TLevel_RootObject* Child : Root_->Children.Items()) {
      if (auto* Node = dynamic_cast<const TLevel_PathNode*>(Child)) Live.insert(Node);
    }
  }
  for (const auto& Targets : Items) {
    // Only addresses are compared, because a stored pointer may no longer be valid to dereference.
    bool Alive = Live.contains(Targets->Source);
    for (const auto& Route : Targets->Routes) {
      for (const TLevel_PathNode* Node : Route->Items) Alive = Alive && Live.contains(Node);
    }
    if (!Alive) {
      // Clear destroys the objects being looped over, so the return must follow at once.
      Clear();
      return;
    }
  }
}

void TLevel_PathNodeTable::BuildRoutesFrom(TLevel_PathNode* Source, TLevel_RootObject* Root,
                                           TLevel_PathSearchProgress* Progress) {
  if (Source == nullptr || Root == nullptr) return;
  // This must precede Remember, which overwrites the free count and would hide nodes freed since
  // the last check.
  DropFreedNodes();
  const TPathNodeGraph Graph(*Root);
  const int From = Graph.IndexOf(Source);
  if (From < 0) return;
  Remember(*Root);
  Items.push_back(std::make_unique<TLevel_PathNodeTargets>());
  TLevel_PathNodeTargets& Targets = *Items.back();
  Targets.Source = Source;
  if (Progress != nullptr) Progress->Targets = &Targets;
  const int Count = Root->Children.Count();
  TLevel_PathNodeList Route;
  for (int Index = 0; Index < Count; ++Index) {
    auto* Target = dynamic_cast<TLevel_PathNode*>(Root->Children.ItemI(Index));
    if (Target == nullptr || Target == Source) continue;
    // The share counts all children of the root, path nodes or not: index 1 of 4 children shows
    // 25.00%.
    if (ProgressHook()) {
      ProgressHook()(fmt::format("{} to {} ({:.2f}%)", Source->UniqueID, Target->UniqueID,
                                 static_cast<double>(Index) / Count * 100));
    }
    if (Progress != nullptr) {
      // The search continues from the stored TotalSteps, so the zero here makes the count start
      // anew for each target.
      Progress->TotalSteps = 0;
      Progress->RestartRequested = false;
      Progress->CurrentPath = nullptr;
    }
    TPathNodeRoute Found;
    Route.Clear();
    if (FindPathNodeRoute(Graph, From, Graph.IndexOf(Target), Found, Progress) &&
        Graph.MapToNodes(Found.Nodes, Found.Cost, *Root, Route)) {
      Targets.AddRoute(Route);
    }
  }
}

bool TLevel_PathNodeTable::FindRoute(const TLevel_PathNode* Source, const TLevel_PathNode* Target,
                                     TLevel_PathNodeList& Route) {
  DropFreedNodes();
  for (const auto& Targets : Items) {
    if (Targets->Source != Source) continue;
    const TLevel_PathNodeList* Stored = Targets->RouteTo(Target);
    // The first record for Source decides; a later one for the same source is not consulted.
    if (Stored == nullptr) return false;
    Route.Assign(*Stored);
    return true;
  }
  return false;
}

bool TLevel_PathNodeTable::ContainsSource(const TLevel_PathNode* Node) {
  DropFreedNodes();
  for (const auto& Targets : Items) {
    if (Targets->Source == Node) return true;
  }
  return false;
}

void TLevel_PathNodeTable::LoadFromStream(TStreamReader& Reader, TLevel_RootObject& Root) {
  Clear();
  Remember(Root);
  const int32_t Version = Reader.ReadInt32();
  if (Reader.Overrun() || Version != kRecordVersion) return;
  int32_t Count = 0;
  if (!ReadCount(Reader, Count)) return;
  const std::unordered_map<int32_t, TLevel_PathNode*> ById = PathNodesByID(Root);
  for (int32_t Index = 0; Index < Count; ++Index) {
    auto Targets = std::make_unique<TLevel_PathNodeTargets>();
    const TLevel_PathNodeTargets::TReadResult Result = Targets->LoadFromStream(Reader, ById);
    if (Result == TLevel_PathNodeTargets::TReadResult::Ended) return;
    if (Result == TLevel_PathNodeTargets::TReadResult::Kept) Items.push_back(std::move(Targets));
  }
}

void TLevel_PathNodeTable::SaveToStream(TStreamWriter& Writer) {
  DropFreedNodes();
  Writer.WriteInt32(kRecordVersion);
  Writer.WriteInt32(static_cast<int32_t>(Items.size()));
  for (const auto& Targets : Items) Targets->SaveToStream(Writer);
}

}  // namespace qorvex
