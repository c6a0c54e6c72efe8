// The viewer's drawn first-start dialog: what clicks and keys do to the choice and to "Ok", the
// wrapping of its texts, and what it paints (radio dots, an "Ok" greyed until a choice is
// checked, the folder named under the first choice).
#include "platform/setup_config_dialog.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/font_canvas.h"
#include "platform/virtual_keys.h"

namespace qorvex {
namespace {

using TControl = TSetupConfigDialog::TControl;

class TPlainForm : public TSetupConfigForm {
 public:
  std::optional<uint8_t> ShowModal(const std::string&) override { return std::nullopt; }
};

// The middle of a control's rectangle.
struct Point {
  int X, Y;
};
Point Middle(const TDialogRect& Rect) { return {Rect.Left + Rect.Width / 2, Rect.Top + Rect.Height / 2}; }

void Click(TSetupConfigDialog& Dialog, const TDialogRect& Rect) {
  const Point At = Middle(Rect);
  Dialog.MouseDown(At.X, At.Y);
  Dialog.MouseUp(At.X, At.Y);
}

constexpr TDialogRect kChoices[] = {TSetupConfigDialog::kMyDocumentsChoice,
                                    TSetupConfigDialog::kApplicationFolderChoice};

TEST(SetupConfigDialogTest, OkIsDisabledAndDoesNothingUntilAChoiceIsChecked) {
  TPlainForm Form;
  TSetupConfigDialog Dialog(Form, "/home/ann/.local/share/Qorvex Image Viewer/Config");
  EXPECT_FALSE(Dialog.OkEnabled());
  Click(Dialog, TSetupConfigDialog::kOkButton);
  Dialog.KeyDown(VK_RETURN);
  EXPECT_EQ(Dialog.Result(), std::nullopt);
  EXPECT_FALSE(Dialog.OkEnabled());
  // Clicks elsewhere, and on the texts under the choices, check nothing.
  Click(Dialog, {0, 0, 446, 30});
  Click(Dialog, {40, 140, 300, 30});
  EXPECT_FALSE(Dialog.OkEnabled());
}

TEST(SetupConfigDialogTest, EachChoiceEnablesOkWhichConfirmsIt) {
  for (const uint8_t Choice : {kFolderChoiceMyDocuments, kFolderChoiceApplicationFolder}) {
    SCOPED_TRACE(static_cast<int>(Choice));
    TPlainForm Form;
    TSetupConfigDialog Dialog(Form, "/cfg");
    Click(Dialog, kChoices[Choice]);
    EXPECT_TRUE(Dialog.OkEnabled());
    EXPECT_EQ(Form.Confirm(), Choice);
    EXPECT_EQ(Dialog.Result(), std::nullopt) << "checking does not close";
    Click(Dialog, TSetupConfigDialog::kOkButton);
    EXPECT_EQ(Dialog.Result(), Choice);
  }
}

TEST(SetupConfigDialogTest, TheLastCheckedChoiceCounts) {
  TPlainForm Form;
  TSetupConfigDialog Dialog(Form, "/cfg");
  Click(Dialog, TSetupConfigDialog::kApplicationFolderChoice);
  Click(Dialog, TSetupConfigDialog::kMyDocumentsChoice);
  Dialog.KeyDown(VK_RETURN);
  EXPECT_EQ(Dialog.Result(), kFolderChoiceMyDocuments);
}

TEST(SetupConfigDialogTest, AReleaseAwayFromThePressedControlDoesNothing) {
  TPlainForm Form;
  TSetupConfigDialog Dialog(Form, "/cfg");
  const Point Choice = Middle(TSetupConfigDialog::kApplicationFolderChoice);
  const Point Ok = Middle(TSetupConfigDialog::kOkButton);
  Dialog.MouseDown(Choice.X, Choice.Y);
  Dialog.MouseUp(Ok.X, Ok.Y);
  EXPECT_FALSE(Dialog.OkEnabled());
  Click(Dialog, TSetupConfigDialog::kApplicationFolderChoice);
  Dialog.MouseDown(Ok.X, Ok.Y);
  Dialog.MouseUp(Choice.X, Choice.Y);
  EXPECT_EQ(Dialog.Result(), std::nullopt);
}

TEST(SetupConfigDialogTest, KeysAndClosingAnswerAsTheButtonsDo) {
  // Keys (0 closes the window) and the answer they give, from a fresh dialog each.
  const struct {
    std::vector<uint16_t> Keys;
    std::optional<uint8_t> Result;
  } Cases[] = {
      {{VK_ESCAPE}, kFolderChoiceCancelled},
      {{VK_DOWN, VK_ESCAPE}, kFolderChoiceCancelled},
      {{VK_UP, VK_RETURN}, kFolderChoiceMyDocuments},
      {{VK_DOWN, VK_RETURN}, kFolderChoiceApplicationFolder},
      {{VK_DOWN, VK_UP, VK_DOWN, VK_RETURN}, kFolderChoiceApplicationFolder},
      {{VK_SPACE, VK_TAB, VK_RETURN}, std::nullopt},
      {{0}, kFolderChoiceCancelled},
      {{VK_UP, 0}, kFolderChoiceCancelled},
  };
  for (const auto& Case : Cases) {
    TPlainForm Form;
    TSetupConfigDialog Dialog(Form, "/cfg");
    for (const uint16_t Key : Case.Keys) {
      if (Key == 0) {
        Dialog.Close();
      } else {
        Dialog.KeyDown(Key);
      }
    }
    EXPECT_EQ(Dialog.Result(), Case.Result) << testing::PrintToString(Case.Keys);
  }
}

TEST(SetupConfigDialogTest, NothingChangesOnceAnswered) {
  TPlainForm Form;
  TSetupConfigDialog Dialog(Form, "/cfg");
  Click(Dialog, TSetupConfigDialog::kCancelButton);
  Click(Dialog, TSetupConfigDialog::kMyDocumentsChoice);
  Click(Dialog, TSetupConfigDialog::kOkButton);
  EXPECT_EQ(Dialog.Result(), kFolderChoiceCancelled);
  EXPECT_FALSE(Dialog.OkEnabled());
}

TEST(SetupConfigDialogTest, ControlsLieInsideTheClientAreaApart) {
  const TDialogRect Rects[] = {TSetupConfigDialog::kMyDocumentsChoice, TSetupConfigDialog::kApplicationFolderChoice,
                               TSetupConfigDialog::kCancelButton, TSetupConfigDialog::kOkButton};
  const TControl Controls[] = {TControl::MyDocuments, TControl::ApplicationFolder, TControl::Cancel, TControl::Ok};
  for (size_t Index = 0; Index < std::size(Rects); ++Index) {
    const TDialogRect& Rect = Rects[Index];
    EXPECT_GE(Rect.Left, 0);
    EXPECT_GE(Rect.Top, 0);
    EXPECT_LE(Rect.Left + Rect.Width, TSetupConfigDialog::kWidth);
    EXPECT_LE(Rect.Top + Rect.Height, TSetupConfigDialog::kHeight);
    // Each corner belongs to its own control only.
    for (const Point Corner : {Point{Rect.Left, Rect.Top}, Point{Rect.Left + Rect.Width - 1, Rect.Top + Rect.Height - 1}}) {
      EXPECT_EQ(TSetupConfigDialog::ControlAt(Corner.X, Corner.Y), Controls[Index]) << Index;
    }
  }
}

// Widths of one pixel per character.
int Characters(std::string_view Text) { return static_cast<int>(Text.size()); }

TEST(WrapTextTest, BreaksAtBlanksAndInsideWordsTooWide) {
  const struct {
    const char* Text;
    int Width;
    std::vector<std::string> Lines;
  } Cases[] = {
      {"short", 10, {"short"}},
      {"one two three", 7, {"one two", "three"}},
      {"one two three", 3, {"one", "two", "thr", "ee"}},
      {"in [/a/very/long/path]", 8, {"in", "[/a/very", "/long/pa", "th]"}},
      {"first\nsecond", 20, {"first", "second"}},
      {"", 5, {""}},
      {"abc", 0, {"a", "b", "c"}},
  };
  for (const auto& Case : Cases) {
    EXPECT_EQ(WrapText(Case.Text, Case.Width, Characters), Case.Lines) << Case.Text << " in " << Case.Width;
  }
}

// Painted with the fonts the viewer uses.
class SetupConfigDialogPaintTest : public testing::Test {
 protected:
  void SetUp() override {
    bold.Font.Bold = true;
    ASSERT_TRUE(regular.HasFace());
    ASSERT_TRUE(bold.HasFace());
  }
  static const uint8_t* At(const Picture& Painted, int X, int Y) {
    return &Painted.pixels[(static_cast<size_t>(Y) * Painted.width + X) * 3];
  }
  // Pixels of Rect that are black, and that are darker than the face but not black.
  static std::pair<int, int> InkIn(const Picture& Painted, const TDialogRect& Rect) {
    int Black = 0, Grey = 0;
    for (int Y = Rect.Top; Y < Rect.Top + Rect.Height; ++Y) {
      for (int X = Rect.Left; X < Rect.Left + Rect.Width; ++X) {
        const uint8_t* Pixel = At(Painted, X, Y);
        if (Pixel[0] == 0 && Pixel[1] == 0 && Pixel[2] == 0) {
          ++Black;
        } else if (Pixel[0] == Pixel[1] && Pixel[1] == Pixel[2] && Pixel[0] < 150) {
          ++Grey;
        }
      }
    }
    return {Black, Grey};
  }
  // The inside of a button, without its border.
  static TDialogRect Inside(const TDialogRect& Rect) { return {Rect.Left + 2, Rect.Top + 2, Rect.Width - 4, Rect.Height - 4}; }
  // The middle of a radio button's circle.
  static const uint8_t* RadioDot(const Picture& Painted, const TDialogRect& Row) {
    return At(Painted, Row.Left + 7, Row.Top + 9);
  }

