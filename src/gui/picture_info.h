#pragma once
// TQorIngame_PictureInfo: the description of the picture the player looks at, word-wrapped in a
// dark panel with rounded right corners at the bottom-left corner of the view, fading in and out
// over one second. The menu manager owns it and gives it its caption font; the frame loop feeds
// it with SetText and draws it with Render under the GUI overlay state (y-down orthographic
// projection over the render area, texturing off, blending with (source alpha, one minus source
// alpha)). The render area is iViewPortWidth x iViewPortHeight. Main thread only.
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/tobject.h"
#include "core/vector_math.h"

namespace qorvex {

class TGLWindowFont;

// The width of a text in pixels.
using TTextWidthMeasure = std::function<int(std::string_view)>;

// What Rewrap makes of a description.
struct TPictureTextLayout {
  std::vector<std::string> Lines;
  TVec3f TextColor{1, 1, 1};
  float PanelWidth = 0;
  float TextOffset = 25;
};

// The description Text (line breaks count as spaces) wrapped for a render area RenderWidth wide,
// measured with TextWidth. A blank text gives the language text Qor_Text_Game_NoPictureComment in
// blue; when that is blank too, no lines and PanelWidth 0.
TPictureTextLayout LayoutPictureText(std::string_view Text, int RenderWidth, const TTextWidthMeasure& TextWidth);

class TQorIngame_PictureInfo : public TObject {
 public:
  static constexpr float kLineStep = 13;

  // A non-empty Text becomes the description (re-wrapped, fading in); an empty one fades the
  // current lines out. Either way a new fade starts at the next Render.
  void SetText(std::string_view Text);
  // Wraps the last non-empty description again for the current render width; nothing without a
  // font or before the first description. The menu manager calls it after every size change of
  // the render area.
  void Rewrap();
  // With a font: the fade, then the panel and the text when there is something to show.
  void Render(double DeltaTime, double TotalTime);
  // The fade at TotalTime: starts a pending fade and sets Alpha.
  void UpdateFade(double TotalTime);
  // The first line whose baseline lies inside the render area when the first is at TextY; the
  // lines above it cannot be seen and are not drawn.
  static size_t FirstVisibleLine(float FirstLineY);

  // The menu manager's caption font; nothing is drawn without it. Not owned.
  TGLWindowFont* Font = nullptr;
  // The wrapped description.
  std::vector<std::string> Lines;
  // White for a description, blue for the no-comment text.
  TVec3f TextColor{1, 1, 1};
  // The fade direction: true fades out.
  bool Hiding = false;
  // A new fade starts at the next drawing.
  bool FadeRestart = false;
  double FadeStart = 0;
  double PreviousFadeStart = 0;
  float Alpha = 0;
  // How far the first line lies above the last: 25 - 13 x (line count - 1).
  float TextOffset = 25;
  // Width of the text area; below 1 nothing is drawn.
  float PanelWidth = 0;
  // y of the first line, set while the panel is drawn.
  float TextY = 0;

 private:
  void DrawPanel(float RenderHeight);
  void DrawText() const;

  // The last non-empty text given to SetText: what Rewrap wraps.
  std::string Text_;
};

}  // namespace qorvex
