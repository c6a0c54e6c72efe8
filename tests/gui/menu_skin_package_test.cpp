// The shipped menu skin "GUIMenu.qtp" and the tool that generates it: where the build puts it,
// the textures it lists and their sizes, the skins' shared alpha and distinct colours, every skin
// part painted, readable button text, repeatable output and the tool's exit codes.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "core/texture_pool_entry.h"
#include "gui/button.h"
#include "gui/menu_skin_fixture.h"
#include "gui/menu_skin_parts.h"
#include "gui/text_contrast.h"
#include "platform/picture.h"
#include "support/temp_dir.h"
#include "support/tool_run.h"

namespace qorvex {
namespace {

// The order of the entries in the table below counts as much as their names, because the names are
// compared with the pool's list as one ordered vector.
struct ShippedTexture {
  const char* Name;
  int Width, Height;
};

constexpr ShippedTexture kTextures[] = {
    {"skin1", 256, 256},          {"skin2", 256, 256},         {"skin3", 256, 256},
    {"skin4", 256, 256},          {"cursor", 32, 32},          {"animBack", 256, 256},
    {"background1", 512, 512},    {"background2", 512, 512},   {"Qorvex-Logo", 128, 64},
    {"credits_opengl", 128, 128}, {"credits_fmod", 128, 128},  {"FMod-Logo", 1024, 128},
    {"no_levelpreview", 256, 256}, {"no_levelnotfound", 256, 256},
};

class MenuSkinPackageTest : public testing::Test {
 protected:
  // A fatal assertion in SetUp makes GoogleTest skip the test body, so no test goes on to load
  // pictures from a package that did not open.
  void SetUp() override { ASSERT_TRUE(pool.OpenFile(test::ShippedSkinPath())) << test::ShippedSkinPath(); }
  // Decodes the texture again on each call and returns it by value, so a test may keep several
  // pictures side by side, as the comparison of the skins does.
  Picture Load(const std::string& Name) const {
    Picture Decoded;
    pool.LoadPicture(Decoded, Name);
    return Decoded;
  }
  TLevel_TexturePoolEntry pool;
};

TEST_F(MenuSkinPackageTest, OpensAsGuiMenuListingTheFourteenTexturesAtTheirSizes) {
  EXPECT_EQ(pool.PoolName, "GUIMenu");
  std::vector<std::string> Expected;
  for (const ShippedTexture& Texture : kTextures) Expected.emplace_back(Texture.Name);
  // Compares whole vectors, so a missing, extra, renamed or reordered texture fails here, before
  // the sizes are looked at one by one.
  EXPECT_EQ(pool.TextureNames, Expected);
  for (const ShippedTexture& Texture : kTextures) {
    SCOPED_TRACE(Texture.Name);
    const Picture Decoded = Load(Texture.Name);
    EXPECT_EQ(Decoded.width, Texture.Width);
    EXPECT_EQ(Decoded.height, Texture.Height);
  }
}

TEST_F(MenuSkinPackageTest, SkinsShareTheirAlphaAndDifferInColour) {
  std::vector<Picture> Skins;
  for (const std::string_view Name : kSkinTextureNames) Skins.push_back(Load(std::string(Name)));
  for (const Picture& Skin : Skins) ASSERT_EQ(Skin.format, PixelFormat::Rgba8);
  for (size_t A = 0; A < Skins.size(); ++A) {
    // B starts one after A, so each pair of skins is compared once and no skin is compared with
    // itself.
    for (size_t B = A + 1; B < Skins.size(); ++B) {
      SCOPED_TRACE(testing::Message() << "skins " << A + 1 << " and " << B + 1);
      size_t AlphaDifferences = 0, ColourDifferences = 0;
      // Steps one RGBA texel at a time, with alpha in the fourth byte. The index comes from skin A
      // alone, so both skins must have the same size, which the size test above checks.
      for (size_t Byte = 0; Byte < Skins[A].pixels.size(); Byte += 4) {
        if (Skins[A].pixels[Byte + 3] != Skins[B].pixels[Byte + 3]) ++AlphaDifferences;
        // The colour of a fully transparent texel is not seen, so it must not count as a
        // difference between skins. Its alpha has already been compared by then.
        if (Skins[A].pixels[Byte + 3] == 0) continue;
        for (size_t Channel = 0; Channel < 3; ++Channel) {
          if (Skins[A].pixels[Byte + Channel] != Skins[B].pixels[Byte + Channel]) {
            ++ColourDifferences;
            // Leaves after the first differing channel, so the count is of texels and not of
            // channels.
            break;
          }
        }
      }
      EXPECT_EQ(AlphaDifferences, 0u);
      // A skin has 256 x 256 = 65536 texels, so the limit asks for a bit more than 1.5 percent of
      // them to differ visibly. A few stray texels are not enough.
      EXPECT_GT(ColourDifferences, 1000u);
    }
  }
}

TEST_F(MenuSkinPackageTest, EveryPartOfSkin1AndTheUncheckedBoxIsPainted) {
  const Picture Skin = Load("skin1");
  ASSERT_EQ(Skin.format, PixelFormat::Rgba8);
  std::vector<TGuiTexCoords> Rects(std::begin(kSkinParts), std::end(kSkinParts));
  // The unchecked box is not among the skin parts, so it is added by hand. It comes last, so the
  // highest index in a failure trace means this rectangle.
  Rects.push_back(kCheckBoxUncheckedRect);
  for (size_t Index = 0; Index < Rects.size(); ++Index) {
    SCOPED_TRACE(Index);
    const TGuiTexCoords& Rect = Rects[Index];
    // The texels wholly inside the rectangle.
    const int Left = static_cast<int>(std::ceil(Rect.S1 * Skin.width));
    // Starts round up and ends round down, and the end is exclusive. In a skin 256 wide, 0.1 to
    // 0.2 spans 25.6 to 51.2, which gives columns 26 to 50.
    const int Right = static_cast<int>(std::floor(Rect.S2 * Skin.width));
    const int Top = static_cast<int>(std::ceil(Rect.T1 * Skin.height));
    const int Bottom = static_cast<int>(std::floor(Rect.T2 * Skin.height));
    // An empty or reversed rectangle would skip the loops below and pass with a count of zero, so
    // it has to fail here.
    ASSERT_LT(Left, Right);
    ASSERT_LT(Top, Bottom);
    int Transparent = 0;
    for (int Y = Top; Y < Bottom; ++Y) {
      for (int X = Left; X < Right; ++X) {
        // Looks at the alpha byte only. A half-transparent texel still counts as painted; just an
        // alpha of 0 is a hole.
        if (Skin.pixels[static_cast<size_t>((Y * Skin.width + X) * 4 + 3)] == 0) ++Transparent;
      }
    }
    EXPECT_EQ(Transparent, 0);
  }
}

// A button's text stays readable (4.5:1) on its face in every skin, lit as hovered or pressed.
TEST_F(MenuSkinPackageTest, ButtonTextContrastsWithTheFaceInEveryState) {
  // Made without a parent and never drawn: the test needs only the default colours that a new
  // button carries.
  const TDGL_Framework_Button Button(nullptr);
  const TVec4f Text = Button.EnabledTextColor;
  const double TextLuminance = test::RelativeLuminance(Text.x, Text.y, Text.z);
  const test::TexelBox Face = test::TexelsOf(kSkinParts[kSkinPartFace], test::kFixtureSkinSize);
  for (const std::string_view Name : kSkinTextureNames) {
    const Picture Skin = Load(std::string(Name));
    ASSERT_EQ(Skin.format, PixelFormat::Rgba8);
    for (const TVec4f& State : {Button.HoverColor, Button.DownColor}) {
      const std::array<double, 3> Tint = {State.x, State.y, State.z};
      // Black on white reaches a contrast of 21 to 1, so 100 lies above what the first texel can
      // give and is replaced by it.
      double Lowest = 100;
      for (int Y = Face.Top; Y < Face.Bottom; ++Y) {
        for (int X = Face.Left; X < Face.Right; ++X) {
          const auto Channel = [&](size_t Index) {
            // Scales the byte to 0..1 and multiplies it by the state's colour, channel by channel.
            // A byte of 204 under a tint of 0.5 gives 0.8 * 0.5 = 0.4.
            return Skin.pixels[static_cast<size_t>((Y * Skin.width + X) * 4) + Index] / 255.0 * Tint[Index];
          };
          Lowest = std::min(Lowest, test::ContrastRatio(TextLuminance, test::RelativeLuminance(Channel(0), Channel(1), Channel(2))));
        }
      }
      // The worst single texel of the face decides, since an average could hide a spot where the
      // text fades.
      EXPECT_GE(Lowest, 4.5) << Name << " in the state coloured " << State.x;
    }
  }
}

// The largest difference of one channel between neighbouring pixels: across the picture's wrap
// edge (the last column against the first, or the last row against the first), or inside it.
struct Steps {
  int AcrossWrap = 0, Inside = 0;
};
// Walks every line along the chosen axis, comparing each pixel with the next one, and keeps the
// largest step per kind. In a picture of one flat colour both results stay 0.
Steps NeighbourSteps(const Picture& Decoded, bool Horizontal) {
  const size_t Channels = Decoded.format == PixelFormat::Rgba8 ? 4 : 3;
  const auto Value = [&](int X, int Y, size_t Channel) {
    // Returns int, so the difference of two values may be negative before std::abs takes it.
    return static_cast<int>(Decoded.pixels[(static_cast<size_t>(Y) * Decoded.width + X) * Channels + Channel]);
  };
  Steps Found;
  const int Along = Horizontal ? Decoded.width : Decoded.height;
  const int Across = Horizontal ? Decoded.height : Decoded.width;
  for (int Line = 0; Line < Across; ++Line) {
    for (int At = 0; At < Along; ++At) {
      // The last pixel's neighbour is the first: with 256 pixels, At 255 gives Next 0. Next is 0
      // in no other case for longer lines, so it also tells the wrap step from the inner ones.
      const int Next = (At + 1) % Along;
      for (size_t Channel = 0; Channel < Channels; ++Channel) {
        const int Step = Horizontal ? std::abs(Value(At, Line, Channel) - Value(Next, Line, Channel))
                                    : std::abs(Value(Line, At, Channel) - Value(Line, Next, Channel));
        int& Largest = Next == 0 ? Found.AcrossWrap : Found.Inside;
        Largest = std::max(Largest, Step);
      }
    }
  }
  return Found;
}

TEST_F(MenuSkinPackageTest, SkinEdgesAgreeWithWhatWrapsOntoThem) {
  // Frame pieces at the texture's edges are filtered with wrapping: the outermost rows and
  // columns must equal the ones across the wrap.
  for (const std::string_view Name : kSkinTextureNames) {
    SCOPED_TRACE(Name);
    const Picture Skin = Load(std::string(Name));
    // The same last index serves rows and columns, so the loop relies on the skin being square:
    // 255 for 256 x 256.
    const int Last = Skin.width - 1;
    for (int At = 0; At < Skin.width; ++At) {
      for (size_t Channel = 0; Channel < 4; ++Channel) {
        const auto Texel = [&Skin, Channel](int X, int Y) {
          return Skin.pixels[(static_cast<size_t>(Y) * Skin.width + X) * 4 + Channel];
        };
        ASSERT_EQ(Texel(At, 0), Texel(At, Last)) << At;
        ASSERT_EQ(Texel(0, At), Texel(Last, At)) << At;
      }
    }
  }
}

TEST_F(MenuSkinPackageTest, CloudsTileBothWaysAndTheSoundBannerSideways) {
  for (const bool Horizontal : {true, false}) {
    const Steps Clouds = NeighbourSteps(Load("animBack"), Horizontal);
    // The seam may be as rough as the roughest step inside the picture but no rougher, so it does
    // not stand out when the texture repeats.
    EXPECT_LE(Clouds.AcrossWrap, Clouds.Inside) << Horizontal;
  }
  const Steps Banner = NeighbourSteps(Load("FMod-Logo"), true);
  EXPECT_LE(Banner.AcrossWrap, Banner.Inside);
}

TEST_F(MenuSkinPackageTest, CursorTipIsAtTheTopLeftOnBlack) {
  const Picture Cursor = Load("cursor");
  const auto Red = [&Cursor](int X, int Y) {
    const size_t Channels = Cursor.format == PixelFormat::Rgba8 ? 4 : 3;
    return Cursor.pixels[(static_cast<size_t>(Y) * Cursor.width + X) * Channels];
  };
  EXPECT_GT(Red(1, 2), 200);
  EXPECT_EQ(Red(31, 0), 0);
  EXPECT_EQ(Red(0, 31), 0);
  EXPECT_EQ(Red(31, 31), 0);
}

TEST(MenuSkinToolTest, TwoRunsWriteTheSameBytes) {
  // The tool runs get Scratch as their directory, which keeps anything left there out of the file
  // count taken in Dir at the end.
  test::TempDir Dir, Scratch;
  const std::string First = (Dir.path() / "First.qtp").string();
  const std::string Second = (Dir.path() / "Second.qtp").string();
  for (const std::string& Target : {First, Second}) {
    const test::ToolResult Run = test::RunTool("make_menu_skin", {Target}, Scratch);
    ASSERT_EQ(Run.exitCode, 0) << Run.err;
    EXPECT_EQ(Run.err, "");
  }
  const std::string Bytes = test::ReadFileBytes(First);
  // Two empty or cut-off files could also be equal, so the size is checked before the comparisons
  // mean anything.
  EXPECT_GT(Bytes.size(), 100000u);
  EXPECT_EQ(Bytes, test::ReadFileBytes(Second));
  // Ties the shipped package to the tool: when the generator's output changes, the shipped file
  // has to be made again.
  EXPECT_EQ(Bytes, test::ReadFileBytes(test::ShippedSkinPath()));
  // Only the targets are left: the working files are gone.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Dir.path()), {}), 2);
}

TEST(MenuSkinToolTest, ExitCodesTellWrongArgumentsFromFailures) {
  test::TempDir Dir;
  const test::ToolResult NoArgument = test::RunTool("make_menu_skin", {}, Dir);
  EXPECT_EQ(NoArgument.exitCode, 2);
  EXPECT_NE(NoArgument.err, "");
  EXPECT_EQ(test::RunTool("make_menu_skin", {"a.qtp", "b.qtp"}, Dir).exitCode, 2);
  // The folder "missing" is never created, so the argument is well formed but the target cannot be
  // written. That must give 1, not the 2 of a wrong call.
  const test::ToolResult Unwritable =
      test::RunTool("make_menu_skin", {(Dir.path() / "missing" / "GUIMenu.qtp").string()}, Dir);
  EXPECT_EQ(Unwritable.exitCode, 1);
  // Needed before the next check: for an empty string, find returns npos and size() - 1 wraps
  // round to the same value, so the comparison would hold.
  ASSERT_FALSE(Unwritable.err.empty());
  // The first line break is also the last character, so the message is exactly one line.
  EXPECT_EQ(Unwritable.err.find('\n'), Unwritable.err.size() - 1) << Unwritable.err;
}

}  // namespace
}  // namespace qorvex
