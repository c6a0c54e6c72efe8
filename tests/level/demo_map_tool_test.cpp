// The demo-map tool as the build runs it: the files it writes and nothing else, the same bytes on
// every run, the editor icon package, the entries of the shipped map, and its exit codes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/texture_pool_entry.h"
#include "level/level.h"
#include "platform/picture.h"
#include "support/temp_dir.h"
#include "support/tool_run.h"

namespace qorvex {
namespace {

namespace fs = std::filesystem;

// Paths are relative to the program folder and use forward slashes, the form FilesBelow returns.
// The order here is free, because the test sorts a copy before comparing.
const std::vector<std::string> kWrittenFiles = {"Data/Maps/DemoMap.qMp", "Data/Maps/XIntro.qMp",
                                                "Data/Textures/DemoTextures.qtp", "Data/Textures/EditorTextures.qtp"};

// The files below Folder, relative to it, sorted.
std::vector<std::string> FilesBelow(const fs::path& Folder) {
  // Folders are left out, so an empty folder the tool has created does not count as output.
  // Directory iteration has no fixed order, hence the sort; generic_string gives forward slashes
  // on every platform.
  std::vector<std::string> Files;
  for (const fs::directory_entry& Entry : fs::recursive_directory_iterator(Folder)) {
    if (Entry.is_regular_file()) Files.push_back(fs::relative(Entry.path(), Folder).generic_string());
  }
  std::sort(Files.begin(), Files.end());
  return Files;
}

class DemoMapToolTest : public testing::Test {
 protected:
  // Sets up the smallest script source the tests need: one folder with one unit. The folder name
  // becomes the first part of the script's path in the map, the file name without its extension
  // the second.
  DemoMapToolTest() {
    fs::create_directories(Scripts.path() / "GeneralLevelScripts");
    test::WriteFileBytes(Scripts.path() / "GeneralLevelScripts" / "Level_AfterLoaded.qs", "unit Level_AfterLoaded;\nuses System;\nbegin\nend.\n");
  }
  // The two-argument form: script source first, then the folder to write into. Tests that need an
  // intro folder call RunTool themselves with a third argument.
  test::ToolResult Run(const fs::path& ProgramFolder) {
    return test::RunTool("make_demo_map", {Scripts.path().string(), ProgramFolder.string()}, Scratch);
  }

