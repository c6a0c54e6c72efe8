// TQorScript_RunTime: the machine that holds one compiled script program and runs it.
//
// A program is an instruction list and a string table, taken from the compiler (AssignProgram)
// or a compiled-code stream (LoadFromStream). Run executes one instruction at a time on the
// value stack until the program halts (jump 0, 0, 0), fails or a host routine sets Suspended.
// Every failure inside an instruction, including an instruction pointer outside the program,
// is reported through OnRuntimeError as "Error in opr: " + opcode name + " " + message and
// completes the run: public values are kept, every stack value is released, Top becomes -1.
// A completed runtime runs again only after Reset; a Run entered while one is active on the
// same runtime returns at once. A failure while suspended still completes the run and leaves
// Suspended set for the owner to see.
//
// The program is verified once, when it is assigned or loaded, into its runnable form
// (run_steps.h); without a trace the machine runs that form, with the same results, errors,
// instruction indices and step counts as the general path.
//
// Host routines are bound by writing their handle (ScriptHostProcHandle) into the A operand of
// the calex instruction that an external-method entry names.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "script/external_method_list.h"
#include "script/host_routine.h"
#include "script/instruction.h"
#include "script/instructions_list.h"
#include "script/run_steps.h"
#include "script/stack.h"
#include "script/value.h"

namespace qorvex {

class TStream;

// Reads one compiled-code string (int32 length, bytes). Four missing length bytes give "" and
// read nothing more; a length of 0 or less reads nothing; a length beyond the bytes left gives
// "" and moves to the end.
std::string ReadCodeString(TStream& Stream);

class TQorScript_RunTime {
 public:
  using TNotifyEvent = std::function<void(TQorScript_RunTime& Sender)>;
  using TTraceEvent = std::function<void(TQorScript_RunTime& Sender, int32_t InstructionIndex,
                                         int32_t Reserved, const std::string& Text)>;
  using TRuntimeErrorEvent = std::function<void(TQorScript_RunTime& Sender,
                                                int32_t InstructionIndex, const std::string& Text)>;

  TQorScript_RunTime();
  ~TQorScript_RunTime();
  TQorScript_RunTime(const TQorScript_RunTime&) = delete;
  TQorScript_RunTime& operator=(const TQorScript_RunTime&) = delete;

  // Empties the stack (releasing what a suspended run left) and makes the runtime ready;
  // DropProgram also drops the program, the entry lists, used units and kept values.
  void Reset(bool DropProgram);
  // Takes copies of a compiled program's instructions and string table, from the compiler's
  // lists or as plain sequences.
  void AssignProgram(const TQorScript_InstructionsList& Source);
  void AssignProgram(const std::vector<TQorScript_Instruction>& Instructions,
                     const std::vector<std::string>& Strings);
  void AssignProgram(const TQorScript_RunnableProgram& Program);
  // Reads a compiled-code stream from its current position and binds its host routines. False,
  // with LoadError() set, when fewer than 2 bytes are left (runtime unchanged), when the version
  // is not 1 to 3 or when the stream ends before its counts and lengths are satisfied (runtime
  // then reset, without a program).
  bool LoadFromStream(TStream& Stream);
  const std::string& LoadError() const { return LoadError_; }

  void Run();
  // The step behind calex: calls host routine handle Proc with Count arguments (Mode 0 plain
  // procedure, 1 plain function, 2 method procedure, 3 method function).
  void CallExternal(int32_t Proc, uint8_t Mode, int32_t Count);

  // Binds Proc to the first external-method entry of that name and unit; 1 when bound, else 0.
  int32_t SetExternalProc(TScriptHostProc Proc, const std::string& Name,
                          const std::string& UnitName, bool CaseSensitive);
  bool UsesUnit(const std::string& UnitName) const;
  void BuildUsedUnits(bool CaseSensitive);
  // Runs every registered unit's registration procedure in run mode.
  void BindHostUnits();
  // Binds the System unit's routines (SystemUnitHostRoutines) to unit "System" by the given
  // case rule.
  void BindDefaultFunctions(bool CaseSensitive);

