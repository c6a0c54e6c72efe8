// Random reparenting, listing, unlisting and freeing of nodes, each step followed by a flush and
// a walk: no handle handed out so far, no node reference and no walk reaches a destroyed node.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <unordered_set>
#include <vector>

#include "core/script_object.h"
#include "level/node_ref.h"
#include "level/root_object.h"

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

}  // namespace
}  // namespace qorvex
