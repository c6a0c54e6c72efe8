#include "gui/picture_info.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <utility>

#include "core/engine_options.h"
#include "core/language_texts.h"
#include "gui/text_lines.h"
#include "platform/gl_window_font.h"

namespace qorvex {
namespace {

// The render width the panel leaves free, and the narrowest wrap limit.
constexpr int kFreeRenderWidth = 365;
constexpr float kMinLimit = 50;
// The single line's panel reaches this far past its text.
constexpr float kSingleLineMargin = 15;
constexpr float kLastLineOffset = 25;

constexpr TVec3f kDescriptionColor{1, 1, 1};
constexpr TVec3f kNoCommentColor{0, 0, 1};

// Corner radius and points per rounded corner of the panel.
constexpr float kCornerRadius = 16;
constexpr int kCornerPoints = 7;
constexpr float kPanelShade = 0.02f;
constexpr float kPanelShadeAlpha = 0.9f;
constexpr TVec3f kPanelTint{0.00784f, 0.19216f, 0.01176f};
constexpr float kPanelTintAlpha = 0.5f;
constexpr float kTextX = 10;

bool IsBlank(std::string_view Text) {
  return std::all_of(Text.begin(), Text.end(), [](char C) { return static_cast<unsigned char>(C) <= ' '; });
}

// Text without bytes at or below Last at either end.
std::string_view TrimEnds(std::string_view Text, unsigned char Last) {
  const auto Kept = [Last](char C) { return static_cast<unsigned char>(C) > Last; };
  const auto First = std::find_if(Text.begin(), Text.end(), Kept);
  const auto End = std::find_if(Text.rbegin(), Text.rend(), Kept).base();
  return First < End ? Text.substr(static_cast<size_t>(First - Text.begin()), static_cast<size_t>(End - First))
                     : std::string_view();
}

// The lines of Text joined with spaces.
std::string JoinLines(std::string_view Text) {
  std::string Joined;
  std::string_view Line;
  while (NextTextLine(Text, Line)) {
    if (!Joined.empty()) Joined += ' ';
    Joined += Line;
  }
  return Joined;
}

// The words of Text wrapped at Limit into Layout: a word that does not fit starts a new line, and
// one that does not fit beside at most one other widens the limit to both. The panel is as wide as
// the limit, or for a single line as the line and a margin.
void WrapWords(std::string_view Text, float Limit, const TTextWidthMeasure& TextWidth, TPictureTextLayout& Layout) {
  Layout.Lines.clear();
  std::string Line;
  float LineWidth = 0;
  int Count = 1;
  const auto AddLine = [&Layout, &Line] {
    const std::string_view Trimmed = TrimEnds(Line, ' ');
    // Also no empty first line when the first word alone is wider than the limit.
    if (!Trimmed.empty()) Layout.Lines.emplace_back(Trimmed);
  };
  while (!Text.empty()) {
    const size_t End = std::min(Text.find(' '), Text.size());
    const std::string_view Word = TrimEnds(Text.substr(0, End), ' ' - 1);
    Text.remove_prefix(std::min(End + 1, Text.size()));
    if (Word.empty()) continue;
    std::string Spaced(Word);
    Spaced += ' ';
    const auto Width = static_cast<float>(TextWidth(Spaced));
    if (LineWidth + Width > Limit) {
      if (Count < 2) Limit = LineWidth + Width;
      AddLine();
      Line = std::move(Spaced);
      LineWidth = Width;
      Count = 1;
    } else {
      Line += Spaced;
      LineWidth += Width;
      ++Count;
    }
  }
  AddLine();
  const size_t LineCount = Layout.Lines.size();
  Layout.PanelWidth = LineCount > 1 ? Limit : LineCount == 1 ? LineWidth + kSingleLineMargin : 0;
  const auto LinesAbove = static_cast<float>(std::max<size_t>(LineCount, 1) - 1);
  Layout.TextOffset = kLastLineOffset - TQorIngame_PictureInfo::kLineStep * LinesAbove;
}

}  // namespace

TPictureTextLayout LayoutPictureText(std::string_view Text, int RenderWidth, const TTextWidthMeasure& TextWidth) {
  TPictureTextLayout Layout;
  const float Limit = std::max(static_cast<float>(RenderWidth - kFreeRenderWidth), kMinLimit);
  std::string Joined = JoinLines(Text);
  if (IsBlank(Joined)) {
    Layout.TextColor = kNoCommentColor;
    Joined = Qor_Text_Game_NoPictureComment + " ";
  } else {
    Layout.TextColor = kDescriptionColor;
  }
  if (IsBlank(Joined)) return Layout;
  WrapWords(Joined, Limit, TextWidth, Layout);
  return Layout;
}

void TQorIngame_PictureInfo::SetText(std::string_view Text) {
  if (!Text.empty()) {
    Text_ = Text;
    Lines.clear();
    std::string_view Rest = Text, Line;
    while (NextTextLine(Rest, Line)) Lines.emplace_back(Line);
    Rewrap();
    Hiding = false;
  } else {
    Hiding = true;
  }
  FadeRestart = true;
}

void TQorIngame_PictureInfo::Rewrap() {
  // Before the first text there is nothing to show, not even the no-comment text.
  if (Font == nullptr || Text_.empty()) return;
  const TGLWindowFont& Measured = *Font;
  TPictureTextLayout Layout =
      LayoutPictureText(Text_, iViewPortWidth, [&Measured](std::string_view S) { return Measured.GetTextWidth(S); });
  TextColor = Layout.TextColor;
  PanelWidth = Layout.PanelWidth;
  // A blank no-comment text leaves the lines as they were; nothing is drawn without a panel width.
  if (Layout.Lines.empty()) return;
  Lines = std::move(Layout.Lines);
  TextOffset = Layout.TextOffset;
}

void TQorIngame_PictureInfo::UpdateFade(double TotalTime) {
  if (FadeRestart) {
    PreviousFadeStart = FadeStart;
    FadeStart = TotalTime;
    FadeRestart = false;
    const double SincePrevious = TotalTime - PreviousFadeStart;
    // A fade that began less than a second ago continues from its level.
    if (SincePrevious < 1) FadeStart = Hiding ? TotalTime - SincePrevious : TotalTime - (1 - SincePrevious);
  }
  const auto Faded = static_cast<float>(std::clamp(TotalTime - FadeStart, 0.0, 1.0));
  Alpha = Hiding ? 1 - Faded : Faded;
}

size_t TQorIngame_PictureInfo::FirstVisibleLine(float FirstLineY) {
  if (FirstLineY >= 0) return 0;
  return static_cast<size_t>(std::ceil(-FirstLineY / kLineStep));
}

void TQorIngame_PictureInfo::Render(double /*DeltaTime*/, double TotalTime) {
  if (Font == nullptr) return;
  UpdateFade(TotalTime);
  if (Lines.empty() || PanelWidth < 1 || Alpha <= 0) return;
  DrawPanel(static_cast<float>(iViewPortHeight));
  DrawText();
}

void TQorIngame_PictureInfo::DrawPanel(float RenderHeight) {
  const float S = RenderHeight, P = PanelWidth;
  const float Top = S - 70 + TextOffset;
  const auto Corner = [P](float CentreY, int Step) {
    const float Angle = static_cast<float>(Step) * (std::numbers::pi_v<float> / 2) / kCornerPoints;
    glVertex2f(P + kCornerRadius * std::sin(Angle), CentreY - kCornerRadius * std::cos(Angle));
  };
  glBegin(GL_POLYGON);
  glColor4f(kPanelShade, kPanelShade, kPanelShade, kPanelShadeAlpha * Alpha);
  for (int Step = 1; Step <= kCornerPoints; ++Step) Corner(Top + kCornerRadius, Step);
  for (int Step = kCornerPoints + 1; Step <= 2 * kCornerPoints; ++Step) Corner(S - 10 - kCornerRadius, Step);
  glColor4f(kPanelTint.x, kPanelTint.y, kPanelTint.z, kPanelTintAlpha * Alpha);
  glVertex2f(0, S - 10);
  glVertex2f(0, Top);
  glEnd();
  TextY = Top + 20;
}

void TQorIngame_PictureInfo::DrawText() const {
  Font->Color = {TextColor.x, TextColor.y, TextColor.z, Alpha};
  for (size_t Index = FirstVisibleLine(TextY); Index < Lines.size(); ++Index) {
    Font->TextOut(Lines[Index], kTextX, TextY + kLineStep * static_cast<float>(Index));
  }
}

}  // namespace qorvex
