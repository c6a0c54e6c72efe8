#pragma once
// Runs one of our programs from build/bin as a person would, capturing its exit code and
// both output streams through files in a scratch folder.
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace qorvex::test {

struct ToolResult {
  int exitCode;  // -1 when the program did not exit normally
  std::string out;
  std::string err;
};

// The program's path: $QORVEX_BIN_DIR (set by ctest), else bin/ beside the test's folder.
std::string ToolPath(const std::string& program);
// A file the build puts beside the programs, e.g. "Data/Maps/DemoMap.qMp".
std::string ShippedPath(const std::string& relative);
// Runs program with args (each quoted for the shell); scratch holds the captured streams.
ToolResult RunTool(const std::string& program, const std::vector<std::string>& args, const TempDir& scratch);

}  // namespace qorvex::test
