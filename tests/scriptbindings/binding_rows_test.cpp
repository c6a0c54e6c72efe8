// Rows as scripts reach them: the value conventions of each script type, partial, case-folded
// and spoofed declarations, nil and dead objects, and the limits on what scripts store and make.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "script/parser.h"
#include "script/runtime.h"
#include "scriptbindings/binding_limits.h"
#include "scriptbindings/unit_declaration.h"
#include "support/binding_harness.h"
#include "support/probe_binding_unit.h"

namespace qorvex::test {
namespace {

int64_t IntegerResult(const TCallOutcome& Outcome) {
  return TScriptHostCell(Outcome.Result.Get(), TScriptHostCell::kResultIndex).Integer();
}
// Also used on integer and boolean results, so one comparison serves every getter. A long double
// holds 32-bit integers and singles exactly, which makes comparing with == sound.
long double FloatResult(const TCallOutcome& Outcome) {
  return TScriptHostCell(Outcome.Result.Get(), TScriptHostCell::kResultIndex).Float();
}

// Probe is made directly in C++ and is not counted as made by a script, so MadeProbeCount() and
// ScriptMadeObjectCount() start at zero while Probe is alive.
class BindingRows : public testing::Test {
 protected:
  // Probes that scripts create outlive the script run and are not owned by the fixture. Without
  // this call they would carry over and upset the exact counts that other tests expect.
  void TearDown() override { FreeMadeProbes(); }

  // A script with P, a probe made by Test_Probe_Create, running Body.
  bool RunProbe(const std::string& Body, const std::string& Variables = "") {
    // Variables lands right after the declaration of P, so it may open a var section of its own.
    // The return value tells that the script compiled and ran, not that it ended well: a run-time
    // error still gives true and shows up in Harness.Reports.
    return Harness.Run("unit Main;\r\nuses Test_Probe;\r\nvar P: TTestProbe;\r\n" + Variables +
                       "begin\r\n P := Test_Probe_Create;\r\n" + Body + "\r\nend.\r\n");
  }

