#pragma once
// The route table of a map: for some source nodes, the routes to the other nodes of the path
// graph, built by the developer (BuildRoutesFrom) and stored as the file "Table" beside the
// node tree. Bots look a route up here before they search.
//
// "Table": int32 version 1, int32 N, N targets records; a targets record: int32 version 1,
// int32 source UniqueID, int32 M, M id lists (integer_list.h) from the route's first node to
// its last. Ids name the first path-node child of the root with that id.
//
// Reading checks every count against the bytes left (each listed item takes at least 4 bytes):
// a larger count, an unreadable id list or the end of the data ends reading, and the record
// being read is dropped; earlier records stay. In a route, ids without a node and repeated
// nodes are skipped; a route is kept only when it is not empty and begins at its record's
// source, and a record is kept only when its source id names a node.
//
// Routes refer to live nodes. The table remembers the root it was read or built for and
// PathNodeFreeCount() at that time; when path nodes were destroyed since, FindRoute,
// ContainsSource, SaveToStream and BuildRoutesFrom first check every node it refers to
// against that root's children (by identity) and Clear the table when one is gone.
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/stream_reader.h"
#include "level/node_ref.h"
#include "level/path_node_list.h"

namespace qorvex {

class TLevel_PathNode;
class TLevel_PathSearchProgress;

// Shows the route build's progress ("3 to 7 (25.00%)"); the viewer installs it. Nothing is
// shown without one.
void SetRouteBuildProgressHook(std::function<void(std::string_view)> Hook);

class TLevel_PathNodeTargets {
 public:
  // How reading a targets record went.
  enum class TReadResult { Kept, Dropped, Ended };

  void Clear() { Routes.clear(); }
  // Appends a copy of Route (nodes and Cost) unless it is empty or does not begin at Source.
  void AddRoute(const TLevel_PathNodeList& Route);
  // The first route ending at Target; nil when none.
  const TLevel_PathNodeList* RouteTo(const TLevel_PathNode* Target) const;
  // Clears, then reads a record with ids looked up in ById (PathNodesByID of the root).
  // Dropped: an unreadable version or a source id without a node; Ended: a count beyond the
  // bytes left, an unreadable id list or the end of the data.
  TReadResult LoadFromStream(TStreamReader& Reader,
                             const std::unordered_map<int32_t, TLevel_PathNode*>& ById);
  void SaveToStream(TStreamWriter& Writer) const;

  std::vector<std::unique_ptr<TLevel_PathNodeList>> Routes;
  TLevel_PathNode* Source = nullptr;  // not owned
};

class TLevel_PathNodeTable {
 public:
  // Notes the current free count: routes added by hand without a root are dropped at the next
  // free.
  TLevel_PathNodeTable();
  void Clear() { Items.clear(); }
  // Appends a targets object for Source (also when one exists) and fills it with the route
  // search's route from Source to every other path-node child of Root, over one snapshot,
  // showing the progress through the hook. With Progress: its Targets, and before each search
  // TotalSteps 0, RestartRequested false and CurrentPath nil. Nothing for a nil Source or
  // Root, or a Source that is not a child of Root.
  void BuildRoutesFrom(TLevel_PathNode* Source, TLevel_RootObject* Root,
                       TLevel_PathSearchProgress* Progress = nullptr);
  // Route := the stored route from Source to Target (nodes and cost); false, Route
  // untouched, when there is none.
  bool FindRoute(const TLevel_PathNode* Source, const TLevel_PathNode* Target, TLevel_PathNodeList& Route);
  bool ContainsSource(const TLevel_PathNode* Node);
  // Clears, then reads "Table" for the path-node children of Root.
  void LoadFromStream(TStreamReader& Reader, TLevel_RootObject& Root);
  void SaveToStream(TStreamWriter& Writer);

  std::vector<std::unique_ptr<TLevel_PathNodeTargets>> Items;

 private:
  // Records Root and the current free count.
  void Remember(TLevel_RootObject& Root);
  // Clears the table when a node it refers to is no longer a child of its root.
  void DropFreedNodes();

  TNodeRef<TLevel_RootObject> Root_;
  uint64_t FreeCount_ = 0;
};

}  // namespace qorvex
