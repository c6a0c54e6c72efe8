#pragma once
// TLevel_ObjectList (script type "TLevel_Children"): an ordered list of scene-tree nodes.
//
// A node's Children list and the lists that refer to nodes owned elsewhere (a room's render
// lists, a list a script fills) are all of this class. The list owns nothing: a node belongs to
// its parent (root_object.h). Every entry is registered with its node, so a node that is freed
// or destroyed leaves every list that holds it, and a node is listed at most once per list.
// Freeing through the list (Clear(true), DeleteI/DeleteO with FreeIt) frees only nodes that have
// a parent, and frees them deferred (FlushFreedNodes), because the caller may be a script running
// inside a walk over the very nodes it frees. Walks go by index and read Count() at every step.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "core/script_object.h"
#include "core/tobject.h"
#include "core/vector_math.h"

namespace qorvex {

class TLevel_RootObject;

// Most lists that hold one node at a time, its parent's Children included; far beyond what
// maps use, and it keeps a script from listing every node in every list.
inline constexpr size_t kMaxListsPerNode = 64;

class TLevel_ObjectList : public TObject, public TScriptObject {
  QORVEX_SCRIPT_CLASS("TLevel_Children", nullptr)

 public:
  // Owner is the node whose Children this is, nil for a list of references kept elsewhere.
  explicit TLevel_ObjectList(TLevel_RootObject* Owner = nullptr) : Owner_(Owner) {}
  // Clear(true), so a list kept apart from any node frees the nodes it lists that have a
  // parent (empty it with Clear(false) to keep them), after dropping the list's handle. A
  // node's own Children list is emptied by the node first and frees nothing here.
  ~TLevel_ObjectList() override;
  TLevel_ObjectList(const TLevel_ObjectList&) = delete;
  TLevel_ObjectList& operator=(const TLevel_ObjectList&) = delete;

  // Raised when Add appends and after DeleteI/DeleteO; nothing else raises it.
  std::function<void(TLevel_ObjectList& Sender)> OnChange;

  // Appends Node and raises OnChange; false (nothing done) when Node is nil or already listed,
  // when it is listed in kMaxListsPerNode lists already, when Node or the owner is freed, or
  // when the owner's subtree would then reach itself or nest deeper than kMaxNodeDepth. Node's
  // parent is not changed.
  bool Add(TLevel_RootObject* Node);
  // Empties the list; with FreeObjects frees every listed node that has a parent (the others
  // are only unlisted). No OnChange.
  void Clear(bool FreeObjects);
  int Count() const { return static_cast<int>(Items_.size()); }
  // DeleteI at Node's index; false when Node is not listed.
  bool DeleteO(TLevel_RootObject* Node, bool FreeIt);
  // Removes the entry at Index (with FreeIt also frees the node when it has a parent), then
  // raises OnChange; false when Index is out of range.
  bool DeleteI(int Index, bool FreeIt);
  int IndexOf(const TLevel_RootObject* Node) const;
  // The first node whose Name equals Name byte for byte; nil when none.
  TLevel_RootObject* ItemN(std::string_view Name) const;
  // Nil when Index is out of range.
  TLevel_RootObject* ItemI(int Index) const;
  // One place toward the end when 0 <= Index < Count-1, else nothing; no OnChange.
  void MoveOnDownI(int Index);
  void MoveOnDownO(const TLevel_RootObject* Node) { MoveOnDownI(IndexOf(Node)); }
  // One place toward the front when 0 < Index < Count, else nothing; no OnChange.
  void MoveOnUpI(int Index);
  void MoveOnUpO(const TLevel_RootObject* Node) { MoveOnUpI(IndexOf(Node)); }

  // Orders the entries by their distance to Point (SortPosition: the distance times the
  // factor); Sign -1 puts the farthest first and the entries without a position before all
  // others, Sign 1 the reverse. A NaN distance counts as no position. Not stable.
  void SortByDistance(const TVec3d& Point, int Sign);

  const std::vector<TLevel_RootObject*>& Items() const { return Items_; }
  TLevel_RootObject* Owner() const { return Owner_; }

 private:
  friend class TLevel_RootObject;

  // Entry bookkeeping: the list and the node's registration change together.
  void Append(TLevel_RootObject* Node);
  void RemoveAt(size_t Index);
  // Unlists every entry without freeing and without OnChange.
  void Release();

  TLevel_RootObject* Owner_;
  std::vector<TLevel_RootObject*> Items_;
};

}  // namespace qorvex