  test::TempDir Scripts, Scratch;
};

TEST_F(DemoMapToolTest, TwoRunsWriteTheSameBytesAndNothingElse) {
  test::TempDir First, Second;
  // Two separate targets make sure the second run writes its files anew instead of finding those
  // of the first.
  for (const test::TempDir* Folder : {&First, &Second}) {
    const test::ToolResult Result = Run(Folder->path());
    ASSERT_EQ(Result.exitCode, 0) << Result.err;
    EXPECT_EQ(Result.err, "");
    std::vector<std::string> Expected = kWrittenFiles;
    std::sort(Expected.begin(), Expected.end());
    EXPECT_EQ(FilesBelow(Folder->path()), Expected);
  }
  // Comparing the bytes catches anything that differs between runs, such as a clock time in a
  // header or an order that depends on addresses.
  for (const std::string& File : kWrittenFiles) {
    EXPECT_EQ(test::ReadFileBytes(First.path() / File), test::ReadFileBytes(Second.path() / File)) << File;
  }
}

TEST_F(DemoMapToolTest, WrongArgumentsAndUnwritableFoldersFailWithOneLine) {
  const test::ToolResult NoArguments = test::RunTool("make_demo_map", {}, Scratch);
  // Exit code 2 stands for a wrong call, answered with the usage text. Code 1 stands for a run
  // that was started properly and failed, as in the two cases below.
  EXPECT_EQ(NoArguments.exitCode, 2);
  EXPECT_NE(NoArguments.err.find("usage: make_demo_map"), std::string::npos);

  test::TempDir Target;
  const test::ToolResult NoScripts =
      test::RunTool("make_demo_map", {(Scripts.path() / "missing").string(), Target.path().string()}, Scratch);
  EXPECT_EQ(NoScripts.exitCode, 1);
  // One line feed in the error output means one line of message. The empty target then shows that
  // the scripts are read before anything is written.
  EXPECT_EQ(std::count(NoScripts.err.begin(), NoScripts.err.end(), '\n'), 1) << NoScripts.err;
  EXPECT_TRUE(FilesBelow(Target.path()).empty());

  // A file where the maps folder belongs.
  fs::create_directories(Target.path() / "Data");
  test::WriteFileBytes(Target.path() / "Data" / "Maps", "not a folder");
  const test::ToolResult Blocked = Run(Target.path());
  EXPECT_EQ(Blocked.exitCode, 1);
  // With start position 0, rfind can match just at the beginning, so this asks whether the message
  // starts with the tool's name.
  EXPECT_EQ(Blocked.err.rfind("make_demo_map: ", 0), 0u) << Blocked.err;
  EXPECT_EQ(std::count(Blocked.err.begin(), Blocked.err.end(), '\n'), 1) << Blocked.err;
}

// The script tree of a map written into Folder, entry by entry as "path=source".
std::vector<std::string> MapScripts(const fs::path& Folder, const std::string& MapFile) {
  TLevel Level;
  // EXPECT is used because ASSERT needs a function that returns void. If loading fails, the
  // failure is recorded and the list is built from what the tree holds.
  EXPECT_TRUE(Level.LoadWithoutTextures((Folder / "Data" / "Maps" / MapFile).string()));
  std::vector<std::string> Entries;
  // The walk calls itself, so it needs a named std::function that its own lambda can capture. It
  // goes depth first, and the entries come out in tree order.
  const std::function<void(const TQorScript_Tree_Entry&, const std::string&)> Walk =
      [&](const TQorScript_Tree_Entry& Parent, const std::string& Path) {
        for (int32_t Index = 0; Index < Parent.Children.Count(); ++Index) {
          const TQorScript_Tree_Entry& Child = *Parent.Children.Get(Index);
          // Children of the root get no leading dot: the folder gives "GeneralLevelScripts", its
          // child "GeneralLevelScripts.Level_AfterLoaded".
          const std::string ChildPath = Path.empty() ? Child.Name : Path + "." + Child.Name;
          // Entries with children act as folders and are passed over; their sources are not
          // compared.
          if (Child.Children.Count() == 0) Entries.push_back(ChildPath + "=" + Child.Source);
          Walk(Child, ChildPath);
        }
      };
  Walk(Level.ScriptTree->RootEntry(), "");
  return Entries;
}

TEST_F(DemoMapToolTest, TheIntroTakesTheScriptsOfItsOwnFolderInPlaceOfTheMaps) {
  // A second map script that the intro folder does not contain. It shows that the intro keeps the
  // scripts it does not replace.
  test::WriteFileBytes(Scripts.path() / "GeneralLevelScripts" / "Level_AfterRendered.qs", "unit Level_AfterRendered;\n");
  test::TempDir Intro, Program;
  fs::create_directories(Intro.path() / "GeneralLevelScripts");
  // Same folder and unit name as the fixture's script, so it takes that script's place in the
  // intro. IntroScripts below has no counterpart and is added.
  test::WriteFileBytes(Intro.path() / "GeneralLevelScripts" / "Level_AfterLoaded.qs", "unit Level_AfterLoaded; // intro\n");
  fs::create_directories(Intro.path() / "IntroScripts");
  test::WriteFileBytes(Intro.path() / "IntroScripts" / "Credits.qs", "unit Credits;\n");
  const test::ToolResult Result = test::RunTool(
      "make_demo_map", {Scripts.path().string(), Program.path().string(), Intro.path().string()}, Scratch);
  ASSERT_EQ(Result.exitCode, 0) << Result.err;
  // The source files end their lines with \n, the map holds \r\n: the tool converts line ends when
  // it stores a script.
  const std::string Map = "GeneralLevelScripts.Level_AfterLoaded=unit Level_AfterLoaded;\r\nuses System;\r\nbegin\r\nend.\r\n";
  const std::string Rendered = "GeneralLevelScripts.Level_AfterRendered=unit Level_AfterRendered;\r\n";
  EXPECT_EQ(MapScripts(Program.path(), "DemoMap.qMp"), (std::vector<std::string>{Map, Rendered}));
  // The replaced script stays at its old position, ahead of Level_AfterRendered, and the new
  // folder follows at the end. The demo map, checked just before, shows none of this.
  EXPECT_EQ(MapScripts(Program.path(), "XIntro.qMp"),
            (std::vector<std::string>{"GeneralLevelScripts.Level_AfterLoaded=unit Level_AfterLoaded; // intro\r\n",
                                      Rendered, "IntroScripts.Credits=unit Credits;\r\n"}));

  // Without the intro's folder both maps have the same scripts.
  test::TempDir Plain;
  ASSERT_EQ(Run(Plain.path()).exitCode, 0);
  EXPECT_EQ(MapScripts(Plain.path(), "XIntro.qMp"), (std::vector<std::string>{Map, Rendered}));
}

TEST_F(DemoMapToolTest, AMissingIntroFolderOrAUnitNamedTwiceFailsWithOneLine) {
  test::TempDir Target, Intro;
  const test::ToolResult Missing = test::RunTool(
      "make_demo_map", {Scripts.path().string(), Target.path().string(), (Intro.path() / "missing").string()},
      Scratch);
  // A folder that was named but does not exist is an error. It is not treated like a call without
  // an intro folder.
  EXPECT_EQ(Missing.exitCode, 1);
  EXPECT_EQ(std::count(Missing.err.begin(), Missing.err.end(), '\n'), 1) << Missing.err;
  EXPECT_TRUE(FilesBelow(Target.path()).empty());

  fs::create_directories(Intro.path() / "Other");
  // The unit is already in GeneralLevelScripts, and here it turns up under Other. The name differs
  // in case alone and still counts as the same unit. In the same folder it would be a replacement;
  // in another one it is a clash.
  test::WriteFileBytes(Intro.path() / "Other" / "level_afterloaded.qs", "unit Level_AfterLoaded;\n");
  const test::ToolResult Twice =
      test::RunTool("make_demo_map", {Scripts.path().string(), Target.path().string(), Intro.path().string()}, Scratch);
  EXPECT_EQ(Twice.exitCode, 1);
  EXPECT_NE(Twice.err.find("two source folders"), std::string::npos) << Twice.err;
  EXPECT_EQ(std::count(Twice.err.begin(), Twice.err.end(), '\n'), 1) << Twice.err;
  // The target is the one from the first failing run, so its emptiness covers both: neither run
  // wrote a file before it gave up.
  EXPECT_TRUE(FilesBelow(Target.path()).empty());
}

TEST(DemoMapContentTest, EditorTexturesHoldTheFiveIcons) {
  TLevel_TexturePoolEntry Pool;
  ASSERT_TRUE(Pool.OpenFile(test::ShippedPath("Data/Textures/EditorTextures.qtp")));
  EXPECT_EQ(Pool.PoolName, "EditorTextures");
  // The names are compared as a vector, so their order in the package is fixed along with their
  // number.
  EXPECT_EQ(Pool.TextureNames,
            (std::vector<std::string>{"positionmarker", "light", "lensflare", "soundermitter", "smokeengine"}));
}

TEST(DemoMapContentTest, DemoTexturesAreSixDistinctFlatColours) {
  TLevel_TexturePoolEntry Pool;
  ASSERT_TRUE(Pool.OpenFile(test::ShippedPath("Data/Textures/DemoTextures.qtp")));
  EXPECT_EQ(Pool.PoolName, "DemoTextures");
  EXPECT_EQ(Pool.TextureNames, (std::vector<std::string>{"WallA", "WallB", "Floor", "Ceiling", "Frame", "Glass"}));
  // Holds the first unit of each texture. Two textures of the same colour would fall together,
  // leaving five entries for six names.
  std::set<std::vector<uint8_t>> Colours;
  for (const std::string& Name : Pool.TextureNames) {
    SCOPED_TRACE(Name);
    Picture Texture;
    Pool.LoadPicture(Texture, Name);
    ASSERT_EQ(Texture.width, 64);
    ASSERT_EQ(Texture.height, 64);
    // The format decides how many bytes form one unit, so the comparison below works without
    // knowing the format. With a unit of 4 bytes it compares bytes 4 to 7, then 8 to 11 and so on
    // with bytes 0 to 3.
    const size_t Unit = FormatUnitBytes(Texture.format);
    const std::vector<uint8_t> First(Texture.pixels.begin(), Texture.pixels.begin() + static_cast<std::ptrdiff_t>(Unit));
    for (size_t Offset = 0; Offset < Texture.pixels.size(); Offset += Unit) {
      ASSERT_TRUE(std::equal(First.begin(), First.end(), Texture.pixels.begin() + static_cast<std::ptrdiff_t>(Offset)));
    }
    Colours.insert(First);
  }
  EXPECT_EQ(Colours.size(), Pool.TextureNames.size());
}

TEST(DemoMapContentTest, MapPackageHoldsExactlyTheEntriesOfAMap) {
  test::TempDir Scratch;
  // The entries are listed by the separate qpack tool, so the check does not go through the map
  // loading code.
  const test::ToolResult Listing = test::RunTool("qpack", {"list", test::ShippedPath("Data/Maps/DemoMap.qMp")}, Scratch);
  ASSERT_EQ(Listing.exitCode, 0) << Listing.err;
  std::set<std::string> Files;
  std::istringstream Lines(Listing.out);
  // The entry name is the text before the first tab. For a line without one, find returns npos and
  // substr keeps the whole line.
  for (std::string Line; std::getline(Lines, Line);) Files.insert(Line.substr(0, Line.find('\t')));
  // Equal sets mean that a missing entry fails as well as an extra one. The order of the entries
  // in the package is not checked.
  EXPECT_EQ(Files, (std::set<std::string>{"mapinfo\\DATA", "mapdata\\DATA", "LIGHTMAPS\\RoomA\\DATA",
                                          "LIGHTMAPS\\RoomB\\DATA", "pathnodes\\DATA", "pathnodes\\Table",
                                          "portals\\DATA", "scripttree\\DATA", "levelpreview\\DATA",
                                          "ingamemenus\\DATA"}));
}

}  // namespace
}  // namespace qorvex
