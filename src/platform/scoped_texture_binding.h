#pragma once
// Binds a texture to GL_TEXTURE_2D for the lifetime of the object and puts the previous binding
// back afterwards, so code that changes a texture's settings leaves the caller's bindings alone.
#include <epoxy/gl.h>

namespace qorvex {

class ScopedTextureBinding {
 public:
  explicit ScopedTextureBinding(GLuint name) {
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous_);
    glBindTexture(GL_TEXTURE_2D, name);
  }
  ~ScopedTextureBinding() { glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previous_)); }
  ScopedTextureBinding(const ScopedTextureBinding&) = delete;
  ScopedTextureBinding& operator=(const ScopedTextureBinding&) = delete;

 private:
  GLint previous_ = 0;
};

}  // namespace qorvex
