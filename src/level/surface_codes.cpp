/*
 * Turns stored byte codes into OpenGL enums by indexing constant tables, with a fixed fallback for
 * codes past the end.
 */
#include "level/surface_codes.h"

#include <array>

namespace qorvex {

namespace {

// An entry's position is its stored code, so reordering would change how existing records draw.
constexpr std::array<GLenum, 11> kBlendFactors = {
    GL_ZERO,      GL_ONE,           GL_SRC_COLOR,         GL_ONE_MINUS_SRC_COLOR,
    GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_DST_ALPHA,   GL_ONE_MINUS_DST_ALPHA,
    GL_DST_COLOR, GL_ONE_MINUS_DST_COLOR, GL_SRC_ALPHA_SATURATE};

constexpr std::array<GLenum, 3> kTexGenModes = {GL_EYE_LINEAR, GL_OBJECT_LINEAR, GL_SPHERE_MAP};

}  // namespace

GLenum BlendFactorToGL(uint8_t Code) {
  return Code < kBlendFactors.size() ? kBlendFactors[Code] : GL_ONE;
}

GLenum TexGenModeToGL(uint8_t Code) {
  return Code < kTexGenModes.size() ? kTexGenModes[Code] : GL_SPHERE_MAP;
}

}  // namespace qorvex
