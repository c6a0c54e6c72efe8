// The skin textures. Every part is painted over the texels its rectangle covers; the frame parts
// 0 to 11 all lie in the texture's outer band of 8 texels, which is shaded by the distance to the
// texture's edge, so each form frame piece (8 pixels thick, drawn one to one) continues its
// neighbours and the outermost rows and columns agree with the ones that wrap onto them.
#include <algorithm>
#include <array>
#include <cmath>

#include "gui/menu_skin_parts.h"
#include "menu_skin_pictures.h"
#include "raster.h"

namespace qorvex::menu_skin {
namespace {

constexpr int kSkinSide = 256;
constexpr int kFrameThickness = 8;

// The tints of the four themes, in the order of the options' skin list.
constexpr std::array<Colour, 4> kThemes = {{
    {0.62f, 0.62f, 0.68f, 1},  // Dark
    {0.35f, 0.58f, 1.00f, 1},  // Blue
    {0.38f, 0.92f, 0.45f, 1},  // Green
    {1.00f, 0.38f, 0.88f, 1},  // Fuchsia
}};

// A shade (0..1 brightness) at an alpha, tinted by the theme.
Colour Tinted(const Colour& Tint, float Shade, float Alpha) {
  return {std::min(1.0f, Tint.r * Shade), std::min(1.0f, Tint.g * Shade), std::min(1.0f, Tint.b * Shade), Alpha};
}

struct TexelRect {
  int Left, Top, Right, Bottom;  // [Left, Right) x [Top, Bottom)
  int Width() const { return Right - Left; }
  int Height() const { return Bottom - Top; }
};

TexelRect Texels(const TGuiTexCoords& Rect) {
  return {static_cast<int>(std::floor(Rect.S1 * kSkinSide)), static_cast<int>(std::floor(Rect.T1 * kSkinSide)),
          static_cast<int>(std::ceil(Rect.S2 * kSkinSide)), static_cast<int>(std::ceil(Rect.T2 * kSkinSide))};
}

// The frame band: bright at the outer edge, darker inwards, a light inner line.
void PaintFrame(Picture& Skin, const Colour& Tint) {
  static constexpr std::array<float, kFrameThickness> kShade = {1.0f, 0.85f, 0.55f, 0.45f, 0.4f, 0.38f, 0.5f, 0.75f};
  static constexpr std::array<float, kFrameThickness> kAlpha = {1.0f, 1.0f, 0.95f, 0.9f, 0.9f, 0.9f, 0.95f, 1.0f};
  for (int Y = 0; Y < kSkinSide; ++Y) {
    for (int X = 0; X < kSkinSide; ++X) {
      const int Distance = std::min({X, Y, kSkinSide - 1 - X, kSkinSide - 1 - Y});
      if (Distance >= kFrameThickness) continue;
      const auto Step = static_cast<size_t>(Distance);
      SetPixel(Skin, X, Y, Tinted(Tint, kShade[Step], kAlpha[Step]));
    }
  }
}

// The face of buttons, labels, edits and lists: a soft vertical gradient, opaque, so that what
// lies behind a control shows only as far as the control's colour lets it, and dark enough in
// every theme that white text on a pressed (untinted) face keeps a contrast of 4.5:1.
void PaintFace(Picture& Skin, const TexelRect& Box, const Colour& Tint) {
  for (int Y = Box.Top; Y < Box.Bottom; ++Y) {
    const float Along = Box.Height() > 1 ? static_cast<float>(Y - Box.Top) / (Box.Height() - 1) : 0;
    for (int X = Box.Left; X < Box.Right; ++X) SetPixel(Skin, X, Y, Tinted(Tint, 0.5f - 0.2f * Along, 1.0f));
  }
}

// A check box image: a dark, half-transparent box with a light border, with a tick when Checked.
void PaintCheckBox(Picture& Skin, const TexelRect& Box, const Colour& Tint, bool Checked) {
  const float Border = Box.Width() * 0.1f;
  for (int Y = Box.Top; Y < Box.Bottom; ++Y) {
    for (int X = Box.Left; X < Box.Right; ++X) {
      const bool Edge = X - Box.Left < Border || Box.Right - 1 - X < Border || Y - Box.Top < Border ||
                        Box.Bottom - 1 - Y < Border;
      SetPixel(Skin, X, Y, Edge ? Tinted(Tint, 1.0f, 1.0f) : Tinted(Tint, 0.2f, 0.6f));
    }
  }
  if (!Checked) return;
  const auto U = [&Box](float Share) { return Box.Left + Share * Box.Width(); };
  const auto V = [&Box](float Share) { return Box.Top + Share * Box.Height(); };
  const float Thickness = Box.Width() * 0.14f;
  FillShape(Skin, Box.Left, Box.Top, Box.Right, Box.Bottom, Tinted(Tint, 1.4f, 1.0f), [&](float X, float Y) {
    return NearSegment(X, Y, U(0.25f), V(0.52f), U(0.44f), V(0.72f), Thickness) ||
           NearSegment(X, Y, U(0.44f), V(0.72f), U(0.76f), V(0.28f), Thickness);
  });
}

// A scroll-bar arrow: a face with a light triangle pointing by (DirX, DirY).
void PaintArrow(Picture& Skin, const TexelRect& Box, const Colour& Tint, float DirX, float DirY) {
  PaintFace(Skin, Box, Tint);
  const float CX = Box.Left + Box.Width() / 2.0f, CY = Box.Top + Box.Height() / 2.0f;
  const float Reach = Box.Width() * 0.28f;
  // Tip, and the two base corners across the direction.
  const float TipX = CX + DirX * Reach, TipY = CY + DirY * Reach;
  const float BaseX = CX - DirX * Reach, BaseY = CY - DirY * Reach;
  const float AX = BaseX - DirY * Reach, AY = BaseY + DirX * Reach;
  const float BX = BaseX + DirY * Reach, BY = BaseY - DirX * Reach;
  const auto Side = [](float X, float Y, float X1, float Y1, float X2, float Y2) {
    return (X2 - X1) * (Y - Y1) - (Y2 - Y1) * (X - X1);
  };
  FillShape(Skin, Box.Left, Box.Top, Box.Right, Box.Bottom, Tinted(Tint, 1.5f, 1.0f), [&](float X, float Y) {
    const float S1 = Side(X, Y, TipX, TipY, AX, AY);
    const float S2 = Side(X, Y, AX, AY, BX, BY);
    const float S3 = Side(X, Y, BX, BY, TipX, TipY);
    return (S1 >= 0 && S2 >= 0 && S3 >= 0) || (S1 <= 0 && S2 <= 0 && S3 <= 0);
  });
}

}  // namespace

Picture SkinPicture(int Theme) {
  const Colour& Tint = kThemes[static_cast<size_t>(Theme)];
  Picture Skin = NewPicture(kSkinSide, kSkinSide, PixelFormat::Rgba8, {0, 0, 0, 0});
  PaintFrame(Skin, Tint);
  PaintFace(Skin, Texels(kSkinParts[kSkinPartFace]), Tint);
  PaintCheckBox(Skin, Texels(kCheckBoxUncheckedRect), Tint, false);
  PaintCheckBox(Skin, Texels(kSkinParts[kSkinPartCheckBox]), Tint, false);
  PaintCheckBox(Skin, Texels(kSkinParts[kSkinPartChecked]), Tint, true);
  PaintArrow(Skin, Texels(kSkinParts[kSkinPartArrowLeft]), Tint, -1, 0);
  PaintArrow(Skin, Texels(kSkinParts[kSkinPartArrowRight]), Tint, 1, 0);
  PaintArrow(Skin, Texels(kSkinParts[kSkinPartArrowUp]), Tint, 0, -1);
  PaintArrow(Skin, Texels(kSkinParts[kSkinPartArrowDown]), Tint, 0, 1);
  return Skin;
}

}  // namespace qorvex::menu_skin
