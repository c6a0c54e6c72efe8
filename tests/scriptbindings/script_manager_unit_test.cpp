// The unit "Qor_ScriptManager" with roots that stand for the main window: the declarations,
// waits against the resume pass's clock, runs of other scripts and the event object across them,
// the frame and message routines inside and outside a frame, the render state, the top-level
// objects, and the intro map's script.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "core/engine_options.h"
#include "core/script_event.h"
#include "gui/button.h"
#include "level/level.h"
#include "script/script_manager.h"
#include "scriptbindings/script_manager_units.h"
#include "scriptbindings/unit_declaration.h"
#include "support/binding_harness.h"
#include "support/tool_run.h"
#include "script_manager_world.h"

namespace qorvex::test {
namespace {

// The outcome of a call expected to succeed.
TCallOutcome Call(const std::string& Name, const std::vector<TCallValue>& Values = {}) {
  // The failure does not stop the test, and the outcome is returned either way. The message is
  // built only when the check fails, so Error is dereferenced only when it is set.
  TCallOutcome Outcome = CallRoutine(Name, Values);
  EXPECT_FALSE(Outcome.Error) << Name << ": " << *Outcome.Error;
  return Outcome;
}

// A pointer as "Qor_Debug_WritePointer" writes it.
std::string Pointer(uint32_t Handle) {
  // Ten characters and the closing zero fit in the 16 bytes. Handle 0x1A, for example, becomes
  // "0x0000001A", padded so that it can be compared with a log line as text.
  char Text[16];
  std::snprintf(Text, sizeof Text, "0x%08X", Handle);
  return Text;
}

// Gives each test a world of its own, in which scripts are added, run and then moved on frame by
// frame. Time passes for a waiting script only when the test calls World.Frame.
class ScriptManagerUnit : public testing::Test {
 protected:
  // Frames until the log has a line or Limit frames have passed; the number of frames.
  int FramesUntilLogged(int Limit) {
    // Counts from 1, so a script that logs during the first frame gives 1. A log that already has
    // a line before the call also gives 1, so callers check first that it is empty. If nothing is
    // logged within Limit frames the result is -1, which no expected count equals.
    for (int Frame = 1; Frame <= Limit; ++Frame) {
      World.Frame();
      if (!World.Log.empty()) return Frame;
    }
    return -1;
  }

