#pragma once
// When GUI controls, and objects that run scripts around a tree of controls, are destroyed.
//
// Running. Every native handler or script event call of a control, every Render, every root
// dispatch and every TGuiRunScope counts as running (IsGuiRunning()). An event script may
// re-enter the frame loop ("Qor_ScriptManager_ProcessMessages") and there free the control, the
// page or the whole root whose operation is still on the stack.
//
// Freeing. A control freed while anything runs is detached at once with its subtree (off its
// parent's Children, every root reference into the subtree cleared, marked freed: it fires no
// further handler or script event and takes no parent, child or focus) and destroyed by the next
// FlushFreedGuiObjects() made while nothing runs. Freed while nothing runs, it is detached the
// same way and destroyed at once. A control's owner frees it by dropping its TGuiObjectPtr (the
// deleter does the above) or, for a child, through FreeGuiChild or Children.Clear(true). The
// frame loop flushes once per pass (TViewerMenus::FlushFreedControls); tests flush themselves.
//
// Depth. No control lies more than kMaxGuiDepth levels below a parentless control: drawing,
// hit-testing and destruction recurse per level, and a script can chain controls without end.
//
// Main thread only.
#include <cstddef>
#include <memory>

namespace qorvex {

class TDGL_Framework_GUIObject;

inline constexpr int kMaxGuiDepth = 64;

// The toolkit's deleter: detaches the control with its subtree and destroys it now or, while
// anything runs, at the next flush.
struct TGuiObjectDeleter {
  void operator()(TDGL_Framework_GUIObject* Object) const;
};

// The owner's hold on a control without parent (a page's or menu's root, a list view's items).
template <class T>
using TGuiObjectPtr = std::unique_ptr<T, TGuiObjectDeleter>;

bool IsGuiRunning();

// Counts as running for its lifetime; owners hold one while they run scripts around a tree of
// their own (an in-game menu's Render and StateChange scripts).
class TGuiRunScope {
 public:
  TGuiRunScope();
  ~TGuiRunScope();
  TGuiRunScope(const TGuiRunScope&) = delete;
  TGuiRunScope& operator=(const TGuiRunScope&) = delete;
};

// Destroys what was freed while something ran (and what those destructors free in turn); does
// nothing inside a run. Returns how many objects went.
size_t FlushFreedGuiObjects();

// Hands Destroy(Object) to the next flush.
void DestroyAtGuiFlush(void* Object, void (*Destroy)(void*));

// For objects outside the control trees that a run may be inside (an in-game menu dropped by its
// list): destroyed at once when nothing runs, else at the next flush. (A TGuiObjectPtr needs no
// such hand-over: its deleter defers by itself.)
template <class T>
void FreeWhenGuiIdle(std::unique_ptr<T> Object) {
  if (Object == nullptr) return;
  if (!IsGuiRunning()) {
    Object.reset();
    return;
  }
  DestroyAtGuiFlush(Object.release(), [](void* Pending) { delete static_cast<T*>(Pending); });
}

}  // namespace qorvex
