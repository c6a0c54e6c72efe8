/*
 * Keeps two structures in step: the owned tree, which decides lifetime, and the Children lists,
 * which decide order and are tracked backwards in ListedIn_. SetParent asks CanJoin first, then
 * takes the node off the old list, releases it and lets the new parent adopt it. CanJoin measures
 * chains up from the target and down from the node, each with its own TNestingMeasure.
 * DetachSubtree unlinks a subtree whose memory stays alive, while the destructor tears one down at
 * once. Rendering and subtree moves walk Children, not the owned set.
 */
#include "level/root_object.h"

#include <algorithm>
#include <unordered_map>
#include <utility>

#include "level/node_ref.h"

namespace qorvex {

namespace {

// One past the limit stands for every deeper result, so a capped value still compares as too deep.
constexpr int kTooDeep = kMaxNodeDepth + 1;

// Longest chains through the graph of parents, owned children and list entries, capped at
// kTooDeep. Shared nodes (listed in several lists) are measured once. The step count bounds
// the recursion even on a graph the checks never saw (a fresh node created under a parent).
class TNestingMeasure {
 public:
  explicit TNestingMeasure(const TLevel_RootObject* Avoid) : Avoid_(Avoid) {}

  // Levels above Node up to a node that nothing owns or lists; -1 when Avoid is among them.
  template <class UpEdges>
  int Above(const TLevel_RootObject* Node, int Steps, const UpEdges& ForEachUp) {
    // Comes before the step cap, so Avoid is reported even at the last permitted step. A null
    // Avoid matches no node.
    if (Node == Avoid_) return -1;
    if (Steps >= kTooDeep) return kTooDeep;
    if (const auto Known = Memo_.find(Node); Known != Memo_.end()) return Known->second;
    int Level = 0;
    ForEachUp(Node, [&](const TLevel_RootObject* Up) {
      // Either value already makes CanJoin refuse, so the remaining edges need no visit.
      if (Level < 0 || Level >= kTooDeep) return;
      const int UpLevel = Above(Up, Steps + 1, ForEachUp);
      // The longest chain wins: upper nodes at levels 3 and 5 give 6. A -1 passes down unchanged.
      Level = UpLevel < 0 ? -1 : std::max(Level, std::min(UpLevel + 1, kTooDeep));
    });
    Memo_.emplace(Node, Level);
    return Level;
  }

  // Levels below Node down to its deepest owned or listed descendant.
  template <class DownEdges>
  int Below(const TLevel_RootObject* Node, int Steps, const DownEdges& ForEachDown) {
    if (Steps >= kTooDeep) return kTooDeep;
    if (const auto Known = Memo_.find(Node); Known != Memo_.end()) return Known->second;
    int Level = 0;
    ForEachDown(Node, [&](const TLevel_RootObject* Down) {
      if (Level >= kTooDeep) return;
      Level = std::max(Level, std::min(Below(Down, Steps + 1, ForEachDown) + 1, kTooDeep));
    });
    Memo_.emplace(Node, Level);
    return Level;
  }

