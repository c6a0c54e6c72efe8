/*
 * Runs a script manager against a global and a level script tree and checks the order of what the
 * scripts did, mostly through a text log. Most scripts are compiled code assembled instruction by
 * instruction, so running, waiting and unloading are tested apart from the compiler; later tests
 * go through real sources. A test puts scripts in the trees, loads and compiles them, runs one by
 * path, then resumes waiting ones with explicit passes at a time it chooses. Scripts act through
 * host routines that reach the fixture by a global, which is set up anew for each test.
 */
#include "script/script_manager.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "code_stream_writer.h"
#include "core/engine_error.h"
#include "core/engine_options.h"
#include "script/parser.h"
#include "script/unit_registry.h"
#include "support/script_tree_entries.h"
#include "support/temp_dir.h"

namespace qorvex {
namespace {

// The host registration, the external method table of assembled programs and the unit source below
// must agree on this name, or the calls find no routine to bind to.
constexpr const char* kTestUnit = "ManagerTest";

// What the host routines below act on: the manager under test, the level the test owns, the
// game speed, and a log of what the scripts did.
struct TScriptWorld {
  TQorScript_ScriptManager* Manager = nullptr;
  // Points at the fixture's owning pointer, not at the tree, so a script can free the level and
  // the test then sees a null Level.
  std::unique_ptr<TQorScript_Tree_Root>* Level = nullptr;
  // A percentage: at 200 a wait of one second ends after half a second.
  float GameSpeed = 100.0f;
  std::vector<std::string> Log;
};
// Host routines receive only the call, so they find the fixture through this object. SetUp points
// it at the current fixture, and the routines may run only while that fixture lives.
TScriptWorld World;

void TickRoutine(TScriptHostCall& Call) { World.Log.push_back(Call.Arg(0).String()); }
void WaitFrameRoutine(TScriptHostCall&) { World.Manager->WaitForNextFrame(); }
void WaitTimeRoutine(TScriptHostCall& Call) {
  World.Manager->WaitTime(static_cast<float>(Call.Arg(0).Float()), World.GameSpeed);
}
void RunRoutine(TScriptHostCall& Call) { World.Manager->RunScript(Call.Arg(0).String()); }
void FailRoutine(TScriptHostCall& Call) { Call.Fail("boom"); }
// What the engine does when a script ends the visit: unload the level, then free it.
void UnloadLevelRoutine(TScriptHostCall&) {
  // The manager has to let go of the tree before it is freed. The script making this call may
  // itself belong to that tree, so its run has to outlast both steps.
  World.Manager->UnloadLevelScripts();
  World.Level->reset();
}
void CurrentRoutine(TScriptHostCall&) {
  const TQorScript_Tree_Entry* Current = World.Manager->CurrentScript;
  World.Log.push_back("current=" + (Current == nullptr ? std::string("nil") : Current->Name));
}

const std::array<TScriptHostRoutine, 7> kRoutines = {{
    {"Tick", TickRoutine},
    {"WaitFrame", WaitFrameRoutine},
    {"WaitTime", WaitTimeRoutine},
    {"Run", RunRoutine},
    {"Fail", FailRoutine},
    {"UnloadLevel", UnloadLevelRoutine},
    {"Current", CurrentRoutine},
}};

// Serves two phases: in run mode the routines are bound to a runtime, otherwise to the parser on
// behalf of UnitName. A target without the object its phase needs gives false.
bool RegisterTestUnit(const TUnitRegisterTarget& Target, const std::string& UnitName,
                      bool RunMode) {
  if (RunMode) {
    return Target.RunTime != nullptr && BindUnitRoutines(*Target.RunTime, kTestUnit, kRoutines);
  }
  return Target.Parser != nullptr &&
         BindUnitRoutines(*Target.Parser, UnitName, kTestUnit, kRoutines);
}

// The declaring unit of the test routines, as the global package carries such units.
constexpr const char* kTestUnitSource =
    "unit ManagerTest;\r\n"
    "procedure Tick(Text: string); external;\r\n"
    "procedure WaitFrame; external;\r\n"
    "procedure Run(Path: string); external;\r\n"
    "procedure Current; external;\r\n"
    "begin\r\n"
    "end.\r\n";

// Assembles a compiled-code stream of host calls, each with at most one argument, in the
// compiler's calling convention: one stub per routine (calex, then disc back to the caller),
// called with a return address and the arguments on the stack.
class Program {
 public:
  Program& Call(const std::string& Routine) { return AddCall(Routine, {}); }
  Program& Call(const std::string& Routine, const std::string& Text) {
    // The text goes into the program's string table and the instruction carries only its index, so
    // the first string argument of a program is number 0.
    Code_.Strings.push_back(Text);
    const auto Index = static_cast<int32_t>(Code_.Strings.size() - 1);
    return AddCall(Routine, TQorScript_Instruction{Opcode::Ils, ScriptType::String, Index, 0});
  }
  Program& Call(const std::string& Routine, float Number) {
    // The operand is an integer field, so the float travels as its raw bits; a plain conversion
    // would turn 1.0f into the integer 1, which is a different bit pattern.
    int32_t Bits;
    std::memcpy(&Bits, &Number, sizeof Bits);
    return AddCall(Routine, TQorScript_Instruction{Opcode::Pushs, ScriptType::Single, Bits, 0});
  }
  // Goes back to instruction 0, so the whole program repeats and calls added after this are not
  // reached. Such a loop needs a wait in it, or the run would not end.
  Program& GotoStart() {
    Code_.Instructions.push_back({Opcode::Goto, 0, 0, 0});
    return *this;
  }
  // Closes the body and places the stubs behind it. Stub positions depend on the body's length, so
  // the calls are patched only here. For one call with text, the body is instructions 0 to 5, Jump
  // is 6 and the stub starts at 7, so the call at 2 gets 7. Code_ is changed on the way: call this
  // once, after the last call was added.
  std::string Bytes() {
    Code_.Version = 1;
    Code_.Instructions.push_back({Opcode::Jump, 0, 0, 0});
    for (Stub& Item : Stubs_) {
      // Taken before the stub's two instructions are appended, so it is the number of the Calex,
      // where both the external method entry and the callers must point.
      const auto StubIndex = static_cast<int32_t>(Code_.Instructions.size());
      Code_.ExternalMethods.push_back({Item.Routine, kTestUnit, StubIndex});
      Code_.Instructions.push_back({Opcode::Calex, 0, 0, Item.Arguments});
      // The negative count matches the arguments the caller pushed; the caller still pops the
      // slots itself after the return.
      Code_.Instructions.push_back({Opcode::Disc, 0, -Item.Arguments, 0});
      for (size_t Site : Item.CallSites) Code_.Instructions[Site].A = StubIndex;
    }
    return test::CodeStreamBytes(Code_);
  }

