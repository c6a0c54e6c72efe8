/*
 * Lays out, paints and runs the setup dialog without any widgets. Mouse and key input is turned
 * into a TControl and goes through Act, which either checks a choice in the form or stores the
 * final result. Paint derives the whole picture from that state each time, so no part of the
 * screen has to be invalidated. TPainter writes straight into the RGB bytes of the picture, and
 * WrapText breaks the longer texts using widths measured by the font canvas.
 */
#include "platform/setup_config_dialog.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/font_canvas.h"
#include "platform/virtual_keys.h"

namespace qorvex {
namespace {

struct TRgb {
  uint8_t R, G, B;
};

constexpr TRgb kFace{240, 240, 240};
constexpr TRgb kWhite{255, 255, 255};
constexpr TRgb kBlack{0, 0, 0};
constexpr TRgb kNavy{0, 0, 128};
constexpr TRgb kShadow{160, 160, 160};
constexpr TRgb kButtonFace{225, 225, 225};
constexpr TRgb kButtonBorder{173, 173, 173};
constexpr TRgb kDefaultBorder{0, 120, 215};
constexpr TRgb kDisabledText{131, 131, 131};
constexpr TRgb kWarning{255, 196, 0};

constexpr int kTitleBandHeight = 32;
constexpr int kTitleBaseline = 21;
constexpr TDialogRect kIcon{12, 44, 32, 28};
// The height is 0 because only left, top and width are used; kWelcomeLines limits how far down the
// text goes.
constexpr TDialogRect kWelcome{54, 40, 382, 0};
constexpr int kWelcomeLines = 5;
constexpr TDialogRect kPanel{10, 110, 426, 136};
constexpr int kChoiceTextLeft = 38;
constexpr int kChoiceTextWidth = 390;
// Two pixels below the first choice's row (117 + 18 + 2). The second row starts at 183, so three
// lines fit in the 46 pixels between as long as a line is at most 15 high. Move these numbers
// together with the rows in the header.
constexpr int kMyDocumentsTextTop = 137;
constexpr int kMyDocumentsTextLines = 3;
constexpr int kApplicationFolderTextTop = 203;
constexpr int kApplicationFolderTextLines = 2;
// A radio button's circle: its centre from the row's top left, outer and inner radius.
constexpr int kRadioCentreX = 7, kRadioCentreY = 9;
// Distances run between pixel centres. Along the middle row, offsets up to 6 are inside the
// circle, offset 6 is the black ring, and offsets up to 2 are the dot, so the circle is 13 pixels
// wide and the dot 5.
constexpr float kRadioOuter = 6.5f, kRadioRing = 5.2f, kRadioDot = 2.6f;

class TPainter {
 public:
  explicit TPainter(Picture& Target) : target_(Target) {}

