/*
 * Checks that a script tree survives being saved to a package and loaded back, and that a load
 * replaces whatever the tree held before. AddScript fills trees in memory. WritePackage assembles
 * a package by hand through TFileEngine, so that folder and file names can be varied in ways
 * SaveToFile gives no parameter for. The failure cases expect an empty tree, or at least no trace
 * of the packaged entry, when the file is missing, misnamed inside, not a package or cut short.
 */
#include "script/global_scripts.h"

#include <gtest/gtest.h>

#include "core/file_engine.h"
#include "core/memory_stream.h"
#include "support/temp_dir.h"

namespace qorvex {
namespace {

// Reuses the group if it is already there, so two calls with the same Group give one root child
// with two scripts. Group should be a single name without dots: a new entry takes the whole string
// as its Name, while FindByPath reads dots as level separators.
void AddScript(TQorScript_Tree_Root& Tree, const std::string& Group, const std::string& Name,
               const std::string& Source) {
  TQorScript_Tree_Entry* Parent = Tree.FindByPath(Group);
  if (Parent == nullptr) {
    auto Entry = std::make_unique<TQorScript_Tree_Entry>();
    Entry->Name = Group;
    // The tree takes over the entry here and Entry is left null, so the parent is reached through
    // the reference AddChild returns.
    Parent = &Tree.RootEntry().AddChild(std::move(Entry));
  }
  auto Entry = std::make_unique<TQorScript_Tree_Entry>();
  Entry->Name = Name;
  Entry->Source = Source;
  Parent->AddChild(std::move(Entry));
}

// A package with the given folder and file, holding a one-entry tree stream.
void WritePackage(const std::string& FileName, const std::string& FolderName,
                  const std::string& FileInFolder) {
  TQorScript_Tree_Root Tree;
  AddScript(Tree, "Menu", "Open", "unit Open;");
  TMemoryStream Data;
  Tree.RootEntry().SaveToStream(Data, 2);
  // Saving leaves the position behind the written bytes, so the stream is rewound before it is
  // handed over as the file's content.
  Data.SetPosition(0);
  TFileEngine Engine;
  // A failed ASSERT returns from this helper only, and the calling test carries on. These macros
  // also require the function to return void.
  ASSERT_TRUE(Engine.CreatePackage(FileName));
  TFolderListEntry* Folder = nullptr;
  ASSERT_TRUE(Engine.RootFolder->AddFolder(FolderName, 0.0, Folder));
  ASSERT_TRUE(Folder->AddFileFromStream(&Data, FileInFolder, 0.0, ccDefault));
  ASSERT_TRUE(Engine.Compact());
}

TEST(GlobalScriptsTest, SavedPackageLoadsBack) {
  test::TempDir Dir;
  const std::string FileName = Dir.file("GlobalScripts.qSc");
  TQorScript_GlobalScripts Written;
  AddScript(Written.Tree, "GeneralLevelScripts", "Level_AfterLoaded", "unit Level_AfterLoaded;");
  AddScript(Written.Tree, "GeneralLevelScripts", "Level_BeforeRendered", "unit B;");
  ASSERT_TRUE(Written.SaveToFile(FileName, 2));

  TQorScript_GlobalScripts Loaded;
  Loaded.LoadFromFile(FileName);
  TQorScript_Tree_Entry* Entry = Loaded.Tree.FindByPath("GeneralLevelScripts.Level_BeforeRendered");
  ASSERT_NE(Entry, nullptr);
  EXPECT_EQ(Entry->Source, "unit B;");
  // Both scripts were added under one group name, so they must come back as two children of the
  // first root entry.
  EXPECT_EQ(Loaded.Tree.RootEntry().Children.Get(0)->Children.Count(), 2);
}

TEST(GlobalScriptsTest, SecondLoadReplacesAndAMissingFileEmpties) {
  test::TempDir Dir;
  const std::string First = Dir.file("first.qSc");
  const std::string Second = Dir.file("second.qSc");
  TQorScript_GlobalScripts Written;
  AddScript(Written.Tree, "A", "One", "");
  ASSERT_TRUE(Written.SaveToFile(First, 1));
  // Without this the second package would also contain A.One, and the check that the second load
  // drops it would fail.
  Written.Tree.Clear();
  AddScript(Written.Tree, "B", "Two", "");
  ASSERT_TRUE(Written.SaveToFile(Second, 1));

  TQorScript_GlobalScripts Scripts;
  Scripts.LoadFromFile(First);
  EXPECT_NE(Scripts.Tree.FindByPath("A.One"), nullptr);
  Scripts.LoadFromFile(Second);
  EXPECT_EQ(Scripts.Tree.FindByPath("A.One"), nullptr);
  EXPECT_NE(Scripts.Tree.FindByPath("B.Two"), nullptr);
  // Scripts still holds B.Two at this point, so the zero count below shows that loading a missing
  // file clears the tree.
  std::filesystem::remove(Second);
  Scripts.LoadFromFile(Second);
  EXPECT_EQ(Scripts.Tree.RootEntry().Children.Count(), 0);
}

TEST(GlobalScriptsTest, PackagesWithoutTheTreeLeaveItEmpty) {
  test::TempDir Dir;
  struct Case {
    const char* Label;
    const char* Folder;
    const char* File;
  };
  // The second case differs from the right name only in letter case, so the lookup of DATA must be
  // case-sensitive. The last case is the control: it shows that WritePackage makes a loadable
  // package, so the other two fail because of their names.
  const Case Cases[] = {
      {"no GlobalScripts folder", "Scripts", "DATA"},
      {"no DATA file", "GlobalScripts", "data"},
      {"right place", "GlobalScripts", "DATA"},
  };
  for (const Case& Item : Cases) {
    const std::string FileName = Dir.file(std::string(Item.Label) + ".qSc");
    WritePackage(FileName, Item.Folder, Item.File);
    TQorScript_GlobalScripts Scripts;
    // Seeds an entry that has to be gone in all three cases, whether or not the load finds a tree.
    AddScript(Scripts.Tree, "Old", "Entry", "");
    Scripts.LoadFromFile(FileName);
    const bool Expected = std::string(Item.Label) == "right place";
    EXPECT_EQ(Scripts.Tree.FindByPath("Menu.Open") != nullptr, Expected) << Item.Label;
    EXPECT_EQ(Scripts.Tree.FindByPath("Old"), nullptr) << Item.Label;
  }
}

TEST(GlobalScriptsTest, NotAPackageOrDamagedLeavesItEmpty) {
  test::TempDir Dir;
  const std::string Garbage = Dir.file("garbage.qSc");
  test::WriteFileBytes(Garbage, "this is not a package at all");
  TQorScript_GlobalScripts Scripts;
  AddScript(Scripts.Tree, "Old", "Entry", "");
  Scripts.LoadFromFile(Garbage);
  EXPECT_EQ(Scripts.Tree.RootEntry().Children.Count(), 0);

  // Every cut of a real package loads without harm.
  const std::string Good = Dir.file("good.qSc");
  WritePackage(Good, "GlobalScripts", "DATA");
  const std::string Bytes = test::ReadFileBytes(Good);
  const std::string Cut = Dir.file("cut.qSc");
  // Runs from an empty file up to one byte short of the whole. The full length is left out because
  // that package is intact and would load Menu.Open. On failure the message gives the length of
  // the cut.
  for (size_t Length = 0; Length < Bytes.size(); ++Length) {
    test::WriteFileBytes(Cut, Bytes.substr(0, Length));
    Scripts.LoadFromFile(Cut);
    EXPECT_EQ(Scripts.Tree.FindByPath("Menu.Open"), nullptr) << Length;
  }
}

}  // namespace
}  // namespace qorvex
