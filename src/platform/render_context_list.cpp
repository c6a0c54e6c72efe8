/*
 * Keeps an ordered list of context handles without nulls or duplicates. Removing by handle passes
 * the result of IndexOf to the index overload, whose range check also turns the -1 of an absent
 * handle into false.
 */
#include "platform/render_context_list.h"

#include <algorithm>

namespace qorvex {

void TRenderContextList::Add(TRenderContextHandle Context) {
  if (Context && IndexOf(Context) < 0) contexts_.push_back(Context);
}

bool TRenderContextList::Remove(TRenderContextHandle Context) {
  return Remove(IndexOf(Context));
}

bool TRenderContextList::Remove(int32_t Index) {
  if (Index < 0 || Index >= Count()) return false;
  // Keeps the order, so later contexts move down one index and the second becomes first.
  contexts_.erase(contexts_.begin() + Index);
  return true;
}

int32_t TRenderContextList::IndexOf(TRenderContextHandle Context) const {
  const auto found = std::find(contexts_.begin(), contexts_.end(), Context);
  return found == contexts_.end() ? -1 : static_cast<int32_t>(found - contexts_.begin());
}

TRenderContextHandle TRenderContextList::GetContext(int32_t Index) const {
  return Index < 0 || Index >= Count() ? nullptr : contexts_[static_cast<size_t>(Index)];
}

TRenderContextList& RenderContextList() {
  static TRenderContextList list;
  return list;
}

}  // namespace qorvex