 private:
  // Call sites are kept as instruction numbers, since pointers into the instruction vector would
  // not survive its growth.
  struct Stub {
    std::string Routine;
    int32_t Arguments;
    std::vector<size_t> CallSites;
  };

  // A call without an argument takes four instructions, one with an argument six. The return
  // address is pushed first and the argument above it, so the code after the call needs one Pops
  // for each of the two slots.
  Program& AddCall(const std::string& Routine, std::optional<TQorScript_Instruction> Argument) {
    auto& Code = Code_.Instructions;
    const size_t ReturnAddress = Code.size();
    // The address is not known until the optional argument is in place, so a zero is pushed now
    // and filled in below. For a first call with an argument, the call is instruction 2 and the
    // address becomes 3.
    Code.push_back({Opcode::Pushs, ScriptType::Cardinal, 0, 0});
    if (Argument) Code.push_back(*Argument);
    Code[ReturnAddress].A = static_cast<int32_t>(Code.size()) + 1;  // the call's number + 1
    StubFor(Routine, Argument ? 1 : 0).CallSites.push_back(Code.size());
    Code.push_back({Opcode::Call, 0, 0, 0});
    Code.push_back({Opcode::Noop, 0, 0, 0});  // skipped by the return
    if (Argument) Code.push_back({Opcode::Pops, 0, 0, 0});
    Code.push_back({Opcode::Pops, 0, 0, 0});
    return *this;
  }
  // The first call of a routine fixes its argument count, so one program must call it with the
  // same count throughout. The returned reference holds only until another stub is added, because
  // that may move the vector.
  Stub& StubFor(const std::string& Routine, int32_t Arguments) {
    for (Stub& Item : Stubs_) {
      if (Item.Routine == Routine) return Item;
    }
    Stubs_.push_back({Routine, Arguments, {}});
    return Stubs_.back();
  }

  test::TCodeStreamProgram Code_;
  std::vector<Stub> Stubs_;
};

// A script-event sender that scripts can see.
class TEventSender : public TObject, public TScriptObject {
  QORVEX_SCRIPT_CLASS("TEventSender", nullptr)
};

// The strings are copies, since the error entry gets them by reference. Sender is meant for
// comparing addresses: the entry it names may be gone by the time a test looks.
struct TReport {
  TObject* Sender;
  int32_t Code;
  std::string Value;
  std::string Text;
};

// Owns the manager, the level tree and the recorded reports. The manager is given only a plain
// pointer to the level tree, so a test that frees Level must have the manager unload it first.
class ScriptManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Done before anything is compiled, so that both assembled programs and sources can bind the
    // test routines.
    RegisterScriptUnit(kTestUnit, RegisterTestUnit, "");
    World = {};
    World.Manager = &Manager;
    World.Level = &Level;
    SetEngineErrorEntry([this](TObject* Sender, int32_t Code, const std::string& Value,
                               const std::string& Text) {
      Reports.push_back({Sender, Code, Value, Text});
      // Runs after the report is stored, so a hook that causes further reports finds this one
      // already in the list.
      if (OnReport) OnReport();
    });
    // The clock is a global that timed waits count from, so a value left by an earlier test would
    // shift their due times.
    dATotalTime = 0.0;
    Level = std::make_unique<TQorScript_Tree_Root>();
  }
  // The error entry captures this fixture, so it is removed before the fixture goes. The manager
  // then drops the level tree while Level still owns it.
  void TearDown() override {
    SetEngineErrorEntry(nullptr);
    Manager.UnloadLevelScripts();
  }

