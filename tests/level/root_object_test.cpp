// Scene-tree nodes: rendering order, ownership, deferred freeing and the shape rules.
#include "level/root_object.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "core/handle_registry.h"
#include "core/script_object.h"
#include "recording_node.h"

namespace qorvex {
namespace {

using test::AddRecording;
using test::MakeRecording;
using test::TNodeLog;
using test::TRecordingNode;

// Class descriptors handed to ResolveScriptObject, which looks a handle up as a node or as a child
// list.
const THandleClass& kNodeClass = TLevel_RootObject::StaticScriptClass();
const THandleClass& kChildrenClass = TLevel_ObjectList::StaticScriptClass();

class RootObjectTest : public ::testing::Test {
 protected:
  // Nodes a test freed but did not flush are destroyed here, so they can't turn up in the next
  // test's flush counts. This body runs before the member Log is destroyed, so those nodes can
  // still record their destruction in it.
  ~RootObjectTest() override { FlushFreedNodes(); }

  TNodeLog Log;
};

TEST_F(RootObjectTest, NewNodeHasTheDefaults) {
  TLevel_RootObject Node;
  EXPECT_EQ(Node.TypeID, 1);
  EXPECT_EQ(Node.Visible, 1);
  EXPECT_EQ(Node.BoundsVisible, 0);
  EXPECT_EQ(Node.Parent(), nullptr);
  EXPECT_TRUE(Node.Name.empty());
  ASSERT_NE(Node.Collision, nullptr);
  EXPECT_FALSE(Node.Collision->Active);
  EXPECT_TRUE(Node.Collision->TestChildren);
  TLevel_RootObject* Child = TLevel_RootObject::Create(Node);
  EXPECT_EQ(Child->Parent(), &Node);
  EXPECT_EQ(Node.Children.ItemI(0), Child);
}

// Visible is 0 on all three nodes and yet each is called, so the walk itself doesn't skip hidden
// nodes. A parent's AfterRender comes after its whole subtree, which is why a1 is finished before
// a.
TEST_F(RootObjectTest, DoRenderRendersEachChildThenItsAfterRenderInOrder) {
  TLevel_RootObject Root;
  TRecordingNode* A = AddRecording(Root, "a", Log);
  AddRecording(*A, "a1", Log)->Visible = 0;
  AddRecording(Root, "b", Log)->Visible = 0;
  A->Visible = 0;
  Root.DoRender(0.01, 1.0);
  EXPECT_EQ(Log.Calls, (std::vector<std::string>{"a.DoRender", "a1.DoRender", "a1.AfterRender",
                                                 "a.AfterRender", "b.DoRender",
                                                 "b.AfterRender"}));
}

// Direct destruction bypasses the deferred queue: root, a and a1 are gone as soon as the pointer
// is reset, and the flush finds nothing to do.
TEST_F(RootObjectTest, DestroyingANodeDestroysItsSubtreeAtOnce) {
  auto Root = MakeRecording("root", Log);
  TRecordingNode* A = AddRecording(*Root, "a", Log);
  AddRecording(*A, "a1", Log);
  Root.reset();
  EXPECT_EQ(Log.Destroyed.size(), 3u);
  EXPECT_EQ(FlushFreedNodes(), 0u);
}

TEST_F(RootObjectTest, DestroyingANodeRemovesItFromItsParentsList) {
  TLevel_RootObject Root;
  auto Loose = MakeRecording("loose", Log);
  // Add only lists the node; Loose still owns it. Its destructor must therefore unlink it, or Root
  // would keep a dangling pointer.
  ASSERT_TRUE(Root.Children.Add(Loose.get()));
  Loose.reset();
  EXPECT_EQ(Root.Children.Count(), 0);
}

TEST_F(RootObjectTest, UnlistedChildStillDiesWithItsParent) {
  auto Parent = MakeRecording("parent", Log);
  AddRecording(*Parent, "child", Log);
  // With false, only the list entry goes. Ownership stays with the parent, so the child lives on
  // unlisted until the parent is destroyed.
  ASSERT_TRUE(Parent->Children.DeleteI(0, false));
  EXPECT_EQ(Parent->Children.Count(), 0);
  Parent.reset();
  EXPECT_EQ(Log.Destroyed, (std::vector<std::string>{"parent", "child"}));
}

TEST_F(RootObjectTest, FreedNodeLeavesEveryListThatHoldsIt) {
  TLevel_RootObject Root;
  TRecordingNode* Group = AddRecording(Root, "group", Log);
  TRecordingNode* Leaf = AddRecording(*Group, "leaf", Log);
  TLevel_ObjectList Foreign;
  auto Holder = std::make_unique<TLevel_RootObject>();  // a room's render-list holder
  ASSERT_TRUE(Foreign.Add(Leaf));
  ASSERT_TRUE(Holder->Children.Add(Leaf));
  ASSERT_TRUE(Holder->Children.Add(Group));
  // Freeing group takes leaf along, so both must vanish at once from lists outside the subtree:
  // Foreign, which belongs to no node, and Holder, which lists them without being their parent.
  // Their memory stays valid until the flush, which is why Group and Leaf can still be read below.
  ASSERT_TRUE(Root.Children.DeleteO(Group, true));
  EXPECT_EQ(Foreign.Count(), 0);
  EXPECT_EQ(Holder->Children.Count(), 0);
  EXPECT_TRUE(Group->Freed());
  EXPECT_TRUE(Leaf->Freed());
  EXPECT_EQ(Group->Children.ItemI(0), Leaf);  // the subtree keeps its own lists
  EXPECT_TRUE(Log.Destroyed.empty());
  FlushFreedNodes();
  EXPECT_EQ(Log.Destroyed, (std::vector<std::string>{"group", "leaf"}));
  EXPECT_FALSE(Foreign.Add(nullptr));
}

// A node without a parent belongs to whoever holds its unique_ptr. Were a list to free it as well,
// it would be destroyed twice, so Clear and DeleteI with true only unlist such a node and queue
// just those that have a parent.
TEST_F(RootObjectTest, FreeingThroughAListSparesNodesWithoutParent) {
  TLevel_RootObject Root;
  auto Loose = MakeRecording("loose", Log);
  ASSERT_TRUE(Root.Children.Add(Loose.get()));
  AddRecording(Root, "owned", Log);
  Root.Children.Clear(true);
  EXPECT_EQ(Root.Children.Count(), 0);
  FlushFreedNodes();
  EXPECT_EQ(Log.Destroyed, (std::vector<std::string>{"owned"}));
  EXPECT_FALSE(Loose->Freed());
  ASSERT_TRUE(Root.Children.Add(Loose.get()));
  EXPECT_TRUE(Root.Children.DeleteI(0, true));
  FlushFreedNodes();
  EXPECT_EQ(Log.Destroyed.size(), 1u);
  EXPECT_EQ(Loose->Parent(), nullptr);
}

TEST_F(RootObjectTest, ParentlessNodeJoinsOnlyWithItsOwnership) {
  TLevel_RootObject Root;
  auto Loose = MakeRecording("loose", Log);
  TRecordingNode* Raw = Loose.get();
  // The member SetParent can't take over a node that a unique_ptr still owns, so it changes
  // nothing and returns null. The static overload below receives that unique_ptr and empties it on
  // success.
  EXPECT_EQ(Raw->SetParent(&Root), nullptr);
  EXPECT_EQ(Raw->Parent(), nullptr);
  EXPECT_EQ(Root.Children.Count(), 0);

  EXPECT_EQ(TLevel_RootObject::SetParent(Loose, Root), Raw);
  EXPECT_EQ(Loose, nullptr);
  EXPECT_EQ(Raw->Parent(), &Root);
  EXPECT_EQ(Root.Children.ItemI(0), Raw);

  // Detaching hands ownership back to the caller; dropping the returned pointer would destroy the
  // node.
  std::unique_ptr<TLevel_RootObject> Back = Raw->SetParent(nullptr);
  ASSERT_EQ(Back.get(), Raw);
  EXPECT_EQ(Raw->Parent(), nullptr);
  EXPECT_EQ(Root.Children.Count(), 0);
  Back.reset();
  EXPECT_EQ(Log.Destroyed, (std::vector<std::string>{"loose"}));
}

TEST_F(RootObjectTest, SetParentRefusesCycles) {
  TLevel_RootObject Root;
  TRecordingNode* A = AddRecording(Root, "a", Log);
  TRecordingNode* B = AddRecording(*A, "b", Log);
  TRecordingNode* C = AddRecording(*B, "c", Log);
  EXPECT_EQ(A->SetParent(A), nullptr);
  EXPECT_EQ(A->SetParent(C), nullptr);
  EXPECT_EQ(A->Parent(), &Root);
  EXPECT_EQ(Root.Children.ItemI(0), A);
  EXPECT_EQ(A->Children.ItemI(0), B);
  EXPECT_EQ(C->Children.Count(), 0);

  auto Top = MakeRecording("top", Log);
  TRecordingNode* Under = AddRecording(*Top, "under", Log);
  // A refused move leaves Top holding its node, so the caller neither loses nor leaks the tree.
  EXPECT_EQ(TLevel_RootObject::SetParent(Top, *Under), nullptr);
  ASSERT_NE(Top, nullptr);
  EXPECT_EQ(Under->Children.Count(), 0);
}

TEST_F(RootObjectTest, AddRefusesAnAncestorOrTheOwnerItself) {
  TLevel_RootObject Root;
  TRecordingNode* A = AddRecording(Root, "a", Log);
  TRecordingNode* B = AddRecording(*A, "b", Log);
  // Lists are walked downwards when rendering, so an entry pointing at an ancestor or at the owner
  // would send the walk round in a circle.
  EXPECT_FALSE(B->Children.Add(A));
  EXPECT_FALSE(B->Children.Add(&Root));
  EXPECT_FALSE(B->Children.Add(B));
  EXPECT_EQ(B->Children.Count(), 0);
  // A list edge counts as much as a parent: c lists b, so b may not list c.
  TRecordingNode* C = AddRecording(Root, "c", Log);
  ASSERT_TRUE(C->Children.Add(B));
  EXPECT_FALSE(B->Children.Add(C));
  EXPECT_EQ(C->SetParent(B), nullptr);
  EXPECT_EQ(C->Parent(), &Root);
}

// A node's index in Chain is its depth, with Root at 0. Each new node starts under Root and is
// then moved below the last one; the loop tries one level more than allowed, and that last node
// must stay under Root. Chain thus ends with Root plus kMaxNodeDepth nodes.
TEST_F(RootObjectTest, NestingStopsAtTheDepthLimit) {
  TLevel_RootObject Root;
  std::vector<TLevel_RootObject*> Chain{&Root};
  for (int Level = 1; Level <= kMaxNodeDepth + 1; ++Level) {
    TLevel_RootObject* Node = TLevel_RootObject::Create(Root);
    Node->SetParent(Chain.back());
    if (Node->Parent() != Chain.back()) {
      EXPECT_EQ(Level, kMaxNodeDepth + 1);
      EXPECT_EQ(Node->Parent(), &Root);
      break;
    }
    Chain.push_back(Node);
  }
  EXPECT_EQ(Chain.size(), static_cast<size_t>(kMaxNodeDepth) + 1);
  // A subtree of two levels does not fit under the 255th level either.
  TLevel_RootObject* Pair = TLevel_RootObject::Create(Root);
  TLevel_RootObject::Create(*Pair);
  // The whole moved subtree counts. Below depth kMaxNodeDepth - 1 the pair's child would land at
  // kMaxNodeDepth + 1 and is refused; one level higher it lands exactly on the limit.
  Pair->SetParent(Chain[kMaxNodeDepth - 1]);
  EXPECT_EQ(Pair->Parent(), &Root);
  Pair->SetParent(Chain[kMaxNodeDepth - 2]);
  EXPECT_EQ(Pair->Parent(), Chain[kMaxNodeDepth - 2]);
  auto Loose = std::make_unique<TLevel_RootObject>();
  // Listing a node without owning it is held to the same depth limit as parenting it.
  EXPECT_FALSE(Chain.back()->Children.Add(Loose.get()));
  EXPECT_EQ(TLevel_RootObject::SetParent(Loose, *Chain.back()), nullptr);
}

TEST_F(RootObjectTest, NodeThatFreesItselfMidWalkLetsTheWalkFinish) {
  TLevel_RootObject Root;
  AddRecording(Root, "a", Log);
  TRecordingNode* B = AddRecording(Root, "b", Log);
  AddRecording(*B, "b1", Log);
  AddRecording(Root, "c", Log);
  // b frees itself while its own DoRender is still running. Because destruction is deferred, its
  // child and its AfterRender still run on valid memory.
  B->OnRender = [&](TRecordingNode& Self) {
    EXPECT_TRUE(Root.Children.DeleteO(&Self, true));
    EXPECT_EQ(Root.Children.IndexOf(&Self), -1);
    EXPECT_TRUE(Log.Destroyed.empty());
  };
  Root.DoRender(0.01, 1.0);
  // c is missing: removing b moved c into b's slot, which the walk had already passed, so c is
  // left out of this one pass only.
  EXPECT_EQ(Log.Calls, (std::vector<std::string>{"a.DoRender", "a.AfterRender", "b.DoRender",
                                                 "b1.DoRender", "b1.AfterRender",
                                                 "b.AfterRender"}));
  EXPECT_EQ(Root.Children.Count(), 2);
  // The flush counts freed subtrees by their top node: b1 is destroyed along with b but adds
  // nothing to the result.
  EXPECT_EQ(FlushFreedNodes(), 1u);
  EXPECT_EQ(Log.Destroyed, (std::vector<std::string>{"b", "b1"}));
}

TEST_F(RootObjectTest, NodeThatFreesItsNextSiblingMidWalkCausesNoFault) {
  TLevel_RootObject Root;
  TRecordingNode* A = AddRecording(Root, "a", Log);
  AddRecording(Root, "b", Log);
  AddRecording(Root, "c", Log);
  // Index 1 is b, which has not been reached yet. The walk sees the list as it is now, so b is
  // never called, c follows a, and d, appended during the walk, is still rendered.
  A->OnRender = [&](TRecordingNode&) {
    Root.Children.DeleteI(1, true);
    AddRecording(Root, "d", Log);
  };
  Root.DoRender(0.01, 1.0);
  EXPECT_EQ(Log.Calls, (std::vector<std::string>{"a.DoRender", "a.AfterRender", "c.DoRender",
                                                 "c.AfterRender", "d.DoRender",
                                                 "d.AfterRender"}));
  FlushFreedNodes();
  EXPECT_EQ(Log.Destroyed, (std::vector<std::string>{"b"}));
}

TEST_F(RootObjectTest, HandlesOfAFreedSubtreeResolveToNilAtOnce) {
  TLevel_RootObject Root;
  TRecordingNode* A = AddRecording(Root, "a", Log);
  TRecordingNode* A1 = AddRecording(*A, "a1", Log);
  // Handles are read before the free, since a freed node reports handle 0, as A1 does below.
  const uint32_t KeptHandle = Root.ScriptHandle();
  const uint32_t AHandle = A->ScriptHandle();
  const uint32_t A1Handle = A1->ScriptHandle();
  const uint32_t ListHandleOfA = A->Children.ScriptHandle();
  // The base pointer is taken while A1 is alive. After the flush it serves merely as a lookup key
  // and must not be dereferenced.
  const TScriptObject* A1Object = A1;
  ASSERT_EQ(ResolveScriptObject(A1Handle, kNodeClass), A1);
  ASSERT_EQ(ResolveScriptObject(ListHandleOfA, kChildrenClass), &A->Children);

  Root.Children.Clear(true);
  EXPECT_EQ(ResolveScriptObject(AHandle, kNodeClass), nullptr);
  EXPECT_EQ(ResolveScriptObject(A1Handle, kNodeClass), nullptr);
  EXPECT_EQ(ResolveScriptObject(ListHandleOfA, kChildrenClass), nullptr);
  EXPECT_EQ(A1->ScriptHandle(), 0u);
  EXPECT_EQ(ResolveScriptObject(KeptHandle, kNodeClass), &Root);
  FlushFreedNodes();
  EXPECT_EQ(ScriptObjectHandles().Find(A1Object), 0u);
}

TEST_F(RootObjectTest, DestroyedNodeUnregistersItsHandle) {
  auto Node = std::make_unique<TLevel_RootObject>();
  const uint32_t Handle = Node->ScriptHandle();
  // Counted after the handle was requested, so that destroying the node removes exactly one entry.
  const size_t Before = ScriptObjectHandles().Count();
  Node.reset();
  EXPECT_EQ(ScriptObjectHandles().Count(), Before - 1);
  EXPECT_EQ(ResolveScriptObject(Handle, kNodeClass), nullptr);
}

TEST_F(RootObjectTest, AssignCopiesFieldsAndMovesOnlyBetweenParents) {
  TLevel_RootObject Root;
  TLevel_RootObject* Other = TLevel_RootObject::Create(Root);
  TLevel_RootObject* Node = TLevel_RootObject::Create(Root);
  TLevel_RootObject Source;
  Source.Name = "src";
  Source.TypeID = 77;
  Source.Visible = 0;
  // Source has no parent, so the fields are copied and Node stays under Root. Sibling below does
  // have one, so assigning from it moves Node to Other.
  Node->Assign(&Source, true);
  EXPECT_EQ(Node->Name, "src");
  EXPECT_EQ(Node->TypeID, 77);
  EXPECT_EQ(Node->Visible, 0);
  EXPECT_EQ(Node->Parent(), &Root);

  TLevel_RootObject* Sibling = TLevel_RootObject::Create(*Other);
  Node->Assign(Sibling, true);
  EXPECT_EQ(Node->Parent(), Other);
  Node->Assign(nullptr, true);
  EXPECT_EQ(Node->TypeID, 1);
}

// Nothing is copied from the model, which is why the name is empty. Without an argument the caller
// owns the new node; with a parent, that parent owns and lists it.
TEST_F(RootObjectTest, CreateLikeMakesADefaultNodeOfTheClass) {
  TLevel_RootObject Root;
  TLevel_RootObject Model;
  Model.Name = "model";
  std::unique_ptr<TLevel_RootObject> Loose = Model.CreateLike();
  EXPECT_TRUE(Loose->Name.empty());
  TLevel_RootObject* Under = Model.CreateLike(Root);
  EXPECT_EQ(Under->Parent(), &Root);
  EXPECT_EQ(Root.Children.ItemI(0), Under);
}

TEST_F(RootObjectTest, FreeNodeLaterDetachesNowAndDestroysAtFlush) {
  TLevel_ObjectList RenderList;
  auto Piece = MakeRecording("piece", Log);
  ASSERT_TRUE(RenderList.Add(Piece.get()));
  TRecordingNode* Raw = Piece.get();
  // Ownership passes to the queue here, so Raw may be used only until the flush.
  FreeNodeLater(std::move(Piece));
  EXPECT_EQ(RenderList.Count(), 0);
  EXPECT_TRUE(Raw->Freed());
  EXPECT_TRUE(Log.Destroyed.empty());
  EXPECT_EQ(FlushFreedNodes(), 1u);
  EXPECT_EQ(Log.Destroyed, (std::vector<std::string>{"piece"}));
}

TEST_F(RootObjectTest, EachThreadFlushesTheNodesItFreed) {
  TNodeLog ThreadLog;
  // Starts at 99 so that the 0 expected at the end proves the flush in the nested thread ran and
  // found nothing.
  size_t MainFlushInThread = 99;
  std::thread Worker([&] {
    TLevel_RootObject Root;
    AddRecording(Root, "worker", ThreadLog);
    Root.Children.Clear(true);
    // A third thread flushes while the worker's freed node is waiting. The queue belongs to the
    // thread that freed the node, so the node survives until the worker flushes it.
    std::thread([&] { MainFlushInThread = FlushFreedNodes(); }).join();
    EXPECT_TRUE(ThreadLog.Destroyed.empty());
    EXPECT_EQ(FlushFreedNodes(), 1u);
    EXPECT_EQ(ThreadLog.Destroyed, (std::vector<std::string>{"worker"}));
    // Freed without a flush afterwards: the worker's remaining nodes are destroyed when the thread
    // ends, so they are logged by the time join returns. ThreadLog has to outlive the thread for
    // this.
    AddRecording(Root, "at-exit", ThreadLog);
    Root.Children.Clear(true);
  });
  EXPECT_EQ(FlushFreedNodes(), 0u);
  Worker.join();
  EXPECT_EQ(MainFlushInThread, 0u);
  EXPECT_EQ(ThreadLog.Destroyed, (std::vector<std::string>{"worker", "at-exit"}));
  EXPECT_EQ(FlushFreedNodes(), 0u);
}

}  // namespace
}  // namespace qorvex
