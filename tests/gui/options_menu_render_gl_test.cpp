// The Render page of the options window in the menu manager, driven through the menus root:
// the switches with their sounds and log lines, the quality bars, the anisotropic rows from the
// hardware's maximum and the post-effect rows.
#include "gui/options_pages_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "core/engine_options.h"
#include "core/language_texts.h"
#include "gui/check_box.h"
#include "gui/list_view.h"
#include "gui/options_menu.h"
#include "gui/options_menu_render.h"
#include "gui/scroll_bar.h"
#include "support/scoped_capabilities.h"

namespace qorvex {
namespace {

using TRender = TMenuManager_OptionsMenu_Render;
using TOptions = TMenuManager_OptionsMenu;

// Tests that only read or refresh the page call StartMenus, while those that click call
// ShowRender, which also lays the menus out, opens the options window and clicks the Render tab.
// From there a test goes one of two ways: it changes a control and checks EngineOptions, the sound
// and the log, or it changes EngineOptions, calls RefreshRender and checks the controls.
// EngineOptions is global state, so a test sets the values it depends on itself.
class OptionsRenderTest : public test::OptionsPagesTest {
 protected:
  TRender& render() const { return *manager->OptionsMenu->RenderPage; }
  void ShowRender() { ShowTab(TOptions::kRenderTab); }
  // The captions of List's rows.
  static std::vector<std::string> Captions(const TDGL_Framework_ListView& List) {
    std::vector<std::string> Rows;
    // GetItem gives nullptr for a row past the end, so the loop has to stay below GetItemCount
    // before it dereferences.
    for (int32_t Row = 0; Row < List.GetItemCount(); ++Row) Rows.push_back(List.GetItem(Row)->Caption);
    return Rows;
  }
  // The context's capabilities with that maximum anisotropy.
  static TextureCapabilities MaxAnisotropy(float Maximum) {
    // Starts from what the context reports and replaces one field, so the other capabilities stay
    // those of the real context.
    TextureCapabilities Capabilities = CurrentTextureCapabilities();
    Capabilities.maxAnisotropy = Maximum;
    return Capabilities;
  }
};

TEST_F(OptionsRenderTest, LayoutAsBuilt) {
  StartMenus();
  const TRender& Page = render();
  const TDGL_Framework_GUIObject* Root = manager->OptionsMenu->PageRoots[TOptions::kRenderTab];
  // The boxes stand 21 apart, from 10 to 10 + 4 * 21 = 94. The order of both tables is the index
  // order of Boxes and BoxLabels.
  const std::vector<float> BoxTops = {10, 31, 52, 73, 94};
  const std::vector<std::string> BoxLabels = {"Compressed textures", "Use Shaders", "High Quality Reflection",
                                              "Reflect players", "Render gras"};
  for (size_t Box = 0; Box < BoxTops.size(); ++Box) {
    SCOPED_TRACE(Box);
    EXPECT_EQ(Page.Boxes[Box]->Parent(), Root);
    EXPECT_EQ(Page.Boxes[Box]->Left, 230);
    EXPECT_EQ(Page.Boxes[Box]->Top, BoxTops[Box]);
    EXPECT_EQ(Page.Boxes[Box]->Width, 20);
    EXPECT_EQ(Page.BoxLabels[Box]->Caption, BoxLabels[Box]);
    EXPECT_EQ(Page.BoxLabels[Box]->Left, 10);
    EXPECT_EQ(Page.BoxLabels[Box]->Top, BoxTops[Box]);
  }
  const std::vector<float> BarTops = {129, 150, 171, 192};
  const std::vector<std::string> BarLabels = {"Texture quality", "Light map quality", "Picture quality",
                                              "Player model quality"};
  for (size_t Bar = 0; Bar < BarTops.size(); ++Bar) {
    SCOPED_TRACE(Bar);
    const TDGL_Framework_ScrollBar& Made = *Page.QualityBars[Bar];
    EXPECT_EQ(Made.Top, BarTops[Bar]);
    EXPECT_EQ(Made.Left, 230);
    EXPECT_EQ(Made.Width, 200);
    EXPECT_EQ(Made.Height, 18);
    // A bar shows its position plus 5 as a percentage, so 0 to 95 covers 5% to 100% and a quality
    // can't reach zero.
    EXPECT_EQ(Made.Max, 95);
    // Tags count from 1 while the array counts from 0: the bar at index 0 carries tag 1, the last
    // one tag 4.
    EXPECT_EQ(Made.Tag, static_cast<int32_t>(Bar) + 1);
    EXPECT_FALSE(Made.Vertical);
    EXPECT_EQ(Page.QualityLabels[Bar]->Caption, BarLabels[Bar]);
  }
  EXPECT_EQ(Page.AnisotropicList->Left, 230);
  EXPECT_EQ(Page.AnisotropicList->Top, 227);
  EXPECT_EQ(Page.AnisotropicList->Columns().size(), 1u);
  EXPECT_EQ(Page.PostSceneLabel->Top, 248);
  EXPECT_EQ(Page.PostSceneList->Left, 370);
  // The order matters beyond the captions, because the row number is itself the filter type handed
  // to the engine: "Night-vision" is row 5 and sets type 5.
  EXPECT_EQ(Captions(*Page.PostSceneList), (std::vector<std::string>{"None", "Grayscale", "Negative", "Disort",
                                                                       "Noise", "Night-vision", "Blur"}));
  const TVec4f Blue{166.0f / 255, 202.0f / 255, 240.0f / 255, 1};
  EXPECT_EQ(Page.Dividers[0]->Left, 215);
  EXPECT_EQ(Page.Dividers[0]->Height, 320);
  EXPECT_EQ(Page.Dividers[1]->Top, 119);
  EXPECT_EQ(Page.Dividers[2]->Top, 217);
  EXPECT_EQ(Page.Dividers[2]->Width, 596);
  for (const TDGL_Framework_Label* Line : Page.Dividers) EXPECT_EQ(Line->Color, Blue);
}

// A switch, the settings it starts from and what a click leaves.
struct BoxCase {
  // Indexes Boxes directly, and also selects the setting that the test expects to change.
  TRender::TRenderBox box;
  const char* line;  // nullptr: no log line
};

class RenderBoxTest : public OptionsRenderTest, public testing::WithParamInterface<BoxCase> {};

TEST_P(RenderBoxTest, AClickStoresTheSettingPlaysAndLogs) {
  TEngineOptions& O = EngineOptions;
  // The start values are fixed before the page is shown, so that the result of one click is known:
  // compression goes from false to true, the shaders from 1 to 0.
  O.bCompressedTextures = false;
  O.iUseShaders = 1;
  O.iReflectQuality = 0;
  O.bReflectPlayers = true;
  O.bRenderGras = false;
  ShowRender();
  const TEngineOptions Before = O;
  // Counted after the page is shown, so lines logged while the menus start are not taken for the
  // click's.
  const size_t LinesBefore = LogLines().size();
  // Replaces whatever sound the opening of the tab left playing. Without it the check for the
  // click sound could pass on an older sound.
  PlayOther();
  ClickOn(*render().Boxes[GetParam().box]);
  EXPECT_TRUE(Plays(default_playlists::kBtnClick));
  switch (GetParam().box) {
    case TRender::kCompressBox:
      EXPECT_TRUE(O.bCompressedTextures);
      break;
    case TRender::kShadersBox:
      EXPECT_EQ(O.iUseShaders, 0);
      break;
    case TRender::kHQReflectionBox:
      // This setting runs against its box: the box is checked for 0 and unchecked for 1. Starting
      // at 0, the click clears the box and stores 1.
      EXPECT_EQ(O.iReflectQuality, 1);
      break;
    case TRender::kReflectPlayersBox:
      EXPECT_FALSE(O.bReflectPlayers);
      break;
    default:
      // The one box left after the four cases above is kRenderGrasBox, so a new switch in the
      // suite needs a case of its own here.
      EXPECT_TRUE(O.bRenderGras);
      break;
  }
  // The others are untouched.
  EXPECT_EQ(O.bCompressedTextures != Before.bCompressedTextures, GetParam().box == TRender::kCompressBox);
  EXPECT_EQ(O.bRenderGras != Before.bRenderGras, GetParam().box == TRender::kRenderGrasBox);
  const std::vector<std::string> Lines = LogLinesAfter(LinesBefore);
  if (GetParam().line != nullptr) {
    // Comparing the whole vector also fails on a second line, so the click must log once and no
    // more.
    EXPECT_EQ(Lines, std::vector<std::string>{PlainLogLine(GetParam().line)});
  } else {
    EXPECT_TRUE(Lines.empty());
  }
}

// The number in a line is the value stored, not the state of the box. For the reflection box that
// is 1 although the click unchecked it.
INSTANTIATE_TEST_SUITE_P(Switches, RenderBoxTest,
                         testing::Values(BoxCase{TRender::kCompressBox, "Compressed textures changed to 1"},
                                         BoxCase{TRender::kShadersBox, "Shaders changed to 0"},
                                         BoxCase{TRender::kHQReflectionBox, "HQ Reflection changed to 1"},
                                         BoxCase{TRender::kReflectPlayersBox, "Reflect Players changed to 0"},
                                         BoxCase{TRender::kRenderGrasBox, nullptr}));

TEST_F(OptionsRenderTest, WithoutShaderSupportTheBoxIsDisabledAndAClickIsRefused) {
  ShowRender();
  EXPECT_TRUE(render().Boxes[TRender::kShadersBox]->Enabled);
  // The OpenGL check after the pages were built.
  EngineOptions.iUseShaders = -1;
  render().RefreshRender();
  TDGL_Framework_CheckBox& Box = *render().Boxes[TRender::kShadersBox];
  EXPECT_FALSE(Box.Enabled);
  EXPECT_FALSE(Box.Checked);
  // Input passes the disabled box by.
  ClickOn(Box);
  EXPECT_FALSE(Box.Checked);
  // A click anyway (a script's).
  const size_t LinesBefore = LogLines().size();
  PlayOther();
  // Calls the box directly, past the input path that skips disabled controls, so the page's own
  // handler has to refuse. It must leave the box unchecked and the setting at -1, and answer with
  // the error sound and a log line.
  Box.Click();
  EXPECT_FALSE(Box.Checked);
  EXPECT_EQ(EngineOptions.iUseShaders, -1);
  EXPECT_TRUE(Plays(default_playlists::kDefError));
  EXPECT_FALSE(Plays(default_playlists::kBtnClick));
  EXPECT_EQ(LogLinesAfter(LinesBefore), std::vector<std::string>{PlainLogLine("Shaders are not supported")});
}

TEST_F(OptionsRenderTest, RefreshShowsTheSwitches) {
  StartMenus();
  // The second pass starts from checked boxes, so the refresh is also shown to clear them and not
  // just to set them.
  for (const bool On : {true, false}) {
    SCOPED_TRACE(On);
    TEngineOptions& O = EngineOptions;
    O.bCompressedTextures = On;
    O.iUseShaders = On ? 1 : 0;
    // Inverted against the other switches, since this box is checked when the quality is 0.
    O.iReflectQuality = On ? 0 : 1;
    O.bReflectPlayers = On;
    O.bRenderGras = On;
    render().RefreshRender();
    for (const TDGL_Framework_CheckBox* Box : render().Boxes) EXPECT_EQ(Box->Checked, On);
    // Off is not the same as unsupported: with 0 as with 1 the box stays enabled and can be
    // clicked.
    EXPECT_TRUE(render().Boxes[TRender::kShadersBox]->Enabled);
  }
}

TEST_F(OptionsRenderTest, QualityBarsStoreAndShowTheirQuality) {
  ShowRender();
  // Pointers in the order of QualityBars, so that one index picks both a bar and the setting it
  // must write.
  const std::vector<float*> Settings = {&EngineOptions.sTextureTextureScale, &EngineOptions.sLightTextureScale,
                                        &EngineOptions.sPicTextureScale, &EngineOptions.sModelTextureScale};
  for (size_t Bar = 0; Bar < Settings.size(); ++Bar) {
    SCOPED_TRACE(Bar);
    TDGL_Framework_ScrollBar& Made = *render().QualityBars[Bar];
    // Reset for each bar, because the bar before it left its own setting at 1.0. The value 0.5 is
    // exact in a float, which lets the check of the other settings below compare without a
    // tolerance.
    for (float* Setting : Settings) *Setting = 0.5f;
    // The left arrow from position 0, then the right end.
    Made.Position = 0;
    // The position is held at 0, yet the change is still handled: 0 + 5 gives "5%" and 0.05
    // replaces the 0.5 set above.
    Made.ChangeBy(-1);
    EXPECT_EQ(Made.Thumb->Caption, "5%");
    EXPECT_FLOAT_EQ(*Settings[Bar], 0.05f);
    // Far more than the range, so the position stops at Max: 95 + 5 gives 100% and a stored 1.0.
    Made.ChangeBy(200);
    EXPECT_EQ(Made.Position, 95);
    EXPECT_EQ(Made.Thumb->Caption, "100%");
    EXPECT_FLOAT_EQ(*Settings[Bar], 1.0f);
    // Only the bar's own setting moved.
    for (size_t Other = 0; Other < Settings.size(); ++Other) {
      if (Other != Bar) {
        EXPECT_EQ(*Settings[Other], 0.5f);
      }
    }
  }
}

TEST_F(OptionsRenderTest, RefreshSetsTheBarsFromTheSettings) {
  StartMenus();
  EngineOptions.sTextureTextureScale = 0.3f;
  EngineOptions.sLightTextureScale = 1.0f;
  EngineOptions.sPicTextureScale = 0.05f;
  EngineOptions.sModelTextureScale = 0.75f;
  render().RefreshRender();
  // The reverse of the store, the setting times 100 less 5: 0.3 gives 25, 1.0 gives 95, 0.05 gives
  // 0 and 0.75 gives 70.
  const std::vector<float> Positions = {25, 95, 0, 70};
  const std::vector<std::string> Texts = {"30%", "100%", "5%", "75%"};
  for (size_t Bar = 0; Bar < Positions.size(); ++Bar) {
    SCOPED_TRACE(Bar);
    EXPECT_NEAR(render().QualityBars[Bar]->Position, Positions[Bar], 1e-4);
    EXPECT_EQ(render().QualityBars[Bar]->Thumb->Caption, Texts[Bar]);
  }
  // The refresh goes one way. It must not write a value recomputed from the bar's position back
  // into the settings.
  EXPECT_FLOAT_EQ(EngineOptions.sTextureTextureScale, 0.3f);
  EXPECT_FLOAT_EQ(EngineOptions.sModelTextureScale, 0.75f);
}

TEST_F(OptionsRenderTest, ABarWhoseTagAScriptChangedStoresNothing) {
  ShowRender();
  TDGL_Framework_ScrollBar& Bar = *render().QualityBars[TRender::kTextureBar];
  // The tag, not the bar's place in the array, selects the setting. The page gives out 1 to 4, so
  // 9 matches none.
  Bar.Tag = 9;
  EngineOptions.sTextureTextureScale = 0.5f;
  Bar.Position = 45;
  // A change by zero runs the change handling without moving the bar. The caption depends on the
  // position alone, so 45 still becomes "50%".
  Bar.ChangeBy(0);
  EXPECT_EQ(Bar.Thumb->Caption, "50%");
  EXPECT_EQ(EngineOptions.sTextureTextureScale, 0.5f);
}

// The hardware's maximum anisotropy and the rows it lists.
struct AnisotropyCase {
  float maximum;
  std::vector<std::string> rows;
};

class AnisotropicRowsTest : public OptionsRenderTest, public testing::WithParamInterface<AnisotropyCase> {};

TEST_P(AnisotropicRowsTest, RowsDoubleUpToTheMaximum) {
  // Has to stand before StartMenus, because the list is filled from the maximum while the menus
  // are built. It is a named local so that it lasts to the end of the test.
  test::ScopedCapabilities Override(MaxAnisotropy(GetParam().maximum));
  StartMenus();
  EXPECT_EQ(Captions(*render().AnisotropicList), GetParam().rows);
}

std::vector<std::string> DoublingRows(int Last) {
  std::vector<std::string> Rows = {"Off"};
  // The row number is the power of two: power 3 gives "8x", and 30 gives "1073741824x". With Last
  // at 0 only "Off" remains.
  for (int Power = 1; Power <= Last; ++Power) Rows.push_back(std::to_string(int64_t{1} << Power) + "x");
  return Rows;
}

// A factor is listed when it does not exceed the maximum, so 15.9 ends at "8x". NaN and 0 leave
// just "Off". Infinity is never exceeded, so the fill needs a limit of its own and stops at 2 to
// the power 30, the largest power of two an int32_t holds.
INSTANTIATE_TEST_SUITE_P(Maxima, AnisotropicRowsTest,
                         testing::Values(AnisotropyCase{16, {"Off", "2x", "4x", "8x", "16x"}},
                                         AnisotropyCase{15.9f, {"Off", "2x", "4x", "8x"}},
                                         AnisotropyCase{0, {"Off"}},
                                         AnisotropyCase{std::numeric_limits<float>::quiet_NaN(), {"Off"}},
                                         // The fill ends before the number leaves the 32-bit range.
                                         AnisotropyCase{std::numeric_limits<float>::infinity(), DoublingRows(30)}));

TEST_F(OptionsRenderTest, ChoosingARowStoresItsFactorAndLogs) {
  test::ScopedCapabilities Override(MaxAnisotropy(16));
  ShowRender();
  const size_t LinesBefore = LogLines().size();
  // Row 3 stands for 2 to the power 3, which is 8. Row 0 is the exception: it stores 0, not 1.
  ClickRow(*render().AnisotropicList, 3);
  EXPECT_EQ(EngineOptions.iAnisotropicFilter, 8);
  ClickRow(*render().AnisotropicList, 0);
  EXPECT_EQ(EngineOptions.iAnisotropicFilter, 0);
  EXPECT_EQ(LogLinesAfter(LinesBefore), (std::vector<std::string>{PlainLogLine("Anisotropic changed to 8"),
                                             PlainLogLine("Anisotropic changed to 0")}));
}

TEST_F(OptionsRenderTest, RefreshSelectsTheStoredFactorsRow) {
  test::ScopedCapabilities Override(MaxAnisotropy(16));
  StartMenus();
  const size_t LinesBefore = LogLines().size();
  // Stored value, row.
  const std::vector<std::pair<int32_t, int32_t>> Cases = {{0, 0}, {8, 3}, {3, 2}, {-4, 0}, {16, 4}, {64, 6}};
  for (const auto& [Stored, Row] : Cases) {
    SCOPED_TRACE(Stored);
    EngineOptions.iAnisotropicFilter = Stored;
    render().RefreshRender();
    EXPECT_EQ(render().AnisotropicList->ItemIndex, Row);
    // A value with no row of its own, such as 3 or 64, must survive the refresh and not be rounded
    // to the row shown.
    EXPECT_EQ(EngineOptions.iAnisotropicFilter, Stored);
  }
  // Row 6 of five: none highlighted.
  EXPECT_EQ(render().AnisotropicList->GetItem(6), nullptr);
  // A refresh selects without an event: nothing logged.
  EXPECT_EQ(LogLines().size(), LinesBefore);
}

TEST_F(OptionsRenderTest, PostEffectRowsSetTheEnginesFilter) {
  ShowRender();
  ClickRow(*render().PostSceneList, 5);
  EXPECT_EQ(engine->PostFilterType(), 5);
  // Changes the filter behind the page's back. The list follows at the next refresh, which reads
  // the type from the engine.
  engine->SetPostFilter(2);
  render().RefreshRender();
  EXPECT_EQ(render().PostSceneList->ItemIndex, 2);

  // Without an engine: nothing, and the row a refresh leaves is kept.
  manager->SetEngine(nullptr);
  ClickRow(*render().PostSceneList, 6);
  // SetEngine(nullptr) only detaches the engine from the manager. The fixture still owns it, so it
  // can be asked here, and it must keep type 2 although row 6 was clicked.
  EXPECT_EQ(engine->PostFilterType(), 2);
  render().RefreshRender();
  EXPECT_EQ(render().PostSceneList->ItemIndex, 6);
}

}  // namespace
}  // namespace qorvex
