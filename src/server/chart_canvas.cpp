/*
 * Draws lines, filled rectangles and text into a cairo image in memory and copies it out as an RGB
 * picture. The constructor makes the image and paints its ground, so each drawing call finds a
 * ready context. Lines and rectangles share one pen position, and the colours, pen and font weight
 * are read anew at each call. Both measuring and writing text go through SelectFont, so they use
 * the same face.
 */
#include "server/chart_canvas.h"

#include <cairo-ft.h>
#include <cairo.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cmath>
#include <optional>

#include "platform/font_face_match.h"
#include "platform/text_encoding.h"

namespace qorvex {

namespace {

// A font face for the canvas font, or nil when fontconfig has no font file at all.
cairo_font_face_t* CreateChartFontFace(bool Bold) {
  const std::optional<TFontFaceMatch> Match = MatchFontFace(TChartCanvas::kFontName, Bold, false);
  if (!Match) return nullptr;
  FcPattern* Pattern = FcPatternCreate();
  FcPatternAddString(Pattern, FC_FILE, reinterpret_cast<const FcChar8*>(Match->File.c_str()));
  // A font file can hold several faces; the index picks the matched one.
  FcPatternAddInteger(Pattern, FC_INDEX, Match->Index);
  if (Match->SyntheticBold) FcPatternAddBool(Pattern, FC_EMBOLDEN, FcTrue);
  cairo_font_face_t* Face = cairo_ft_font_face_create_for_pattern(Pattern);
  // The face keeps what it needs of the pattern, so the pattern is released here.
  FcPatternDestroy(Pattern);
  return Face;
}

void SetCairoColour(cairo_t* Context, TChartColour Colour) {
  cairo_set_source_rgb(Context, Colour.R / 255.0, Colour.G / 255.0, Colour.B / 255.0);
}

}  // namespace

// Owns the cairo objects. The destructor skips what was not made, so it also cleans up when the
// canvas constructor throws after making only the surface.
struct TChartCanvas::TCairo {
  cairo_surface_t* Surface = nullptr;
  cairo_t* Context = nullptr;
  cairo_font_face_t* Faces[2] = {nullptr, nullptr};  // regular, bold; made on first use
  // Kept apart from Faces so that a failed look-up, which leaves a null face, is not tried again
  // at each text call.
  bool FacesLooked[2] = {false, false};

  ~TCairo() {
    for (cairo_font_face_t* Face : Faces) {
      if (Face != nullptr) cairo_font_face_destroy(Face);
    }
    if (Context != nullptr) cairo_destroy(Context);
    if (Surface != nullptr) cairo_surface_destroy(Surface);
  }
};

TChartCanvas::TChartCanvas(int Width, int Height)
    : width_(Width), height_(Height), cairo_(std::make_unique<TCairo>()) {
  cairo_->Surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, Width, Height);
  // Cairo returns a surface object even on failure, so its status has to be asked.
  if (Width < 1 || Height < 1 || cairo_surface_status(cairo_->Surface) != CAIRO_STATUS_SUCCESS) {
    throw EPictureError("no chart image of " + std::to_string(Width) + " x " + std::to_string(Height) +
                        " pixels can be made");
  }
  cairo_->Context = cairo_create(cairo_->Surface);
  cairo_t* Context = cairo_->Context;
  // Without smoothing a pixel is either fully coloured or untouched, which the pixel-edge sums in
  // LineTo count on.
  cairo_set_antialias(Context, CAIRO_ANTIALIAS_NONE);
  cairo_set_line_cap(Context, CAIRO_LINE_CAP_BUTT);
  cairo_font_options_t* Options = cairo_font_options_create();
  cairo_font_options_set_antialias(Options, CAIRO_ANTIALIAS_NONE);
  cairo_set_font_options(Context, Options);
  cairo_font_options_destroy(Options);
  cairo_set_font_size(Context, kFontPixels);
  SetCairoColour(Context, TChartColour{});
  cairo_paint(Context);
}

TChartCanvas::~TChartCanvas() = default;

void TChartCanvas::MoveTo(int X, int Y) {
  penX_ = X;
  penY_ = Y;
}

void TChartCanvas::LineTo(int X, int Y) {
  const int FromX = penX_;
  const int FromY = penY_;
  // The pen moves before the length is tested, so the next line starts at this end in either case.
  MoveTo(X, Y);
  if (X == FromX && Y == FromY) return;
  // The stroke runs along pixel edges so that exactly the pixels from the start up to the one
  // before the end have their centres inside it; a line drawn leftwards or upwards is shifted by
  // a pixel for that. Other lines join the pixel centres.
  double StartX = FromX + 0.5, StartY = FromY + 0.5, EndX = X + 0.5, EndY = Y + 0.5;
  // From (2,5) to (6,5) the stroke runs from x 2 to 6 and colours pixels 2 to 5. Back from (6,5)
  // to (2,5) it runs from 7 to 3 and colours 6 down to 3.
  if (Y == FromY) {
    StartX = X > FromX ? FromX : FromX + 1;
    EndX = X > FromX ? X : X + 1;
  } else if (X == FromX) {
    StartY = Y > FromY ? FromY : FromY + 1;
    EndY = Y > FromY ? Y : Y + 1;
  }
  cairo_t* Context = cairo_->Context;
  const double Dots[] = {1.0, 1.0};
  // A count of 0 turns dashing off again after a dotted line; dots are one unit on and one off.
  cairo_set_dash(Context, Dots, Pen.Style == TChartPenStyle::Dot ? 2 : 0, 0.0);
  cairo_set_line_width(Context, std::max(Pen.Width, 1));
  SetCairoColour(Context, Pen.Colour);
  cairo_move_to(Context, StartX, StartY);
  cairo_line_to(Context, EndX, EndY);
  cairo_stroke(Context);
}

