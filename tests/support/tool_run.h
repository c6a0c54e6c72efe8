#pragma once
// Runs one of our programs from build/bin as a person would, capturing its exit code and
// both output streams through files in a scratch folder: to its end (RunTool), or in the
// background (RunningTool: extra environment, waiting for a line of its output with a time
// limit, stopping it with SIGTERM).
#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <utility>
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

// Variables to set; one without a value is removed.
using ToolEnvironment = std::vector<std::pair<std::string, std::optional<std::string>>>;

// A program started in the background with the test's environment changed by environment (later
// entries win). Its standard output and error go to files in scratch, which must outlive it.
// A program still running when the object goes is killed (SIGKILL) and reaped.
class RunningTool {
 public:
  RunningTool(const std::string& program, const std::vector<std::string>& args,
              const ToolEnvironment& environment, const TempDir& scratch);
  ~RunningTool();
  RunningTool(const RunningTool&) = delete;
  RunningTool& operator=(const RunningTool&) = delete;

  // Waits until a whole line of standard output equals line; false when the time limit passes
  // or the program ends first.
  bool WaitForLine(const std::string& line, std::chrono::milliseconds limit);
  // Waits until standard output contains text anywhere; false as WaitForLine.
  bool WaitForText(const std::string& text, std::chrono::milliseconds limit);
  // Waits for the end within limit (SIGKILL after it, exit code -1). The result holds both
  // streams as written.
  ToolResult Wait(std::chrono::milliseconds limit);
  // Sends SIGTERM and returns.
  void Terminate();
  // Terminate, then Wait.
  ToolResult Stop(std::chrono::milliseconds limit);

 private:
  // Reaps the child when it has ended; true once it has.
  bool Ended();

  const TempDir& scratch_;
  pid_t pid_ = -1;
  int status_ = 0;
};

}  // namespace qorvex::test
