/*
 * Checks how a shader list is filled from packages and searched. Entry makes the bytes of one
 * shader, ShaderPackageBytes joins them into a package and LoadFromStream reads that back, so most
 * tests exercise writer and reader together; Names then reduces the list to something that can be
 * compared. Damaged entries, unreadable files and oversized sources are tried beside good ones.
 * The last test goes through process start-up and checks that the global list is where surfaces
 * look for their shaders.
 */
#include "engine/shader_list.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/memory_stream.h"
#include "core/param_strings.h"
#include "core/stream_reader.h"
#include "core/texture_engine.h"
#include "engine/shader_package_writer.h"
#include "sound/playlist_manager.h"
#include "sound/playlist_manager_pool.h"
#include "support/allocation_tracker.h"
#include "support/temp_dir.h"

namespace qorvex {
namespace {

using Lines = std::vector<std::string>;

// The default sources are not empty, so PackageCases can tell an entry that was left out from one
// that was read and merely lost its name.
std::string Entry(const std::string& name, const std::string& vertex = "void main() {}",
                  const std::string& fragment = "void main() {}") {
  return ShaderEntryBytes({name, vertex, fragment});
}

// The package stream ends with this function, so the tests look at the list after its source is
// gone.
TEngine_ShaderList LoadedList(const std::vector<TShaderPackageFile>& files) {
  TEngine_ShaderList list;
  TMemoryStream package(ShaderPackageBytes(files));
  list.LoadFromStream(package);
  return list;
}

// The names of the list's shaders, in order.
Lines Names(const TEngine_ShaderList& list) {
  Lines names;
  for (int i = 0; i < list.Count(); ++i) names.push_back(list.GetShader(i)->Name);
  return names;
}

TEST(ShaderListTest, EmptyListFindsNothing) {
  const TEngine_ShaderList list;
  EXPECT_EQ(list.Count(), 0);
  EXPECT_EQ(list.FindShader("Water"), nullptr);
  EXPECT_EQ(list.FindShader(""), nullptr);
}

TEST(ShaderListTest, EntriesLoadInFolderOrderWithTheirSourcesAsLines) {
  // The files are named b and a, yet Water is expected before Glass: the order is the package's
  // own, not sorted, and the name comes from the entry's bytes rather than the file name. Water's
  // source mixes three kinds of break and ends in one, which adds no fifth line.
  const TEngine_ShaderList list = LoadedList({{"b", Entry("Water", "line 1\r\nline 2\rline 3\nline 4\n", "x")},
                                              {"a", Entry("Glass", "", "one\r\n\r\ntwo")}});
  ASSERT_EQ(Names(list), (Lines{"Water", "Glass"}));
  const TEngine_Shader& water = *list.GetShader(0);
  EXPECT_EQ(water.VertexSource, (Lines{"line 1", "line 2", "line 3", "line 4"}));
  EXPECT_EQ(water.FragmentSource, (Lines{"x"}));
  const TEngine_Shader& glass = *list.GetShader(1);
  EXPECT_TRUE(glass.VertexSource.empty());
  EXPECT_EQ(glass.FragmentSource, (Lines{"one", "", "two"}));
  // Loading only stores the sources. Program stays 0, OpenGL's value for no program, so no context
  // is needed here.
  EXPECT_EQ(water.Program, 0u);
  // Owner is followed after LoadedList has returned the list by value, so it must still lead to a
  // shader of this name.
  EXPECT_EQ(water.Variables->Owner.Name, "Water");
}

TEST(ShaderListTest, SourceLinesSplitAtEveryKindOfLineBreak) {
  // A break ends a line and does not begin one: "a\n" is one line, a lone "\r\n" is one empty line
  // and "" is none. "a\n\r\nb" holds two breaks, since \r\n counts as one, and so has a single
  // empty line in the middle; "a\r\rb" gives the same because two \r are no pair.
  const struct {
    std::string text;
    Lines lines;
  } cases[] = {{"", {}},           {"a", {"a"}},          {"a\n", {"a"}},           {"a\r\n", {"a"}},
               {"a\r", {"a"}},     {"a\n\nb", {"a", "", "b"}}, {"a\n\r\nb", {"a", "", "b"}}, {"\r\n", {""}},
               {"a\r\rb", {"a", "", "b"}}};
  for (const auto& c : cases) EXPECT_EQ(SplitSourceLines(c.text), c.lines) << c.text;
}

// Broken entries still add a shader each, nameless and empty, in their place.
TEST(ShaderListTest, PackageCases) {
  std::string shortCount;  // a name whose count runs past the end
  {
    TMemoryStream bytes;
    TStreamWriter writer(bytes);
    writer.WriteInt32(1);
    writer.WriteString("Cut");
    // The count stands where the vertex source should begin, with only the bytes written for "ab"
    // behind it. The name before it is whole and must survive.
    writer.WriteInt32(1000);
    writer.WriteString16("ab");
    // Copied out because the stream ends with this block.
    shortCount = std::string(bytes.Bytes());
  }
  std::string version2 = Entry("Future");
  // Only the version at the start changes and the rest of the entry stays whole, so an empty name
  // shows that the reader stopped at the version.
  version2[0] = 2;
  // The checks after the loop pick cases 0, 1 and 4 by index, so new cases belong at the end.
  const struct {
    const char* what;
    std::vector<TShaderPackageFile> files;
    Lines names;
  } cases[] = {
      {"same name twice", {{"1", Entry("Twin", "first")}, {"2", Entry("Twin", "second")}}, {"Twin", "Twin"}},
      {"version 2", {{"1", version2}, {"2", Entry("Next")}}, {"", "Next"}},
      {"shorter than four bytes", {{"1", std::string("\x01\x00\x00", 3)}, {"2", Entry("Next")}}, {"", "Next"}},
      {"empty entry", {{"1", ""}}, {""}},
      {"string count beyond the end", {{"1", shortCount}}, {"Cut"}},
      {"no name but sources", {{"1", Entry("", "void main() {}")}}, {""}},
      {"no shader folder", {}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const TEngine_ShaderList list = LoadedList(c.files);
    EXPECT_EQ(Names(list), c.names);
    for (int i = 0; i < list.Count(); ++i) {
      const TEngine_Shader& shader = *list.GetShader(i);
      // An empty name goes with empty sources even where the entry carries both, as in "no name
      // but sources".
      if (shader.Name.empty()) {
        EXPECT_TRUE(shader.VertexSource.empty() && shader.FragmentSource.empty());
      }
    }
  }
  // The first of two equal names is found.
  const TEngine_ShaderList twins = LoadedList(cases[0].files);
  EXPECT_EQ(twins.FindShader("Twin"), twins.GetShader(0));
  EXPECT_EQ(twins.FindShader("Twin")->VertexSource, Lines{"first"});
  // A nameless shader is found by no non-empty name.
  const TEngine_ShaderList broken = LoadedList(cases[1].files);
  EXPECT_EQ(broken.FindShader("Future"), nullptr);
  // The broken entry keeps index 0, so the good one behind it does not move up.
  EXPECT_EQ(broken.IndexOfName("Next"), 1);
  // Both strings after a count past the end read as empty.
  const TEngine_ShaderList cut = LoadedList(cases[4].files);
  EXPECT_TRUE(cut.GetShader(0)->VertexSource.empty());
  EXPECT_TRUE(cut.GetShader(0)->FragmentSource.empty());
}

TEST(ShaderListTest, LookUpsAreExactAndCaseSensitive) {
  const TEngine_ShaderList list = LoadedList({{"1", Entry("Water")}, {"2", Entry("water")}});
  EXPECT_EQ(list.IndexOfName("Water"), 0);
  // A look-up that ignored case would answer 0 here, and one that matched prefixes would find
  // "Wate".
  EXPECT_EQ(list.IndexOfName("water"), 1);
  EXPECT_EQ(list.IndexOfName("WATER"), -1);
  EXPECT_EQ(list.IndexOfName("Wate"), -1);
  EXPECT_EQ(list.FindShader("WATER"), nullptr);
  // IndexOfName's -1 for a miss can be handed straight to GetShader, which answers null for it as
  // it does for the index one past the end.
  EXPECT_EQ(list.GetShader(-1), nullptr);
  EXPECT_EQ(list.GetShader(2), nullptr);
  EXPECT_NE(list.GetShader(1), nullptr);
}

TEST(ShaderListTest, LoadFromStreamReplacesTheListAndBytesThatAreNoPackageEmptyIt) {
  TEngine_ShaderList list;
  TMemoryStream first(ShaderPackageBytes({{"1", Entry("Old")}, {"2", Entry("Older")}}));
  list.LoadFromStream(first);
  TMemoryStream second(ShaderPackageBytes({{"1", Entry("New")}}));
  list.LoadFromStream(second);
  // Two old shaders and one new one: appending would give three names, and overwriting in place
  // would leave "Older" behind.
  EXPECT_EQ(Names(list), Lines{"New"});
  // Bytes that can be read but are no package empty the list, whereas a path that cannot be read
  // leaves it as it was, as the next test shows.
  TMemoryStream garbage(std::string("not a package at all"));
  list.LoadFromStream(garbage);
  EXPECT_EQ(list.Count(), 0);
}

TEST(ShaderListTest, LoadFromFileReadsTheSystemPathAndKeepsTheListWhenTheFileCannotBeRead) {
  test::TempDir dir;
  std::filesystem::create_directory(dir.path() / "Data");
  // The last separator is a backslash both here and in the load below, so both calls must resolve
  // it to the same file.
  SaveShaderPackage((dir.path() / "Data").string() + "\\Shaders.qSh", {{"Lava", "v", "f"}, {"Ice", "v", "f"}});
  TEngine_ShaderList list;
  list.LoadFromFile((dir.path() / "Data").string() + "\\Shaders.qSh");
  ASSERT_EQ(Names(list), (Lines{"Lava", "Ice"}));
  // One path names nothing and the other names a directory.
  for (const std::string& unreadable : {dir.file("missing.qSh"), (dir.path() / "Data").string()}) {
    list.LoadFromFile(unreadable);
    EXPECT_EQ(Names(list), (Lines{"Lava", "Ice"})) << unreadable;
  }
}

TEST(ShaderListTest, SavingTwoShadersOfOneNameIsRefused) {
  test::TempDir dir;
  // ShaderPackageBytes accepts equal shader names under different file names, as PackageCases
  // shows, but SaveShaderPackage does not, and its refusal must leave no file behind.
  EXPECT_THROW(SaveShaderPackage(dir.file("Shaders.qSh"), {{"A", "", ""}, {"A", "", ""}}), EStreamError);
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "Shaders.qSh"));
}

// A compressed entry that claims more than the limit is refused before anything that size is
// allocated, and reads as an empty shader.
TEST(ShaderListTest, AnEntryAboveTheExtractLimitReadsAsAnEmptyShader) {
  // The source alone is one byte over the limit. A run of spaces compresses to a small part of its
  // length, so the stored entry is far smaller than the size it claims.
  const std::string huge(static_cast<size_t>(kShaderEntryExtractLimit) + 1, ' ');
  TMemoryStream package(ShaderPackageBytes({{"1", Entry("Huge", huge)}, {"2", Entry("Small")}}));
  TEngine_ShaderList list;
  {
    // Tracking starts once the huge string and the package exist, so only the loading is measured.
    // The bound of 1 MiB is for the largest single allocation, not for the sum.
    test::AllocationTracker tracker;
    list.LoadFromStream(package);
    EXPECT_LT(tracker.largest(), size_t{1} << 20);
  }
  EXPECT_EQ(Names(list), (Lines{"", "Small"}));
}

// The viewer's start-up with every factory that exists so far; the script manager is a
// stand-in here.
TEST(ShaderListTest, ViewerStartUpCreatesAndFreesTheSingletons) {
  TProcessStartup startup;
  InstallShaderListFactory(startup);
  InstallPlaylistFactories(startup);
  bool scriptManager = false;
  // The first function runs in Start and the second in End, so the flag shows that both were
  // called.
  startup.SetFactory(TProcessSingleton::ScriptManager,
                     {[&scriptManager] { scriptManager = true; },
                      [&scriptManager] { scriptManager = false; }});
  startup.Start(TProgramKind::Viewer);
  EXPECT_NE(ParamStrings, nullptr);
  EXPECT_NE(ShaderList, nullptr);
  EXPECT_NE(GlobalTextures, nullptr);
  EXPECT_NE(PlaylistPool, nullptr);
  EXPECT_TRUE(scriptManager);
  // The list is the level's shader source: a shader it holds is what surfaces find by name.
  EXPECT_EQ(SurfaceShaderSource(), ShaderList.get());
  TEngine_Shader* water = ShaderList->Add();
  // The name is set after Add and is still found, so the look-up compares the names as they are at
  // the time of the search.
  water->Name = "Water";
  EXPECT_EQ(SurfaceShaderSource()->FindShader("Water"), water);
  EXPECT_EQ(SurfaceShaderSource()->FindShader("Lava"), nullptr);
  startup.End();
  EXPECT_EQ(ParamStrings, nullptr);
  EXPECT_EQ(ShaderList, nullptr);
  // End has to clear the source along with the list, or surfaces would keep a pointer to a freed
  // object.
  EXPECT_EQ(SurfaceShaderSource(), nullptr);
  EXPECT_EQ(GlobalTextures, nullptr);
  EXPECT_EQ(GameMusicPlaylists, nullptr);
  EXPECT_FALSE(scriptManager);
}

}  // namespace
}  // namespace qorvex
