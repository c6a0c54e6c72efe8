// TQ3Player with skins on the headless context: the demo model "Monkey" as the build ships it,
// drawn from the side, and the choice of skin.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "engine/md3_writer.h"
#include "engine/q3_player.h"
#include "model_fixture.h"
#include "support/gl_pixels.h"
#include "support/gl_test_context.h"
#include "support/temp_dir.h"

namespace qorvex {
namespace {

using test::Rgba;

// Looks through the first TagCount() entries of Tags, and the first match wins. The tests use the
// index for Attached as well. A missing name gives -1, so callers check for >= 0 before they cast
// it to size_t.
int TagIndex(const TMD3Model& model, const std::string& name) {
  for (int i = 0; i < model.TagCount(); ++i) {
    if (model.Tags[static_cast<size_t>(i)].Name == name) return i;
  }
  return -1;
}

class MonkeyGl : public test::GlTest {
 protected:
  // The base SetUp goes first because loading skins creates textures, which needs the GL context.
  // A failed ASSERT here makes gtest skip the test body, so the tests can rely on a loaded player.
  void SetUp() override {
    test::GlTest::SetUp();
    ASSERT_TRUE(player.LoadFromPackage(test::DemoModelPath(), "default"));
  }
  TQ3Player player;
};

TEST_F(MonkeyGl, LoadsThreeTexturedPartsOnTheirTags) {
  for (TMD3Model* part : {player.Lower.get(), player.Upper.get(), player.Head.get()}) {
    ASSERT_FALSE(part->IsEmpty());
    for (const TMD3Surface& surface : part->Surfaces) EXPECT_TRUE(surface.Textured) << surface.Name;
  }
  ASSERT_GE(TagIndex(*player.Lower, "tag_torso"), 0);
  ASSERT_GE(TagIndex(*player.Upper, "tag_head"), 0);
  EXPECT_GE(TagIndex(*player.Upper, "tag_weapon"), 0);
  // The ASSERTs above guard this index: a -1 cast to size_t would reach far outside Attached.
  EXPECT_EQ(player.Lower->Attached[static_cast<size_t>(TagIndex(*player.Lower, "tag_torso"))], player.Upper.get());
  EXPECT_EQ(player.Upper->Attached[static_cast<size_t>(TagIndex(*player.Upper, "tag_head"))], player.Head.get());
  EXPECT_EQ(player.Skins, std::vector<std::string>{"default"});
  EXPECT_EQ(player.TorsoAnimation, kAnimTorsoStand);
  EXPECT_EQ(player.LegsAnimation, kAnimLegsWalk);
  EXPECT_GT(player.Lower->Fps, 0);
  EXPECT_GT(player.Upper->Fps, 0);
  // Strictly less, so that the walk has at least two frames; with one frame the minimum and
  // maximum checks below would prove nothing.
  EXPECT_LT(player.Lower->FirstFrame, player.Lower->LastFrame);

  // Walking steps through the legs frames.
  std::vector<int32_t> seen;
  // Render gets times rising from 0.2 to 4.0. The steps must be fine enough, and the span long
  // enough, for both end frames to turn up among the 20 samples.
  for (int step = 1; step <= 20; ++step) {
    player.Render(step * 0.2);
    seen.push_back(player.Lower->CurrentFrame);
  }
  EXPECT_EQ(*std::min_element(seen.begin(), seen.end()), player.Lower->FirstFrame);
  EXPECT_EQ(*std::max_element(seen.begin(), seen.end()), player.Lower->LastFrame);
}

TEST_F(MonkeyGl, FromTheSideLegsTorsoAndHeadStandOnEachOther) {
  // Model units, z up on the screen, looking along the model's y axis.
  glMatrixMode(GL_PROJECTION);
  // glOrtho and glRotatef multiply the current matrix, so the picture relies on both matrices
  // being identity when the test begins.
  glOrtho(-40, 40, -40, 40, -100, 100);
  glMatrixMode(GL_MODELVIEW);
  // Turning by -90 degrees about x sends the model's +z to the screen's +y and its +y to -z, into
  // the screen.
  glRotatef(-90, 1, 0, 0);
  player.Render(0.0);

  // The parts' texture colours, as the content builder makes them.
  const Rgba parts[] = {{60, 80, 170, 255}, {200, 60, 40, 255}, {150, 100, 60, 255}};
  // Picks the part with the smallest squared colour distance, or -1 when none is nearer than 60 *
  // 60 * 3 = 10800. For example (190, 70, 50) is 31400 from the legs, 300 from the torso and 2600
  // from the head, so it gives 1.
  const auto classify = [&](const Rgba& pixel) {
    int best = -1, bestDistance = 60 * 60 * 3;
    for (int i = 0; i < 3; ++i) {
      const int dr = pixel.r - parts[i].r, dg = pixel.g - parts[i].g, db = pixel.b - parts[i].b;
      if (dr * dr + dg * dg + db * db < bestDistance) {
        bestDistance = dr * dr + dg * dg + db * db;
        best = i;
      }
    }
    return best;
  };
  // The column through the figure's middle, from the bottom up: legs, then torso, then head.
  std::vector<int> order;
  int lowest = -1, highest = -1;
  for (int y = 0; y < kHeight; ++y) {
    const Rgba pixel = test::ReadFramePixel(kWidth / 2, y);
    // Black is background and must not count for lowest and highest. It would match no part
    // anyway: the nearest colour, the head's, is 36100 away.
    if (pixel.r + pixel.g + pixel.b == 0) continue;
    if (lowest < 0) lowest = y;
    highest = y;
    const int part = classify(pixel);
    // Only a change of part is recorded, so a run of rows gives one entry. A part that shows up
    // again above another one adds a further entry and fails the comparison.
    if (part >= 0 && (order.empty() || order.back() != part)) order.push_back(part);
  }
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2}));
  // Feet at z = -24, the head's top at +32: 0.8 pixels per unit from z = -40.
  EXPECT_NEAR(lowest, 12.8, 1.5);
  // (32 + 40) * 0.8 = 57.6, and likewise (-24 + 40) * 0.8 = 12.8 for the feet; the tolerance takes
  // up the rounding to whole rows.
  EXPECT_NEAR(highest, 57.6, 1.5);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(MonkeyGl, TextureQualityScalesTheSkins) {
  const int fullWidth = player.Lower->Surfaces[0].Texture->Width();
  TQ3Player small;
  // Set before the load, so the textures are already made at the lower quality.
  small.SetTextureQuality(0.5f);
  ASSERT_TRUE(small.LoadFromPackage(test::DemoModelPath(), "default"));
  EXPECT_LT(small.Lower->Surfaces[0].Texture->Width(), fullWidth);
}