  ScriptManagerWorld World;
};

// ---- declarations ----

TEST(ScriptManagerUnitDeclarations, RowsAreTheNamesKindsAndOrderOfBothUnits) {
  // The order is part of the check: the 18 rows of the script manager come first and the 8 sound
  // rows after them, as the loop below collects them. A row that is added, lost, renamed or moved
  // makes the vectors differ. Rows without a type after the colon are procedures, the others
  // functions.
  const std::vector<std::string> Expected{
      "Qor_ScriptManager_GetEngine(): TQor_Engine",
      "Qor_ScriptManager_GetApplication(): pointer",
      "Qor_ScriptManager_GetMainWindow(): pointer",
      "Qor_ScriptManager_GetDeltaTime(): single",
      "Qor_ScriptManager_GetTotalTime(): single",
      "Qor_ScriptManager_GetRenderWidth(): integer",
      "Qor_ScriptManager_GetRenderHeight(): integer",
      "Qor_ScriptManager_WaitForNextFrame()",
      "Qor_ScriptManager_WaitTime(single)",
      "Qor_ScriptManager_StopScript()",
      "Qor_ScriptManager_RunScript(string)",
      "Qor_ScriptManager_IsScriptRunning(string): boolean",
      "Qor_ScriptManager_DoRender()",
      "Qor_ScriptManager_ProcessMessages()",
      "Qor_ScriptManager_GetEventObject(): pointer",
      "Qor_ScriptManager_SetEventObject(pointer)",
      "Qor_ScriptManager_GetRenderState(): integer",
      "Qor_ScriptManager_SetRenderState(integer)",
      "Qor_Sound_GetSoundEngine(): pointer",
      "Qor_Sound_GetPlayerSounds(): pointer",
      "Qor_Sound_GetMenuSounds(): pointer",
      "Qor_Sound_GetLevelSounds(): pointer",
      "Qor_Sound_PlayFile(pointer, pointer, string, string)",
      "Qor_Sound_NextFile(pointer, pointer, string)",
      "Qor_Sound_StopFile(pointer, pointer, string)",
      "Qor_Sound_IsFilePlaying(pointer, pointer, string, string): boolean"};
  std::vector<std::string> Rows;
  for (const TScriptBindingUnit* Unit : {&ScriptManagerBindingUnit(), &SoundEngineBindingUnit()}) {
    EXPECT_FALSE(Unit->RegistersSource());
    EXPECT_TRUE(Unit->Classes.empty());
    for (const TScriptBindingRow& Row : Unit->Rows) Rows.push_back(RowSignature(Row));
  }
  EXPECT_EQ(Rows, Expected);
  EXPECT_EQ(ScriptManagerBindingUnit().BindingName, "Qor_Script_inc_ScriptManager");
  EXPECT_EQ(SoundEngineBindingUnit().BindingName, "Qor_Script_inc_SoundEngine");

  // The signatures above leave out parameter names, so the generated declaration text is searched
  // for them. A failure prints the line that was looked for and the whole text.
  const std::string Manager = UnitDeclarationSource(ScriptManagerBindingUnit());
  for (const char* Line :
       {"uses Qor_EngineControl;", "function Qor_ScriptManager_GetEngine: TQor_Engine; external;",
        "procedure Qor_ScriptManager_WaitTime(Time: single); external;",
        "procedure Qor_ScriptManager_SetEventObject(Obj: pointer); external;",
        "procedure Qor_ScriptManager_SetRenderState(Mode: integer); external;"}) {
    EXPECT_NE(Manager.find(Line), std::string::npos) << Line << "\n" << Manager;
  }
  const std::string Sound = UnitDeclarationSource(SoundEngineBindingUnit());
  EXPECT_NE(Sound.find("procedure Qor_Sound_PlayFile(SoundEngine: pointer; Package: pointer; "
                       "PlayList: string; Entry: string); external;"),
            std::string::npos)
      << Sound;
}

// ---- waits ----

struct WaitCase {
  // Becomes the last part of the test's name, so it has to be unique in the table and made of
  // letters, digits or underscores.
  const char* Name;
  bool HasEngine;
  // In percent: 100 is normal speed, and 200 makes a wait of 1.0 end after half the clock time.
  float GameSpeed;
  // One script statement without its semicolon, which the test adds.
  const char* Wait;
  int Frames;  // resume passes, 0.05 s apart, until the script goes on
};

class ScriptManagerWaits : public ScriptManagerUnit,
                           public testing::WithParamInterface<WaitCase> {};

// The script must suspend at its wait: no error, nothing logged, still running and one entry in
// the waiting list. Frames are then counted until the line after the wait runs, and by that time
// the script must have ended and left the list.
TEST_P(ScriptManagerWaits, ResumeAtTheFirstPassAtOrAfterTheWakeTime) {
  const WaitCase& Case = GetParam();
  // Engine, speed and clock are set before RunMain, because the script reaches its wait during
  // that call.
  World.Roots.HasEngine = Case.HasEngine;
  World.Engine.GameSpeed = Case.GameSpeed;
  World.StartClock(2.0);
  World.RunMain("", std::string(Case.Wait) + ";\r\nQor_Debug_WriteString('resumed', '');");
  EXPECT_EQ(World.Harness.RunTimeError(), "");
  EXPECT_TRUE(World.Log.empty());
  EXPECT_TRUE(World.Manager().IsScriptRunning("Main"));
  EXPECT_EQ(World.Manager().Waiting.Count(), 1);
  // The limit of 60 lies above the longest expected wait of 40 frames, so a wait that is too long
  // is reported as its real count up to there, and beyond it as -1.
  EXPECT_EQ(FramesUntilLogged(60), Case.Frames);
  EXPECT_FALSE(World.Manager().IsScriptRunning("Main"));
  EXPECT_EQ(World.Manager().Waiting.Count(), 0);
}

// With passes 0.05 s apart, a wait of 1.0 takes 1.0 / 0.05 = 20 passes at speed 100. Speed 200
// halves it to 0.5 s or 10 passes, and speed 50 doubles it to 2.0 s or 40. Speed 0 counts as
// normal speed, so the script still wakes. Without an engine the 200 set here has no effect. A
// zero or negative time ends at the next pass, just like WaitForNextFrame.
INSTANTIATE_TEST_SUITE_P(
    Table, ScriptManagerWaits,
    testing::Values(WaitCase{"Speed100", true, 100, "Qor_ScriptManager_WaitTime(1.0)", 20},
                    WaitCase{"Speed200", true, 200, "Qor_ScriptManager_WaitTime(1.0)", 10},
                    WaitCase{"Speed50", true, 50, "Qor_ScriptManager_WaitTime(1.0)", 40},
                    WaitCase{"Speed0", true, 0, "Qor_ScriptManager_WaitTime(1.0)", 20},
                    WaitCase{"NoEngine", false, 200, "Qor_ScriptManager_WaitTime(1.0)", 20},
                    WaitCase{"Zero", true, 100, "Qor_ScriptManager_WaitTime(0.0)", 1},
                    WaitCase{"Negative", true, 100, "Qor_ScriptManager_WaitTime(-5.0)", 1},
                    WaitCase{"NextFrame", true, 100, "Qor_ScriptManager_WaitForNextFrame", 1}),
    [](const testing::TestParamInfo<WaitCase>& Info) { return std::string(Info.param.Name); });

// A wait needs a current script of the manager to suspend. Without one it returns at once, so the
// program below goes on to its next line in the same run and the waiting list stays empty.
TEST_F(ScriptManagerUnit, WaitsOutsideEveryRunReturnAndQueueNothing) {
  Call("Qor_ScriptManager_WaitForNextFrame");
  Call("Qor_ScriptManager_WaitTime", {1.0f});
  EXPECT_EQ(World.Manager().Waiting.Count(), 0);
  // A program run in a runtime of its own: no script of the manager is current.
  EXPECT_EQ(
      World.Harness.CompileAndRun(
          WorldUnit("Main", "",
                    "Qor_ScriptManager_WaitForNextFrame;\r\nQor_Debug_WriteString('on', '');"),
          0),
      "");
  EXPECT_EQ(World.LogTexts(), std::vector<std::string>{"on "});
  EXPECT_EQ(World.Manager().Waiting.Count(), 0);
}

// Neither NaN nor infinity gives a wake time that a pass could reach in order, so the call fails
// before anything is queued. The script is ended by the error as well, and does not stay listed as
// running.
TEST_F(ScriptManagerUnit, ANonFiniteWaitIsARunTimeErrorAndQueuesNothing) {
  for (const float Time :
       {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
    const TCallOutcome Outcome = CallRoutine("Qor_ScriptManager_WaitTime", {Time});
    ASSERT_TRUE(Outcome.Error);
    // rfind with position 0 matches at the start alone, so this checks that the message begins
    // with the routine's name.
    EXPECT_EQ(Outcome.Error->rfind("Qor_ScriptManager_WaitTime: ", 0), 0u) << *Outcome.Error;
  }
  // The same from inside a script: 1.0e38 * 10.0 is 1.0e39, above the largest single of about
  // 3.4e38. The line after the wait must not run.
  World.RunMain("Huge: single;",
                "Huge := 1.0e38;\r\nQor_ScriptManager_WaitTime(Huge * 10.0);\r\n"
                "Qor_Debug_WriteString('on', '');");
  EXPECT_NE(World.Harness.RunTimeError(), "");
  EXPECT_TRUE(World.Log.empty());
  EXPECT_EQ(World.Manager().Waiting.Count(), 0);
  EXPECT_FALSE(World.Manager().IsScriptRunning("Main"));
}

// The questions are asked from Main while Waiter is suspended, so both count as running. Paths are
// compared with case, and a path that names no script gives False, not an error.
TEST_F(ScriptManagerUnit, IsScriptRunningWhileAScriptWaitsNotAfterItEndedNorForUnknownPaths) {
  World.AddScript("Waiter", "Qor_ScriptManager_WaitForNextFrame;");
  World.RunMain(
      "",
      "Qor_ScriptManager_RunScript('Units.Waiter');\r\n"
      "Qor_Debug_WriteBool('waiter', Qor_ScriptManager_IsScriptRunning('Units.Waiter'));\r\n"
      "Qor_Debug_WriteBool('self', Qor_ScriptManager_IsScriptRunning('Main'));\r\n"
      "Qor_Debug_WriteBool('unknown', Qor_ScriptManager_IsScriptRunning('Units.Nobody'));\r\n"
      "Qor_Debug_WriteBool('case', Qor_ScriptManager_IsScriptRunning('units.waiter'));\r\n"
      "Qor_Debug_WriteBool('empty', Qor_ScriptManager_IsScriptRunning(''));");
  EXPECT_EQ(World.LogTexts(), (std::vector<std::string>{"waiter True", "self True", "unknown False",
                                                        "case False", "empty False"}));
  // This frame resumes Waiter, which has nothing left to do and ends. Main had already ended when
  // RunMain returned.
  World.Frame();
  EXPECT_FALSE(
      BooleanOf(Call("Qor_ScriptManager_IsScriptRunning", {std::string("Units.Waiter")}).Result));
  EXPECT_FALSE(BooleanOf(Call("Qor_ScriptManager_IsScriptRunning", {std::string("Main")}).Result));
}

// Each call that cannot start a script is ignored, and Main goes on. "waiter" is logged once
// although it is asked for twice, because the first run is still waiting at the second call.
// "Units" is the front part of a path, not a script. The "end" line shows that StopScript does not
// end its caller here.
TEST_F(ScriptManagerUnit, RunScriptOfItsOwnAWaitingAnEmptyOrAnUnknownPathDoesNothing) {
  World.AddScript("Waiter",
                  "Qor_Debug_WriteString('waiter', '');\r\nQor_ScriptManager_WaitForNextFrame;");
  World.RunMain("",
                "Qor_Debug_WriteString('main', '');\r\n"
                "Qor_ScriptManager_RunScript('Main');\r\n"
                "Qor_ScriptManager_RunScript('Units.Waiter');\r\n"
                "Qor_ScriptManager_RunScript('Units.Waiter');\r\n"
                "Qor_ScriptManager_RunScript('');\r\n"
                "Qor_ScriptManager_RunScript('Units.Nobody');\r\n"
                "Qor_ScriptManager_RunScript('Units');\r\n"
                "Qor_ScriptManager_StopScript;\r\n"
                "Qor_Debug_WriteString('end', '');");
  EXPECT_EQ(World.Harness.RunTimeError(), "");
  EXPECT_EQ(World.LogTexts(), (std::vector<std::string>{"main ", "waiter ", "end "}));
  // The one entry is Waiter's; Main ran through without waiting.
  EXPECT_EQ(World.Manager().Waiting.Count(), 1);
}

// The routines read the engine's global values at the time of the call. The times are doubles
// there and are narrowed to single, which is why the expected values are float literals:
// 12.3456789012345 loses its last digits on both sides.
TEST_F(ScriptManagerUnit, TheFrameTimesAndTheViewPortAreTheEngineOptions) {
  dEngineDeltaTime = 0.0125;
  dEngineTotalTime = 12.3456789012345;
  iViewPortWidth = 800;
  iViewPortHeight = 600;
  EXPECT_EQ(SingleOf(Call("Qor_ScriptManager_GetDeltaTime").Result), 0.0125f);
  EXPECT_EQ(SingleOf(Call("Qor_ScriptManager_GetTotalTime").Result), 12.3456789012345f);
  EXPECT_EQ(IntegerOf(Call("Qor_ScriptManager_GetRenderWidth").Result), 800);
  EXPECT_EQ(IntegerOf(Call("Qor_ScriptManager_GetRenderHeight").Result), 600);
}

TEST_F(ScriptManagerUnit, TheFrameTimesKeepTheirValuesOverMenuFrames) {
  // The last in-game frame's times; menu frames advance only the render window's clock.
  dEngineDeltaTime = 0.25;
  dEngineTotalTime = 42.5;
  // Mode 2 stands for the menu, where frames go by without the engine's times being advanced.
  World.Roots.Mode = 2;
  World.RunMain("I: integer;",
                "for I := 1 to 3 do\r\nbegin\r\n"
                "  Qor_Debug_WriteFloat('delta', Qor_ScriptManager_GetDeltaTime);\r\n"
                "  Qor_Debug_WriteFloat('total', Qor_ScriptManager_GetTotalTime);\r\n"
                "  Qor_ScriptManager_WaitForNextFrame;\r\nend;");
  // The first round of the loop runs inside RunMain and stops at its wait. Frames 1 and 2 run
  // rounds two and three, and frame 3 resumes the last wait so that the script can end. That gives
  // three pairs of lines.
  for (int Frame = 0; Frame < 3; ++Frame) World.Frame();
  EXPECT_EQ(World.LogTexts(),
            (std::vector<std::string>{"delta 0.25", "total 42.50", "delta 0.25", "total 42.50",
                                      "delta 0.25", "total 42.50"}));
  EXPECT_FALSE(World.Manager().IsScriptRunning("Main"));
}

// ---- nested runs and the event object ----

TEST_F(ScriptManagerUnit, ANestedRunSeesTheSenderAndTheCallerWaitsItself) {
  // Called sets the event object to nil, yet Caller still reads its sender afterwards, so a nested
  // run must put back the value it found. The wait that follows must suspend Caller and not the
  // script that it ran.
  World.AddScript("Caller",
                  "Qor_Debug_WritePointer('caller', Qor_ScriptManager_GetEventObject);\r\n"
                  "Qor_ScriptManager_RunScript('Units.Called');\r\n"
                  "Qor_Debug_WritePointer('caller again', Qor_ScriptManager_GetEventObject);\r\n"
                  "Qor_ScriptManager_WaitForNextFrame;\r\n"
                  "Qor_Debug_WritePointer('caller resumed', Qor_ScriptManager_GetEventObject);");
  World.AddScript("Called",
                  "Qor_Debug_WritePointer('called', Qor_ScriptManager_GetEventObject);\r\n"
                  "Qor_ScriptManager_SetEventObject(nil);");
  World.RunMain("", "");
  TDGL_Framework_Button Button(nullptr);
  // The click starts this script with the button as the event object, so the three lines must show
  // the button's handle.
  Button.EventClick = "Units.Caller";
  Button.Click();
  const std::string Sender = Pointer(Button.ScriptHandle());
  EXPECT_EQ(World.LogTexts(), (std::vector<std::string>{"caller " + Sender, "called " + Sender,
                                                        "caller again " + Sender}));
  ASSERT_EQ(World.Manager().Waiting.Count(), 1);
  // The waiting entry has to be Caller. If the nested run left itself behind as the current
  // script, the wait would be queued under Units.Called.
  EXPECT_EQ(World.Manager().Waiting.Get(0)->Entry, World.Manager().FindScript("Units.Caller"));
  EXPECT_TRUE(World.Manager().IsScriptRunning("Units.Caller"));
  EXPECT_FALSE(World.Manager().IsScriptRunning("Units.Called"));
  // Once the click has returned, no script is current, although Caller is still waiting.
  EXPECT_EQ(World.Manager().CurrentScript, nullptr);
  World.Frame();
  // A resumed wait sees whatever the last event left: here the caller's own sender still.
  EXPECT_EQ(World.LogTexts().back(), "caller resumed " + Sender);
  EXPECT_FALSE(World.Manager().IsScriptRunning("Units.Caller"));
}

// The setter takes a handle and the getter returns one, so an object goes out and back by the same
// number. Zero is nil and clears the value without an error.
TEST_F(ScriptManagerUnit, TheEventObjectReadsBackLiveObjectsAndNil) {
  TDGL_Framework_Button Button(nullptr);
  const int64_t Handle = Button.ScriptHandle();
  Call("Qor_ScriptManager_SetEventObject", {Handle});
  EXPECT_EQ(HandleOf(Call("Qor_ScriptManager_GetEventObject").Result), Handle);
  // Any live script object, the main window included.
  const int64_t Window = World.Window.ScriptHandle();
  Call("Qor_ScriptManager_SetEventObject", {Window});
  EXPECT_EQ(HandleOf(Call("Qor_ScriptManager_GetEventObject").Result), Window);
  Call("Qor_ScriptManager_SetEventObject", {int64_t{0}});
  EXPECT_EQ(HandleOf(Call("Qor_ScriptManager_GetEventObject").Result), 0u);

  World.RunMain("",
                "Qor_ScriptManager_SetEventObject(Qor_ScriptManager_GetMainWindow);\r\n"
                "Qor_Debug_WritePointer('set', Qor_ScriptManager_GetEventObject);");
  EXPECT_EQ(World.LogTexts(),
            std::vector<std::string>{"set " + Pointer(World.Window.ScriptHandle())});
}

TEST_F(ScriptManagerUnit, AFreedSenderReadsNilAndAStaleHandleIsARunTimeError) {
  auto Button = std::make_unique<TDGL_Framework_Button>(nullptr);
  // Read while the button still exists, because the number is needed below as a stale handle.
  const int64_t Handle = Button->ScriptHandle();
  World.Manager().SetEventObject(Button.get());
  Button.reset();
  // A sender that has been destroyed turns into nil for the getter. Passing its old handle to the
  // setter is treated differently, as an error.
  EXPECT_EQ(HandleOf(Call("Qor_ScriptManager_GetEventObject").Result), 0u);

  TDGL_Framework_Button Other(nullptr);
  // Sets a known live value first, so that the last check can tell a rejected call from one that
  // cleared the event object. Other was made after the button was freed, and the old handle must
  // still be refused.
  Call("Qor_ScriptManager_SetEventObject", {int64_t{Other.ScriptHandle()}});
  // Uses CallRoutine directly, since Call would report the expected error as a failure.
  const TCallOutcome Stale = CallRoutine("Qor_ScriptManager_SetEventObject", {Handle});
  ASSERT_TRUE(Stale.Error);
  EXPECT_EQ(Stale.Error->rfind("Qor_ScriptManager_SetEventObject: ", 0), 0u) << *Stale.Error;
  // The failed call changed nothing.
  EXPECT_EQ(HandleOf(Call("Qor_ScriptManager_GetEventObject").Result), Other.ScriptHandle());
}

// ---- frames and messages ----

TEST_F(ScriptManagerUnit, DoRenderAndProcessMessagesActOnlyOutsideAFrame) {
  // One script calls both routines, and the counters in World.Roots tell whether they did
  // anything. The same script is run first outside a frame and then from within one.
  World.AddScript("Render",
                  "Qor_ScriptManager_DoRender;\r\nQor_ScriptManager_ProcessMessages;\r\n"
                  "Qor_Debug_WriteString('done', '');");
  World.RunMain("", "");
  // A script run by input, outside every frame: one frame and one message round.
  RunScriptEvent(nullptr, "Units.Render");
  EXPECT_EQ(World.Roots.Frames, 1);
  EXPECT_EQ(World.Roots.MessageRounds, 1);

  // Fired inside a frame (a before-render script): nothing beyond the outer frame.
  World.Roots.OnFrame = [] { RunScriptEvent(nullptr, "Units.Render"); };
  // Frames rises from 1 to 2 for this outer frame alone. If DoRender acted here, it would start
  // another frame, whose OnFrame would run the script again without end.
  World.Frame();
  EXPECT_EQ(World.Roots.Frames, 2);
  EXPECT_EQ(World.Roots.MessageRounds, 1);
  // Without this, the later frames would run Units.Render again and blur the counts for Waiter.
  World.Roots.OnFrame = nullptr;

  // A resumed wait runs inside the frame too.
  World.AddScript("Waiter",
                  "Qor_ScriptManager_WaitForNextFrame;\r\n"
                  "Qor_ScriptManager_DoRender;\r\nQor_ScriptManager_ProcessMessages;");
  World.RunMain("", "Qor_ScriptManager_RunScript('Units.Waiter');");
  // Taken after RunMain as a baseline, so that the check covers just the next frame.
  const int Frames = World.Roots.Frames;
  World.Frame();
  EXPECT_EQ(World.Roots.Frames, Frames + 1);
  EXPECT_EQ(World.Roots.MessageRounds, 1);
  EXPECT_FALSE(World.Manager().IsScriptRunning("Units.Waiter"));
  EXPECT_EQ(World.Harness.RunTimeError(), "");
}

// DoRender renders a whole frame before it returns, with the pass that resumes waiting scripts.
// "waiter" is therefore logged in the middle of Main, before Main's own line.
TEST_F(ScriptManagerUnit, AFrameRenderedByAScriptResumesTheOtherWaitingScripts) {
  World.AddScript("Waiter",
                  "Qor_ScriptManager_WaitForNextFrame;\r\n"
                  "Qor_Debug_WriteString('waiter', '');");
  World.RunMain("",
                "Qor_ScriptManager_RunScript('Units.Waiter');\r\n"
                "Qor_ScriptManager_DoRender;\r\nQor_Debug_WriteString('main', '');");
  EXPECT_EQ(World.LogTexts(), (std::vector<std::string>{"waiter ", "main "}));
  EXPECT_EQ(World.Roots.Frames, 1);
}

// ---- render state and top-level objects ----

TEST_F(ScriptManagerUnit, EveryRenderStateReachesTheSetterAndReadsBack) {
  // The value is passed on as it is, with no clamping, so -7 arrives too. Going back to 2 after 0
  // is a new request and must show up again in the list.
  for (const int32_t Mode : {2, 0, 2, 5, 3, 1, 4, -7}) {
    Call("Qor_ScriptManager_SetRenderState", {int64_t{Mode}});
    EXPECT_EQ(IntegerOf(Call("Qor_ScriptManager_GetRenderState").Result), Mode);
  }
  EXPECT_EQ(World.Roots.Requests, (std::vector<int32_t>{2, 0, 2, 5, 3, 1, 4, -7}));
  World.RunMain("",
                "Qor_ScriptManager_SetRenderState(3);\r\n"
                "Qor_Debug_WriteInt('state', Qor_ScriptManager_GetRenderState);");
  EXPECT_EQ(World.LogTexts(), std::vector<std::string>{"state 3"});
}

// Without a window or engine the routines return nil rather than fail. The application has no
// handle of its own here: GetApplication gives the main window's.
TEST_F(ScriptManagerUnit, TheTopLevelObjectsAreNilWithoutAWindowAndAnEngine) {
  for (const bool Present : {false, true}) {
    World.Roots.HasMainWindow = Present;
    World.Roots.HasEngine = Present;
    const uint32_t Window = Present ? World.Window.ScriptHandle() : 0;
    const uint32_t Engine = Present ? World.Engine.ScriptHandle() : 0;
    EXPECT_EQ(HandleOf(Call("Qor_ScriptManager_GetEngine").Result), Engine);
    EXPECT_EQ(HandleOf(Call("Qor_ScriptManager_GetMainWindow").Result), Window);
    EXPECT_EQ(HandleOf(Call("Qor_ScriptManager_GetApplication").Result), Window);
  }
  // The loop ended with both objects present, so this script gets a real engine. It must be the
  // same one that Qor_Engine_GetEngine returns, and it must be usable for method calls.
  World.RunMain("E: TQor_Engine;",
                "E := Qor_ScriptManager_GetEngine;\r\n"
                "Qor_Debug_WriteBool('same', E = Qor_Engine_GetEngine);\r\n"
                "Qor_Debug_WriteFloat('speed', E.GetGameSpeed);");
  EXPECT_EQ(World.Harness.RunTimeError(), "");
  EXPECT_EQ(World.LogTexts(), (std::vector<std::string>{"same True", "speed 100.00"}));
}

// ---- the intro map's script ----

class IntroScript : public ScriptManagerUnit {
 protected:
  // The scripts come from the map file, so the map is loaded first, then its tree attached, and
  // then all scripts compiled. The level keeps owning the tree; the manager gets a plain pointer.
  IntroScript() {
    Intro.LoadWithoutTextures(ShippedPath("Data/Maps/XIntro.qMp"));
    World.Manager().AttachLevelScripts(Intro.ScriptTree.get());
    World.Manager().CompileAll(true);
    World.Roots.Mode = 1;
    // Starting at 7.0 and not at zero means that the script has to measure from its own start. The
    // hook below works the time out from the frame count, 7.1 after the first frame, so rounding
    // errors do not add up.
    dEngineTotalTime = 7.0;
    // Render mode 1 runs the engine's frame: the game time goes on, 0.1 s a frame.
    World.Roots.OnFrame = [this] { dEngineTotalTime = 7.0 + ++GameFrames * 0.1; };
  }
  // Runs before Intro is destroyed, so the manager lets go of the tree while it still exists.
  ~IntroScript() override { World.Manager().UnloadLevelScripts(); }

  // Fires the script without a sender and checks that it is still running afterwards, so it has
  // reached its first wait.
  void Start() {
    RunScriptEvent(nullptr, kScript);
    EXPECT_TRUE(World.Harness.Reports.empty());
    EXPECT_TRUE(World.Manager().IsScriptRunning(kScript));
  }

  static constexpr const char* kScript = "GeneralLevelScripts.Level_AfterLoaded";
  TLevel Intro;
  int GameFrames = 0;
};

TEST_F(IntroScript, CompilesAndWaitsFrameByFrame) {
  ASSERT_NE(Intro.ScriptTree->FindByPath(kScript), nullptr);
  EXPECT_TRUE(World.Harness.CompileMessages().empty())
      << testing::PrintToString(World.Harness.CompileMessages());
  Start();
  // Ten frames are one second of game time. The script must hold exactly one wait after each of
  // them and must not ask for another render mode yet.
  for (int Frame = 0; Frame < 10; ++Frame) {
    World.Frame();
    EXPECT_EQ(World.Manager().Waiting.Count(), 1);
  }
  EXPECT_TRUE(World.Roots.Requests.empty());
}

// 295 frames are 29.5 s, still too early. Frame 301 is the first whose pass reads about 30.0 s, so
// 302 frames leave one to spare for rounding. By then there must be one request for mode 2, and
// the script must have ended.
TEST_F(IntroScript, EndsAfterThirtySecondsOfGameTime) {
  Start();
  // Each resume pass reads the game time of the frame before.
  while (GameFrames < 295) World.Frame();
  EXPECT_TRUE(World.Roots.Requests.empty());
  EXPECT_EQ(World.Roots.Mode, 1);
  while (GameFrames < 302) World.Frame();
  EXPECT_EQ(World.Roots.Requests, std::vector<int32_t>{2});
  EXPECT_EQ(World.Roots.Mode, 2);
  EXPECT_FALSE(World.Manager().IsScriptRunning(kScript));
  EXPECT_TRUE(World.Harness.Reports.empty());
}

// The three rounds share one world, so the requests, the mode and the script variables are put
// back each time; the key pressed in the round before would otherwise end the script at once. The
// game time runs on, but 4 frames a round make 12 in all, or 1.2 s, so it is the key that ends the
// script and not the time.
TEST_F(IntroScript, EachEndKeyEndsTheIntroAtTheNextFrame) {
  for (const char* Key : {"27", "13", "32"}) {
    SCOPED_TRACE(Key);
    World.Roots.Requests.clear();
    World.Roots.Mode = 1;
    World.Manager().Variables.Clear();
    Start();
    World.Frame();
    World.Frame();
    EXPECT_TRUE(World.Roots.Requests.empty());
    // Another key does nothing.
    World.Manager().Variables.SetBoolean("Player.ButtonsPressed.65", 1);
    World.Frame();
    EXPECT_TRUE(World.Roots.Requests.empty());
    World.Manager().Variables.SetBoolean(std::string("Player.ButtonsPressed.") + Key, 1);
    World.Frame();
    EXPECT_EQ(World.Roots.Requests, std::vector<int32_t>{2});
    EXPECT_EQ(World.Roots.Mode, 2);
    EXPECT_FALSE(World.Manager().IsScriptRunning(kScript));
  }
}

// The requests of frames 1 to 3 are ignored and the mode stays 1, so the script keeps waiting and
// asks again. The fourth is accepted, the script ends, and the last six frames add nothing, which
// leaves four entries in the list.
TEST_F(IntroScript, AsksAgainEachFrameUntilTheRenderModeIsTwo) {
  // The start-up's render-mode lock ignores the first three requests.
  World.Roots.IgnoredRequests = 3;
  Start();
  World.Manager().Variables.SetBoolean("Player.ButtonsPressed.32", 1);
  for (int Frame = 0; Frame < 10; ++Frame) World.Frame();
  EXPECT_EQ(World.Roots.Requests, (std::vector<int32_t>{2, 2, 2, 2}));
  EXPECT_EQ(World.Roots.Mode, 2);
  EXPECT_FALSE(World.Manager().IsScriptRunning(kScript));
  EXPECT_EQ(World.Manager().Waiting.Count(), 0);
}

}  // namespace
}  // namespace qorvex::test