  // Adds an entry at a dotted path below Root, creating grouping entries on the way.
  static TQorScript_Tree_Entry& Put(TQorScript_Tree_Root& Root, const std::string& Path,
                                    const std::string& Code, const std::string& Source = "") {
    return test::PutScript(Root, Path, Source, Code);
  }
  TQorScript_Tree_Entry& Global(const std::string& Path, const std::string& Code) {
    return Put(Manager.GlobalScripts.Tree, Path, Code);
  }
  TQorScript_Tree_Entry& InLevel(const std::string& Path, const std::string& Code) {
    return Put(*Level, Path, Code);
  }
  // What the viewer does at start-up, with the global tree going through its package: write
  // "GlobalScripts.qSc" (a version-2 tree, so compiled code travels too), load it, attach the
  // level and compile both trees. Entries of the global tree are new objects afterwards.
  void CompileBoth() {
    const std::string FileName = PackageDir.file("GlobalScripts.qSc");
    // A failed ASSERT leaves only this helper; the calling test goes on with uncompiled trees.
    ASSERT_TRUE(Manager.GlobalScripts.SaveToFile(FileName, 2));
    // Emptied so that whatever runs later must have come out of the package and not from the
    // entries the test put in.
    Manager.GlobalScripts.Tree.Clear();
    Manager.LoadGlobalScripts(FileName);
    Manager.AttachLevelScripts(Level.get());
    Manager.CompileAll(false);
  }
  // Each line ends in a semicolon, so one string comparison checks the lines, their order and
  // their number.
  std::string Log() const {
    std::string Text;
    for (const std::string& Line : World.Log) Text += Line + ";";
    return Text;
  }

  test::TempDir PackageDir;
  TQorScript_ScriptManager Manager;
  std::unique_ptr<TQorScript_Tree_Root> Level;
  std::vector<TReport> Reports;
  std::function<void()> OnReport;
};

TEST_F(ScriptManagerTest, RunsByPathWithTheLevelTreeFirst) {
  Global("Menu.Open", Program().Call("Tick", "global open").Bytes());
  Global("Menu.Close", Program().Call("Tick", "global close").Bytes());
  InLevel("Menu.Open", Program().Call("Tick", "level open").Bytes());
  CompileBoth();
  Manager.RunScript("Menu.Open");
  Manager.RunScript("Menu.Close");
  Manager.RunScript("menu.open");  // paths match exactly
  Manager.RunScript("Menu.Missing");
  // Four runs leave two lines: the path in the wrong case and the unknown path run nothing and
  // report nothing.
  EXPECT_EQ(Log(), "level open;global close;");
  EXPECT_TRUE(Reports.empty());
  EXPECT_EQ(Manager.CurrentScript, nullptr);
  Manager.UnloadLevelScripts();
  // With the level gone the same path now reaches the global script that the level one had hidden.
  Manager.RunScript("Menu.Open");
  EXPECT_EQ(Log(), "level open;global close;global open;");
}

TEST_F(ScriptManagerTest, RunTimeErrorIsReportedWithCode52ByTheEntry) {
  Global("Bad.Fail", Program().Call("Tick", "a").Call("Fail").Call("Tick", "b").Bytes());
  // Built by hand because Program names the registered test unit for its external methods; this
  // one needs a unit that nobody registered.
  test::TCodeStreamProgram Unbound;
  Unbound.Version = 1;
  Unbound.ExternalMethods.push_back({"Nothing", "NoSuchUnit", 0});
  Unbound.Instructions = {{Opcode::Calex, 0, 0, 0}, {Opcode::Jump, 0, 0, 0}};
  Global("Bad.Unbound", test::CodeStreamBytes(Unbound));
  CompileBoth();
  // Looked up after CompileBoth, since the references returned while filling the global tree do
  // not outlive its reload.
  TQorScript_Tree_Entry& Failing = *Manager.FindScript("Bad.Fail");
  TQorScript_Tree_Entry& NotBound = *Manager.FindScript("Bad.Unbound");
  Manager.RunScript("Bad.Fail");
  Manager.RunScript("Bad.Unbound");
  // The second Tick of Bad.Fail is missing: the error ends the run at the failing call.
  EXPECT_EQ(Log(), "a;");
  ASSERT_EQ(Reports.size(), 2u);
  EXPECT_EQ(Reports[0].Sender, &Failing);
  EXPECT_EQ(Reports[0].Code, 52);
  EXPECT_EQ(Reports[0].Value, "Error in opr: calex boom");
  EXPECT_EQ(Reports[0].Text, "Script RunTime Error");
  EXPECT_EQ(Reports[1].Sender, &NotBound);
  EXPECT_EQ(Reports[1].Value, "Error in opr: calex External method is not assigned");
  EXPECT_FALSE(Failing.Running);  // the run ended; the script can run again
  Manager.RunScript("Bad.Fail");
  // The second run starts at the first instruction again, not behind the failed call.
  EXPECT_EQ(Log(), "a;a;");
}

