/*
 * Measures one font face directly through FreeType, giving the tests plain pixel numbers to
 * compare with. A failed opening marks the test as failed, and a query without a face answers -1
 * or false.
 */
#include "freetype_reference.h"

#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H

namespace qorvex::test {

FreeTypeReference::FreeTypeReference(const std::string& file, unsigned pixels) {
  // The chain stops at the first error, so no later call gets a face that was not opened.
  if (FT_Init_FreeType(&library_) != 0 || FT_New_Face(library_, file.c_str(), 0, &face_) != 0 ||
      FT_Select_Charmap(face_, FT_ENCODING_UNICODE) != 0 || FT_Set_Pixel_Sizes(face_, 0, pixels) != 0) {
    ADD_FAILURE() << "FreeType cannot open " << file << " at " << pixels << " pixels";
  }
}

FreeTypeReference::~FreeTypeReference() {
  // The face goes first, because FT_Done_FreeType also destroys the library's remaining faces.
  if (face_) FT_Done_Face(face_);
  if (library_) FT_Done_FreeType(library_);
}

int FreeTypeReference::Advance(char32_t character) const {
  if (!face_) return -1;
  const FT_UInt index = character == 0 ? 0 : FT_Get_Char_Index(face_, character);
  if (FT_Load_Glyph(face_, index, FT_LOAD_TARGET_MONO) != 0) return -1;
  // Adding 32 rounds 26.6 fixed point to the nearest pixel: 480 (7.5) gives 8.
  return static_cast<int>((face_->glyph->advance.x + 32) / 64);
}

bool FreeTypeReference::HasCharacter(char32_t character) const {
  return face_ && FT_Get_Char_Index(face_, character) != 0;
}

int FreeTypeReference::Ascender() const {
  return face_ ? static_cast<int>((face_->size->metrics.ascender + 63) / 64) : -1;
}

int FreeTypeReference::Descender() const {
  return face_ ? static_cast<int>((-face_->size->metrics.descender + 63) / 64) : -1;
}

}  // namespace qorvex::test
