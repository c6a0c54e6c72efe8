// Compiles script units in memory for the compiler tests: collects the messages and
// cuts the program into the unit's own routines and main block, with code numbers
// and global slots rebased so that they do not depend on what System declares: as if
// the unit's code started at 0 and System had no globals.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "script/instruction.h"
#include "script/parser.h"

namespace qorvex::test {

struct CompilerMessage {
  int kind;
  std::string text;
  std::string unitName;
  int line;
  bool operator==(const CompilerMessage&) const = default;
};

struct Compiled {
  bool ok = false;
  std::vector<CompilerMessage> messages;
  std::vector<TQorScript_Instruction> program;  // the whole program, as compiled
  std::vector<TQorScript_Instruction> routines;  // the unit's routines and stubs, rebased
  std::vector<TQorScript_Instruction> main;      // main block after global creation, rebased
  std::vector<std::string> strings;
  std::int32_t globals = 0;        // the program's global slots beyond System's
  std::int32_t systemGlobals = 0;  // System's global slots, first in the program
};

// Units by name; a name not in the map is not found. Unit texts end lines with CR.
Compiled CompileScript(const std::string& source, const std::map<std::string, std::string>& units = {});

// Shorthand for expected instructions.
TQorScript_Instruction I(std::uint8_t opcode, std::uint8_t mode = 0, std::int32_t a = 0, std::int32_t b = 0);

std::string Describe(const std::vector<TQorScript_Instruction>& code);

}  // namespace qorvex::test