  void KeepPublicValues();
  void FreeKeptPublicValues() { KeptPublicValues_.clear(); }

  // The stack text of the trace: "[n:code] text - " per slot, "[n]:nil - " for an empty one.
  std::string StackText() const;

  const std::vector<TQorScript_Instruction>& Instructions() const { return Instructions_; }
  const std::vector<std::string>& Strings() const { return Strings_; }
  TQorScript_Stack& Stack() { return Stack_; }
  const TQorScript_Stack& Stack() const { return Stack_; }
  TQorScript_ExternalMethodList& ExternalMethods() { return ExternalMethods_; }
  const TQorScript_ExternalMethodList& ExternalMethods() const { return ExternalMethods_; }
  const TQorScript_ExternalVarList& ExternalVars() const { return ExternalVars_; }
  TQorScript_PublicVarList& PublicVars() { return PublicVars_; }
  const TQorScript_PublicVarList& PublicVars() const { return PublicVars_; }
  // The values of public variables kept from the last completed run, in entry order.
  const std::vector<TQorScript_ValueRef>& KeptPublicValues() const { return KeptPublicValues_; }
  // Unit names by comparison key (the name itself, or its lower-case form for the
  // case-insensitive rule); duplicates by that rule are kept once.
  const std::map<std::string, std::string>& UsedUnits() const { return UsedUnits_; }
  bool Running() const { return Running_; }
  bool Completed() const { return Completed_; }

  int32_t InstructionPointer = 0;
  // Set by a host routine to stop the run after the current instruction; only the owner
  // clears it.
  bool Suspended = false;
  // A watchdog for tools and fuzzing: when above 0, a run suspends itself after this many
  // instructions (Suspended set). 0, the default, runs without limit.
  int64_t StepLimit = 0;
  // Runs every instruction through the general path, as a trace does; fuzzing and tests compare
  // the two paths with it.
  bool GeneralPathOnly = false;

  TNotifyEvent OnBeforeRun;
  TNotifyEvent OnAfterRun;
  TTraceEvent OnTrace;
  TRuntimeErrorEvent OnRuntimeError;

