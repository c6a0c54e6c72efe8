#pragma once
// Stands in for other hardware for one test: installs a capabilities record as the override of
// the current context's and removes it again.
#include "platform/gl_texture_support.h"

namespace qorvex::test {

class ScopedCapabilities {
 public:
  explicit ScopedCapabilities(TextureCapabilities capabilities) : capabilities_(capabilities) {
    OverrideTextureCapabilities(&capabilities_);
  }
  ~ScopedCapabilities() { OverrideTextureCapabilities(nullptr); }
  ScopedCapabilities(const ScopedCapabilities&) = delete;
  ScopedCapabilities& operator=(const ScopedCapabilities&) = delete;

 private:
  TextureCapabilities capabilities_;
};

}  // namespace qorvex::test