  // Pixels outside the picture are dropped, so the drawing methods need no clipping of their own.
  // In a picture 446 wide, (2, 1) starts at byte (446 + 2) * 3 = 1344.
  void Put(int X, int Y, TRgb Colour) {
    if (X < 0 || Y < 0 || X >= target_.width || Y >= target_.height) return;
    uint8_t* Pixel = &target_.pixels[(static_cast<size_t>(Y) * target_.width + X) * 3];
    Pixel[0] = Colour.R;
    Pixel[1] = Colour.G;
    Pixel[2] = Colour.B;
  }
  void Fill(const TDialogRect& Rect, TRgb Colour) {
    for (int Y = Rect.Top; Y < Rect.Top + Rect.Height; ++Y) {
      for (int X = Rect.Left; X < Rect.Left + Rect.Width; ++X) Put(X, Y, Colour);
    }
  }
  // A one-pixel frame: Light on the top and left edges, Dark on the bottom and right ones.
  void Frame(const TDialogRect& Rect, TRgb Light, TRgb Dark) {
    // Right and Bottom are the last pixels inside the rectangle. The columns are drawn after the
    // rows and win the corners: bottom left ends up Light, top right Dark.
    const int Right = Rect.Left + Rect.Width - 1, Bottom = Rect.Top + Rect.Height - 1;
    for (int X = Rect.Left; X <= Right; ++X) {
      Put(X, Rect.Top, Light);
      Put(X, Bottom, Dark);
    }
    for (int Y = Rect.Top; Y <= Bottom; ++Y) {
      Put(Rect.Left, Y, Light);
      Put(Right, Y, Dark);
    }
  }
  // Text with its baseline at Y, from X.
  void Text(TFontCanvas& Font, std::string_view Line, int X, int Y, TRgb Colour) {
    TGlyphBitmap Glyph;
    for (const char Code : Line) {
      // The cast keeps Windows-1252 codes above 127 from turning negative where char is signed. A
      // glyph that cannot be rendered ends the line there.
      if (!Font.RenderGlyph(static_cast<uint8_t>(Code), Glyph)) return;
      // Each row is padded to whole bytes, so a glyph 9 pixels wide takes 2 bytes a row.
      const size_t RowBytes = static_cast<size_t>(Glyph.Width + 7) / 8;
      for (int Row = 0; Row < Glyph.Rows; ++Row) {
        // Rows are stored bottom first.
        const uint8_t* Bits = &Glyph.Bits[static_cast<size_t>(Glyph.Rows - 1 - Row) * RowBytes];
        for (int Column = 0; Column < Glyph.Width; ++Column) {
          // The leftmost pixel is the highest bit: column 10 is tested in byte 1 with mask 0x20.
          // Glyph.Top counts upwards from the baseline, hence the subtraction.
          if (Bits[Column / 8] & (0x80 >> (Column % 8))) Put(X + Glyph.Left + Column, Y - Glyph.Top + Row, Colour);
        }
      }
      X += Glyph.Advance;
    }
  }
  // At most MaxLines lines of Text wrapped to Width, the first line's top at Top.
  void WrappedText(TFontCanvas& Font, std::string_view Text, int Left, int Top, int Width, int MaxLines) {
    const int LineHeight = Font.TextHeight(Text);
    const std::vector<std::string> Lines =
        WrapText(Text, Width, [&Font](std::string_view Part) { return Font.TextWidth(Part); });
    const size_t Shown = std::min(Lines.size(), static_cast<size_t>(MaxLines));
    for (size_t Index = 0; Index < Shown; ++Index) {
      // The this-> is needed because the parameter Text hides the method of that name. Adding the
      // ascender turns a line's top into its baseline.
      this->Text(Font, Lines[Index], Left, Top + static_cast<int>(Index) * LineHeight + Font.Ascender(), kBlack);
    }
  }
  void Radio(const TDialogRect& Row, bool Checked) {
    const float CX = static_cast<float>(Row.Left + kRadioCentreX) + 0.5f;
    const float CY = static_cast<float>(Row.Top + kRadioCentreY) + 0.5f;
    for (int Y = Row.Top; Y < Row.Top + Row.Height; ++Y) {
      for (int X = Row.Left; X < Row.Left + 2 * kRadioCentreX + 1; ++X) {
        const float Distance = std::hypot(static_cast<float>(X) + 0.5f - CX, static_cast<float>(Y) + 0.5f - CY);
        if (Distance > kRadioOuter) continue;
        Put(X, Y, Distance > kRadioRing ? kBlack : (Checked && Distance <= kRadioDot ? kBlack : kWhite));
      }
    }
  }
  void Button(TFontCanvas& Font, const TDialogRect& Rect, std::string_view Caption, bool Enabled, bool Default) {
    Fill(Rect, kButtonFace);
    // The accent border shows only while the default button can be used; a disabled one gets the
    // plain border and grey text.
    const TRgb Border = Enabled && Default ? kDefaultBorder : kButtonBorder;
    Frame(Rect, Border, Border);
    const int X = Rect.Left + (Rect.Width - Font.TextWidth(Caption)) / 2;
    const int Y = Rect.Top + (Rect.Height - Font.TextHeight(Caption)) / 2 + Font.Ascender();
    Text(Font, Caption, X, Y, Enabled ? kBlack : kDisabledText);
  }
  // The warning sign: a yellow triangle with a black edge and a black "!".
  void Warning(const TDialogRect& Box) {
    const float Apex = static_cast<float>(Box.Left) + Box.Width / 2.0f;
    for (int Y = Box.Top; Y < Box.Top + Box.Height; ++Y) {
      const float Along = static_cast<float>(Y - Box.Top) + 0.5f;
      // The half width grows evenly from the apex to half the box at the bottom. For the 32 x 28
      // icon it is about 0.29 in the first row, too narrow to reach a pixel centre, and about 15.7
      // in the last.
      const float HalfWidth = Along * Box.Width / (2.0f * Box.Height);
      for (int X = Box.Left; X < Box.Left + Box.Width; ++X) {
        const float Off = std::abs(static_cast<float>(X) + 0.5f - Apex);
        if (Off > HalfWidth) continue;
        const bool Edge = Off > HalfWidth - 1.5f || Y == Box.Top + Box.Height - 1;
        Put(X, Y, Edge ? kBlack : kWarning);
      }
    }
    const int StemX = Box.Left + Box.Width / 2 - 1;
    // The stem and the dot sit at fixed offsets made for a box 28 high; they do not scale with Box
    // as the triangle does.
    Fill({StemX, Box.Top + 9, 3, 10}, kBlack);
    Fill({StemX, Box.Top + 21, 3, 3}, kBlack);
  }

