/*
 * Starts a built program either through the shell, blocking to its end, or with posix_spawn as a
 * background child, and collects its output from two files in the scratch folder. For a background
 * child, pid_ is positive until the child is reaped; status_ then holds its wait status. Ended is
 * the polling step the waits share. Runs that use the same scratch folder overwrite each other's
 * output files.
 */
#include "support/tool_run.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace qorvex::test {

std::string ToolPath(const std::string& program) {
  const char* bin = std::getenv("QORVEX_BIN_DIR");
  if (bin && *bin) return std::string(bin) + "/" + program;
  // Without the variable, the test's own executable gives the place: /b/tests/t leads to
  // /b/bin/program.
  return (std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path() / "bin" / program).string();
}

std::string ShippedPath(const std::string& relative) {
  // ToolPath("") ends in a slash, so parent_path() strips only that and leaves the program folder
  // itself.
  return (std::filesystem::path(ToolPath("")).parent_path() / relative).string();
}

ToolResult RunTool(const std::string& program, const std::vector<std::string>& args, const TempDir& scratch) {
  // Single quotes pass spaces and $ through the shell unchanged, so an argument may not hold a
  // single quote itself.
  std::string command = "'" + ToolPath(program) + "'";
  for (const auto& arg : args) command += " '" + arg + "'";
  command += " >'" + scratch.file("out") + "' 2>'" + scratch.file("err") + "'";
  const int status = std::system(command.c_str());
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadFileBytes(scratch.path() / "out"),
          ReadFileBytes(scratch.path() / "err")};
}

RunningTool::RunningTool(const std::string& program, const std::vector<std::string>& args,
                         const ToolEnvironment& environment, const TempDir& scratch)
    : scratch_(scratch) {
  // A map, so that a variable given by the test replaces the inherited one instead of standing
  // beside it.
  std::map<std::string, std::string> variables;
  for (char** entry = environ; *entry; ++entry) {
    const std::string text = *entry;
    const size_t equals = text.find('=');
    if (equals != std::string::npos) variables[text.substr(0, equals)] = text.substr(equals + 1);
  }
  for (const auto& [name, value] : environment) {
    if (value)
      variables[name] = *value;
    else
      variables.erase(name);
  }
  // The pointers in envp lead into these strings, so the vector must be complete before the first
  // one is taken; growing it later could move the texts.
  std::vector<std::string> envTexts;
  for (const auto& [name, value] : variables) envTexts.push_back(name + "=" + value);
  std::vector<char*> envp;
  for (std::string& text : envTexts) envp.push_back(text.data());
  // The null pointer marks the end of the array for posix_spawn, as it does for argv below.
  envp.push_back(nullptr);

  const std::string path = ToolPath(program);
  std::vector<std::string> argTexts{path};
  argTexts.insert(argTexts.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& text : argTexts) argv.push_back(text.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, scratch.file("out").c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, scratch.file("err").c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  const int error = posix_spawn(&pid_, path.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  // A constructor that throws runs no destructor, and here there is no child to reap.
  if (error != 0) throw std::runtime_error("cannot start " + path);
}

RunningTool::~RunningTool() {
  // Ended() reaps a child that has already exited, so the kill below is for one that has not been
  // reaped.
  if (pid_ > 0 && !Ended()) {
    kill(pid_, SIGKILL);
    waitpid(pid_, &status_, 0);
  }
}

bool RunningTool::Ended() {
  if (pid_ <= 0) return true;
  if (waitpid(pid_, &status_, WNOHANG) != pid_) return false;
  // Once reaped, the system may give the same pid to another process, so it must not be signalled
  // or waited for again.
  pid_ = -1;
  return true;
}

bool RunningTool::WaitForLine(const std::string& line, std::chrono::milliseconds limit) {
  // A line break on both sides makes it a whole line: "ready" matches neither "not ready" nor a
  // line still being written.
  return WaitForText("\n" + line + "\n", limit);
}

bool RunningTool::WaitForText(const std::string& text, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (true) {
    // A line break in front, so that a line looked for matches the first line too.
    const std::string out = "\n" + ReadFileBytes(scratch_.path() / "out");
    if (out.find(text) != std::string::npos) return true;
    if (Ended() || std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

ToolResult RunningTool::Wait(std::chrono::milliseconds limit) {
  bool exited = true;
  const auto deadline = std::chrono::steady_clock::now() + limit;
  // Ended() is asked before the clock, so even a limit of 0 collects a child that has already
  // exited.
  while (!Ended() && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  if (pid_ > 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, &status_, 0);
    pid_ = -1;
    // The child may have exited normally just before the signal; the flag still turns a missed
    // limit into -1.
    exited = false;
  }
  return {exited && WIFEXITED(status_) ? WEXITSTATUS(status_) : -1,
          ReadFileBytes(scratch_.path() / "out"), ReadFileBytes(scratch_.path() / "err")};
}

void RunningTool::Terminate() {
  if (pid_ > 0) kill(pid_, SIGTERM);
}

ToolResult RunningTool::Stop(std::chrono::milliseconds limit) {
  Terminate();
  return Wait(limit);
}

}  // namespace qorvex::test
