#pragma once
// TLevel_PathNode (type id 5005): a marker in the bots' path graph. The graph is a scene tree
// whose root, named "PathNodes", lists the nodes; Links are the nodes a bot may walk to from
// here (one-way; two nodes are joined both ways when each lists the other), stored as the
// UniqueIDs in LinkIDs and resolved once the whole tree is read. Only path-node children of
// the root count for ids and id look-ups.
//
// Record part (after the marker's): int32 version (written 2); version 1: int32 UniqueID, the
// LinkIDs list (integer_list.h), and the direction becomes (0, 0, 0) with default settings;
// version 2: int32 UniqueID, LinkIDs, the settings record (path_node_meta_data.h, written 3).
// An unreadable part (another version, a settings record outside 1 to 3, an id list that
// cannot be read) keeps the constructor's values for what it did not reach and fails the read.
//
// A node freed through the tree or destroyed leaves at once every Links list that holds it,
// whichever node or parent that list belongs to (path_node_list.h). Routes are not registered:
// PathNodeFreeCount() lets their holders notice frees.
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "core/vector_math.h"
#include "level/integer_list.h"
#include "level/path_node_list.h"
#include "level/path_node_meta_data.h"
#include "level/position_marker.h"

namespace qorvex {

class TLevel_PathNode : public TLevel_PositionMarker {
  QORVEX_SCRIPT_CLASS("TLevel_PathNode", &TLevel_RootObject::StaticScriptClass())

 public:
  static constexpr int32_t kRecordVersion = 2;

  // The marker's defaults, TypeID 5005, icon texture "positionmarker", direction (0, 0, 0),
  // default settings, no links. The UniqueID is given when the node joins a parent through
  // Create, or when ReadData finds no readable id (the factory creates nodes to be read).
  TLevel_PathNode();
  // Leaves every Links list that holds it and counts the node in PathNodeFreeCount().
  ~TLevel_PathNode() override;
  // A new node under Parent with the smallest UniqueID above 0 that no path-node child of
  // Parent has.
  static TLevel_PathNode* Create(TLevel_RootObject& Parent);
  std::unique_ptr<TLevel_RootObject> CreateLike() const override;
  // Create(Parent).
  TLevel_RootObject* CreateLike(TLevel_RootObject& Parent) const override;
  // The marker's Assign; from another path node also its Links (nodes and cost) and settings.
  // UniqueID and LinkIDs stay.
  void Assign(const TLevel_RootObject* Source, bool WithParent) override;
  void ReadData(TLevelRecordReader& Reader) override;
  // Writes the ids of Links (what UpdateLinkIDs would store), not the LinkIDs field.
  void WriteData(TStreamWriter& Writer) const override;
  // The marker's drawing, then (under the path-node overlay) each link as a line: green for a
  // two-way link (6 wide when both ends are selected through BoundsVisible), red for a one-way
  // link with a blue arrow head at its target. Texturing and blending end up off, line width 1.
  void DoRender(double DeltaTime, double TotalTime) override;

  // LinkIDs := the UniqueIDs of Links in order.
  void UpdateLinkIDs();
  // Appends to Links, for each id of LinkIDs in order, the first path-node sibling with that
  // id (ids without a node and repeated nodes are skipped). Nothing without a parent.
  void ResolveLinks();
  // A new node under this node's parent at Position, with this node's icon pool; linked from
  // this node and to it as asked. Nil, and nothing created, without a parent.
  TLevel_PathNode* CreateConnectedNode(const TVec3d& At, bool LinkFromThis, bool LinkToThis);
  // Position with y 0: the point bots steer toward.
  TVec3d GetFlatPosition() const { return {Position.x, 0, Position.z}; }
  // A number no other path node of this process had or will have, so a node can be told from a
  // later one at the same address.
  uint64_t Serial() const { return Serial_; }

  TLevel_PathNodeList Links{TLevel_PathNodeList::TRegisterEntries{}};
  TIntegerList LinkIDs;
  int32_t UniqueID = 0;
  TLevel_PathNodeMetaData MetaData;

 protected:
  // Leaves every Links list that holds the node.
  void FreedThroughTree() override;

 private:
  friend class TLevel_PathNodeList;

  // Removes the node from every Links list that holds it.
  void LeaveLinks();

  bool UniqueIDPending_ = true;
  uint64_t Serial_;
  // The Links lists that hold this node, one entry per listing.
  std::vector<TLevel_PathNodeList*> LinkedIn_;
};

// The path-node children of Root, in child order.
std::vector<TLevel_PathNode*> PathNodeChildren(const TLevel_RootObject& Root);

// The first path-node child of Root for each UniqueID.
std::unordered_map<int32_t, TLevel_PathNode*> PathNodesByID(const TLevel_RootObject& Root);

// Resolves the links of every path-node child of Root in one pass over a map from id to the
// first node with that id: the same result as ResolveLinks called on each child in order.
void ResolvePathNodeLinks(TLevel_RootObject& Root);

// How many path nodes this process has destroyed so far (any thread). A holder of node
// references compares it with the value it saw when it took them.
uint64_t PathNodeFreeCount();

}  // namespace qorvex
