// TQorScript_Parser: the single-pass compiler of one script unit. It reads tokens
// through its TQorScript_DataReader, keeps the unit's declarations in four symbol
// lists and emits instructions into Code while it parses; forward jumps are patched
// once their target is known. A used unit is compiled by a parser of its own whose
// symbols and code are then merged here, so Code holds one whole program.
//
// The work is split by concept over parser_*.cpp: tokens and messages, symbol
// lookups, declarations, expressions and calls, statements and routine bodies,
// units and binding.
//
// Stack model: Depth counts the values that the code of the current body has
// pushed and not removed; a frame slot at offset X (relative to the last local) is
// addressed with A = X - Depth, globals absolutely by their slot number.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "script/data_reader.h"
#include "script/external_method_list.h"
#include "script/host_routine.h"
#include "script/instructions_list.h"
#include "script/script_lists.h"
#include "script/symbols.h"

namespace qorvex {

enum TQorScript_MessageKind : int { mkHint = 0, mkWarning = 1, mkError = 2 };

class TQorScript_Parser : public TQorScript_UnitSourceLookup {
 public:
  // Options bits.
  static constexpr std::uint8_t kRequireUnitHeader = 1;
  static constexpr std::uint8_t kRequireEndDot = 2;
  static constexpr std::uint8_t kIgnoreCase = 4;
  // Deeper nesting of expressions and statements is an error, so that a hostile
  // text cannot exhaust the native stack.
  static constexpr int kMaxNesting = 200;
  // Units used by used units, counted from the top level.
  static constexpr int kMaxUnitNesting = 100;

  using FindTypeEvent = std::function<TQorScript_Type*(TQorScript_Parser&, const std::string&, int)>;
  using FindConstantEvent = std::function<TQorScript_Constant*(TQorScript_Parser&, const std::string&, int)>;
  using FindProcedureEvent = std::function<TQorScript_Procedure*(TQorScript_Parser&, const std::string&, int)>;
  using FindVariableEvent = std::function<TQorScript_Variable*(TQorScript_Parser&, const std::string&, int)>;
  // (Sender, Name, Number, UnitName)
  using HandOverEvent = std::function<void(TQorScript_Parser&, const std::string&, std::int32_t, const std::string&)>;
  using UnitEvent = std::function<void(TQorScript_Parser&, const std::string&)>;
  // (Sender, Kind, Text, UnitName, Line, ErrorPos)
  using MessageEvent = std::function<void(TQorScript_Parser&, int, const std::string&, const std::string&,
                                          std::int32_t, std::int32_t)>;
  using UnitSourceEvent = std::function<bool(TQorScript_Parser&, const std::string&, std::string&)>;

  TQorScript_Parser();
  ~TQorScript_Parser() override;
  TQorScript_Parser(const TQorScript_Parser&) = delete;
  TQorScript_Parser& operator=(const TQorScript_Parser&) = delete;

  void SetSource(std::string text);
  bool Compile();
  bool CompileUnit();
  bool GetUnitSource(const std::string& name, std::string& source) override;
  // Binds an external routine of the unit to a host routine; 1 when bound, else 0.
  std::int32_t SetExternalProc(TScriptHostProc proc, std::string_view name);
  // Pos -1: the reader's position; Line -1: the reader's line.
  void AddMessage(int kind, const std::string& text, std::int32_t pos = -1, std::int32_t line = -1);
  void MergeUnit(TQorScript_Parser& other);
  void RegisterSystemTypes();
  void ClearResults();

  // Token routines.
  void Advance();
  TQorScript_Symbol Peek();
  bool Expect(std::initializer_list<TQorScript_Symbol> kinds);

  // Symbol lists.
  TQorScript_Type* FindType(const std::string& name);
  TQorScript_Constant* FindConstant(const std::string& name, int level, int start);
  TQorScript_Variable* FindVariable(const std::string& name, int level, bool localOnly, int start,
                                    const TQorScript_Procedure* routine);
  TQorScript_Procedure* FindProcedure(const std::string& name, int level, int start);
  TQorScript_Procedure* FindMethod(const TQorScript_Type* classType, const std::string& name, int level,
                                   int start);
  static TQorScript_Parameter* FindParameter(const std::string& name, const TQorScript_Procedure* routine);
  TQorScript_Type* AddType(std::unique_ptr<TQorScript_Type> type);
  TQorScript_Variable* AddVariable(std::unique_ptr<TQorScript_Variable> variable);
  TQorScript_Constant* AddConstant(std::unique_ptr<TQorScript_Constant> constant);
  TQorScript_Procedure* AddProcedure(std::unique_ptr<TQorScript_Procedure> routine);
  std::int32_t CountGlobals(int level) const;
  // The lookup name of a written name under the case rule.
  std::string LookupName(std::string_view name) const;

