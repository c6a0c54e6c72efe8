/*
 * Checks how a gallery's full path is cut down to the part below a base folder, and how the folder
 * part of that rest becomes the category. A parameterized test sends each row through both
 * functions with the same two base folders. A separate test uses bases of its own for accented
 * letters.
 */
#include "core/gallery_relative_path.h"

#include <gtest/gtest.h>

namespace qorvex {
namespace {

// This text is 20 characters long, and a path under neither base loses that many.
// "E:\Qorvey\Galleries\" is also 20, which leaves "Art\F.qtp", while "short" has only 5 and leaves
// nothing.
constexpr char kGalleries[] = "C:\\Qorvex\\Galleries\\";
constexpr char kUser[] = "D:\\Docs\\My Picture Sets\\";

struct TRelativeCase {
  const char* File;
  const char* Relative;
  const char* Category;
};

class GalleryRelativePathTest : public ::testing::TestWithParam<TRelativeCase> {};

TEST_P(GalleryRelativePathTest, StripsTheBaseFolder) {
  const TRelativeCase& Case = GetParam();
  EXPECT_EQ(GalleryRelativePath(Case.File, kGalleries, kUser), Case.Relative);
  EXPECT_EQ(GalleryCategory(Case.File, kGalleries, kUser), Case.Category);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GalleryRelativePathTest,
    ::testing::Values(TRelativeCase{"C:\\Qorvex\\Galleries\\A.qtp", "A.qtp", ""},
                      TRelativeCase{"C:\\Qorvex\\Galleries\\Art\\B.qtp", "Art\\B.qtp", "Art"},
                      TRelativeCase{"D:\\Docs\\My Picture Sets\\Holiday\\Rome\\D.qtp", "Holiday\\Rome\\D.qtp",
                                    "Holiday\\Rome"},
                      // The picture-set folder matches without regard to case, 1252 letters too.
                      TRelativeCase{"d:\\DOCS\\my picture sets\\C.qtp", "C.qtp", ""},
                      // Anything else loses as many characters as the Galleries folder has.
                      TRelativeCase{"E:\\Qorvey\\Galleries\\Art\\F.qtp", "Art\\F.qtp", "Art"},
                      TRelativeCase{"short", "", ""}));

TEST(GalleryRelativePath, ThePictureSetFolderFoldsWindows1252Letters) {
  // The galleries base has 5 characters, so a failed match would return "ger\..." and not "B.qtp".
  EXPECT_EQ(GalleryRelativePath("D:\\\xC4rger\\\xE9t\xE9\\B.qtp", "C:\\G\\", "d:\\\xE4rger\\\xC9T\xC9\\"), "B.qtp");
}

}  // namespace
}  // namespace qorvex
