// qorscript FILE.qsc [--seed N]: compiles the script unit in FILE and runs its main
// block. Used units that are neither System nor registered are the files
// <name>.qsc next to FILE, found without regard to letter case. The unit "Console"
// offers WriteLn(s), which writes s and a line end to standard output.
//
// Exit codes: 0 after a clean run; 1 when the unit did not compile (every compiler
// message goes to standard error as "<unit>(<line>): <text>") or cannot be read;
// 2 after a run-time error, whose text goes to standard error. A message raised before a
// unit's header gave its name shows the name it was asked by (the main unit: the file's name
// without extension) as <unit>.
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>

#include "core/random_generator.h"
#include "platform/text_encoding.h"
#include "script/parser.h"
#include "script/runtime.h"
#include "script/unit_registry.h"

namespace qorvex {
namespace {

constexpr const char* kConsoleSource = "unit Console; procedure WriteLn(s: string); external; begin end.";

void ConsoleWriteLn(TScriptHostCall& call) {
  const std::string& text = call.Arg(0).String();
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fputc('\n', stdout);
}

constexpr TScriptHostRoutine kConsoleRoutines[] = {{"WriteLn", ConsoleWriteLn}};

bool RegisterConsole(const TUnitRegisterTarget& target, const std::string& unitName, bool runMode) {
  if (runMode) return target.RunTime != nullptr && BindUnitRoutines(*target.RunTime, "Console", kConsoleRoutines);
  if (target.Parser == nullptr || !target.Parser->Reader.SameName(unitName, "Console")) return false;
  for (const TScriptHostRoutine& routine : kConsoleRoutines) target.Parser->SetExternalProc(routine.Proc, routine.Name);
  return true;
}

std::optional<std::string> ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The file <name>.qsc in folder, its name compared without regard to case.
bool FindUnitFile(const std::filesystem::path& folder, const std::string& name, std::string& source) {
  const std::string wanted = LowerCase1252(name + ".qsc");
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    if (LowerCase1252(entry.path().filename().string()) != wanted || !entry.is_regular_file(error)) continue;
    if (auto text = ReadFile(entry.path())) {
      source = std::move(*text);
      return true;
    }
  }
  return false;
}

std::optional<std::uint32_t> ParseSeed(std::string_view text) {
  std::int64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || value < INT32_MIN || value > UINT32_MAX)
    return std::nullopt;
  return static_cast<std::uint32_t>(value);
}

int Usage() {
  std::cerr << "usage: qorscript FILE.qsc [--seed N]\n";
  return 1;
}

int Run(int argc, char** argv) {
  std::optional<std::filesystem::path> file;
  std::optional<std::uint32_t> seed;
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (argument == "--seed") {
      if (++i >= argc || !(seed = ParseSeed(argv[i]))) return Usage();
    } else if (!file) {
      file = argument;
    } else {
      return Usage();
    }
  }
  if (!file) return Usage();
  const std::optional<std::string> source = ReadFile(*file);
  if (!source) {
    std::cerr << "qorscript: cannot read " << file->string() << "\n";
    return 1;
  }

  RegisterScriptUnit("Console", RegisterConsole, kConsoleSource);
  const std::filesystem::path folder = file->has_parent_path() ? file->parent_path() : ".";
  TQorScript_Parser parser;
  parser.OnGetUnitSource = [&folder](TQorScript_Parser&, const std::string& name, std::string& text) {
    return FindUnitFile(folder, name, text);
  };
  // A message raised before a header named its unit names the unit asked for: the used
  // unit's name, or the main file's name without extension.
  const std::string fileUnit = file->stem().string();
  parser.OnMessage = [&fileUnit](TQorScript_Parser& sender, int, const std::string& text, const std::string& unit,
                                 std::int32_t line, std::int32_t) {
    const std::string& shown =
        !unit.empty() ? unit : !sender.ExpectedUnitName.empty() ? sender.ExpectedUnitName : fileUnit;
    std::cerr << shown << "(" << line << "): " << text << "\n";
  };
  parser.SetSource(*source);
  if (!parser.Compile()) return 1;

  TQorScript_RunTime runtime;
  runtime.Reset(true);
  runtime.AssignProgram(parser.Code);
  std::optional<std::string> failure;
  runtime.OnRuntimeError = [&failure](TQorScript_RunTime&, std::int32_t, const std::string& text) {
    if (!failure) failure = text;
  };
  if (seed) RandomGenerator.SetSeed(*seed);
  runtime.Run();
  std::fflush(stdout);
  if (failure) {
    std::cerr << *failure << "\n";
    return 2;
  }
  return 0;
}

}  // namespace
}  // namespace qorvex

int main(int argc, char** argv) { return qorvex::Run(argc, argv); }
