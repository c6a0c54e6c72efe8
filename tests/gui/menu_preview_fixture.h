#pragma once
// Galleries and maps with preview pictures for the menu pages' preview tests: 4 x 4 BMP pictures
// in packages written by our own writers. Header only, like the menu manager's fixture.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "level/level.h"
#include "level/map_package_writer.h"
#include "support/package_fixture.h"
#include "support/texture_pool_fixture.h"

namespace qorvex::test {

// A picture of a gallery or preview pool: its name and, when given, the stored full size.
struct Picture {
  std::string name;
  std::optional<std::pair<int32_t, int32_t>> size;
};

inline std::string Int32Bytes(int32_t Value) {
  std::string Bytes(4, '\0');
  for (int Index = 0; Index < 4; ++Index)
    Bytes[Index] = static_cast<char>((static_cast<uint32_t>(Value) >> (8 * Index)) & 0xFF);
  return Bytes;
}

// The bytes of a gallery package named Name holding Pictures (4 x 4 BMPs).
inline std::string GalleryBytes(const std::string& Name, const std::vector<Picture>& Pictures) {
  std::vector<PackedFile> Files{{"", "ENTRYNAME", Name, 0}};
  for (const Picture& Item : Pictures) {
    Files.push_back(TextureFile(Item.name, "DATA", SolidBmp(4, 4, 10, 200, 30)));
    Files.push_back(TextureFile(Item.name, "EXTENSION", ".bmp"));
    if (Item.size) {
      Files.push_back(
          TextureFile(Item.name, "IMAGEDIMENSION", Int32Bytes(Item.size->first) + Int32Bytes(Item.size->second)));
    }
  }
  return BuildPackage(Files);
}

inline void WriteFile(const std::filesystem::path& File, const std::string& Bytes) {
  std::filesystem::create_directories(File.parent_path());
  std::ofstream(File, std::ios::binary) << Bytes;
}

inline std::vector<Picture> NumberedPictures(int Count) {
  std::vector<Picture> Pictures;
  for (int Index = 0; Index < Count; ++Index) {
    Pictures.push_back({"P" + std::to_string(100 + Index), std::pair{64, 48}});
  }
  return Pictures;
}

// A map file with that header and a preview gallery of Previews pictures (none: no preview).
inline void WriteMap(const std::filesystem::path& File, const std::string& Name, const std::string& Author,
                     const std::string& Description, int Previews) {
  std::filesystem::create_directories(File.parent_path());
  TLevel Level;
  Level.Name = Name;
  Level.Author = Author;
  Level.Description = Description;
  TMapPackageExtras Extras;
  if (Previews > 0) Extras.Preview = GalleryBytes("Preview", NumberedPictures(Previews));
  ASSERT_TRUE(SaveMapPackage(Level, Extras, File.string()));
}

}  // namespace qorvex::test
