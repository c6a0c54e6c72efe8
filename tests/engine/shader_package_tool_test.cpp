// The shader package that the build packs from data/Shaders, and the packing tool itself.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "engine/shader_list.h"
#include "platform/disk_path.h"
#include "support/temp_dir.h"
#include "support/tool_run.h"

namespace qorvex {
namespace {

using Lines = std::vector<std::string>;

// An unset variable gives an empty path, which the tests take as the sign to skip. The null from
// getenv must not reach the path constructor.
std::filesystem::path BinDir() {
  const char* dir = std::getenv("QORVEX_BIN_DIR");
  return dir == nullptr ? std::filesystem::path() : std::filesystem::path(dir);
}

// The first column of "qpack list": one package path per file.
Lines ListedPaths(const std::string& listing) {
  Lines paths;
  std::istringstream lines(listing);
  // Without a tab, find returns npos and substr keeps the whole line.
  for (std::string line; std::getline(lines, line);) paths.push_back(line.substr(0, line.find('\t')));
  return paths;
}

TEST(ShaderPackageToolTest, TheShippedPackageHoldsOneFilePerShaderInTheShaderFolder) {
  if (BinDir().empty()) GTEST_SKIP() << "QORVEX_BIN_DIR is not set (run through ctest)";
  const std::filesystem::path package = BinDir() / "Data" / "Shaders" / "Shaders.qSh";
  TEngine_ShaderList list;
  list.LoadFromFile(SystemPath(package));
  ASSERT_GT(list.Count(), 0) << package;
  EXPECT_GE(list.IndexOfName("Surface_Basic"), 0);
  test::TempDir scratch;
  const test::ToolResult listed = test::RunTool("qpack", {"list", package.string()}, scratch);
  ASSERT_EQ(listed.exitCode, 0) << listed.err;
  Lines expected;
  // Each shader's name is also its file name in the package, and both sides are compared in order,
  // so an extra, missing or misplaced file fails the test.
  for (int i = 0; i < list.Count(); ++i) expected.push_back("Shaders\\" + list.GetShader(i)->Name);
  EXPECT_EQ(ListedPaths(listed.out), expected);
}

TEST(ShaderPackageToolTest, ToolPacksPairsInNameOrderAndRefusesAHalfPair) {
  if (BinDir().empty()) GTEST_SKIP() << "QORVEX_BIN_DIR is not set (run through ctest)";
  test::TempDir dir;
  const std::filesystem::path source = dir.path() / "src";
  std::filesystem::create_directories(source);
  test::WriteFileBytes(source / "Water.vert", "water vertex\n");
  test::WriteFileBytes(source / "Water.frag", "water\r\nfragment");
  test::WriteFileBytes(source / "Glass.vert", "glass vertex");
  test::WriteFileBytes(source / "Glass.frag", "glass fragment");
  // Neither half of a pair, so it must be passed over without adding a shader or causing a
  // refusal.
  test::WriteFileBytes(source / "notes.txt", "not a shader");
  // The folder "packed" does not exist yet; the tool has to create it.
  const std::filesystem::path package = dir.path() / "packed" / "Shaders.qSh";
  test::ToolResult packed = test::RunTool("pack_shaders", {source.string(), package.string()}, dir);
  ASSERT_EQ(packed.exitCode, 0) << packed.err;
  TEngine_ShaderList list;
  list.LoadFromFile(SystemPath(package));
  ASSERT_EQ(list.Count(), 2);
  // Water's files were written first, so Glass in front shows the sorting by name.
  EXPECT_EQ(list.GetShader(0)->Name, "Glass");
  EXPECT_EQ(list.GetShader(1)->Name, "Water");
  EXPECT_EQ(list.GetShader(1)->VertexSource, Lines{"water vertex"});
  EXPECT_EQ(list.GetShader(1)->FragmentSource, (Lines{"water", "fragment"}));

  // The two good pairs are still in the folder, so one lone half is enough to fail the whole run.
  // The output goes to a new path, where the package from the first run cannot be mistaken for a
  // result.
  test::WriteFileBytes(source / "Lonely.frag", "no vertex shader");
  packed = test::RunTool("pack_shaders", {source.string(), (dir.path() / "other.qSh").string()}, dir);
  EXPECT_EQ(packed.exitCode, 1);
  EXPECT_NE(packed.err.find("Lonely.frag"), std::string::npos) << packed.err;
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "other.qSh"));
}

}  // namespace
}  // namespace qorvex