 private:
  // After a program was assigned: at its start with an empty stack.
  void StartProgram();
  // Executes one instruction; true when it was the halt.
  bool Execute(const TQorScript_Instruction& Instruction);
  enum class TStepsEnd { Halted, AfterCalex, OutOfBudget };
  // Runs the verified steps from InstructionPointer until the halt, until a calex that Run has
  // to follow up (InstructionPointer names it) or until Budget, the instructions it may run, is
  // spent (InstructionPointer names the next one); takes what it ran off Budget, the calex
  // excepted. Current is the opcode for an error text. Uncounted, it ignores Budget (no step
  // limit), which saves the counting on every step.
  template <bool Counted>
  TStepsEnd RunSteps(uint8_t& Current, int64_t& Budget);
  // CallExternal with the routine already looked up (nil: not assigned).
  void CallHost(TScriptHostProc Routine, uint8_t Mode, int32_t Count);
  // CallHost on records: the arguments held as the general path holds them.
  void CallHostHeld(TScriptHostProc Routine, uint8_t Mode, int32_t Count);
  // CallHost for Count arguments held in a fixed array of Fixed, or in HostArgs_'s storage for
  // kAnyArgumentCount.
  static constexpr int32_t kAnyArgumentCount = -1;
  template <int32_t Fixed>
  void CallHostHolding(TScriptHostProc Routine, uint8_t Mode, int32_t Count);
  // CallHost of a plain function (Mode 1, HasResult) or procedure (Mode 0) whose Arguments and
  // result all sit inline in their slots: scalars of the call stand for them, without the
  // general path's records and lists. False, having done nothing, when a slot holds a record or
  // the routine is not assigned.
  template <int32_t Arguments, bool HasResult>
  bool CallHostOnScalars(TScriptHostProc Routine);
  // The same for Count arguments; false for counts it has no form for.
  template <bool HasResult>
  bool CallHostOnScalars(TScriptHostProc Routine, int32_t Count);
  // After a calex that RunSteps ran with the program's Steps of Size instructions: whether the
  // steps may go on. Run would only advance past the calex and come back, unless the routine
  // suspended the run, asked for a trace or a step limit, replaced the program or shrank the
  // stack.
  bool StepsGoOnAfterCalex(const TQorScript_RunStep* Steps, size_t Size) const;
  // The loop of the uncounted HostCallLoop step at Frame, run for as long as each of its parts
  // takes its plain path; returns where the run goes on, Frame when nothing ran. Current is
  // RunSteps's opcode for an error text. Stopped is set when a routine stopped the steps
  // (StepsGoOnAfterCalex), InstructionPointer naming its calex.
  int32_t RunHostCallLoop(const TQorScript_RunStep* Steps, size_t Size, int32_t Frame,
                          uint8_t& Current, bool& Stopped);
  // The uncounted HostFrame step At of a plain function or procedure (the stub's calex Stub, at
  // StubIndex) whose frame holds only its cells and the return address, each a constant or a
  // global of an inline kind: pushes the frame as inline scalars and calls the routine on scalars
  // read once, InstructionPointer naming the calex. Returns StubIndex, or where the run goes on
  // when the return and the pops after it ran too (the steps may go on then:
  // StepsGoOnAfterCalex of the program's Steps of Size instructions); -1, having done nothing,
  // otherwise.
  int32_t CallHostFrame(const TQorScript_RunStep* Steps, size_t Size, const TQorScript_RunStep* At,
                        const TQorScript_RunStep& Stub, int32_t StubIndex, uint8_t& Current);
  template <int32_t Arguments, bool HasResult, bool Computed>
  int32_t CallHostFrame(const TQorScript_RunStep* Steps, size_t Size, const TQorScript_RunStep* At,
                        TScriptHostProc Routine, int32_t StubIndex, uint8_t& Current);
  // The same for a frame some of whose slots need records (a string, say), or a function whose
  // result is of such a kind, of one to three arguments, each a constant or a copy (no computed
  // one): the frame pushed as its instructions push it, but for a string copied from a variable,
  // which shares the variable's record until the routine writes it (TScriptHostBorrow); the
  // routine called on the records and on scalars of the inline slots, as the general path calls
  // it.
  template <int32_t Arguments, bool HasResult>
  int32_t CallHeldHostFrame(const TQorScript_RunStep* Steps, size_t Size,
                            const TQorScript_RunStep* At, TScriptHostProc Routine,
                            int32_t StubIndex, uint8_t& Current);
  int64_t AddressOf(uint8_t Mode, int32_t A) const;
  void ContinueAt(int32_t Target);
  void LoadStringLiteral(uint8_t Mode, int32_t A, int32_t B);
  // Makes Literals_ hold Strings_.
  void ShareLiterals();
  void Complete();
  bool ReadProgram(TStream& Stream);

  std::vector<TQorScript_Instruction> Instructions_;
  std::vector<std::string> Strings_;
  // A holder of each of Strings_, which the string constants share: the holder's own reference
  // makes a write copy first (EnsureStringVar), so loading a constant allocates nothing.
  std::vector<std::shared_ptr<std::string>> Literals_;
  // The runnable form of Instructions_, one step each, kept in step by every change.
  std::vector<TQorScript_RunStep> Steps_;
  TQorScript_Stack Stack_;
  TQorScript_ExternalMethodList ExternalMethods_;
  TQorScript_ExternalVarList ExternalVars_;
  TQorScript_PublicVarList PublicVars_;
  std::vector<TQorScript_ValueRef> KeptPublicValues_;
  // Storage of the argument list of the last host call with more arguments than a fixed array
  // holds, kept so a call does not allocate.
  std::vector<TQorScript_ValueRef> HostArgs_;
  std::map<std::string, std::string> UsedUnits_;
  bool UsedUnitsCaseSensitive_ = false;
  bool Running_ = false;
  bool Completed_ = false;
  std::string LoadError_;
};

}  // namespace qorvex
