#include "core/texture_pool_layout.h"

namespace qorvex {

std::pair<std::string, std::string> SplitSubTexture(const std::string& name) {
  const size_t at = name.find(kSubTextureSeparator);
  return {name.substr(0, at), name.substr(at + kSubTextureSeparator.size())};
}

}  // namespace qorvex
