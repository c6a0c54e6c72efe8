#pragma once
// TNodeRef<T>: a pointer to a scene-tree node kept outside the tree (a room's groups, a picture
// place, a selection). It does not own the node. Like a list entry it is registered with its
// node, and it reads nil from the moment the node is freed through the tree (detached, still
// waiting for FlushFreedNodes()) or destroyed; storing a freed node stores nil. Moving the node
// to another parent or list keeps it. A copy is registered on its own; destroying a reference
// unregisters it. Readers treat nil as "none". Like the node, a reference belongs to the thread
// of its tree.
#include "level/root_object.h"

namespace qorvex {

class TNodeRefBase {
 public:
  TLevel_RootObject* Node() const { return Node_; }
  explicit operator bool() const { return Node_ != nullptr; }

 protected:
  TNodeRefBase() = default;
  explicit TNodeRefBase(TLevel_RootObject* Node) { Attach(Node); }
  TNodeRefBase(const TNodeRefBase& Other) { Attach(Other.Node_); }
  TNodeRefBase& operator=(const TNodeRefBase& Other) {
    if (this != &Other) Reset(Other.Node_);
    return *this;
  }
  ~TNodeRefBase() { Detach(); }

  void Reset(TLevel_RootObject* Node) {
    if (Node == Node_) return;
    Detach();
    Attach(Node);
  }

 private:
  friend class TLevel_RootObject;

  // Registers with Node; nil stays nil, and so does a freed node.
  void Attach(TLevel_RootObject* Node);
  void Detach();

  TLevel_RootObject* Node_ = nullptr;
};

template <class T>
class TNodeRef : public TNodeRefBase {
 public:
  TNodeRef() = default;
  // Implicit, so that a holder is assigned and compared like the pointer it was.
  TNodeRef(T* Node) : TNodeRefBase(Node) {}
  TNodeRef& operator=(T* Node) {
    Reset(Node);
    return *this;
  }

  T* Get() const { return static_cast<T*>(Node()); }
  T* operator->() const { return Get(); }
  T& operator*() const { return *Get(); }
};

}  // namespace qorvex
