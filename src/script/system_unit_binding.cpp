/*
 * Lets script calls reach the routines of system_routines.h through plain function pointers. A
 * call enters a RunSystemRoutine instance, which wraps it in a TSystemHostCall and runs the table
 * entry of the same index; the wrapper converts arguments and results. The last two functions give
 * a shorter path, from a routine pointer to a small number and from that number straight to a
 * float result.
 */
#include "script/system_unit_binding.h"

#include <array>
#include <utility>

#include "script/system_routines.h"

namespace qorvex {

namespace {

// Reads and writes cells with the widths of the declared types: integer reads keep the low
// bits of whatever number the value holds, float reads widen it.
class TSystemHostCall final : public system_unit::TSystemRoutineCall {
 public:
  explicit TSystemHostCall(TScriptHostCall& Call) : Call_(Call) {}

  uint8_t Byte(int Index) override { return static_cast<uint8_t>(Call_.Arg(Index).Integer()); }
  uint16_t Word(int Index) override { return static_cast<uint16_t>(Call_.Arg(Index).Integer()); }
  int32_t Integer(int Index) override {
    // Keeps the low 32 bits, then reads them as signed: 4294967295 arrives as -1.
    return static_cast<int32_t>(static_cast<uint32_t>(Call_.Arg(Index).Integer()));
  }
  float Single(int Index) override { return static_cast<float>(Call_.Arg(Index).Float()); }
  const std::string& String(int Index) override { return Call_.Arg(Index).String(); }

  void SetWord(int Index, uint16_t Value) override { Call_.Arg(Index).SetInteger(Value); }
  void SetSingle(int Index, float Value) override { Call_.Arg(Index).SetFloat(Value); }
  std::string& VarString(int Index) override { return Call_.Arg(Index).VarString(); }

  void SetResultByte(uint8_t Value) override { Call_.Result().SetInteger(Value); }
  void SetResultInteger(int32_t Value) override { Call_.Result().SetInteger(Value); }
  void SetResultSingle(float Value) override { Call_.Result().SetFloat(Value); }
  void SetResultString(std::string Value) override { Call_.Result().SetString(Value); }

 private:
  TScriptHostCall& Call_;
};

// Host routines are plain function pointers, so each table entry gets its own instance.
template <size_t Index>
void RunSystemRoutine(TScriptHostCall& Call) {
  TSystemHostCall Cells(Call);
  system_unit::SystemRoutines()[Index].Run(Cells);
}

// Name and function come from the same index in one expansion, so they cannot get out of step.
template <size_t... Indices>
std::array<TScriptHostRoutine, sizeof...(Indices)> MakeTable(std::index_sequence<Indices...>) {
  return {{{system_unit::SystemRoutines()[Indices].Name, &RunSystemRoutine<Indices>}...}};
}

}  // namespace

std::span<const TScriptHostRoutine> SystemUnitHostRoutines() {
  // Built on the first call and kept until the program ends, so the returned span stays valid.
  static const auto Table =
      MakeTable(std::make_index_sequence<system_unit::kSystemRoutineCount>());
  return Table;
}

static_assert(system_unit::kSystemRoutineCount < 255, "numbers fit in a step's byte");

// Each table entry has its own RunSystemRoutine instance, so the address identifies the index.
// Index 30 gives number 31, which leaves 0 free for no match or no Single function.
uint8_t SystemSingleFunctionNumber(TScriptHostProc Routine) {
  const std::span<const TScriptHostRoutine> Table = SystemUnitHostRoutines();
  for (size_t Index = 0; Index < Table.size(); ++Index) {
    if (Table[Index].Proc == Routine && system_unit::SystemRoutines()[Index].Single != nullptr) {
      return static_cast<uint8_t>(Index + 1);
    }
  }
  return 0;
}

// Number must be a nonzero answer of SystemSingleFunctionNumber, which ensures an entry whose
// Single is set.
float SystemSingleFunction(uint8_t Number, float X) {
  return system_unit::SystemRoutines()[Number - 1u].Single(X);
}

}  // namespace qorvex
