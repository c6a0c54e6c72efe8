// Drawing on a live context: the projection, quads, textures, invisible controls, clipping
// (nested, deep, inside a smaller viewport, against scripts that change the scissor state), and
// trees that scripts change or free while they are drawn.
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "core/texture_engine.h"
#include "gui/gui_gl_fixture.h"

namespace qorvex {
namespace {

using test::Place;
using test::Rgba;

using test::kBlack;
using test::kRed;
using test::kGreen;
using test::kBlue;
using test::kWhite;

// Draws small control trees on a live context and reads single pixels back to see what each
// control covered. A test places children under the root, colours them, calls Draw and probes just
// inside and just outside the expected edges. Untouched pixels stay black, and later siblings and
// children paint over what came before. Scripts fired during the walk may change the GL state or
// the tree itself, so several tests check the state and object counts afterwards as well as the
// picture.
class GuiRenderGl : public test::GuiGlTest {
 protected:
  // The root gets the texture list before any test places children, so that controls made later
  // share it.
  void SetUp() override {
    GuiGlTest::SetUp();
    root->TextureEngine = &skin;
  }
  // Controls point to the texture list, so the root is let go first and the list is emptied after
  // it, before the base fixture's own teardown.
  void TearDown() override {
    root.reset();
    skin.Clear();
    GuiGlTest::TearDown();
  }
  void Draw() { root->Render(0.01, 1.0); }
  // A 2 x 2 texture: red, green in the first row; blue, white in the second.
  void AddFourColours() {
    TglBitmap2D* texture = skin.AddTexture("four");
    texture->SetPicture(Picture{2, 2, PixelFormat::Rgba8,
                                {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255}});
    // Nearest filtering keeps each texel a flat block; linear filtering would blend neighbours and
    // the probes would not read pure colours.
    texture->SetFilter(GL_NEAREST, GL_NEAREST);
    texture->Upload();
  }
  // Dividing by 255 maps a byte to the 0 to 1 range that controls use. Alpha is fixed at 1,
  // whatever the given colour holds.
  static void SetColor(TDGL_Framework_GUIObject& Control, const Rgba& C) {
    Control.Color = {C.r / 255.0f, C.g / 255.0f, C.b / 255.0f, 1};
  }
  // Returns x, y, width and height as GL keeps them, with y counted from the bottom of the window.
  static std::array<GLint, 4> ScissorBox() {
    std::array<GLint, 4> Box{};
    glGetIntegerv(GL_SCISSOR_BOX, Box.data());
    return Box;
  }

