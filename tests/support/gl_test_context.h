#pragma once
// The headless OpenGL context (platform/headless_gl_context.h) as the tests use it, and a fixture
// that gives each test a fresh one.
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <memory>

#include "platform/headless_gl_context.h"

namespace qorvex::test {

class GlTestContext {
 public:
  // Throws std::runtime_error when no EGL display, config, context or pbuffer can be had.
  GlTestContext(int width, int height) : context_(width, height) {}

  int width() const { return context_.Width(); }
  int height() const { return context_.Height(); }
  // Makes this context current again (after a test released it) or releases it.
  void MakeCurrent() { context_.MakeCurrent(); }
  void Release() { context_.Release(); }

 private:
  THeadlessGLContext context_;
};

// Fixture: a fresh 64x64 context per test, cleared to black, identity matrices.
class GlTest : public ::testing::Test {
 protected:
  static constexpr int kWidth = 64;
  static constexpr int kHeight = 64;
  void SetUp() override;
  void TearDown() override;
  GlTestContext& context() { return *context_; }
  // Projection in window pixels: x and y from the lower left corner, z in -1..1.
  static void UsePixelProjection();

 private:
  std::unique_ptr<GlTestContext> context_;
};

}  // namespace qorvex::test
