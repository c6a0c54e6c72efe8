/*
 * Gives path nodes their ids, links, record form and overlay drawing. Links are stored as
 * UniqueIDs: WriteData takes them from the linked nodes, ReadData loads them into LinkIDs, and
 * ResolveLinks or ResolvePathNodeLinks turns them into pointers once the siblings exist. Ids are
 * looked up among the children of one parent, so they need to be unique only there. Two
 * process-wide counters, one of nodes constructed and one of nodes destroyed, let holders of plain
 * pointers detect that a node is gone.
 */
#include "level/path_node.h"

#include <epoxy/gl.h>

#include <atomic>
#include <vector>

#include "core/engine_options.h"

namespace qorvex {

namespace {

constexpr double kArrowLength = 0.5;
constexpr double kArrowSpread = 0.3;
constexpr GLfloat kSelectedLinkWidth = 6.0f;

// Raised with release order and read with acquire order, so a thread that sees a new count also
// sees what the destroying thread wrote before it.
std::atomic<uint64_t> FreedPathNodes{0};
// Only uniqueness matters for serials, so relaxed order is enough.
std::atomic<uint64_t> PathNodeSerials{0};

// Calls Visit for every path-node child of Root, in order.
template <class TVisit>
void ForEachPathNode(const TLevel_RootObject& Root, TVisit Visit) {
  for (TLevel_RootObject* Child : Root.Children.Items()) {
    if (auto* Node = dynamic_cast<TLevel_PathNode*>(Child)) Visit(*Node);
  }
}

// The smallest id above 0 that no path-node child of Parent holds: with n such children it
// lies between 1 and n + 1, so marking the ids in that range finds it in one pass.
int32_t FreshUniqueID(const TLevel_RootObject* Parent) {
  if (Parent == nullptr) return 1;
  // For ids 1, 2 and 4, n is 3 and the slots run from 0 to 4; 1, 2 and 4 are marked and the result
  // is 3. The n children cannot fill all n + 1 slots from 1 up, so the search below needs no
  // bounds check. Ids such as -5 or 900 fall outside and cannot affect the answer.
  std::vector<bool> Taken(static_cast<size_t>(Parent->Children.Count()) + 2, false);
  ForEachPathNode(*Parent, [&](const TLevel_PathNode& Node) {
    if (Node.UniqueID > 0 && static_cast<size_t>(Node.UniqueID) < Taken.size()) {
      Taken[static_cast<size_t>(Node.UniqueID)] = true;
    }
  });
  int32_t ID = 1;
  while (Taken[static_cast<size_t>(ID)]) ++ID;
  return ID;
}

void Vertex(const TVec3d& V) { glVertex3d(V.x, V.y, V.z); }

}  // namespace

TLevel_PathNode::TLevel_PathNode() : Serial_(PathNodeSerials.fetch_add(1, std::memory_order_relaxed)) {
  TypeID = 5005;
  SetEditorTextureName("positionmarker");
  SetDirection({0, 0, 0});
}

TLevel_PathNode::~TLevel_PathNode() {
  LeaveLinks();
  // Counts destruction, not detachment: a node waiting in the freed list has left its links but is
  // not counted yet.
  FreedPathNodes.fetch_add(1, std::memory_order_release);
}

void TLevel_PathNode::FreedThroughTree() { LeaveLinks(); }

// Ends only because DropNode also takes the list out of LinkedIn_; that must stay so. A second
// call, from the destructor after FreedThroughTree, finds nothing left to do.
void TLevel_PathNode::LeaveLinks() {
  while (!LinkedIn_.empty()) LinkedIn_.back()->DropNode(this);
}

TLevel_PathNode* TLevel_PathNode::Create(TLevel_RootObject& Parent) {
  auto* Node = TLevel_RootObject::Create<TLevel_PathNode>(Parent);
  Node->UniqueID = FreshUniqueID(&Parent);
  // With the flag cleared, a later ReadData that fails keeps this id instead of choosing another.
  Node->UniqueIDPending_ = false;
  return Node;
}

std::unique_ptr<TLevel_RootObject> TLevel_PathNode::CreateLike() const {
  return std::make_unique<TLevel_PathNode>();
}

TLevel_RootObject* TLevel_PathNode::CreateLike(TLevel_RootObject& Parent) const {
  return Create(Parent);
}

void TLevel_PathNode::Assign(const TLevel_RootObject* Source, bool WithParent) {
  TLevel_PositionMarker::Assign(Source, WithParent);
  const auto* Node = dynamic_cast<const TLevel_PathNode*>(Source);
  if (Node == nullptr) return;
  Links.Assign(Node->Links);
  MetaData.Assign(Node->MetaData);
}

// Hand-written rather than a field table: a record it cannot read still gives the node a fresh
// unique ID, the links are the linked nodes' IDs in the integer list's own stream form, and
// version 1 resets the direction and meta data instead of reading them.
void TLevel_PathNode::ReadData(TLevelRecordReader& Reader) {
  TLevel_PositionMarker::ReadData(Reader);
  int32_t Version = 0;
  // Evaluated left to right, so a version of 3 stops before UniqueID is touched.
  const bool HasID = Reader.Read(Version) && (Version == 1 || Version == 2) && Reader.Read(UniqueID);
  if (!HasID) {
    if (!Reader.Failed()) Reader.Fail();  // a version the node cannot read
    // A node without a parent gets 1 here.
    if (UniqueIDPending_) UniqueID = FreshUniqueID(Parent());
    UniqueIDPending_ = false;
    return;
  }
  UniqueIDPending_ = false;
  if (!LinkIDs.LoadFromStream(Reader.Data())) Reader.Fail();
  if (Version == 1) {
    SetDirection({0, 0, 0});
    MetaData.SetDefaults();
  } else {
    MetaData.LoadFromStream(Reader);
  }
}

void TLevel_PathNode::WriteData(TStreamWriter& Writer) const {
  TLevel_PositionMarker::WriteData(Writer);
  Writer.WriteInt32(kRecordVersion);
  Writer.WriteInt32(UniqueID);
  TIntegerList IDs;
  for (const TLevel_PathNode* Node : Links.Items) IDs.Add(Node->UniqueID);
  IDs.SaveToStream(Writer);
  MetaData.SaveToStream(Writer);
}

void TLevel_PathNode::UpdateLinkIDs() {
  LinkIDs.Clear();
  for (const TLevel_PathNode* Node : Links.Items) LinkIDs.Add(Node->UniqueID);
}

void TLevel_PathNode::ResolveLinks() {
  if (Parent() == nullptr) return;
  for (int32_t ID : LinkIDs.Items()) {
    TLevel_PathNode* Target = nullptr;
    ForEachPathNode(*Parent(), [&](TLevel_PathNode& Node) {
      // The walk has no early exit, so the nil test is what keeps the first of two siblings with
      // the same id.
      if (Target == nullptr && Node.UniqueID == ID) Target = &Node;
    });
    Links.Add(Target);
  }
}

TLevel_PathNode* TLevel_PathNode::CreateConnectedNode(const TVec3d& At, bool LinkFromThis,
                                                      bool LinkToThis) {
  if (Parent() == nullptr) return nullptr;
  TLevel_PathNode* Node = Create(*Parent());
  Node->SetEditorTexturePool(EditorTexturePool);
  Node->SetPosition(At);
  if (LinkFromThis) Links.Add(Node);
  if (LinkToThis) Node->Links.Add(this);
  return Node;
}

void TLevel_PathNode::DoRender(double DeltaTime, double TotalTime) {
  TLevel_PositionMarker::DoRender(DeltaTime, TotalTime);
  if (!DrawingPathNodeOverlay) return;
  glDisable(GL_TEXTURE_2D);
  glDisable(GL_BLEND);
  for (const TLevel_PathNode* Target : Links.Items) {
    // Set again for each link, because a selected two-way link before it may have left the width
    // at 6; it must also happen outside glBegin and glEnd.
    glLineWidth(1.0f);
    const bool TwoWay = Target->Links.IndexOf(this) >= 0;
    if (TwoWay) {
      if (BoundsVisible != 0 && Target->BoundsVisible != 0) glLineWidth(kSelectedLinkWidth);
      glColor4d(0, 1, 0, 1);
    } else {
      glColor4d(1, 0, 0, 1);
    }
    const TVec3d& Q = Target->Position;
    glBegin(GL_LINES);
    Vertex(Position);
    Vertex(Q);
    glEnd();
    if (TwoWay) continue;
    // Back lies half a unit before the target on the line. From (0, 0, 0) to (10, 0, 0) it is
    // (9.5, 0, 0), and the head's strokes end at y 0.3 and -0.3.
    const TVec3d Back = Vec3dAdd(Q, Vec3dScale(Vec3dNormalize(Vec3dSub(Position, Q)), kArrowLength));
    glColor4d(0.2, 0.2, 1, 1);
    glBegin(GL_LINES);
    Vertex(Q);
    Vertex(Vec3dAdd(Back, {0, kArrowSpread, 0}));
    Vertex(Q);
    Vertex(Vec3dSub(Back, {0, kArrowSpread, 0}));
    glEnd();
  }
  glLineWidth(1.0f);
}

std::vector<TLevel_PathNode*> PathNodeChildren(const TLevel_RootObject& Root) {
  std::vector<TLevel_PathNode*> Nodes;
  ForEachPathNode(Root, [&](TLevel_PathNode& Node) { Nodes.push_back(&Node); });
  return Nodes;
}

std::unordered_map<int32_t, TLevel_PathNode*> PathNodesByID(const TLevel_RootObject& Root) {
  std::unordered_map<int32_t, TLevel_PathNode*> ByID;
  // try_emplace keeps the earlier node when an id repeats, which matches the choice ResolveLinks
  // makes.
  ForEachPathNode(Root, [&](TLevel_PathNode& Node) { ByID.try_emplace(Node.UniqueID, &Node); });
  return ByID;
}

void ResolvePathNodeLinks(TLevel_RootObject& Root) {
  const std::unordered_map<int32_t, TLevel_PathNode*> ByID = PathNodesByID(Root);
  ForEachPathNode(Root, [&](TLevel_PathNode& Node) {
    for (int32_t ID : Node.LinkIDs.Items()) {
      const auto Found = ByID.find(ID);
      if (Found != ByID.end()) Node.Links.Add(Found->second);
    }
  });
}

uint64_t PathNodeFreeCount() { return FreedPathNodes.load(std::memory_order_acquire); }

}  // namespace qorvex