  TPlainForm form;
  TFontCanvas regular{nullptr}, bold{nullptr};
};

TEST_F(SetupConfigDialogPaintTest, OkIsGreyUntilAChoiceIsCheckedAndTheDotFollowsTheChoice) {
  TSetupConfigDialog Dialog(form, "/cfg");
  const Picture Before = Dialog.Paint(regular, bold);
  ASSERT_EQ(Before.width, 446);
  ASSERT_EQ(Before.height, 287);
  ASSERT_EQ(Before.format, PixelFormat::Rgb8);
  const auto [OkBlackBefore, OkGreyBefore] = InkIn(Before, Inside(TSetupConfigDialog::kOkButton));
  EXPECT_EQ(OkBlackBefore, 0);
  EXPECT_GT(OkGreyBefore, 5);
  EXPECT_GT(InkIn(Before, Inside(TSetupConfigDialog::kCancelButton)).first, 5) << "Cancel is always enabled";
  for (const TDialogRect& Row : kChoices) EXPECT_EQ(RadioDot(Before, Row)[0], 255);

  Click(Dialog, TSetupConfigDialog::kApplicationFolderChoice);
  const Picture After = Dialog.Paint(regular, bold);
  EXPECT_GT(InkIn(After, Inside(TSetupConfigDialog::kOkButton)).first, 5);
  EXPECT_EQ(RadioDot(After, TSetupConfigDialog::kMyDocumentsChoice)[0], 255);
  EXPECT_EQ(RadioDot(After, TSetupConfigDialog::kApplicationFolderChoice)[0], 0);
}

TEST_F(SetupConfigDialogPaintTest, TheTitleBandIsWhiteOverANavyLineAndTheTextsAreDrawn) {
  TSetupConfigDialog Dialog(form, "/cfg");
  const Picture Painted = Dialog.Paint(regular, bold);
  EXPECT_EQ(At(Painted, 440, 2)[0], 255);
  const uint8_t* Line = At(Painted, 440, 33);
  EXPECT_EQ(Line[0], 0);
  EXPECT_EQ(Line[2], 128);
  // Text in the title band, the welcome area and beside each radio button.
  EXPECT_GT(InkIn(Painted, {0, 0, 446, 32}).first, 50);
  EXPECT_GT(InkIn(Painted, {54, 40, 382, 65}).first, 300);
  for (const TDialogRect& Row : kChoices) {
    EXPECT_GT(InkIn(Painted, {Row.Left + 20, Row.Top, Row.Width - 20, Row.Height}).first, 30);
  }
}

TEST_F(SetupConfigDialogPaintTest, TheFirstChoiceNamesTheFolderWhollyWithinItsLines) {
  const std::string Path = "/home/ann/.local/share/Qorvex Image Viewer/Config";
  TSetupConfigDialog Dialog(form, Path);
  EXPECT_EQ(Dialog.MyDocumentsText(), TSetupConfigForm::MyDocumentsText(Path));
  // The wrapped lines, the blanks they broke at put back, give the whole text; three lines of
  // the panel hold it.
  const std::vector<std::string> Lines =
      WrapText(Dialog.MyDocumentsText(), 390, [this](std::string_view Part) { return regular.TextWidth(Part); });
  ASSERT_LE(Lines.size(), 3u);
  std::string Joined;
  for (const std::string& Line : Lines) {
    EXPECT_LE(regular.TextWidth(Line), 390);
    Joined += (Joined.empty() ? "" : " ") + Line;
  }
  EXPECT_EQ(Joined, Dialog.MyDocumentsText());
}

}  // namespace
}  // namespace qorvex
