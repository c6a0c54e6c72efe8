// The global script package that the build packs from data/, and the packing tool itself.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "core/engine_error.h"
#include "platform/disk_path.h"
#include "script/global_scripts.h"
#include "script/script_manager.h"
#include "support/temp_dir.h"

namespace qorvex {
namespace {

// Returns an empty path when the variable is unset, and each test tests for that first and skips
// itself, since the package and the tool can only be found under this folder.
std::filesystem::path BinDir() {
  const char* Dir = std::getenv("QORVEX_BIN_DIR");
  return Dir == nullptr ? std::filesystem::path() : std::filesystem::path(Dir);
}

TEST(GlobalScriptsPackageTest, BuildShipsTheUnitsOfData) {
  if (BinDir().empty()) GTEST_SKIP() << "QORVEX_BIN_DIR is not set (run through ctest)";
  TQorScript_GlobalScripts Scripts;
  Scripts.LoadFromFile(SystemPath(BinDir() / "Data" / "Shaders" / "GlobalScripts.qSc"));
  // The search takes a bare entry name with no folder in front, unlike the dotted paths given to
  // FindByPath below.
  TQorScript_Tree_Entry* Unit = Scripts.Tree.FindRecursive("qor_globalvariables");
  ASSERT_NE(Unit, nullptr);
  // With a start position of 0, rfind can match only at index 0, so this is a prefix test. It also
  // requires the first line to end in CR LF.
  EXPECT_EQ(Unit->Source.rfind("unit Qor_GlobalVariables;\r\n", 0), 0u);
  EXPECT_NE(Unit->Source.find("procedure SetGlobalVarC(Name: string; Value: Char); external;"),
            std::string::npos);
}

TEST(GlobalScriptsPackageTest, ShippedUnitsCompile) {
  if (BinDir().empty()) GTEST_SKIP() << "QORVEX_BIN_DIR is not set (run through ctest)";
  std::vector<std::string> Reports;
  // Installed before the load, so errors reported while loading are collected along with those
  // from compiling. Each collected text becomes a failure of its own at the end.
  SetEngineErrorEntry([&Reports](TObject*, int32_t, const std::string&, const std::string& Text) {
    Reports.push_back(Text);
  });
  TQorScript_ScriptManager Manager;
  Manager.LoadGlobalScripts(SystemPath(BinDir() / "Data" / "Shaders" / "GlobalScripts.qSc"));
  // An empty tree would compile nothing and report nothing, so without this check a package that
  // failed to load would pass.
  ASSERT_GT(Manager.GlobalScripts.Tree.RootEntry().Children.Count(), 0);
  Manager.CompileAll(false);
  SetEngineErrorEntry(nullptr);
  for (const std::string& Text : Reports) ADD_FAILURE() << Text;
}

TEST(GlobalScriptsPackageTest, ToolMapsFoldersAndFilesToEntries) {
  if (BinDir().empty()) GTEST_SKIP() << "QORVEX_BIN_DIR is not set (run through ctest)";
  test::TempDir Dir;
  const std::filesystem::path Source = Dir.path() / "src";
  std::filesystem::create_directories(Source / "Menu" / "Deeper");
  // Mixes LF and CR LF on purpose. The check on Open below expects CR LF throughout, so a bare LF
  // gains a CR while an existing CR LF must not become CR CR LF.
  test::WriteFileBytes(Source / "Menu" / "Open.qs", "unit Open;\nbegin\r\nend.\n");
  test::WriteFileBytes(Source / "Menu" / "Close.qs", "unit Close; begin end.");
  test::WriteFileBytes(Source / "Menu" / "notes.txt", "not a script");
  test::WriteFileBytes(Source / "Menu" / "Deeper" / "Inner.qs", "unit Inner; begin end.");
  test::WriteFileBytes(Source / "Top.qs", "unit Top; begin end.");
  // The test never creates the "out" folder, so the tool has to do so itself.
  const std::filesystem::path Package = Dir.path() / "out" / "GlobalScripts.qSc";
  const std::string Command = (BinDir() / "pack_global_scripts").string() + " '" +
                              Source.string() + "' '" + Package.string() + "'";
  ASSERT_EQ(std::system(Command.c_str()), 0) << Command;

  TQorScript_GlobalScripts Scripts;
  Scripts.LoadFromFile(SystemPath(Package));
  TQorScript_Tree_Entry* Menu = Scripts.Tree.FindByPath("Menu");
  ASSERT_NE(Menu, nullptr);
  ASSERT_EQ(Menu->Children.Count(), 3);  // sorted: Close, Deeper, Open; the .txt is left out
  EXPECT_EQ(Menu->Children.Get(0)->Name, "Close");
  EXPECT_EQ(Menu->Children.Get(1)->Name, "Deeper");
  EXPECT_EQ(Menu->Children.Get(2)->Source, "unit Open;\r\nbegin\r\nend.\r\n");
  ASSERT_NE(Scripts.Tree.FindByPath("Menu.Deeper.Inner"), nullptr);
  // A file directly in the source folder becomes a top-level entry, and text without line breaks
  // comes through unchanged.
  EXPECT_EQ(Scripts.Tree.FindByPath("Top")->Source, "unit Top; begin end.");
}

}  // namespace
}  // namespace qorvex
