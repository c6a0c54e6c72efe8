// Scripts and the viewer's main window in process: the intro map's script hands over to the
// menus, frames and message rounds asked for by scripts inside and outside a frame, errors of
// scripts fired by a frame, the render states scripts set and the top-level objects they get.
#include <SDL.h>
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ostream>
#include <regex>
#include <string>
#include <vector>

#include "core/engine_options.h"
#include "core/folders.h"
#include "core/script_event.h"
#include "engine/engine_multiplayer_game.h"
#include "gui/form.h"
#include "gui/main_menu.h"
#include "gui/menu_confirm_dialog.h"
#include "gui/menu_manager.h"
#include "gui/text_box.h"
#include "level/level.h"
#include "level/level_room.h"
#include "level/node_walk.h"
#include "level/root_object.h"
#include "level/simple_object.h"
#include "main_form_harness.h"
#include "platform/main_thread_queue.h"
#include "platform/opengl_render_window.h"
#include "platform/processor_info.h"
#include "script/script_manager.h"
#include "script/script_tree.h"
#include "sound/default_playlists.h"
#include "sound/sound_engine.h"
#include "support/binding_harness.h"
#include "support/script_tree_entries.h"
#include "support/sdl_input_events.h"
#include "viewer/main_form.h"
#include "viewer/viewer_input.h"

namespace qorvex::viewer {
namespace {

using test::MainFormHarness;
using viewer::TMainForm;
namespace playlists = default_playlists;

constexpr const char* kIntroScript = "GeneralLevelScripts.Level_AfterLoaded";

// A script unit Name that uses the script-manager, sound, global-variable and debug units, with
// Body.
std::string ScriptUnit(const std::string& Name, const std::string& Body) {
  return "unit " + Name +
         ";\r\nuses Qor_ScriptManager, Qor_SoundEngine, Qor_GlobalVariables, Qor_DebugUtils;\r\n"
         "begin\r\n" +
         Body + "\r\nend.\r\n";
}

// The running main window with a frame clock the test steps; the recording menus, or the menu
// manager with RealMenus.
class MainFormScripts {
 public:
  explicit MainFormScripts(const std::vector<std::string>& Parameters, bool RealMenus = false) {
    if (RealMenus) InstallMenuManagerFactory();
    Harness.SetParameters(Parameters);
    // The test's clock from before the start-up, so no start-up frame advances game time
    // however long it takes.
    TMainForm& Form = Harness.Create();
    Ticks = PerformanceCounter();
    Form.GLRender().SetPerformanceCounter([this] { return Ticks; });
    Form.FormShow();
  }
  TMainForm& Form() { return Harness.Form(); }
  test::RecordingMainMenus& Menus() { return *Harness.Menus(); }
  // One frame that lasts Seconds.
  void Frame(double Seconds = 0.1) {
    Ticks += static_cast<int64_t>(Seconds * static_cast<double>(PerformanceCounterFrequency()));
    Form().RenderOneFrame();
  }
  // One pass of the main loop: the window's messages, the main-thread tasks, the freed nodes and
  // controls, then a frame that lasts Seconds.
  void Pass(double Seconds = 0.1) {
    Form().ProcessMessages();
    if (Form().Input() != nullptr) Form().Input()->UpdateMouseCapture();
    MainThreadQueue::Process().Drain();
    FlushFreedNodes();
    if (Form().Menus() != nullptr) Form().Menus()->FlushFreedControls();
    Frame(Seconds);
  }
  int64_t Frames() { return Form().GLRender().FrameCount(); }
  // "Test." + Name in the global tree, compiled.
  void AddGlobalScript(const std::string& Name, const std::string& Body) {
    test::PutScript(ScriptManager->GlobalScripts.Tree, "Test." + Name, ScriptUnit(Name, Body));
    ScriptManager->CompileAll(false);
  }
  // The DemoMap in game.
  void PlayDemoMap() {
    Form().Engine()->UseServerClient = false;  // alone: on a server LoadMap asks to join
    Form().Engine()->LoadMap(MapsFolder + "DemoMap.qMp");
    ASSERT_EQ(Form().RenderMode(), 4);
  }
  // The level script at Path, a unit Name made of Body, compiled.
  void AddLevelScript(const std::string& Path, const std::string& Name, const std::string& Body) {
    test::PutScript(*Form().Engine()->Level().ScriptTree, Path, ScriptUnit(Name, Body));
    ScriptManager->CompileAll(true);
  }
  std::vector<std::string> LinesOf(const std::string& Colour) {
    std::vector<std::string> Lines;
    for (const std::string& Line : Menus().LogLines) {
      if (Line.starts_with(Colour + " ")) Lines.push_back(Line.substr(Colour.size() + 1));
    }
    return Lines;
  }