TEST_F(ScriptManagerTest, AScriptWaitingForTheNextFrameResumesOncePerPass) {
  Global("Loop", Program().Call("Tick", "tick").Call("WaitFrame").GotoStart().Bytes());
  CompileBoth();
  TQorScript_Tree_Entry& Loop = *Manager.FindScript("Loop");
  Manager.RunScript("Loop");
  EXPECT_EQ(Log(), "tick;");
  EXPECT_TRUE(Loop.Running);
  EXPECT_EQ(Manager.CurrentScript, nullptr);
  for (int Frame = 1; Frame <= 3; ++Frame) {
    Manager.ProcessWaiting(Frame * 0.016);
    // One line comes from the first run and one from each pass, so after pass 3 there are four.
    // The script waits again within the pass that resumed it and is not resumed twice in that
    // pass.
    EXPECT_EQ(World.Log.size(), static_cast<size_t>(Frame + 1));
    EXPECT_EQ(Manager.Waiting.Count(), 1);
  }
  // Asked to run again while it waits: not restarted.
  Manager.RunScript("Loop");
  EXPECT_EQ(World.Log.size(), 4u);
  EXPECT_TRUE(Manager.IsScriptRunning("Loop"));
}

// The inner request finds the script already running and is ignored, so "in" appears once and the
// outer run continues to "out". A restart here would recurse without end.
TEST_F(ScriptManagerTest, AScriptThatRunsItselfByPathRunsOnce) {
  Global("Again", Program().Call("Tick", "in").Call("Run", "Again").Call("Tick", "out").Bytes());
  CompileBoth();
  Manager.RunScript("Again");
  EXPECT_EQ(Log(), "in;out;");
  EXPECT_TRUE(Reports.empty());
  EXPECT_FALSE(Manager.IsScriptRunning("Again"));
  EXPECT_EQ(Manager.CurrentScript, nullptr);
}

TEST_F(ScriptManagerTest, TwoWaitersResumeNewestFirst) {
  Global("First", Program().Call("WaitFrame").Call("Tick", "first").Bytes());
  Global("Second", Program().Call("WaitFrame").Call("Tick", "second").Bytes());
  CompileBoth();
  Manager.RunScript("First");
  Manager.RunScript("Second");
  // The count is a global and the two first runs went before, so it is cleared to count the
  // resumes of this pass alone.
  ScriptsExecutedCount = 0;
  Manager.ProcessWaiting(0.0);
  EXPECT_EQ(Log(), "second;first;");
  EXPECT_EQ(ScriptsExecutedCount, 2);
  EXPECT_FALSE(Manager.IsScriptRunning("First"));
  EXPECT_FALSE(Manager.IsScriptRunning("Second"));
}

// The delay is the seconds times 100 divided by the speed: 1 second at 50 lasts 2. A speed of 0
// counts as 100, which avoids a division by zero and a wait without end.
TEST_F(ScriptManagerTest, TimedWaitFollowsTheGameSpeed) {
  struct Case {
    float GameSpeed;
    double Due;  // seconds after the wait
  };
  for (const Case& Item : {Case{200.0f, 0.5}, Case{100.0f, 1.0}, Case{0.0f, 1.0},
                           Case{50.0f, 2.0}}) {
    World.Log.clear();
    World.GameSpeed = Item.GameSpeed;
    // Each case starts with an empty global tree, so no finished or waiting entry of the previous
    // speed is left over.
    Manager.GlobalScripts.Tree.Clear();
    Global("Timed", Program().Call("WaitTime", 1.0f).Call("Tick", "woke").Bytes());
    CompileBoth();
    // Set before the run because the wait counts from the clock at that moment. At speed 200 the
    // script still sleeps at 10.499 and wakes at exactly 10.5.
    dATotalTime = 10.0;
    Manager.RunScript("Timed");
    Manager.ProcessWaiting(10.0 + Item.Due - 0.001);
    EXPECT_EQ(Log(), "") << Item.GameSpeed;
    Manager.ProcessWaiting(10.0 + Item.Due);
    EXPECT_EQ(Log(), "woke;") << Item.GameSpeed;
  }
}

// A wait belongs to the current script; with none running there is nothing to put in the list.
TEST_F(ScriptManagerTest, WaitsOutsideAnyScriptDoNothing) {
  Manager.WaitForNextFrame();
  Manager.WaitTime(1.0f, 100.0f);
  EXPECT_EQ(Manager.Waiting.Count(), 0);
}

TEST_F(ScriptManagerTest, UnloadingTheLevelKeepsGlobalWaitersAndClearsVariables) {
  Global("GlobalWait", Program().Call("WaitFrame").Call("Tick", "global").Bytes());
  InLevel("Group.LevelWait", Program().Call("WaitFrame").Call("Tick", "level").Bytes());
  CompileBoth();
  Manager.RunScript("GlobalWait");
  Manager.RunScript("Group.LevelWait");
  Manager.Variables.SetInteger("Game.Settings.GalleryRandSeed", 7);
  ASSERT_EQ(Manager.Waiting.Count(), 2);
  Manager.UnloadLevelScripts();
  // Frees the tree before the next pass, so a level waiter left in the list would refer to a
  // destroyed entry there.
  Level.reset();
  EXPECT_EQ(Manager.LevelScripts, nullptr);
  EXPECT_EQ(Manager.Variables.Count(), 0);
  Manager.ProcessWaiting(0.0);
  EXPECT_EQ(Log(), "global;");
}

