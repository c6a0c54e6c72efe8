// TQorScript_Parser: the compile driver, used units and their merging, and the
// compile-time binding of external routines.
#include <algorithm>
#include <utility>

#include "script/parser.h"
#include "script/system_unit_binding.h"
#include "script/system_unit_source.h"
#include "script/unit_registry.h"

namespace qorvex {

// Each entry must end in a bar. In "System|Math|" the bars at 6 and 11 give "System" and then
// "Math"; text after the last bar is not compared.
bool TQorScript_Parser::ListContains(const std::string& list, const std::string& name) const {
  // Whole names only: a unit named like the tail of another is a different unit.
  std::size_t start = 0;
  for (std::size_t bar = list.find('|'); bar != std::string::npos; bar = list.find('|', start)) {
    if (Reader.SameName(std::string_view(list).substr(start, bar - start), name)) return true;
    start = bar + 1;
  }
  return false;
}

// Parses the heading, the declarations and the main block, each stage running only while there are
// no errors. There is no early return, so the jump lists made here are released on every path.
bool TQorScript_Parser::CompileUnit() {
  HasErrors = false;
  bool result = false;
  Reader.Reset();
  Reader.CaseInsensitive = (Options & kIgnoreCase) != 0;
  current_ = nullptr;
  level_ = 0;
  depth_ = 0;
  nesting_ = 0;
  loopBodyDepth_ = 0;
  forBodyDepth_ = 0;
  preparedUnit_ = false;
  breakJumps_ = std::make_unique<TQorScript_IntegerList>();
  continueJumps_ = std::make_unique<TQorScript_IntegerList>();
  exitJumps_ = std::make_unique<TQorScript_IntegerList>();
  exitDepths_ = std::make_unique<TQorScript_IntegerList>();
  if (RegisterBuiltinTypes) RegisterSystemTypes();
  // Routine code is emitted between this jump and the main block, so the jump must skip it. Its
  // target is patched once the main block's start is known.
  const std::int32_t entryJump = Emit(Opcode::Jump, 0, 0, 0);
  if (Reader.NextToken()) {
    if (Reader.Kind == scsErrorToken) AddMessage(mkError, Reader.Text);
    if (Expect({scsUnit})) {
      Advance();
      if (Expect({scsIdentifier})) {
        const std::string name = Reader.Text;
        if (!ExpectedUnitName.empty() && !Reader.SameName(name, ExpectedUnitName))
          AddMessage(mkError, "Unexpected unit name: " + name + " - expected " + ExpectedUnitName + " instead");
        UnitName = name;
        Advance();
        if (Expect({scsSemiColon})) Advance();
      }
    }
    if (!HasErrors) Declarations();
    if (!HasErrors) CheckForwardClasses();
    if (!HasErrors && Expect({scsBegin})) {
      Advance();
      if (!HasErrors) {
        PatchJump(entryJump, Code.Count());
        EmitGlobalInit();
        Emit(Opcode::Noop, 0, 0, 0);
        // Remembering the count limits the patch below to exit jumps recorded from here on, the
        // main block's own.
        const std::int32_t exits = exitJumps_->Count();
        exitDepths_->Add(0);
        StatementList(LoopState{}, -1);
        PatchRecorded(*exitJumps_, exits, NextInstruction());
        exitDepths_->Delete(exitDepths_->Count() - 1);
      }
      if (!HasErrors) {
        // A jump with mode and operands all zero becomes a Halt step in BuildRunSteps, which ends
        // the program after the main block.
        Emit(Opcode::Jump, 0, 0, 0);
        if (Expect({scsEnd})) {
          Advance();
          Expect({scsDot});
        }
        // This is provisional: a missing dot or an error found by the calls below turns it back to
        // false.
        result = true;
        WarnUnusedVariables();
        if (Reader.NextToken()) AddMessage(mkHint, "Code after last end is ignored");
        if (HasErrors) {
          result = false;
          AddMessage(mkError, "Can not compile code because it has errors");
        } else {
          // A unit is listed only after it compiled without errors, and UseUnit hands the list
          // back to the user.
          CompiledUnits += UnitName + "|";
        }
        if (!HasErrors && GenerateCode && UnitExternals.Count() > 0) BindExternals();
      }
    }
  }
  breakJumps_.reset();
  continueJumps_.reset();
  exitJumps_.reset();
  exitDepths_.reset();
  return result;
}

// Without a uses clause System is still brought in, except while System itself compiles.
void TQorScript_Parser::Declarations() {
  if (Reader.Kind == scsUses) {
    UsesClause();
  } else if (!Reader.SameName(UnitName, "System")) {
    UseUnit("", "System");
  }
  while (!HasErrors) {
    switch (Reader.Kind) {
      case scsVar: VarSection(0, false); break;
      case scsConst: ConstSection(0, false); break;
      case scsType: TypeSection(); break;
      case scsProcedure:
      case scsFunction:
        // The exchange makes PrepareUnit run once: before the first routine or, where there is
        // none, at the first token that opens no section. Sections ahead of that point are already
        // declared by then.
        if (!std::exchange(preparedUnit_, true)) PrepareUnit();
        RoutineDeclaration(1, nullptr);
        break;
      default:
        if (!std::exchange(preparedUnit_, true)) PrepareUnit();
        return;
    }
  }
}

void TQorScript_Parser::UsesClause() {
  if (!Expect({scsUses})) return;
  Advance();
  // System comes first even if the clause doesn't name it. It is not added to the listed names, so
  // naming it once in the clause is accepted: UseUnit finds it among the compiled units.
  if (!ListContains(CompiledUnits, "System") && !Reader.SameName(UnitName, "System") && !UseUnit("", "System"))
    return;
  std::string listed;
  while (!HasErrors && Expect({scsIdentifier})) {
    const std::string name = Reader.Text;
    if (!UseUnit(listed, name)) return;
    listed += name + "|";
    Advance();
    if (!Expect({scsComma, scsSemiColon})) return;
    const bool last = Reader.Kind == scsSemiColon;
    Advance();
    if (last) return;
  }
}

bool TQorScript_Parser::UseUnit(const std::string& listed, const std::string& name) {
  // The chain holds the units now being compiled. If A uses B and B uses A, B's parser has the
  // chain "A|" and stops here instead of compiling A again without end.
  if (ListContains(UnitChain, name)) {
    AddMessage(mkError, "Unit dependency error: " + name);
    return false;
  }
  if (ListContains(listed, name) || Reader.SameName(name, UnitName)) {
    AddMessage(mkError, "Unit reused: " + name);
    return false;
  }
  // An already compiled unit needs no second pass, as its symbols are reachable in this parser or
  // through the callbacks. The test follows the two above, so a repeated name in one clause is
  // still an error.
  if (ListContains(CompiledUnits, name)) return true;
  // Each used unit compiles inside its user's compile: bound the depth like any nesting.
  if (std::count(UnitChain.begin(), UnitChain.end(), '|') >= kMaxUnitNesting) {
    AddMessage(mkError, "Units nested too deeply: " + name);
    return false;
  }
  std::string source;
  if (!GetUnitSource(name, source)) {
    AddMessage(mkError, "Could not find unit " + name);
    return false;
  }
  auto sub = std::make_unique<TQorScript_Parser>();
  sub->SetSource(std::move(source));
  sub->RegisterBuiltinTypes = false;
  sub->OnMessage = OnMessage;
  sub->OnBindExternals = OnBindExternals;
  sub->OnGetUnitSource = OnGetUnitSource;
  sub->OnPrepareUnit = OnPrepareUnit;
  // Names the unit does not declare are looked up here, and from here up to the top
  // level: this parser holds the units merged into it so far, which the top level does
  // not hold yet. Only globals and routines are seen, never the locals or nested
  // routines of another unit's routines.
  sub->OnFindType = [this](TQorScript_Parser&, const std::string& typeName, int) { return FindType(typeName); };
  sub->OnFindConstant = [this](TQorScript_Parser&, const std::string& constantName, int) {
    return FindConstant(constantName, 0, -1);
  };
  sub->OnFindProcedure = [this](TQorScript_Parser&, const std::string& routineName, int) {
    return FindProcedure(routineName, 0, -1);
  };
  sub->OnFindVariable = [this](TQorScript_Parser&, const std::string& variableName, int) {
    return FindVariable(variableName, 0, false, -1, nullptr);
  };
  // UseUnit gives each parser it creates an expected name, so an empty one marks the top parser.
  // That one collects the entries in its own lists; the others pass its handlers on, so entries
  // from any depth arrive there.
  if (!ExpectedUnitName.empty()) {
    sub->OnExternalMethod = OnExternalMethod;
    sub->OnExternalVariable = OnExternalVariable;
    sub->OnPublicVariable = OnPublicVariable;
  } else {
    sub->OnExternalMethod = [this](TQorScript_Parser&, const std::string& routine, std::int32_t number,
                                   const std::string& unit) { ProgramExternals.Add(routine, unit, number); };
    sub->OnExternalVariable = [this](TQorScript_Parser&, const std::string& variable, std::int32_t number,
                                     const std::string& unit) { ExternalVars.Add(variable, unit, number); };
    sub->OnPublicVariable = [this](TQorScript_Parser&, const std::string& variable, std::int32_t number,
                                   const std::string& unit) { PublicVars.Add(variable, unit, number); };
  }
  // Numbering goes on where this parser stands: with GlobalBase 4 and two globals here, the unit's
  // first global gets 6.
  sub->GlobalBase = CountGlobals(0) + GlobalBase;
  sub->GenerateCode = GenerateCode;
  sub->CompiledUnits = CompiledUnits;
  // The unit being compiled joins the chain here, which is what the cycle and depth tests of
  // deeper units read.
  sub->UnitChain = UnitChain + UnitName + "|";
  sub->ExpectedUnitName = name;
  sub->Options = Options;
  // The unit's code will be appended to this parser's, so with CodeBase 0 and 120 instructions
  // here its base is 120. Nothing may be emitted here between this line and the merge.
  sub->CodeBase = Code.Count() + CodeBase;
  sub->StringBase = StringBase + Code.Strings.Count();
  if (!sub->Compile()) {
    AddMessage(mkError, "Could not parse unit " + name);
    return false;
  }
  MergeUnit(*sub);
  // The list now also names the units that this one used, so a later use of them doesn't compile
  // them again.
  CompiledUnits = sub->CompiledUnits;
  return true;
}

void TQorScript_Parser::MergeUnit(TQorScript_Parser& other) {
  // The unit's globals keep the slot numbers its code was compiled with: they were
  // numbered from this parser's global count, in declaration order.
  for (auto& type : other.Types) Types.push_back(std::move(type));
  for (auto& variable : other.Variables) Variables.push_back(std::move(variable));
  for (auto& constant : other.Constants) Constants.push_back(std::move(constant));
  for (auto& routine : other.Procedures) Procedures.push_back(std::move(routine));
  // The moves left null pointers behind, which the other parser's lists must not keep.
  other.Types.clear();
  other.Variables.clear();
  other.Constants.clear();
  other.Procedures.clear();
  // Strings are appended in the order that StringBase assumed, as the instructions below are for
  // CodeBase.
  Code.Strings.MoveFrom(other.Code.Strings);
  for (std::int32_t i = 0; i < other.Code.Count(); ++i) Code.AddCopy(*other.Code.Get(i));
}

namespace {
const TUnitEntry* RegisteredUnit(std::string_view name) {
  const TQorScript_UnitManager* manager = ScriptUnitManager();
  return manager != nullptr ? manager->FindUnit(name) : nullptr;
}
}  // namespace

// System's source is fixed, so neither the registry nor the callback can replace it. A registered
// unit with an empty source falls through to the callback, and without a callback the unit counts
// as not found.
bool TQorScript_Parser::GetUnitSource(const std::string& name, std::string& source) {
  if (Reader.SameName(name, "System")) {
    source = SystemUnitSource();
    return true;
  }
  if (const TUnitEntry* unit = RegisteredUnit(name); unit != nullptr && !unit->Source.empty()) {
    source = unit->Source;
    return true;
  }
  return OnGetUnitSource && OnGetUnitSource(*this, name, source);
}

// A registered unit takes precedence over the callback. BindExternals later makes the same
// RegisterProc call again, so that procedure has to cope with running at both stages.
void TQorScript_Parser::PrepareUnit() {
  if (const TUnitEntry* unit = RegisteredUnit(UnitName)) {
    unit->RegisterProc(TUnitRegisterTarget{this, nullptr}, UnitName, false);
  } else if (OnPrepareUnit) {
    OnPrepareUnit(*this, UnitName);
  }
}

// Runs at the end of the unit's own compile, before MergeUnit copies its code, so the using parser
// receives calls that are already bound.
void TQorScript_Parser::BindExternals() {
  if (Reader.SameName(UnitName, "System")) {
    for (const TScriptHostRoutine& routine : SystemUnitHostRoutines()) SetExternalProc(routine.Proc, routine.Name);
  } else if (const TUnitEntry* unit = RegisteredUnit(UnitName)) {
    unit->RegisterProc(TUnitRegisterTarget{this, nullptr}, UnitName, false);
  } else if (OnBindExternals) {
    OnBindExternals(*this, UnitName);
  }
}

// Returns 1 when a declared external was bound and 0 otherwise, so offering a routine the unit
// doesn't declare changes nothing.
std::int32_t TQorScript_Parser::SetExternalProc(TScriptHostProc proc, std::string_view name) {
  const TQorScript_ExternalMethodEntry* entry =
      UnitExternals.Get(UnitExternals.FindByName(name, !Reader.CaseInsensitive));
  if (entry == nullptr) return 0;
  TQorScript_Instruction* instruction = Code.Get(entry->Index);
  // The entry's index must lead to a calex instruction; overwriting operand A of another one would
  // change unrelated code.
  if (instruction == nullptr || instruction->Opcode != Opcode::Calex) return 0;
  // CalexStep later turns this handle back into the routine to call.
  instruction->A = ScriptHostProcHandle(proc);
  return 1;
}

}  // namespace qorvex