 private:
  Picture& target_;
};

}  // namespace

// With Measure counting characters and Width 5, "ab cdefgh" gives "ab", "cdefg" and "h": the first
// break is at the blank, the second inside the word that is too wide by itself.
std::vector<std::string> WrapText(std::string_view Text, int Width, const std::function<int(std::string_view)>& Measure) {
  std::vector<std::string> Lines;
  size_t ParagraphStart = 0;
  // The <= lets an empty text, or one that ends in a line break, still give a last empty line:
  // "a\n" becomes "a" and "".
  while (ParagraphStart <= Text.size()) {
    const size_t Break = std::min(Text.find('\n', ParagraphStart), Text.size());
    std::string_view Rest = Text.substr(ParagraphStart, Break - ParagraphStart);
    // The body runs at least once, so an empty paragraph keeps its line.
    do {
      // The longest run of whole words that fits; else the longest run of characters (at least one).
      size_t Take = Rest.size();
      if (Measure(Rest) > Width) {
        size_t Fitting = 0;
        for (size_t Blank = Rest.find(' '); Blank != std::string_view::npos; Blank = Rest.find(' ', Blank + 1)) {
          // Stopping at the first prefix that is too wide relies on widths not shrinking as text
          // is added.
          if (Measure(Rest.substr(0, Blank)) > Width) break;
          Fitting = Blank;
        }
        if (Fitting == 0) {
          // Taking one character even when it is too wide makes Rest shrink on each pass, so the
          // loop ends for any Width.
          Fitting = 1;
          while (Fitting < Rest.size() && Measure(Rest.substr(0, Fitting + 1)) <= Width) ++Fitting;
        }
        Take = Fitting;
      }
      Lines.emplace_back(Rest.substr(0, Take));
      // Blanks at the break are dropped, so a continued line does not start with them; those at
      // the start of a paragraph stay.
      Rest.remove_prefix(Take);
      while (!Rest.empty() && Rest.front() == ' ') Rest.remove_prefix(1);
    } while (!Rest.empty());
    ParagraphStart = Break + 1;
  }
  return Lines;
}

// The form is kept by reference and must outlive the dialog.
TSetupConfigDialog::TSetupConfigDialog(TSetupConfigForm& Form, std::string ShownPath)
    : form_(Form), myDocumentsText_(TSetupConfigForm::MyDocumentsText(ShownPath)) {}

// The four rectangles do not overlap, so their order here does not matter. The explanatory texts
// under the captions are not clickable.
TSetupConfigDialog::TControl TSetupConfigDialog::ControlAt(int X, int Y) {
  const std::pair<TDialogRect, TControl> Controls[] = {{kMyDocumentsChoice, TControl::MyDocuments},
                                                       {kApplicationFolderChoice, TControl::ApplicationFolder},
                                                       {kCancelButton, TControl::Cancel},
                                                       {kOkButton, TControl::Ok}};
  for (const auto& [Rect, Control] : Controls) {
    if (Rect.Contains(X, Y)) return Control;
  }
  return TControl::None;
}

bool TSetupConfigDialog::OkEnabled() const { return form_.HasChoice(); }

void TSetupConfigDialog::MouseDown(int X, int Y) { pressed_ = ControlAt(X, Y); }

// Letting go over another control, or over none, forgets the press without acting. Where both ends
// hit nothing, Act receives None and ignores it.
void TSetupConfigDialog::MouseUp(int X, int Y) {
  const TControl Released = ControlAt(X, Y);
  if (Released == pressed_) Act(Released);
  pressed_ = TControl::None;
}

void TSetupConfigDialog::KeyDown(uint16_t VirtualKey) {
  switch (VirtualKey) {
    case VK_ESCAPE:
      Act(TControl::Cancel);
      break;
    case VK_RETURN:
      Act(TControl::Ok);
      break;
    case VK_UP:
      Act(TControl::MyDocuments);
      break;
    case VK_DOWN:
      Act(TControl::ApplicationFolder);
      break;
    default:
      break;
  }
}

// Clicks and keys both end here, and once a result is set they are ignored, so the first answer
// stays. For Ok with nothing checked, Confirm is empty, which leaves result_ empty and the dialog
// open.
void TSetupConfigDialog::Act(TControl Control) {
  if (result_) return;
  switch (Control) {
    case TControl::MyDocuments:
      form_.Check(kFolderChoiceMyDocuments);
      break;
    case TControl::ApplicationFolder:
      form_.Check(kFolderChoiceApplicationFolder);
      break;
    case TControl::Cancel:
      result_ = kFolderChoiceCancelled;
      break;
    case TControl::Ok:
      // Disabled while nothing is checked.
      result_ = form_.Confirm();
      break;
    case TControl::None:
      break;
  }
}

// Later drawing covers earlier drawing, so the backgrounds must be filled before the texts and
// controls on them.
Picture TSetupConfigDialog::Paint(TFontCanvas& Regular, TFontCanvas& Bold) const {
  Picture Made{kWidth, kHeight, PixelFormat::Rgb8, std::vector<uint8_t>(PictureByteSize(PixelFormat::Rgb8, kWidth, kHeight))};
  TPainter Painter(Made);
  Painter.Fill({0, 0, kWidth, kHeight}, kFace);
  Painter.Fill({0, 0, kWidth, kTitleBandHeight}, kWhite);
  Painter.Fill({0, kTitleBandHeight, kWidth, 2}, kNavy);
  Painter.Text(Bold, kSetupConfigTitle, 6, kTitleBaseline, kBlack);

  Painter.Warning(kIcon);
  Painter.WrappedText(Regular, kSetupConfigWelcome, kWelcome.Left, kWelcome.Top, kWelcome.Width, kWelcomeLines);

  Painter.Frame(kPanel, kShadow, kWhite);
  // Confirm only reads the choice, so it can be asked while painting. While it is empty it equals
  // neither choice, and both circles stay clear.
  const std::optional<uint8_t> Checked = form_.Confirm();
  const struct {
    TDialogRect Row;
    std::string_view Caption;
    uint8_t Choice;
  } Choices[] = {{kMyDocumentsChoice, kSetupConfigMyDocuments, kFolderChoiceMyDocuments},
                 {kApplicationFolderChoice, kSetupConfigApplicationFolder, kFolderChoiceApplicationFolder}};
  for (const auto& [Row, Caption, Choice] : Choices) {
    Painter.Radio(Row, Checked == Choice);
    // Puts the baseline half an ascender below the circle's centre, so caption and circle line up:
    // with an ascender of 12, the first row gives 117 + 9 + 6 = 132.
    Painter.Text(Regular, Caption, kChoiceTextLeft, Row.Top + kRadioCentreY + Regular.Ascender() / 2, kBlack);
  }
  Painter.WrappedText(Regular, myDocumentsText_, kChoiceTextLeft, kMyDocumentsTextTop, kChoiceTextWidth,
                      kMyDocumentsTextLines);
  Painter.WrappedText(Regular, kSetupConfigApplicationFolderText, kChoiceTextLeft, kApplicationFolderTextTop,
                      kChoiceTextWidth, kApplicationFolderTextLines);

  Painter.Button(Regular, kCancelButton, kSetupConfigCancel, true, false);
  Painter.Button(Regular, kOkButton, kSetupConfigOk, OkEnabled(), true);
  return Made;
}

}  // namespace qorvex
