// Random reparenting, listing, unlisting and freeing of nodes, each step followed by a flush and
// a walk: no handle handed out so far, no node reference and no walk reaches a destroyed node.
// Once on a generated tree, once on a loaded level with its render lists and frame queries.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "core/script_object.h"
#include "level/level.h"
#include "level/level_room.h"
#include "level/node_ref.h"
#include "level/root_object.h"
#include "support/map_fixture.h"

namespace qorvex {
namespace {

std::unordered_set<const TLevel_RootObject*> LiveNodes;

class TTrackedNode : public TLevel_RootObject {
 public:
  TTrackedNode() { LiveNodes.insert(this); }
  ~TTrackedNode() override { LiveNodes.erase(this); }
};

bool IsLiveObject(TScriptObject* Object) {
  if (auto* Node = dynamic_cast<TLevel_RootObject*>(Object)) return LiveNodes.contains(Node);
  auto* List = dynamic_cast<TLevel_ObjectList*>(Object);
  return List != nullptr && LiveNodes.contains(List->Owner());
}

// Visits every node reachable through Children lists, as the drawing walks do.
size_t Walk(const TLevel_RootObject& Node, int Depth) {
  EXPECT_LE(Depth, kMaxNodeDepth);
  size_t Count = 1;
  for (int Index = 0; Index < Node.Children.Count(); ++Index) {
    const TLevel_RootObject* Child = Node.Children.ItemI(Index);
    EXPECT_TRUE(LiveNodes.contains(Child));
    if (LiveNodes.contains(Child)) Count += Walk(*Child, Depth + 1);
  }
  return Count;
}

TEST(NodeScriptStressTest, RandomTreeChangesNeverExposeADestroyedNode) {
  std::mt19937 Random(77);
  auto Pick = [&Random](size_t Count) {
    return std::uniform_int_distribution<size_t>(0, Count - 1)(Random);
  };
  auto Chance = [&Random](int Percent) {
    return std::uniform_int_distribution<int>(0, 99)(Random) < Percent;
  };
  {
    auto Root = std::make_unique<TTrackedNode>();
    TLevel_ObjectList Foreign;  // a list kept apart from any node, like a script's own list
    TTrackedNode Holder;        // a render-list holder: lists nodes that others own
    std::vector<TNodeRef<TLevel_RootObject>> Nodes{Root.get()};
    std::vector<uint32_t> Handles;
    for (int Index = 0; Index < 40; ++Index) {
      Nodes.emplace_back(TLevel_RootObject::Create<TTrackedNode>(*Nodes[Pick(Nodes.size())]));
    }
    auto RandomNode = [&]() -> TLevel_RootObject* {
      for (;;) {
        TLevel_RootObject* Node = Nodes[Pick(Nodes.size())].Get();
        if (Node != nullptr) return Node;
      }
    };
    // A handle that resolved to nil once stays stale, so it is checked no further.
    auto CheckHandles = [&] {
      std::erase_if(Handles, [](uint32_t Handle) {
        TScriptObject* Object = ResolveAnyScriptObject(Handle);
        EXPECT_TRUE(Object == nullptr || IsLiveObject(Object));
        return Object == nullptr;
      });
    };

    size_t Flushed = 0;
    for (int Step = 0; Step < 20000; ++Step) {
      TLevel_RootObject* Node = RandomNode();
      for (uint32_t Handle : {Node->ScriptHandle(), Node->Children.ScriptHandle()}) {
        if (std::find(Handles.begin(), Handles.end(), Handle) == Handles.end()) {
          Handles.push_back(Handle);
        }
      }
      CheckHandles();
      TLevel_ObjectList& List =
          Chance(10) ? Foreign : (Chance(10) ? Holder.Children : RandomNode()->Children);
      const int Index = List.Count() == 0 ? 0 : static_cast<int>(Pick(List.Count() + 1)) - 1;
      const bool FreeIt = Chance(30);
      switch (Pick(10)) {
        case 0: Node->SetParent(RandomNode()); break;
        case 1: List.Add(Node); break;
        case 2: List.DeleteI(Index, FreeIt); break;
        case 3: List.DeleteO(Node, FreeIt); break;
        case 4: if (Chance(10)) List.Clear(FreeIt); break;
        case 5: List.MoveOnUpI(Index); break;
        case 6: List.MoveOnDownI(Index); break;
        case 7: List.MoveOnUpO(Node); break;
        case 8: List.MoveOnDownO(Node); break;
        default:
          if (!Node->Freed()) Nodes.emplace_back(TLevel_RootObject::Create<TTrackedNode>(*Node));
          break;
      }
      CheckHandles();
      Flushed += FlushFreedNodes();
      CheckHandles();
      for (const TNodeRef<TLevel_RootObject>& Ref : Nodes) {
        ASSERT_TRUE(Ref.Get() == nullptr || LiveNodes.contains(Ref.Get()));
      }
      EXPECT_GE(Walk(*Root, 0), 1u);
      EXPECT_GE(Walk(Holder, 0), 1u);
      for (TLevel_RootObject* Listed : Foreign.Items()) ASSERT_TRUE(LiveNodes.contains(Listed));
      if (::testing::Test::HasFailure()) break;
      std::erase_if(Nodes, [](const TNodeRef<TLevel_RootObject>& Ref) { return !Ref; });
    }
    EXPECT_GT(Flushed, 100u);  // the steps did free nodes
    Foreign.Clear(false);
    Holder.Children.Clear(false);
  }
  FlushFreedNodes();
  EXPECT_TRUE(LiveNodes.empty());
}

// A handle handed out for a node or for its child list, with a reference to the node.
struct TIssuedHandle {
  TNodeRef<TLevel_RootObject> Node;
  bool OfChildren;
};

// Every node reachable from Node through Children lists, once each; none of them may be freed.
// A node may be listed in several lists, so the walk remembers what it has seen.
void CollectListed(TLevel_RootObject& Node, int Depth, std::unordered_set<TLevel_RootObject*>& Seen,
                   std::vector<TLevel_RootObject*>& Found) {
  ASSERT_LE(Depth, kMaxNodeDepth);
  if (!Seen.insert(&Node).second) return;
  Found.push_back(&Node);
  for (int Index = 0; Index < Node.Children.Count(); ++Index) {
    TLevel_RootObject* Child = Node.Children.ItemI(Index);
    ASSERT_FALSE(Child->Freed());
    CollectListed(*Child, Depth + 1, Seen, Found);
  }
}

TEST(NodeScriptStressTest, RandomChangesOnTheFixtureLevelKeepItsFrameSafe) {
  std::mt19937 Random(7794);
  auto Pick = [&Random](size_t Count) {
    return std::uniform_int_distribution<size_t>(0, Count - 1)(Random);
  };
  auto Chance = [&Random](int Percent) {
    return std::uniform_int_distribution<int>(0, 99)(Random) < Percent;
  };
  TLevel Level;
  Level.UseRenderLists = 1;
  test::BuildFixtureLevel(Level);
  Level.LinkRoomsAndPortals();
  Level.BuildRenderLists();
  ASSERT_EQ(Level.Room_Count(), 2);

  // The room trees and the render-list holders: the tops of every walk of a frame.
  std::vector<TLevel_RootObject*> Tops;
  for (int Room = 0; Room < Level.Room_Count(); ++Room) {
    TLevelRoom* Item = Level.Room_Item(Room);
    for (TLevel_RootObject* Top : {Item->Root.get(), Item->ShaderElements.get(), Item->ReflectElements.get(),
                                   Item->BlendedElements.get(), Item->PostSceneElements.get(),
                                   Item->MenuElements.get()}) {
      Tops.push_back(Top);
    }
  }
  auto Listed = [&] {
    std::unordered_set<TLevel_RootObject*> Seen;
    std::vector<TLevel_RootObject*> Found;
    for (TLevel_RootObject* Top : Tops) CollectListed(*Top, 0, Seen, Found);
    return Found;
  };
  TLevel_ObjectList Foreign;
  std::unordered_map<uint32_t, TIssuedHandle> Issued;
  // A live handle names its own node or that node's child list; a freed node's handles are nil.
  auto CheckHandles = [&] {
    std::erase_if(Issued, [](const auto& Item) {
      const auto& [Handle, Entry] = Item;
      TScriptObject* Object = ResolveAnyScriptObject(Handle);
      if (Object == nullptr) return true;
      TLevel_RootObject* Node = Entry.Node.Get();
      EXPECT_NE(Node, nullptr);
      if (Node != nullptr) {
        EXPECT_EQ(Object, Entry.OfChildren ? static_cast<TScriptObject*>(&Node->Children)
                                           : static_cast<TScriptObject*>(Node));
      }
      return Node == nullptr;
    });
  };

  size_t Flushed = 0;
  for (int Step = 0; Step < 20000; ++Step) {
    const std::vector<TLevel_RootObject*> Nodes = Listed();
    TLevel_RootObject* Node = Nodes[Pick(Nodes.size())];
    TLevel_RootObject* Other = Nodes[Pick(Nodes.size())];
    Issued.try_emplace(Node->ScriptHandle(), TIssuedHandle{Node, false});
    Issued.try_emplace(Node->Children.ScriptHandle(), TIssuedHandle{Node, true});
    TLevel_ObjectList& List = Chance(10) ? Foreign : Other->Children;
    const int Index = List.Count() == 0 ? 0 : static_cast<int>(Pick(List.Count() + 1)) - 1;
    const bool FreeIt = Chance(30);
    const bool IsTop = std::find(Tops.begin(), Tops.end(), Node) != Tops.end();
    switch (Pick(10)) {
      case 0: if (!IsTop) Node->SetParent(Other); break;
      case 1: List.Add(Node); break;
      case 2: List.DeleteI(Index, FreeIt); break;
      case 3: if (!IsTop) List.DeleteO(Node, FreeIt); break;
      case 4: if (Chance(5)) List.Clear(FreeIt); break;
      case 5: List.MoveOnUpI(Index); break;
      case 6: List.MoveOnDownI(Index); break;
      case 7: List.MoveOnUpO(Node); break;
      case 8: List.MoveOnDownO(Node); break;
      default:  // new nodes keep the level at a few hundred
        if (Nodes.size() < 300) TLevel_RootObject::Create<TLevel_RootObject>(*Node);
        break;
    }
    CheckHandles();
    // The frame's part without GL.
    Flushed += FlushFreedNodes();
    CheckHandles();
    for (const TVec3d& Point : {TVec3d{0, 1, 0}, TVec3d{40, 1, 0}, TVec3d{500, 0, 0}}) Level.GetRoomOfPoint(Point);
    for (int Room = 0; Room < Level.Room_Count(); ++Room) {
      TVec3d Center;
      Level.Room_Item(Room)->GetRoomCenter(Center);
    }
    Level.Room_Item(Step % 2)->SortObjects();
    for (TLevel_RootObject* Entry : Foreign.Items()) ASSERT_FALSE(Entry->Freed());
    if (::testing::Test::HasFailure()) break;
  }
  EXPECT_GT(Flushed, 100u);  // the steps did free nodes
  Foreign.Clear(false);
}

}  // namespace
}  // namespace qorvex
