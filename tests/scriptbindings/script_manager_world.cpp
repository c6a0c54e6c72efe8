/*
 * Lets tests run scripts against a script manager of their own in place of the process's, and puts
 * the earlier one back afterwards. The constructor moves the global ScriptManager aside and points
 * the event target, the binding roots and the engine host at members of the world; the destructor
 * takes this back. Scripts write into Log through TRoots, and RenderOneFrame moves dATotalTime on,
 * so waiting scripts resume by counted frames and not by real time.
 */
#include "script_manager_world.h"

#include <gtest/gtest.h>

#include "core/engine_options.h"
#include "core/script_event.h"
#include "script/script_manager.h"

namespace qorvex::test {

void ScriptManagerWorld::TRoots::AddLog(const std::string& Line, const std::string&) {
  World.Log.push_back({Line, dATotalTime});
}

TScriptObject* ScriptManagerWorld::TRoots::MainWindow() const {
  return HasMainWindow ? &World.Window : nullptr;
}

TQorvexEngine_Base* ScriptManagerWorld::TRoots::Engine() const {
  return HasEngine ? &World.Engine : nullptr;
}

void ScriptManagerWorld::TRoots::SetRenderMode(int32_t Value) {
  // Recorded before the ignore check: with IgnoredRequests 2, three calls give three Requests but
  // only the third sets Mode.
  Requests.push_back(Value);
  if (IgnoredRequests > 0) {
    --IgnoredRequests;
    return;
  }
  Mode = Value;
}

void ScriptManagerWorld::TRoots::RenderOneFrame() {
  ++Frames;
  // The old value is put back at the end, so a frame rendered from inside OnFrame leaves the flag
  // true for the outer one.
  const bool Outer = InFrame;
  InFrame = true;
  // The clock moves before ProcessWaiting gets it: start 10 and step 0.05 give 10.1 in the second
  // frame.
  dATotalTime = ClockStart + ++ClockFrames * FrameStep;
  World.Manager().ProcessWaiting(dATotalTime);
  if (OnFrame) OnFrame();
  InFrame = Outer;
}

void ScriptManagerWorld::TRoots::ProcessMessages() {
  ++MessageRounds;
  if (OnMessages) OnMessages();
}

ScriptManagerWorld::ScriptManagerWorld() : Harness({}), Previous_(std::move(ScriptManager)) {
  Saved.Save(dATotalTime, dEngineDeltaTime, dEngineTotalTime, iViewPortWidth, iViewPortHeight,
             ScriptsExecutedCount);
  StartClock(0);
  ScriptManager.reset(&Harness.Manager);
  SetScriptEventTarget(&Harness.Manager);
  SetScriptBindingRoots(&Roots);
  Engine.SetHost(&Host);
}

ScriptManagerWorld::~ScriptManagerWorld() {
  Engine.SetHost(nullptr);
  SetScriptBindingRoots(nullptr);
  Harness.Manager.UnloadLevelScripts();
  SetScriptEventTarget(nullptr);
  // The manager is a member of Harness, so the unique_ptr must let go of it; the assignment below
  // would otherwise delete it.
  static_cast<void>(ScriptManager.release());
  ScriptManager = std::move(Previous_);
  if (ScriptManager != nullptr) SetScriptEventTarget(ScriptManager.get());
}

void ScriptManagerWorld::StartClock(double Start) {
  dATotalTime = Roots.ClockStart = Start;
  Roots.ClockFrames = 0;
}

uint32_t HandleOf(const TQorScript_ValueRef& Cell) {
  return TScriptHostCell(Cell.Get(), -1).Handle();
}
int32_t IntegerOf(const TQorScript_ValueRef& Cell) {
  return static_cast<int32_t>(TScriptHostCell(Cell.Get(), -1).Integer());
}
float SingleOf(const TQorScript_ValueRef& Cell) {
  return static_cast<float>(TScriptHostCell(Cell.Get(), -1).Float());
}
bool BooleanOf(const TQorScript_ValueRef& Cell) { return IntegerOf(Cell) == 1; }

std::string WorldUnit(const std::string& Name, const std::string& Vars, const std::string& Body) {
  return "unit " + Name +
         ";\r\nuses Qor_ScriptManager, Qor_SoundEngine, Qor_EngineControl, Qor_GlobalVariables, "
         "Qor_DebugUtils;\r\n" +
         (Vars.empty() ? "" : "var " + Vars + "\r\n") + "begin\r\n" + Body + "\r\nend.\r\n";
}

void ScriptManagerWorld::AddScript(const std::string& Name, const std::string& Body) {
  Harness.AddLevelUnit(Name, WorldUnit(Name, "", Body));
}

void ScriptManagerWorld::RunMain(const std::string& Vars, const std::string& Body) {
  Log.clear();
  Harness.Reports.clear();
  // A failed ASSERT_TRUE leaves RunMain but not the calling test, which goes on.
  ASSERT_TRUE(Harness.Run(WorldUnit("Main", Vars, Body)))
      << testing::PrintToString(Harness.CompileMessages());
  EXPECT_TRUE(Harness.CompileMessages().empty())
      << testing::PrintToString(Harness.CompileMessages());
}

std::vector<std::string> ScriptManagerWorld::LogTexts() const {
  std::vector<std::string> Texts;
  for (const TTimedLine& Line : Log) Texts.push_back(Line.Line);
  return Texts;
}

}  // namespace qorvex::test
