// Externals bound at compile time by the first rule that applies (System's routines, a
// registered unit's procedure, OnBindExternals) and run: class methods bound as
// "Class.Method", method chains over forward and base classes, unbound routines.
#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/script_object.h"
#include "script/parser.h"
#include "script/runtime.h"
#include "script/unit_registry.h"

namespace qorvex::test {
namespace {

// What the host routines and the compiler's events saw, in order.
std::vector<std::string> Log;

class Base : public TScriptObject {
  QORVEX_SCRIPT_CLASS("TBase", nullptr)
};
class Node : public Base {
  QORVEX_SCRIPT_CLASS("TNode", &Base::StaticScriptClass())
 public:
  explicit Node(std::int64_t nodeValue) : value(nodeValue) {}
  std::int64_t value;
};
std::deque<Node> Nodes;  // stable addresses while the registry names them

void StoreNode(const TScriptHostCell& cell, std::int64_t value) {
  Nodes.emplace_back(value);
  cell.SetObject(&Nodes.back());
}

std::int64_t SelfValue(TScriptHostCall& call) { return call.Arg(0).ObjectAs<Node>()->value; }

void NewRoot(TScriptHostCall& call) { StoreNode(call.Result(), call.Arg(0).Integer()); }
void GetMiddle(TScriptHostCall& call) { StoreNode(call.Result(), SelfValue(call) * 10 + 1); }
void GetLeaf(TScriptHostCall& call) { StoreNode(call.Result(), SelfValue(call) * 10 + call.Arg(1).Integer()); }
void Value(TScriptHostCall& call) { call.Result().SetInteger(SelfValue(call)); }
void Touch(TScriptHostCall& call) { Log.push_back("touch " + std::to_string(SelfValue(call))); }
void Local(TScriptHostCall&) { Log.push_back("local"); }
void Report(TScriptHostCall& call) { Log.push_back("report " + std::to_string(call.Arg(0).Integer())); }

const TScriptHostRoutine kProbeRoutines[] = {{"Report", &Report}};

bool RegisterProbe(const TUnitRegisterTarget& target, const std::string& unitName, bool runMode) {
  Log.push_back("Probe registration: " + unitName);
  return RegisterUnitRoutines(target, unitName, runMode, "Probe", kProbeRoutines);
}

const std::map<std::string, std::string> kUnits{
    {"Shapes",
     "unit Shapes;\r"
     "type\r"
     " TLeaf = class;\r"
     " TBase = class public function Value: integer; end;\r"
     " TMiddle = class public function GetLeaf(step: integer): TLeaf; end;\r"
     " TRoot = class public function GetMiddle: TMiddle; end;\r"
     " TLeaf = class(TBase) public procedure Touch; end;\r"
     "function NewRoot(seed: integer): TRoot; external;\r"
     "begin\rend."},
    {"Plain", "unit Plain;\rprocedure Unbound; external;\rbegin\rend."}};

class CompilerBinding : public testing::Test {
 protected:
  void SetUp() override {
    Log.clear();
    FreeScriptUnitManager();
    RegisterScriptUnit("Probe", &RegisterProbe, "unit Probe;\rprocedure Report(i: integer); external;\rbegin\rend.");
    parser.OnMessage = [this](TQorScript_Parser&, int, const std::string& text, const std::string& unit,
                              std::int32_t line, std::int32_t) {
      messages.push_back(unit + "(" + std::to_string(line) + "): " + text);
    };
    parser.OnGetUnitSource = [](TQorScript_Parser&, const std::string& name, std::string& text) {
      const auto found = kUnits.find(name);
      if (found == kUnits.end()) return false;
      text = found->second;
      return true;
    };
    parser.OnPrepareUnit = [](TQorScript_Parser&, const std::string& unit) { Log.push_back("prepare " + unit); };
  }
  void TearDown() override {
    FreeScriptUnitManager();
    Nodes.clear();
  }

  // Binds NewRoot and the methods of the chain root, middle, leaf and value.
  void BindChain() {
    parser.OnBindExternals = [](TQorScript_Parser& unit, const std::string&) {
      unit.SetExternalProc(&NewRoot, "NewRoot");
      unit.SetExternalProc(&GetMiddle, "TRoot.GetMiddle");
      unit.SetExternalProc(&GetLeaf, "TMiddle.GetLeaf");
      unit.SetExternalProc(&Value, "TBase.Value");
    };
  }

