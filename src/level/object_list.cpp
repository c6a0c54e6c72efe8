/*
 * Keeps an ordered list of nodes and each node's ListedIn_ register in step. Add makes the checks
 * and Append then writes both sides; RemoveAt, Release and Clear undo both sides. When nodes are
 * to be freed as well, they are unlisted first, so freeing starts with this list already
 * consistent. Moving and sorting touch Items_ alone, because the register holds no positions.
 */
#include "level/object_list.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "level/root_object.h"

namespace qorvex {

TLevel_ObjectList::~TLevel_ObjectList() {
  DropScriptHandle();
  Clear(true);
}

// Checks nothing itself: Node must be non-nil and not yet listed here. With a double entry,
// RemoveAt would erase both registrations while one entry stayed in Items_.
void TLevel_ObjectList::Append(TLevel_RootObject* Node) {
  Items_.push_back(Node);
  Node->ListedIn_.push_back(this);
}

void TLevel_ObjectList::RemoveAt(size_t Index) {
  TLevel_RootObject* Node = Items_[Index];
  Items_.erase(Items_.begin() + static_cast<std::ptrdiff_t>(Index));
  std::erase(Node->ListedIn_, this);
}

void TLevel_ObjectList::Release() {
  for (TLevel_RootObject* Node : Items_) std::erase(Node->ListedIn_, this);
  Items_.clear();
}

bool TLevel_ObjectList::Add(TLevel_RootObject* Node) {
  if (Node == nullptr || Node->Freed_) return false;
  // Searches the node's register rather than Items_, so the duplicate check does not slow down as
  // this list grows.
  if (std::ranges::find(Node->ListedIn_, this) != Node->ListedIn_.end()) return false;
  if (Node->ListedIn_.size() >= kMaxListsPerNode) return false;
  if (Owner_ != nullptr && !TLevel_RootObject::CanJoin(*Node, *Owner_)) return false;
  Append(Node);
  if (OnChange) OnChange(*this);
  return true;
}

void TLevel_ObjectList::Clear(bool FreeObjects) {
  // The entries move to a local vector before anything is freed, so a change to this list during
  // Free cannot disturb the loops below.
  std::vector<TLevel_RootObject*> Listed = std::move(Items_);
  Items_.clear();
  for (TLevel_RootObject* Node : Listed) std::erase(Node->ListedIn_, this);
  if (!FreeObjects) return;
  // Freeing only detaches, so every pointer in Listed stays valid through the loop. A node
  // already freed with an earlier one's subtree goes with it.
  for (TLevel_RootObject* Node : Listed) {
    if (Node->Parent_ != nullptr && !Node->Freed_) TLevel_RootObject::Free(Node);
  }
}

bool TLevel_ObjectList::DeleteO(TLevel_RootObject* Node, bool FreeIt) {
  const int Index = IndexOf(Node);
  return Index >= 0 && DeleteI(Index, FreeIt);
}

bool TLevel_ObjectList::DeleteI(int Index, bool FreeIt) {
  if (Index < 0 || Index >= Count()) return false;
  TLevel_RootObject* Node = Items_[static_cast<size_t>(Index)];
  RemoveAt(static_cast<size_t>(Index));
  if (FreeIt && Node->Parent_ != nullptr && !Node->Freed_) TLevel_RootObject::Free(Node);
  if (OnChange) OnChange(*this);
  return true;
}

// The -1 for an unlisted node fails the range checks of MoveOnDownI and MoveOnUpI, so their O
// forms then do nothing.
int TLevel_ObjectList::IndexOf(const TLevel_RootObject* Node) const {
  const auto Found = std::ranges::find(Items_, Node);
  return Found == Items_.end() ? -1 : static_cast<int>(Found - Items_.begin());
}

TLevel_RootObject* TLevel_ObjectList::ItemN(std::string_view Name) const {
  for (TLevel_RootObject* Node : Items_) {
    if (Node->Name == Name) return Node;
  }
  return nullptr;
}

TLevel_RootObject* TLevel_ObjectList::ItemI(int Index) const {
  if (Index < 0 || Index >= Count()) return nullptr;
  return Items_[static_cast<size_t>(Index)];
}

void TLevel_ObjectList::MoveOnDownI(int Index) {
  // Count() is signed, so an empty list compares against -1 and index 0 is rejected too.
  if (Index < 0 || Index >= Count() - 1) return;
  std::swap(Items_[static_cast<size_t>(Index)], Items_[static_cast<size_t>(Index) + 1]);
}

void TLevel_ObjectList::MoveOnUpI(int Index) {
  if (Index <= 0 || Index >= Count()) return;
  std::swap(Items_[static_cast<size_t>(Index)], Items_[static_cast<size_t>(Index) - 1]);
}

void TLevel_ObjectList::SortByDistance(const TVec3d& Point, int Sign) {
  struct TKeyed {
    TLevel_RootObject* Node;
    bool HasPosition;
    double Distance;
  };
  std::vector<TKeyed> Keyed;
  Keyed.reserve(Items_.size());
  for (TLevel_RootObject* Node : Items_) {
    TVec3d Position;
    double Factor = 1.0;
    const bool Placed = Node->SortPosition(Position, Factor);
    const double Distance = Placed ? Vec3dDistance(Position, Point) * Factor : 0.0;
    // NaN has to be kept out of the comparison: it is neither above nor below any number, which
    // would break the strict ordering std::sort requires.
    Keyed.push_back({Node, Placed && !std::isnan(Distance), Distance});
  }
  const int Direction = Sign > 0 ? 1 : (Sign < 0 ? -1 : 0);
  // Compare(A, B) of the renderer: -Sign when only A has a position, Sign when only B has one,
  // Sign times the order of the distances when both have. A before B when it is negative.
  std::sort(Keyed.begin(), Keyed.end(), [Direction](const TKeyed& A, const TKeyed& B) {
    int Order = 0;
    if (A.HasPosition != B.HasPosition) {
      Order = A.HasPosition ? -1 : 1;
    } else if (A.HasPosition) {
      Order = A.Distance > B.Distance ? 1 : (A.Distance < B.Distance ? -1 : 0);
    }
    // With Direction -1 and distances 5 for A and 2 for B, Order is 1 and the product -1, so the
    // farther A comes first. Direction 0 makes all entries equal, and their resulting order is
    // then unspecified.
    return Direction * Order < 0;
  });
  for (size_t Index = 0; Index < Keyed.size(); ++Index) Items_[Index] = Keyed[Index].Node;
}

}  // namespace qorvex
