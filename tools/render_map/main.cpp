// render_map: draws one frame of a map headlessly into a BMP picture.
//   render_map MAP PICTURE [--size WxH] [--marker N] [--gallery FILE.qtp] [--facing-picture N]
// The view is the one a player respawning at start place N (default 0) gets: the marker's
// position raised by the player's eye height, turned by its direction. Size defaults to
// 640x480; the picture is drawn as the viewer's game view is in a window of that size (its
// projection takes the window's shape, ViewportAspect), so nothing is stretched. Textures come from the texture folders of the program folder the tool runs in
// (application-folder mode). --gallery hangs the gallery's pictures on the map's picture places
// as a visit does (engine/picture_hanging.h), drawn with seed 0. --facing-picture N looks
// straight at picture place N (from 0, in hanging order) from its front, from where the place's
// height fills half the picture's height; it takes the place of the start view. Exit code 0 on
// success; 1 with a line on standard error naming the file when the map cannot be loaded (no
// package, a refused header, a damaged package), has no such start
// place or picture place, the gallery is missing, no package or damaged (its directory, or a
// picture that does not load), or the picture cannot be written;
// 2 with the usage line for wrong arguments.
#include <epoxy/gl.h>

#include <charconv>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <system_error>
#include <string>
#include <string_view>
#include <vector>

#include "core/atomic_file.h"
#include "core/engine_options.h"
#include "core/file_engine.h"
#include "core/folders.h"
#include "core/gallery_texture_pool_entry.h"
#include "core/log_line.h"
#include "core/random_generator.h"
#include "engine/picture_hanging.h"
#include "level/level.h"
#include "level/level_snapshot.h"
#include "level/plane.h"
#include "platform/gl_projection.h"
#include "platform/headless_gl_context.h"
#include "platform/picture_writer.h"