  TBindingHarness Harness{{&ProbeBindingUnit()}};
  TTestProbe Probe;
};

// The declaration text is generated from the probe unit's rows. The lines checked here cover a
// forward class, a derived class, var parameters, functions, an object result and free routines. A
// byte getter is declared as integer, since scripts see the wider type.
TEST(BindingDeclaration, ProbeUnitIsWrittenFromItsRows) {
  const std::string Text = UnitDeclarationSource(ProbeBindingUnit(), {});
  // rfind with position 0 can only match at the start, so this checks a prefix.
  EXPECT_EQ(Text.rfind("unit Test_Probe;\r\n", 0), 0u) << Text;
  for (const char* Line :
       {"  TTestProbe = class;\r\n", "  TTestProbeChild = class(TTestProbe)\r\n",
        "    procedure SetText(Text: string);\r\n",
        "    procedure GetPosition(var X: single; var Y: single; var Z: single);\r\n",
        "    procedure SetColor(R: single; G: single; B: single; A: single);\r\n",
        "    function Sum(Count: integer; Step: single): single;\r\n",
        "    function GetByte: integer;\r\n", "    function GetFlag: boolean;\r\n",
        "    procedure AppendText(var Out: string);\r\n", "    function Self: TTestProbe;\r\n",
        "function Test_Probe_Create: TTestProbe; external;\r\n",
        "function Test_Probe_ClassOf(Item: pointer): string; external;\r\n",
        "procedure Test_Probe_Nothing(Value: integer); external;\r\n"}) {
    EXPECT_NE(Text.find(Line), std::string::npos) << Line << "\n" << Text;
  }
}

// One value convention: a setter given Value stores what Stored accepts; the getter reads Read.
struct TValueCase {
  const char* Name;
  const char* Setter;
  // Passed as argument 1. The alternative it holds (integer or single) decides the kind of cell
  // the setter receives.
  TCallValue Value;
  // Looks at the C++ field directly, so a setter and a getter that are wrong in matching ways
  // cannot cancel out.
  bool (*Stored)(const TTestProbe&);
  const char* Getter;
  // Wide enough for the integer, boolean and floating getters alike.
  long double Read;
};

class BindingValues : public BindingRows, public testing::WithParamInterface<TValueCase> {};

// Each case runs on a fresh fixture, so the probe starts with its default fields. The setter's
// effect is checked on the object before the getter is called.
TEST_P(BindingValues, SetterStoresAndGetterReads) {
  const TValueCase& Case = GetParam();
  // Cell 0 is the object's handle, as for every method, and the value follows as argument 1.
  const auto Set = CallRoutine(Case.Setter, {int64_t{Probe.ScriptHandle()}, Case.Value});
  ASSERT_FALSE(Set.Error) << *Set.Error;
  EXPECT_TRUE(Case.Stored(Probe));
  const auto Get = CallRoutine(Case.Getter, {int64_t{Probe.ScriptHandle()}});
  ASSERT_FALSE(Get.Error) << *Get.Error;
  EXPECT_EQ(FloatResult(Get), Case.Read);
}

// Integers are cut to the field's width: 300 - 256 = 44, -1 becomes 255, and 70000 - 65536 = 4464.
// For booleans only 1 counts as true, so 2 and 255 store false. 0.1f is widened to double
// unchanged, which is not the same number as the double 0.1.
INSTANTIATE_TEST_SUITE_P(
    Probe, BindingValues,
    testing::Values(
        TValueCase{"BooleanOne", "TTestProbe.SetFlag", int64_t{1},
                   [](const TTestProbe& P) { return P.Flag; }, "TTestProbe.GetFlag", 1},
        TValueCase{"BooleanTwo", "TTestProbe.SetFlag", int64_t{2},
                   [](const TTestProbe& P) { return !P.Flag; }, "TTestProbe.GetFlag", 0},
        TValueCase{"Boolean255", "TTestProbe.SetFlag", int64_t{255},
                   [](const TTestProbe& P) { return !P.Flag; }, "TTestProbe.GetFlag", 0},
        TValueCase{"BooleanByteOne", "TTestProbe.SetFlagByte", int64_t{1},
                   [](const TTestProbe& P) { return P.FlagByte == 1; }, "TTestProbe.GetFlagByte", 1},
        TValueCase{"BooleanByteTwo", "TTestProbe.SetFlagByte", int64_t{2},
                   [](const TTestProbe& P) { return P.FlagByte == 0; }, "TTestProbe.GetFlagByte", 0},
        TValueCase{"ByteFrom300", "TTestProbe.SetByte", int64_t{300},
                   [](const TTestProbe& P) { return P.ByteValue == 44; }, "TTestProbe.GetByte", 44},
        TValueCase{"ByteFromMinusOne", "TTestProbe.SetByte", int64_t{-1},
                   [](const TTestProbe& P) { return P.ByteValue == 255; }, "TTestProbe.GetByte", 255},
        TValueCase{"WordFrom70000", "TTestProbe.SetWord", int64_t{70000},
                   [](const TTestProbe& P) { return P.WordValue == 4464; }, "TTestProbe.GetWord",
                   4464},
        TValueCase{"Integer", "TTestProbe.SetNumber", int64_t{-123456},
                   [](const TTestProbe& P) { return P.Number == -123456; }, "TTestProbe.GetNumber",
                   -123456},
        TValueCase{"DoubleFromSingle", "TTestProbe.SetDouble", 0.1f,
                   [](const TTestProbe& P) { return P.Double == static_cast<double>(0.1f); },
                   "TTestProbe.GetDouble", static_cast<long double>(0.1f)},
        TValueCase{"Single", "TTestProbe.SetSingle", -2.5f,
                   [](const TTestProbe& P) { return P.Single == -2.5f; }, "TTestProbe.GetSingle",
                   -2.5}),
    [](const auto& Info) { return std::string(Info.param.Name); });

// The field holds the double 0.1, but a script's floating result is a single, so the getter gives
// 0.1f. The comparison with the widened 0.1f would fail if the full double came through.
TEST_F(BindingRows, DoubleFieldReadsRoundedToSingle) {
  Probe.Double = 0.1;
  const auto Get = CallRoutine("TTestProbe.GetDouble", {int64_t{Probe.ScriptHandle()}});
  ASSERT_FALSE(Get.Error);
  EXPECT_EQ(FloatResult(Get), static_cast<long double>(0.1f));
}

// Each value read back through a var parameter is folded into one that is stored again, so the
// final fields prove both directions. X + Y * 10 + Z * 100 is 1.5 - 20 + 300 = 281.5, and the
// color parts add up to 2.5. ReadNumbers gives back 41, which is stored as 42. The inputs and sums
// are exact in binary, so the checks can use plain equality.
TEST_F(BindingRows, VectorsTravelAsSinglesAndVarParameters) {
  ASSERT_TRUE(RunProbe(
      " P.SetPosition(1.5, -2.0, 3.0);\r\n P.SetColor(0.25, 0.5, 0.75, 1.0);\r\n"
      " P.GetPosition(X, Y, Z);\r\n P.SetSingle(X + Y * 10.0 + Z * 100.0);\r\n"
      " P.GetColor(X, Y, Z, W);\r\n P.SetDouble(X + Y + Z + W);\r\n"
      " P.SetText('ab');\r\n S := '>';\r\n P.AppendText(S);\r\n P.SetText(S);\r\n"
      " P.SetNumber(41);\r\n P.ReadNumbers(I, X);\r\n P.SetNumber(I + 1);",
      "var X, Y, Z, W: single;\r\n S: string;\r\n I: integer;\r\n"));
  // The streamed operands are evaluated only when the expectation fails, so Reports[0] is not
  // touched while the list is empty. The same holds for the similar lines below.
  EXPECT_TRUE(Harness.Reports.empty()) << Harness.Reports[0].Text << Harness.Reports[0].Value;
  ASSERT_EQ(MadeProbeCount(), 1u);
  EXPECT_EQ(ScriptMadeObjectCount(), 1u);
  // The cast to a reference throws if the last made probe is not a TTestProbe, which fails the
  // test here instead of reading wrong fields.
  const auto& Made = dynamic_cast<const TTestProbe&>(LastMadeProbe());
  EXPECT_EQ(Made.Position, (TVec3d{1.5, -2, 3}));
  EXPECT_EQ(Made.Color, (TVec4f{0.25f, 0.5f, 0.75f, 1}));
  EXPECT_EQ(Made.Single, 281.5f);
  EXPECT_EQ(Made.Double, 2.5);
  EXPECT_EQ(Made.Text, ">ab");
  EXPECT_EQ(Made.Number, 42);
}

// P is never assigned and so is nil. The script still compiles and starts. The call then ends it
// with exactly one report, which names the routine and the cell at fault; the object counts as
// argument 0.
TEST_F(BindingRows, MethodOnNilEndsTheScriptNamingTheRoutine) {
  ASSERT_TRUE(Harness.Run(
      "unit Main;\r\nuses Test_Probe;\r\nvar P: TTestProbe;\r\nbegin\r\n P.SetNumber(5);\r\nend.\r\n"));
  ASSERT_EQ(Harness.Reports.size(), 1u);
  EXPECT_EQ(Harness.Reports[0].Code, 52);
  EXPECT_EQ(Harness.Reports[0].Text.rfind("Script RunTime Error", 0), 0u);
  EXPECT_EQ(Harness.Reports[0].Value, "Error in opr: calex TTestProbe.SetNumber: argument 0 is nil");
}

// The level tree's own Test_Probe takes the place of the generated declaration and names just one
// method and one free routine. Rows that it does not declare must not stand in the way of binding
// the two that it does.
TEST_F(BindingRows, PartialDeclarationBindsWhatItDeclares) {
  Harness.AddLevelUnit("Test_Probe",
                       "unit Test_Probe;\r\ntype\r\n TTestProbe = class\r\n public\r\n"
                       "  procedure SetNumber(V: integer);\r\n end;\r\n"
                       "function Test_Probe_Create: TTestProbe; external;\r\nbegin\r\nend.\r\n");
  ASSERT_TRUE(RunProbe(" P.SetNumber(7);"));
  EXPECT_TRUE(Harness.Reports.empty()) << Harness.Reports[0].Text;
  ASSERT_EQ(MadeProbeCount(), 1u);
}

// The same source is run twice, and the only difference is kIgnoreCase. With the flag,
// "test_probe" finds the host unit registered as "Test_Probe". Without it the routine stays
// unbound.
TEST_F(BindingRows, UnitNameInOtherCaseBindsOnlyByTheDefaultRule) {
  Harness.AddLevelUnit("test_probe",
                       "unit test_probe;\r\nprocedure Test_Probe_Nothing(V: integer); external;\r\n"
                       "begin\r\nend.\r\n");
  const std::string Source =
      "unit Main;\r\nuses test_probe;\r\nbegin\r\n Test_Probe_Nothing(1);\r\nend.\r\n";
  EXPECT_EQ(Harness.CompileAndRun(Source, TQorScript_Parser::kRequireUnitHeader |
                                              TQorScript_Parser::kRequireEndDot |
                                              TQorScript_Parser::kIgnoreCase),
            "");
  EXPECT_NE(Harness.CompileAndRun(Source, TQorScript_Parser::kRequireUnitHeader |
                                              TQorScript_Parser::kRequireEndDot)
                .find("External method is not assigned"),
            std::string::npos);
  // Neither run leaves a compile message, so the failure above comes from binding the external and
  // not from the syntax.
  EXPECT_TRUE(Harness.CompileMessages().empty()) << Harness.CompileMessages()[0];
}

// NaN and both infinities are turned away with an error naming the argument, and the object keeps
// the values it had before the call.
TEST_F(BindingRows, NonFiniteSinglesAreRefused) {
  Probe.Single = 4;
  Probe.Position = {1, 2, 3};
  for (const float Bad : {std::numeric_limits<float>::quiet_NaN(),
                          std::numeric_limits<float>::infinity(),
                          -std::numeric_limits<float>::infinity()}) {
    const auto Set = CallRoutine("TTestProbe.SetSingle", {int64_t{Probe.ScriptHandle()}, Bad});
    // An ASSERT, because the next line dereferences the optional.
    ASSERT_TRUE(Set.Error);
    EXPECT_EQ(*Set.Error, "TTestProbe.SetSingle: argument 1 is not a finite number");
    EXPECT_EQ(Probe.Single, 4);
    // The bad value is the last of three. If the routine stored components while still reading
    // them, 5 and 6 would already be in Position when the error came, so this shows that all are
    // checked before any is stored.
    const auto Vector = CallRoutine("TTestProbe.SetPosition",
                                    {int64_t{Probe.ScriptHandle()}, 5.0f, 6.0f, Bad});
    EXPECT_TRUE(Vector.Error);
    EXPECT_EQ(Probe.Position, (TVec3d{1, 2, 3}));
  }
}

// The limit is inclusive: 65536 bytes are stored and 65537 are refused. The refused text uses
// another letter, so the last check shows that the earlier text is still whole, neither replaced
// nor cut.
TEST_F(BindingRows, StoredTextHasALimit) {
  const auto Longest = CallRoutine(
      "TTestProbe.SetText", {int64_t{Probe.ScriptHandle()}, std::string(kMaxStoredScriptText, 'a')});
  EXPECT_FALSE(Longest.Error);
  EXPECT_EQ(Probe.Text.size(), kMaxStoredScriptText);
  const auto Longer = CallRoutine("TTestProbe.SetText", {int64_t{Probe.ScriptHandle()},
                                                         std::string(kMaxStoredScriptText + 1, 'b')});
  ASSERT_TRUE(Longer.Error);
  EXPECT_EQ(Longer.Error->rfind("TTestProbe.SetText: argument 1 holds 65537 bytes", 0), 0u);
  EXPECT_EQ(Probe.Text, std::string(kMaxStoredScriptText, 'a'));
}

// Objects made in C++ and marked as script-made fill the count up to one below the limit, which is
// much quicker than creating them all through the routine. One create then fits and the next is
// refused.
TEST_F(BindingRows, MadeObjectsHaveALimit) {
  std::vector<std::unique_ptr<TTestProbe>> Others;
  // The loop goes by the live count and not by a fixed number of rounds, so it leaves exactly one
  // free place.
  while (ScriptMadeObjectCount() < kMaxScriptMadeObjects - 1) {
    Others.push_back(std::make_unique<TTestProbe>());
    Others.back()->MarkScriptMade();
  }
  EXPECT_FALSE(CallRoutine("Test_Probe_Create", {}).Error);
  const auto Refused = CallRoutine("Test_Probe_Create", {});
  ASSERT_TRUE(Refused.Error);
  EXPECT_EQ(*Refused.Error, "Test_Probe_Create: too many objects made by scripts (65536)");
  // Still 1, so the refused call left no probe behind.
  EXPECT_EQ(MadeProbeCount(), 1u);
  // Destroying a marked object lowers the count, and the freed place can be used at once.
  Others.pop_back();
  EXPECT_FALSE(CallRoutine("Test_Probe_Create", {}).Error);
  Others.clear();
  FreeMadeProbes();
  EXPECT_EQ(ScriptMadeObjectCount(), 0u);
}

// Handles that name no live probe all end in the same error: a freed object, a freed object whose
// slot is in use again, a live object of another class, and random numbers.
TEST_F(BindingRows, DeadHandlesAreRunTimeErrors) {
  auto Doomed = std::make_unique<TTestProbe>();
  // Taken while the object is alive; from here on only the number is left.
  const uint32_t Handle = Doomed->ScriptHandle();
  Doomed.reset();
  const std::string NotLive = "TTestProbe.SetNumber: argument 0 is not a live TTestProbe object";
  EXPECT_EQ(CallRoutine("TTestProbe.SetNumber", {int64_t{Handle}, int64_t{1}}).Error, NotLive);
  // The slot comes round again under another class once enough slots were freed.
  std::vector<std::unique_ptr<TTestOther>> Others;
  // Keeps the slot part of a handle. Two handles that agree under this mask name the same slot,
  // even if the handles as a whole differ.
  constexpr uint32_t kIndexMask = THandleRegistry::kMaxObjects;
  // Each round adds up to two objects and gives up the oldest one, so slots are freed and taken
  // again while the newest object stays at the back. The list grows by one a round, which bounds
  // the search at 4096 objects. It ends early when the newest object sits in the dead probe's
  // slot.
  while (Others.size() < 4096 &&
         (Others.empty() || (Others.back()->ScriptHandle() & kIndexMask) != (Handle & kIndexMask))) {
    Others.push_back(std::make_unique<TTestOther>());
    if ((Others.back()->ScriptHandle() & kIndexMask) != (Handle & kIndexMask)) {
      Others.push_back(std::make_unique<TTestOther>());
      // Only the front is dropped, and there are at least two objects at this point, so the one
      // the loop condition looks at next survives.
      Others.front()->DropScriptHandle();
      Others.erase(Others.begin());
    }
  }
  // Makes sure that the loop ended by finding the slot and not by reaching its bound. Otherwise
  // the next check would only repeat the plain dead-handle case.
  ASSERT_EQ(Others.back()->ScriptHandle() & kIndexMask, Handle & kIndexMask);
  EXPECT_EQ(CallRoutine("TTestProbe.SetNumber", {int64_t{Handle}, int64_t{1}}).Error, NotLive);
  // Another class's live handle, and values that are no handle.
  EXPECT_EQ(CallRoutine("TTestProbe.SetNumber",
                        {int64_t{Others.back()->ScriptHandle()}, int64_t{1}})
                .Error,
            NotLive);
  // A fixed seed gives the same values on every run, so a failure can be repeated.
  std::mt19937 Random(76);
  for (int Round = 0; Round < 200; ++Round) {
    const uint32_t Value = Random();
    // Zero is nil and has an error text of its own, and a value that happens to be a live handle
    // is not a case for this check.
    if (Value == 0 || ScriptObjectHandles().ClassOf(Value) != nullptr) continue;
    EXPECT_EQ(CallRoutine("TTestProbe.SetNumber", {int64_t{Value}, int64_t{1}}).Error, NotLive);
  }
}

// SetNumber and SetText belong to TTestProbe but are called with a TTestProbeChild handle, so the
// class check must accept descendants. C.Self goes through a pointer parameter, which takes an
// object of any class.
TEST_F(BindingRows, DerivedObjectPassesABaseRoutine) {
  ASSERT_TRUE(Harness.Run("unit Main;\r\nuses Test_Probe;\r\nvar C: TTestProbeChild;\r\n"
                          "begin\r\n C := Test_Probe_CreateChild;\r\n C.SetNumber(3);\r\n"
                          " C.SetText(Test_Probe_ClassOf(C.Self));\r\nend.\r\n"));
  EXPECT_TRUE(Harness.Reports.empty()) << Harness.Reports[0].Value;
}

// P keeps the old handle after Free, because freeing does not set the variable to nil. The error
// is therefore "not a live object" and not "is nil".
TEST_F(BindingRows, HandleOfAnObjectFreedInTheSameRunIsAnError) {
  ASSERT_TRUE(RunProbe(" P.SetNumber(1);\r\n P.Free;\r\n P.SetNumber(2);"));
  EXPECT_EQ(Harness.RunTimeError(),
            "Error in opr: calex TTestProbe.SetNumber: argument 0 is not a live TTestProbe object");
  // Free also took the probe out of the made list, so TearDown has nothing left to free.
  EXPECT_EQ(MadeProbeCount(), 0u);
}

// The script compiles although the variable has an unrelated class, so it is the routine's own
// check of argument 0 that stops it.
TEST_F(BindingRows, ObjectOfAnotherClassIsAnError) {
  ASSERT_TRUE(Harness.Run("unit Main;\r\nuses Test_Probe;\r\nvar O: TTestOther;\r\n"
                          "begin\r\n O := Test_Probe_CreateOther;\r\n"
                          " Test_Probe_OrNil(O);\r\nend.\r\n"));
  // Comparing the position with the prefix length means that the routine's message follows
  // directly after "Error in opr: calex ".
  EXPECT_EQ(Harness.RunTimeError().find("Test_Probe_OrNil: argument 0 is not a live TTestProbe"),
            std::string("Error in opr: calex ").size())
      << Harness.RunTimeError();
}

// A level tree that ships its own "Test_Probe" declaring Declaration (inside the class when
// InClass) and a script whose Body calls it.
struct TSpoofCase {
  const char* Name;
  // Differs on purpose from the row of the same name, in a parameter type, a count, the kind of
  // routine or the result type.
  const char* Declaration;
  // Chooses where Declaration goes: among the class's methods, or after the class as a free
  // routine.
  bool InClass;
  // May use the variables P and I, which the test's script declares.
  const char* Body;
  // The message without the "Error in opr: calex " prefix, which the test adds.
  const char* Error;
};

class BindingSpoofs : public BindingRows, public testing::WithParamInterface<TSpoofCase> {};

TEST_P(BindingSpoofs, EndInARunTimeError) {
  const TSpoofCase& Case = GetParam();
  // The "OfObject" case declares Test_Probe_Create itself, so the usual declaration is left out
  // there to avoid having it twice. The choice goes by the case's name, so renaming that case
  // means changing this line too.
  const std::string Create = std::string(Case.InClass ? "" : Case.Declaration) +
                             (std::string(Case.Name) == "OfObject"
                                  ? ""
                                  : "function Test_Probe_Create: TTestProbe; external;\r\n");
  Harness.AddLevelUnit("Test_Probe",
                       "unit Test_Probe;\r\ntype\r\n TTestProbe = class\r\n public\r\n" +
                           std::string(Case.InClass ? Case.Declaration : "") + "\r\n end;\r\n" +
                           Create + "begin\r\nend.\r\n");
  ASSERT_TRUE(Harness.Run(std::string("unit Main;\r\nuses Test_Probe;\r\nvar P: TTestProbe;\r\n"
                                      " I: integer;\r\nbegin\r\n I := 0;\r\n") +
                          Case.Body + "\r\n I := I + 1;\r\nend.\r\n"))
      << Harness.CompileMessages()[0];
  // The compiler trusts the level's declaration and finds nothing wrong. The mismatch comes to
  // light only when the host routine looks at the cells it was given.
  EXPECT_TRUE(Harness.CompileMessages().empty());
  EXPECT_EQ(Harness.RunTimeError(), std::string("Error in opr: calex ") + Case.Error);
  for (const TBindingReport& Report : Harness.Reports) EXPECT_EQ(Report.Code, 52);
}

// Argument counts include the object cell, so SetPosition with two singles is "declared with 3",
// against the 4 it takes. The type code in a message is that of the cell received: 10 for the
// string argument and 6 for the integer result.
INSTANTIATE_TEST_SUITE_P(
    Probe, BindingSpoofs,
    testing::Values(
        TSpoofCase{"StringForSingle", "  procedure SetSingle(V: string);", true,
                   " P := Test_Probe_Create;\r\n P.SetSingle('1.5');",
                   "TTestProbe.SetSingle: argument 1 is not a number (type code 10)"},
        TSpoofCase{"OneCellTooFew", "  procedure SetPosition(X: single; Y: single);", true,
                   " P := Test_Probe_Create;\r\n P.SetPosition(1.0, 2.0);",
                   "TTestProbe.SetPosition: declared with 3 arguments, takes 4"},
        TSpoofCase{"ProcedureAsFunction", "  function SetNumber(V: integer): integer;", true,
                   " P := Test_Probe_Create;\r\n I := P.SetNumber(1);",
                   "TTestProbe.SetNumber: declared as a function, is a procedure"},
        TSpoofCase{"FunctionAsProcedure", "  procedure GetNumber;", true,
                   " P := Test_Probe_Create;\r\n P.GetNumber;",
                   "TTestProbe.GetNumber: declared as a procedure, is a function"},
        TSpoofCase{"ResultOfAnotherKind", "  function GetText: integer;", true,
                   " P := Test_Probe_Create;\r\n I := P.GetText;",
                   "TTestProbe.GetText: result is not a string (type code 6)"},
        TSpoofCase{"OfObject", "function Test_Probe_Create: TTestProbe; external of object;\r\n",
                   false, " P := Test_Probe_Create;",
                   "Test_Probe_Create: declared \"of object\""}),
    [](const auto& Info) { return std::string(Info.param.Name); });

// Two checks in order: first the number of cells, then the type of cell 0. A single integer fails
// on the count (1 against 2). Two integers pass the count but fail because the first is no object.
TEST_F(BindingRows, MethodCalledAsAFreeRoutineIsAnError) {
  // What a method declared as a free routine passes: its arguments without the object cell.
  std::vector<TQorScript_ValueRef> Args{MakeCell(ScriptType::Integer, int64_t{5})};
  const auto Outcome = CallRoutineWith("TTestProbe.SetNumber", std::move(Args), {});
  EXPECT_EQ(Outcome.Error, "TTestProbe.SetNumber: declared with 1 arguments, takes 2");
  std::vector<TQorScript_ValueRef> Shifted{MakeCell(ScriptType::Integer, int64_t{5}),
                                           MakeCell(ScriptType::Integer, int64_t{6})};
  EXPECT_EQ(CallRoutineWith("TTestProbe.SetNumber", std::move(Shifted), {}).Error,
            "TTestProbe.SetNumber: argument 0 is not an object (type code 6)");
}

// The row exists but its routine does nothing, so the prepared 17 comes back untouched. The nil
// object is no error either, since nothing reads it.
TEST_F(BindingRows, EmptyRowsLeaveTheResultAsPrepared) {
  std::vector<TQorScript_ValueRef> Args{MakeCell(ScriptType::Object, int64_t{0})};
  const auto Outcome = CallRoutineWith("TTestProbe.Reserved", std::move(Args),
                                       MakeCell(ScriptType::Integer, int64_t{17}));
  EXPECT_FALSE(Outcome.Error);
  EXPECT_EQ(IntegerResult(Outcome), 17);
}

// The object cell is 0, which would be an error for a method such as SetNumber. The result is 1
// for the probe made in the line above; the fixture's own Probe is alive too but is not counted.
TEST_F(BindingRows, SelfUnusedMethodsDoNotReadTheObjectCell) {
  CallRoutine("Test_Probe_Create", {});
  const auto Outcome = CallRoutine("TTestProbe.LiveProbes", {int64_t{0}});
  ASSERT_FALSE(Outcome.Error) << *Outcome.Error;
  EXPECT_EQ(IntegerResult(Outcome), 1);
}

// The machine's calls on inline slots (every cell a scalar of the call) end as calls on records
// holding the same values: the same result, the same object state, the same error.
struct TScalarCallCase {
  const char* Name;
  // The cells in call order, with the object first for methods. Each holds 32 raw bits and a type
  // code.
  std::vector<TScriptHostScalar> Args;
  uint8_t Result;  // the result's type code, 0 for none
};

// Each case is run twice on the same row, once on heap records and once on scalars, and the two
// outcomes are compared with each other. No expected values are written down, so a new case needs
// just its arguments and result type.
TEST_F(BindingRows, CallsOnScalarsEndAsCallsOnRecords) {
  auto Doomed = std::make_unique<TTestProbe>();
  const uint32_t Dead = Doomed->ScriptHandle();
  Doomed.reset();
  TTestOther Other;
  const uint32_t P = Probe.ScriptHandle();
  // Scalars carry a single as its bit pattern, so 1.5 must be given as bits and not converted to
  // an integer.
  const uint32_t Half = std::bit_cast<uint32_t>(1.5f);
  using namespace ScriptType;
  // Next to valid calls there are nil, dead and foreign objects, swapped, missing and extra
  // arguments, and results that are absent, unwanted or of another type. 0xFFFFFFF7 is -9 as a
  // signed 32-bit number; in a record it arrives as the positive 4294967287, and both ways must
  // store the same Number.
  const TScalarCallCase Cases[] = {
      {"TTestProbe.Sum", {{P, Object}, {3, Integer}, {Half, Single}}, Single},
      {"TTestProbe.Sum", {{P, Pointer}, {Half, Single}, {4, Integer}}, Single},
      {"TTestProbe.Sum", {{P, Object}, {3, Integer}, {Half, Single}}, Integer},
      {"TTestProbe.Sum", {{0, Object}, {3, Integer}, {Half, Single}}, Single},
      {"TTestProbe.Sum", {{Dead, Object}, {3, Integer}, {Half, Single}}, Single},
      {"TTestProbe.Sum", {{Other.ScriptHandle(), Object}, {3, Integer}, {Half, Single}}, Single},
      {"TTestProbe.Sum", {{P, Object}, {3, Integer}}, Single},
      {"TTestProbe.Sum", {{P, Object}, {3, Integer}, {Half, Single}}, 0},
      {"TTestProbe.Sum", {{P, Object}, {3, Integer}, {P, Object}}, Single},
      {"TTestProbe.GetNumber", {{P, Object}}, Integer},
      {"TTestProbe.GetNumber", {{P, Object}}, Cardinal},
      {"TTestProbe.GetNumber", {{P, Object}}, Single},
      {"TTestProbe.GetNumber", {{P, Integer}}, Integer},
      {"TTestProbe.SetNumber", {{P, Object}, {0xFFFFFFF7u, Integer}}, 0},
      {"TTestProbe.SetNumber", {{P, Object}, {Half, Single}}, 0},
      {"TTestProbe.SetNumber", {{P, Object}, {9, Integer}}, Integer},
      {"TTestProbe.SetNumber", {{P, Object}, {9, Integer}, {9, Integer}}, 0},
      {"TTestProbe.SetSingle", {{P, Object}, {5, Cardinal}}, 0},
      {"TTestProbe.GetFlag", {{P, Object}}, Integer},
      {"TTestProbe.LiveProbes", {{0, Object}}, Integer},
      {"Test_Probe_OrNil", {{0, Object}}, Object},
      {"Test_Probe_OrNil", {{P, Object}}, Pointer},
      {"Test_Probe_OrNil", {{Dead, Object}}, Object},
  };
  for (const TScalarCallCase& Case : Cases) {
    SCOPED_TRACE(std::string(Case.Name) + " of " + std::to_string(Case.Args.size()));
    const TScriptBindingRow* Row = FindBindingRow(Case.Name);
    ASSERT_NE(Row, nullptr);
    // On records.
    Probe.Number = 7;
    Probe.Single = 0.5f;
    std::vector<TQorScript_ValueRef> Records;
    for (const TScriptHostScalar& Arg : Case.Args) {
      // A single is rebuilt from its bits because a record holds the number itself. The other
      // types are widened without a sign.
      Records.push_back(Arg.Code == Single ? MakeCell(Single, std::bit_cast<float>(Arg.Bits))
                                           : MakeCell(Arg.Code, int64_t{Arg.Bits}));
    }
    TQorScript_ValueRef ResultRecord;
    // For a result code of 0 the reference stays empty, which is how a call without a result cell
    // looks.
    if (Case.Result != 0) ResultRecord = MakeCell(Case.Result, int64_t{0});
    const TCallOutcome OnRecords = CallRowWith(*Row, Records, ResultRecord);
    // Copied now, because the second run writes to the same probe.
    const int32_t NumberOnRecords = Probe.Number;
    const float SingleOnRecords = Probe.Single;
    // On scalars.
    Probe.Number = 7;
    // Both fields return to the values the first run started from. Otherwise a call that changes
    // nothing could seem to differ, or a missing store could go unnoticed.
    Probe.Single = 0.5f;
    // A copy, since the call takes a pointer to writable cells and the case table is const.
    std::vector<TScriptHostScalar> Scalars = Case.Args;
    TScriptHostScalar ResultScalar{0, Case.Result};
    TQorScript_RunTime RunTime;
    // The call works on the cells in place, so Scalars and ResultScalar have to outlive it. A null
    // result pointer matches the empty reference of the first run.
    TScriptHostCall Call(RunTime, Scalars.data(), static_cast<int32_t>(Scalars.size()),
                         Case.Result != 0 ? &ResultScalar : nullptr);
    std::optional<std::string> Error;
    try {
      Row->Proc(Call);
    } catch (const EQorScriptError& Failure) {
      Error = Failure.what();
    }
    // Compares the optionals whole: both runs succeed, or both fail with the same text.
    EXPECT_EQ(Error, OnRecords.Error);
    EXPECT_EQ(Probe.Number, NumberOnRecords);
    EXPECT_EQ(Probe.Single, SingleOnRecords);
    // After an error the result cell has no meaning, so it is compared only for calls that
    // succeeded.
    if (Case.Result != 0 && !Error) {
      const TScriptHostCell Scalar(&ResultScalar, TScriptHostCell::kResultIndex);
      const TScriptHostCell Record(ResultRecord.Get(), TScriptHostCell::kResultIndex);
      // Objects and pointers are compared by handle. Integer, cardinal and single results can all
      // be read through Float.
      if (IsAddressType(Case.Result)) {
        EXPECT_EQ(Scalar.Handle(), Record.Handle());
      } else {
        EXPECT_EQ(Scalar.Float(), Record.Float());
      }
    }
  }
}

}  // namespace
}  // namespace qorvex::test