TEST_F(ScriptManagerTest, AScriptUnloadsItsOwnLevelAndRunsToItsEnd) {
  InLevel("GeneralLevelScripts.Level_AfterLoaded",
          Program().Call("Tick", "before").Call("UnloadLevel").Call("Tick", "after")
              .Call("Current").Call("WaitFrame").Call("Tick", "never").Bytes());
  InLevel("Other", Program().Call("WaitFrame").Call("Tick", "never either").Bytes());
  CompileBoth();
  Manager.RunScript("Other");
  Manager.RunScript("GeneralLevelScripts.Level_AfterLoaded");
  EXPECT_EQ(Level, nullptr);
  // The name is read after the tree was freed, so the running script's entry has to stay alive
  // until its run ends. Execution goes on past the unload, and the script still counts as the
  // current one.
  EXPECT_EQ(Log(), "before;after;current=Level_AfterLoaded;");
  // Its wait after the unload was dropped with the freed tree.
  EXPECT_EQ(Manager.Waiting.Count(), 0);
  Manager.ProcessWaiting(0.0);
  EXPECT_EQ(Log(), "before;after;current=Level_AfterLoaded;");
}

// The newest waiter goes first, so Killer runs before A and removes it from the list in the middle
// of the pass. The pass must cope with the shrunken list and still reach GlobalWait, the oldest.
TEST_F(ScriptManagerTest, AResumedScriptUnloadsItsLevelDuringThePass) {
  Global("GlobalWait", Program().Call("WaitFrame").Call("Tick", "global").Bytes());
  InLevel("A", Program().Call("WaitFrame").Call("Tick", "a").Bytes());
  InLevel("Killer", Program().Call("WaitFrame").Call("UnloadLevel").Call("Tick", "killed")
                        .Bytes());
  CompileBoth();
  Manager.RunScript("GlobalWait");
  Manager.RunScript("A");
  Manager.RunScript("Killer");
  Manager.ProcessWaiting(0.0);
  EXPECT_EQ(Log(), "killed;global;");
  EXPECT_EQ(Manager.Waiting.Count(), 0);
}

TEST_F(ScriptManagerTest, NestedRunsGiveTheCallerBackItsCurrentScript) {
  Global("Outer", Program().Call("Current").Call("Run", "Inner").Call("Current")
                      .Call("Run", "Outer").Call("WaitFrame").Call("Tick", "outer resumed")
                      .Bytes());
  Global("Inner", Program().Call("Current").Bytes());
  CompileBoth();
  Manager.RunScript("Outer");
  // The third line shows that the end of Inner restores Outer as current instead of clearing it.
  // Outer's request to run itself adds no line.
  EXPECT_EQ(Log(), "current=Outer;current=Inner;current=Outer;");
  EXPECT_EQ(Manager.CurrentScript, nullptr);
  // The wait comes after both nested requests, so it proves that the ignored one did not disturb
  // the current script either: the waiter is Outer.
  ASSERT_EQ(Manager.Waiting.Count(), 1);
  EXPECT_EQ(Manager.Waiting.Get(0)->Entry->Name, "Outer");
  EXPECT_FALSE(Manager.IsScriptRunning("Inner"));
  Manager.ProcessWaiting(0.0);
  EXPECT_EQ(World.Log.back(), "outer resumed");
}

TEST_F(ScriptManagerTest, AnErrorReportMayRunAResumePass) {
  // The viewer's error entry renders a frame, which resumes the waiting scripts.
  Global("Waiter", Program().Call("WaitFrame").Call("Tick", "waiter").Call("Fail").Bytes());
  Global("Failer", Program().Call("WaitFrame").Call("Fail").Bytes());
  CompileBoth();
  Manager.RunScript("Waiter");
  Manager.RunScript("Failer");
  // Each report starts a pass inside the one under way. Failer resumes first and fails, the nested
  // pass resumes Waiter, which logs and fails too, and the pass from that report finds nobody
  // left.
  OnReport = [this] { Manager.ProcessWaiting(0.0); };
  Manager.ProcessWaiting(0.0);
  // One line only: the outer pass must not resume Waiter again after the nested pass has already
  // taken it.
  EXPECT_EQ(Log(), "waiter;");
  EXPECT_EQ(Reports.size(), 2u);
  EXPECT_EQ(Manager.Waiting.Count(), 0);
}

TEST_F(ScriptManagerTest, RunScriptEventReachesTheManager) {
  Global("Evt", Program().Call("Tick", "event").Bytes());
  CompileBoth();
  TEventSender Sender;
  ScriptsExecutedCount = 0;
  ScriptTimeMs = 0.0;
  // The free function is given no manager; it has to arrive at the fixture's through the installed
  // event target.
  RunScriptEvent(&Sender, "Evt");
  EXPECT_EQ(Manager.EventObject, Sender.ScriptHandle());
  EXPECT_EQ(Manager.EventObjectSender(), &Sender);
  EXPECT_EQ(Log(), "event;");
  EXPECT_EQ(ScriptsExecutedCount, 1);
  EXPECT_GE(ScriptTimeMs, 0.0);
  // An empty script name is dropped before the sender is stored, so the null sender does not
  // replace the previous one.
  RunScriptEvent(nullptr, "");
  EXPECT_EQ(Manager.EventObjectSender(), &Sender);
}