namespace qorvex {
namespace {

// The player's eye above the floor, as a respawn places it.
constexpr double kPlayerHeight = 1.9;
constexpr int kMaxSide = 8192;
// The seed of the picture arrangement: every run hangs the same pictures on the same places.
constexpr uint32_t kGallerySeed = 0;
// Pictures at their stored size, as the viewer loads them by default.
constexpr float kPictureQuality = 1.0f;
constexpr char kUsage[] =
    "usage: render_map MAP PICTURE [--size WxH] [--marker N] [--gallery FILE.qtp] [--facing-picture N]\n";

struct TOptions {
  std::string Map;
  std::string PictureFile;
  int Width = 640;
  int Height = 480;
  int Marker = 0;
  std::string Gallery;     // empty: the map's own place textures
  int FacingPicture = -1;  // below 0: the start view
};

bool ParseInt(std::string_view Text, int& Value) {
  const char* End = Text.data() + Text.size();
  const auto [Ptr, Error] = std::from_chars(Text.data(), End, Value);
  return Error == std::errc() && Ptr == End;
}

bool ParseSize(std::string_view Text, int& Width, int& Height) {
  const size_t X = Text.find('x');
  if (X == std::string_view::npos) return false;
  return ParseInt(Text.substr(0, X), Width) && ParseInt(Text.substr(X + 1), Height) &&
         Width > 0 && Height > 0 && Width <= kMaxSide && Height <= kMaxSide;
}

bool ParseArguments(int Argc, char** Argv, TOptions& Options) {
  std::vector<std::string_view> Positional;
  for (int i = 1; i < Argc; ++i) {
    const std::string_view Arg = Argv[i];
    if (Arg == "--size" || Arg == "--marker" || Arg == "--gallery" || Arg == "--facing-picture") {
      if (i + 1 >= Argc) return false;
      const std::string_view Value = Argv[++i];
      bool Parsed = false;
      if (Arg == "--size") {
        Parsed = ParseSize(Value, Options.Width, Options.Height);
      } else if (Arg == "--marker") {
        Parsed = ParseInt(Value, Options.Marker);
      } else if (Arg == "--gallery") {
        Options.Gallery = Value;
        Parsed = !Value.empty();
      } else {
        Parsed = ParseInt(Value, Options.FacingPicture) && Options.FacingPicture >= 0;
      }
      if (!Parsed) return false;
    } else if (Arg.starts_with("--")) {
      return false;
    } else {
      Positional.push_back(Arg);
    }
  }
  if (Positional.size() != 2) return false;
  Options.Map = Positional[0];
  Options.PictureFile = Positional[1];
  return true;
}

// The frame buffer as an Rgb8 picture, rows top-down.
Picture ReadFrame(int Width, int Height) {
  std::vector<uint8_t> Rgba(static_cast<size_t>(Width) * Height * 4);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, Width, Height, GL_RGBA, GL_UNSIGNED_BYTE, Rgba.data());
  Picture Frame;
  Frame.width = Width;
  Frame.height = Height;
  Frame.format = PixelFormat::Rgb8;
  Frame.pixels.resize(static_cast<size_t>(Width) * Height * 3);
  for (int y = 0; y < Height; ++y) {
    const uint8_t* From = &Rgba[static_cast<size_t>(Height - 1 - y) * Width * 4];
    uint8_t* To = &Frame.pixels[static_cast<size_t>(y) * Width * 3];
    for (int x = 0; x < Width; ++x) {
      To[x * 3] = From[x * 4];
      To[x * 3 + 1] = From[x * 4 + 1];
      To[x * 3 + 2] = From[x * 4 + 2];
    }
  }
  return Frame;
}

void WritePicture(const std::string& FileName, const Picture& Frame) {
  const std::vector<uint8_t> Bytes = WriteBmp(Frame);
  TAtomicFile File(FileName);
  File.Stream().WriteBuffer(Bytes.data(), static_cast<int64_t>(Bytes.size()));
  File.Commit();
}

int Fail(const std::string& Message) {
  std::fprintf(stderr, "render_map: %s\n", Message.c_str());
  return 1;
}

// Opens FileName as the gallery and hangs its pictures on Level's picture places as a visit does,
// loading each. Empty when done, else why not (naming the file).
std::string HangGallery(TLevel& Level, TLevel_GalleryTexturePoolEntry& Gallery, const std::string& FileName) {
  std::error_code Error;
  if (!std::filesystem::is_regular_file(FileName, Error)) return "the gallery " + FileName + " does not exist";
  const bool Opened = Gallery.OpenFile(FileName);
  if (const std::string Fault = PackageFault(Gallery.Package, Opened); !Fault.empty())
    return "the gallery " + FileName + " cannot be hung: " + Fault;
  Gallery.Quality = kPictureQuality;
  TRandomGenerator Draws(kGallerySeed);
  std::vector<std::string> Unloaded;
  ArrangePictures(ListPicturePlaces(Level), Gallery.TextureNames, Draws,
                  [&Gallery, &Unloaded](TLevel_Plane& Place, const std::string& Name) {
                    if (LoadGalleryPicture(Gallery, Name).empty()) {
                      FitPictureOnPlace(Place, Gallery, Name);
                    } else {
                      Unloaded.push_back(Name);
                    }
                  });
  if (!Unloaded.empty()) return "the gallery " + FileName + " is damaged: the picture \"" + Unloaded.front() + "\" cannot be loaded";
  return {};
}

int Run(const TOptions& Options) {
  UseApplicationFolder = true;
  InitFolders(GetProgramFolder());
  // The engine's settings for a visit: no editor icons, no path-node overlay.
  EditorMode = false;
  DrawingPathNodeOverlay = false;

  THeadlessGLContext Context(Options.Width, Options.Height);
  // Before the level, whose places borrow it as their texture-1 pool.
  TLevel_GalleryTexturePoolEntry Gallery;
  TLevel Level;
  Level.PackageIndex->ScanFolder(TexturesFolder, true);
  Level.PackageIndex->ScanFolder(UserTexturesFolder, false);
  Level.UseRenderLists = 1;
  // One line tells what failed: the map's messages and the log lines are kept out of it.
  Level.QuietHeader = true;
  SetLogEntry([](const std::string&) {});
  if (!Level.LoadFromFile(Options.Map)) {
    const std::string Why = !Level.HeaderDamage.empty() ? "it is damaged: " + Level.HeaderDamage : Level.HeaderError;
    return Fail("cannot load the map " + Options.Map + (Why.empty() ? "" : ": " + Why));
  }
  if (!Options.Gallery.empty()) {
    const std::string Error = HangGallery(Level, Gallery, Options.Gallery);
    if (!Error.empty()) return Fail(Error);
  }
  TVec3d Eye, Angles;
  if (Options.FacingPicture >= 0) {
    const std::vector<TNodeRef<TLevel_Plane>> Places = ListPicturePlaces(Level);
    const std::string Number = std::to_string(Options.FacingPicture);
    if (static_cast<size_t>(Options.FacingPicture) >= Places.size()) return Fail("the map has no picture place " + Number);
    if (!ViewFacingPlace(*Places[static_cast<size_t>(Options.FacingPicture)], kSnapshotFieldOfView, Eye, Angles))
      return Fail("picture place " + Number + " has no front to face (fewer than four corners or no area)");
  } else if (!Level.GetStartPosition(Options.Marker, Eye, kPlayerHeight, Angles)) {
    return Fail("the map has no start place " + std::to_string(Options.Marker));
  }
  PrepareLevelSnapshot(Level, Options.Width, Options.Height);
  RenderLevelSnapshot(Level, Eye, Angles, Options.Width, Options.Height, true,
                      ViewportAspect(Options.Width, Options.Height));
  glFinish();
  WritePicture(Options.PictureFile, ReadFrame(Options.Width, Options.Height));
  return 0;
}

}  // namespace
}  // namespace qorvex

int main(int argc, char** argv) {
  qorvex::TOptions Options;
  if (!qorvex::ParseArguments(argc, argv, Options)) {
    std::fputs(qorvex::kUsage, stderr);
    return 2;
  }
  try {
    return qorvex::Run(Options);
  } catch (const std::exception& Error) {
    return qorvex::Fail(Error.what());
  }
}
