// Path nodes: fresh ids, records of every version (by hand with the record byte builder),
// damaged records, link resolution, connected nodes and the count of freed nodes.
#include "level/path_node.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "core/memory_stream.h"
#include "core/random_generator.h"
#include "core/texture_pool_entry.h"
#include "level/node_factory.h"
#include "polygon_records.h"
#include "support/allocation_tracker.h"
#include "support/record_bytes.h"

namespace qorvex {
namespace {

using test::LoadNode;
using test::RecordBytes;
using test::SaveNode;

// An id list as the records hold it: version, count, then the ids, so IdList({7, 2}) writes 1, 2,
// 7, 2. The count is taken from the vector; a case whose count must disagree with its ids builds
// the list by hand instead.
RecordBytes IdList(const std::vector<int32_t>& IDs, int32_t Version = 1) {
  RecordBytes B;
  B.Int32(Version).Int32(static_cast<int32_t>(IDs.size()));
  for (int32_t ID : IDs) B.Int32(ID);
  return B;
}

// A flag takes one byte, 1 or 0. B is changed in place and returned, so callers in a loop can
// ignore the result.
RecordBytes& Bool(RecordBytes& B, bool Value) { return B.Int8(Value ? 1 : 0); }

// The settings record of Version, by hand; without strings when WithStrings is false.
RecordBytes Settings(const TLevel_PathNodeMetaData& M, int32_t Version, bool WithStrings = true) {
  RecordBytes B;
  B.Int32(Version);
  for (bool Flag : {M.IsKeyNode, M.AlwaysUseStrafing, M.NeverUseStrafing}) Bool(B, Flag);
  B.Double(M.AcceptRange);
  for (bool Flag : {M.HasImage, M.UseCustomRotation}) Bool(B, Flag);
  B.Double(M.DesiredRotation.x).Double(M.DesiredRotation.y).Double(M.DesiredRotation.z);
  for (bool Flag : {M.NeverWait, M.ForceWait}) Bool(B, Flag);
  B.Double(M.CostScale);
  Bool(B, M.IsReachable);
  // The version 3 flag is written before the version 2 flags, not after them. A version 2 record
  // therefore goes from IsReachable straight to ForceRunning, and a version 1 record straight to
  // ScriptTagI1.
  if (Version >= 3) Bool(B, M.TempNotReachable);
  if (Version >= 2) {
    for (bool Flag : {M.ForceRunning, M.NeverRunning, M.ForceJump, M.NeverJump}) Bool(B, Flag);
  }
  B.Int32(M.ScriptTagI1).Int32(M.ScriptTagI2).Int32(M.ScriptTagI3);
  B.Double(M.ScriptTagF1).Double(M.ScriptTagF2).Double(M.ScriptTagF3);
  // Stopping here lets a damaged case append its own bytes exactly where ScriptTagS1 would begin.
  if (!WithStrings) return B;
  for (const std::string* Text : {&M.ScriptTagS1, &M.ScriptTagS2, &M.ScriptTagS3, &M.ArrivedScript,
                                  &M.LeaveScript}) {
    B.String(*Text);
  }
  return B;
}

// Every field away from its default.
TLevel_PathNodeMetaData Unusual() {
  TLevel_PathNodeMetaData M;
  M.IsKeyNode = M.AlwaysUseStrafing = M.NeverUseStrafing = true;
  M.AcceptRange = 0.75;
  M.HasImage = M.UseCustomRotation = true;
  M.DesiredRotation = {10, -20, 30};
  M.NeverWait = M.ForceWait = true;
  M.CostScale = 2.5;
  // IsReachable is true in a new node, so here false is the value that differs from the default.
  M.IsReachable = false;
  M.TempNotReachable = M.ForceRunning = M.NeverRunning = M.ForceJump = M.NeverJump = true;
  M.ScriptTagI1 = 11;
  M.ScriptTagI2 = -12;
  M.ScriptTagI3 = 13;
  M.ScriptTagF1 = 1.5;
  M.ScriptTagF2 = -2.5;
  M.ScriptTagF3 = 3.25;
  M.ScriptTagS1 = "one";
  M.ScriptTagS2 = "two";
  M.ScriptTagS3 = "three";
  M.ArrivedScript = "Arrived";
  M.LeaveScript = "Leave";
  return M;
}

// Settings are compared through their saved bytes, so one comparison covers whatever SaveToStream
// writes. The bytes are copied into the returned string because Stream ends with this function.
std::string SettingsBytes(const TLevel_PathNodeMetaData& M) {
  TMemoryStream Stream;
  TStreamWriter Writer(Stream);
  M.SaveToStream(Writer);
  return std::string(Stream.Bytes());
}

// A whole path-node record: header, marker part, PathPart, an empty child list.
RecordBytes NodeRecord(const RecordBytes& PathPart, const TVec3d& Direction = {0, 1, 0},
                       const std::string& Name = "node") {
  // The defaults for Direction and Name match what WrittenAndReadBackWithIdLinksAndSettings gives
  // node A, so its saved bytes can be compared with this record directly. Change them together.
  RecordBytes B;
  B.Int32(2).String(Name).Int32(5005).Int8(1);
  B.Int32(1).Double(1).Double(2).Double(3).Double(Direction.x).Double(Direction.y).Double(Direction.z);
  // The last two numbers are the child list: its version 2 and a count of 0, in the same form
  // RootRecord uses for a list with children.
  B.Int32(0).Append(PathPart).Int32(2).Int32(0);
  return B;
}

// The version stands before the id. A part refused for its version thus fails before its id is
// read, which the damaged cases and the sibling test rely on.
RecordBytes PathPart(int32_t Version, int32_t ID, const RecordBytes& Rest) {
  return RecordBytes().Int32(Version).Int32(ID).Append(Rest);
}

// A "PathNodes" root record holding the given child records.
std::string RootRecord(const std::vector<RecordBytes>& Children) {
  RecordBytes B;
  B.Int32(2).String("PathNodes").Int32(1).Int8(1).Int32(2).Int32(static_cast<int32_t>(Children.size()));
  // Children follow one another with no length in front, so a reader that fails inside one has no
  // mark from which to find the next.
  for (const RecordBytes& Child : Children) B.Append(Child);
  return B.Bytes();
}

// Gives nullptr when the child at Index is not a path node, such as the stray root objects some
// tests add. Callers use the result unchecked, so Index must name a path node.
TLevel_PathNode* NodeAt(const TLevel_RootObject& Root, int Index) {
  return dynamic_cast<TLevel_PathNode*>(Root.Children.ItemI(Index));
}

class PathNodeTest : public ::testing::Test {
 protected:
  // The locals of a test body are gone before the fixture is destroyed, so this flush also covers
  // nodes freed by the end of a local Root.
  ~PathNodeTest() override { FlushFreedNodes(); }
};

TEST_F(PathNodeTest, NewNodesHaveTheirDefaults) {
  TLevel_RootObject Root;
  auto* Node = dynamic_cast<TLevel_PathNode*>(CreateNodeOfType(5005, Root));
  ASSERT_NE(Node, nullptr);
  EXPECT_EQ(Node->TypeID, 5005);
  EXPECT_EQ(Node->EditorTextureName, "positionmarker");
  EXPECT_TRUE(Vec3dEqual(Node->Direction, {0, 0, 0}));
  // Comparing with a record built by hand as version 3 checks the default values and also that
  // version 3 is the one being written.
  EXPECT_EQ(SettingsBytes(Node->MetaData), Settings(TLevel_PathNodeMetaData(), 3).Bytes());
  EXPECT_EQ(Node->MetaData.AcceptRange, 0.2);
  EXPECT_TRUE(Node->MetaData.IsReachable);
  EXPECT_TRUE(Vec3dEqual(TLevel_PathNode::Create(Root)->GetFlatPosition(), {0, 0, 0}));
  Node->SetPosition({1, 2, 3});
  // The flat position drops the height: (1, 2, 3) becomes (1, 0, 3).
  EXPECT_TRUE(Vec3dEqual(Node->GetFlatPosition(), {1, 0, 3}));
}

TEST_F(PathNodeTest, FreshIdsFillTheSmallestGap) {
  TLevel_RootObject Root;
  TLevel_RootObject::Create(Root);  // a stray other child counts for nothing
  TLevel_PathNode* First = TLevel_PathNode::Create(Root);
  TLevel_PathNode* Second = TLevel_PathNode::Create(Root);
  EXPECT_EQ(First->UniqueID, 1);
  EXPECT_EQ(Second->UniqueID, 2);
  // Id 1 becomes free while Second keeps 2, so the next node must fill the gap at 1 and not
  // continue with 3.
  Root.Children.DeleteO(First, true);
  FlushFreedNodes();
  EXPECT_EQ(TLevel_PathNode::Create(Root)->UniqueID, 1);
  EXPECT_EQ(Second->CreateLike(Root)->Parent(), &Root);
  // The children are now the stray one, Second, the node that refilled id 1 and the CreateLike
  // node. Index 3 is therefore the last of these, and with 1 and 2 taken its id is 3.
  EXPECT_EQ(NodeAt(Root, 3)->UniqueID, 3);
}

TEST_F(PathNodeTest, WrittenAndReadBackWithIdLinksAndSettings) {
  TLevel_RootObject Root;
  Root.Name = "PathNodes";
  TLevel_PathNode* A = TLevel_PathNode::Create(Root);
  TLevel_PathNode* B = TLevel_PathNode::Create(Root);
  TLevel_PathNode* C = TLevel_PathNode::Create(Root);
  // Id 7 breaks the run 1, 2, 3, so an id can't be mistaken for a position in the child list.
  C->UniqueID = 7;
  for (TLevel_PathNode* Node : {B, C}) Node->SetDirection({1, 0, 0});  // a zero one reads as (0, 0, 1)
  // C is linked before B, against their order under Root, so the test notices if saving or
  // resolving sorts the links.
  A->Links.Add(C);
  A->Links.Add(B);
  B->Links.Add(A);
  A->MetaData = Unusual();
  A->SetPosition({1, 2, 3});
  A->SetDirection({0, 1, 0});
  A->Name = "node";
  // The test fills A->Links but not A->LinkIDs, so the ids 7 and 2 in the saved record must come
  // from the linked nodes.
  EXPECT_EQ(SaveNode(*A), NodeRecord(PathPart(2, 1, IdList({7, 2}).Append(Settings(Unusual(), 3)))).Bytes());

  const std::string Bytes = SaveNode(Root);
  TLevel_RootObject Read;
  ASSERT_TRUE(LoadNode(Read, Bytes));
  // Resolving has to wait until the whole root is read: A is the first child, and both nodes it
  // links to come after it in the record.
  ResolvePathNodeLinks(Read);
  ASSERT_EQ(Read.Children.Count(), 3);
  TLevel_PathNode* ReadA = NodeAt(Read, 0);
  EXPECT_EQ(ReadA->UniqueID, 1);
  EXPECT_EQ(NodeAt(Read, 1)->UniqueID, 2);
  EXPECT_EQ(NodeAt(Read, 2)->UniqueID, 7);
  // The ids stay in LinkIDs after they have been resolved into Links.
  EXPECT_EQ(ReadA->LinkIDs.Items(), (std::vector<int32_t>{7, 2}));
  EXPECT_EQ(ReadA->Links.Items, (std::vector<TLevel_PathNode*>{NodeAt(Read, 2), NodeAt(Read, 1)}));
  EXPECT_EQ(NodeAt(Read, 1)->Links.Items, (std::vector<TLevel_PathNode*>{ReadA}));
  EXPECT_EQ(SettingsBytes(ReadA->MetaData), SettingsBytes(Unusual()));
  EXPECT_TRUE(Vec3dEqual(ReadA->Position, {1, 2, 3}));
  // Saving what was read must give the same bytes again, which also covers B and C and the fields
  // not checked one by one above.
  EXPECT_EQ(SaveNode(Read), Bytes);
}

TEST_F(PathNodeTest, VersionOneHasDefaultSettingsAndAZeroDirection) {
  TLevel_PathNode Node;
  // The node starts with unusual settings, so the defaults expected below prove that reading a
  // version 1 part resets them and doesn't just leave them alone.
  Node.MetaData = Unusual();
  ASSERT_TRUE(LoadNode(Node, NodeRecord(PathPart(1, 9, IdList({3, 4}))).Bytes()));
  EXPECT_EQ(Node.UniqueID, 9);
  EXPECT_EQ(Node.LinkIDs.Items(), (std::vector<int32_t>{3, 4}));
  // The marker part of this record holds the direction (0, 1, 0), yet a version 1 path part leaves
  // the node with zero.
  EXPECT_TRUE(Vec3dEqual(Node.Direction, {0, 0, 0}));
  EXPECT_EQ(SettingsBytes(Node.MetaData), SettingsBytes(TLevel_PathNodeMetaData()));
}

TEST_F(PathNodeTest, OlderSettingsLeaveTheLaterFlagsFalse) {
  TLevel_PathNodeMetaData Stored = Unusual();
  for (int32_t Version : {1, 2}) {
    SCOPED_TRACE(Version);
    TLevel_PathNode Node;
    ASSERT_TRUE(LoadNode(Node, NodeRecord(PathPart(2, 4, IdList({}).Append(Settings(Stored, Version)))).Bytes()));
    const TLevel_PathNodeMetaData& M = Node.MetaData;
    EXPECT_FALSE(M.TempNotReachable);
    // All four flags are true in Stored. Version 2 carries them and they read as true; version 1
    // has no bytes for them and they must read as false.
    for (bool Flag : {M.ForceRunning, M.NeverRunning, M.ForceJump, M.NeverJump}) EXPECT_EQ(Flag, Version == 2);
    // Expected is Stored with just the flags the version can't carry turned off. Comparing all
    // bytes shows that the fields after the flags were still read from the right place.
    TLevel_PathNodeMetaData Expected = Stored;
    Expected.TempNotReachable = false;
    Expected.ForceRunning = Expected.NeverRunning = Expected.ForceJump = Expected.NeverJump = Version == 2;
    EXPECT_EQ(SettingsBytes(M), SettingsBytes(Expected));
  }
}

// A damaged record read into a fresh node without parent, and what the node holds afterwards.
struct TDamagedCase {
  const char* Name;
  // The path part alone; NodeRecord wraps it in an intact header, marker part and child list, so
  // the damage lies in this part.
  RecordBytes Part;
  std::function<void(const TLevel_PathNode&)> Check;
};

// ID is 5 where the failure comes after the id was read, and 1, the id of a fresh node without
// parent, where the part's version is refused before it. In both cases the links and settings must
// still be those of a new node.
void ExpectUntouchedAfterId(const TLevel_PathNode& Node, int32_t ID) {
  EXPECT_EQ(Node.UniqueID, ID);
  EXPECT_EQ(Node.LinkIDs.Count(), 0);
  EXPECT_EQ(SettingsBytes(Node.MetaData), SettingsBytes(TLevel_PathNodeMetaData()));
}

TEST_F(PathNodeTest, DamagedRecordsKeepThePartsValuesAndFail) {
  const TLevel_PathNodeMetaData M = Unusual();
  // In every case but the last, good settings follow the bad value. A reader that went on
  // regardless would leave a wrong id, link ids or settings in the node and fail the check.
  const std::vector<TDamagedCase> Cases{
      {"part version 3", PathPart(3, 5, IdList({1}).Append(Settings(M, 3))),
       [](const TLevel_PathNode& N) { ExpectUntouchedAfterId(N, 1); }},
      {"settings version 0", PathPart(2, 5, IdList({}).Int32(0).Append(Settings(M, 3))),
       [](const TLevel_PathNode& N) { ExpectUntouchedAfterId(N, 5); }},
      {"settings version 4", PathPart(2, 5, IdList({}).Int32(4).Append(Settings(M, 3))),
       [](const TLevel_PathNode& N) { ExpectUntouchedAfterId(N, 5); }},
      {"id list version 2", PathPart(2, 5, IdList({6, 7}, 2).Append(Settings(M, 3))),
       [](const TLevel_PathNode& N) { ExpectUntouchedAfterId(N, 5); }},
      {"id count 2^31 - 1",
       PathPart(2, 5, RecordBytes().Int32(1).Int32(std::numeric_limits<int32_t>::max()).Int32(6).Append(Settings(M, 3))),
       [](const TLevel_PathNode& N) { ExpectUntouchedAfterId(N, 5); }},
      {"string count beyond the end",
       PathPart(2, 5, IdList({6}).Append(Settings(M, 3, false)).Int32(1 << 30).Raw("one")),
       [](const TLevel_PathNode& N) {
         // What was read before the bad string stays: the ids and the numeric tags. The string
         // claims 1 << 30 bytes, 1073741824, while three bytes of text and the eight of the child
         // list follow, so it and the strings after it stay empty.
         EXPECT_EQ(N.LinkIDs.Items(), std::vector<int32_t>{6});
         EXPECT_EQ(N.MetaData.ScriptTagI1, 11);
         EXPECT_EQ(N.MetaData.ScriptTagF3, 3.25);
         EXPECT_EQ(N.MetaData.ScriptTagS1, "");
         EXPECT_EQ(N.MetaData.LeaveScript, "");
       }},
  };
  for (const TDamagedCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    const std::string Bytes = NodeRecord(Case.Part).Bytes();
    TLevel_PathNode Node;
    // Starts as true, so the check below passes only if LoadNode really reports the failure.
    bool Read = true;
    const size_t Largest = test::LargestAllocation([&] { Read = LoadNode(Node, Bytes); });
    EXPECT_FALSE(Read);
    // No single allocation may exceed the record itself. This catches a reader that reserves
    // memory from a stored count, such as 2^31 - 1 ids, before checking how many bytes are left.
    EXPECT_LE(Largest, Bytes.size());
    Case.Check(Node);
  }
}

TEST_F(PathNodeTest, NegativeIdCountIsAnEmptyListAndReadingGoesOn) {
  TLevel_PathNode Node;
  // A count of -1 is read as zero ids, so the settings must follow the count directly. Unlike a
  // count that is too large, it doesn't make the load fail.
  ASSERT_TRUE(LoadNode(Node, NodeRecord(PathPart(2, 5, RecordBytes().Int32(1).Int32(-1).Append(Settings(Unusual(), 3)))).Bytes()));
  EXPECT_EQ(Node.LinkIDs.Count(), 0);
  EXPECT_EQ(SettingsBytes(Node.MetaData), SettingsBytes(Unusual()));
}

TEST_F(PathNodeTest, AnUnreadableNodeTakesTheIdItsEarlierSiblingsLeaveFree) {
  TLevel_RootObject Root;
  const RecordBytes Good = NodeRecord(PathPart(2, 1, IdList({}).Append(Settings(Unusual(), 3))));
  // This record names id 1 too, but its part version 3 is refused before the id is read, so the
  // node keeps the id it was given on joining the root.
  const RecordBytes Bad = NodeRecord(PathPart(3, 1, IdList({})));
  EXPECT_FALSE(LoadNode(Root, RootRecord({Good, Bad, Good})));
  // The failed node stays as the second child, with id 2 because the first has 1. The third record
  // is not read.
  ASSERT_EQ(Root.Children.Count(), 2);
  EXPECT_EQ(NodeAt(Root, 0)->UniqueID, 1);
  EXPECT_EQ(NodeAt(Root, 1)->UniqueID, 2);
}

TEST_F(PathNodeTest, ResolveLinksSkipsMissingIdsAndDuplicates) {
  TLevel_RootObject Root;
  for (int Index = 0; Index < 3; ++Index) TLevel_PathNode::Create(Root);
  TLevel_PathNode* Node = NodeAt(Root, 0);
  // The nodes have the ids 1, 2 and 3. Id 7 matches none of them and 3 is listed twice, so a
  // single link to the third node remains.
  for (int32_t ID : {7, 3, 7, 3}) Node->LinkIDs.Add(ID);
  Node->ResolveLinks();
  EXPECT_EQ(Node->Links.Items, (std::vector<TLevel_PathNode*>{NodeAt(Root, 2)}));
  TLevel_PathNode Orphan;
  // The orphan's own id is 1 as well, but without a parent there are no nodes to search, so even
  // that id resolves to nothing.
  Orphan.LinkIDs.Add(1);
  Orphan.ResolveLinks();
  EXPECT_EQ(Orphan.Links.Count(), 0);
}

TEST_F(PathNodeTest, ResolvingTheWholeRootEqualsResolvingNodeByNode) {
  TRandomGenerator Random(42);
  TLevel_RootObject ByNode, Whole;
  for (int Index = 0; Index < 40; ++Index) {
    // 40 nodes share 25 possible ids, so some ids must repeat, and both ways of resolving have to
    // pick the same node among them. Link ids run up to 29, so 25 to 29 match no node.
    const auto ID = static_cast<int32_t>(Random.NextBelow(25));  // duplicates and id 0 too
    std::vector<int32_t> Links;
    for (uint32_t Link = Random.NextBelow(6); Link > 0; --Link) Links.push_back(static_cast<int32_t>(Random.NextBelow(30)));
    // Both roots get the same ids and link ids in the same child order, so a node's index means
    // the same thing in each.
    for (TLevel_RootObject* Root : {&ByNode, &Whole}) {
      TLevel_PathNode* Node = TLevel_PathNode::Create(*Root);
      Node->UniqueID = ID;
      for (int32_t Link : Links) Node->LinkIDs.Add(Link);
    }
  }
  // The stray child comes last, so indexes 0 to 39 remain path nodes and NodeAt can be used on
  // them.
  TLevel_RootObject::Create(Whole);  // a stray other child in both
  TLevel_RootObject::Create(ByNode);
  for (int Index = 0; Index < 40; ++Index) NodeAt(ByNode, Index)->ResolveLinks();
  ResolvePathNodeLinks(Whole);
  for (int Index = 0; Index < 40; ++Index) {
    SCOPED_TRACE(Index);
    std::vector<int> Expected, Actual;
    // The two roots hold different node objects, so links are compared by the index of their
    // target and not by pointer.
    for (TLevel_PathNode* L : NodeAt(ByNode, Index)->Links.Items) Expected.push_back(ByNode.Children.IndexOf(L));
    for (TLevel_PathNode* L : NodeAt(Whole, Index)->Links.Items) Actual.push_back(Whole.Children.IndexOf(L));
    EXPECT_EQ(Actual, Expected);
    EXPECT_EQ(NodeAt(Whole, Index)->Links.Cost, NodeAt(ByNode, Index)->Links.Cost);
  }
}

TEST_F(PathNodeTest, AssignCopiesLinksAndSettingsButNotTheId) {
  TLevel_RootObject Root;
  TLevel_PathNode* A = TLevel_PathNode::Create(Root);
  TLevel_PathNode* B = TLevel_PathNode::Create(Root);
  A->Links.Add(B);
  A->MetaData = Unusual();
  A->LinkIDs.Add(2);
  TLevel_PathNode* C = TLevel_PathNode::Create(Root);
  C->Assign(A, false);
  EXPECT_EQ(C->UniqueID, 3);
  // A holds a link id, but Assign doesn't carry it over. The links themselves are shared: C points
  // to the same node B, not to a copy.
  EXPECT_EQ(C->LinkIDs.Count(), 0);
  EXPECT_EQ(C->Links.Items, A->Links.Items);
  EXPECT_EQ(SettingsBytes(C->MetaData), SettingsBytes(Unusual()));
}

TEST_F(PathNodeTest, ConnectedNodesJoinTheParentWithTheirLinks) {
  TLevel_PathNode Orphan;
  // Without a parent there is nowhere to put a new node, so the call gives nullptr and adds no
  // link, even with both link flags set.
  EXPECT_EQ(Orphan.CreateConnectedNode({1, 2, 3}, true, true), nullptr);
  EXPECT_EQ(Orphan.Links.Count(), 0);

  TLevel_RootObject Root;
  TLevel_TexturePoolEntry Pool;
  TLevel_PathNode* A = TLevel_PathNode::Create(Root);
  A->SetEditorTexturePool(&Pool);
  // The first flag links A to the new node, the second links the new node back to A. Each call
  // sets one of them, so the two directions are checked apart.
  TLevel_PathNode* From = A->CreateConnectedNode({1, 2, 3}, true, false);
  TLevel_PathNode* To = A->CreateConnectedNode({4, 5, 6}, false, true);
  ASSERT_EQ(Root.Children.Count(), 3);
  EXPECT_EQ(From->Parent(), &Root);
  EXPECT_EQ(From->UniqueID, 2);
  EXPECT_EQ(To->UniqueID, 3);
  EXPECT_EQ(From->EditorTexturePool, &Pool);
  EXPECT_TRUE(Vec3dEqual(To->Position, {4, 5, 6}));
  EXPECT_EQ(A->Links.Items, std::vector<TLevel_PathNode*>{From});
  EXPECT_EQ(To->Links.Items, std::vector<TLevel_PathNode*>{A});
  EXPECT_EQ(From->Links.Count(), 0);
  // Pool is declared after Root and so is destroyed before it. The nodes must let go of the pool
  // first, or they would outlive it while still pointing to it.
  for (TLevel_PathNode* Node : {A, From, To}) Node->SetEditorTexturePool(nullptr);
}

TEST_F(PathNodeTest, FreedNodesAreCountedWhenFlushed) {
  TLevel_RootObject Root;
  for (int Index = 0; Index < 5; ++Index) TLevel_PathNode::Create(Root);
  TLevel_RootObject::Create(Root);
  // Nodes freed earlier are flushed before the count is taken, so they can't add to the difference
  // measured below.
  FlushFreedNodes();
  const uint64_t Before = PathNodeFreeCount();
  Root.Children.Clear(true);
  // Clearing the list doesn't move the count; the flush does. The sixth child is no path node, so
  // the count rises by 5.
  EXPECT_EQ(PathNodeFreeCount(), Before);
  FlushFreedNodes();
  EXPECT_EQ(PathNodeFreeCount(), Before + 5);
}

}  // namespace
}  // namespace qorvex