TEST_F(ScriptManagerTest, CompileAllLoadsCodeAndSkipsBlankEntries) {
  // Code wins over source; a blank entry without code is skipped but its children are loaded.
  Put(Manager.GlobalScripts.Tree, "Both", Program().Call("Tick", "from code").Bytes(),
          "unit Both; this source is never compiled");
  // White space alone counts as blank, so this entry gets no program and no compile error.
  Put(Manager.GlobalScripts.Tree, "Blank", "", " \r\n\t ");
  Put(Manager.GlobalScripts.Tree, "Blank.Child", Program().Call("Tick", "child").Bytes());
  CompileBoth();
  TQorScript_Tree_Entry& Both = *Manager.FindScript("Both");
  Manager.RunScript("Both");
  Manager.RunScript("Blank");
  Manager.RunScript("Blank.Child");
  EXPECT_EQ(Log(), "from code;child;");
  // The source of Both would not compile, so an empty report list shows that it was not tried.
  EXPECT_TRUE(Reports.empty());
  EXPECT_FALSE(Both.Running);
}

TEST_F(ScriptManagerTest, BrokenCodeIsReportedWithCode51) {
  std::string Broken = Program().Call("Tick", "x").Bytes();
  // Cutting the last three bytes leaves a stream that ends too early for what it announces.
  Broken.resize(Broken.size() - 3);
  Global("Broken", Broken);
  CompileBoth();
  ASSERT_EQ(Reports.size(), 1u);
  // A load failure is reported by the manager, with the script named in the text; a run-time error
  // has the tree entry as its sender.
  EXPECT_EQ(Reports[0].Sender, &Manager);
  EXPECT_EQ(Reports[0].Code, 51);
  EXPECT_EQ(Reports[0].Text, "Could not load the compiled code of Broken");
  EXPECT_FALSE(Reports[0].Value.empty());
  Manager.RunScript("Broken");  // no program: runs nothing
  EXPECT_EQ(Log(), "");
}

TEST_F(ScriptManagerTest, CompileAllLeavesRunningAndWaitingScriptsAlone) {
  Global("Waiter", Program().Call("WaitFrame").Call("Tick", "old program").Bytes());
  CompileBoth();
  Manager.RunScript("Waiter");
  // Compiling while the script waits must not replace its program or forget where it stopped, or
  // the next pass could not continue behind the wait.
  Manager.CompileAll(false);
  Manager.ProcessWaiting(0.0);
  EXPECT_EQ(Log(), "old program;");
}

TEST_F(ScriptManagerTest, CompileMessagesUseCode51) {
  struct Case {
    int Kind;
    const char* Text;
  };
  // The kind selects the opening words: 2 an error, 1 a warning, 0 a hint. The message and line
  // follow after CR LF, and the message text passes through unchanged.
  const Case Cases[] = {
      {2, "Could not compile Menu\r\nUnknown identifer: x in line 12"},
      {1, "Warning in Menu\r\nUnknown identifer: x in line 12"},
      {0, "Hint in Menu\r\nUnknown identifer: x in line 12"},
  };
  for (const Case& Item : Cases) {
    Reports.clear();
    Manager.ReportCompileMessage(Item.Kind, "Unknown identifer: x", "Menu", 12);
    ASSERT_EQ(Reports.size(), 1u);
    EXPECT_EQ(Reports[0].Code, 51);
    EXPECT_EQ(Reports[0].Sender, &Manager);
    EXPECT_EQ(Reports[0].Value, "");
    EXPECT_EQ(Reports[0].Text, Item.Text);
  }
}

TEST_F(ScriptManagerTest, UnitSourcesComeFromTheLevelFirstWithoutCase) {
  Put(Manager.GlobalScripts.Tree, "Units.MathUnit", "", "unit MathUnit; global");
  Put(Manager.GlobalScripts.Tree, "Units.Shared", "", "unit Shared; global");
  // Units are found by their own name at whatever depth they sit, so Deep.Er.Shared hides
  // Units.Shared although the paths differ.
  Put(*Level, "Deep.Er.Shared", "", "unit Shared; level");
  Manager.AttachLevelScripts(Level.get());
  std::string Source = "unchanged";
  EXPECT_TRUE(Manager.FindUnitSource("MATHUNIT", Source));
  EXPECT_EQ(Source, "unit MathUnit; global");
  EXPECT_TRUE(Manager.FindUnitSource("shared", Source));
  EXPECT_EQ(Source, "unit Shared; level");
  // Set again to show that a failed search leaves the caller's string as it was.
  Source = "unchanged";
  EXPECT_FALSE(Manager.FindUnitSource("Missing", Source));
  EXPECT_EQ(Source, "unchanged");
}

TEST_F(ScriptManagerTest, AssignedParserTakesUnitsFromTheTreesAndReportsWithCode51) {
  Put(Manager.GlobalScripts.Tree, "Units.Helper", "", "unit Helper;\rvar h: integer;\rbegin\r h := 0;\rend.");
  TQorScript_Parser Parser;
  Manager.AssignParserEvents(Parser);
  Parser.SetSource("unit Main;\ruses Helper;\rbegin\r h := 1;\rend.");
  EXPECT_TRUE(Parser.Compile());
  // Any report at this point is a failure, and its text is printed to show the cause.
  for (const TReport& Report : Reports) ADD_FAILURE() << Report.Text;
  Parser.SetSource("unit Main;\ruses Missing;\rbegin\rend.");
  EXPECT_FALSE(Parser.Compile());
  ASSERT_FALSE(Reports.empty());
  for (const TReport& Report : Reports) {
    EXPECT_EQ(Report.Sender, &Manager);
    EXPECT_EQ(Report.Code, 51);
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(Report.Text.rfind("Could not compile Main\r\n", 0), 0u) << Report.Text;
  }
}

