// Writes seed galleries for fuzz_gallery into the folder given as the first argument, through the
// gallery writer: an empty set, and a set with pictures, comments, sizes and a sub-texture.
#include <cstdio>
#include <string>

#include "builder/gallery_writer.h"
#include "core/memory_stream.h"

namespace qorvex::fuzz_seeds::gallery {

int Main(int argc, char** argv) {
  using namespace qorvex;
  if (argc != 2) {
    std::fprintf(stderr, "usage: fuzz_seeds gallery FOLDER\n");
    return 1;
  }
  const std::string folder = argv[1];
  TGalleryWriter gallery;
  if (!gallery.CreatePool(folder + "/empty.qtp") || !gallery.SetPoolName("Empty") || !gallery.Compact()) return 1;
  if (!gallery.CreatePool(folder + "/pictures.qtp") || !gallery.SetPoolName("Pictures")) return 1;
  for (int i = 1; i <= 3; ++i) {
    const std::string name = "Image" + std::to_string(i);
    TMemoryStream data(std::string(100 * i, static_cast<char>('a' + i)));
    if (!gallery.AddTexture(&data, name, false, ".jpg") || !gallery.SetImageDimension(name, {640 * i, 480}) ||
        !gallery.SetDescription(name, " Comment = " + std::to_string(i) + "\r\n")) {
      return 1;
    }
  }
  TMemoryStream normals(std::string("normals"));
  if (!gallery.AddTexture(&normals, "Image1/NORMALMAP", false, ".tga") || !gallery.Compact()) return 1;
  gallery.Close(false, true);
  return 0;
}

}  // namespace qorvex::fuzz_seeds::gallery
