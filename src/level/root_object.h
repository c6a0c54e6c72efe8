#pragma once
// TLevel_RootObject: the node of a scene tree and the base of every level object class.
//
// Ownership. A node owns every node whose Parent it is, held in an owned set kept apart from
// the ordered Children list (which only refers to nodes, see object_list.h): a child taken off
// the list with DeleteI(i, false) still dies with its parent. A node without parent belongs to
// whoever made it (level, room, test) as a std::unique_ptr; one created under a parent is
// handed back as a plain pointer. SetParent moves ownership with the node; a parentless node
// joins a parent only through the unique_ptr overload.
//
// Freeing. A node freed through the tree (list deletes with FreeIt, Clear(true)) is detached at
// once with its whole subtree: off every list but the subtree's own, marked freed (it takes no
// new parent or list entry), and the script handles of every node in it and of their Children
// closed (ScriptHandle() gives 0 from then on, so neither a routine's result nor an event
// sender hands it out again). Node references (node_ref.h) read nil from then on. It is
// destroyed at the next FlushFreedNodes() of the thread that freed it, so a walk or a script
// that freed the node it runs in finishes on live memory. A node its owner destroys directly
// dies at once with its subtree. The frame loop flushes once per frame outside every walk; the
// level after a clear or load; tests and tools before they end. Each thread has its own pending
// list, flushed also when the thread ends, and a node touches the handle registry (main thread
// only) only when ScriptHandle() gave it a handle, so trees built and freed on other threads are
// safe. Reparenting (SetParent, Add to another list) keeps handles and references.
//
// Shape. SetParent and Add refuse to make a node reachable from itself (through Children lists
// or parents) or to put any node more than kMaxNodeDepth levels below a node that nothing lists
// or owns; so every recursive walk is bounded. A node created under a parent is not checked: a
// fresh node closes no cycle, and readers count their own depth. Walks over Children go by
// index and read Count() at every step, so a script that changes the list mid-walk invalidates
// no iteration (a child removed mid-walk may be skipped).
//
// Record. A node is stored as its header (int32 version 1 or 2, written 2; name as an int32
// count and the bytes, at most 255 written and at most 256 read; int32 TypeID; version 2: the
// Visible byte), its class data (each class's part after its parent class's part, see
// record_reader.h for the contract; the root has none) and its child list (int32 version 1 or
// 2, written 2; int32 count; the child records). Reading fails, and stops every enclosing list,
// at the first record it cannot place (record_reader.h).
//
// Classes. Create(Parent) is the constructor followed by adoption: TLevel_RootObject::Create<T>
// (Parent). Each class overrides CreateLike() to return a default node of its own class (and
// adds `using TLevel_RootObject::CreateLike;` for the form with a parent). A class that scripts
// know under a script class of its own declares it with QORVEX_SCRIPT_CLASS (TLevel_Cube as
// "TLevel_Cube" under TLevel_Object's); the others (planes, sheets, markers) keep their base's.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/collision_shapes.h"
#include "core/script_object.h"
#include "core/tobject.h"
#include "level/object_list.h"
#include "level/record_reader.h"

namespace qorvex {

class TNodeRefBase;

// Deepest level below a top node that the tree accepts, through SetParent, Add and reading.
inline constexpr int kMaxNodeDepth = 256;

class TLevel_RootObject : public TObject, public TScriptObject {
  QORVEX_SCRIPT_CLASS("TLevel_RootObject", nullptr)

 public:
  // Create(nil): TypeID 1, Visible 1, a passive collision shape that lets the pass descend.
  TLevel_RootObject();
  // Drops the node's handles, clears its references, leaves every list, destroys its subtree
  // at once.
  ~TLevel_RootObject() override;
  TLevel_RootObject(const TLevel_RootObject&) = delete;
  TLevel_RootObject& operator=(const TLevel_RootObject&) = delete;

  // Create(Parent): a new T owned by Parent and appended to its Children.
  template <class T = TLevel_RootObject>
  static T* Create(TLevel_RootObject& Parent) {
    auto Node = std::make_unique<T>();
    T* Created = Node.get();
    Parent.Adopt(std::move(Node));
    return Created;
  }

  // A new default node of this node's class, without parent.
  virtual std::unique_ptr<TLevel_RootObject> CreateLike() const;
  // The same, owned by and listed under Parent.
  virtual TLevel_RootObject* CreateLike(TLevel_RootObject& Parent) const;

  // Copies Name, TypeID and Visible; with WithParent moves the node under Source's parent as
  // the plain-pointer SetParent does (never detaching it). Nothing for nil.
  virtual void Assign(const TLevel_RootObject* Source, bool WithParent);
  // Rebuilds the collision shape from the node's geometry; the root does nothing.
  virtual void UpdateCollision() {}
  // Each child's DoRender then AfterRender, in list order; Visible is not looked at.
  virtual void DoRender(double DeltaTime, double TotalTime);
  virtual void AfterRender() {}

