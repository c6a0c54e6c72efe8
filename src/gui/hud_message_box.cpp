#include "gui/hud_message_box.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cstddef>

#include "core/engine_options.h"
#include "gui/gui_root_component.h"
#include "platform/gl_window_font.h"

namespace qorvex {
namespace {

struct TRgb {
  float r, g, b;
};

// Title bar, outlines and moving tips, the edges' fixed ends and body frame, body background.
constexpr TRgb kColorC1{0.1607843f, 0.3176471f, 0.4470588f};
constexpr TRgb kColorC2{0.8196079f, 0.8823529f, 0.9372549f};
constexpr TRgb kColorC3{0.4392157f, 0.6352941f, 0.7960784f};
constexpr TRgb kColorC4{0.2039216f, 0.3960784f, 0.5529412f};
constexpr TRgb kTitleColor{0.5254902f, 0.6901961f, 0.8235294f};
constexpr TRgb kLineColor{0.7490196f, 0.8392157f, 0.9098039f};

// Growth of the top edge and of the title bar's bottom edge, pixels per second.
constexpr float kTopEdgeSpeed = 120;
constexpr float kBottomEdgeSpeed = 400;

void Color(const TRgb& C, float Alpha) { glColor4f(C.r, C.g, C.b, Alpha); }

void Vertex(float X, float Y) { glVertex2f(X, Y); }

// A segment shading from colour A at its start to colour B at its end.
void Segment(float X1, float Y1, const TRgb& A, float X2, float Y2, const TRgb& B) {
  Color(A, 1);
  Vertex(X1, Y1);
  Color(B, 1);
  Vertex(X2, Y2);
}

}  // namespace

double TQorvex_HUDMessageBox::StartTime(double TotalTime) const {
  const double SinceHide = TotalTime - HideTime;
  return SinceHide >= 0 ? TotalTime : TotalTime + SinceHide;
}

void TQorvex_HUDMessageBox::Show(double /*DeltaTime*/, double TotalTime) {
  ShowTime = StartTime(TotalTime);
  HideTime = -1;
  AutoHideTime = -1;
  Visible = true;
}

void TQorvex_HUDMessageBox::ShowFor(double /*DeltaTime*/, double TotalTime, double Duration) {
  ShowTime = StartTime(TotalTime);
  AutoHideTime = ShowTime + Duration;
  HideTime = -1;
  Visible = true;
}

void TQorvex_HUDMessageBox::Hide(bool Immediately, double /*DeltaTime*/, double TotalTime) {
  if (ShowTime > -0.5) {
    const double Shown = TotalTime - ShowTime;
    HideTime = Shown >= kFullFadeSeconds ? TotalTime + kFullFadeSeconds : TotalTime + Shown;
    ShowTime = -1;
  }
  if (Immediately) {
    ShowTime = -1;
    HideTime = -1;
  }
  AutoHideTime = -1;
  Visible = false;
}

void TQorvex_HUDMessageBox::Render(double DeltaTime, double TotalTime) {
  CurrentTime = TotalTime;
  if (ShowTime < 0 && HideTime < 0) return;
  // The fade-out ends at the auto-hide time.
  if (AutoHideTime > 0 && TotalTime > AutoHideTime - kFullFadeSeconds) Hide(false, DeltaTime, TotalTime);
  if (Font == nullptr) return;
  if (TextFont == nullptr) TextFont = Font;
  Draw();
}

void TQorvex_HUDMessageBox::Draw() const {
  double Elapsed = CurrentTime - ShowTime;
  bool Hiding = false;
  if (HideTime > -1) {
    const double Remaining = HideTime - CurrentTime;
    if ((Remaining >= 0 && Remaining <= kFullFadeSeconds) || ShowTime < 0) {
      Hiding = true;
      Elapsed = Remaining;
    }
  }
  if (Elapsed < 0) return;
  const auto E = static_cast<float>(Elapsed);
  const float L = Left, T = Top, R = Right, B = Bottom;
  const float H = TitleHeight, CX = CornerX, CY = CornerY;

  glDisable(GL_LIGHTING);
  glDisable(GL_DEPTH_TEST);
  TDGL_Framework_GUIRootComponent::SetupOrtho2D(iViewPortWidth, iViewPortHeight);
  glDisable(GL_TEXTURE_2D);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);

