/*
 * Draws a progress bar by running the base label's drawing twice with different Color and Width,
 * then the caption once on top. Caption, Color and Width are changed during a draw, so their order
 * matters.
 */
#include "gui/progress_bar.h"

#include <cmath>
#include <string>

#include "script/number_conversion.h"
#include "script/regional_settings.h"

namespace qorvex {

namespace {

// Puts a control's Width back when it leaves its scope.
class TWidthRestore {
 public:
  explicit TWidthRestore(float& Width) : Width_(Width), Saved_(Width) {}
  ~TWidthRestore() { Width_ = Saved_; }
  TWidthRestore(const TWidthRestore&) = delete;
  TWidthRestore& operator=(const TWidthRestore&) = delete;

 private:
  float& Width_;
  float Saved_;
};

}  // namespace

TDGL_Framework_ProgressBar::TDGL_Framework_ProgressBar(TDGL_Framework_GUIObject* Parent)
    : TDGL_Framework_Label(Parent) {}

void TDGL_Framework_ProgressBar::DoRender(double DeltaTime, double TotalTime) {
  if (!Visible) return;
  Color = BackColor;
  std::string Text = Caption;
  // Emptied so that the background pass draws no text; the copy in Text is put back after the bar
  // pass.
  Caption.clear();
  TDGL_Framework_Label::DoRender(DeltaTime, TotalTime);
  // The control may have been freed during the first pass, so nothing more is drawn.
  if (Freed()) return;

  long double Fraction = ProgressMax == 0 ? 0 : static_cast<long double>(Progress) / ProgressMax;
  if (!std::isfinite(Fraction)) Fraction = 0;
  // Progress 25 of 100 with Digits 1 gives 25.0 and "%", with the decimal separator of the
  // regional settings.
  if (AutoText) {
    Text = system_unit::FloatToStrF(Fraction * 100, system_unit::ffFixed, 15, Digits,
                                    system_unit::RegionalSettings()) + "%";
  }
  {
    // The inner block ends before DrawCaption, so the caption is drawn with the full width again.
    // A bar 200 wide at 0.25 is 50 wide only inside the block.
    const TWidthRestore FullWidth(Width);
    Caption.clear();
    Color = BarColor;
    Width = static_cast<float>(Fraction * Width);
    TDGL_Framework_Label::DoRender(DeltaTime, TotalTime);
    SetCaption(Text);
  }
  DrawCaption();
}

}  // namespace qorvex
