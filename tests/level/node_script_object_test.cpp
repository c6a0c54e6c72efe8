// Level objects as script objects: their script classes, and what freeing, unlisting and
// moving nodes do to their handles and to the references kept outside the tree.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/handle_registry.h"
#include "core/script_object.h"
#include "level/fog.h"
#include "level/level_object.h"
#include "level/node_factory.h"
#include "level/node_ref.h"
#include "level/plane.h"
#include "level/polygon.h"
#include "level/portal_list.h"
#include "level/root_object.h"
#include "level/simple_object.h"
#include "recording_node.h"

namespace qorvex {
namespace {

using test::AddRecording;
using test::MakeRecording;
using test::TNodeLog;

const THandleClass& RootClass() { return TLevel_RootObject::StaticScriptClass(); }
const THandleClass& ChildrenClass() { return TLevel_ObjectList::StaticScriptClass(); }

// Zero is what ScriptHandle() returns for a freed object, so it never counts as resolved. Class
// may be the object's own script class or one of its ancestors.
bool Resolves(uint32_t Handle, const THandleClass& Class, const TScriptObject* Object) {
  return Handle != 0 && ResolveScriptObject(Handle, Class) == Object;
}

class NodeScriptObjectTest : public ::testing::Test {
 protected:
  // Log is a member and is still alive while this body runs, so recording nodes destroyed by the
  // flush can still report to it.
  ~NodeScriptObjectTest() override { FlushFreedNodes(); }
  TNodeLog Log;
};

TEST_F(NodeScriptObjectTest, EveryFactoryClassHasItsScriptClass) {
  // Several type ids share a script class, for example 3, 4 and 5, so a handle's class does not
  // tell the type id. The loop runs over the factory's rows, which means a new row fails here
  // until it gets an entry.
  const std::map<int32_t, std::string> Expected{{1, "TLevel_RootObject"},
                                                {2, "TLevel_SimpleObject"},
                                                {3, "TLevel_Polygon"},
                                                {4, "TLevel_Polygon"},
                                                {5, "TLevel_Polygon"},
                                                {6, "TLevel_SimpleObject"},
                                                {1000, "TLevel_Object"},
                                                {1001, "TLevel_Cube"},
                                                {1002, "TLevel_Object"},
                                                {1003, "TLevel_Object"},
                                                {1004, "TLevel_Object"},
                                                {1005, "TLevel_Object"},
                                                {1006, "TLevel_Object"},
                                                {5000, "TLevel_RootObject"},
                                                {5001, "TLevel_Light"},
                                                {5002, "TLevel_RootObject"},
                                                {5004, "TLevel_SoundErmitter"},
                                                {5005, "TLevel_PathNode"},
                                                {5050, "TLevel_Smoke"}};
  TLevel_RootObject Root;
  for (const TNodeFactoryRow& Row : NodeFactoryRows()) {
    SCOPED_TRACE(Row.TypeID);
    // Checked first because at() below would throw for a missing id and end the test without this
    // message.
    ASSERT_TRUE(Expected.contains(Row.TypeID)) << "a factory class without an expected class";
    TLevel_RootObject* Node = Row.Create(Root);
    EXPECT_EQ(std::string(Node->ScriptClass().Name), Expected.at(Row.TypeID));
    const uint32_t Handle = Node->ScriptHandle();
    EXPECT_TRUE(Resolves(Handle, Node->ScriptClass(), Node));
    EXPECT_TRUE(Resolves(Handle, RootClass(), Node));
  }
}

TEST_F(NodeScriptObjectTest, OtherLevelObjectsHaveTheirScriptClasses) {
  // Fog is made directly, since the factory has no row for it.
  TLevel_Fog Fog;
  TLevel_RootObject Node;
  TLevel_PortalList Owning(TPortalOwnership::Owning);
  TLevel_PortalList Referring(TPortalOwnership::Referring);
  TLevel_Portal* Portal = Owning.Add();
  EXPECT_STREQ(Fog.ScriptClass().Name, "TQor_Level_Fog");
  EXPECT_EQ(Fog.ScriptClass().Parent, &RootClass());
  EXPECT_STREQ(Node.Children.ScriptClass().Name, "TLevel_Children");
  EXPECT_STREQ(Owning.ScriptClass().Name, "TLevel_PortalList");
  EXPECT_STREQ(Referring.ScriptClass().Name, "TLevel_PortalList");
  EXPECT_STREQ(Portal->ScriptClass().Name, "TLevel_Portal");
  EXPECT_EQ(TLevel_Object::StaticScriptClass().Parent, &RootClass());
  EXPECT_EQ(TLevel_SimpleObject::StaticScriptClass().Parent, &RootClass());
  // Together with the line above this fixes the chain from polygon over simple object to root
  // object, which the plane test below climbs.
  EXPECT_EQ(TLevel_Polygon::StaticScriptClass().Parent, &TLevel_SimpleObject::StaticScriptClass());

  const uint32_t PortalHandle = Portal->ScriptHandle();
  ASSERT_TRUE(Resolves(PortalHandle, TLevel_Portal::StaticScriptClass(), Portal));
  // After this call the test uses only the handle number and not the Portal pointer, as the owning
  // list has given the portal up.
  Owning.Clear(true);
  EXPECT_EQ(ResolveAnyScriptObject(PortalHandle), nullptr);
}

TEST_F(NodeScriptObjectTest, APlaneHandlePassesTheSurfaceChecksOnly) {
  TLevel_RootObject Root;
  auto* Plane = TLevel_RootObject::Create<TLevel_Plane>(Root);
  const uint32_t Handle = Plane->ScriptHandle();
  EXPECT_TRUE(Resolves(Handle, TLevel_Polygon::StaticScriptClass(), Plane));
  EXPECT_TRUE(Resolves(Handle, TLevel_SimpleObject::StaticScriptClass(), Plane));
  EXPECT_TRUE(Resolves(Handle, RootClass(), Plane));
  // Object and fog classes have the root class as parent, like the plane's own line of ancestors.
  // Sharing an ancestor is not enough: the requested class must lie on the path from the object's
  // class upwards.
  EXPECT_EQ(ResolveScriptObject(Handle, TLevel_Object::StaticScriptClass()), nullptr);
  EXPECT_EQ(ResolveScriptObject(Handle, TLevel_Fog::StaticScriptClass()), nullptr);
  EXPECT_EQ(ResolveScriptObject(Handle, ChildrenClass()), nullptr);
}

// The same polygon is asked through the sender helper, as a plain node from the list and as a
// simple object. A second handle for one of these views would make scripts see two objects where
// there is one.
TEST_F(NodeScriptObjectTest, AnObjectKeepsOneHandleWhoeverHandsItOut) {
  TLevel_RootObject Root;
  auto* Polygon = TLevel_RootObject::Create<TLevel_Polygon>(Root);
  const uint32_t FromSender = ScriptHandleOf(Polygon);
  TLevel_RootObject* AsNode = Root.Children.ItemI(0);
  EXPECT_EQ(AsNode->ScriptHandle(), FromSender);
  EXPECT_EQ(static_cast<TLevel_SimpleObject*>(Polygon)->ScriptHandle(), FromSender);
  // The registry holds the most derived script class, even though the handle was also requested
  // through base pointers.
  EXPECT_EQ(ScriptObjectHandles().ClassOf(FromSender), &TLevel_Polygon::StaticScriptClass());
}

// The freeing table: each delete of the child list calls, with and without freeing, on the
// node's own list, on a render-list holder's list (a node listing nodes owned elsewhere) and on
// a list kept apart from any node.
enum class TListKind { Own, Holder, Foreign };
// DeleteI takes an index and DeleteO the object itself; Clear empties the whole list. Each has a
// flag that decides between unlisting and freeing.
enum class TDelete { DeleteI, DeleteO, Clear };

struct TFreeCase {
  TListKind Kind;
  TDelete Call;
  bool FreeIt;
};

class FreeingTableTest : public NodeScriptObjectTest,
                         public ::testing::WithParamInterface<TFreeCase> {};

// The tree is Root, A, A1, A2 in one line, and A is what gets deleted. With FreeIt the whole
// branch below A must go with it, whichever list the call came through; without it, nothing but
// the listing changes.
TEST_P(FreeingTableTest, HandlesCloseAtOnceAndMemoryLivesUntilTheFlush) {
  const TFreeCase Case = GetParam();
  TLevel_RootObject Root;
  TLevel_RootObject Holder;
  TLevel_ObjectList Foreign;
  test::TRecordingNode* A = AddRecording(Root, "a", Log);
  test::TRecordingNode* A1 = AddRecording(*A, "a1", Log);
  test::TRecordingNode* A2 = AddRecording(*A1, "a2", Log);
  TLevel_ObjectList* List = &Root.Children;
  if (Case.Kind == TListKind::Holder) List = &Holder.Children;
  if (Case.Kind == TListKind::Foreign) List = &Foreign;
  // A is in Root's list from its creation. For the other two kinds it is now listed twice, while
  // Root remains its parent.
  if (List != &Root.Children) {
    ASSERT_TRUE(List->Add(A));
  }

  const std::vector<std::pair<TScriptObject*, const THandleClass*>> Objects{
      {A, &RootClass()},          {A1, &RootClass()},           {A2, &RootClass()},
      {&A->Children, &ChildrenClass()}, {&A1->Children, &ChildrenClass()}};
  std::vector<uint32_t> Handles;
  // Handles are taken before the delete, because a freed object gives 0 afterwards. They stay in
  // the order of Objects, so one index serves both.
  for (const auto& [Object, Class] : Objects) Handles.push_back(Object->ScriptHandle());
  const uint32_t RootHandle = Root.ScriptHandle();
  TNodeRef<TLevel_RootObject> RefA(A);
  TNodeRef<TLevel_RootObject> RefA2(A2);

  switch (Case.Call) {
    case TDelete::DeleteI: ASSERT_TRUE(List->DeleteI(List->IndexOf(A), Case.FreeIt)); break;
    case TDelete::DeleteO: ASSERT_TRUE(List->DeleteO(A, Case.FreeIt)); break;
    case TDelete::Clear: List->Clear(Case.FreeIt); break;
  }
  // A leaves the list in both modes; the checks that follow are where FreeIt makes the difference.
  EXPECT_EQ(List->IndexOf(A), -1);
  for (size_t Index = 0; Index < Objects.size(); ++Index) {
    SCOPED_TRACE(Index);
    const bool Alive = Resolves(Handles[Index], *Objects[Index].second, Objects[Index].first);
    EXPECT_EQ(Alive, !Case.FreeIt);
    // A freed object must not hand out a new handle either, or a script could get hold of it again
    // before the flush.
    EXPECT_EQ(Objects[Index].first->ScriptHandle() == 0, Case.FreeIt);
  }
  EXPECT_EQ(ScriptHandleOf(A) == 0, Case.FreeIt);
  EXPECT_EQ(ScriptHandleOf(A2) == 0, Case.FreeIt);
  EXPECT_EQ(RefA.Get() == nullptr, Case.FreeIt);
  EXPECT_EQ(RefA2.Get() == nullptr, Case.FreeIt);
  // Freeing stops at A: the parent above it keeps its handle.
  EXPECT_TRUE(Resolves(RootHandle, RootClass(), &Root));
  // Detached, not destroyed: a script that freed the node it runs in still reads it.
  EXPECT_TRUE(Log.Destroyed.empty());
  EXPECT_EQ(A->Name, "a");
  EXPECT_EQ(A2->Freed(), Case.FreeIt);

  FlushFreedNodes();
  // The three are a, a1 and a2. Without FreeIt the flush finds nothing to destroy.
  EXPECT_EQ(Log.Destroyed.size(), Case.FreeIt ? 3u : 0u);
  if (!Case.FreeIt) {
    EXPECT_TRUE(Resolves(Handles[0], RootClass(), A));
  }
}

// Three kinds, three calls and two flag values give 18 cases, the first being DeleteI on the
// node's own list without freeing.
std::vector<TFreeCase> FreeCases() {
  std::vector<TFreeCase> Cases;
  for (TListKind Kind : {TListKind::Own, TListKind::Holder, TListKind::Foreign}) {
    for (TDelete Call : {TDelete::DeleteI, TDelete::DeleteO, TDelete::Clear}) {
      for (bool FreeIt : {false, true}) Cases.push_back({Kind, Call, FreeIt});
    }
  }
  return Cases;
}

INSTANTIATE_TEST_SUITE_P(Deletes, FreeingTableTest, ::testing::ValuesIn(FreeCases()));

TEST_F(NodeScriptObjectTest, AParentlessNodeListedByAHolderSurvivesFreeingThroughIt) {
  // A lens flare that the render lists moved into a holder's list: no parent, owned by its room.
  TLevel_RootObject Holder;
  std::unique_ptr<test::TRecordingNode> Flare = MakeRecording("flare", Log);
  const uint32_t Handle = Flare->ScriptHandle();
  TNodeRef<TLevel_RootObject> Ref(Flare.get());
  // All three calls pass true, yet each may only unlist the flare, because it has no parent and
  // belongs to the unique_ptr. If one of them queued it, the flush in that round would destroy it
  // and the unique_ptr would later delete it again.
  for (TDelete Call : {TDelete::DeleteI, TDelete::DeleteO, TDelete::Clear}) {
    ASSERT_TRUE(Holder.Children.Add(Flare.get()));
    switch (Call) {
      // The flare is the holder's only entry, hence index 0.
      case TDelete::DeleteI: Holder.Children.DeleteI(0, true); break;
      case TDelete::DeleteO: Holder.Children.DeleteO(Flare.get(), true); break;
      case TDelete::Clear: Holder.Children.Clear(true); break;
    }
    FlushFreedNodes();
    EXPECT_TRUE(Resolves(Handle, RootClass(), Flare.get()));
    EXPECT_EQ(Ref.Get(), Flare.get());
  }
  EXPECT_TRUE(Log.Destroyed.empty());
  // Listed once more so that the reset has something to undo: a node destroyed by its owner must
  // take itself out of lists that still name it, clear references and close its handle.
  Holder.Children.Add(Flare.get());
  Flare.reset();
  EXPECT_EQ(Log.Destroyed, (std::vector<std::string>{"flare"}));
  EXPECT_EQ(Holder.Children.Count(), 0);
  EXPECT_EQ(Ref.Get(), nullptr);
  EXPECT_EQ(ResolveAnyScriptObject(Handle), nullptr);
}

TEST_F(NodeScriptObjectTest, ReparentingKeepsHandlesAndReferences) {
  TLevel_RootObject Root;
  TLevel_RootObject* A = TLevel_RootObject::Create(Root);
  TLevel_RootObject* B = TLevel_RootObject::Create(Root);
  TLevel_RootObject* Group = TLevel_RootObject::Create(*A);
  const uint32_t Handle = Group->ScriptHandle();
  // The child list is a script object of its own with a separate handle, which has to survive the
  // move as well.
  const uint32_t ListHandle = Group->Children.ScriptHandle();
  TNodeRef<TLevel_RootObject> Ref(Group);
  EXPECT_EQ(Group->SetParent(B), nullptr);
  // Being listed by Root does not make Root the parent, as the next line shows: parent and listing
  // are separate relations.
  ASSERT_TRUE(Root.Children.Add(Group));
  EXPECT_EQ(Group->Parent(), B);
  EXPECT_TRUE(Resolves(Handle, RootClass(), Group));
  EXPECT_TRUE(Resolves(ListHandle, ChildrenClass(), &Group->Children));
  EXPECT_EQ(Ref.Get(), Group);
  // Freeing the old parent leaves the moved node alone.
  Root.Children.DeleteO(A, true);
  FlushFreedNodes();
  EXPECT_EQ(Ref.Get(), Group);
  EXPECT_TRUE(Resolves(Handle, RootClass(), Group));
}

TEST_F(NodeScriptObjectTest, NodeReferencesFollowTheirNodeAndEachOther) {
  TLevel_RootObject Root;
  auto* Plane = TLevel_RootObject::Create<TLevel_Plane>(Root);
  TNodeRef<TLevel_Plane> Ref(Plane);
  // Copying and assigning must tie each new reference to the plane by itself, so that all three
  // become null when it is freed.
  TNodeRef<TLevel_Plane> Copy(Ref);
  TNodeRef<TLevel_Plane> Assigned;
  Assigned = Copy;
  EXPECT_EQ(Copy.Get(), Plane);
  EXPECT_EQ(Assigned->TypeID, Plane->TypeID);
  {
    // A reference that dies first leaves the node nothing to clear later (ASan).
    TNodeRef<TLevel_Plane> Short(Plane);
    // Forty more references come and go together with Short, and the three outer ones must still
    // be cleared correctly afterwards.
    std::vector<TNodeRef<TLevel_Plane>> Many(40, Ref);
  }
  Root.Children.DeleteO(Plane, true);
  // Checked before the flush: references become null at the moment of freeing, while the plane's
  // memory still exists.
  EXPECT_FALSE(Ref);
  EXPECT_EQ(Copy.Get(), nullptr);
  EXPECT_EQ(Assigned.Get(), nullptr);
  // A freed node cannot be stored again.
  Ref = Plane;
  EXPECT_EQ(Ref.Get(), nullptr);
  FlushFreedNodes();

  auto Owned = std::make_unique<TLevel_Plane>();
  Ref = Owned.get();
  Copy = Ref;
  // Clearing one reference must leave the other tied to the node; otherwise Copy would still point
  // at the plane after the reset below.
  Ref = nullptr;
  EXPECT_EQ(Copy.Get(), Owned.get());
  Owned.reset();
  EXPECT_EQ(Copy.Get(), nullptr);
}

TEST_F(NodeScriptObjectTest, TreesOfOtherThreadsNeverTouchTheHandleRegistry) {
  // Worker threads build and free trees of their own (as levels loaded for their headers do)
  // while the main thread hands out handles.
  TLevel_RootObject MainRoot;
  std::vector<std::thread> Workers;
  for (int Worker = 0; Worker < 4; ++Worker) {
    // The workers build nodes, references and portals but never ask for a script handle. A
    // ScriptHandle() call added here would bring the registry into the worker threads and defeat
    // the test.
    Workers.emplace_back([] {
      for (int Round = 0; Round < 50; ++Round) {
        TLevel_RootObject Root;
        auto* Plane = TLevel_RootObject::Create<TLevel_Plane>(Root);
        TLevel_RootObject::Create<TLevel_Fog>(*Plane);
        TNodeRef<TLevel_Plane> Ref(Plane);
        TLevel_PortalList Portals(TPortalOwnership::Owning);
        Portals.Add();
        // Even rounds free the plane with its fog child, odd rounds only unlist it.
        Root.Children.Clear(Round % 2 == 0);
        FlushFreedNodes();
      }
    });
  }
  // Only EXPECT checks or none belong between starting and joining the workers: an early return
  // would destroy joinable threads, which ends the program.
  std::vector<uint32_t> Handles;
  for (int Index = 0; Index < 200; ++Index) {
    TLevel_RootObject* Node = TLevel_RootObject::Create(MainRoot);
    Handles.push_back(Node->ScriptHandle());
    // Frees the nodes at 0, 3, 6 and so on up to 198, which is 67 of 200, so 133 remain.
    if (Index % 3 == 0) MainRoot.Children.DeleteO(Node, true);
  }
  for (std::thread& Worker : Workers) Worker.join();
  FlushFreedNodes();
  size_t Live = 0;
  for (uint32_t Handle : Handles) Live += ResolveAnyScriptObject(Handle) != nullptr ? 1 : 0;
  // Both sides should be 133: each freed node's handle resolves to null and each remaining one
  // still finds its object.
  EXPECT_EQ(Live, static_cast<size_t>(MainRoot.Children.Count()));
}

}  // namespace
}  // namespace qorvex
