#pragma once
// A font file opened with FreeType by the tests themselves, at one pixel size, to check what the
// window fonts measure against what FreeType gives for the same face: hinted advances for 1-bit
// output, ascender and descender.
#include <string>

struct FT_LibraryRec_;
struct FT_FaceRec_;

namespace qorvex::test {

class FreeTypeReference {
 public:
  // Fails the current test (gtest ADD_FAILURE) when the file cannot be opened or sized.
  FreeTypeReference(const std::string& file, unsigned pixels);
  ~FreeTypeReference();
  FreeTypeReference(const FreeTypeReference&) = delete;
  FreeTypeReference& operator=(const FreeTypeReference&) = delete;

  // Hinted advance in whole pixels of the glyph for `character`; 0 asks for the missing glyph.
  int Advance(char32_t character) const;
  // True when the face maps the character to a glyph of its own.
  bool HasCharacter(char32_t character) const;
  // Pixels above and below the baseline, rounded up.
  int Ascender() const;
  int Descender() const;

 private:
  FT_LibraryRec_* library_ = nullptr;
  FT_FaceRec_* face_ = nullptr;
};

}  // namespace qorvex::test