  // Moves every object and marker of the subtree by (DX, DY, DZ), in list order, each through
  // its own position setter (MoveBy); surfaces stay where they are.
  void TranslateChildren(double DX, double DY, double DZ);
  // Turns every object and marker of the subtree about Center by AngleX about X, then AngleY
  // about Y, then AngleZ about Z (degrees; a zero angle is skipped), through RotateAbout.
  void RotateChildren(const TVec3d& Center, double AngleX, double AngleY, double AngleZ);
  // The subtree-move hooks: a class with a position moves or turns it here. Nothing in the root.
  virtual void MoveBy(const TVec3d& /*Delta*/) {}
  virtual void RotateAbout(const TVec3d& /*Center*/, double /*AngleX*/, double /*AngleY*/,
                           double /*AngleZ*/) {}
  // True for a node whose own placement already places and turns its children (stairs place
  // their steps, cylinders their caps): the subtree moves do not descend below it.
  virtual bool PlacesOwnChildren() const { return false; }
  // The position and distance factor by which SortByDistance orders the node; false when it
  // has none.
  virtual bool SortPosition(TVec3d& /*Position*/, double& /*Factor*/) const { return false; }

  // Moves the node from its parent to NewParent (end of its Children; nothing when NewParent
  // is the current parent). Nil detaches the node and hands it back; the result is nil
  // otherwise. Does nothing for a node without parent or a freed node, or when the move
  // would close a cycle or nest too deep.
  std::unique_ptr<TLevel_RootObject> SetParent(TLevel_RootObject* NewParent);
  // A parentless node joins NewParent, which takes it over: Node is emptied and the node
  // returned. On refusal (cycle, depth, freed) Node keeps the node and the result is nil.
  template <class T>
  static T* SetParent(std::unique_ptr<T>& Node, TLevel_RootObject& NewParent) {
    if (Node == nullptr || !CanJoin(*Node, NewParent)) return nullptr;
    T* Joined = Node.get();
    NewParent.Adopt(std::unique_ptr<TLevel_RootObject>(Node.release()));
    return Joined;
  }

  // Reads one node record (and its subtree) into this node; true when it was read whole.
  bool LoadFromStream(TStream& Stream);
  bool LoadFromStream(TLevelRecordReader& Reader);
  void SaveToStream(TStream& Stream) const;
  void SaveToStream(TStreamWriter& Writer) const;
  void ReadHeader(TLevelRecordReader& Reader);
  // This class's part of the record; the root has none.
  virtual void ReadData(TLevelRecordReader& Reader);
  // Frees the current children, then reads the child list, creating each child through the
  // type-id factory after a look at its header.
  void ReadChildren(TLevelRecordReader& Reader);
  void WriteHeader(TStreamWriter& Writer) const;
  virtual void WriteData(TStreamWriter& Writer) const;
  void WriteChildren(TStreamWriter& Writer) const;

  TLevel_RootObject* Parent() const { return Parent_; }
  // True once the node was freed through the tree and waits for FlushFreedNodes().
  bool Freed() const { return Freed_; }

 protected:
  // Called on each node of a subtree freed through the tree, once the whole subtree is marked
  // freed and off every list: a class whose nodes holders outside the scene lists keep (path
  // nodes in other nodes' Links) leaves those holders here.
  virtual void FreedThroughTree() {}

 public:
  TLevel_ObjectList Children{this};
  uint8_t BoundsVisible = 0;
  std::unique_ptr<TQorvex_Collision_Base> Collision;
  uint8_t Visible = 1;
  int32_t TypeID = 1;
  std::string Name;

 private:
  friend class TLevel_ObjectList;
  friend void FreeNodeLater(std::unique_ptr<TLevel_RootObject> Node);
  friend class TNodeRefBase;

  // Takes a parentless node into the owned set and appends it to Children, unchecked.
  void Adopt(std::unique_ptr<TLevel_RootObject> Child);
  // Removes Child from the owned set and hands it back; its Parent_ is cleared.
  std::unique_ptr<TLevel_RootObject> Release(TLevel_RootObject* Child);
  // True when Node may be listed under or owned by Target: no cycle, no nesting past the limit.
  static bool CanJoin(const TLevel_RootObject& Node, const TLevel_RootObject& Target);
  // Frees a node that has a parent: detached now, destroyed at the next flush.
  static void Free(TLevel_RootObject* Node);
  // Levels between Target and the top of its tree, through parents and list owners (capped
  // past kMaxNodeDepth); -1 when Avoid is among the nodes above it.
  static int LevelsAbove(const TLevel_RootObject& Target, const TLevel_RootObject* Avoid);
  int NestingLevel() const;
  // Marks the subtree freed, takes it off every list but its own, closes the handles of its
  // nodes and their Children and clears their references.
  void DetachSubtree();
  // Removes the node from every list that holds it, without OnChange.
  void LeaveLists();
  // Sets every reference to the node to nil.
  void ClearRefs();

  TLevel_RootObject* Parent_ = nullptr;
  std::vector<std::unique_ptr<TLevel_RootObject>> Owned_;
  size_t OwnedIndex_ = 0;  // this node's place in Parent_->Owned_
  std::vector<TLevel_ObjectList*> ListedIn_;
  std::vector<TNodeRefBase*> Refs_;
  bool Freed_ = false;
};

// Destroys the nodes this thread freed through the tree; returns how many subtrees went.
size_t FlushFreedNodes();
// Hands a parentless node to this thread's pending list: detached now (off every list, handles
// gone), destroyed at the next flush. For owners outside the tree whose nodes a walk may be in.
void FreeNodeLater(std::unique_ptr<TLevel_RootObject> Node);

}  // namespace qorvex