TEST_F(ScriptManagerTest, GlobalScriptsFromAPackageRunByPath) {
  test::TempDir Dir;
  TQorScript_GlobalScripts Written;
  Put(Written.Tree, "GeneralLevelScripts.Level_AfterLoaded",
      Program().Call("Tick", "from package").Call("WaitFrame").Call("Tick", "next frame")
          .Bytes());
  const std::string FileName = Dir.file("GlobalScripts.qSc");
  ASSERT_TRUE(Written.SaveToFile(FileName, 2));
  // No level tree is attached here: the manager must run and resume global scripts without one.
  Manager.LoadGlobalScripts(FileName);
  Manager.CompileAll(false);
  Manager.RunScript("GeneralLevelScripts.Level_AfterLoaded");
  Manager.ProcessWaiting(0.0);
  EXPECT_EQ(Log(), "from package;next frame;");
  EXPECT_TRUE(Reports.empty());
}

TEST_F(ScriptManagerTest, ProcessSingletonInstallsTheEventTarget) {
  TProcessStartup Startup;
  InstallScriptManagerFactory(Startup);
  // The other singletons get empty start and end actions, so the start-up sequence can run through
  // while only the script manager is really created.
  Startup.SetFactory(TProcessSingleton::ShaderList, {[] {}, [] {}});
  Startup.SetFactory(TProcessSingleton::GlobalTextureEngine, {[] {}, [] {}});
  Startup.SetFactory(TProcessSingleton::PlaylistPool, {[] {}, [] {}});
  Startup.SetFactory(TProcessSingleton::MenuSoundsPlaylists, {[] {}, [] {}});
  Startup.SetFactory(TProcessSingleton::GameMusicPlaylists, {[] {}, [] {}});
  Startup.Start(TProgramKind::Viewer);
  ASSERT_NE(ScriptManager, nullptr);
  EXPECT_EQ(ScriptEventTarget(), ScriptManager.get());
  Startup.End();
  EXPECT_EQ(ScriptManager, nullptr);
  EXPECT_EQ(ScriptEventTarget(), nullptr);
  // The start-up put its own manager in as event target and the end cleared it, so the fixture's
  // manager is set again.
  SetScriptEventTarget(&Manager);
}

TEST_F(ScriptManagerTest, CompiledSourcesRunWaitAndNest) {
  // The unit's source has to be in a tree, because the uses clauses below are resolved there; the
  // registration supplies only the routines behind its external declarations.
  Put(Manager.GlobalScripts.Tree, "Units.ManagerTest", "", kTestUnitSource);
  Put(Manager.GlobalScripts.Tree, "Scripts.Hello", "",
      "unit Hello;\r\nuses ManagerTest;\r\nbegin\r\n  Tick('hello');\r\n  Run('Scripts.Inner');"
      "\r\n  Current;\r\n  WaitFrame;\r\n  Tick('again');\r\nend.\r\n");
  // The inner script lives in the level tree and names the unit in other letter case.
  Put(*Level, "Scripts.Inner", "",
      "unit Inner;\r\nuses managertest;\r\nbegin\r\n  Current;\r\nend.\r\n");
  CompileBoth();
  for (const TReport& Report : Reports) ADD_FAILURE() << Report.Text;
  Manager.RunScript("Scripts.Hello");
  // Inner runs to its end inside the call, then Hello is current again and stops at WaitFrame, so
  // "again" needs the pass that follows.
  EXPECT_EQ(Log(), "hello;current=Inner;current=Hello;");
  Manager.ProcessWaiting(0.0);
  EXPECT_EQ(Log(), "hello;current=Inner;current=Hello;again;");
}

TEST_F(ScriptManagerTest, CompileErrorArrivesAsCode51WithItsLine) {
  Put(Manager.GlobalScripts.Tree, "Scripts.Broken",
      Program().Call("Tick", "earlier program").Bytes());
  CompileBoth();
  ASSERT_TRUE(Reports.empty());
  // The same entry gets a source with an error and is compiled again in place.
  TQorScript_Tree_Entry& Broken = *Manager.FindScript("Scripts.Broken");
  // Compiled code takes precedence over source, so the new source would be ignored while the old
  // code is there.
  Broken.Code.Clear();
  Broken.Source = "unit Broken;\r\nbegin\r\n  Tick('a');\r\n  Nope;\r\nend.\r\n";
  Manager.CompileAll(false);
  ASSERT_GE(Reports.size(), 2u);
  for (const TReport& Report : Reports) {
    EXPECT_EQ(Report.Code, 51);
    EXPECT_EQ(Report.Sender, &Manager);
    EXPECT_EQ(Report.Value, "");
  }
  EXPECT_EQ(Reports.front().Text, "Could not compile Broken\r\nUnkown identifer: Tick in line 3");
  EXPECT_EQ(Reports.back().Text, "Could not compile Broken");
  // The runtime keeps the program it had.
  Manager.RunScript("Scripts.Broken");
  EXPECT_EQ(Log(), "earlier program;");
}