  TQorScript_DataReader Reader;
  std::vector<std::unique_ptr<TQorScript_Type>> Types;
  std::vector<std::unique_ptr<TQorScript_Variable>> Variables;
  std::vector<std::unique_ptr<TQorScript_Constant>> Constants;
  std::vector<std::unique_ptr<TQorScript_Procedure>> Procedures;
  std::string UnitName;
  std::string ExpectedUnitName;
  TQorScript_ExternalMethodList UnitExternals;
  TQorScript_ExternalVarList ExternalVars;
  TQorScript_PublicVarList PublicVars;
  TQorScript_ExternalMethodList ProgramExternals;
  FindTypeEvent OnFindType;
  FindConstantEvent OnFindConstant;
  FindProcedureEvent OnFindProcedure;
  FindVariableEvent OnFindVariable;
  HandOverEvent OnExternalMethod;
  HandOverEvent OnExternalVariable;
  HandOverEvent OnPublicVariable;
  std::int32_t FirstErrorPos = 0;
  std::uint8_t Options = kRequireUnitHeader | kRequireEndDot | kIgnoreCase;
  TQorScript_InstructionsList Code;
  std::int32_t StringBase = 0;
  std::int32_t CodeBase = 0;
  std::int32_t GlobalBase = 0;
  std::string UnitChain;
  std::string CompiledUnits;
  bool GenerateCode = true;
  bool RegisterBuiltinTypes = true;
  std::int32_t ProcScopeStart = -1;
  std::int32_t ConstScopeStart = -1;
  std::int32_t VarScopeStart = -1;
  UnitEvent OnPrepareUnit;
  UnitEvent OnBindExternals;
  MessageEvent OnMessage;
  UnitSourceEvent OnGetUnitSource;
  bool HasErrors = false;

 private:
  // Where the Self of a method call comes from: a variable, a parameter, or the
  // result that the previous link of a chain left at Depth chainDepth.
  struct Operand {
    const TQorScript_Variable* variable = nullptr;
    const TQorScript_Parameter* parameter = nullptr;
    int chainDepth = -1;
  };
  // Compile state of one statement list: what break and continue may do.
  struct LoopState {
    bool inLoop = false;
    bool inFor = false;
  };

  // Emission (emitter.cpp).
  std::int32_t Emit(std::uint8_t opcode, std::uint8_t mode, std::int32_t a, std::int32_t b);
  std::int32_t NextInstruction() const;  // program number of the next instruction
  void PatchJump(std::int32_t programNumber, std::int32_t target);
  void PatchRecorded(TQorScript_IntegerList& list, std::int32_t from, std::int32_t target);
  std::int32_t AddString(const std::string& text);
  void EmitPushConstant(const TQorScript_Constant& constant);
  void EmitLoadVariable(const TQorScript_Variable& variable);
  void EmitStoreVariable(const TQorScript_Variable& variable);
  void EmitLoadParameter(const TQorScript_Parameter& parameter);
  std::int32_t VariableAddress(const TQorScript_Variable& variable) const;
  std::int32_t ParameterOffset(const TQorScript_Parameter& parameter) const;
  std::int32_t ResultOffset() const;
  void EmitLocalInit(TQorScript_Procedure& routine);
  void EmitGlobalInit();

  // Declarations (parser_declarations.cpp).
  void Declarations();
  std::int32_t VarSection(int level, bool local);
  std::int32_t ConstSection(int level, bool local);
  void TypeSection();
  void ClassDeclaration(const std::string& displayName);
  void ParameterList(TQorScript_Procedure& routine);
  TQorScript_Procedure* RoutineHeading(int level, const TQorScript_Type* classType);
  void RoutineDeclaration(int level, const TQorScript_Type* classType);
  void RoutineBody(TQorScript_Procedure& routine);
  void ExternalStub(TQorScript_Procedure& routine, bool method);
  void CheckForwardClasses();
  void WarnUnusedVariables();
  bool CollectNames(std::vector<std::string>& names);

  // Expressions and calls (parser_expressions.cpp).
  int Factor();
  int Term();
  int Expression();
  void Condition();
  int CompileCall(TQorScript_Procedure* routine, const Operand* self);
  int CompileMethodChain(Operand object, const TQorScript_Type* classType, bool inFactor);
  bool CallableHere(const TQorScript_Procedure& routine) const;
  // The slot in routine's frame that stands for parameter (of routine or of a
  // routine enclosing it): the parameter itself or the hidden one passing it on.
  const TQorScript_Parameter* LocateParameter(const TQorScript_Parameter& parameter,
                                              const TQorScript_Procedure* routine) const;
  bool EnterNesting();

  // Statements (parser_statements.cpp).
  void Statement(LoopState loop);
  void StatementList(LoopState loop, int maxCount);
  void Branch(LoopState loop);
  void AssignmentOrCall();
  void IfStatement(LoopState loop);
  void CaseStatement(LoopState loop);
  void WhileStatement(LoopState loop);
  void RepeatStatement(LoopState loop);
  void ForStatement(LoopState loop);
  void LeaveLoop(TQorScript_IntegerList& list, int bodyDepth);

  // Units (parser_units.cpp).
  void UsesClause();
  bool UseUnit(const std::string& listed, const std::string& name);
  void PrepareUnit();
  void BindExternals();
  bool ListContains(const std::string& list, const std::string& name) const;

  TQorScript_Procedure* current_ = nullptr;  // routine whose body or heading is being read
  int level_ = 0;
  int depth_ = 0;
  int nesting_ = 0;
  int loopBodyDepth_ = 0;  // Depth at the start of the innermost loop body
  int forBodyDepth_ = 0;   // Depth at the start of the innermost for loop body
  TQorScript_Variable* lastAssigned_ = nullptr;
  bool preparedUnit_ = false;
  std::unique_ptr<TQorScript_IntegerList> breakJumps_;
  std::unique_ptr<TQorScript_IntegerList> continueJumps_;
  std::unique_ptr<TQorScript_IntegerList> exitJumps_;
  std::unique_ptr<TQorScript_IntegerList> exitDepths_;
};

}  // namespace qorvex
