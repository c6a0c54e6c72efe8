#pragma once
// TDGL_Framework_GUIComponentList: the ordered Children of a control, in drawing order (later
// children lie on top and win hit tests).
//
// The list refers to controls; it does not own them. Its owner control owns every control whose
// Parent it is, listed or not, and lists only those: Add of any other control does nothing (so a
// control is never drawn twice or under a control that does not own it), Remove and Delete only
// unlist (the control is then neither drawn nor hit, and still dies with its parent), and a
// control freed through the tree leaves the list at once. Clear(true) frees the listed controls.
//
// Walks over a list go by index and read Count() at every step, because a handler or script run
// during the walk may add or free children (a child freed mid-walk may make the walk skip one).
#include <string>
#include <vector>

namespace qorvex {

class TDGL_Framework_GUIObject;

class TDGL_Framework_GUIComponentList {
 public:
  explicit TDGL_Framework_GUIComponentList(TDGL_Framework_GUIObject* Owner) : Owner_(Owner) {}
  TDGL_Framework_GUIComponentList(const TDGL_Framework_GUIComponentList&) = delete;
  TDGL_Framework_GUIComponentList& operator=(const TDGL_Framework_GUIComponentList&) = delete;

  // Appends a child of the owner that is not listed yet (re-listing one unlisted earlier);
  // nothing for nil, a listed control, or a control that is not the owner's child.
  void Add(TDGL_Framework_GUIObject* Control);
  // Unlists the control; false when it is not listed.
  bool Remove(TDGL_Framework_GUIObject* Control);
  // Unlists the control at Index; false when Index is out of range.
  bool Delete(int Index);
  int IndexOf(const TDGL_Framework_GUIObject* Control) const;  // -1 when absent
  TDGL_Framework_GUIObject* GetItem(int Index) const;         // nil when out of range
  int Count() const { return static_cast<int>(Items_.size()); }
  // The first listed control whose Name equals Text byte for byte; nil when none does.
  TDGL_Framework_GUIObject* FindByName(const std::string& Text) const;
  // With FreeItems, frees the listed controls one by one from the front; then empties the list.
  void Clear(bool FreeItems);

 private:
  friend class TDGL_Framework_GUIObject;

  TDGL_Framework_GUIObject* Owner_;
  std::vector<TDGL_Framework_GUIObject*> Items_;
};

}  // namespace qorvex
