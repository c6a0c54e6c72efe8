// make_demo_gallery: generates the demo gallery that ships with the programs.
//   make_demo_gallery GALLERY.qtp [NAME]
// NAME is the gallery's entry name, "Demo Gallery" when not given (the intro's copy takes another,
// so lists never show two galleries of one name).
// Draws a dozen pictures of different aspect ratios (gradients, shapes and each picture's
// number) and stores them through the gallery writer as the gallery builder does: each scaled to
// power-of-two sides of at most 512, JPEG quality 100, with its size before scaling and a
// comment. The gallery is built in a working file beside the target and saved over it only when
// complete. Exit code 0 on success; 1 with a one-line message on standard error otherwise.
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numbers>
#include <string>
#include <vector>

#include "builder/gallery_picture.h"
#include "builder/gallery_writer.h"

namespace qorvex {
namespace {

constexpr char kDefaultGalleryName[] = "Demo Gallery";

struct Colour {
  uint8_t r, g, b;
};

// An Rgb8 picture with a few drawing operations; coordinates in pixels, origin top left.
class Canvas {
 public:
  // The buffer starts as zero bytes, so a pixel no drawing operation reaches stays black.
  Canvas(int width, int height) {
    picture_.width = width;
    picture_.height = height;
    picture_.format = PixelFormat::Rgb8;
    picture_.pixels.assign(PictureByteSize(PixelFormat::Rgb8, width, height), 0);
  }

  const Picture& picture() const { return picture_; }
  int width() const { return picture_.width; }
  int height() const { return picture_.height; }

  // Every drawing operation ends here, and this bounds check is what lets shapes run over the
  // edges: the hills of the widescreen picture have their centres below the last row. Rows are
  // stored top first, three bytes a pixel without padding.
  void Plot(int x, int y, Colour c) {
    if (x < 0 || y < 0 || x >= width() || y >= height()) return;
    uint8_t* pixel = &picture_.pixels[(static_cast<size_t>(y) * width() + x) * 3];
    pixel[0] = c.r;
    pixel[1] = c.g;
    pixel[2] = c.b;
  }
  // From `from` to `to` along the direction given by angle (degrees, 0 = left to right).
  void Gradient(Colour from, Colour to, double angle) {
    // Each pixel is projected onto the direction (dx, dy). As y grows downwards, 90 degrees runs
    // from top to bottom and 45 from the top left to the bottom right.
    const double dx = std::cos(angle * std::numbers::pi / 180.0), dy = std::sin(angle * std::numbers::pi / 180.0);
    // The length of the whole picture along the direction, corner to corner. With 90 degrees and
    // 480 rows it is 479, so row 0 gets t = 0 and row 479 gets t = 1.
    const double span = std::abs(dx) * (width() - 1) + std::abs(dy) * (height() - 1);
    // The smallest projection of the four corners. Subtracting it keeps t from 0 to 1 also for
    // directions that point left or up.
    const double start = std::min(0.0, dx * (width() - 1)) + std::min(0.0, dy * (height() - 1));
    for (int y = 0; y < height(); ++y) {
      for (int x = 0; x < width(); ++x) {
        // A single-pixel picture has a span of 0 and takes the colour `from` instead of dividing
        // by zero.
        const double t = span > 0 ? (x * dx + y * dy - start) / span : 0.0;
        Plot(x, y, Mix(from, to, t));
      }
    }
  }
  void Rect(int x0, int y0, int w, int h, Colour c) {
    for (int y = y0; y < y0 + h; ++y) {
      for (int x = x0; x < x0 + w; ++x) Plot(x, y, c);
    }
  }
  void Disc(int cx, int cy, int radius, Colour c) {
    for (int y = cy - radius; y <= cy + radius; ++y) {
      for (int x = cx - radius; x <= cx + radius; ++x) {
        if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= radius * radius) Plot(x, y, c);
      }
    }
  }
  void Ring(int cx, int cy, int radius, int thickness, Colour c) {
    // A thickness above the radius gives a full disc. Without the clamp the negative value would
    // become positive again when squared below and cut a hole.
    const int inner = std::max(0, radius - thickness);
    for (int y = cy - radius; y <= cy + radius; ++y) {
      for (int x = cx - radius; x <= cx + radius; ++x) {
        const int d = (x - cx) * (x - cx) + (y - cy) * (y - cy);
        if (d <= radius * radius && d >= inner * inner) Plot(x, y, c);
      }
    }
  }
  // The triangle with its apex at the top centre of the box.
  void Triangle(int x0, int y0, int w, int h, Colour c) {
    for (int y = 0; y < h; ++y) {
      // Half the row's width grows from 0 at the apex to almost w / 2 in the last row: with w =
      // 150 and h = 125, row 124 gets 74 and so spans columns 1 to 149 of the box.
      const int half = w * y / (2 * std::max(1, h));
      for (int x = w / 2 - half; x <= w / 2 + half; ++x) Plot(x0 + x, y0 + y, c);
    }
  }
  // The top left cell takes b, as its index sum is even. The cell size must not be 0, since it is
  // a divisor.
  void Checker(int cell, Colour a, Colour b) {
    for (int y = 0; y < height(); ++y) {
      for (int x = 0; x < width(); ++x) Plot(x, y, ((x / cell + y / cell) % 2) ? a : b);
    }
  }
  // Decimal digits in a 5 x 7 dot font, each dot a square of `scale` pixels, centred on (cx, cy).
  void Number(int value, int cx, int cy, int scale, Colour c) {
    // The value must not be negative: each character is used as an index into kDigits, which has
    // no row for a minus sign.
    const std::string text = std::to_string(value);
    const int advance = 6 * scale;
    // A digit takes five dots and a gap of one; the gap after the last digit is left out for
    // centring. For 12 at scale 13 the advance is 78 and the text 156 - 13 = 143 wide, so it
    // starts 71 pixels left of cx.
    const int left = cx - (advance * static_cast<int>(text.size()) - scale) / 2;
    const int top = cy - 7 * scale / 2;
    for (size_t i = 0; i < text.size(); ++i) {
      const auto& rows = kDigits[text[i] - '0'];
      for (int row = 0; row < 7; ++row) {
        for (int column = 0; column < 5; ++column) {
          // The highest of a row's five bits is the leftmost dot, so the mask moves right with the
          // column.
          if (rows[row] & (0x10 >> column)) {
            Rect(left + static_cast<int>(i) * advance + column * scale, top + row * scale, scale, scale, c);
          }
        }
      }
    }
  }

