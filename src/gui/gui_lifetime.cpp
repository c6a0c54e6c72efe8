// Running, the pending list, and how controls are detached, freed and moved (gui_lifetime.h).
#include "gui/gui_lifetime.h"

#include <utility>
#include <vector>

#include "gui/gui_object.h"
#include "gui/gui_root_component.h"

namespace qorvex {

namespace {

// A count and not a flag, because scopes nest when one handler sets off another; only the end of
// the outermost brings it back to 0.
int RunDepth = 0;

// The object's type is lost in the void pointer, so Destroy has to be the function that casts back
// to the very type it was handed over as.
struct TPendingFree {
  void* Object;
  void (*Destroy)(void*);
};

std::vector<TPendingFree>& PendingFrees() {
  static std::vector<TPendingFree> Pending;
  return Pending;
}

void DestroyGuiObject(void* Object) { delete static_cast<TDGL_Framework_GUIObject*>(Object); }

// A detached control: at once when nothing runs, else at the next flush.
void DestroyWhenIdle(std::unique_ptr<TDGL_Framework_GUIObject> Object) {
  if (IsGuiRunning()) {
    // Ownership passes from the unique_ptr to the pending list, whose next flush must destroy the
    // object.
    DestroyAtGuiFlush(Object.release(), DestroyGuiObject);
  } else {
    Object.reset();
  }
}

}  // namespace

bool IsGuiRunning() { return RunDepth > 0; }

TGuiRunScope::TGuiRunScope() { ++RunDepth; }

TGuiRunScope::~TGuiRunScope() { --RunDepth; }

void DestroyAtGuiFlush(void* Object, void (*Destroy)(void*)) {
  PendingFrees().push_back({Object, Destroy});
}

size_t FlushFreedGuiObjects() {
  // While a handler or script runs, a pending object may still be in use further up the call
  // stack.
  if (IsGuiRunning()) return 0;
  std::vector<TPendingFree>& Pending = PendingFrees();
  size_t Destroyed = 0;
  // A destructor may hand further objects over; they go in the next round.
  while (!Pending.empty()) {
    // The batch is moved out first because a destructor that adds to the list could reallocate it
    // under the loop. If one of three objects hands over another, the rounds destroy 3 and then 1,
    // and the result is 4.
    std::vector<TPendingFree> Batch = std::move(Pending);
    Pending.clear();
    for (const TPendingFree& Entry : Batch) Entry.Destroy(Entry.Object);
    Destroyed += Batch.size();
  }
  return Destroyed;
}

void TGuiObjectDeleter::operator()(TDGL_Framework_GUIObject* Object) const {
  if (Object == nullptr) return;
  Object->DetachSubtree();
  DestroyWhenIdle(std::unique_ptr<TDGL_Framework_GUIObject>(Object));
}

bool FreeGuiChild(TDGL_Framework_GUIObject* Child) {
  if (Child == nullptr || Child->Parent_ == nullptr) return false;
  // A control already marked freed has been detached before, alone or with an ancestor, and only
  // has to leave its parent's ownership.
  if (!Child->Freed_) Child->DetachSubtree();
  DestroyWhenIdle(Child->Parent_->Release(Child));
  return true;
}

void TDGL_Framework_GUIObject::DetachSubtree() {
  std::vector<TDGL_Framework_GUIObject*> Subtree{this};
  // The list grows while it is walked, so it goes by index: push_back may reallocate and would
  // invalidate iterators. Each control's children are added behind it until the whole subtree is
  // gathered.
  for (size_t Index = 0; Index < Subtree.size(); ++Index) {
    for (const std::unique_ptr<TDGL_Framework_GUIObject>& Child : Subtree[Index]->Owned_) {
      Subtree.push_back(Child.get());
    }
  }
  for (TDGL_Framework_GUIObject* Control : Subtree) Control->MarkFreed();
  // Only the top of the subtree is unlisted; the controls below stay in their own parents' lists.
  // A parent already freed is going away itself and is left alone.
  if (Parent_ != nullptr && !Parent_->Freed_) Parent_->Children.Remove(this);
  TDGL_Framework_GUIRootComponent::ForgetFreedControls();
}

void TDGL_Framework_GUIObject::MarkFreed() {
  Freed_ = true;
  CloseScriptHandle();
}

TGuiObjectPtr<TDGL_Framework_GUIObject> TDGL_Framework_GUIObject::SetParent(
    TDGL_Framework_GUIObject* NewParent) {
  // Null comes back for a refused move and for a completed one alike. Only a move to nil returns
  // the control, which the caller then owns.
  if (Parent_ == nullptr || NewParent == Parent_ || Freed_) return nullptr;
  if (NewParent != nullptr && !CanJoin(*this, *NewParent)) return nullptr;
  // The old root has to be found and told before Release, while the chain of parents still leads
  // to it.
  TDGL_Framework_GUIObject* OldTop = Parent_;
  while (OldTop->Parent_ != nullptr) OldTop = OldTop->Parent_;
  if (auto* OldRoot = dynamic_cast<TDGL_Framework_GUIRootComponent*>(OldTop)) OldRoot->ForgetSubtree(*this);
  std::unique_ptr<TDGL_Framework_GUIObject> Self = Parent_->Release(this);
  if (NewParent == nullptr) return TGuiObjectPtr<TDGL_Framework_GUIObject>(Self.release());
  NewParent->Adopt(std::move(Self));
  return nullptr;
}

}  // namespace qorvex
