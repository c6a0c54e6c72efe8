// The viewer's main window in process on SDL's offscreen driver: start-up, intro, render modes,
// errors, progress, frames, screenshots, caption, closing and unhandled exceptions.
#include "viewer/main_form.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "core/engine_error.h"
#include "core/engine_options.h"
#include "core/folders.h"
#include "core/gallery_texture_pool_entry.h"
#include "core/local_clock.h"
#include "core/log_line.h"
#include "core/render_view.h"
#include "core/vector_math.h"
#include "engine/camera.h"
#include "engine/collision_queries.h"
#include "engine/engine_actor.h"
#include "engine/engine_multiplayer_game.h"
#include "gui/error_report_facts.h"
#include "gui/menus_main_window.h"
#include "level/level.h"
#include "level/map_message.h"
#include "level/path_node.h"
#include "level/path_node_table.h"
#include "level/plane.h"
#include "net/game_client.h"
#include "net/unique_id.h"
#include "main_form_harness.h"
#include "platform/disk_path.h"
#include "platform/gl_texture_support.h"
#include "platform/ini_file.h"
#include "platform/main_thread_queue.h"
#include "platform/processor_info.h"
#include "script/script_manager.h"
#include "script/script_tree.h"
#include "scriptbindings/binding_roots.h"
#include "sound/default_playlists.h"
#include "sound/sound_engine.h"
#include "sound/spectrum_display.h"
#include "support/scoped_capabilities.h"
#include "support/script_tree_entries.h"
#include "support/temp_dir.h"
#include "viewer/viewer_config.h"