 private:
  static Colour Mix(Colour a, Colour b, double t) {
    // The difference y - x is computed as int, so channels can fall as well as rise: 245 to 130 at
    // t = 0.5 gives 187.5, rounded to 188.
    const auto channel = [t](uint8_t x, uint8_t y) { return static_cast<uint8_t>(std::lround(x + (y - x) * t)); };
    return {channel(a.r, b.r), channel(a.g, b.g), channel(a.b, b.b)};
  }

  static constexpr uint8_t kDigits[10][7] = {
      {0x0E, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0E}, {0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E},
      {0x0E, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1F}, {0x1F, 0x02, 0x04, 0x02, 0x01, 0x11, 0x0E},
      {0x02, 0x06, 0x0A, 0x12, 0x1F, 0x02, 0x02}, {0x1F, 0x10, 0x1E, 0x01, 0x01, 0x11, 0x0E},
      {0x06, 0x08, 0x10, 0x1E, 0x11, 0x11, 0x0E}, {0x1F, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08},
      {0x0E, 0x11, 0x11, 0x0E, 0x11, 0x11, 0x0E}, {0x0E, 0x11, 0x11, 0x0F, 0x01, 0x02, 0x0C},
  };

  Picture picture_;
};

constexpr Colour kWhite{255, 255, 255}, kBlack{0, 0, 0}, kRed{220, 40, 40}, kGreen{40, 170, 70},
    kBlue{40, 80, 200}, kYellow{250, 210, 40}, kOrange{245, 130, 30}, kPurple{130, 50, 160},
    kNavy{20, 30, 80}, kSky{120, 180, 240}, kSand{230, 210, 160}, kGrey{128, 128, 128};

// The draw member is a plain function pointer, so the lambdas in kPictures can't capture anything
// and take all measures from the canvas.
struct DemoPicture {
  int width, height;
  const char* comment;
  void (*draw)(Canvas&);
};

// The number of each picture is drawn by Generate; these add the scene around it.
const DemoPicture kPictures[] = {
    {640, 480, "Sunset: an orange sky fading to purple over a dark sea, with the low sun.",
     [](Canvas& c) {
       c.Gradient(kOrange, kPurple, 90);
       c.Disc(c.width() / 2, c.height() * 2 / 3, c.height() / 6, kYellow);
       // Drawn after the sun, whose centre lies on the horizon (row 320 of 480), so the sea hides
       // its lower half.
       c.Rect(0, c.height() * 2 / 3, c.width(), c.height() / 3, kNavy);
     }},
    {480, 640, "Traffic light: red, yellow and green on a tall grey post.",
     [](Canvas& c) {
       c.Gradient(kSky, kWhite, 90);
       c.Rect(c.width() / 3, c.height() / 10, c.width() / 3, c.height() * 6 / 10, kGrey);
       const Colour lights[] = {kRed, kYellow, kGreen};
       for (int i = 0; i < 3; ++i) c.Disc(c.width() / 2, c.height() * (2 + 2 * i) / 10, c.width() / 8, lights[i]);
     }},
    {1024, 256, "Panorama: a wide band of rainbow colours from left to right.",
     [](Canvas& c) {
       const Colour bands[] = {kRed, kOrange, kYellow, kGreen, kBlue, kPurple};
       // The extra column closes gaps left by integer division. At width 1024 a band is 170 wide,
       // the second starts at 170 and the third at 341, so column 340 would stay black without it.
       for (int i = 0; i < 6; ++i) c.Rect(c.width() * i / 6, 0, c.width() / 6 + 1, c.height(), bands[i]);
     }},
    {300, 200, "Target: red and white rings around a bull's eye.",
     [](Canvas& c) {
       c.Gradient(kSand, kWhite, 45);
       // Largest disc first, each smaller one painted over it. At height 200 the radii run 96, 82
       // and so on down to 12, and the innermost is red again.
       for (int r = c.height() / 2 - 4, i = 0; r > 0; r -= 14, ++i) c.Disc(c.width() / 2, c.height() / 2, r, i % 2 ? kWhite : kRed);
     }},
    {200, 300, "Pyramid: a golden triangle under a clear blue sky.",
     [](Canvas& c) {
       c.Gradient(kBlue, kSky, 90);
       c.Rect(0, c.height() * 3 / 4, c.width(), c.height() / 4, kSand);
       // The base meets the sand: at height 300 the triangle covers rows 100 to 224 and the sand
       // starts at 225.
       c.Triangle(c.width() / 8, c.height() / 3, c.width() * 3 / 4, c.height() * 5 / 12, kYellow);
     }},
    {512, 512, "Chessboard: black and white squares, eight by eight.",
     [](Canvas& c) { c.Checker(c.width() / 8, kBlack, kWhite); }},
    {800, 600, "Night sky: a crescent moon over a deep blue gradient.",
     [](Canvas& c) {
       c.Gradient(kNavy, kBlue, 90);
       c.Disc(c.width() * 3 / 4, c.height() / 4, c.height() / 8, kWhite);
       // The crescent is what remains of the white disc after this one of equal size, moved right
       // and up, covers part of it in the colour of the gradient's top.
       c.Disc(c.width() * 3 / 4 + c.height() / 16, c.height() / 4 - c.height() / 32, c.height() / 8, kNavy);
     }},
    {1600, 900, "Widescreen: green hills under a soft morning sky, in sixteen to nine.",
     [](Canvas& c) {
       c.Gradient(kSky, kWhite, 90);
       c.Disc(c.width() / 4, c.height() + c.height() / 4, c.height() * 3 / 4, kGreen);
       c.Disc(c.width() * 3 / 4, c.height() + c.height() / 3, c.height() * 3 / 4, {30, 130, 60});
     }},
    {150, 600, "Thermometer: a tall scale from cold blue at the bottom to hot red at the top.",
     [](Canvas& c) {
       c.Gradient(kRed, kBlue, 90);
       c.Ring(c.width() / 2, c.height() - c.width() / 2, c.width() / 2 - 4, 6, kWhite);
     }},
    {768, 1000, "Portrait: a purple circle framed in orange, upright format.",
     [](Canvas& c) {
       c.Gradient(kOrange, kYellow, 30);
       c.Rect(c.width() / 10, c.height() / 10, c.width() * 8 / 10, c.height() * 8 / 10, kWhite);
       c.Disc(c.width() / 2, c.height() / 2, c.width() / 3, kPurple);
     }},
    {1000, 768, "Landscape: three coloured shapes side by side on a grey gradient.",
     [](Canvas& c) {
       c.Gradient(kGrey, kWhite, 0);
       c.Rect(c.width() / 12, c.height() / 3, c.width() / 5, c.height() / 3, kRed);
       c.Disc(c.width() / 2, c.height() / 2, c.height() / 6, kGreen);
       c.Triangle(c.width() * 7 / 10, c.height() / 3, c.width() / 5, c.height() / 3, kBlue);
     }},
    {333, 333, "Square: a diagonal gradient from yellow to green with a white ring.",
     [](Canvas& c) {
       c.Gradient(kYellow, kGreen, 45);
       c.Ring(c.width() / 2, c.height() / 2, c.width() * 2 / 5, 8, kWhite);
     }},
};

// Does not return. std::exit doesn't unwind the stack, so destructors of the callers' locals don't
// run and any cleanup has to come before the call.
void Fail(const std::string& message) {
  std::fprintf(stderr, "make_demo_gallery: %s\n", message.c_str());
  std::exit(1);
}

void Generate(const std::string& target, const std::string& name) {
  const std::string working = target + ".work";
  TGalleryWriter gallery;
  if (!gallery.CreatePool(working)) Fail("cannot create " + working);
  if (!gallery.SetPoolName(name)) Fail("cannot name the gallery");
  int number = 0;
  // Numbers follow the table's order from 1, so moving an entry changes the number drawn on it.
  for (const DemoPicture& demo : kPictures) {
    Canvas canvas(demo.width, demo.height);
    demo.draw(canvas);
    // The dot size follows the shorter side, 20 for 640 x 480 and 6 for 150 x 600, and is never
    // below 2.
    const int scale = std::max(2, std::min(canvas.width(), canvas.height()) / 24);
    const std::string digits = std::to_string(++number);
    // The text is 6n - 1 dots wide and 7 high for n digits; one more dot on each side makes 6n + 1
    // by 9. Picture 1 at scale 20 gets a box of 140 x 180.
    const int boxWidth = (6 * static_cast<int>(digits.size()) + 1) * scale, boxHeight = 9 * scale;
    // Box and number come after the scene, so the white digits stand on black whatever was drawn
    // there.
    canvas.Rect((canvas.width() - boxWidth) / 2, (canvas.height() - boxHeight) / 2, boxWidth, boxHeight, kBlack);
    canvas.Number(number, canvas.width() / 2, canvas.height() / 2, scale, kWhite);
    if (AddGalleryPicture(gallery, canvas.picture(), demo.comment).empty()) Fail("cannot add picture " + std::to_string(number));
  }
  // The result is kept until the working file is closed and removed, because Fail ends the program
  // and would skip both.
  const bool saved = gallery.SaveAs(target);
  gallery.Close(false, true);
  ::unlink(working.c_str());
  if (!saved) Fail("cannot write " + target);
}

}  // namespace
}  // namespace qorvex

int main(int argc, char** argv) {
  if (argc != 2 && argc != 3) {
    std::fprintf(stderr, "usage: make_demo_gallery GALLERY.qtp [NAME]\n");
    return 1;
  }
  try {
    qorvex::Generate(argv[1], argc == 3 ? argv[2] : qorvex::kDefaultGalleryName);
  } catch (const std::exception& error) {
    // Reports exceptions in the same form as other failures; those Generate finds itself exit
    // inside Fail and never get here.
    qorvex::Fail(error.what());
  }
  return 0;
}