class Q3PlayerSkinsGl : public test::GlTest {
 protected:
  // Three one-surface parts; skins "default" (green) and "red" (red).
  std::string SkinnedPackage() {
    std::vector<TModelPackageFile> files;
    for (const char* part : {"lower", "upper", "head"}) {
      TMD3Mesh mesh;
      mesh.Surfaces = {test::RectSurface(part, {{0, 0, 1, 1}})};
      files.push_back({"model", std::string(part) + ".md3", WriteMD3(mesh)});
      for (const char* skin : {"default", "red"}) {
        // The skins name "models/red.tga" while the package holds the texture as "red.tga" in the
        // folder "skins", so the colours come out right only if the loader finds it by its bare
        // file name.
        files.push_back({"skins", std::string(part) + "_" + skin + ".skin",
                         WriteSkinFile({{part, std::string("models/") + skin + ".tga"}})});
      }
    }
    files.push_back({"skins", "default.tga", test::SolidTga(0, 200, 0)});
    files.push_back({"skins", "red.tga", test::SolidTga(200, 0, 0)});
    const std::string path = folder.file("skinned.qMd");
    SaveModelPackage(path, files);
    return path;
  }

  static Rgba SkinColour(const TMD3Model& part) {
    // A surface without a texture gives a default colour to compare instead of a null dereference.
    if (!part.Surfaces[0].Texture) return {};
    return test::ReadTexture(part.Surfaces[0].Texture->ID()).At(1, 1);
  }

  test::TempDir folder;
};

TEST_F(Q3PlayerSkinsGl, UnknownSkinFallsBackToTheFirstListed) {
  TQ3Player player;
  ASSERT_TRUE(player.LoadFromPackage(SkinnedPackage(), "blue"));
  EXPECT_EQ(player.Skins, (std::vector<std::string>{"default", "red"}));
  for (TMD3Model* part : {player.Lower.get(), player.Upper.get(), player.Head.get()}) {
    EXPECT_EQ(SkinColour(*part), (Rgba{0, 200, 0, 255}));
  }
}

TEST_F(Q3PlayerSkinsGl, ListedSkinLoadsWhateverItsCase) {
  TQ3Player player;
  ASSERT_TRUE(player.LoadFromPackage(SkinnedPackage(), "RED"));
  for (TMD3Model* part : {player.Lower.get(), player.Upper.get(), player.Head.get()}) {
    EXPECT_EQ(SkinColour(*part), (Rgba{200, 0, 0, 255}));
  }
  // Loading again replaces the skin textures.
  ASSERT_TRUE(player.LoadFromPackage(SkinnedPackage(), "default"));
  // The red texture must be gone: adding the green one to it would make the count 2.
  EXPECT_EQ(player.Head->Textures.Count(), 1);
  EXPECT_EQ(SkinColour(*player.Head), (Rgba{0, 200, 0, 255}));
}

}  // namespace
}  // namespace qorvex
