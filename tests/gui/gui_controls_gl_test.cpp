// Forms, labels, buttons, check boxes, progress bars and edit fields drawn on a live context with
// the menus' fonts: where text lands (the pixel box of its glyphs), what DrawCaption receives,
// colours after fades and focus, the bar's extent and the form's darkening.
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "gui/button.h"
#include "gui/check_box.h"
#include "gui/edit_field.h"
#include "gui/form.h"
#include "gui/gui_gl_fixture.h"
#include "gui/progress_bar.h"
#include "platform/gl_texture_support.h"
#include "platform/gl_window_font.h"

namespace qorvex {
namespace {

using test::PixelBox;
using test::Rgba;

using test::kBlack;
using test::kWhite;

// A label-derived control that records the caption and FirstChar DrawCaption receives, and can
// throw from a chosen call.
template <class Base>
class Recording : public Base {
 public:
  using Base::Base;
  // The caption is recorded before the throw, so the size of captions is the number of the current
  // call, counted from 1. A throwAtCall of 0 therefore never matches, and the call that throws is
  // recorded too.
  void DrawCaption() override {
    captions.push_back(this->Caption);
    if (static_cast<int>(captions.size()) == throwAtCall) throw std::runtime_error("drawing failed");
    Base::DrawCaption();
  }
  std::vector<std::string> captions;
  int throwAtCall = 0;
};

class GuiControlsGl : public test::GuiGlTest {
 protected:
  void SetUp() override {
    GuiGlTest::SetUp();
    verdana = BuiltFont("Verdana");
    sansSerif = BuiltFont("MS Sans Serif");
  }
  // Controls hold raw pointers to the fonts, so the root and the controls waiting to be freed go
  // first, then the fonts, and the base fixture last.
  void TearDown() override {
    root.reset();
    FlushFreedGuiObjects();
    verdana.reset();
    sansSerif.reset();
    GuiGlTest::TearDown();
  }
  template <class T>
  T* Make(float Left, float Top, float Width, float Height) {
    return test::PlaceControl<T>(*root, Left, Top, Width, Height);
  }
  // TotalTime is an absolute time, not a step, so a test can place a frame at any point of a fade
  // or blink. Clearing first means that BoxOf and At see this frame alone.
  void Draw(double TotalTime = 1.0) {
    glClear(GL_COLOR_BUFFER_BIT);
    root->Render(0.01, TotalTime);
  }
  std::unique_ptr<TGLWindowFont> verdana, sansSerif;
};

// ---- Label ----

TEST_F(GuiControlsGl, AnEmptyCaptionOrNoFontDrawsOnlyTheQuadAndChildren) {
  auto* Label = Make<TDGL_Framework_Label>(0, 0, 64, 64);
  Label->Font = sansSerif.get();
  auto* Child = NewGuiChild<TDGL_Framework_Label>(*Label);
  Child->Color = {0, 0, 1, 1};
  Child->Width = 10;
  Draw();
  // White is the colour of the glyphs here, so an empty white box means that no text was drawn,
  // while the blue pixel shows that the children still were.
  EXPECT_TRUE(BoxOf(kWhite).Empty());
  EXPECT_EQ(At(5, 5), (Rgba{0, 0, 255, 255}));

  Label->Font = nullptr;
  Label->SetCaption("Text");
  Draw();
  EXPECT_TRUE(BoxOf(kWhite).Empty());
  // The caption is unchanged since the last frame; giving the font back is enough to make it
  // appear.
  Label->Font = sansSerif.get();
  Draw();
  EXPECT_FALSE(BoxOf(kWhite).Empty());
}

// The alignment is a raw byte: 1 is right, 2 is centred, and 0 is left. The value 7 stands for the
// numbers without a meaning of their own, which must behave like left.
struct AlignCase {
  std::string name;
  uint8_t align;
};

class LabelAlignGl : public GuiControlsGl, public ::testing::WithParamInterface<AlignCase> {};

TEST_P(LabelAlignGl, TheLineStartsWhereItsAlignmentSays) {
  for (TGLWindowFont* Font : {verdana.get(), sansSerif.get()}) {
    auto* Label = Make<TDGL_Framework_Label>(4, 6, 50, 30);
    Label->Font = Font;
    Label->XDelta = 5;
    Label->TextAlign = GetParam().align;
    Label->SetCaption("Ab");
    Draw();
    const float Width = static_cast<float>(Font->GetTextWidth("Ab"));
    // XDelta moves the start and also shrinks the room: the line begins at 4 + 5 = 9 and has 50 -
    // 5 = 45 pixels. For a text 16 pixels wide, right alignment gives 54 - 16 = 38 and centring
    // gives 31.5 - 8 = 23.5.
    float X = 4 + 5;
    if (GetParam().align == 1) X = 4 + 5 + (50 - 5) - Width;
    if (GetParam().align == 2) X = 4 + 5 + (50 - 5) / 2.0f - Width / 2;
    const PixelBox Box = BoxOf(kWhite);
    ASSERT_FALSE(Box.Empty());
    // Glyph pixels need not fill their advance width, so the box is only required to lie within
    // the text's span, rounded outwards.
    EXPECT_GE(Box.left, static_cast<int>(std::floor(X)));
    EXPECT_LE(Box.right, static_cast<int>(std::ceil(X + Width)));
    // The 10 is the label's unchanged TextTop. The lowest glyph pixel may lie from one row above
    // the baseline to three below it, here rows 15 to 19.
    EXPECT_LE(Box.bottom, 6 + 10 + 3) << "the baseline lies TextTop below the top";
    EXPECT_GE(Box.bottom, 6 + 10 - 1);
    // Without this the label of the first font would still be drawn in the second round and widen
    // the measured box.
    FreeGuiChild(Label);
  }
}

INSTANTIATE_TEST_SUITE_P(Aligns, LabelAlignGl,
                         ::testing::Values(AlignCase{"Left", 0}, AlignCase{"Right", 1}, AlignCase{"Centred", 2},
                                           AlignCase{"OtherValuesLeft", 7}),
                         [](const ::testing::TestParamInfo<AlignCase>& Info) { return Info.param.name; });

TEST_F(GuiControlsGl, LinesLieFontHeightTimesOnePointThreeApart) {
  // Each of the three breaks must count as one line end; if "\r\n" counted as two, the third line
  // would lie two steps too low.
  for (const std::string Break : {"\r", "\n", "\r\n"}) {
    auto* Label = Make<TDGL_Framework_Label>(0, 0, 64, 64);
    Label->Font = sansSerif.get();
    Label->TextTop = 12;
    Label->SetCaption("I");
    Draw();
    const PixelBox One = BoxOf(kWhite);
    Label->SetCaption("I" + Break + "I" + Break + "I");
    Draw();
    const PixelBox Three = BoxOf(kWhite);
    // Three lines are two steps apart from first to last. With a text height of 10 a step is 13,
    // so the bottom moves by 26; the tolerance of one pixel covers rounding to whole rows.
    const double Step = sansSerif->GetTextHeight() * 1.3;
    EXPECT_EQ(Three.top, One.top) << "the first line at TextTop";
    EXPECT_NEAR(Three.bottom, One.bottom + 2 * Step, 1.0) << testing::PrintToString(Break);
    EXPECT_EQ(Three.left, One.left);
    FreeGuiChild(Label);
  }
}

TEST_F(GuiControlsGl, TheCaptionLiesOverTheChildren) {
  auto* Label = Make<TDGL_Framework_Label>(0, 0, 64, 30);
  Label->Font = sansSerif.get();
  Label->SetCaption("WWW");
  auto* Child = NewGuiChild<TDGL_Framework_GUIObject>(*Label);
  Child->Width = 64;
  Child->Color = {0, 0, 1, 1};
  Draw();
  EXPECT_FALSE(BoxOf(kWhite).Empty());
}

// ---- SetCaption ----

// SetCaption's loop as first written: the rest measured anew for every dropped character.
void LiteralSetCaption(const TGLWindowFont& Font, const std::string& Caption, float Width, bool AutoScroll,
                       int32_t& FirstChar, float& CaptionWidth) {
  // The reference that the real SetCaption is compared with. It measures the whole rest again in
  // every pass, so its cost grows with the square of the length; use it for short texts only.
  const auto Length = static_cast<int32_t>(Caption.size());
  do {
    // FirstChar counts from 1, and 0 also means the first character. Starting at 0, the first step
    // to 1 therefore drops nothing and the same text is measured twice.
    const int32_t Start = std::max(FirstChar, 1);
    // A start beyond the text measures as empty; without the check, substr would throw for a
    // FirstChar more than one past the end.
    CaptionWidth = static_cast<float>(Font.GetTextWidth(Start <= Length ? Caption.substr(Start - 1) : ""));
    // FirstChar is raised after the measuring, so the final width can belong to the previous
    // start. Take three characters and Width 5: the limit is -5, which even an empty text does not
    // stay below, so FirstChar runs 0, 1, 2, 3, 4 and the loop ends because 4 > 3. CaptionWidth
    // then still holds the width of the third character alone.
    if (AutoScroll && CaptionWidth >= Width - 10) ++FirstChar;
  } while (!(CaptionWidth < Width - 10 || !AutoScroll || FirstChar > Length));
}

TEST_F(GuiControlsGl, SetCaptionMatchesTheLiteralLoop) {
  // The seed is fixed and mt19937 yields the same sequence everywhere, so the round printed on a
  // failure can be repeated. Adding or moving a Random call changes all later rounds.
  std::mt19937 Random(68);
  for (int Round = 0; Round < 400; ++Round) {
    // Lengths run from 0 to 300, so the empty caption can occur too.
    std::string Text(Random() % 301, ' ');
    // Codes run from 20 to 255: some control codes and the upper half are included, but CR and LF
    // are not.
    for (char& C : Text) C = static_cast<char>(20 + Random() % 236);
    auto Label = NewGuiObject<TDGL_Framework_Label>();
    Label->Font = Round % 2 == 0 ? verdana.get() : sansSerif.get();
    // Widths run from -20 to 379, so the limit Width - 10 can be negative, and then only the end
    // of the text stops the scrolling.
    Label->Width = static_cast<float>(Random() % 400) - 20;
    Label->AutoScroll = Random() % 4 != 0;
    // About one round in eight starts from an old scroll position of up to 319, which may lie
    // beyond the text.
    Label->FirstChar = static_cast<int32_t>(Random() % 8 == 0 ? Random() % 320 : 0);
    // The start values are copied before SetCaption changes them in the label; both ways must
    // begin from the same state.
    int32_t FirstChar = Label->FirstChar;
    float CaptionWidth = 0;
    LiteralSetCaption(*Label->Font, Text, Label->Width, Label->AutoScroll, FirstChar, CaptionWidth);
    Label->SetCaption(Text);
    ASSERT_EQ(Label->FirstChar, FirstChar) << Round;
    ASSERT_EQ(Label->CaptionWidth, CaptionWidth) << Round;
  }
}

TEST_F(GuiControlsGl, AutoScrollShowsTheWholeShortCaptionOrTheEndOfALongOne) {
  auto* Label = Make<TDGL_Framework_Label>(0, 0, 60, 30);
  Label->Font = sansSerif.get();
  Label->AutoScroll = true;
  Label->SetCaption("ab");
  EXPECT_EQ(Label->FirstChar, 0);
  EXPECT_EQ(Label->CaptionWidth, static_cast<float>(sansSerif->GetTextWidth("ab")));

  const std::string Long = "The quick brown fox jumps";
  Label->SetCaption(Long);
  // The limit is 60 - 10 = 50 pixels. First must be the smallest start that fits: the rest from
  // First is narrower than 50, and with one more character in front it is not.
  const int32_t First = Label->FirstChar;
  // A value above 1 also keeps First - 2 from going negative in the substr below.
  ASSERT_GT(First, 1);
  EXPECT_LT(sansSerif->GetTextWidth(Long.substr(First - 1)), 50);
  EXPECT_GE(sansSerif->GetTextWidth(Long.substr(First - 2)), 50);

  // A new Width alone does not scroll again; the position is worked out when the caption changes.
  Label->Width = 20;
  Label->SetCaption(Long);
  EXPECT_EQ(Label->FirstChar, First) << "the same text again measures nothing";

  auto* Recorded = Make<Recording<TDGL_Framework_Label>>(0, 0, 60, 30);
  Recorded->Font = sansSerif.get();
  Recorded->AutoScroll = true;
  Recorded->SetCaption(Long);
  Draw();
  const PixelBox Box = BoxOf(kWhite);
  EXPECT_LE(Box.right, sansSerif->GetTextWidth(Long.substr(Recorded->FirstChar - 1)) + 1)
      << "only the end is drawn";

  // The caption has 25 characters, so 100 is well past its end.
  Recorded->FirstChar = 100;
  Draw();
  EXPECT_TRUE(BoxOf(kWhite).Empty()) << "a FirstChar past the end shows nothing of the line";
}

// Measuring the rest anew for each dropped character would touch about 2^39 characters for this
// caption. The test completes in reasonable time only if SetCaption avoids that. At the end fewer
// than 20 characters are left in view, narrower than the limit of 60 - 10.
TEST_F(GuiControlsGl, AMebibyteCaptionOnAnAutoScrollingFieldCompletes) {
  auto* Edit = Make<TDGL_Framework_Edit>(0, 0, 60, 20);
  Edit->Font = verdana.get();
  Edit->SetCaption(std::string(1 << 20, 'm'));
  EXPECT_GT(Edit->FirstChar, (1 << 20) - 20);
  EXPECT_LT(Edit->CaptionWidth, 50);
}

// ---- Button ----

TEST_F(GuiControlsGl, HalfwayThroughTheFadeTheColourIsHalfwayBetween) {
  auto* Button = Make<TDGL_Framework_Button>(0, 0, 40, 20);
  Button->Color = {1, 0, 0, 1};
  Button->HoverColor = {0, 0, 1, 1};
  Button->FadeTime = 0.5;
  // Entering only requests the fade; its clock starts with the next frame. That frame at 2.0 sets
  // FadeStart and still shows the old colour, 2.25 is halfway through the 0.5 seconds, and 2.5 is
  // the end.
  Button->MouseEnter();
  Draw(2.0);
  EXPECT_EQ(Button->FadeStart, 2.0);
  EXPECT_EQ(Button->Color, (TVec4f{1, 0, 0, 1}));
  Draw(2.25);
  EXPECT_FLOAT_EQ(Button->Color.x, 0.5f);
  EXPECT_FLOAT_EQ(Button->Color.z, 0.5f);
  // Half of 255 is 127.5, so one step of tolerance lets the driver round either way.
  EXPECT_TRUE(test::NearRgba(At(2, 2), Rgba{128, 0, 128, 255}, 1)) << At(2, 2);
  EXPECT_EQ(Button->TextColor, Button->EnabledTextColor);
  Draw(2.5);
  EXPECT_EQ(Button->Color, Button->HoverColor);

  Button->FadeTime = 0;
  Button->MouseLeave();
  Draw(3.0);
  EXPECT_EQ(Button->Color, Button->NormalColor) << "no fade time shows the target at once";
}

TEST_F(GuiControlsGl, AButtonWithButtonEnabledOffDrawsNormalColourAndGreyText) {
  auto* Button = Make<TDGL_Framework_Button>(0, 0, 40, 20);
  Button->ButtonEnabled = false;
  Button->MouseEnter();
  Draw(1.0);
  // The second frame matters: a hover fade begun in the first would have moved the colour by now.
  // Hovering does set a fade target on such a button, so it is the drawing that must hold the
  // normal colour.
  Draw(1.1);
  EXPECT_EQ(Button->Color, Button->NormalColor);
  EXPECT_EQ(Button->TextColor, (TVec4f{0.3f, 0.3f, 0.3f, 1}));
}

// ---- Check box ----

TEST_F(GuiControlsGl, TheCheckBoxFollowsHeightAndChecked) {
  auto* Box = Make<TDGL_Framework_CheckBox>(0, 0, 60, 16);
  Draw();
  // Drawing lays the control out from its height: the box becomes a square of 16, and the caption
  // starts at 19, three pixels to the right of it.
  EXPECT_EQ(Box->XDelta, 19);
  EXPECT_EQ(Box->BoxButton->Width, 16);
  EXPECT_EQ(Box->BoxButton->Height, 16);
  EXPECT_EQ(Box->TextColor, Box->UncheckedTextColor);
  Box->SetChecked(true);
  // The text colour is chosen while drawing, so it is read only after a new frame.
  Draw();
  EXPECT_EQ(Box->TextColor, Box->CheckedTextColor);
}

// ---- Progress bar ----

struct ProgressCase {
  // The bar covers the share Progress / ProgressMax of the width: 45 of 100 on 40 pixels gives 18,
  // so pixel 17 is the last red one and pixel 18 the first blue one.
  std::string name;
  float progress, max;
  int32_t digits;
  std::string text;
  int barPixels;  // of 40
};

class ProgressBarGl : public GuiControlsGl, public ::testing::WithParamInterface<ProgressCase> {};

TEST_P(ProgressBarGl, TextAndBarWidth) {
  const ProgressCase& Case = GetParam();
  auto* Bar = Make<TDGL_Framework_ProgressBar>(0, 0, 40, 20);
  Bar->BackColor = {0, 0, 1, 1};
  Bar->BarColor = {1, 0, 0, 1};
  Bar->Progress = Case.progress;
  Bar->ProgressMax = Case.max;
  Bar->Digits = Case.digits;
  Draw();
  EXPECT_EQ(Bar->Caption, Case.text);
  // The bar is drawn by way of the control's own Width, which must have its old value again after
  // the frame.
  EXPECT_EQ(Bar->Width, 40);
  // An empty bar has no last pixel; the column would be -1.
  if (Case.barPixels > 0) {
    EXPECT_EQ(At(Case.barPixels - 1, 10), (Rgba{255, 0, 0, 255}));
  }
  EXPECT_EQ(At(Case.barPixels, 10), (Rgba{0, 0, 255, 255}));
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// A maximum of zero, NaN and infinity must all give an empty bar and "0.0%" instead of reaching
// the text or the geometry. An oversized Digits is cut to a limit, and the bar keeps its 18
// pixels.
INSTANTIATE_TEST_SUITE_P(
    Cases, ProgressBarGl,
    ::testing::Values(ProgressCase{"FortyFive", 45, 100, 1, "45.0%", 18},
                      ProgressCase{"MaxZero", 45, 0, 1, "0.0%", 0},
                      ProgressCase{"NaN", std::numeric_limits<float>::quiet_NaN(), 100, 1, "0.0%", 0},
                      ProgressCase{"Infinite", std::numeric_limits<float>::infinity(), 100, 1, "0.0%", 0},
                      ProgressCase{"DigitsClamped", 45, 100, 1000, "45.000000000000000000%", 18}),
    [](const ::testing::TestParamInfo<ProgressCase>& Info) { return Info.param.name; });

// With AutoText on, the frame would replace the caption by the percentage for 50.
TEST_F(GuiControlsGl, AutoTextOffKeepsTheCaption) {
  auto* Bar = Make<TDGL_Framework_ProgressBar>(0, 0, 40, 20);
  Bar->AutoText = false;
  Bar->SetCaption("Loading");
  Bar->Progress = 50;
  Draw();
  EXPECT_EQ(Bar->Caption, "Loading");
}

TEST_F(GuiControlsGl, WidthIsBackAfterADrawCaptionThatThrows) {
  auto* Bar = Make<Recording<TDGL_Framework_ProgressBar>>(0, 0, 40, 20);
  Bar->Progress = 25;
  Bar->throwAtCall = 2;  // the bar's drawing
  // The exception leaves Render in the middle of the bar, so Width has to be restored on that path
  // as well as on the normal one.
  EXPECT_THROW(Draw(), std::runtime_error);
  EXPECT_EQ(Bar->Width, 40);
}

// ---- Edit field ----

TEST_F(GuiControlsGl, TheCaretBlinksEveryHalfSecond) {
  auto* Edit = Make<Recording<TDGL_Framework_Edit>>(0, 0, 60, 20);
  Edit->SetCaption("ab");
  ASSERT_TRUE(root->SetFocusedControl(Edit));
  // The caret is back at 0.75, so its changes do not all fall on multiples of 0.5. While hidden it
  // is replaced by a space, which keeps the drawn string at the same length.
  for (double Time : {0.0, 0.5, 0.75}) Draw(Time);
  EXPECT_EQ(Edit->captions, (std::vector<std::string>{"ab|", "ab ", "ab|"}));
  // The caret exists only in the string DrawCaption sees; the field's text is itself again after
  // the frame.
  EXPECT_EQ(Edit->Caption, "ab");
  EXPECT_EQ(Edit->Color, Edit->FocusedColor);
}

TEST_F(GuiControlsGl, APasswordFieldShowsStarsWithTheCaretAmongThem) {
  auto* Edit = Make<Recording<TDGL_Framework_Edit>>(0, 0, 60, 20);
  Edit->Font = sansSerif.get();
  Edit->PasswordChar = '*';
  Edit->SetCaption("abc");
  ASSERT_TRUE(root->SetFocusedControl(Edit));
  // Caret positions count from 1 and name the character that follows, so 2 puts the caret between
  // the first and second star.
  Edit->CaretPos = 2;
  Draw(0);
  EXPECT_EQ(Edit->captions, (std::vector<std::string>{"*|**"}));
  EXPECT_EQ(Edit->Caption, "abc");
}

TEST_F(GuiControlsGl, AnUnfocusedFieldShowsNoCaret) {
  auto* Edit = Make<Recording<TDGL_Framework_Edit>>(0, 0, 60, 20);
  Edit->SetCaption("ab");
  Draw(0);
  EXPECT_EQ(Edit->captions, (std::vector<std::string>{"ab"}));
  EXPECT_EQ(Edit->Color, Edit->UnfocusedColor);
  // The grey is 0.3 per channel: 0.3 * 255 = 76.5, which may be stored as 76 or 77.
  EXPECT_TRUE(test::NearRgba(At(2, 2), Rgba{77, 77, 77, 255}, 1)) << At(2, 2);
}

// ---- Form ----

TEST_F(GuiControlsGl, ADisabledFormIsDarkenedOverItsChildren) {
  // The values expected below follow from this function. Black at half opacity over red leaves 0.5
  // * 255, about 128, and the alpha becomes 0.5 * 0.5 + 1 * 0.5 = 0.75, stored as 191.
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  auto* Form = Make<TDGL_Framework_Form>(0, 0, 40, 40);
  Form->Color = {1, 0, 0, 1};
  auto* Child = NewGuiChild<TDGL_Framework_GUIObject>(*Form);
  Child->Color = {0, 1, 0, 1};
  Child->Width = 10;
  Child->Height = 10;
  Draw();
  EXPECT_EQ(At(20, 20), (Rgba{255, 0, 0, 255}));
  EXPECT_EQ(At(5, 5), (Rgba{0, 255, 0, 255}));

  Form->Enabled = false;
  // The darkening needs blending, but the caller's setting must survive it, so both settings are
  // tried. The child at (5, 5) is darkened too, so the dark quad comes after the children, and
  // (50, 50) lies outside the form and stays black.
  for (const bool BlendingBefore : {false, true}) {
    if (BlendingBefore) glEnable(GL_BLEND);
    Draw();
    EXPECT_TRUE(test::NearRgba(At(20, 20), Rgba{128, 0, 0, 191}, 1)) << At(20, 20);
    EXPECT_TRUE(test::NearRgba(At(5, 5), Rgba{0, 128, 0, 191}, 1)) << At(5, 5);
    EXPECT_EQ(At(50, 50), kBlack);
    EXPECT_EQ(glIsEnabled(GL_BLEND) == GL_TRUE, BlendingBefore);
  }
  // The last round leaves blending on; it is turned off here so that the state does not outlive
  // the test.
  glDisable(GL_BLEND);
}

}  // namespace
}  // namespace qorvex
