/*
 * Compiles a script with its used units and returns the messages, strings and raw program, plus
 * two rebased cuts of the code. CompileScript first has MeasureSystem find how much code and how
 * many globals System contributes, then compiles the script and uses those two numbers to locate
 * the unit's code and shift its operands. IsCodeAddress and IsGlobalAddress decide which operands
 * are shifted. After a failed compile both cuts stay empty.
 */
#include "compiler_fixture.h"

#include <sstream>

#include "platform/text_encoding.h"
#include "script/system_unit_source.h"
#include "script/value.h"

namespace qorvex::test {
namespace {

// What the System unit adds before the unit: its code size and its global count.
struct SystemShape {
  std::int32_t code = 0;
  std::int32_t globals = 0;
};

// Scans with SameText1252 because map::find would need exactly the same bytes. On a miss, source
// is left untouched.
bool FindUnit(const std::map<std::string, std::string>& units, const std::string& name, std::string& source) {
  for (const auto& [unitName, text] : units) {
    if (SameText1252(unitName, name)) {
      source = text;
      return true;
    }
  }
  return false;
}

SystemShape MeasureSystem() {
  TQorScript_Parser parser;
  parser.SetSource(std::string(SystemUnitSource()));
  parser.Compile();
  return {parser.Code.Count(), parser.CountGlobals(0)};
}

// A Pushs of a Cardinal with B 0 counts because a call pushes the index to return to. A Jump whose
// Mode, A and B are all 0 keeps its zero.
bool IsCodeAddress(const TQorScript_Instruction& instruction) {
  switch (instruction.Opcode) {
    case Opcode::Goto:
    case Opcode::Jumpc:
    case Opcode::Call:
      return true;
    case Opcode::Jump:
      return instruction.Mode != 0 || instruction.A != 0 || instruction.B != 0;
    case Opcode::Pushs:
      return instruction.Mode == ScriptType::Cardinal && instruction.B == 0;
    default:
      return false;
  }
}

// Mode 1 operands are global slots; mode 0 operands count from the stack top and must stay as they
// are.
bool IsGlobalAddress(const TQorScript_Instruction& instruction) {
  return instruction.Mode == 1 &&
         (instruction.Opcode == Opcode::Gvar || instruction.Opcode == Opcode::Svar || instruction.Opcode == Opcode::Moves);
}

}  // namespace

TQorScript_Instruction I(std::uint8_t opcode, std::uint8_t mode, std::int32_t a, std::int32_t b) {
  return TQorScript_Instruction{opcode, mode, a, b};
}

Compiled CompileScript(const std::string& source, const std::map<std::string, std::string>& units) {
  // Measured on the first call and shared by all later ones.
  static const SystemShape system = MeasureSystem();
  Compiled compiled;
  TQorScript_Parser parser;
  parser.OnMessage = [&compiled](TQorScript_Parser&, int kind, const std::string& text, const std::string& unit,
                                 std::int32_t line, std::int32_t) {
    compiled.messages.push_back({kind, text, unit, line});
  };
  parser.OnGetUnitSource = [&units](TQorScript_Parser&, const std::string& name, std::string& text) {
    return FindUnit(units, name, text);
  };
  parser.SetSource(source);
  compiled.ok = parser.Compile();
  compiled.systemGlobals = system.globals;
  compiled.globals = parser.CountGlobals(0) - system.globals;
  for (std::int32_t i = 0; i < parser.Code.Count(); ++i) compiled.program.push_back(*parser.Code.Get(i));
  for (std::int32_t i = 0; i < parser.Code.Strings.Count(); ++i) compiled.strings.push_back(*parser.Code.Strings.Get(i));
  if (!compiled.ok || compiled.program.empty()) return compiled;
  // At the top level the entry jump names the main block's first instruction.
  const std::int32_t mainStart = compiled.program[0].A;
  const std::int32_t unitStart = 1 + system.code;
  // Each global slot takes one creating instruction; the 1 skips the Lst after them.
  const std::int32_t statements = mainStart + system.globals + compiled.globals + 1;
  for (std::int32_t i = unitStart; i < static_cast<std::int32_t>(compiled.program.size()); ++i) {
    TQorScript_Instruction instruction = compiled.program[static_cast<std::size_t>(i)];
    // With 100 instructions and 3 globals in System, unitStart is 101: routine address 106 becomes
    // 5, and main-block address 130 becomes 26.
    if (IsCodeAddress(instruction)) {
      // Main-block addresses lie past the slots System's globals take there.
      instruction.A -= instruction.A >= mainStart ? unitStart + system.globals : unitStart;
    }
    if (IsGlobalAddress(instruction)) instruction.A -= system.globals;
    if (i < mainStart) {
      compiled.routines.push_back(instruction);
    } else if (i >= statements) {
      compiled.main.push_back(instruction);
    }
  }
  return compiled;
}

std::string Describe(const std::vector<TQorScript_Instruction>& code) {
  std::ostringstream out;
  for (std::size_t i = 0; i < code.size(); ++i)
    out << i << ": " << OpcodeName(code[i].Opcode) << " " << int(code[i].Mode) << ", " << code[i].A << ", "
        << code[i].B << "\n";
  return out.str();
}

}  // namespace qorvex::test