namespace qorvex::viewer {
namespace {

using test::MainFormHarness;
using viewer::TMainForm;
namespace playlists = default_playlists;

// Splits at newlines; the newline that ends the text adds no empty last entry, so "a\nb\n" gives a
// and b, and empty text gives an empty list.
std::vector<std::string> Lines(const std::string& Text) {
  std::vector<std::string> Result;
  std::istringstream Stream(Text);
  for (std::string Line; std::getline(Stream, Line);) Result.push_back(Line);
  return Result;
}

// Writes "config.ini" of the harness's configuration folder holding only Key=Value in Section;
// whether it was saved.
bool SaveConfigValue(const MainFormHarness& Harness, const std::string& Section, const std::string& Key,
                     const std::string& Value) {
  IniFile Config;
  Config.WriteString(Section, Key, Value);
  // The tests call this between Create and FormShow, before the start-up, so the folder may not
  // exist yet. ConfigFile with an empty name serves here to find that folder.
  std::filesystem::create_directories(Harness.ConfigFile("").parent_path());
  return Config.Save(Harness.ConfigFile("config.ini"));
}

TEST(MainFormStartup, StatusTextsComeInOrderAndEverythingIsMadeAndInstalled) {
  MainFormHarness Harness;
  // The capture has to begin before Start, because the status texts are printed while the form
  // starts up.
  testing::internal::CaptureStdout();
  TMainForm& Form = Harness.Start();
  const std::string Out = testing::internal::GetCapturedStdout();
  // The whole list is compared, so a missing, extra or reordered status fails the test.
  EXPECT_EQ(Lines(Out), (std::vector<std::string>{
                            "Creating OpenGL render context", "Creating menu",
                            "Creating main engine", "Scanning texture packages",
                            "Loading necessary files", "Compiling scripts", "Loading ..."}));
  EXPECT_TRUE(Form.StartupDone());
  EXPECT_FALSE(Form.LoadingPanelVisible());
  EXPECT_TRUE(Form.EventsHooked());
  EXPECT_EQ(viewer::RunningMainForm(), &Form);

  // The storage choice (user folders) and its folders.
  EXPECT_FALSE(UseApplicationFolder);
  for (const std::string* Folder : {&ConfigFolder, &UserGalleriesFolder, &UserMapsFolder,
                                    &UserTexturesFolder, &UserModelsFolder, &UserSoundsFolder})
    EXPECT_TRUE(std::filesystem::is_directory(DiskPath(*Folder))) << *Folder;

  // An ASSERT, since the lines below go through the engine pointer. They check the links both
  // ways: the engine knows its host and menus, and the menus know the engine.
  ASSERT_NE(Form.Engine(), nullptr);
  EXPECT_TRUE(Form.Engine()->OnError);
  EXPECT_TRUE(Form.Engine()->OnProgress);
  EXPECT_EQ(Form.Engine()->Host(), &Form);
  EXPECT_EQ(Form.Engine()->Menus(), Harness.Menus());
  EXPECT_EQ(Harness.Menus()->Engine(), Form.Engine());
  // The first start's unique ID, from the configuration.
  EXPECT_TRUE(IsValidUniqueID(Form.Engine()->OwnUniqueID));
  EXPECT_TRUE(SameUniqueID(Form.Engine()->OwnUniqueID, Form.Config().UniqueID));
  EXPECT_EQ(EngineOptions.iMaxEffectCount, TMainForm::kMaxEffectCount);
  EXPECT_TRUE(SolidDrawing);
  // Just the first three recorded calls are compared, so the skin must be loaded before the pages
  // are built and set after that, while later calls don't matter here.
  const std::vector<std::string> Creation(Harness.Menus()->Calls.begin(),
                                          Harness.Menus()->Calls.begin() + 3);
  EXPECT_EQ(Creation, (std::vector<std::string>{"LoadSkin", "BuildPages", "SetSkin skin1"}));

  // The error entry reaches the window's log.
  EngineError(nullptr, 52, "boom", "Script RunTime Error");
  ASSERT_FALSE(Harness.Menus()->LogLines.empty());
  EXPECT_EQ(Harness.Menus()->LogLines.back(), "RED Script RunTime Error (Value: boom)");

  // Form refers to the destroyed window from here on, so what follows asks the global pointer
  // instead.
  Harness.Destroy();
  EXPECT_EQ(viewer::RunningMainForm(), nullptr);
}

TEST(MainFormStartup, TheIntroRunsInModeOneWithItsMusicAndGallery) {
  MainFormHarness Harness;
  TMainForm& Created = Harness.Create();
  // The setting must be on disk before FormShow, where the start-up reads it. Create alone makes
  // the form without running the start-up.
  ASSERT_TRUE(SaveConfigValue(Harness, "Video", "PostSceneEffect", "2"));
  Created.FormShow();
  TMainForm& Form = Created;
  TQorvexEngine_MultiPlayerGame& Engine = *Form.Engine();

  EXPECT_EQ(Form.RenderMode(), 1);
  EXPECT_DOUBLE_EQ(Form.GLRender().FieldOfView, TMainForm::kIntroFieldOfView);
  // LoadMap's switch to the game did not happen: the ratio stays fixed, no game music.
  EXPECT_TRUE(Form.GLRender().FixedScreenRatio);
  EXPECT_FALSE(Harness.StreamStarted(std::string(playlists::kGameMusic)));
  EXPECT_FALSE(Form.RenderModeLock);
  EXPECT_FALSE(Engine.UseServerClient);
  // The configured filter 2 is set aside while the intro runs with filter 0. Switching to mode 2
  // later gives the saved value back to the engine.
  EXPECT_EQ(Form.SavedPostFilter, 2);
  EXPECT_EQ(Engine.PostFilterType(), 0);
  EXPECT_TRUE(Harness.StreamPlays(std::string(playlists::kIntroMusic)));
  EXPECT_FALSE(Harness.StreamStarted(std::string(playlists::kMenuMusic)));
  EXPECT_TRUE(Engine.LevelIsLoaded);
  EXPECT_EQ(Engine.Gallery().PoolName, "Intro Gallery");
  EXPECT_FALSE(Engine.PicturePlaces.empty());
  EXPECT_EQ(Engine.PlayerActor().SkinName, TMainForm::kIntroSkin);
  EXPECT_EQ(Harness.Menus()->LogLines, std::vector<std::string>{});
  // Its frames draw the map (the intro's cursor overlay ends over a lit wall).
  Form.RenderOneFrame();
  // The size is asserted first because the next check indexes three colour channels.
  ASSERT_EQ(Harness.Menus()->CentrePixel.size(), 3u);
  // The channels are added up, so one lit channel is enough: the check tells black from not black
  // and does not depend on the wall's colour.
  EXPECT_GT(int{Harness.Menus()->CentrePixel[0]} + Harness.Menus()->CentrePixel[1] +
                Harness.Menus()->CentrePixel[2],
            0);
  // The level scripts name the intro map.
  EXPECT_EQ(ScriptBindingRoots().LevelFileName(), MapsFolder + TMainForm::kIntroMapName);
}

TEST(MainFormStartup, TheStandInMenusLoadThePlaylistPackages) {
  MainFormHarness Harness;
  Harness.SetParameters({"-skipintro"});
  // Takes the place of the harness's recording menus, so it has to come after the harness is built
  // and before Start creates the menus. That is why Harness.Menus() is null below while
  // Form.Menus() is not.
  SetViewerMenusFactory(nullptr);
  TMainForm& Form = Harness.Start();
  ASSERT_NE(Form.Menus(), nullptr);
  EXPECT_EQ(Harness.Menus(), nullptr);
  EXPECT_NE(MenuSoundsPlaylists->FindByName(playlists::kMenuSound), nullptr);
  EXPECT_TRUE(GameMusicPlaylists->IsOpen());
  EXPECT_TRUE(Harness.StreamPlays(std::string(playlists::kMenuMusic)));
}

TEST(MainFormStartup, TheRouteBuildShowsItsProgressInTheCaptionAndHandlesNoEvent) {
  MainFormHarness Harness;
  TMainForm& Form = Harness.Start();
  TLevel& Level = Form.Engine()->Level();
  // With a single node there would be no route to another one, and the build would have no
  // progress to show.
  ASSERT_GT(Level.PathNodes->Children.Count(), 1);
  auto* First = dynamic_cast<TLevel_PathNode*>(Level.PathNodes->Children.ItemI(0));
  ASSERT_NE(First, nullptr);
  // The quit event is queued before the build, so it would be gone afterwards if the build had
  // handled events while showing its progress.
  SDL_Event Quit{};
  Quit.type = SDL_QUIT;
  SDL_PushEvent(&Quit);
  Level.PathNodeTable->BuildRoutesFrom(First, Level.PathNodes.get());
  EXPECT_NE(Form.GLRender().Caption().find("%)"), std::string::npos) << Form.GLRender().Caption();
  // The quit request waits in the queue until the build is over.
  EXPECT_EQ(SDL_PeepEvents(nullptr, 1, SDL_PEEKEVENT, SDL_QUIT, SDL_QUIT), 1);
  // The timer writes the normal caption again. The rfind from position 0 checks that the caption
  // begins with kCaption, and the next line that the percentage is gone.
  Form.Timer1Timer();
  EXPECT_EQ(Form.GLRender().Caption().rfind(TMainForm::kCaption, 0), 0u);
  EXPECT_EQ(Form.GLRender().Caption().find("%)"), std::string::npos);
}

TEST(MainFormStartup, TheMenusSpectrumIsSwitchedOnAndUpdatedEveryFrame) {
  MainFormHarness Harness;
  Harness.SetParameters({"-skipintro"});
  Harness.MenusWithSpectrum = true;
  TMainForm& Form = Harness.Start();
  TQorSound_Specturm& Spectrum = *Harness.Menus()->Spectrum;
  EXPECT_TRUE(Spectrum.Active);
  // The window's clock is replaced by a variable, captured by reference, so adding to Ticks moves
  // time by an exact amount. It starts at the real counter's value to carry on from the time the
  // start-up has used.
  const int64_t Second = PerformanceCounterFrequency();
  int64_t Ticks = PerformanceCounter();
  Form.GLRender().SetPerformanceCounter([&Ticks] { return Ticks; });
  Form.RenderOneFrame();
  // One whole second passes between the two frames, so the spectrum's last update can equal the
  // total time only if the second frame updated it too.
  Ticks += Second;
  Form.RenderOneFrame();
  EXPECT_EQ(Spectrum.LastUpdate, Form.GLRender().TotalTime());
  EXPECT_NE(Spectrum.Texture, 0u);
}

TEST(MainFormStartup, MapMessagesFromAnyThreadAreShownByTheLoop) {
  MainFormHarness Harness;
  Harness.SetParameters({"-skipintro"});
  // Answers the message box through the environment, so that nobody has to press a button.
  Harness.Environment().Set("QORVEX_MESSAGE_BOX", "yes");
  TMainForm& Form = Harness.Start();
  testing::internal::CaptureStderr();
  std::thread Reader([] { ShowMapMessage(kInvalidMapHeaderText, kMapErrorCaption); });
  // Joining before the capture is read makes sure that the message has been handed over; the empty
  // text then shows that it is waiting, not that the thread was late.
  Reader.join();
  const std::string BeforeTheLoop = testing::internal::GetCapturedStderr();
  EXPECT_EQ(BeforeTheLoop, "");
  testing::internal::CaptureStderr();
  // Run would otherwise go on looping. The closing task is posted after the message, which must
  // have been shown by the time Run returns.
  MainThreadQueue::Process().Post([&Form] { Form.CloseMainWindow(); });
  EXPECT_EQ(Form.Run(), 0);
  const std::string Shown = testing::internal::GetCapturedStderr();
  EXPECT_NE(Shown.find(kMapErrorCaption), std::string::npos) << Shown;
}

TEST(MainFormStartup, NotesLoggedFromTheStartOnAndFromAnyThreadReachTheLogWindow) {
  MainFormHarness Harness;
  Harness.SetParameters({"-skipintro"});
  TMainForm& Form = Harness.Create();
  // The form exists but its menus do not, so this line has to be kept until there is a log window
  // to take it.
  LogLine("Before the menus");
  Form.FormShow();
  LogLine("On the main thread");
  std::thread Lister([] { LogLine("From a list thread"); });
  // The thread has ended before the log is read, so the missing third line below shows a note
  // waiting for the loop and not a race.
  Lister.join();
  // A plain note arrives with one leading space, where an error's line begins with "RED ". Both
  // notes of the main thread are there without a frame.
  const std::vector<std::string> BeforeTheLoop = {" Before the menus", " On the main thread"};
  EXPECT_EQ(Harness.Menus()->LogLines, BeforeTheLoop);
  // One round of the loop brings over the note from the other thread, behind the two that were
  // already shown.
  Harness.Frames(1);
  EXPECT_EQ(Harness.Menus()->LogLines,
            (std::vector<std::string>{" Before the menus", " On the main thread",
                                      " From a list thread"}));
  EXPECT_TRUE(Form.StartupDone());
  // Without the window the note goes to standard error.
  Harness.Destroy();
  // With the form destroyed the note must go out at once, so the capture surrounds a single call
  // and the text is compared whole, its newline included.
  testing::internal::CaptureStderr();
  LogLine("After the window");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "After the window\n");
}

// Without the intro map, or with "-skipintro", the menus come first.
class MainFormMenusFirst : public testing::TestWithParam<bool> {};

// The parameter says whether the intro map is there. False leaves the map out; true provides it
// and skips it by parameter, so both ways must end in the same state.
TEST_P(MainFormMenusFirst, ModeTwoWithTheMenuMusicAndNeverTheIntroMusic) {
  const bool WithIntro = GetParam();
  MainFormHarness Harness("offscreen", WithIntro);
  // Written with capitals, unlike "-skipintro" in the other tests, so this case also checks that
  // the parameter is matched without regard to case.
  if (WithIntro) Harness.SetParameters({"-SkipIntro"});
  TMainForm& Form = Harness.Start();
  EXPECT_EQ(Form.RenderMode(), 2);
  EXPECT_TRUE(Harness.StreamPlays(std::string(playlists::kMenuMusic)));
  EXPECT_FALSE(Harness.StreamStarted(std::string(playlists::kIntroMusic)));
  EXPECT_FALSE(Form.Engine()->LevelIsLoaded);
  // Each status after the context was made drew the loading screen, and nothing else did.
  EXPECT_EQ(Form.GLRender().FrameCount(), 5);
}

INSTANTIATE_TEST_SUITE_P(IntroMissingOrSkipped, MainFormMenusFirst, testing::Bool());

TEST(MainFormRenderMode, FromTheIntroToTheMenus) {
  MainFormHarness Harness;
  TMainForm& Form = Harness.Start();
  ASSERT_EQ(Form.RenderMode(), 1);
  // Changed after the intro has started, so the 80 found below must have been read from the
  // options by the switch to mode 2.
  EngineOptions.dFieldOfView = 80;
  Form.SetRenderMode(2);
  EXPECT_EQ(Form.RenderMode(), 2);
  EXPECT_FALSE(Harness.StreamPlays(std::string(playlists::kIntroMusic)));
  EXPECT_TRUE(Harness.StreamPlays(std::string(playlists::kMenuMusic)));
  EXPECT_EQ(Form.Engine()->PostFilterType(), Form.SavedPostFilter);
  EXPECT_DOUBLE_EQ(Form.GLRender().FieldOfView, 80);
  EXPECT_TRUE(Form.GLRender().FixedScreenRatio);
}

TEST(MainFormRenderMode, GameAndMenusSwapMusicRatioAndMenus) {
  MainFormHarness Harness;
  Harness.SetParameters({"-skipintro"});
  TMainForm& Form = Harness.Start();
  test::RecordingMainMenus& Menus = *Harness.Menus();
  // Drops the calls recorded during the start-up, so the comparisons below see just what the mode
  // changes cause.
  Menus.Calls.clear();

  Form.SetRenderMode(4);
  EXPECT_FALSE(Form.GLRender().FixedScreenRatio);
  EXPECT_EQ(Form.FixedProjectionRatio(), std::nullopt);  // the engine's view follows the viewport
  EXPECT_FALSE(Harness.StreamPlays(std::string(playlists::kMenuMusic)));
  EXPECT_TRUE(Harness.StreamPlays(std::string(playlists::kGameMusic)));
  EXPECT_EQ(Menus.Calls, std::vector<std::string>{});

  Form.SetRenderMode(2);
  EXPECT_TRUE(Form.GLRender().FixedScreenRatio);
  // The ratio is a float quotient widened to double, about 1.33333337. The expected value is
  // computed in the same way, because 4.0 / 3.0 in double would not compare equal.
  EXPECT_EQ(Form.FixedProjectionRatio(), std::optional<double>(4.0f / 3.0f));
  EXPECT_FALSE(Harness.StreamPlays(std::string(playlists::kGameMusic)));
  EXPECT_TRUE(Harness.StreamPlays(std::string(playlists::kMenuMusic)));
  // Coming back from the game hides its menu and also clears the lobby chat; compare the list
  // after the next loop.
  EXPECT_EQ(Menus.Calls, (std::vector<std::string>{"HideIngameMenu", "ClearLobbyChat"}));

  // 1 and 3 are only stored; equal values and writes under the lock change nothing.
  Menus.Calls.clear();
  // Starts from mode 2. The second 3 is the case of an equal value, and the final step from 3 to 2
  // is the one that makes a call.
  for (const int32_t Mode : {3, 3, 1, 3, 2}) {
    Form.SetRenderMode(Mode);
    EXPECT_EQ(Form.RenderMode(), Mode);
  }
  // ClearLobbyChat is missing because mode 2 was entered from 3 here and not from the game's mode
  // 4.
  EXPECT_EQ(Menus.Calls, std::vector<std::string>{"HideIngameMenu"});
  // With the lock set, the request for mode 4 must leave the mode, and the screen ratio that goes
  // with it, as they were.
  Form.RenderModeLock = true;
  Form.SetRenderMode(4);
  EXPECT_EQ(Form.RenderMode(), 2);
  EXPECT_TRUE(Form.GLRender().FixedScreenRatio);
}

TEST(MainFormRenderMode, TheGameMusicComesFromTheManagerTheOptionChooses) {
  for (const bool Custom : {false, true}) {
    // A new harness for each pass, so that neither the options nor the music of the first pass can
    // reach the second.
    MainFormHarness Harness;
    Harness.SetParameters({"-skipintro"});
    TMainForm& Form = Harness.Create();
    ASSERT_TRUE(SaveConfigValue(Harness, "Sound", "UseCustomPlayList", Custom ? "1" : "0"));
    Form.FormShow();
    // Makes sure the option was really read from the file; otherwise the pass with true could
    // succeed or fail for the wrong reason.
    ASSERT_EQ(EngineOptions.bUseCustomPlayList, Custom);
    Form.SetRenderMode(4);
    // The user's custom playlists hold no game music here; the program's do.
    EXPECT_EQ(Harness.StreamPlays(std::string(playlists::kGameMusic)), !Custom) << Custom;
  }
}

TEST(MainFormEngineError, AFatalErrorAnsweredYesIsLoggedAndTheStartUpGoesOn) {
  MainFormHarness Harness;
  Harness.Environment().Set("QORVEX_MESSAGE_BOX", "yes");
  Harness.SetParameters({"-skipintro"});
  // The version alone is set low, at 1.2, while texture units and GLSL are reported as present.
  // That leads to the single error with code 3 expected below.
  TextureCapabilities OldGL;
  OldGL.glMajorVersion = 1;
  OldGL.glMinorVersion = 2;
  OldGL.textureUnits = 4;
  OldGL.glsl = true;
  // Must be in place before Start and stay alive through it, since the capabilities are checked
  // during the start-up.
  test::ScopedCapabilities Capabilities(OldGL);
  TMainForm& Form = Harness.Start();
  EXPECT_TRUE(Form.StartupDone());
  EXPECT_FALSE(Form.Terminated());
  // The expected wording is fetched from the engine, so the test holds the code and not a copy of
  // the message. The value is empty, so no "(Value: ...)" follows.
  std::string Text;
  Form.Engine()->GetErrorText(3, "", Text);
  ASSERT_EQ(Harness.Menus()->LogLines.size(), 1u);
  EXPECT_EQ(Harness.Menus()->LogLines[0], "RED " + Text);
}

// One call of EngineError and the traces it must leave. Line is the logged text without the "RED "
// that the test puts in front; an empty Value leaves out the "(Value: ...)" part.
struct ErrorCase {
  int32_t Code;
  const char* Value;
  const char* Line;
  const char* Shown;  // the call that shows it
};

class MainFormErrorLines : public testing::TestWithParam<ErrorCase> {};

// Code 36 with value "x" logs "RED Went wrong (Value: x)" and, lying within 21 to 36, shows it as
// a connect message with the log window hidden. Code 37 opens the log window instead.
TEST_P(MainFormErrorLines, TheLineItsValueAndWhereItShows) {
  const ErrorCase& Case = GetParam();
  MainFormHarness Harness;
  Harness.SetParameters({"-skipintro"});
  TMainForm& Form = Harness.Start();
  test::RecordingMainMenus& Menus = *Harness.Menus();
  Menus.Calls.clear();
  // Taken after the start-up, which has drawn frames of its own; the error must add exactly one.
  const int64_t Frames = Form.GLRender().FrameCount();
  Form.EngineError(nullptr, Case.Code, Case.Value, "Went wrong");
  EXPECT_EQ(Menus.LogLines, std::vector<std::string>{std::string("RED ") + Case.Line});
  // The order matters: the message is put on show first and then a frame is rendered, so that the
  // frame already contains it.
  EXPECT_EQ(Menus.Calls, (std::vector<std::string>{Case.Shown, "RenderMenus lists"}));
  EXPECT_EQ(Menus.LogWindowVisible(), Case.Code < 21 || Case.Code > 36);
  EXPECT_EQ(Form.GLRender().FrameCount(), Frames + 1);
  EXPECT_TRUE(MenuSoundsPlaylists->IsPlaying(ProcessSoundEngine(), playlists::kMenuSound,
                                             playlists::kDefError));
}

// The codes sit on both sides of each border of the connect range, 20 and 21, 36 and 37, with 1
// and 52 further out. Codes 2 and 3 lead to the fatal question in other tests and are left out.
INSTANTIATE_TEST_SUITE_P(
    Codes, MainFormErrorLines,
    testing::Values(ErrorCase{1, "", "Went wrong", "ShowLogWindow"},
                    ErrorCase{20, "7", "Went wrong (Value: 7)", "ShowLogWindow"},
                    ErrorCase{21, "", "Went wrong", "ShowConnectMessage Went wrong error"},
                    ErrorCase{36, "x", "Went wrong (Value: x)",
                              "ShowConnectMessage Went wrong (Value: x) error"},
                    ErrorCase{37, "", "Went wrong", "ShowLogWindow"},
                    ErrorCase{52, "line 3", "Went wrong (Value: line 3)", "ShowLogWindow"}));

// ExitCode is what Run returns after the fatal error: 0 when the question was answered with no, 1
// when no answer was set.
struct FatalCase {
  const char* Answer;  // QORVEX_MESSAGE_BOX; nullptr: none
  int ExitCode;
};

class MainFormFatalNo : public testing::TestWithParam<FatalCase> {};

TEST_P(MainFormFatalNo, TheProgramEndsWithoutAFrameOrALogLine) {
  MainFormHarness Harness;
  Harness.SetParameters({"-skipintro"});
  TMainForm& Form = Harness.Start();
  // Set after Start, so it concerns just the error raised below. For a null answer the variable is
  // left alone.
  if (GetParam().Answer) Harness.Environment().Set("QORVEX_MESSAGE_BOX", GetParam().Answer);
  Form.EngineError(nullptr, 2, "", "No multitexturing");
  EXPECT_TRUE(Form.Terminated());
  EXPECT_FALSE(Form.EventsHooked());
  EXPECT_TRUE(Harness.Menus()->LogLines.empty());
  // The form is already terminated, but the exit code is still collected through Run.
  EXPECT_EQ(Form.Run(), GetParam().ExitCode);
}

INSTANTIATE_TEST_SUITE_P(Answers, MainFormFatalNo,
                         testing::Values(FatalCase{"no", 0}, FatalCase{nullptr, 1}));

TEST(MainFormEngineError, AnErrorOfTheErrorsOwnFrameIsLoggedOnceWithoutAnotherFrame) {
  MainFormHarness Harness;
  Harness.SetParameters({"-skipintro"});
  TMainForm& Form = Harness.Start();
  test::RecordingMainMenus& Menus = *Harness.Menus();
  // Lets the menus report an error while they draw. An error draws a frame itself, so without a
  // guard the frame and the error would go on calling each other.
  Menus.ReportErrorInMenuFrame = true;
  const int FramesBefore = Menus.MenuFrames;
  Form.EngineError(nullptr, 7, "", "First");
  // One more menu frame, from the first error. The second error, raised inside that frame, is
  // logged but draws nothing.
  EXPECT_EQ(Menus.MenuFrames, FramesBefore + 1);
  EXPECT_EQ(Menus.LogLines, (std::vector<std::string>{"RED First", "RED Frame error"}));
}

TEST(MainFormProgress, CaptionPercentFramesAndKeepAlive) {
  MainFormHarness Harness;
  Harness.SetParameters({"-skipintro"});
  TMainForm& Form = Harness.Start();
  test::RecordingMainMenus& Menus = *Harness.Menus();
  // Starts as false so that the check after the first call proves the handler sets it.
  bool Continue = false;
  const int64_t Frames = Form.GLRender().FrameCount();
  // A negative maximum selects the gallery text and its size is used for the percentage: 3 of 12
  // is 25. The same call follows again to give an unchanged percentage.
  Form.EngineProgress(nullptr, "Pool", "Item", 3, -12, Continue);
  EXPECT_TRUE(Continue);
  Form.EngineProgress(nullptr, "Pool", "Item", 3, -12, Continue);
  // A maximum of zero gives 0 percent instead of a division by zero. The next two calls leave the
  // range on either side: 30 of 12 is held at 100 and -4 of 12 at 0.
  Form.EngineProgress(nullptr, "Pool", "Item", 5, 0, Continue);
  Form.EngineProgress(nullptr, "Pool", "Item", 30, 12, Continue);
  Form.EngineProgress(nullptr, "Pool", "Item", -4, 12, Continue);
  EXPECT_EQ(Menus.Progress, (std::vector<std::string>{"Loading gallery images 25",
                                                      "Loading gallery images 25", " 0", " 100",
                                                      " 0"}));
  // Each changed percentage rendered a frame.
  EXPECT_EQ(Form.GLRender().FrameCount(), Frames + 4);

  // The keep-alive step (the network update) runs only on a server, at most once a second.
  TQorvexEngine_MultiPlayerGame& Engine = *Form.Engine();
  for (const bool OnServer : {false, true}) {
    Engine.UseServerClient = OnServer;
    // The network update is recognised by its effect: it copies the camera's angle to the actor's
    // view direction. The two are set apart first, so that equality afterwards means the step ran.
    Engine.Camera().Angle = {1, 2, 3};
    Engine.Actor().ViewDirection = {0, 0, 0};
    // Puts the last call far in the past, so the limit of one update a second cannot hold this one
    // back.
    Form.LastProgressTime = 0;
    Form.EngineProgress(nullptr, "", "", 1, 2, Continue);
    EXPECT_EQ(Engine.Actor().ViewDirection == Engine.Camera().Angle, OnServer);
    // The time is noted in both passes, also when no server is used.
    EXPECT_GT(Form.LastProgressTime, 0);
  }
}

TEST(MainFormFrame, TimesAndTheWaitingScripts) {
  MainFormHarness Harness;
  Harness.SetParameters({"-skipintro"});
  TMainForm& Form = Harness.Start();
  const int64_t Second = PerformanceCounterFrequency();
  int64_t Ticks = PerformanceCounter();
  Form.GLRender().SetPerformanceCounter([&Ticks] { return Ticks; });
  // This frame moves the window to the replaced clock, so the next frame's delta counts from a
  // known point.
  Form.RenderOneFrame();

  TQorScript_Tree_Root Tree;
  TQorScript_Tree_Entry& Waiter = test::PutScript(Tree, "Waiter", "");
  // Due half a second from now. The frames below come at 0.4 and 0.6 seconds, one on each side of
  // that moment.
  ScriptManager->Waiting.AddWaiting(&Waiter, 1, Form.GLRender().TotalTime() + 0.5);

  // Multiplied before dividing, so the integer arithmetic keeps two fifths of a second; 2 / 5 on
  // its own would be 0.
  Ticks += Second * 2 / 5;
  Form.RenderOneFrame();
  EXPECT_DOUBLE_EQ(dADeltaTime, 0.4);
  EXPECT_EQ(dATotalTime, Form.GLRender().TotalTime());
  // Index 0 means the entry is still waiting, as 0.4 is less than 0.5.
  EXPECT_EQ(ScriptManager->Waiting.IndexOfEntry(&Waiter), 0);
  Ticks += Second / 5;
  Form.RenderOneFrame();
  EXPECT_DOUBLE_EQ(dADeltaTime, 0.2);
  EXPECT_EQ(dATotalTime, Form.GLRender().TotalTime());
  // At 0.6 seconds the entry has left the list, where -1 means not found. The list held the
  // address of an entry in the local Tree, so it must be gone before the Tree is.
  EXPECT_EQ(ScriptManager->Waiting.IndexOfEntry(&Waiter), -1);
}

TEST(MainFormFrame, InGameThePictureCommentTheMouseAndTheEditorCross) {
  MainFormHarness Harness;
  Harness.SetParameters({"-skipintro"});
  TMainForm& Form = Harness.Start();
  test::RecordingMainMenus& Menus = *Harness.Menus();
  TQorvexEngine_MultiPlayerGame& Engine = *Form.Engine();
  Form.SetRenderMode(4);
  EngineOptions.bShowPictureComment = true;

  // A picture place a metre in front of the eye, facing it.
  TLevel_Plane Picture;
  Picture.PictureDescription = "Sunset";
  const TVec3d Eye = Engine.Camera().Position;
  const TVec3d Ahead = ViewDirectionOf(Engine.Camera().Angle);
  const TVec3d Centre = Vec3dAdd(Eye, Ahead);
  // Side and Up span a plane at right angles to the view. The cross product with the vertical axis
  // needs a view direction that is not itself vertical, or Side would have no length.
  const TVec3d Side = Vec3dNormalize(Vec3dCross(Ahead, TVec3d{0, 1, 0}));
  const TVec3d Up = Vec3dCross(Side, Ahead);
  const auto Corner = [&](double S, double U) {
    return Vec3dAdd(Centre, Vec3dAdd(Vec3dScale(Side, S), Vec3dScale(Up, U)));
  };
  // The corners run around a square of 4 by 4 centred on the line of sight, so the eye looks well
  // inside its edges.
  Picture.SetCorner1(Corner(-2, -2));
  Picture.SetCorner2(Corner(2, -2));
  Picture.SetCorner3(Corner(2, 2));
  Picture.SetCorner4(Corner(-2, 2));
  Picture.CalcHesseNormal();
  // A negative distance means that the eye is behind the plane. Exchanging corners 2 and 4
  // reverses the order round the square and so turns the normal, which has to be calculated again.
  if (Picture.DistanceFromPlane(Eye) < 0) {
    Picture.SetCorner2(Corner(-2, 2));
    Picture.SetCorner4(Corner(2, -2));
    Picture.CalcHesseNormal();
  }
  // Comes after the possible exchange, so the box is built from the final corners.
  Picture.UpdateBoundingBox();
  Engine.PicturePlaces.push_back(&Picture);
  Menus.Calls.clear();
  Form.RenderOneFrame();
  EXPECT_FALSE(Engine.PictureChanged);
  // Removes the picture from view and also drops the pointer to the local Picture before it goes
  // out of scope.
  Engine.PicturePlaces.clear();
  Form.RenderOneFrame();
  // A second frame without a picture: the text is set when it changes, so this frame must add no
  // further "SetText none".
  Form.RenderOneFrame();
  EXPECT_EQ(Menus.Calls, (std::vector<std::string>{"SetText Sunset ", "SetText none"}));

  // The mouse is released while the lobby or the in-game menu shows.
  for (const bool Lobby : {false, true}) {
    // One of the two is on in each pass, so either must be enough by itself to release the mouse.
    // The capture is switched on again each time because the frame before has cleared it.
    Menus.Lobby = Lobby;
    Menus.IngameMenu = !Lobby;
    Engine.DoMouseCapture = true;
    Form.RenderOneFrame();
    EXPECT_FALSE(Engine.DoMouseCapture);
  }
  Menus.Lobby = Menus.IngameMenu = false;

  // The path-node editor's red cross at the centre.
  Form.RenderOneFrame();
  // Black before the editor mode is switched on, so the red found afterwards can come only from
  // the cross.
  EXPECT_EQ(Menus.CentrePixel, (std::vector<uint8_t>{0, 0, 0}));
  EngineOptions.bPathEditorMode = true;
  Form.RenderOneFrame();
  EXPECT_EQ(Menus.CentrePixel, (std::vector<uint8_t>{255, 0, 0}));
}

// 2008-03-02 14:05:09.042 as a TDateTime.
double ScreenshotClock() { return 39509.0 + (14 * 3600 + 5 * 60 + 9.042) / 86400.0; }

TEST(MainFormScreenshot, NamedAtTheKeyPressAndWrittenByTheNextFrame) {
  MainFormHarness Harness;
  Harness.SetParameters({"-skipintro"});
  TMainForm& Form = Harness.Start();
  // The clock stands still at day 39509, counted from 30 December 1899, plus 50709.042 of 86400
  // seconds. The expected file name can therefore be written out in full.
  SetLocalClock(&ScreenshotClock);
  // The time is joined with dashes, as a colon is not allowed in Windows file names; the
  // milliseconds .042 become the last group.
  const std::string Name = "Screen_2008-03-02 14-05-09-042.jpg";

  Form.TakeScreenshot();
  const std::filesystem::path Shot = DiskPath(ScreenShotsFolder + Name);
  EXPECT_FALSE(std::filesystem::exists(Shot));
  // The key press has fixed the name, but the file appears only once a frame has been rendered.
  Form.RenderOneFrame();
  EXPECT_TRUE(std::filesystem::is_regular_file(Shot)) << Shot;

  // A screenshot folder that cannot be made: the program folder.
  test::WriteFileBytes(Harness.ProgramFolder() / "blocker", "file");
  ScreenShotsFolder = ProgramFolder + "blocker\\Shots\\";
  Form.TakeScreenshot();
  Form.RenderOneFrame();
  // The clock is released after both shots, so the second has the same name as the first and
  // differs just in its folder.
  SetLocalClock(nullptr);
  EXPECT_TRUE(std::filesystem::is_regular_file(Harness.ProgramFolder() / Name));
}

TEST(MainFormCaption, FramesOfTheLastSecondAndTheClientSize) {
  MainFormHarness Harness;
  Harness.SetParameters({"-skipintro"});
  TMainForm& Form = Harness.Start();
  ASSERT_EQ(Form.GLRender().ClientWidth(), 800);
  ASSERT_EQ(Form.GLRender().ClientHeight(), 600);
  // Closes the count that the start-up's frames have begun, so the next reading holds the 57
  // frames of the loop alone.
  Form.Timer1Timer();
  for (int Frame = 0; Frame < 57; ++Frame) Form.RenderOneFrame();
  Form.Timer1Timer();
  EXPECT_EQ(Form.GLRender().Caption(), "Qorvex Image Viewer - Version 1.3 (800x600) [57 FPS]");
  EXPECT_EQ(Form.FrameRateText(), "57 FPS");
  // The counter starts again from zero for the next second.
  EXPECT_EQ(Form.FrameCounter, 0);
  // The scripts' render size.
  EXPECT_EQ(ScriptBindingRoots().RenderWindowSize(), (TPoint{800, 600}));
}

// The scripts and the menu pages reach the window while it exists, and nothing afterwards.
TEST(MainFormLife, TheScriptRootsAndTheMenuPagesWindowAreTheFormsWhileItExists) {
  MainFormHarness Harness;
  TMainForm& Form = Harness.Create();
  // Holds straight after Create, before FormShow has run the start-up.
  EXPECT_EQ(ScriptBindingRoots().MainWindow(), &Form);
  EXPECT_EQ(ScriptBindingRoots().RenderMode(), 1);
  EXPECT_EQ(RunningMenusMainWindow(), &Form);
  // The addresses are compared, so the menu pages must get the form's own configuration and not a
  // copy of it.
  EXPECT_EQ(&RunningMenusMainWindow()->Config(), &Form.Config());
  Harness.Destroy();
  EXPECT_EQ(ScriptBindingRoots().MainWindow(), nullptr);
  EXPECT_EQ(ScriptBindingRoots().RenderMode(), 0);
  EXPECT_EQ(RunningMenusMainWindow(), nullptr);
}

// Menus without pages give the engine the skin the running window's configuration holds.
TEST(MainFormLife, MenusWithoutPagesGiveTheConfiguredSkin) {
  // These menus are made before the form and outlive it, so the same object is asked with and
  // without a running window.
  TViewerMenus Menus;
  EXPECT_EQ(Menus.GetSkinName(), TGameHud::kDefaultSkinName);
  MainFormHarness Harness;
  TMainForm& Form = Harness.Create();
  // Changed in memory after the menus were made: the name must be looked up at the call and not
  // remembered from before.
  Form.Config().SkinName = "Robot";
  EXPECT_EQ(Menus.GetSkinName(), "Robot");
  Harness.Destroy();
  EXPECT_EQ(Menus.GetSkinName(), TGameHud::kDefaultSkinName);
}

TEST(MainFormLife, TheErrorReportNamesTheEnginesPartsWhileTheFormExists) {
  MainFormHarness Harness;
  Harness.SetParameters({"-skipintro"});
  // Made before the form, so the parts must be looked up at each call. After Destroy the same
  // object has to give null pointers again.
  TSystemReportFacts Facts;
  EXPECT_EQ(Facts.EngineParts().MenuManager, nullptr);
  TMainForm& Form = Harness.Start();
  const TQorvexEngine_MultiPlayerGame& Engine = *Form.Engine();
  // These are plain pointers into the form's engine, to be compared and not followed once the form
  // is destroyed.
  const TEngineParts Parts = Facts.EngineParts();
  EXPECT_EQ(Parts.MainEngine, &Engine);
  EXPECT_EQ(Parts.MenuManager, Form.Menus());
  EXPECT_EQ(Parts.SoundEngine, &Engine.SoundEngine());
  EXPECT_EQ(Parts.LevelData, &Engine.Level());
  EXPECT_EQ(Parts.GameSounds, &Engine.PlayerSounds());
  EXPECT_EQ(Parts.MultiplayerClient, &Engine.Client());
  Harness.Destroy();
  EXPECT_EQ(Facts.EngineParts().MainEngine, nullptr);
  EXPECT_EQ(Facts.EngineParts().MenuManager, nullptr);
}

// The mirror pass takes the view's angle and depth range from the engine's values: they are the
// window's, in the menus and in game, also for a field of view read from "config.ini".
TEST(MainFormStartup, TheEnginesViewValuesAreTheWindowsProjection) {
  MainFormHarness Harness;
  Harness.SetParameters({"-skipintro"});
  TMainForm& Form = Harness.Create();
  ASSERT_TRUE(SaveConfigValue(Harness, "Video", "FieldOfView", "80"));
  Form.FormShow();
  // Reads the published view anew at each call, so the same comparison serves for the menus and
  // again after the map has been loaded.
  const auto ExpectTheWindows = [&Form] {
    const TRenderView View = PublishedRenderView();
    EXPECT_DOUBLE_EQ(View.FieldOfView, Form.GLRender().FieldOfView);
    EXPECT_DOUBLE_EQ(View.Near, Form.GLRender().MinDepthBuffer);
    EXPECT_DOUBLE_EQ(View.Far, Form.GLRender().MaxDepthBuffer);
  };
  EXPECT_EQ(Form.RenderMode(), 2);
  EXPECT_DOUBLE_EQ(Form.GLRender().FieldOfView, 80);
  ExpectTheWindows();
  ASSERT_TRUE(Harness.LoadDemoMap());
  ExpectTheWindows();
}

// The intro projects at its own field of view while the user's stays in the engine's options: the
// level's drawing, the mirror pass's projection of its reflections included, takes the one the
// window uses.
TEST(MainFormStartup, TheIntrosLevelIsDrawnAtTheWindowsFieldOfView) {
  MainFormHarness Harness;
  TMainForm& Form = Harness.Create();
  ASSERT_TRUE(SaveConfigValue(Harness, "Video", "FieldOfView", "80"));
  Form.FormShow();
  ASSERT_EQ(Form.RenderMode(), 1);
  ASSERT_TRUE(Form.Engine()->LevelIsLoaded);
  // The user's 80 stays in the options although the intro projects at another angle, so a drawing
  // step that read the options would be caught below.
  EXPECT_DOUBLE_EQ(EngineOptions.dFieldOfView, 80);
  TLevel& Level = Form.Engine()->Level();
  std::vector<double> Seen;
  // The level's own handler is kept and called from the wrapper, so the drawing goes on as usual
  // while the field of view is recorded at the moment of drawing.
  const TLevelRenderEvent Actors = Level.OnRender;
  Level.OnRender = [&Seen, &Actors](TObject* Sender, TLevelRoom* Room, double Delta, double Total, bool Mirrored) {
    Seen.push_back(DrawingView().FieldOfView);
    Actors(Sender, Room, Delta, Total, Mirrored);
  };
  Form.GLRender().Render();
  // Without a recorded value the loop below would check nothing and pass.
  ASSERT_FALSE(Seen.empty());
  for (const double FieldOfView : Seen) EXPECT_DOUBLE_EQ(FieldOfView, TMainForm::kIntroFieldOfView);
  // The wrapper refers to the local Seen and Actors, so it must be taken out before they go out of
  // scope.
  Level.OnRender = Actors;
}

TEST(MainFormClose, DisconnectsAndSavesTheCurrentSettings) {
  MainFormHarness Harness;
  Harness.SetParameters({"-skipintro"});
  TMainForm& Form = Harness.Start();
  // Gives the closing something to undo; the flag must be false again once Run has returned.
  Form.Engine()->ConnectionRequested = true;
  // Changed in memory alone. Finding the name in the file afterwards shows that closing wrote the
  // current settings.
  Form.Config().PlayerName = "Closer";
  Form.CloseMainWindow();
  EXPECT_EQ(Form.Run(), 0);
  EXPECT_FALSE(Form.Engine()->ConnectionRequested);
  EXPECT_FALSE(Form.EventsHooked());
  IniFile Saved;
  ASSERT_TRUE(Saved.Load(Harness.ConfigFile("config.ini")));
  EXPECT_EQ(Saved.ReadString("Player", "Name", ""), "Closer");
}

TEST(MainFormClose, ACloseRequestWaitsForTheLoopNotANestedMessageRound) {
  MainFormHarness Harness;
  Harness.SetParameters({"-skipintro"});
  TMainForm& Form = Harness.Start();
  Form.CloseMainWindow();
  // Stands for the message rounds made in the middle of other work, where closing would take the
  // form away from the code that is still running.
  Form.ProcessMessages();
  EXPECT_FALSE(Form.Terminated());
  EXPECT_TRUE(Form.EventsHooked());
  EXPECT_EQ(Form.Run(), 0);
  EXPECT_TRUE(std::filesystem::exists(Harness.ConfigFile("config.ini")));
}

TEST(MainFormClose, ACloseDuringTheStartUpStopsItAndKeepsTheSettingsFile) {
  MainFormHarness Harness;
  TMainForm& Form = Harness.Create();
  std::filesystem::create_directories(Harness.ConfigFile("").parent_path());
  // The file is compared byte for byte at the end, so the comment line and the Windows line ends
  // would reveal that it had been written again.
  const std::string Settings = "[Player]\r\nName=Kept\r\n; mine\r\n";
  test::WriteFileBytes(Harness.ConfigFile("config.ini"), Settings);
  SDL_Event Quit{};
  Quit.type = SDL_QUIT;
  // Already queued when Run begins. FormShow was not called, so Run carries out the start-up
  // itself, meets the request there and stops before the engine is made.
  SDL_PushEvent(&Quit);
  EXPECT_EQ(Form.Run(), 0);
  EXPECT_FALSE(Form.StartupDone());
  EXPECT_EQ(Form.Engine(), nullptr);
  EXPECT_EQ(test::ReadFileBytes(Harness.ConfigFile("config.ini")), Settings);
}

TEST(MainFormException, AFrameThatRaisesIsReportedAndEndsWithOneHundred) {
  MainFormHarness Harness;
  Harness.SetParameters({"-skipintro"});
  TMainForm& Form = Harness.Start();
  // The exception is raised inside the frame that Run draws; Run has to turn it into an exit code
  // and not pass it on.
  Harness.Menus()->ThrowInMenuFrame = true;
  testing::internal::CaptureStderr();
  const int ExitCode = Form.Run();
  const std::string Err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(ExitCode, TMainForm::kExitUnhandledException);
  EXPECT_FALSE(Form.RenderingEnabled);
  EXPECT_FALSE(Form.EventsHooked());
  EXPECT_NE(Err.find("menu frame failed"), std::string::npos);
  // The rest of the log's name is not known here, so the folder is searched for the beginning of
  // the name; one match is enough.
  bool Logged = false;
  for (const auto& Entry : std::filesystem::directory_iterator(Harness.ProgramFolder()))
    Logged |= Entry.path().filename().string().starts_with("ErrorLog ");
  EXPECT_TRUE(Logged);
}

TEST(MainFormNoContext, ErrorThreeIsAskedAndClosingWritesNoSettings) {
  // SDL's dummy driver gives a window without an OpenGL context, which is what leads to the fatal
  // error.
  MainFormHarness Harness("dummy");
  Harness.Environment().Set("QORVEX_MESSAGE_BOX", "yes");
  testing::internal::CaptureStderr();
  TMainForm& Form = Harness.Start();
  const std::string Err = testing::internal::GetCapturedStderr();
  EXPECT_FALSE(Form.GLRender().HasContext());
  EXPECT_EQ(Harness.Menus(), nullptr);
  EXPECT_NE(Err.find("Fatal Error"), std::string::npos);
  EXPECT_FALSE(Form.StartupDone());
  // The answer yes keeps the program alive, though the start-up stays unfinished. A frame and a
  // close request must then both work without a context or menus.
  EXPECT_FALSE(Form.Terminated());
  Form.RenderOneFrame();
  Form.CloseMainWindow();
  EXPECT_EQ(Form.Run(), 0);
  // The start-up did not finish, so closing must not write a settings file.
  EXPECT_FALSE(std::filesystem::exists(Harness.ConfigFile("config.ini")));
}

// Work queued for the main thread runs at the loop's top-level pass, never inside a nested
// message round (scripts, errors and progress call ProcessMessages).
TEST(MainFormLoop, AQueuedTaskWaitsForTheLoopNotANestedMessageRound) {
  MainFormHarness Harness;
  Harness.SetParameters({"-skipintro"});
  TMainForm& Form = Harness.Start();
  bool Ran = false;
  // Ran and Form are captured by reference; that holds because Run carries out the task before
  // this test returns. Closing from inside the task also ends the loop.
  MainThreadQueue::Process().Post([&Form, &Ran] {
    Ran = true;
    Form.CloseMainWindow();
  });
  // The nested round comes first, so Ran being false afterwards shows that the task was left in
  // the queue for Run.
  Form.ProcessMessages();
  EXPECT_FALSE(Ran);
  EXPECT_EQ(Form.Run(), 0);
  EXPECT_TRUE(Ran);
}

}  // namespace
}  // namespace qorvex::viewer
