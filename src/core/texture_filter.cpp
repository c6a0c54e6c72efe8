#include "core/texture_filter.h"

namespace qorvex {

TTextureFilter TextureFilter;

}  // namespace qorvex
