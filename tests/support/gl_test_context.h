#pragma once
// A headless OpenGL context for tests: EGL on Mesa's surfaceless platform with a small pbuffer as
// the default frame buffer, compatibility profile, no X server needed. The context is current on
// the creating thread from construction to destruction. GL entry points come through libepoxy,
// the same way the engine reaches them.
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <memory>

namespace qorvex::test {

class GlTestContext {
 public:
  // Throws std::runtime_error when no EGL display, config, context or pbuffer can be had.
  GlTestContext(int width, int height);
  ~GlTestContext();
  GlTestContext(const GlTestContext&) = delete;
  GlTestContext& operator=(const GlTestContext&) = delete;

  int width() const { return width_; }
  int height() const { return height_; }
  // Makes this context current again (after a test released it) or releases it.
  void MakeCurrent();
  void Release();

 private:
  struct Handles;
  std::unique_ptr<Handles> handles_;
  int width_;
  int height_;
};

// Fixture: a fresh 64x64 context per test, cleared to black, identity matrices.
class GlTest : public ::testing::Test {
 protected:
  static constexpr int kWidth = 64;
  static constexpr int kHeight = 64;
  void SetUp() override;
  void TearDown() override;
  GlTestContext& context() { return *context_; }

 private:
  std::unique_ptr<GlTestContext> context_;
};

}  // namespace qorvex::test
