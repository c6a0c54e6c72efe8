// Script trees from folders: an overlay folder takes the place of the scripts at its paths and
// adds its own.
#include "script/script_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <string>

#include "support/temp_dir.h"

namespace qorvex {
namespace {

namespace fs = std::filesystem;

// Parent folders are created first, so a test can name a script at a depth that does not exist yet
// in the temporary folder.
void WriteScript(const fs::path& File, const std::string& Text) {
  fs::create_directories(File.parent_path());
  test::WriteFileBytes(File, Text);
}

class ScriptFolderOverlay : public testing::Test {
 protected:
  ScriptFolderOverlay() {
    WriteScript(Base.path() / "General" / "Loaded.qs", "unit Loaded; // base\n");
    WriteScript(Base.path() / "General" / "Other.qs", "unit Other;\n");
    WriteScript(Base.path() / "Helpers" / "Maths.qs", "unit Maths;\n");
    AddScriptFolders({Base.path()}, Tree.RootEntry());
  }
  std::string SourceAt(const char* Path) {
    const TQorScript_Tree_Entry* Entry = Tree.FindByPath(Path);
    return Entry == nullptr ? "<none>" : Entry->Source;
  }

  test::TempDir Base, Over;
  TQorScript_Tree_Root Tree;
};

TEST_F(ScriptFolderOverlay, ReplacesTheScriptsAtItsPathsAndAddsItsOwn) {
  WriteScript(Over.path() / "General" / "Loaded.qs", "unit Loaded; // intro\n");
  WriteScript(Over.path() / "General" / "Shown.qs", "unit Shown;\n");
  WriteScript(Over.path() / "Intro" / "Extra.qs", "unit Extra;\n");
  OverlayScriptFolder(Over.path(), Tree.RootEntry());
  // The files were written with a bare LF, yet the sources in the tree end in CR LF: loading
  // changes the line ends.
  EXPECT_EQ(SourceAt("General.Loaded"), "unit Loaded; // intro\r\n");
  EXPECT_EQ(SourceAt("General.Other"), "unit Other;\r\n");
  EXPECT_EQ(SourceAt("General.Shown"), "unit Shown;\r\n");
  EXPECT_EQ(SourceAt("Helpers.Maths"), "unit Maths;\r\n");
  EXPECT_EQ(SourceAt("Intro.Extra"), "unit Extra;\r\n");
  // Loaded is replaced in place, Other stays and Shown is new, which makes three children; a
  // duplicate Loaded would make four.
  EXPECT_EQ(Tree.FindByPath("General")->Children.Count(), 3);
  EXPECT_EQ(Tree.RootEntry().Children.Count(), 3);
}

TEST_F(ScriptFolderOverlay, ANewScriptNamedLikeOneAtAnotherPathIsRefused) {
  // Helpers.Maths already exists, so this name clashes although both its folder and its letter
  // case differ.
  WriteScript(Over.path() / "Intro" / "maths.qs", "unit Maths;\n");
  EXPECT_THROW(OverlayScriptFolder(Over.path(), Tree.RootEntry()), std::runtime_error);
}

}  // namespace
}  // namespace qorvex
