// make_menu_skin: generates the menu skin package.
//   make_menu_skin GUIMenu.qtp
// The package "GUIMenu" holds the skin textures "skin1" to "skin4", the cursor, the animated
// background, the menu backgrounds, the logos and the map-preview placeholders, each painted in
// code (menu_skin_pictures.h) and stored as a lossless TGA. Every date in the package is one fixed
// date-time, so two builds write the same bytes. It is written in a working file beside the
// target and saved over it only when complete (builder/texture_package_file.h).
// Exit code 0 on success; 1 with a one-line message on standard error; 2 for wrong arguments.
#include <string>

#include "builder/texture_package_file.h"
#include "core/local_clock.h"
#include "menu_skin_pictures.h"
#include "platform/picture_writer.h"

namespace qorvex {
namespace {

constexpr char kPackageName[] = "GUIMenu";
// 2006-01-01 12:00 as a TDateTime.
constexpr double kPackageDate = 38718.5;

std::string Generate(const std::string& target) {
  SetLocalClock([] { return kPackageDate; });
  std::vector<TPackageTexture> textures;
  for (const menu_skin::NamedPicture& picture : menu_skin::MenuSkinPictures()) {
    textures.push_back({picture.Name, WriteTga(picture.Pixels), ".tga"});
  }
  return WriteTexturePackage(target, kPackageName, textures);
}

}  // namespace
}  // namespace qorvex

int main(int argc, char** argv) {
  return qorvex::RunTexturePackageTool(argc, argv, "make_menu_skin", "make_menu_skin GUIMenu.qtp", 2, qorvex::Generate);
}
