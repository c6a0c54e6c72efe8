// Look-ups in package folders without regard to case.
#include <gtest/gtest.h>

#include "core/package_folder_lookup.h"
#include "support/package_fixture.h"

namespace qorvex {
namespace {

// Fills one engine with names that differ only in case and checks which entry a look-up picks: the
// exact spelling if there is one, otherwise the first match in list order.
TEST(PackageFolderLookup, ExactNameFirstThenFirstMatchIgnoringCase) {
  TFileEngine engine;
  test::FillEngine(engine, {{"Model", "LOWER.md3", "a", ccStored},
                            {"Model", "lower.MD3", "b", ccStored},
                            {"Model", "lower.md3", "c", ccStored},
                            {"Model", "\xC4rger.skin", "d", ccStored},  // Windows-1252 A umlaut
                            {"MODEL", "x", "e", ccStored}});
  const TFolderListEntry* root = engine.RootFolder.get();
  const TFolderListEntry* folder = FindFolderNoCase(root, "model");
  ASSERT_NE(folder, nullptr);
  EXPECT_EQ(folder->Name, "Model");
  EXPECT_EQ(FindFolderNoCase(root, "MODEL")->Name, "MODEL");
  EXPECT_EQ(FindFileNoCase(folder, "lower.md3")->Name, "lower.md3");
  // No entry is spelled this way and three match without regard to case, so the earliest in the
  // list wins.
  EXPECT_EQ(FindFileNoCase(folder, "Lower.Md3")->Name, "LOWER.md3");
  // Case folding covers Windows-1252 letters beyond ASCII: 0xE4 finds 0xC4.
  EXPECT_EQ(FindFileNoCase(folder, "\xE4RGER.SKIN")->Name, "\xC4rger.skin");
  EXPECT_EQ(FindFileNoCase(folder, "upper.md3"), nullptr);
  EXPECT_EQ(FindFolderNoCase(root, "skins"), nullptr);
  // A null folder is accepted and finds nothing.
  EXPECT_EQ(FindFileNoCase(nullptr, "lower.md3"), nullptr);
  EXPECT_EQ(FindFolderNoCase(nullptr, "model"), nullptr);
}

}  // namespace
}  // namespace qorvex
