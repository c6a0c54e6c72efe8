/*
 * Keeps an ordered list of pointers to one owner's children. Nothing here deletes a control
 * directly: Clear hands each one to FreeGuiChild, which takes it out of the tree and decides when
 * it is destroyed.
 */
#include "gui/gui_component_list.h"

#include <algorithm>

#include "gui/gui_object.h"

namespace qorvex {

void TDGL_Framework_GUIComponentList::Add(TDGL_Framework_GUIObject* Control) {
  if (Control == nullptr || Control->Parent() != Owner_ || IndexOf(Control) >= 0) return;
  Items_.push_back(Control);
}

bool TDGL_Framework_GUIComponentList::Remove(TDGL_Framework_GUIObject* Control) {
  // For an absent control IndexOf gives -1, which Delete's range test turns into false.
  return Delete(IndexOf(Control));
}

bool TDGL_Framework_GUIComponentList::Delete(int Index) {
  if (Index < 0 || Index >= Count()) return false;
  // Erasing shifts the later controls down by one, which keeps the drawing order but changes their
  // indexes.
  Items_.erase(Items_.begin() + Index);
  return true;
}

int TDGL_Framework_GUIComponentList::IndexOf(const TDGL_Framework_GUIObject* Control) const {
  const auto Found = std::find(Items_.begin(), Items_.end(), Control);
  return Found == Items_.end() ? -1 : static_cast<int>(Found - Items_.begin());
}

TDGL_Framework_GUIObject* TDGL_Framework_GUIComponentList::GetItem(int Index) const {
  if (Index < 0 || Index >= Count()) return nullptr;
  return Items_[static_cast<size_t>(Index)];
}

TDGL_Framework_GUIObject* TDGL_Framework_GUIComponentList::FindByName(const std::string& Text) const {
  for (TDGL_Framework_GUIObject* Control : Items_) {
    if (Control->Name == Text) return Control;
  }
  return nullptr;
}

void TDGL_Framework_GUIComponentList::Clear(bool FreeItems) {
  // Freeing takes each control off the list at once.
  while (FreeItems && !Items_.empty()) FreeGuiChild(Items_.front());
  Items_.clear();
}

}  // namespace qorvex