 private:
  const TLevel_RootObject* Avoid_;
  std::unordered_map<const TLevel_RootObject*, int> Memo_;
};

}  // namespace

TLevel_RootObject::TLevel_RootObject() : Collision(std::make_unique<TQorvex_Collision_Base>()) {
  Collision->Active = false;
  Collision->TestChildren = true;
}

TLevel_RootObject::~TLevel_RootObject() {
  DropScriptHandle();
  Children.DropScriptHandle();
  ClearRefs();
  LeaveLists();
  Children.Release();
  // Top-down without recursion: a node's owned children are taken over before it dies, so
  // each destructor finds its subtree unowned but still alive.
  std::vector<std::unique_ptr<TLevel_RootObject>> Doomed = std::move(Owned_);
  Owned_.clear();
  // The size is read at every step because the loop appends the children it takes over.
  for (size_t Index = 0; Index < Doomed.size(); ++Index) {
    TLevel_RootObject* Node = Doomed[Index].get();
    Node->Parent_ = nullptr;
    for (std::unique_ptr<TLevel_RootObject>& Child : Node->Owned_) {
      Doomed.push_back(std::move(Child));
    }
    Node->Owned_.clear();
    // The node's children now sit further on in Doomed, so its destructor finds Owned_ empty and
    // does not recurse down the tree.
    Doomed[Index].reset();
  }
}

std::unique_ptr<TLevel_RootObject> TLevel_RootObject::CreateLike() const {
  return std::make_unique<TLevel_RootObject>();
}

TLevel_RootObject* TLevel_RootObject::CreateLike(TLevel_RootObject& Parent) const {
  // The virtual call picks the class, so overriding the parentless form is enough for this one to
  // create the right node.
  std::unique_ptr<TLevel_RootObject> Node = CreateLike();
  TLevel_RootObject* Created = Node.get();
  Parent.Adopt(std::move(Node));
  return Created;
}

void TLevel_RootObject::Assign(const TLevel_RootObject* Source, bool WithParent) {
  if (Source == nullptr) return;
  Name = Source->Name;
  TypeID = Source->TypeID;
  Visible = Source->Visible;
  // The null test matters: SetParent(nullptr) would hand back ownership, and dropping that result
  // would destroy this node.
  if (WithParent && Source->Parent_ != nullptr) SetParent(Source->Parent_);
}

void TLevel_RootObject::DoRender(double DeltaTime, double TotalTime) {
  for (int Index = 0; Index < Children.Count(); ++Index) {
    TLevel_RootObject* Child = Children.ItemI(Index);
    Child->DoRender(DeltaTime, TotalTime);
    // Child is used again after its own DoRender. If that call freed it through the tree, its
    // memory lasts until the next flush.
    Child->AfterRender();
  }
}

void TLevel_RootObject::TranslateChildren(double DX, double DY, double DZ) {
  const TVec3d Delta{DX, DY, DZ};
  for (int Index = 0; Index < Children.Count(); ++Index) {
    TLevel_RootObject* Child = Children.ItemI(Index);
    Child->MoveBy(Delta);
    // Descending below a node that places its own children would move them a second time.
    if (!Child->PlacesOwnChildren()) Child->TranslateChildren(DX, DY, DZ);
  }
}

void TLevel_RootObject::RotateChildren(const TVec3d& Center, double AngleX, double AngleY,
                                       double AngleZ) {
  for (int Index = 0; Index < Children.Count(); ++Index) {
    TLevel_RootObject* Child = Children.ItemI(Index);
    // Center is passed on unchanged to every level, so the subtree turns as one body rather than
    // each node about its parent.
    Child->RotateAbout(Center, AngleX, AngleY, AngleZ);
    if (!Child->PlacesOwnChildren()) Child->RotateChildren(Center, AngleX, AngleY, AngleZ);
  }
}

std::unique_ptr<TLevel_RootObject> TLevel_RootObject::SetParent(TLevel_RootObject* NewParent) {
  if (NewParent == Parent_ || Parent_ == nullptr || Freed_) return nullptr;
  TLevel_RootObject* OldParent = Parent_;
  // Checked before anything is undone, so a refused node keeps its old parent and list place.
  if (NewParent != nullptr && !CanJoin(*this, *NewParent)) return nullptr;
  // With false the node only leaves the list. It is still owned by OldParent until Release takes
  // it out.
  OldParent->Children.DeleteO(this, false);
  std::unique_ptr<TLevel_RootObject> Self = OldParent->Release(this);
  if (NewParent == nullptr) return Self;
  NewParent->Adopt(std::move(Self));
  return nullptr;
}

void TLevel_RootObject::Adopt(std::unique_ptr<TLevel_RootObject> Child) {
  TLevel_RootObject* Node = Child.get();
  Node->Parent_ = this;
  Node->OwnedIndex_ = Owned_.size();
  Owned_.push_back(std::move(Child));
  // A node already on this list keeps its place there, and OnChange is not called.
  if (std::ranges::find(Node->ListedIn_, &Children) != Node->ListedIn_.end()) return;
  Children.Append(Node);
  if (Children.OnChange) Children.OnChange(Children);
}

std::unique_ptr<TLevel_RootObject> TLevel_RootObject::Release(TLevel_RootObject* Child) {
  const size_t Index = Child->OwnedIndex_;
  std::unique_ptr<TLevel_RootObject> Taken = std::move(Owned_[Index]);
  // The last entry fills the gap: removing index 1 of 4 moves entry 3 to slot 1 and sets its
  // OwnedIndex_ to 1. Owned order therefore differs from list order. When Child is itself last,
  // its slot is already null and must not be dereferenced.
  if (Index + 1 != Owned_.size()) {
    Owned_[Index] = std::move(Owned_.back());
    Owned_[Index]->OwnedIndex_ = Index;
  }
  Owned_.pop_back();
  Taken->Parent_ = nullptr;
  return Taken;
}

int TLevel_RootObject::LevelsAbove(const TLevel_RootObject& Target, const TLevel_RootObject* Avoid) {
  TNestingMeasure Up(Avoid);
  return Up.Above(&Target, 0, [](const TLevel_RootObject* At, const auto& Visit) {
    // A parent that also lists the node is visited twice; the memo answers the second visit.
    if (At->Parent_ != nullptr) Visit(At->Parent_);
    for (const TLevel_ObjectList* List : At->ListedIn_) {
      if (List->Owner_ != nullptr) Visit(List->Owner_);
    }
  });
}

int TLevel_RootObject::NestingLevel() const { return LevelsAbove(*this, nullptr); }

bool TLevel_RootObject::CanJoin(const TLevel_RootObject& Node, const TLevel_RootObject& Target) {
  if (&Node == &Target || Node.Freed_ || Target.Freed_) return false;
  // Parents and list owners above Target must not include Node (a cycle), and Node's subtree
  // must still fit below Target.
  const int Above = LevelsAbove(Target, &Node);
  // A target at level 256 has no room below it for even a single node.
  if (Above < 0 || Above >= kMaxNodeDepth) return false;
  TNestingMeasure Down(nullptr);
  // Counting starts at the level Node would take, so the step cap applies to the joined depth.
  const int Below = Down.Below(&Node, Above + 1, [](const TLevel_RootObject* At, const auto& Visit) {
    for (const std::unique_ptr<TLevel_RootObject>& Child : At->Owned_) Visit(Child.get());
    for (const TLevel_RootObject* Listed : At->Children.Items_) Visit(Listed);
  });
  // A target at level 2 and a subtree 3 levels deep reach 2 + 1 + 3 = 6. A sum of exactly 256 is
  // accepted.
  return Above + 1 + Below <= kMaxNodeDepth;
}

void TLevel_RootObject::Free(TLevel_RootObject* Node) {
  // Node must have a parent. Release clears that link, so the pending list receives a parentless
  // subtree root.
  FreeNodeLater(Node->Parent_->Release(Node));
}

void TLevel_RootObject::DetachSubtree() {
  std::vector<TLevel_RootObject*> Subtree{this};
  for (size_t Index = 0; Index < Subtree.size(); ++Index) {
    for (const std::unique_ptr<TLevel_RootObject>& Child : Subtree[Index]->Owned_) {
      Subtree.push_back(Child.get());
    }
  }
  // Every node is marked before any is unlinked, because the owner test below tells the subtree's
  // own lists from outside ones by this flag.
  for (TLevel_RootObject* Node : Subtree) Node->Freed_ = true;
  for (TLevel_RootObject* Node : Subtree) {
    Node->CloseScriptHandle();
    Node->Children.CloseScriptHandle();
    Node->ClearRefs();
    // Runs backwards because RemoveAt also takes the list out of ListedIn_, which would shift
    // entries still to be visited.
    for (size_t Index = Node->ListedIn_.size(); Index-- > 0;) {
      TLevel_ObjectList* List = Node->ListedIn_[Index];
      // A list without an owner counts as outside the subtree, so the node leaves it too.
      if (List->Owner_ == nullptr || !List->Owner_->Freed_) {
        List->RemoveAt(static_cast<size_t>(List->IndexOf(Node)));
      }
    }
  }
  for (TLevel_RootObject* Node : Subtree) Node->FreedThroughTree();
}

void TLevel_RootObject::LeaveLists() {
  // Ends only because each RemoveAt shortens ListedIn_.
  while (!ListedIn_.empty()) {
    TLevel_ObjectList* List = ListedIn_.back();
    List->RemoveAt(static_cast<size_t>(List->IndexOf(this)));
  }
}

void TLevel_RootObject::ClearRefs() {
  for (TNodeRefBase* Ref : Refs_) Ref->Node_ = nullptr;
  Refs_.clear();
}

}  // namespace qorvex
