// The Video page of the options window in the menu manager without a main window: the layout,
// the mode rows from a fed table, the parsing of a row, Apply's restart message, the gamma bar
// with the display's ramp held by the test, and the field-of-view bar through the host.
#include "gui/options_pages_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "core/engine_options.h"
#include "gui/button.h"
#include "gui/check_box.h"
#include "gui/form.h"
#include "gui/list_view.h"
#include "gui/menu_confirm_dialog.h"
#include "gui/options_menu.h"
#include "gui/options_menu_video.h"
#include "gui/scroll_bar.h"
#include "gui/text_box.h"

namespace qorvex {
namespace {

using TVideo = TMenuManager_OptionsMenu_Video;
using TOptions = TMenuManager_OptionsMenu;

// One display mode as a test offers it to the page. A table of these becomes the page's mode
// source, which fills the rows of the mode list when the menus are started; Apply later reads a
// mode back from the texts of the selected row. Bits come before rate here, but the callback takes
// the rate first.
struct FedMode {
  int32_t width, height, bits, rate;
};

// A mode source that offers Modes in order.
TVideo::TModeSource TableSource(std::vector<FedMode> Modes) {
  // The table is captured by value, so the source stays usable after TableSource has returned and
  // the page can call it later, when the menus start. Data belongs to the receiver and is passed
  // back unchanged.
  return [Modes](const TOpenGLRenderWindow::TDisplayModeCallback& Callback, void* Data) {
    for (const FedMode& Mode : Modes) {
      // Rate and bits change places against the fields of FedMode. A false from the callback ends
      // the enumeration.
      if (!Callback(Data, Mode.width, Mode.height, Mode.rate, Mode.bits)) return;
    }
  };
}

// The page object already exists after SetUp, but its controls are built by StartMenus. A test can
// therefore set ModeSource through video() first, and has to if it wants rows of its own; the
// controls may be touched only afterwards. ShowVideo is for tests that click, since it also lays
// out the window and opens the tab.
class OptionsVideoTest : public test::OptionsPagesTest {
 protected:
  TVideo& video() const { return *manager->OptionsMenu->VideoPage; }
  void ShowVideo() { ShowTab(TOptions::kVideoTab); }
  // The rows as "caption|bits|rate".
  std::vector<std::string> Rows() const {
    std::vector<std::string> Texts;
    const TDGL_Framework_ListView& List = *video().ModeList;
    for (int32_t Row = 0; Row < List.GetItemCount(); ++Row) {
      const TDGL_Framework_ListItem& Item = *List.GetItem(Row);
      // SubItems 0 and 1 are the second and third column. TextOrEmpty lets a row with missing
      // texts show up as empty fields in a failed comparison.
      Texts.push_back(Item.Caption + "|" + Item.SubItems.TextOrEmpty(0) + "|" + Item.SubItems.TextOrEmpty(1));
    }
    return Texts;
  }
};

TEST_F(OptionsVideoTest, LayoutAsBuilt) {
  StartMenus();
  const TVideo& Page = video();
  EXPECT_EQ(Page.ModeList->Parent(), manager->OptionsMenu->PageRoots[TOptions::kVideoTab]);
  EXPECT_EQ(Page.ModeList->Left, 10);
  EXPECT_EQ(Page.ModeList->Top, 35);
  EXPECT_EQ(Page.ModeList->Width, 285);
  EXPECT_EQ(Page.ModeList->Height, 200);
  ASSERT_EQ(Page.ModeList->Columns().size(), 3u);
  EXPECT_EQ(Page.ModeList->Columns()[1]->Caption, "Color Bits");
  EXPECT_EQ(Page.FullScreenBox->Caption, "Full screen");
  EXPECT_EQ(Page.FullScreenBox->Top, 245);
  EXPECT_EQ(Page.ApplyButton->Left, 135);
  EXPECT_EQ(Page.ApplyButton->Width, 160);
  // Apply starts disabled and waits for a selected row or a click on the full-screen box.
  EXPECT_FALSE(Page.ApplyButton->ButtonEnabled);
  EXPECT_EQ(Page.GammaBar->Left, 320);
  EXPECT_EQ(Page.GammaBar->Top, 35);
  EXPECT_EQ(Page.GammaBar->Width, 250);
  // Gamma is the position plus 0.1, so 0 to 2.9 stands for 0.1 to 3.0, and the start position 0.9
  // shows "1.0".
  EXPECT_FLOAT_EQ(Page.GammaBar->Max, 2.9f);
  EXPECT_FLOAT_EQ(Page.GammaBar->Step, 0.1f);
  EXPECT_FLOAT_EQ(Page.GammaBar->Position, 0.9f);
  EXPECT_EQ(Page.GammaBar->Thumb->Caption, "1.0");
  EXPECT_EQ(Page.GetGamma(), 1.0);
  EXPECT_EQ(Page.FieldOfViewBar->Top, 95);
  // The angle is the position plus 30: 0 to 70 stands for 30 to 100.
  EXPECT_EQ(Page.FieldOfViewBar->Max, 70);
  EXPECT_EQ(Page.FieldOfViewBar->Step, 5);
  EXPECT_EQ(Page.FieldOfViewLabel->Caption, "Field of view");
}

TEST_F(OptionsVideoTest, ModeRowsFromAFedTable) {
  // A mode needs at least 800 x 600 and 16 bits. 640 x 480 fails on both sides, 799 and 599 by one
  // pixel each, and 8 and 15 bits on the depth.
  video().ModeSource = TableSource({{800, 600, 16, 60},
                                    {640, 480, 32, 60},
                                    {1024, 768, 8, 60},
                                    {799, 600, 32, 60},
                                    {800, 599, 32, 60},
                                    {1024, 768, 24, 75},
                                    {1024, 768, 24, 75},
                                    {1280, 1024, 15, 60}});
  StartMenus();
  // The rows keep the source's order, and a mode offered twice is listed twice.
  EXPECT_EQ(Rows(), (std::vector<std::string>{"800x600|16|60 Hz", "1024x768|24|75 Hz", "1024x768|24|75 Hz"}));
  // Nothing is stored without a main window.
  EXPECT_EQ(video().ModeList->ItemIndex, -1);
  EXPECT_FALSE(video().FullScreenBox->Checked);
}

TEST_F(OptionsVideoTest, TheEnumerationEndsWhenTheSourceSaysSo) {
  int Offered = 0;
  // Captured by reference, so the count can be read after StartMenus has run the source. It rises
  // only when the callback returned true, so reaching 3 proves that each offer was accepted.
  video().ModeSource = [&Offered](const TOpenGLRenderWindow::TDisplayModeCallback& Callback, void* Data) {
    // Every mode is accepted: the fill goes on.
    while (Offered < 3 && Callback(Data, 800, 600, 60, 32)) ++Offered;
  };
  StartMenus();
  EXPECT_EQ(Offered, 3);
  EXPECT_EQ(video().ModeList->GetItemCount(), 3);
}

// A row's texts and the mode Apply reads from it.
struct ParseCase {
  const char* caption;
  const char* bits;
  const char* rate;
  int32_t width, height, bitsPerPixel, refreshRate;
};

class ModeParseTest : public OptionsVideoTest, public testing::WithParamInterface<ParseCase> {};

TEST_P(ModeParseTest, ReadsTheRow) {
  StartMenus();
  const ParseCase& Case = GetParam();
  // Adds the row by hand, with the bits and the rate as SubItems 0 and 1, so that texts no mode
  // source would produce can be parsed too.
  TDGL_Framework_ListItem* Row = video().AddListItem(*video().ModeList, Case.caption, {Case.bits, Case.rate}, {}, nullptr);
  const TWindowOptions Mode = TVideo::ModeOfRow(*Row);
  EXPECT_EQ(Mode.WindowWidth, Case.width);
  EXPECT_EQ(Mode.WindowHeight, Case.height);
  EXPECT_EQ(Mode.BPP, Case.bitsPerPixel);
  EXPECT_EQ(Mode.RefreshRate, Case.refreshRate);
  // The row says nothing of full screen, so the flag stays false here.
  EXPECT_FALSE(Mode.UseFullScreen);
}

// A part that can't be read takes its default: 800 x 600, 32 bits, 60 Hz. The " Hz" is optional.
// An impossible side discards both: "0x768" gives 800 x 600 and does not keep the 768, while bits
// and rate are still read.
INSTANTIATE_TEST_SUITE_P(Rows, ModeParseTest,
                         testing::Values(ParseCase{"1024x768", "32", "75 Hz", 1024, 768, 32, 75},
                                         ParseCase{"axb", "x", " Hz", 800, 600, 32, 60},
                                         ParseCase{"1280x1024", "16", "60", 1280, 1024, 16, 60},
                                         ParseCase{"", "", "", 800, 600, 32, 60},
                                         // Sides a script wrote that no window can have.
                                         ParseCase{"0x768", "32", "60 Hz", 800, 600, 32, 60},
                                         ParseCase{"1024x99999", "32", "60 Hz", 800, 600, 32, 60}));

TEST_F(OptionsVideoTest, ApplyIsEnabledByASelectionOrTheBoxAndDisabledByUse) {
  video().ModeSource = TableSource({{800, 600, 32, 60}, {1024, 768, 32, 60}});
  ShowVideo();
  TVideo& Page = video();
  EXPECT_FALSE(Page.ApplyButton->ButtonEnabled);
  ClickRow(*Page.ModeList, 1);
  EXPECT_EQ(Page.ModeList->ItemIndex, 1);
  EXPECT_TRUE(Page.ApplyButton->ButtonEnabled);
  ClickOn(*Page.ApplyButton);
  // Using Apply disables it again until the next change.
  EXPECT_FALSE(Page.ApplyButton->ButtonEnabled);
  // A disabled Apply takes no click.
  PlayOther();
  ClickOn(*Page.ApplyButton);
  EXPECT_FALSE(Plays(default_playlists::kDefWarning));
  ClickOn(*Page.FullScreenBox);
  EXPECT_TRUE(Page.FullScreenBox->Checked);
  // The box is enough to enable Apply once more; the row need not be selected again.
  EXPECT_TRUE(Page.ApplyButton->ButtonEnabled);
}

TEST_F(OptionsVideoTest, ApplyInFullScreenTellsOfTheRestart) {
  video().ModeSource = TableSource({{1024, 768, 32, 60}});
  ShowVideo();
  TVideo& Page = video();
  TMenuManager_ConfirmDialog& Confirm = *manager->ConfirmDialog;
  // The message needs both a selected row and a checked box, so both are clicked before Apply.
  ClickRow(*Page.ModeList, 0);
  ClickOn(*Page.FullScreenBox);
  PlayOther();
  ClickOn(*Page.ApplyButton);
  EXPECT_TRUE(Plays(default_playlists::kDefWarning));
  ASSERT_TRUE(Confirm.Form->Visible);
  EXPECT_FALSE(Confirm.CancelButton->Visible);
  // The box wraps the message at its width.
  std::string Shown;
  // Joins the wrapped lines without a separator, so the check does not depend on where the box
  // breaks them. The blank at the end belongs to the message.
  for (const std::string& Line : Confirm.TextBox->Box->Lines.Texts()) Shown += Line;
  EXPECT_EQ(Shown, "The resolution and fullscreen settings will be applied after restarting the application! ");
  // While the message is up, the menus root and the options window are both disabled. OK must
  // enable the two again, or the menus would stay locked after the dialog has closed.
  EXPECT_FALSE(manager->MenusRoot->Enabled);
  EXPECT_FALSE(manager->OptionsMenu->Form->Enabled);
  EXPECT_FALSE(Page.ApplyButton->ButtonEnabled);

  PlayOther();
  ClickOn(*Confirm.OkButton);
  EXPECT_FALSE(Confirm.Form->Visible);
  EXPECT_TRUE(Plays(default_playlists::kDefClose));
  EXPECT_TRUE(manager->MenusRoot->Enabled);
  EXPECT_TRUE(manager->OptionsMenu->Form->Enabled);
}

TEST_F(OptionsVideoTest, ApplyWithoutARowDoesNothing) {
  ShowVideo();
  // The box alone enables Apply, but no row is selected, so there is no mode to read and the click
  // must end before the sound and the message.
  ClickOn(*video().FullScreenBox);
  PlayOther();
  ClickOn(*video().ApplyButton);
  EXPECT_FALSE(Plays(default_playlists::kDefWarning));
  EXPECT_FALSE(manager->ConfirmDialog->Form->Visible);
}

TEST_F(OptionsVideoTest, TheBarsEndsGiveGammaOneTenthAndThree) {
  ShowVideo();
  TDGL_Framework_ScrollBar& Bar = *video().GammaBar;
  // More than the way to the left end, so the position is held at 0 and the gamma is 0 + 0.1.
  Bar.ChangeBy(-10);
  EXPECT_EQ(Bar.Position, 0);
  EXPECT_DOUBLE_EQ(video().GetGamma(), 0.1);
  EXPECT_EQ(Bar.Thumb->Caption, "0.1");
  EXPECT_EQ(gamma.Ramp, GammaRamp(0.1));
  // Stops at Max: 2.9 + 0.1 gives 3.0. Each change of the bar writes the ramp at once, with no
  // need for Apply.
  Bar.ChangeBy(10);
  EXPECT_DOUBLE_EQ(video().GetGamma(), 3.0);
  EXPECT_EQ(Bar.Thumb->Caption, "3.0");
  EXPECT_EQ(gamma.Ramp, GammaRamp(3.0));
  EXPECT_EQ(LogLines().back(), PlainLogLine("Changed gamma to 3.0"));
}

TEST_F(OptionsVideoTest, SetGammaShowsAndAppliesOnlyWhenAsked) {
  StartMenus();
  const size_t LinesBefore = LogLines().size();
  // With false the value reaches the bar and GetGamma, but the display is not written and nothing
  // is logged.
  video().SetGamma(false, 2.0);
  EXPECT_EQ(video().GammaBar->Thumb->Caption, "2.0");
  EXPECT_DOUBLE_EQ(video().GetGamma(), 2.0);
  EXPECT_TRUE(gamma.Writes.empty());
  EXPECT_EQ(LogLines().size(), LinesBefore);

  // The same value again, now applied: the write must not be skipped because the bar already shows
  // 2.0.
  video().SetGamma(true, 2.0);
  // An assertion that stops the test, since the next line reads element 0.
  ASSERT_EQ(gamma.Writes.size(), 1u);
  EXPECT_EQ(gamma.Writes[0], GammaRamp(2.0));
  EXPECT_EQ(video().WorkingRamp, GammaRamp(2.0));
  EXPECT_EQ(LogLines().back(), PlainLogLine("Changed gamma to 2.0"));
}

// A gamma from "config.ini" and what the page makes of it.
struct GammaCase {
  double value;
  double gamma;
  const char* caption;
};

class GammaValueTest : public OptionsVideoTest, public testing::WithParamInterface<GammaCase> {};

TEST_P(GammaValueTest, ComesWithinRange) {
  StartMenus();
  video().SetGamma(true, GetParam().value);
  EXPECT_DOUBLE_EQ(video().GetGamma(), GetParam().gamma);
  EXPECT_EQ(video().GammaBar->Thumb->Caption, GetParam().caption);
  // One call makes one write, and the ramp comes from the corrected gamma, not from the value
  // passed in.
  ASSERT_EQ(gamma.Writes.size(), 1u);
  EXPECT_EQ(gamma.Writes[0], GammaRamp(GetParam().gamma));
}

// The range is 0.1 to 3.0: 0 and -1 rise to 0.1, 12 and infinity fall to 3.0, and 1.5 passes
// unchanged. NaN can't be ordered against the limits and becomes the neutral 1.0.
INSTANTIATE_TEST_SUITE_P(Values, GammaValueTest,
                         testing::Values(GammaCase{0, 0.1, "0.1"}, GammaCase{-1, 0.1, "0.1"},
                                         GammaCase{std::numeric_limits<double>::quiet_NaN(), 1.0, "1.0"},
                                         GammaCase{std::numeric_limits<double>::infinity(), 3.0, "3.0"},
                                         GammaCase{12, 3.0, "3.0"}, GammaCase{1.5, 1.5, "1.5"}));

TEST_F(OptionsVideoTest, TheSeamsGammaIsThePages) {
  // Before the pages are built the configuration's value stays.
  TViewerSettings Settings;
  Settings.Gamma = 1.7;
  manager->SetGamma(false, 1.7);
  manager->StoreSettings(Settings);
  EXPECT_DOUBLE_EQ(Settings.Gamma, 1.7);
  StartMenus();
  // The 1.7 handed over before the build does not carry into the page, which starts at 1.0. A
  // configured gamma therefore has to be set after the menus are started.
  EXPECT_DOUBLE_EQ(manager->GetGamma(), 1.0);
  manager->SetGamma(true, 2.5);
  EXPECT_EQ(video().GammaBar->Thumb->Caption, "2.5");
  EXPECT_DOUBLE_EQ(manager->GetGamma(), 2.5);
  EXPECT_EQ(gamma.Ramp, GammaRamp(2.5));
  // Now that the page is built, StoreSettings overwrites the 1.7 with the page's gamma.
  manager->StoreSettings(Settings);
  EXPECT_DOUBLE_EQ(Settings.Gamma, 2.5);
}

TEST_F(OptionsVideoTest, ThePagePutsTheFoundRampBack) {
  StartMenus();
  video().SetGamma(true, 2.0);
  ASSERT_EQ(gamma.Ramp, GammaRamp(2.0));
  // Destroying the page writes back the ramp it read when it was made, not the linear ramp of
  // gamma 1.0.
  manager->OptionsMenu->VideoPage.reset();
  EXPECT_EQ(gamma.Ramp, gamma.Found);
}

TEST_F(OptionsVideoTest, ARampThatCannotBeReadIsNotPutBack) {
  gamma.ReadWorks = false;
  {
    // A second page on the same window, made while reads fail. The constructor reads the ramp, so
    // SavedRamp stays empty and the destructor at the end of the block has nothing to write.
    TVideo Page(manager->OptionsMenu.get());
    EXPECT_FALSE(Page.SavedRamp.has_value());
  }
  EXPECT_TRUE(gamma.Writes.empty());
  // A page that read it puts it back.
  gamma.ReadWorks = true;
  { TVideo Page(manager->OptionsMenu.get()); }
  // Exactly one write in all: the second page's destructor made it, and the first page added none.
  EXPECT_EQ(gamma.Writes, std::vector<TGammaRamp>{gamma.Found});
}

TEST_F(OptionsVideoTest, AFailingWriteLogsNothingAndKeepsTheValue) {
  StartMenus();
  gamma.WriteWorks = false;
  const size_t LinesBefore = LogLines().size();
  video().SetGamma(true, 2.0);
  // The gamma is the user's choice and does not depend on the display accepting it. The log line
  // does, because it reports a ramp that was written.
  EXPECT_DOUBLE_EQ(video().GetGamma(), 2.0);
  EXPECT_DOUBLE_EQ(manager->GetGamma(), 2.0);
  EXPECT_EQ(LogLines().size(), LinesBefore);
}

TEST_F(OptionsVideoTest, FieldOfViewBarSetsTheSettingAndTheHost) {
  ShowVideo();
  TDGL_Framework_ScrollBar& Bar = *video().FieldOfViewBar;
  // Held at position 0, which is 30 degrees. The caption, the setting and the host must all get
  // the same angle.
  Bar.ChangeBy(-100);
  EXPECT_EQ(Bar.Thumb->Caption, "30");
  EXPECT_EQ(EngineOptions.dFieldOfView, 30);
  EXPECT_EQ(host.GetFieldOfView(), 30);
  Bar.ChangeBy(100);
  EXPECT_EQ(Bar.Thumb->Caption, "100");
  EXPECT_EQ(EngineOptions.dFieldOfView, 100);
  EXPECT_EQ(host.fieldOfViewSets.back(), 100);
}

TEST_F(OptionsVideoTest, RefreshFieldOfViewShowsTheSetting) {
  StartMenus();
  EngineOptions.dFieldOfView = 72;
  video().RefreshFieldOfView();
  // 72 - 30 = 42. The bar's step of 5 does not apply to a refresh, so an angle between two steps
  // is shown as stored.
  EXPECT_EQ(video().FieldOfViewBar->Position, 42);
  EXPECT_EQ(video().FieldOfViewBar->Thumb->Caption, "72");
  // Showing does not set the host.
  EXPECT_TRUE(host.fieldOfViewSets.empty());
}

}  // namespace
}  // namespace qorvex
