// make_menu_skin: generates the menu skin package.
//   make_menu_skin GUIMenu.qtp
// The package "GUIMenu" holds the skin textures "skin1" to "skin4", the cursor, the animated
// background, the menu backgrounds, the logos and the map-preview placeholders, each painted in
// code (menu_skin_pictures.h) and stored as a lossless TGA. Every date in the package is one fixed
// date-time, so two builds write the same bytes. It is written through the gallery writer in a
// working file beside the target and saved over it only when complete.
// Exit code 0 on success; 1 with a one-line message on standard error; 2 for wrong arguments.
#include <unistd.h>

#include <cstdio>
#include <exception>
#include <string>

#include "builder/gallery_writer.h"
#include "core/local_clock.h"
#include "core/memory_stream.h"
#include "menu_skin_pictures.h"
#include "platform/picture_writer.h"

namespace qorvex {
namespace {

constexpr char kPackageName[] = "GUIMenu";
// 2006-01-01 12:00 as a TDateTime.
constexpr double kPackageDate = 38718.5;

// The message of the first failed step; empty when the package was written.
std::string Generate(const std::string& target) {
  SetLocalClock([] { return kPackageDate; });
  const std::vector<menu_skin::NamedPicture> pictures = menu_skin::MenuSkinPictures();
  const std::string working = target + ".work";
  TGalleryWriter package;
  if (!package.CreatePool(working)) return "cannot create " + working;
  std::string error;
  if (!package.SetPoolName(kPackageName)) error = "cannot name the package";
  for (const menu_skin::NamedPicture& picture : pictures) {
    if (!error.empty()) break;
    const std::vector<uint8_t> tga = WriteTga(picture.Pixels);
    TMemoryStream stream(tga.data(), static_cast<int64_t>(tga.size()));
    if (!package.AddTexture(&stream, picture.Name, false, ".tga")) error = "cannot add the texture " + picture.Name;
  }
  if (error.empty() && !package.SaveAs(target)) error = "cannot write " + target;
  package.Close(false, true);
  ::unlink(working.c_str());
  return error;
}

}  // namespace
}  // namespace qorvex

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_menu_skin GUIMenu.qtp\n");
    return 2;
  }
  std::string error;
  try {
    error = qorvex::Generate(argv[1]);
  } catch (const std::exception& exception) {
    error = exception.what();
  }
  if (error.empty()) return 0;
  std::fprintf(stderr, "make_menu_skin: %s\n", error.c_str());
  return 1;
}
