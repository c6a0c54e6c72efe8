#pragma once
// The process-wide list of the render windows' GL contexts. A context created while the list
// holds others shares its objects (textures, display lists, programs) with the first listed
// one. Handles are opaque (SDL's context pointers); the list neither creates nor frees them.
// Main thread only, not locked.
#include <cstdint>
#include <vector>

namespace qorvex {

using TRenderContextHandle = void*;

class TRenderContextList {
 public:
  // Appends the handle unless it is listed already (or is null).
  void Add(TRenderContextHandle Context);
  // False when the handle is not listed, or the index is out of range.
  bool Remove(TRenderContextHandle Context);
  bool Remove(int32_t Index);
  int32_t Count() const { return static_cast<int32_t>(contexts_.size()); }
  // -1 when absent.
  int32_t IndexOf(TRenderContextHandle Context) const;
  // nullptr when the index is out of range.
  TRenderContextHandle GetContext(int32_t Index) const;
  void Clear() { contexts_.clear(); }

 private:
  std::vector<TRenderContextHandle> contexts_;
};

// The one list of this process.
TRenderContextList& RenderContextList();

}  // namespace qorvex
