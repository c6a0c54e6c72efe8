// make_webadmin: writes the web administration's static files into "WebAdmin.qWa".
//
//   make_webadmin <package file> <source folder>
//
// The package's root holds the folder "data" with "css\luna\tab.css" and "js\tabpane.js" from the
// source folder and "img\MenuBackground4_Small.jpg", the title picture drawn here (592 x 115): the
// package paths are the request paths. Dates are fixed, so the same sources give the same bytes.
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/file_engine.h"
#include "core/local_clock.h"
#include "core/memory_stream.h"
#include "platform/picture_writer.h"

namespace {

using namespace qorvex;

constexpr double kPackageDate = 38718.5;
constexpr int kTitleWidth = 592;
constexpr int kTitleHeight = 115;

std::string ReadSource(const std::filesystem::path& File) {
  std::ifstream In(File, std::ios::binary);
  if (!In) throw std::runtime_error("cannot read " + File.string());
  return std::string(std::istreambuf_iterator<char>(In), {});
}

// A dark blue band brightening to the middle, with a sky-blue rule near the bottom.
std::string TitlePicture() {
  Picture Title;
  Title.width = kTitleWidth;
  Title.height = kTitleHeight;
  Title.format = PixelFormat::Rgb8;
  Title.pixels.resize(static_cast<size_t>(kTitleWidth) * kTitleHeight * 3);
  for (int Y = 0; Y < kTitleHeight; ++Y) {
    for (int X = 0; X < kTitleWidth; ++X) {
      const double Middle = 1.0 - std::abs(X - kTitleWidth / 2.0) / (kTitleWidth / 2.0);
      uint8_t* Pixel = &Title.pixels[(static_cast<size_t>(Y) * kTitleWidth + X) * 3];
      const bool Rule = Y >= kTitleHeight - 12 && Y < kTitleHeight - 9;
      Pixel[0] = static_cast<uint8_t>(Rule ? 135 : 10 + 30 * Middle);
      Pixel[1] = static_cast<uint8_t>(Rule ? 206 : 20 + 50 * Middle);
      Pixel[2] = static_cast<uint8_t>(Rule ? 235 : 50 + 120 * Middle * (1.0 - Y / 230.0));
    }
  }
  const std::vector<uint8_t> Jpeg = WriteJpeg(Title, 90);
  return std::string(Jpeg.begin(), Jpeg.end());
}

// The folder of a "\"-separated path below Root, created as needed.
TFolderListEntry* ForceFolder(TFolderListEntry* Root, const std::string& Path) {
  TFolderListEntry* Folder = Root;
  size_t Start = 0;
  while (Folder && Start < Path.size()) {
    const size_t End = std::min(Path.find('\\', Start), Path.size());
    const std::string Part = Path.substr(Start, End - Start);
    TFolderListEntry* Next = Folder->FindFolder(Part);
    if (!Next && !Folder->AddFolder(Part, kPackageDate, Next)) return nullptr;
    Folder = Next;
    Start = End + 1;
  }
  return Folder;
}

void AddFile(TFileEngine& Package, const std::string& Folder, const std::string& Name,
             const std::string& Content) {
  TFolderListEntry* Target = ForceFolder(Package.RootFolder.get(), Folder);
  TMemoryStream Source(Content);
  if (!Target || !Target->AddFileFromStream(&Source, Name, kPackageDate, 0)) {
    throw std::runtime_error("cannot add " + Folder + "\\" + Name);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s <package file> <source folder>\n", argv[0]);
    return 2;
  }
  try {
    SetLocalClock([] { return kPackageDate; });
    const std::filesystem::path Source = argv[2];
    TFileEngine Package;
    if (!Package.CreatePackage(argv[1])) throw std::runtime_error("cannot create the package");
    AddFile(Package, "data\\css\\luna", "tab.css", ReadSource(Source / "css/luna/tab.css"));
    AddFile(Package, "data\\js", "tabpane.js", ReadSource(Source / "js/tabpane.js"));
    AddFile(Package, "data\\img", "MenuBackground4_Small.jpg", TitlePicture());
    if (!Package.Compact()) throw std::runtime_error("cannot write the package");
  } catch (const std::exception& Error) {
    std::fprintf(stderr, "make_webadmin: %s: %s\n", argv[1], Error.what());
    return 1;
  }
  return 0;
}
