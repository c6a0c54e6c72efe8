// The per-thread list of freed nodes (root_object.h).
#include <utility>
#include <vector>

#include "level/root_object.h"

namespace qorvex {

namespace {

class TFreedNodes {
 public:
  ~TFreedNodes() { Flush(); }

  void Push(std::unique_ptr<TLevel_RootObject> Node) { Nodes_.push_back(std::move(Node)); }

  // A destructor may free further nodes; they go in the next round.
  size_t Flush() {
    size_t Destroyed = 0;
    while (!Nodes_.empty()) {
      std::vector<std::unique_ptr<TLevel_RootObject>> Batch = std::move(Nodes_);
      Nodes_.clear();
      Destroyed += Batch.size();
      Batch.clear();
    }
    return Destroyed;
  }

 private:
  std::vector<std::unique_ptr<TLevel_RootObject>> Nodes_;
};

thread_local TFreedNodes FreedNodes;

}  // namespace

size_t FlushFreedNodes() { return FreedNodes.Flush(); }

void FreeNodeLater(std::unique_ptr<TLevel_RootObject> Node) {
  if (Node == nullptr) return;
  Node->DetachSubtree();
  FreedNodes.Push(std::move(Node));
}

}  // namespace qorvex