TEST_F(ScriptManagerTest, HintsAndWarningsOfASuccessfulCompileAreNotFailures) {
  Put(Manager.GlobalScripts.Tree, "Scripts.Fine", "",
      "unit Fine;\r\nvar Unused: integer;\r\nbegin\r\nend.\r\ntrailing text");
  CompileBoth();
  ASSERT_EQ(Reports.size(), 2u);
  EXPECT_EQ(Reports[0].Text.rfind("Warning in Fine\r\nVariable Unused is declared", 0), 0u)
      << Reports[0].Text;
  EXPECT_EQ(Reports[1].Text, "Hint in Fine\r\nCode after last end is ignored in line 5");
}


// A map loaded again: its tree is new, its sources are those compiled before.
TEST_F(ScriptManagerTest, ASourceCompiledBeforeTakesTheKeptProgramAndItsMessages) {
  const std::string Source =
      "unit Again;\r\nuses ManagerTest;\r\nvar Unused: integer;\r\nbegin\r\n"
      "  Tick('again');\r\nend.\r\n";
  Put(Manager.GlobalScripts.Tree, "Units.ManagerTest", "", kTestUnitSource);
  InLevel("Scripts.Again", "").Source = Source;
  CompileBoth();
  const size_t Kept = Manager.CompileCache.Count();  // the unit and the script
  ASSERT_EQ(Kept, 2u);
  ASSERT_EQ(Reports.size(), 1u);  // the unused variable
  const std::string Warning = Reports[0].Text;

  Manager.UnloadLevelScripts();
  Level = std::make_unique<TQorScript_Tree_Root>();
  InLevel("Scripts.Again", "").Source = Source;
  // A second path with the same text shows that the kept program is found by its source and not by
  // its entry or path.
  InLevel("Scripts.Copy", "").Source = Source;
  Manager.AttachLevelScripts(Level.get());
  Reports.clear();
  Manager.CompileAll(true);
  EXPECT_EQ(Manager.CompileCache.Count(), Kept);
  // No source is compiled this time, yet each of the two entries gets the warning: messages are
  // kept with the program and reported again.
  ASSERT_EQ(Reports.size(), 2u);
  EXPECT_EQ(Reports[0].Text, Warning);
  EXPECT_EQ(Reports[1].Text, Warning);
  Manager.RunScript("Scripts.Again");
  Manager.RunScript("Scripts.Copy");
  EXPECT_EQ(Log(), "again;again;");
}

// The same source compiles afresh whenever a unit it uses would now read differently.
TEST_F(ScriptManagerTest, AChangedOrShadowedUnitCompilesTheSourceAgain) {
  // Only the returned text differs between the variants, so the log tells which version of the
  // unit the script was compiled against.
  const auto Helper = [](const std::string& Value) {
    return "unit Helper;\r\nfunction Value: string;\r\nbegin\r\n  Result := '" + Value +
           "';\r\nend;\r\nbegin\r\nend.\r\n";
  };
  const std::string Source =
      "unit Show;\r\nuses ManagerTest, Helper;\r\nbegin\r\n  Tick(Value);\r\nend.\r\n";
  Put(Manager.GlobalScripts.Tree, "Units.ManagerTest", "", kTestUnitSource);
  Put(Manager.GlobalScripts.Tree, "Units.Helper", "", Helper("global"));
  InLevel("Show", "").Source = Source;
  CompileBoth();
  Manager.RunScript("Show");

  // A level unit of the same name shadows the global one.
  Put(*Level, "Helper", "", Helper("level"));
  // Show itself has not changed; it must compile again only because its unit name now leads to the
  // level's Helper.
  Manager.CompileAll(true);
  Manager.RunScript("Show");

  // The level unit edited in place.
  Manager.FindScript("Helper")->Source = Helper("edited");
  Manager.CompileAll(true);
  Manager.RunScript("Show");

  // Back to a state compiled before: the kept program again.
  Manager.FindScript("Helper")->Source = Helper("level");
  Manager.CompileAll(true);
  Manager.RunScript("Show");
  for (const TReport& Report : Reports) ADD_FAILURE() << Report.Text;
  EXPECT_EQ(Log(), "global;level;edited;level;");
  // The last round adds nothing, since its Show and Helper match the second round: 1 + 3 + 3 makes
  // 7.
  EXPECT_EQ(Manager.CompileCache.Count(), 7u);  // ManagerTest, Show three times, Helper three times
}

TEST_F(ScriptManagerTest, AFailedCompileIsNotKept) {
  Global("Broken", "").Source = "unit Broken;\r\nbegin\r\n  Nope;\r\nend.\r\n";
  CompileBoth();
  const size_t First = Reports.size();
  ASSERT_GE(First, 1u);
  Manager.CompileAll(false);
  // The second round reports as much as the first, so the broken source was really compiled again
  // and not passed over in silence.
  EXPECT_EQ(Reports.size(), 2 * First);
  EXPECT_EQ(Manager.CompileCache.Count(), 0u);
}

}  // namespace
}  // namespace qorvex
