#pragma once
// Fixture of the post-filter GL tests: the render area (the process-wide iViewPortWidth x
// iViewPortHeight, restored afterwards) is the context's size, and depth testing is on with
// GL_LEQUAL, as the render window leaves it.
#include "core/engine_options.h"
#include "support/gl_test_context.h"

namespace qorvex::test {

class PostFilterGlTest : public GlTest {
 protected:
  void SetUp() override {
    GlTest::SetUp();
    savedWidth_ = iViewPortWidth;
    savedHeight_ = iViewPortHeight;
    iViewPortWidth = kWidth;
    iViewPortHeight = kHeight;
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
  }
  void TearDown() override {
    iViewPortWidth = savedWidth_;
    iViewPortHeight = savedHeight_;
    GlTest::TearDown();
  }

 private:
  int32_t savedWidth_ = 0, savedHeight_ = 0;
};

}  // namespace qorvex::test
