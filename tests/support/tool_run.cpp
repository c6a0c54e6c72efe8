#include "support/tool_run.h"

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>

namespace qorvex::test {

std::string ToolPath(const std::string& program) {
  const char* bin = std::getenv("QORVEX_BIN_DIR");
  if (bin && *bin) return std::string(bin) + "/" + program;
  return (std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path() / "bin" / program).string();
}

std::string ShippedPath(const std::string& relative) {
  return (std::filesystem::path(ToolPath("")).parent_path() / relative).string();
}

ToolResult RunTool(const std::string& program, const std::vector<std::string>& args, const TempDir& scratch) {
  std::string command = "'" + ToolPath(program) + "'";
  for (const auto& arg : args) command += " '" + arg + "'";
  command += " >'" + scratch.file("out") + "' 2>'" + scratch.file("err") + "'";
  const int status = std::system(command.c_str());
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadFileBytes(scratch.path() / "out"),
          ReadFileBytes(scratch.path() / "err")};
}

}  // namespace qorvex::test