  TDGL_Framework_TextureEngine skin;
};

TEST_F(GuiRenderGl, SetupOrtho2DMatricesReadBack) {
  // Dirties the model-view matrix, so the identity found below can only come from the setup call.
  glMatrixMode(GL_MODELVIEW);
  glTranslatef(3, 4, 5);
  TDGL_Framework_GUIRootComponent::SetupOrtho2D(64, 32);
  std::array<GLfloat, 16> projection{}, modelView{};
  glGetFloatv(GL_PROJECTION_MATRIX, projection.data());
  glGetFloatv(GL_MODELVIEW_MATRIX, modelView.data());
  // Column by column, this maps x to 2x/64 - 1 and y to 1 - 2y/32. The point 0, 0 lands at -1, 1,
  // the upper left, and 64, 32 at 1, -1, the lower right, so y runs downwards.
  const std::array<GLfloat, 16> expected{2.0f / 64, 0, 0, 0, 0, -2.0f / 32, 0, 0, 0, 0, 1, 0, -1, 1, 0, 1};
  for (size_t i = 0; i < 16; ++i) {
    EXPECT_FLOAT_EQ(projection[i], expected[i]) << i;
    // In a 4 x 4 matrix stored flat, indices 0, 5, 10 and 15 are the diagonal.
    EXPECT_FLOAT_EQ(modelView[i], i % 5 == 0 ? 1.0f : 0.0f) << i;
  }
  GLint mode = 0;
  glGetIntegerv(GL_MATRIX_MODE, &mode);
  EXPECT_EQ(mode, GL_MODELVIEW);
  TDGL_Framework_GUIRootComponent::SetupOrtho2D(0, 10);
  glGetFloatv(GL_PROJECTION_MATRIX, projection.data());
  EXPECT_EQ(projection[0], 1.0f) << "no projection for a zero side: identity";
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(GuiRenderGl, AQuadCoversExactlyItsAbsoluteRectangleInItsColour) {
  auto* form = Place(*root, 10, 8, 30, 30);
  SetColor(*form, kBlue);
  auto* child = Place(*form, 4, 6, 12, 10);  // absolute 14, 14 to 26, 24
  SetColor(*child, kRed);
  Draw();
  // The four corner pixels of the child: its edges 26 and 24 are exclusive, so the last column is
  // 25 and the last row 23.
  for (auto [x, y] : {std::pair{14, 14}, {25, 14}, {14, 23}, {25, 23}}) EXPECT_EQ(At(x, y), kRed) << x << "," << y;
  for (auto [x, y] : {std::pair{13, 14}, {26, 14}, {14, 13}, {14, 24}}) EXPECT_EQ(At(x, y), kBlue) << x << "," << y;
  EXPECT_EQ(At(9, 8), kBlack);
  EXPECT_EQ(At(10, 8), kBlue);
  // The form runs from 10, 8 to 40, 38, so this is the first pixel past its lower right corner.
  EXPECT_EQ(At(40, 38), kBlack);
}

// Each texel covers 8 x 8 pixels of a 16 x 16 control, so probes at 1 and 14 fall well inside
// separate texels.
TEST_F(GuiRenderGl, FourColourTextureAtTheCornersPlainAndRotated) {
  AddFourColours();
  auto* plain = Place(*root, 0, 0, 16, 16);
  auto* turned = Place(*root, 32, 0, 16, 16);
  plain->TextureName = turned->TextureName = "four";
  turned->Rotated = true;
  Draw();
  EXPECT_EQ(At(1, 1), kRed);
  EXPECT_EQ(At(14, 1), kGreen);
  EXPECT_EQ(At(1, 14), kBlue);
  EXPECT_EQ(At(14, 14), kWhite);
  // A quarter turn: the texture's top row runs down the right side.
  EXPECT_EQ(At(33, 1), kGreen);
  // White above blue on the right, green above red on the left: each corner colour has moved one
  // corner counterclockwise from the plain control.
  EXPECT_EQ(At(46, 1), kWhite);
  EXPECT_EQ(At(33, 14), kRed);
  EXPECT_EQ(At(46, 14), kBlue);
  EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
}

// The textured control comes first, so texturing is already on when the other two are drawn; each
// must turn it off to show its plain colour. One names a texture its list lacks, the other has no
// list to look in.
TEST_F(GuiRenderGl, AnUnknownTextureOrNoListDrawsUntextured) {
  AddFourColours();
  auto* textured = Place(*root, 0, 0, 8, 8);
  textured->TextureName = "four";
  auto* unknown = Place(*root, 10, 0, 8, 8);
  unknown->TextureName = "missing";
  SetColor(*unknown, kBlue);
  auto* unlisted = Place(*root, 20, 0, 8, 8);
  unlisted->TextureName = "four";
  unlisted->TextureEngine = nullptr;
  SetColor(*unlisted, kGreen);
  Draw();
  EXPECT_EQ(At(1, 1), kRed);
  EXPECT_EQ(At(15, 6), kBlue);
  EXPECT_EQ(At(25, 6), kGreen);
  // The last control drawn had no texture, and texturing stays off after the frame; in the test
  // above the last one was textured and it stays on.
  EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
}

// The script of a hidden control still runs, but its children are skipped altogether, scripts
// included. With the root hidden, the second frame adds no call, so the count stays at one.
TEST_F(GuiRenderGl, AnInvisibleControlDrawsNothingAndOnlyItsOwnBeforeRenderFires) {
  auto* hidden = Place(*root, 0, 0, 20, 20);
  SetColor(*hidden, kRed);
  hidden->Visible = false;
  hidden->EventBeforeRender = "Hidden.Before";
  auto* child = Place(*hidden, 0, 0, 10, 10);
  child->EventBeforeRender = "Child.Before";
  Draw();
  EXPECT_EQ(scope.target.Scripts(), (std::vector<std::string>{"Hidden.Before"}));
  EXPECT_EQ(At(5, 5), kBlack);
  root->Visible = false;
  Draw();
  EXPECT_EQ(scope.target.Scripts().size(), 1u) << "an invisible root draws no children";
}

TEST_F(GuiRenderGl, AClippedParentClipsItsChildAndASiblingAfterItIsNotClipped) {
  auto* clipped = Place(*root, 10, 10, 20, 20);
  clipped->Clip = true;
  SetColor(*clipped, kBlue);
  SetColor(*Place(*clipped, -5, -5, 40, 40), kRed);  // absolute 5, 5 to 45, 45
  auto* after = Place(*root, 40, 40, 10, 10);
  SetColor(*after, kGreen);
  Draw();
  EXPECT_EQ(At(10, 10), kRed);
  EXPECT_EQ(At(29, 29), kRed);
  for (auto [x, y] : {std::pair{9, 15}, {30, 15}, {15, 9}, {15, 30}}) EXPECT_EQ(At(x, y), kBlack) << x << "," << y;
  // This pixel lies outside the clip box of 10 to 30, so it turns green only if clipping ended
  // with the clipped subtree.
  EXPECT_EQ(At(45, 45), kGreen);
}

// The inner box covers 25 to 35 while the outer one ends at 30. Were the two intersected, the
// pixel at 33, 33 would stay black; it is red because the inner box takes the outer one's place.
TEST_F(GuiRenderGl, ANestedClippedChildReplacesTheRectangle) {
  auto* outer = Place(*root, 10, 10, 20, 20);
  outer->Clip = true;
  auto* inner = Place(*outer, 15, 15, 10, 10);  // absolute 25, 25 to 35, 35
  inner->Clip = true;
  SetColor(*inner, kBlue);
  SetColor(*Place(*inner, -10, -10, 30, 30), kRed);
  SetColor(*Place(*outer, 0, 0, 3, 3), kGreen);  // after the inner one: the outer box again
  Draw();
  EXPECT_EQ(At(33, 33), kRed) << "drawn outside the outer box";
  EXPECT_EQ(At(25, 25), kRed);
  for (auto [x, y] : {std::pair{24, 32}, {36, 32}, {32, 36}}) EXPECT_EQ(At(x, y), kBlack) << x << "," << y;
  // With the inner box still in force, the small green control would be cut away here.
  EXPECT_EQ(At(11, 11), kGreen);
}

struct ScissorBefore {
  const char* name;
  bool enabled;
  // In the order glScissor takes: x, y, width, height.
  std::array<GLint, 4> box;
};

class ScissorStateAfterRender : public GuiRenderGl, public ::testing::WithParamInterface<ScissorBefore> {};

TEST_P(ScissorStateAfterRender, IsAsBeforeAlsoWhenAScriptChangedItInsideTheTree) {
  const ScissorBefore& before = GetParam();
  glScissor(before.box[0], before.box[1], before.box[2], before.box[3]);
  if (before.enabled) glEnable(GL_SCISSOR_TEST);
  auto* clipped = Place(*root, 5, 5, 20, 20);
  clipped->Clip = true;
  auto* scripted = Place(*root, 30, 30, 10, 10);
  scripted->EventBeforeRender = "Scripted.Before";
  // This control follows the clipped one in the list, so its script is the last to touch the
  // scissor state before the walk ends. The walk must restore what it found at the start, not what
  // it last set.
  scope.target.actions["Scripted.Before"] = [] {
    glEnable(GL_SCISSOR_TEST);
    glScissor(1, 2, 3, 4);
  };
  Place(*clipped, 1, 1, 5, 5)->Clip = true;
  Draw();
  EXPECT_EQ(glIsEnabled(GL_SCISSOR_TEST), before.enabled ? GL_TRUE : GL_FALSE);
  EXPECT_EQ(ScissorBox(), before.box);
  clipped->Render(0, 0);  // a control drawn on its own walks its subtree alone
  EXPECT_EQ(glIsEnabled(GL_SCISSOR_TEST), before.enabled ? GL_TRUE : GL_FALSE);
  EXPECT_EQ(ScissorBox(), before.box);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

INSTANTIATE_TEST_SUITE_P(States, ScissorStateAfterRender,
                         ::testing::Values(ScissorBefore{"Off", false, {7, 8, 9, 10}},
                                           ScissorBefore{"On", true, {2, 3, 50, 40}}),
                         [](const auto& row) { return std::string(row.param.name); });

TEST_F(GuiRenderGl, TwentyNestedClippedControlsDrawWithoutGlError) {
  TDGL_Framework_GUIObject* parent = root.get();
  for (int level = 0; level < 20; ++level) {
    // Level k starts at k + 1 and has size 40 - k, so every level ends at 41. All share the lower
    // right corner, while each upper left corner moves in by one pixel.
    auto* control = Place(*parent, 1, 1, 40.0f - level, 40.0f - level);
    control->Clip = true;
    SetColor(*control, level % 2 == 0 ? kBlue : kGreen);
    parent = control;
  }
  // The deepest is at 20, 20 with size 21 x 21; its child reaches far beyond.
  SetColor(*Place(*parent, -30, -30, 100, 100), kRed);
  Draw();
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  EXPECT_EQ(At(20, 20), kRed);
  EXPECT_EQ(At(40, 40), kRed);
  EXPECT_EQ(At(19, 19), kBlue) << "the level above, uncovered";
  EXPECT_EQ(At(41, 41), kBlack);
}

// The scissor box is in window pixels from the bottom, so it must be computed from the viewport's
// height: 32 - 4 - 8 = 20 is the lower edge. Using the 64-pixel frame height would put it at 52.
TEST_F(GuiRenderGl, ARootInASmallViewportClipsToTheControlsRectangleThere) {
  glViewport(0, 0, 32, 32);
  TDGL_Framework_GUIRootComponent::SetupOrtho2D(32, 32);
  auto* clipped = Place(*root, 4, 4, 8, 8);
  clipped->Clip = true;
  SetColor(*Place(*clipped, -4, -4, 16, 16), kRed);
  Draw();
  // GUI rows 4..11 of a 32-pixel viewport at the bottom are frame rows 20..27.
  EXPECT_EQ(test::ReadFramePixel(4, 20), kRed);
  EXPECT_EQ(test::ReadFramePixel(11, 27), kRed);
  for (auto [x, y] : {std::pair{3, 24}, {12, 24}, {6, 19}, {6, 28}}) {
    EXPECT_EQ(test::ReadFramePixel(x, y), kBlack) << x << "," << y;
  }
}

// The root's child list grows from 1 to 21 while it is being walked, and the new entries still get
// their turn: one call for the first control and twenty for the added ones. The last starts at x =
// 38, so 39, 41 is its lower right pixel.
TEST_F(GuiRenderGl, ABeforeRenderScriptAddingChildrenMidWalkDrawsThem) {
  auto* first = Place(*root, 0, 0, 4, 4);
  first->EventBeforeRender = "First.Before";
  scope.target.actions["First.Before"] = [&] {
    for (int i = 0; i < 20; ++i) {
      auto* added = Place(*root, 2.0f * i, 40, 2, 2);
      SetColor(*added, kRed);
      added->EventBeforeRender = "Added.Before";
    }
  };
  Draw();
  EXPECT_EQ(scope.target.Scripts().size(), 21u);
  EXPECT_EQ(At(39, 41), kRed);
  EXPECT_EQ(root->Children.Count(), 21);
}

// Dropping the root inside a script only queues it: nothing is destroyed during the walk, and the
// second button's script no longer runs. The flush reports one freed object, the root, while the
// counter reaches 3 for the form and its two buttons.
TEST_F(GuiRenderGl, AScriptFreeingTheRootWhileItIsDrawnEndsTheFrameSafely) {
  auto* form = Place(*root, 0, 0, 20, 20, &scope.destroyed);
  Place(*form, 0, 0, 5, 5, &scope.destroyed)->EventBeforeRender = "Button.Before";
  Place(*form, 5, 5, 5, 5, &scope.destroyed)->EventBeforeRender = "Other.Before";
  scope.target.actions["Button.Before"] = [&] { root.reset(); };
  // A plain pointer is kept for the call because the owning one is emptied halfway through it.
  TDGL_Framework_GUIRootComponent* drawn = root.get();
  drawn->Render(0, 0);
  EXPECT_EQ(scope.target.Scripts(), (std::vector<std::string>{"Button.Before"}));
  EXPECT_EQ(scope.destroyed, 0);
  EXPECT_EQ(FlushFreedGuiObjects(), 1u);
  EXPECT_EQ(scope.destroyed, 3);
}

// Each value serves as a position and as a size, on nested clipped controls. A scissor box with a
// negative width or height would raise a GL error, so conversion to integers must not produce one.
TEST_F(GuiRenderGl, NanInfiniteAndHugeGeometryDrawWithoutGlError) {
  const float inf = std::numeric_limits<float>::infinity();
  for (const float value : {std::nanf(""), inf, -inf, 1e30f, -1e30f}) {
    auto* control = Place(*root, value, 0, 10, value);
    control->Clip = true;
    auto* child = Place(*control, 0, value, value, 10);
    child->Clip = true;
  }
  glEnable(GL_SCISSOR_TEST);
  Draw();
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  EXPECT_EQ(ScissorBox(), (std::array<GLint, 4>{0, 0, 64, 64}));
}

}  // namespace
}  // namespace qorvex