  // 1. The title bar: the two cut ends and the middle.
  Color(kColorC1, std::min(E, PanelAlpha));
  glBegin(GL_QUADS);
  Vertex(L + CX, T), Vertex(L + 2, T + CY), Vertex(L + 2, T + H - CY), Vertex(L + CX, T + H);
  Vertex(L + CX, T), Vertex(L + CX, T + H), Vertex(R - CX, T + H), Vertex(R - CX, T);
  Vertex(R - CX, T), Vertex(R - CX, T + H), Vertex(R - 2, T + H - CY), Vertex(R - 2, T + CY);
  glEnd();

  // 2. The outlines of the cut ends.
  Color(kColorC2, std::min(E / 2, 1.0f));
  glBegin(GL_LINES);
  Vertex(L + CX, T), Vertex(L + 2, T + CY);
  Vertex(L + 2, T + CY), Vertex(L + 2, T + H - CY);
  Vertex(L + 2, T + H - CY), Vertex(L + CX, T + H);
  Vertex(R - CX, T + H), Vertex(R - 2, T + H - CY);
  Vertex(R - 2, T + H - CY), Vertex(R - 2, T + CY);
  Vertex(R - CX, T), Vertex(R - 2, T + CY);
  glEnd();

  // 3. to 5. The edges of the title bar, opaque: the top one grows from its middle, the bottom
  // one from both ends.
  glDisable(GL_BLEND);
  const float Middle = L + (R - L) / 2;
  const float TopWidth = std::min(kTopEdgeSpeed * E, (R - L) / 2 - CX);
  glBegin(GL_LINES);
  Segment(Middle, T, kColorC3, Middle - TopWidth, T, kColorC2);
  Segment(Middle, T, kColorC3, Middle + TopWidth, T, kColorC2);
  if (E > 0.5f) {
    const float BottomWidth = std::min(kBottomEdgeSpeed * (E - 0.5f), (R - L) / 2 - CX + 1);
    Segment(L + CX, T + H, kColorC3, L + CX + BottomWidth, T + H, kColorC2);
    Segment(R - CX, T + H, kColorC3, R - CX - BottomWidth, T + H, kColorC2);
  }
  glEnd();

  // 6. The title, still without blending.
  if (E > 1) {
    Font->Color = {kTitleColor.r, kTitleColor.g, kTitleColor.b, std::min(1.5f * (E - 1), TextAlpha)};
    Font->TextOut(Title, L + CX + 10, T + 15);
  }

  // 7. The body frame.
  if (E > 0.3f) {
    glEnable(GL_BLEND);
    Color(kColorC3, std::min(E - 0.3f, 1.0f));
    glBegin(GL_LINES);
    Vertex(L + 3, T + H - CY + 2), Vertex(L + 3, B - 5);
    Vertex(R - 3, T + H - CY + 2), Vertex(R - 3, B - 5);
    Vertex(L + 3, B - 5), Vertex(R - 3, B - 5);
    glEnd();
  }

  // 8. The body background.
  if (E > 1) {
    glEnable(GL_BLEND);
    Color(kColorC4, std::min(E - 1, PanelAlpha));
    glBegin(GL_QUADS);
    Vertex(L + 7, T + H + 2), Vertex(L + 7, B - 10), Vertex(R - 7, B - 10), Vertex(R - 7, T + H + 2);
    glEnd();
  }

  // 9. The lines, while showing only.
  if (E > 1.5f && !Hiding) DrawLines(std::max(std::min(0.7f * (E - 1.5f), TextAlpha), 0.0f));
}

void TQorvex_HUDMessageBox::DrawLines(float Alpha) const {
  if (Alpha <= 0) return;
  TextFont->Color = {kLineColor.r, kLineColor.g, kLineColor.b, Alpha};
  for (size_t k = 0; k < Lines.size(); ++k) {
    const float Row = Top + TitleHeight + 3 + kLineStep * static_cast<float>(k);
    // Rows only grow: the first that does not fit ends the lines.
    if (Row >= Bottom - 30) break;
    TextFont->TextOut(Lines[k], Left + 10, Row + 13);
  }
}

}  // namespace qorvex
