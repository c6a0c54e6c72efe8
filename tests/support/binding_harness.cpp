/*
 * Compiles and runs test scripts against the registered binding units, and also calls single
 * binding routines without a script. The harness fills the manager's global tree once and gives
 * each run a new level tree; engine error reports arrive through a hook and pile up in Reports,
 * which the query methods search. The direct calls find a row by name, build typed cells from its
 * signature and turn a script error into part of the outcome. A test unit's rows can be found by
 * name only after a harness was built with that unit.
 */
#include "support/binding_harness.h"

#include <stdexcept>

#include "core/engine_error.h"
#include "script/parser.h"
#include "script/runtime.h"
#include "script/script_error.h"
#include "script/unit_registry.h"
#include "scriptbindings/script_bindings.h"
#include "scriptbindings/unit_declaration.h"

namespace qorvex::test {

namespace {

constexpr int32_t kRunTimeErrorCode = 52;

// Shared by all harnesses and never emptied, so a unit passed to one must stay alive for as long
// as FindBindingRow may be called.
std::vector<const TScriptBindingUnit*>& HarnessTestUnits() {
  static std::vector<const TScriptBindingUnit*> Units;
  return Units;
}

}  // namespace

uint8_t CellCode(TScriptKind Kind) {
  switch (Kind) {
    case TScriptKind::Integer: return ScriptType::Integer;
    case TScriptKind::Single: return ScriptType::Single;
    case TScriptKind::Boolean: return ScriptType::Byte;
    case TScriptKind::String: return ScriptType::String;
    case TScriptKind::Pointer: return ScriptType::Pointer;
    case TScriptKind::Object: return ScriptType::Object;
    case TScriptKind::None: break;
  }
  return ScriptType::Integer;
}

TBindingHarness::TBindingHarness(std::vector<const TScriptBindingUnit*> TestUnits) {
  RegisterScriptBindings();
  const auto Program = ScriptBindingUnits();
  Units_.assign(Program.begin(), Program.end());
  for (const TScriptBindingUnit* Unit : TestUnits) {
    RegisterScriptUnit(Unit->ScriptUnitName, Unit->RegisterProc, Unit->RegisteredSource);
    Units_.push_back(Unit);
    // Tests build many harnesses with the same units; the check keeps one entry per unit in the
    // shared list.
    auto& Known = HarnessTestUnits();
    if (std::find(Known.begin(), Known.end(), Unit) == Known.end()) Known.push_back(Unit);
  }
  // A separate loop, because UnitDeclarationSource is given the whole of Units_, which is complete
  // only now. Units that register their own source need no generated declaration.
  for (const TScriptBindingUnit* Unit : Units_) {
    if (Unit->RegistersSource()) continue;
    PutScript(Manager.GlobalScripts.Tree, "Units." + Unit->ScriptUnitName,
              UnitDeclarationSource(*Unit, Units_));
  }
  SetEngineErrorEntry([this](TObject*, int32_t Code, const std::string& Value,
                             const std::string& Text) { Reports.push_back({Code, Value, Text}); });
}

TBindingHarness::~TBindingHarness() {
  // The hook captures this, so it has to go before the object does.
  SetEngineErrorEntry(nullptr);
  // Level_ is declared after Manager and so is destroyed before it; unloading here keeps the
  // manager from holding a tree that is gone.
  Manager.UnloadLevelScripts();
}

ProcessScriptManager::ProcessScriptManager(TQorScript_ScriptManager& Manager)
    : Previous_(std::move(ScriptManager)) {
  // The unique_ptr now points at an object it does not own, so guards must be destroyed in reverse
  // order of creation and Manager must outlive this one.
  ScriptManager.reset(&Manager);
}

ProcessScriptManager::~ProcessScriptManager() {
  // Without the release, the assignment below would delete the borrowed manager.
  static_cast<void>(ScriptManager.release());
  ScriptManager = std::move(Previous_);
}

void TBindingHarness::AddLevelUnit(const std::string& Name, const std::string& Source) {
  LevelUnits_.emplace_back(Name, Source);
}

void TBindingHarness::AttachLevel(const std::string& Source) {
  // The manager was handed a raw pointer to the old tree, which the next line destroys, so it is
  // detached first.
  Manager.UnloadLevelScripts();
  Level_ = std::make_unique<TQorScript_Tree_Root>();
  for (const auto& [Name, UnitSource] : LevelUnits_) PutScript(*Level_, "Units." + Name, UnitSource);
  PutScript(*Level_, "Main", Source);
  Manager.AttachLevelScripts(Level_.get());
}

std::string TBindingHarness::CompileAndRun(const std::string& Source, uint8_t ParserOptions) {
  // Puts the level units within reach under a stub Main; Source itself goes straight to the parser
  // and never enters the tree.
  AttachLevel("unit Main; begin end.");
  TQorScript_Parser Parser;
  Manager.AssignParserEvents(Parser);
  Parser.Options = ParserOptions;
  Parser.SetSource(Source);
  // A failed compile returns the same empty string as a run without errors; the caller tells them
  // apart by the compile messages.
  if (!Parser.Compile()) return "";
  TQorScript_RunTime RunTime;
  RunTime.Reset(true);
  RunTime.AssignProgram(Parser.Code);
  std::string Error;
  RunTime.OnRuntimeError = [&Error](TQorScript_RunTime&, int32_t, const std::string& Text) {
    if (Error.empty()) Error = Text;
  };
  RunTime.Run();
  return Error;
}

bool TBindingHarness::Run(const std::string& Source) {
  AttachLevel(Source);
  // Reports is not cleared between runs, so only entries added from here on decide whether this
  // compile failed. A report whose text does not start with "Could not " does not stop the run.
  const size_t Before = Reports.size();
  Manager.CompileAll(true);
  for (size_t Index = Before; Index < Reports.size(); ++Index) {
    if (Reports[Index].Text.starts_with("Could not ")) return false;
  }
  Manager.RunScript("Main");
  return true;
}

std::string TBindingHarness::RunTimeError() const {
  // Searches from the oldest report, so after several runs an earlier run's error is the one
  // returned unless the test clears Reports.
  for (const TBindingReport& Report : Reports) {
    if (Report.Code == kRunTimeErrorCode) return Report.Value;
  }
  return "";
}

std::vector<std::string> TBindingHarness::CompileMessages() const {
  std::vector<std::string> Messages;
  for (const TBindingReport& Report : Reports) {
    if (Report.Code == TQorScript_ScriptManager::kCompileErrorCode) {
      // Text "A" with value "b" gives "A b"; an empty value adds no trailing space.
      Messages.push_back(Report.Text + (Report.Value.empty() ? "" : " " + Report.Value));
    }
  }
  return Messages;
}

const TScriptBindingRow* FindBindingRow(const std::string& Name) {
  // The program's units come first, so their row wins if a test unit has one of the same name.
  for (const TScriptBindingUnit* Unit : ScriptBindingUnits()) {
    if (const TScriptBindingRow* Row = Unit->FindRow(Name)) return Row;
  }
  for (const TScriptBindingUnit* Unit : HarnessTestUnits()) {
    if (const TScriptBindingRow* Row = Unit->FindRow(Name)) return Row;
  }
  return nullptr;
}

std::string RowSignature(const TScriptBindingRow& Row) {
  // Indexed by the numeric value of TScriptKind, so the order must follow that enum. Objects are
  // named by class instead and never read their blank entry.
  static constexpr const char* kKinds[] = {"", "integer", "single", "boolean",
                                           "string", "pointer", ""};
  const auto KindName = [](const TScriptParamShape& Shape) {
    return Shape.Kind == TScriptKind::Object ? std::string(Shape.Class().Name)
                                             : std::string(kKinds[static_cast<int>(Shape.Kind)]);
  };
  std::string Text = Row.Name;
  Text += "(";
  for (size_t Index = 0; Index < Row.Signature->Params.size(); ++Index) {
    const TScriptParamShape& Param = Row.Signature->Params[Index];
    Text += (Index == 0 ? "" : ", ") + std::string(Param.IsVar ? "var " : "") + KindName(Param);
  }
  Text += ")";
  if (Row.Signature->Result.Kind != TScriptKind::None) {
    Text += ": " + KindName(Row.Signature->Result);
  }
  return Text;
}

std::vector<TCallValue> ArgumentsFor(const TScriptBindingRow& Row, int64_t Bad, int64_t Object,
                                     const std::string& Text) {
  std::vector<TCallValue> Values{Bad};
  // Bad already fills the first place. A method's Self is not among Params, so nothing is skipped;
  // a free routine's first parameter is, so it must declare at least one.
  const auto Params = Row.Signature->Params.subspan(Row.Signature->IsMethod ? 0 : 1);
  for (const TScriptParamShape& Param : Params) {
    if (Param.Kind == TScriptKind::Single) {
      Values.emplace_back(1.0f);
    } else if (Param.Kind == TScriptKind::String) {
      Values.emplace_back(Text);
    } else {
      Values.emplace_back(Param.Kind == TScriptKind::Object ? Object : int64_t{1});
    }
  }
  return Values;
}

TQorScript_ValueRef MakeCell(uint8_t Code, const TCallValue& Value) {
  TQorScript_ValueRef Cell(NewValue(Code));
  const TScriptHostCell Writer(Cell.Get(), 0);
  // A value that does not fit Code is not written and the cell stays as NewValue made it.
  // CallRoutine relies on this when it passes integer 0 for a string result.
  if (const auto* Number = std::get_if<int64_t>(&Value)) {
    if (IsAddressType(Code)) {
      Writer.SetHandle(static_cast<uint32_t>(*Number));
    } else if (IsNumericType(Code)) {
      Writer.SetInteger(*Number);
    }
  } else if (const auto* Single = std::get_if<float>(&Value)) {
    if (IsNumericType(Code)) Writer.SetFloat(*Single);
  } else if (Code == ScriptType::String) {
    Writer.SetString(std::get<std::string>(Value));
  }
  return Cell;
}

TCallOutcome CallRoutineWith(const std::string& Name, std::vector<TQorScript_ValueRef> Args,
                             TQorScript_ValueRef Result, bool IsMethod) {
  const TScriptBindingRow* Row = FindBindingRow(Name);
  if (Row == nullptr) throw std::invalid_argument("no binding row " + Name);
  return CallRowWith(*Row, std::move(Args), std::move(Result), IsMethod);
}

TCallOutcome CallRowWith(const TScriptBindingRow& Row, std::vector<TQorScript_ValueRef> Args,
                         TQorScript_ValueRef Result, bool IsMethod) {
  TQorScript_RunTime RunTime;
  TCallOutcome Outcome;
  // Taken before the call; the var results are read through these references afterwards.
  Outcome.Args = Args;
  Outcome.Result = Result;
  TScriptHostCall Call(RunTime, Args, Result.Get(), IsMethod, 0);
  try {
    Row.Proc(Call);
  } catch (const EQorScriptError& Error) {
    Outcome.Error = Error.what();
  }
  return Outcome;
}

TCallOutcome CallRoutine(const std::string& Name, const std::vector<TCallValue>& Values) {
  const TScriptBindingRow* Row = FindBindingRow(Name);
  if (Row == nullptr) throw std::invalid_argument("no binding row " + Name);
  const TScriptRowSignature& Signature = *Row->Signature;
  std::vector<TQorScript_ValueRef> Args;
  for (size_t Index = 0; Index < Values.size(); ++Index) {
    // For a method, value 1 belongs to parameter 0. At Index 0 the subtraction wraps round, which
    // is harmless because IsSelf is tested before Param is used. Values beyond the signature get
    // integer cells, so a test can pass too many.
    const size_t Param = Index - (Signature.IsMethod ? 1 : 0);
    const bool IsSelf = Signature.IsMethod && Index == 0;
    const TScriptKind Kind = IsSelf ? TScriptKind::Object
                             : Param < Signature.Params.size() ? Signature.Params[Param].Kind
                                                               : TScriptKind::Integer;
    Args.push_back(MakeCell(CellCode(Kind), Values[Index]));
  }
  TQorScript_ValueRef Result;
  if (Signature.Result.Kind != TScriptKind::None) {
    Result = MakeCell(CellCode(Signature.Result.Kind), int64_t{0});
  }
  return CallRoutineWith(Name, std::move(Args), std::move(Result));
}

}  // namespace qorvex::test
