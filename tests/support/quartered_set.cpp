/*
 * Builds a picture set in a .dat working file beside the target, saves it under the target's name
 * and then deletes the working file. A failed assertion leaves only this function, so the caller
 * still runs on and the working file may remain.
 */
#include "support/quartered_set.h"

#include <gtest/gtest.h>

#include "builder/gallery_picture.h"
#include "builder/gallery_writer.h"
#include "support/picture_patterns.h"

namespace qorvex::test {

void SaveQuarteredSet(const std::filesystem::path& File, const std::string& Name,
                      const std::vector<QuarteredSetPicture>& Pictures) {
  std::filesystem::create_directories(File.parent_path());
  std::filesystem::path working = File;
  working.replace_extension(".dat");
  {
    // The inner scope destroys the builder before its working file is removed.
    TGalleryWriter Builder;
    ASSERT_TRUE(Builder.CreatePool(working.string()));
    ASSERT_TRUE(Builder.SetPoolName(Name));
    for (const QuarteredSetPicture& Picture : Pictures) {
      const auto [Width, Height] = Picture.size;
      ASSERT_FALSE(AddGalleryPicture(Builder, QuarteredPicture(Width, Height), Picture.comment).empty());
    }
    ASSERT_TRUE(Builder.SaveAs(File.string()));
  }
  std::filesystem::remove(working);
}

}  // namespace qorvex::test
