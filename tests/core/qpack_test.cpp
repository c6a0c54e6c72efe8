// The qpack tool as people and scripts use it: its output lines, exit codes and messages.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>

#include "core/file_engine.h"
#include "support/package_fixture.h"
#include "support/temp_dir.h"
#include "support/tool_run.h"

namespace qorvex {
namespace {

namespace fs = std::filesystem;
using test::ReadFileBytes;
using test::SampleContent;
using test::TempDir;
using test::WriteFileBytes;

using test::ToolResult;

// Runs the qpack tool on packages and folder trees kept in dir. The tool's captured output goes to
// scratch, a separate folder, so a listing of dir shows only what the test and the tool put there.
class Qpack : public testing::Test {
 protected:
  ToolResult Run(const std::vector<std::string>& args) { return test::RunTool("qpack", args, scratch); }

  // A message on standard error is one line.
  static void ExpectOneLineError(const ToolResult& result) {
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_TRUE(result.out.empty());
    ASSERT_FALSE(result.err.empty());
    // The first line break must be the last character. The emptiness check has to come before: for
    // an empty string size() - 1 wraps round to npos, which is also what find returns, so the
    // comparison would pass.
    EXPECT_EQ(result.err.find('\n'), result.err.size() - 1) << result.err;
  }

  TempDir scratch;  // the tool's captured output
  TempDir dir;
};

TEST_F(Qpack, CreateListAndCatATree) {
  const fs::path tree = dir.path() / "tree";
  fs::create_directories(tree / "textures" / "Small");
  fs::create_directories(tree / "Maps");
  const std::string big = SampleContent(100000, 1);
  WriteFileBytes(tree / "b.txt", "bee");
  WriteFileBytes(tree / "B.txt", "upper bee");
  WriteFileBytes(tree / "empty", "");
  WriteFileBytes(tree / "textures" / "Image1", big);
  WriteFileBytes(tree / "textures" / "Small" / "icon", "icon");
  const std::string package = dir.file("out.qtp");

  ASSERT_EQ(Run({"create", package, tree.string()}).exitCode, 0);
  const ToolResult listed = Run({"list", package});
  ASSERT_EQ(listed.exitCode, 0) << listed.err;
  TFileEngine engine;
  ASSERT_TRUE(engine.OpenPackageFile(package));
  // The stored size depends on the compressor, so it is read back from the package instead of
  // being written into the expected text.
  const auto stored = [&](const std::string& folder, const std::string& name) {
    return std::to_string(engine.FindFolderByPath(folder)->FindFile(name)->StoredSize);
  };
  // Byte order: upper case before lower case; a folder's files before its sub-folders.
  EXPECT_EQ(listed.out, "B.txt\t9\t" + stored("", "B.txt") + "\t3\n" +
                            "b.txt\t3\t" + stored("", "b.txt") + "\t3\n" +
                            "empty\t0\t" + stored("", "empty") + "\t3\n" +
                            "textures\\Image1\t100000\t" + stored("textures", "Image1") + "\t3\n" +
                            "textures\\Small\\icon\t4\t" + stored("textures\\Small", "icon") + "\t3\n");
  EXPECT_NE(engine.FindFolderByPath("Maps"), nullptr);  // empty folders are kept
  // Maps holds no files and so has no line in the listing; only the opened package can show it. It
  // comes before textures because upper case sorts first in byte order.
  EXPECT_EQ(engine.RootFolder->Folders.GetEntry(0)->Name, "Maps");

  const ToolResult image = Run({"cat", package, "textures\\Image1"});
  EXPECT_EQ(image.exitCode, 0);
  EXPECT_EQ(image.out, big);
  EXPECT_EQ(Run({"cat", package, "B.txt"}).out, "upper bee");
  // A leading backslash is accepted and names the same entry as the path without it.
  EXPECT_EQ(Run({"cat", package, "\\textures\\Small\\icon"}).out, "icon");
  EXPECT_EQ(Run({"cat", package, "empty"}).exitCode, 0);
  // Nothing but the package was left beside it.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), {}), 2);
}

TEST_F(Qpack, CreateWithCodeStoresAsAsked) {
  const fs::path tree = dir.path() / "tree";
  fs::create_directories(tree);
  WriteFileBytes(tree / "data", SampleContent(5000, 2));
  for (const char* code : {"0", "1", "2", "3"}) {
    const std::string package = dir.file(std::string("p") + code);
    ASSERT_EQ(Run({"create", package, tree.string(), "--code", code}).exitCode, 0) << code;
    const ToolResult listed = Run({"list", package});
    // The prefix is ten characters long: 4 for the name, 4 for the size and 2 tabs. The stored
    // size after it varies with the code, so only this start and the last two characters, the code
    // digit and the line break, are compared.
    EXPECT_EQ(listed.out.substr(0, 10), "data\t5000\t");
    EXPECT_EQ(listed.out.substr(listed.out.size() - 2), std::string(code) + "\n");
    if (code[0] == '0') {
      // Code 0 keeps the bytes as they are, so the stored size equals the full size.
      EXPECT_EQ(listed.out, "data\t5000\t5000\t0\n");
    }
    EXPECT_EQ(Run({"cat", package, "data"}).out, SampleContent(5000, 2));
  }
}

TEST_F(Qpack, CreateRefusesWhatAPackageCannotHold) {
  const std::string package = dir.file("out.qtp");
  // A package already stands at the target path. Each refused create must leave its content
  // untouched, which is checked after every case.
  WriteFileBytes(package, "previous");
  struct Case {
    const char* name;
    void (*make)(const fs::path& tree);
  };
  const Case cases[] = {
      {"symlink", [](const fs::path& tree) { fs::create_symlink("a", tree / "link"); }},
      {"symlinkedFolder", [](const fs::path& tree) { fs::create_directory_symlink(".", tree / "sub" / "loop"); }},
      {"fifo", [](const fs::path& tree) { ASSERT_EQ(::mkfifo((tree / "pipe").c_str(), 0600), 0); }},
      {"backslash", [](const fs::path& tree) { WriteFileBytes(tree / "sub" / "a\\b", "x"); }},
  };
  for (const Case& item : cases) {
    SCOPED_TRACE(item.name);
    const fs::path tree = dir.path() / item.name;
    fs::create_directories(tree / "sub");
    // The symlink case points at this file, so that link resolves and is refused for being a link,
    // not for a missing target.
    WriteFileBytes(tree / "a", "file");
    item.make(tree);
    ExpectOneLineError(Run({"create", package, tree.string()}));
    EXPECT_EQ(ReadFileBytes(package), "previous");
  }
}

TEST_F(Qpack, WrongArgumentsMissingEntriesAndNonPackages) {
  const std::string package = dir.file("p.qtp");
  // The only file is sub\a, so the names "a", "sub\b" and "nosuch\a" below each miss it in a
  // different way: wrong folder, wrong file, unknown folder.
  WriteFileBytes(package, test::BuildPackage({{"sub", "a", "A", 3}}));
  WriteFileBytes(dir.path() / "text.txt", "plain text\n");
  // Each list must end in exit code 1 and one line of error. They cover missing, unknown and
  // surplus arguments, files that are no package, absent entries, sources that are no folder, a
  // code above 3, an option without its value and an unknown option.
  const std::vector<std::vector<std::string>> failing = {
      {},
      {"list"},
      {"unknown", package},
      {"list", package, "extra"},
      {"list", dir.file("text.txt")},
      {"list", dir.file("missing.qtp")},
      {"cat", package, "a"},
      {"cat", package, "sub\\b"},
      {"cat", package, "nosuch\\a"},
      {"cat", dir.file("text.txt"), "a"},
      {"create", dir.file("new.qtp"), dir.file("missing")},
      {"create", dir.file("new.qtp"), dir.file("text.txt")},
      {"create", dir.file("new.qtp"), dir.path().string(), "--code", "4"},
      {"create", dir.file("new.qtp"), dir.path().string(), "--code"},
      {"create", dir.file("new.qtp"), dir.path().string(), "--level", "3"},
  };
  for (const auto& args : failing) {
    SCOPED_TRACE(testing::PrintToString(args));
    ExpectOneLineError(Run(args));
  }
  // All the failing create calls name this target, so none of them may leave a file there.
  EXPECT_FALSE(fs::exists(dir.path() / "new.qtp"));
  // Reading the real entry shows that the package itself is good and that the failures above came
  // from the names.
  EXPECT_EQ(Run({"cat", package, "sub\\a"}).out, "A");
}

}  // namespace
}  // namespace qorvex
