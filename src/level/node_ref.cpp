/*
 * Keeps Node_ and the node's Refs_ in step, so a reference is registered exactly while Node_ is
 * set.
 */
#include "level/node_ref.h"

#include <algorithm>

namespace qorvex {

void TNodeRefBase::Attach(TLevel_RootObject* Node) {
  if (Node == nullptr || Node->Freed()) return;
  Node_ = Node;
  Node->Refs_.push_back(this);
}

void TNodeRefBase::Detach() {
  if (Node_ == nullptr) return;
  std::erase(Node_->Refs_, this);
  Node_ = nullptr;
}

}  // namespace qorvex
