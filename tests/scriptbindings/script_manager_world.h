// The world of the "Qor_ScriptManager" and "Qor_SoundEngine" tests: a binding harness whose
// manager is the process's ScriptManager and the script-event target while the world lives, an
// engine as the engine tests build it (a host that records the cursor, no render context), and
// roots that stand for the main window and record what scripts ask of it:
//   - a main-window object (script class "Test_MainWindow"), the engine, both nil on request;
//   - the render mode with a setter that ignores the first IgnoredRequests requests and records
//     every request;
//   - frames: RenderOneFrame counts a frame, sets dATotalTime to the clock's start plus its
//     frames times FrameStep (no sum that drifts) and runs the resume pass and OnFrame inside the
//     frame (FrameInProgress true);
//   - message rounds: ProcessMessages counts a round and runs OnMessages;
//   - the log lines of "Qor_DebugUtils" with dATotalTime when they were written.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/script_object.h"
#include "engine/engine_multiplayer_game.h"
#include "scriptbindings/binding_roots.h"
#include "support/binding_harness.h"
#include "support/engine_folders.h"
#include "support/engine_singletons.h"
#include "support/recording_viewer.h"
#include "support/scoped_values.h"

namespace qorvex::test {

class TRecordingMainWindow : public TScriptObject {
  QORVEX_SCRIPT_CLASS("Test_MainWindow", nullptr)
};

struct TTimedLine {
  std::string Line;
  double Time = 0;
};

class ScriptManagerWorld {
 public:
  class TRoots : public TScriptBindingRoots {
   public:
    explicit TRoots(ScriptManagerWorld& Owner) : World(Owner) {}
    void AddLog(const std::string& Line, const std::string& Color) override;
    TScriptObject* MainWindow() const override;
    int32_t RenderMode() const override { return Mode; }
    void SetRenderMode(int32_t Value) override;
    bool FrameInProgress() const override { return InFrame; }
    void RenderOneFrame() override;
    void ProcessMessages() override;
    TQorvexEngine_Base* Engine() const override;

    ScriptManagerWorld& World;
    bool HasMainWindow = true;
    bool HasEngine = true;
    int32_t Mode = 1;
    int IgnoredRequests = 0;
    std::vector<int32_t> Requests;
    bool InFrame = false;
    int Frames = 0;
    int MessageRounds = 0;
    double FrameStep = 0.05;
    double ClockStart = 0;
    int ClockFrames = 0;
    std::function<void()> OnFrame;
    std::function<void()> OnMessages;
  };

  ScriptManagerWorld();
  ~ScriptManagerWorld();
  ScriptManagerWorld(const ScriptManagerWorld&) = delete;
  ScriptManagerWorld& operator=(const ScriptManagerWorld&) = delete;

  // Adds a script "Units." + Name to the level tree of every later run: a unit Name that uses
  // both units, "Qor_EngineControl", "Qor_GlobalVariables" and "Qor_DebugUtils", with Body as its
  // main block.
  void AddScript(const std::string& Name, const std::string& Body);
  // Runs "Main" made like AddScript's scripts, with the variables Vars; expects it to compile.
  // The log of earlier runs is dropped.
  void RunMain(const std::string& Vars, const std::string& Body);
  // The texts of the log lines.
  std::vector<std::string> LogTexts() const;
  TQorScript_ScriptManager& Manager() { return Harness.Manager; }
  // One frame of the roots.
  void Frame() { Roots.RenderOneFrame(); }
  // dATotalTime := Start, where the next frames count from.
  void StartClock(double Start);

  ScopedValues Saved;
  EngineFolders Folders;
  EngineSingletons Singletons;
  TBindingHarness Harness;
  CursorHost Host;
  TQorvexEngine_MultiPlayerGame Engine;
  TRecordingMainWindow Window;
  TRoots Roots{*this};
  std::vector<TTimedLine> Log;

 private:
  std::unique_ptr<TQorScript_ScriptManager> Previous_;
};

// A result cell read as a handle, an integer, a single or a boolean.
uint32_t HandleOf(const TQorScript_ValueRef& Cell);
int32_t IntegerOf(const TQorScript_ValueRef& Cell);
float SingleOf(const TQorScript_ValueRef& Cell);
bool BooleanOf(const TQorScript_ValueRef& Cell);

// A unit Name made as ScriptManagerWorld::AddScript makes it.
std::string WorldUnit(const std::string& Name, const std::string& Vars, const std::string& Body);

}  // namespace qorvex::test
