// Loads arbitrary bytes as a compiled-code stream and runs what loads, with a step bound, a small
// string limit and a few host routines that exercise the checked argument object, twice: as the
// machine runs it and through its general path; the two runs must show the same.
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/memory_stream.h"
#include "core/script_object.h"
#include "core/stream.h"
#include "script/operators.h"
#include "script/runtime.h"
#include "script/unit_registry.h"

namespace qorvex::fuzz_target::script_stream {

namespace {

using namespace qorvex;

class TFuzzObject : public TScriptObject {
  QORVEX_SCRIPT_CLASS("TFuzzObject", nullptr)
};
// Never destroyed: it outlives the handle registry it is registered in.
TFuzzObject* const FuzzObject = new TFuzzObject;

// Reads its first argument by kind and stores something of the result's kind.
void Echo(TScriptHostCall& Call) {
  long double Number = 0;
  if (Call.Count() > 0) {
    const TScriptHostCell Arg = Call.Arg(0);
    if (IsNumericType(Arg.TypeCode())) Number = Arg.Float();
    if (Arg.TypeCode() == ScriptType::String) {
      Number = static_cast<long double>(Arg.String().size());
    }
    if (IsAddressType(Arg.TypeCode())) Arg.ObjectOrNilAs<TFuzzObject>();
  }
  if (!Call.HasResult()) return;
  const TScriptHostCell Result = Call.Result();
  if (Result.TypeCode() == ScriptType::String) {
    Result.SetString("echo");
  } else if (IsAddressType(Result.TypeCode())) {
    Result.SetObject(FuzzObject);
  } else {
    Result.SetFloat(Number);
  }
}

void Pause(TScriptHostCall& Call) { Call.RunTime().Suspended = true; }
void Strict(TScriptHostCall& Call) { Call.Arg(0).String(); }

const TScriptHostRoutine kFuzzRoutines[] = {
    {"Echo", &Echo}, {"Pause", &Pause}, {"Strict", &Strict}};

bool RegisterFuzzUnit(const TUnitRegisterTarget& Target, const std::string& UnitName,
                      bool RunMode) {
  return RegisterUnitRoutines(Target, UnitName, RunMode, "Fuzz", kFuzzRoutines);
}

bool Setup() {
  RegisterScriptUnit("Fuzz", &RegisterFuzzUnit, "");
  SetScriptStringLimit(4096);
  return true;
}

// Loads and runs the bytes, resuming a few times after pauses and the step bound as the
// waiting-script list would, and returns what the run showed: errors, pauses and stacks.
// Careful forces the machine's general path.
std::string RunTranscript(const uint8_t* Data, size_t Size, bool Careful) {
  TMemoryStream Stream(Data, static_cast<int64_t>(Size));
  TQorScript_RunTime RunTime;
  std::string Transcript;
  RunTime.OnRuntimeError = [&Transcript](TQorScript_RunTime& Sender, int32_t Index,
                                         const std::string& Text) {
    Transcript += "error " + std::to_string(Index) + " " + Text + " | " + Sender.StackText() + "\n";
  };
  if (!RunTime.LoadFromStream(Stream)) return Transcript;
  RunTime.GeneralPathOnly = Careful;
  RunTime.StepLimit = 4096;
  for (int Resume = 0; Resume < 4 && !RunTime.Completed(); ++Resume) {
    RunTime.Suspended = false;
    RunTime.Run();
    Transcript += "pause " + std::to_string(RunTime.InstructionPointer) + " " +
                  std::to_string(RunTime.Completed()) + " | " + RunTime.StackText() + "\n";
  }
  return Transcript;
}

}  // namespace

// The verified steps must behave exactly as the general path on every program.
int TestOneInput(const uint8_t* Data, size_t Size) {
  static const bool Ready = Setup();
  (void)Ready;
  if (RunTranscript(Data, Size, false) != RunTranscript(Data, Size, true)) __builtin_trap();
  return 0;
}

}  // namespace qorvex::fuzz_target::script_stream