  bool Compile(const std::string& source) {
    parser.SetSource(source);
    return parser.Compile();
  }

  // Runs the compiled program; the first run-time error, if any.
  std::optional<std::string> Run() {
    TQorScript_RunTime runtime;
    runtime.Reset(true);
    runtime.AssignProgram(parser.Code);
    std::optional<std::string> failure;
    runtime.OnRuntimeError = [&failure](TQorScript_RunTime&, std::int32_t, const std::string& text) {
      if (!failure) failure = text;
    };
    runtime.Run();
    return failure;
  }

  TQorScript_Parser parser;
  std::vector<std::string> messages;
};

TEST_F(CompilerBinding, EachExternalIsBoundByTheFirstRuleThatApplies) {
  std::vector<std::string> bound;
  parser.OnBindExternals = [&bound](TQorScript_Parser& unit, const std::string& name) {
    Log.push_back("bind " + name);
    if (name == "Shapes") {
      for (const auto& [routine, proc] : std::vector<std::pair<const char*, TScriptHostProc>>{
               {"NewRoot", &NewRoot}, {"TRoot.GetMiddle", &GetMiddle}, {"tmiddle.getleaf", &GetLeaf},
               {"TBase.Value", &Value}, {"TLEAF.TOUCH", &Touch}, {"TLeaf.Value", &Value}})
        bound.push_back(routine + std::string(unit.SetExternalProc(proc, routine) ? " bound" : " not bound"));
    } else {
      unit.SetExternalProc(&Local, "Local");
    }
  };
  ASSERT_TRUE(Compile(
      "unit T;\ruses Shapes, Probe;\rprocedure Local; external;\rvar r: TRoot;\rbegin\r"
      " r := NewRoot(7);\r"
      " Report(r.GetMiddle.GetLeaf(5).Value);\r"
      " r.GetMiddle.GetLeaf(2).Touch;\r"
      " Report(StrToInt(IntToStr(3) + '4'));\r"
      " Local;\r"
      "end."))
      << (messages.empty() ? "" : messages[0]);
  // A base class's method is bound under the class that declares it.
  EXPECT_EQ(bound, (std::vector<std::string>{"NewRoot bound", "TRoot.GetMiddle bound", "tmiddle.getleaf bound",
                                             "TBase.Value bound", "TLEAF.TOUCH bound", "TLeaf.Value not bound"}));
  // System is bound from its own table and Probe by its registration: neither reaches
  // OnBindExternals; a registered unit is prepared by its registration too.
  EXPECT_EQ(Log, (std::vector<std::string>{"prepare System", "prepare Shapes", "bind Shapes",
                                           "Probe registration: Probe", "Probe registration: Probe", "prepare T",
                                           "bind T"}));
  Log.clear();
  EXPECT_EQ(Run(), std::nullopt);
  EXPECT_EQ(Log, (std::vector<std::string>{"report 715", "touch 712", "report 34", "local"}));
}

TEST_F(CompilerBinding, ChainOfThreeMethodsThroughParametersAndFunctions) {
  BindChain();
  // The chain starts at a parameter, a link without arguments may have empty
  // parentheses, and a link's argument is an expression with a call of its own; the
  // result feeds arithmetic on both sides.
  ASSERT_TRUE(Compile(
      "unit T;\ruses Shapes, Probe;\r"
      "function Twice(i: integer): integer;\rbegin\r result := i * 2;\rend;\r"
      "function Depth(root: TRoot; step: integer): integer;\rbegin\r"
      " result := 1000 + root.GetMiddle().GetLeaf(step + Twice(1)).Value * 2;\rend;\r"
      "begin\r Report(Depth(NewRoot(3), 4) - 1);\rend."))
      << (messages.empty() ? "" : messages[0]);
  Log.clear();
  EXPECT_EQ(Run(), std::nullopt);
  EXPECT_EQ(Log, (std::vector<std::string>{"report 1631"}));  // 1000 + (31 * 10 + 6) * 2 - 1
}

// A method's argument that is an expression over values read through other calls gives the
// same as the index stored in a variable first, or the values set from literals: with globals,
// with a routine's locals and as a link inside a chain.
TEST_F(CompilerBinding, MethodArgumentOverValuesReadThroughCalls) {
  BindChain();
  // Root 7: its middle is 71, whose leaf for a step is 710 + step; K = 1, N = 6, the index 2.
  ASSERT_TRUE(Compile(
      "unit T;\ruses Shapes, Probe;\rvar r: TRoot; m: TMiddle; K, N, I: integer;\r"
      "procedure Locals(root: TRoot);\rvar K, N, I: integer;\rbegin\r"
      " K := root.GetMiddle.GetLeaf(0).Value - 709;\r N := root.GetMiddle.GetLeaf(6).Value - 710;\r"
      " Report(root.GetMiddle.GetLeaf((K * 11 + 3) mod N).Value);\r"
      " I := (K * 11 + 3) mod N;\r Report(root.GetMiddle.GetLeaf(I).Value);\rend;\r"
      "begin\r r := NewRoot(7);\r m := r.GetMiddle;\r"
      " K := m.GetLeaf(0).Value - 709;\r N := m.GetLeaf(6).Value - 710;\r"
      " Report(m.GetLeaf((K * 11 + 3) mod N).Value);\r"
      " Report(r.GetMiddle.GetLeaf((K * 11 + 3) mod N).Value);\r"
      " I := (K * 11 + 3) mod N;\r Report(m.GetLeaf(I).Value);\r"
      " K := 1;\r N := 6;\r Report(m.GetLeaf((K * 11 + 3) mod N).Value);\r"
      " Locals(r);\rend."))
      << (messages.empty() ? "" : messages[0]);
  Log.clear();
  EXPECT_EQ(Run(), std::nullopt);
  EXPECT_EQ(Log, std::vector<std::string>(6, "report 712"));
}

TEST_F(CompilerBinding, RoutineLeftUnboundFailsWhenCalled) {
  parser.OnBindExternals = [](TQorScript_Parser&, const std::string&) {};
  ASSERT_TRUE(Compile("unit T;\ruses Plain, Probe;\rbegin\r Report(1);\r Unbound;\r Report(2);\rend."));
  Log.clear();
  const std::optional<std::string> failure = Run();
  ASSERT_TRUE(failure.has_value());
  EXPECT_NE(failure->find("External method is not assigned"), std::string::npos) << *failure;
  EXPECT_EQ(Log, (std::vector<std::string>{"report 1"}));
}

struct ChainError {
  const char* name;
  std::string statements;
  std::string message;
};

class CompilerChainErrors : public CompilerBinding, public testing::WithParamInterface<ChainError> {};

TEST_P(CompilerChainErrors, AreReportedWithTheirLine) {
  EXPECT_FALSE(Compile("unit T;\ruses Shapes;\rvar r: TRoot;\r l: TLeaf;\r i: integer;\rbegin\r" +
                       GetParam().statements + "\rend."));
  ASSERT_FALSE(messages.empty());
  EXPECT_EQ(messages[0], GetParam().message);
}

const ChainError kChainErrors[] = {
    {"ProcedureAtTheEndOfAFactor", " i := r.GetMiddle.GetLeaf(1).Touch;", "T(7): procedures do not have a return value"},
    {"MethodOfAnotherClass", " i := r.GetMiddle.Value;", "T(7): unknown class procedure \"Value\""},
    // A chain ends at a procedure: what follows it is not part of the chain.
    {"LinkAfterAProcedure", " l.Touch.Value;", "T(7): \"end\" expected, but found . instead"},
    {"ArgumentOfTheWrongType", " i := r.GetMiddle.GetLeaf('x').Value;", "T(7): Type dismatch!"},
};

std::string ChainErrorName(const testing::TestParamInfo<ChainError>& param) { return param.param.name; }

INSTANTIATE_TEST_SUITE_P(Chains, CompilerChainErrors, testing::ValuesIn(kChainErrors), ChainErrorName);

}  // namespace
}  // namespace qorvex::test