  MainFormHarness Harness;
  int64_t Ticks = 0;
};

// SDL events of the user range waiting in the queue.
int QueuedUserEvents() {
  SDL_PumpEvents();
  return SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_USEREVENT, SDL_LASTEVENT);
}
void PushUserEvent() {
  SDL_Event Event{};
  Event.type = SDL_USEREVENT;
  ASSERT_EQ(SDL_PushEvent(&Event), 1);
}

// ---- the intro ----

// An end key of the intro as SDL gives it, and the virtual key the input routing makes of it.
struct TIntroKey {
  SDL_Scancode ScanCode;
  SDL_Keycode KeyCode;
  int VirtualKey;
};
void PrintTo(const TIntroKey& Key, std::ostream* Out) { *Out << "key " << Key.VirtualKey; }

// The render area's rectangle (GL window coordinates) as RGBA bytes.
std::vector<uint8_t> ReadPixels(int X, int Y, int Width, int Height) {
  std::vector<uint8_t> Pixels(static_cast<size_t>(Width * Height * 4));
  glReadPixels(X, Y, Width, Height, GL_RGBA, GL_UNSIGNED_BYTE, Pixels.data());
  return Pixels;
}
// Pixels whose colour differs by more than 8 in a channel.
int DifferingPixels(const std::vector<uint8_t>& A, const std::vector<uint8_t>& B) {
  int Count = 0;
  for (size_t Index = 0; Index + 3 < std::min(A.size(), B.size()); Index += 4) {
    bool Differs = false;
    for (size_t Channel = 0; Channel < 3; ++Channel)
      Differs |= std::abs(A[Index + Channel] - B[Index + Channel]) > 8;
    Count += Differs;
  }
  return Count;
}

// Log lines the viewer wrote to standard error ("[hh:nn:ss] Text").
std::vector<std::string> LoggedLines(const std::string& Err) {
  static const std::regex Line(R"(\[\d\d:\d\d:\d\d\] [^\n]*)");
  std::vector<std::string> Lines;
  for (auto It = std::sregex_iterator(Err.begin(), Err.end(), Line);
       It != std::sregex_iterator(); ++It)
    Lines.push_back(It->str());
  return Lines;
}

class MainFormIntroKeys : public testing::TestWithParam<TIntroKey> {};

TEST_P(MainFormIntroKeys, AnEndKeyPressedInTheWindowHandsOverToTheMainMenu) {
  const TIntroKey Key = GetParam();
  const std::string Pressed = "Player.ButtonsPressed." + std::to_string(Key.VirtualKey);
  // Compiler messages and engine errors of the start-up reach the log box and standard error.
  testing::internal::CaptureStderr();
  MainFormScripts World({}, true);
  TMainForm& Form = World.Form();
  auto* Manager = dynamic_cast<TQorvexMenuManager*>(Form.Menus());
  EXPECT_EQ(Form.RenderMode(), 1);
  EXPECT_TRUE(World.Harness.StreamPlays(std::string(playlists::kIntroMusic)));
  World.Pass();
  const TQorScript_Tree_Entry* Intro = ScriptManager->FindScript(kIntroScript);
  EXPECT_NE(Intro, nullptr);
  EXPECT_TRUE(ScriptManager->IsScriptRunning(kIntroScript));
  EngineOptions.dFieldOfView = 70;

  // The key goes down and is held over the next frames, then released.
  SDL_Window* Window = Form.GLRender().Handle();
  EXPECT_TRUE(test::PushKeyEvent(Window, SDL_KEYDOWN, Key.ScanCode, Key.KeyCode));
  World.Pass();
  World.Pass();
  EXPECT_EQ(ScriptManager->Variables.GetBoolean(Pressed), 1);
  EXPECT_EQ(Form.RenderMode(), 2);
  EXPECT_FALSE(World.Harness.StreamPlays(std::string(playlists::kIntroMusic)));
  EXPECT_TRUE(World.Harness.StreamPlays(std::string(playlists::kMenuMusic)));
  EXPECT_EQ(Form.Engine()->PostFilterType(), Form.SavedPostFilter);
  EXPECT_DOUBLE_EQ(Form.GLRender().FieldOfView, 70);
  EXPECT_FALSE(ScriptManager->IsScriptRunning(kIntroScript));
  if (Intro != nullptr) {
    EXPECT_FALSE(Intro->Running);
    EXPECT_EQ(ScriptManager->Waiting.IndexOfEntry(Intro), -1);
  }
  EXPECT_TRUE(test::PushKeyEvent(Window, SDL_KEYUP, Key.ScanCode, Key.KeyCode));

  // The next frame draws the main menu's form: a rectangle inside it differs from a frame with
  // the form hidden. The release opened no dialog.
  EXPECT_NE(Manager, nullptr);
  int Differing = -1;
  if (Manager != nullptr) {
    TDGL_Framework_Form& MainForm = *Manager->MainMenu->Form;
    EXPECT_TRUE(MainForm.Visible);
    // Well inside the form, in GL window coordinates (rows from the bottom).
    const TGuiRect Rect = MainForm.GetAbsoluteRect();
    const int X = static_cast<int>(Rect.Left) + 20;
    const int Y = iViewPortHeight - static_cast<int>(Rect.Bottom) + 10;
    const int Width = std::min(165, static_cast<int>(Rect.Right - Rect.Left) - 40);
    const int Rows = std::min(150, static_cast<int>(Rect.Bottom - Rect.Top) - 20);
    EXPECT_GT(Width, 50);
    EXPECT_GT(Rows, 50);
    std::vector<uint8_t> Probe;
    const auto Drawn = Form.GLRender().OnRender;
    Form.GLRender().OnRender = [&](TOpenGLRenderWindow& Sender, double Total, double Delta) {
      Drawn(Sender, Total, Delta);
      Probe = ReadPixels(X, Y, Width, Rows);
    };
    World.Pass();
    const std::vector<uint8_t> Shown = Probe;
    EXPECT_FALSE(Manager->ConfirmDialog->Form->Visible);
    MainForm.Visible = false;
    World.Pass();
    MainForm.Visible = true;
    Form.GLRender().OnRender = Drawn;
    Differing = DifferingPixels(Shown, Probe);
    EXPECT_EQ(Manager->LogBox->Box->Lines.Count(), 0u);
  }
  EXPECT_GT(Differing, 200);
  EXPECT_EQ(Form.RenderMode(), 2);
  EXPECT_EQ(ScriptManager->Variables.GetBoolean(Pressed), 0);
  EXPECT_EQ(LoggedLines(testing::internal::GetCapturedStderr()), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(EscapeEnterSpace, MainFormIntroKeys,
                         testing::Values(TIntroKey{SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, 27},
                                         TIntroKey{SDL_SCANCODE_RETURN, SDLK_RETURN, 13},
                                         TIntroKey{SDL_SCANCODE_SPACE, SDLK_SPACE, 32}));

TEST(MainFormIntro, WithoutAKeyItEndsAfterThirtySecondsOfGameTime) {
  MainFormScripts World({});
  TMainForm& Form = World.Form();
  // The intro's script took its start time while the map loaded, before this.
  const double Start = dEngineTotalTime;
  // The menus stop the game time, so every loop is bounded by frames.
  for (int Frame = 0; Frame < 600 && dEngineTotalTime - Start < 29.0; ++Frame) World.Frame();
  EXPECT_GE(dEngineTotalTime - Start, 29.0);
  EXPECT_EQ(Form.RenderMode(), 1);
  for (int Frame = 0; Frame < 30 && Form.RenderMode() == 1; ++Frame) World.Frame();
  EXPECT_EQ(Form.RenderMode(), 2);
  // The script took its start while the map loaded, on the test's clock, so it ends at most a
  // frame after 30 s from Start.
  EXPECT_LT(dEngineTotalTime - Start, 30.15);
  EXPECT_FALSE(ScriptManager->IsScriptRunning(kIntroScript));
  EXPECT_EQ(World.Menus().LogLines, std::vector<std::string>{});
}

TEST(MainFormIntro, TheDemoMapInGameHasNoScriptThatLeavesIt) {
  MainFormScripts World({"-skipintro"});
  World.PlayDemoMap();
  for (int Frame = 0; Frame < 160; ++Frame) World.Frame(0.25);
  EXPECT_EQ(World.Form().RenderMode(), 4);
  EXPECT_EQ(World.Menus().LogLines, std::vector<std::string>{});
}

// ---- frames and message rounds asked for by scripts ----

TEST(MainFormScriptFrames, DoRenderAndProcessMessagesActOnlyOutsideAFrame) {
  MainFormScripts World({"-skipintro"});
  const std::string Render =
      "Qor_ScriptManager_DoRender;\r\nQor_ScriptManager_ProcessMessages;\r\n"
      "Qor_Debug_WriteString('done', '');";
  World.AddGlobalScript("Render", Render);
  World.AddGlobalScript("WaitThenRender", "Qor_ScriptManager_WaitForNextFrame;\r\n" + Render);
  World.PlayDemoMap();
  World.AddLevelScript("GeneralLevelScripts.Level_BeforeRendered", "Level_BeforeRendered", Render);
  ASSERT_EQ(World.LinesOf("RED"), std::vector<std::string>{});

  // Inside the frame: the level's script fired by the render layer, and a resumed wait.
  RunScriptEvent(nullptr, "Test.WaitThenRender");
  PushUserEvent();
  int64_t Before = World.Frames();
  World.Frame();
  EXPECT_EQ(World.Frames(), Before + 1);
  EXPECT_EQ(QueuedUserEvents(), 1);
  EXPECT_EQ(World.LinesOf("WHITE"), (std::vector<std::string>{"done ", "done "}));
  EXPECT_FALSE(ScriptManager->IsScriptRunning("Test.WaitThenRender"));

  // A script run by input, outside every frame: one frame, and the event is handled before it
  // goes on; a task for the main loop waits for the loop's next top-level pass.
  bool TaskRan = false;
  MainThreadQueue::Process().Post([&TaskRan] { TaskRan = true; });
  Before = World.Frames();
  RunScriptEvent(nullptr, "Test.Render");
  // Its frame fired the level's script once more, which rendered nothing of its own.
  EXPECT_EQ(World.Frames(), Before + 1);
  EXPECT_EQ(QueuedUserEvents(), 0);
  EXPECT_FALSE(TaskRan);
  EXPECT_EQ(World.LinesOf("RED"), std::vector<std::string>{});
  MainThreadQueue::Process().Post([&World] { World.Form().Close(); });
  EXPECT_EQ(World.Form().Run(), 0);
  EXPECT_TRUE(TaskRan);
}

TEST(MainFormScriptFrames, SurfaceBeforeRenderScriptsRenderNoFrameOfTheirOwn) {
  MainFormScripts World({"-skipintro"});
  World.AddGlobalScript("Surface",
                        "SetGlobalVarI('Fired', GetGlobalVarI('Fired') + 1);\r\n"
                        "Qor_ScriptManager_DoRender;\r\nQor_ScriptManager_ProcessMessages;");
  World.PlayDemoMap();
  for (const auto& Room : World.Form().Engine()->Level().Rooms) {
    ForEachNode(*Room->Root, [](TLevel_RootObject& Node) {
      if (auto* Surface = dynamic_cast<TLevel_SimpleObject*>(&Node))
        Surface->BeforeRenderScript = "Test.Surface";
    });
  }
  PushUserEvent();
  const int64_t Before = World.Frames();
  World.Frame();
  EXPECT_GT(ScriptManager->Variables.GetInteger("Fired"), 0);
  EXPECT_EQ(World.Frames(), Before + 1);
  EXPECT_EQ(QueuedUserEvents(), 1);
  EXPECT_EQ(World.LinesOf("RED"), std::vector<std::string>{});
}

// A control's before-render script re-enters the menus' drawing only when fired outside a
// frame: inside the frame that draws the main menu it renders no frame of its own and leaves
// the window's events queued.
TEST(MainFormScriptFrames, AControlsBeforeRenderScriptRendersNoFrameOfItsOwn) {
  MainFormScripts World({"-skipintro"}, true);
  auto* Manager = dynamic_cast<TQorvexMenuManager*>(World.Form().Menus());
  ASSERT_NE(Manager, nullptr);
  World.AddGlobalScript("Control",
                        "SetGlobalVarI('Fired', GetGlobalVarI('Fired') + 1);\r\n"
                        "Qor_ScriptManager_DoRender;\r\nQor_ScriptManager_ProcessMessages;");
  World.Pass();
  TDGL_Framework_Form& MainForm = *Manager->MainMenu->Form;
  ASSERT_TRUE(MainForm.Visible);
  MainForm.EventBeforeRender = "Test.Control";
  PushUserEvent();
  int64_t Before = World.Frames();
  World.Frame();
  EXPECT_EQ(ScriptManager->Variables.GetInteger("Fired"), 1);
  EXPECT_EQ(World.Frames(), Before + 1);
  EXPECT_EQ(QueuedUserEvents(), 1);

  // Fired by input, outside every frame: one frame and the event handled. The form's firing
  // in that frame finds the script still running and starts nothing.
  Before = World.Frames();
  RunScriptEvent(&MainForm, "Test.Control");
  EXPECT_EQ(ScriptManager->Variables.GetInteger("Fired"), 2);
  EXPECT_EQ(World.Frames(), Before + 1);
  EXPECT_EQ(QueuedUserEvents(), 0);
  MainForm.EventBeforeRender.clear();
}

TEST(MainFormScriptFrames, AScriptFailingInsideAFrameIsLoggedOnceWithoutAFrameOfItsOwn) {
  MainFormScripts World({"-skipintro"});
  World.PlayDemoMap();
  World.AddLevelScript("GeneralLevelScripts.Level_BeforeRendered", "Level_BeforeRendered",
                       "Qor_Sound_PlayFile(Qor_Sound_GetSoundEngine, Qor_Sound_GetLevelSounds, "
                       "'PlayList_Menu_Sound', 'Menu_Btn_Click');");
  World.Menus().Calls.clear();
  PushUserEvent();
  const int64_t Before = World.Frames();
  World.Frame();
  EXPECT_EQ(World.Frames(), Before + 1);
  const std::vector<std::string> Red = World.LinesOf("RED");
  ASSERT_EQ(Red.size(), 1u);
  EXPECT_NE(Red[0].find("Qor_Sound_PlayFile"), std::string::npos) << Red[0];
  EXPECT_EQ(World.Menus().Calls, std::vector<std::string>{"ShowLogWindow"});
  // No message round inside the frame either.
  EXPECT_EQ(QueuedUserEvents(), 1);
}

// ---- render states and top-level objects ----

TEST(MainFormScriptRenderState, ZeroAndFiveDrawNothingAndTwoBringsTheMenusBack) {
  MainFormScripts World({"-skipintro"});
  World.AddGlobalScript("State",
                        "Qor_ScriptManager_SetRenderState(GetGlobalVarI('State'));\r\n"
                        "Qor_Debug_WriteInt('state', Qor_ScriptManager_GetRenderState);");
  ScriptManager->Variables.Clear();
  for (const int32_t Mode : {0, 2, 5, 2, 1, 3, 4, 2}) {
    SCOPED_TRACE(Mode);
    World.Menus().LogLines.clear();
    ScriptManager->Variables.SetInteger("State", Mode);
    RunScriptEvent(nullptr, "Test.State");
    EXPECT_EQ(World.Menus().LogLines,
              std::vector<std::string>{"WHITE state " + std::to_string(Mode)});
    EXPECT_EQ(World.Form().RenderMode(), Mode);
    const int MenuFrames = World.Menus().MenuFrames;
    for (int Frame = 0; Frame < 3; ++Frame) World.Frame();
    EXPECT_EQ(World.Menus().MenuFrames - MenuFrames, Mode == 2 || Mode == 3 ? 3 : 0);
    EXPECT_EQ(World.LinesOf("RED"), std::vector<std::string>{});
  }
}

TEST(MainFormScriptObjects, TheEngineAndTheMainWindowAreLiveWhileTheWindowRuns) {
  const auto Handle = [](const char* Row) {
    const test::TCallOutcome Outcome = test::CallRoutine(Row, {});
    return TScriptHostCell(Outcome.Result.Get(), -1).Handle();
  };
  MainFormHarness Harness;
  Harness.SetParameters({"-skipintro"});
  Harness.Create();
  for (const char* Row : {"Qor_ScriptManager_GetMainWindow", "Qor_ScriptManager_GetApplication"}) {
    EXPECT_EQ(Handle(Row), Harness.Form().ScriptHandle()) << Row;
  }
  // No engine before the start-up made it.
  EXPECT_EQ(Handle("Qor_ScriptManager_GetEngine"), 0u);
  Harness.Form().FormShow();
  EXPECT_EQ(Handle("Qor_ScriptManager_GetEngine"), Harness.Form().Engine()->ScriptHandle());
  EXPECT_EQ(Handle("Qor_Sound_GetSoundEngine"),
            Harness.Form().Engine()->SoundEngine().ScriptHandle());
  Harness.Destroy();
  for (const char* Row : {"Qor_ScriptManager_GetMainWindow", "Qor_ScriptManager_GetApplication",
                          "Qor_ScriptManager_GetEngine"}) {
    EXPECT_EQ(Handle(Row), 0u) << Row;
  }
}

}  // namespace
}  // namespace qorvex::viewer