void TChartCanvas::Rectangle(int X1, int Y1, int X2, int Y2) {
  // An empty or reversed rectangle draws nothing and leaves the pen where it was.
  if (X2 <= X1 || Y2 <= Y1) return;
  cairo_t* Context = cairo_->Context;
  SetCairoColour(Context, BrushColour);
  cairo_rectangle(Context, X1, Y1, X2 - X1, Y2 - Y1);
  cairo_fill(Context);
  // The outline as four lines, each leaving out its end, which the next one starts from.
  MoveTo(X1, Y1);
  // X2 and Y2 lie just outside: for (0,0,4,3) the fill covers x 0 to 3 and y 0 to 2, so the
  // outline turns at 3 and 2.
  LineTo(X2 - 1, Y1);
  LineTo(X2 - 1, Y2 - 1);
  LineTo(X1, Y2 - 1);
  LineTo(X1, Y1);
  if (X2 - X1 == 1 && Y2 - Y1 == 1) {  // a single pixel: every line above has length 0
    MoveTo(X1, Y1);
    LineTo(X1 + 1, Y1);
  }
}

void TChartCanvas::SelectFont() {
  const int Index = FontBold ? 1 : 0;
  if (!cairo_->FacesLooked[Index]) {
    cairo_->Faces[Index] = CreateChartFontFace(FontBold);
    cairo_->FacesLooked[Index] = true;
  }
  if (cairo_->Faces[Index] != nullptr) {
    cairo_set_font_face(cairo_->Context, cairo_->Faces[Index]);
  } else {
    // Without a matched font file, cairo's own choice of a sans-serif face stands in.
    cairo_select_font_face(cairo_->Context, "sans-serif", CAIRO_FONT_SLANT_NORMAL,
                           FontBold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
  }
}

void TChartCanvas::TextOut(int X, int Y, std::string_view Text) {
  SelectFont();
  cairo_t* Context = cairo_->Context;
  cairo_font_extents_t Font;
  cairo_font_extents(Context, &Font);
  SetCairoColour(Context, FontColour);
  // Cairo places text by its baseline while Y is the top, so the ascent is added. It is rounded to
  // keep the baseline on a whole pixel: Y 10 and ascent 11.6 give 22.
  cairo_move_to(Context, X, Y + std::round(Font.ascent));
  cairo_show_text(Context, Windows1252ToUtf8(Text).c_str());
  // Showing text leaves a current point behind it; this drops it before the next shape.
  cairo_new_path(Context);
}

int TChartCanvas::TextWidth(std::string_view Text) {
  SelectFont();
  cairo_text_extents_t Extents;
  cairo_text_extents(cairo_->Context, Windows1252ToUtf8(Text).c_str(), &Extents);
  // The advance counts blanks at the ends too, unlike the width of the inked part.
  return static_cast<int>(std::lround(Extents.x_advance));
}

int TChartCanvas::TextHeight() {
  SelectFont();
  cairo_font_extents_t Font;
  cairo_font_extents(cairo_->Context, &Font);
  return static_cast<int>(std::lround(Font.ascent + Font.descent));
}

Picture TChartCanvas::ToPicture() const {
  // Pending drawing must reach the image memory before it is read directly.
  cairo_surface_flush(cairo_->Surface);
  const unsigned char* Data = cairo_image_surface_get_data(cairo_->Surface);
  const int Stride = cairo_image_surface_get_stride(cairo_->Surface);
  Picture Result;
  Result.width = width_;
  Result.height = height_;
  Result.format = PixelFormat::Rgb8;
  Result.pixels.resize(PictureByteSize(PixelFormat::Rgb8, width_, height_));
  uint8_t* Out = Result.pixels.data();
  for (int Y = 0; Y < height_; ++Y) {
    // Rows lie Stride bytes apart, which need not follow from the width. A pixel is a 32-bit
    // number with red above green above blue, so shifts work in any byte order: 0x00102030 gives
    // 16, 32, 48.
    const auto* Row = reinterpret_cast<const uint32_t*>(Data + static_cast<size_t>(Y) * Stride);
    for (int X = 0; X < width_; ++X) {
      *Out++ = static_cast<uint8_t>(Row[X] >> 16);
      *Out++ = static_cast<uint8_t>(Row[X] >> 8);
      *Out++ = static_cast<uint8_t>(Row[X]);
    }
  }
  return Result;
}

}  // namespace qorvex
