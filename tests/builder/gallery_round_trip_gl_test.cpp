// The builder's own output read by the viewer's gallery code: pictures of four coloured quarters
// in several aspect ratios are added through the builder window (Qt's offscreen platform), one
// without a comment, one with an empty comment and one with blanks only, and saved; the viewer's
// gallery pool then lists every picture with its comment and size, and binds every one to a
// texture that holds the picture's quarters.
#include <gtest/gtest.h>

#include <epoxy/gl.h>

#include <QLineEdit>
#include <string>
#include <vector>

#include "builder/texture_size.h"
#include "builder_window_fixture.h"
#include "core/gallery_texture_pool_entry.h"
#include "core/package_folder.h"
#include "platform/gl_bitmap_2d.h"
#include "platform/picture_writer.h"
#include "support/gl_pixels.h"
#include "support/gl_test_context.h"
#include "support/picture_patterns.h"
#include "support/temp_dir.h"

namespace qorvex {
namespace {

using test::BuilderWindow;

// A picture file of QuarteredPicture, as a user picks it.
void WriteQuarteredPicture(const std::filesystem::path& file, int width, int height) {
  test::WriteFileBytes(file, test::AsString(WriteBmp(test::QuarteredPicture(width, height))));
}

TEST_F(BuilderWindow, EveryPictureOfASavedSetShowsInTheViewerWithOrWithoutAComment) {
  const std::vector<std::pair<int, int>> sizes = {{64, 64}, {128, 64}, {48, 96}, {100, 60}};
  std::vector<std::filesystem::path> files;
  for (const auto& [width, height] : sizes) {
    files.push_back(NewPictureFile().replace_extension(".bmp"));
    WriteQuarteredPicture(files.back(), width, height);
  }
  AddPictureFiles(files);
  ASSERT_EQ(strip->Pictures.Count(), 4);
  // Picture 1 keeps no comment; 2 gets an empty one, 3 blanks only, 4 a text.
  const std::pair<int, const char*> comments[] = {{1, ""}, {2, "   "}, {3, "Sunset"}};
  for (const auto& [index, text] : comments) {
    strip->Previews.Select(index);
    strip->StartEditing();
    strip->CommentEditor()->setText(text);
    strip->FinishEditing(false);
  }
  const std::filesystem::path saved = window->PictureSetFolder() / "Quarters.qtp";
  dialogs->saveFiles.push_back(saved);
  ASSERT_TRUE(window->SaveSet());
  window.reset();

  test::GlTestContext context(64, 64);
  TLevel_GalleryTexturePoolEntry viewer;
  ASSERT_TRUE(viewer.OpenFile(saved.string()));
  EXPECT_EQ(viewer.PoolName, "Quarters");
  ASSERT_EQ(viewer.TextureNames, (std::vector<std::string>{"Image1", "Image2", "Image3", "Image4"}));
  EXPECT_EQ(viewer.Descriptions, (std::vector<std::string>{"Image1=", "Image2=", "Image3=", "Image4=Sunset"}));
  // Only the pictures given a comment have the file.
  for (const char* name : {"Image1", "Image2", "Image3"}) {
    EXPECT_EQ(viewer.GetTextureFolder(name)->FindFile("DESCRIPTION") != nullptr, std::string(name) != "Image1") << name;
  }
  for (size_t i = 0; i < sizes.size(); ++i) {
    const std::string& name = viewer.TextureNames[i];
    const auto [width, height] = sizes[i];
    EXPECT_EQ(viewer.GetImageDimension(name), (TPoint{width, height})) << name;
    TglBitmap2D* texture = nullptr;
    ASSERT_TRUE(viewer.BindTexture(name, texture, true, GL_TEXTURE_2D)) << name;
    ASSERT_NE(texture, nullptr);
    ASSERT_NE(texture->ID(), 0u) << name;
    const test::TextureImage image = test::ReadTexture(texture->ID());
    EXPECT_EQ(image.width, TextureSide(width)) << name;
    EXPECT_EQ(image.height, TextureSide(height)) << name;
    EXPECT_TRUE(test::HoldsQuarters(image, 24)) << name;
  }
}

}  // namespace
}  // namespace qorvex
