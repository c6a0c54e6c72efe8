// Writes seeds for fuzz_open_dialog_paths: the paths, widths and masks of the dialog's tests.
#include <string>
#include <vector>

#include "seed_files.h"

namespace qorvex::fuzz_seeds::open_dialog_paths {

namespace {

// Separator, width (two bytes), sixteen character widths of 6, the path's length and bytes, masks.
std::string Seed(char Separator, int Width, const std::string& Path, const std::string& Masks) {
  std::string Bytes(1, Separator);
  Bytes += static_cast<char>(Width & 0xFF);
  Bytes += static_cast<char>(Width >> 8);
  Bytes += std::string(16, '\x06');
  Bytes += static_cast<char>(Path.size());
  return Bytes + Path + Masks;
}

}  // namespace

int Main(int argc, char** argv) {
  return qorvex::fuzz::WriteSeedFiles(argc, argv,
                                      {Seed('\\', 77, "C:\\aa\\bb\\cc\\x", "*.mp3;*.WAV"),
                                       Seed('/', 35, "/aa/bb/cc/x", ""),
                                       Seed('\\', 53, "\\.a\\b\\c\\x", "*;;?"),
                                       Seed('/', 0, "/home/.config/x.MP3", "*.mp3"),
                                       Seed('.', 10, "....a....b", "****b")});
}

}  // namespace qorvex::fuzz_seeds::open_dialog_paths
