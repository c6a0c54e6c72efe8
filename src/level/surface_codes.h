#pragma once
// The byte codes a surface record stores for OpenGL enums: blend factors and texture-coordinate
// generation modes.
#include <epoxy/gl.h>

#include <cstdint>

namespace qorvex {

// 0 GL_ZERO, 1 GL_ONE, 2 GL_SRC_COLOR ... 10 GL_SRC_ALPHA_SATURATE; any other code GL_ONE.
GLenum BlendFactorToGL(uint8_t Code);
// 0 GL_EYE_LINEAR, 1 GL_OBJECT_LINEAR, 2 and above GL_SPHERE_MAP.
GLenum TexGenModeToGL(uint8_t Code);

}  // namespace qorvex
