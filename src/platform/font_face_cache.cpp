#include "platform/font_face_cache.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <map>
#include <utility>

namespace qorvex {
namespace {

struct FaceCache {
  FT_Library library = nullptr;
  bool libraryFailed = false;
  std::map<std::pair<std::string, int>, FT_Face> faces;
};

FaceCache& Cache() {
  // Deliberately never destroyed (see the header); reachable through this pointer until exit.
  static FaceCache* const cache = new FaceCache;
  return *cache;
}

}  // namespace

FT_FaceRec_* CachedFontFace(const std::string& file, int index) {
  FaceCache& cache = Cache();
  if (!cache.library && !cache.libraryFailed) cache.libraryFailed = FT_Init_FreeType(&cache.library) != 0;
  if (!cache.library) return nullptr;

  auto key = std::make_pair(file, index);
  if (auto found = cache.faces.find(key); found != cache.faces.end()) return found->second;
  FT_Face face = nullptr;
  if (FT_New_Face(cache.library, file.c_str(), index, &face) != 0) return nullptr;
  // Windows-1252 codes are looked up as Unicode; a face without a Unicode map keeps its own.
  FT_Select_Charmap(face, FT_ENCODING_UNICODE);
  cache.faces.emplace(std::move(key), face);
  return face;
}

}  // namespace qorvex
