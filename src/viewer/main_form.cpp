/*
 * Runs the viewer from window creation to exit code. The constructor installs the process-wide
 * hooks and shows the window; the first pass of Run then does the whole start-up, which makes
 * menus, engine and input in that order. After that each pass handles window events, a pending
 * close, posted calls, the network and the timer, and renders. The render window calls back into
 * DispatchFrame, which draws according to renderMode_. Frames outside the loop come from status
 * texts, load progress and reported errors. An exception that reaches the loop ends the program
 * through the error dialog.
 */
#include "viewer/main_form.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <iostream>
#include <system_error>
#include <thread>
#include <utility>

// Before param_strings.h, whose global ParamStrings this header's enumerator would shadow.
#include "core/process_startup.h"

#include "core/engine_error.h"
#include "core/engine_options.h"
#include "core/folders.h"
#include "core/language_texts.h"
#include "core/log_line.h"
#include "core/local_clock.h"
#include "core/param_strings.h"
#include "core/random_generator.h"
#include "engine/engine_ki_list.h"
#include "engine/engine_multiplayer_game.h"
#include "gui/error_dialog.h"
#include "gui/error_report_facts.h"
#include "gui/options_menu_video.h"
#include "gui/viewer_menus.h"
#include "level/map_message.h"
#include "net/game_client.h"
#include "level/path_node_table.h"
#include "level/plane.h"
#include "level/root_object.h"
#include "level/simple_object.h"
#include "platform/disk_path.h"
#include "platform/gl_window_font.h"
#include "platform/main_thread_queue.h"
#include "platform/message_box.h"
#include "platform/processor_info.h"
#include "script/date_time_text.h"
#include "script/regional_settings.h"
#include "script/script_manager.h"
#include "sound/default_playlists.h"
#include "sound/game_music.h"
#include "sound/playlist_manager.h"
#include "sound/sound_engine.h"
#include "sound/sound_settings.h"
#include "sound/spectrum_display.h"
#include "viewer/main_form_roots.h"
#include "viewer/viewer_config.h"

namespace qorvex::viewer {

namespace {

// The form that the log entry writes to. It is nil before the constructor and after the
// destructor, so a posted log line has to test it when it finally runs.
TMainForm* Running = nullptr;

constexpr char kFatalCaption[] = "Fatal Error";
constexpr char kFatalQuestion[] = "Do you want to continue executing this application?";
constexpr char kScreenshotPrefix[] = "Screen_";
// In this format nn stands for minutes, because mm is the month. Hyphens replace the colons, which
// Windows file names cannot hold, and zzz (milliseconds) keeps two pictures of the same second
// apart.
constexpr char kScreenshotTimeFormat[] = "yyyy-mm-dd hh-nn-ss-zzz";
constexpr char kScreenshotExtension[] = ".jpg";
// A frame shorter than this is followed by a 1 ms sleep (about 120 frames per second).
constexpr double kShortFrame = 0.0083;
// Progress keeps the connection alive at most once a second (a day is 1.0).
constexpr double kKeepAliveInterval = 1.0 / 86400.0;
// Codes of the client's connection failures: shown in the server browser, not the log window.
constexpr int32_t kFirstConnectionError = 21;
constexpr int32_t kLastConnectionError = 36;
// The path-node editor's cross: half its length and its width, pixels.
constexpr float kCrossHalf = 20;
constexpr float kCrossWidth = 2;
// The looked-at player's name: its baseline this far below the middle of the view, pixels.
constexpr float kLookedAtNameBelowCentre = 100;

// Codes 2, 3 and 4 make EngineError ask whether to go on; the others are only logged and shown.
bool IsFatal(int32_t Code) { return Code >= 2 && Code <= 4; }

// 2D drawing in window pixels (origin top-left) without depth testing while it exists; the
// matrices and the depth test come back afterwards.
class TPixelArea {
 public:
  TPixelArea(double Width, double Height) {
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    // Bottom is Height and top is 0, which turns the y axis downwards: in an 800x600 area (0, 0)
    // is the upper left corner and (800, 600) the lower right one.
    glOrtho(0, Width, Height, 0, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_TEXTURE_2D);
  }
  // The constructor leaves GL_MODELVIEW current, so the first pop takes the model matrix and the
  // second, after the switch, the projection. Code inside the area must leave the matrix mode and
  // both stacks as it found them.
  ~TPixelArea() {
    glEnable(GL_DEPTH_TEST);
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
  }
  TPixelArea(const TPixelArea&) = delete;
  TPixelArea& operator=(const TPixelArea&) = delete;
};

}  // namespace

TMainForm* RunningMainForm() { return Running; }

TMainForm::TMainForm(const std::string& ProgramFolder)
    : glRender_(std::make_unique<TOpenGLRenderWindow>()),
      roots_(std::make_unique<TMainFormRoots>(*this)) {
  Running = this;
  SetRunningMenusMainWindow(this);
  SetProgramBindingRoots(roots_.get());
  TOpenGLRenderWindow& Window = *glRender_;
  Window.Options = opDoubleBuffered;
  Window.ColorBits = 32;
  Window.ZBits = 24;
  Window.StencilBits = 8;
  Window.AccumBits = 0;
  Window.AuxBuffers = 0;
  Window.Layer = 0;
  Window.DoLoadIdentity = true;
  Window.DoClearBuffers = true;
  Window.SetVSyncMode(TVSyncMode::vsmSync);
  Window.MinDepthBuffer = 0.1;
  Window.MaxDepthBuffer = 128;
  Window.FieldOfView = 45;
  Window.FixedScreenRatio = false;
  Window.UsewglMakeCurrent = false;
  Window.OnRender = [this](TOpenGLRenderWindow& Sender, double Total, double Delta) {
    DispatchFrame(Sender, Total, Delta);
  };
  Window.SetEventListener(
      [this](TOpenGLRenderWindow&, const TWindowEvent& Event) { OnWindowEvent(Event); });

  SetEngineErrorEntry([this](TObject* Sender, int32_t Code, const std::string& Value,
                             const std::string& Text) { EngineError(Sender, Code, Value, Text); });
  // The header's message boxes come from any thread: shown later, on the main thread.
  SetMapMessageEntry([](const std::string& Text, const std::string& Caption) {
    MainThreadQueue::Process().Post([Text, Caption] {
      ShowMessageBox(Caption, Text, TMessageBoxIcon::Error, TMessageBoxButtons::Ok);
    });
  });
  // Between two targets of a route build only the window's events are pumped, not handled, so
  // nothing edits the graph; the next timer tick restores the caption.
  // Notes logged on the main thread reach the log window at once; those of other threads
  // through the loop.
  SetLogEntry([MainThread = std::this_thread::get_id()](const std::string& Text) {
    if (std::this_thread::get_id() == MainThread && Running != nullptr) {
      Running->AddLog(Text, "");
      return;
    }
    // The text is copied into the call, and Running is tested again when the queue is drained,
    // since the form may be gone by then. If the queue does not take the call, the line is written
    // directly below.
    const bool Queued = MainThreadQueue::Process().Post([Text] {
      if (Running != nullptr)
        Running->AddLog(Text, "");
      else
        WriteLogLine(Text);
    });
    if (!Queued) WriteLogLine(Text);
  });
  // The error report names the engine's parts.
  SetEnginePartsSource([this] {
    // Put together anew for each report from what exists at that moment, because an error can come
    // before the engine or the menus are made.
    TEngineParts Parts;
    Parts.MenuManager = menus_.get();
    if (const TQorvexEngine_MultiPlayerGame* Engine = engine_.get()) {
      Parts.MainEngine = Engine;
      Parts.SoundEngine = &Engine->SoundEngine();
      Parts.LevelData = &Engine->Level();
      Parts.GameSounds = &Engine->PlayerSounds();
      Parts.MultiplayerClient = &Engine->Client();
    }
    return Parts;
  });
  SetRouteBuildProgressHook([this](std::string_view Text) {
    glRender_->SetCaption(std::string(Text));
    SDL_PumpEvents();
  });
  FormCreate(ProgramFolder.empty() ? GetProgramFolder() : ProgramFolder);
}

void TMainForm::FormCreate(const std::string& ProgramFolder) {
  glRender_->SetCaption(kCaption);
  // The menus' pages fit the smallest window the video options offer; no resize goes below it.
  glRender_->SetMinimumClientSize(TMenuManager_OptionsMenu_Video::kMinWidth, TMenuManager_OptionsMenu_Video::kMinHeight);
  SetupFolderLocation(ProgramFolder);
  InitFolders(ProgramFolder);
  config_ = std::make_unique<TViewerConfig>(glRender_.get());
  config_->LoadSaveWindowOptions(false, nullptr);
  // Set directly and not through SetRenderMode: the form counts as being in the intro from the
  // start. A skipped intro therefore reaches the menus through the branch that leaves mode 1, and
  // the SetRenderMode(1) of a played intro returns without doing anything.
  renderMode_ = 1;
  lastTick_ = PerformanceCounter();
  FormResize();
  glRender_->Show();
}

TMainForm::~TMainForm() {
  // FormDestroy.
  HookEvents(false);
  // The input was made from references to the engine, the window and the menus, so it goes before
  // all of them. Engine and menus then drop their links to each other and to this form before
  // either is freed.
  input_.reset();
  if (menus_) menus_->SetEngine(nullptr);
  if (engine_) {
    engine_->SetHost(nullptr);
    engine_->SetMenus(nullptr);
  }
  engine_.reset();
  menus_.reset();
  statusFont_.reset();
  // The status font was built on this context and the menus load textures into it, so the context
  // is released only after them.
  glRender_->ReleaseContext();
  if (config_->DisplayModeChanged) glRender_->ChangeDisplayMode(0, 0, 0, 0);
  // The route, engine parts and error hooks capture this form and must be cleared before its
  // memory goes.
  SetRouteBuildProgressHook(nullptr);
  SetEnginePartsSource(nullptr);
  SetLogEntry(nullptr);
  // The start-up stopped before the menus: what it logged goes to standard error only.
  for (const auto& [Text, Colour] : earlyLog_) WriteLogLine(Text);
  SetMapMessageEntry(nullptr);
  SetEngineErrorEntry(nullptr);
  SetProgramBindingRoots(nullptr);
  SetRunningMenusMainWindow(nullptr);
  if (Running == this) Running = nullptr;
}

int TMainForm::Run() {
  while (!terminated_) {
    try {
      // Covers the case that no Shown event has come yet. FormActivate works only once, so it does
      // not matter which of the two calls is first.
      if (!activationSeen_) FormShow();
      ProcessMessages();
      if (input_) input_->UpdateMouseCapture();
      if (closeRequested_) {
        // Close is called here, at the top level, and not from the event handler, so that it never
        // runs in the middle of a load or a script that pumps messages.
        closeRequested_ = false;
        Close();
      }
      if (terminated_) break;
      MainThreadQueue::Process().Drain();
      ProcessNetwork(TNetworkStep::TopLevel);
      FlushFreedNodes();
      if (menus_) menus_->FlushFreedControls();
      ServeTimer();
      // During start-up and after a close the events are unhooked and nothing is rendered. The
      // wait for at most 10 ms then keeps the loop from spinning; with a null argument SDL leaves
      // the event in the queue for the next ProcessMessages.
      if (RenderingEnabled && eventsHooked_ && glRender_->HasContext())
        glRender_->Render();
      else
        SDL_WaitEventTimeout(nullptr, 10);
    } catch (...) {
      // This sets terminated_, so an exception from any step of the pass also ends the loop.
      AppEventsException(std::current_exception());
    }
  }
  return exitCode_;
}

void TMainForm::ServeTimer() {
  const int64_t Now = PerformanceCounter();
  if (Now - lastTick_ < PerformanceCounterFrequency()) return;
  // Restarts the second from now instead of adding one to the last tick, so missed ticks are not
  // made up: after a load of five seconds Timer1Timer runs once, not five times.
  lastTick_ = Now;
  Timer1Timer();
}

void TMainForm::FormActivate() {
  if (activationSeen_) return;
  // Set before StartUp, which pumps messages itself: a Shown event handled there calls
  // FormActivate again and must return at once.
  activationSeen_ = true;
  try {
    StartUp();
  } catch (...) {
    loadingPanelVisible_ = false;
    throw;
  }
  loadingPanelVisible_ = false;
}

void TMainForm::FormShow() { FormActivate(); }

// Makes the parts step by step and asks StartupGoesOn between them, because the user can close the
// window or answer a fatal error with no while a step runs. An early return leaves startupDone_
// unset and the parts made so far to the destructor.
void TMainForm::StartUp() {
  ProcessMessages();
  RandomGenerator.Randomize();
  if (!StartupGoesOn()) return;

  TOpenGLRenderWindow& Window = *glRender_;
  Window.MinDepthBuffer = 0.1;
  Window.MaxDepthBuffer = 128.0;
  Window.FieldOfView = 65.0;
  Window.FixedScreenRatio = true;
  Window.ScreenRatio = 4.0f / 3.0f;
  dMinZBuffer = Window.MinDepthBuffer;
  dMaxZBuffer = Window.MaxDepthBuffer;
  EngineOptions.dFieldOfView = Window.FieldOfView;
  SolidDrawing = true;

  ShowStatus("Creating OpenGL render context");
  ProcessMessages();
  if (!StartupGoesOn()) return;
  Window.CreateContext("OpenGL32.dll", "GLU32.dll");
  // Not enough for the loop to render, which also waits for HookEvents(true). Until then the
  // frames come from ShowStatus, which renders directly.
  RenderingEnabled = true;
  if (Window.HasContext()) {
    statusFont_ = std::make_unique<TGLWindowFont>(Window.Context());
    // Without the font the start-up goes on, and the loading screen is plain black.
    if (!statusFont_->BuildFont()) statusFont_.reset();
  }

  CreateStorageFolders();

  // Without a context the menus are not made (they load textures); the OpenGL check below
  // reports error 3 and the start-up ends there.
  if (Window.HasContext()) {
    ShowStatus("Creating menu");
    menus_ = CreateViewerMenus(Window, *this);
    menus_->LoadSkin();
    menus_->BuildPages();
    menus_->SetSkin(TViewerSettings::kDefaultMenuSkin);
  }
  // The lines logged so far go to the log window (or, without menus, to standard error).
  menusStepPassed_ = true;
  // The member is emptied before the loop, and menusStepPassed_ has to be set before it: without
  // menus AddLog would otherwise put each line straight back into earlyLog_.
  for (const auto& [Text, Colour] : std::exchange(earlyLog_, {})) AddLog(Text, Colour);
  if (!StartupGoesOn()) return;

  ShowStatus("Creating main engine");
  EngineOptions.iMaxEffectCount = kMaxEffectCount;
  engine_ = std::make_unique<TQorvexEngine_MultiPlayerGame>();
  engine_->SetHost(this);
  engine_->SetMenus(menus_.get());
  if (menus_) {
    menus_->SetEngine(engine_.get());
    config_->Attach(*menus_, *engine_);
    input_ = std::make_unique<TViewerInput>(*this, *engine_, Window, *menus_,
                                            HasSwitch(kSwitchDeveloper));
  }
  engine_->OnError = [this](TObject* Sender, int32_t Code, const std::string& Value,
                            const std::string& Text) { EngineError(Sender, Code, Value, Text); };
  engine_->OnProgress = [this](TObject* Sender, const std::string& PoolName,
                               const std::string& ItemName, int32_t Count, int32_t Total,
                               bool& Continue) {
    EngineProgress(Sender, PoolName, ItemName, Count, Total, Continue);
  };
  engine_->CheckOpenGL();
  // The steps below use menus_ without a test. That holds because the menus are made whenever the
  // window has a context, and without one the start-up ends here.
  if (!Window.HasContext() || !StartupGoesOn()) return;

  // Read ahead of the rest of the configuration, since Init needs the driver now; LoadSaveConfig
  // follows only when the engine is loaded.
  config_->LoadSoundHardwareSettings();
  engine_->SoundEngine().Init(SoundHardwareSettings.Driver);
  if (!StartupGoesOn()) return;

  ShowStatus("Scanning texture packages");
  engine_->ScanTexturePackages("", false);
  if (!StartupGoesOn()) return;

  ShowStatus("Loading necessary files");
  engine_->LoadGlobalFiles();
  if (!StartupGoesOn()) return;

  ShowStatus("Compiling scripts");
  engine_->CompileScripts();
  if (!StartupGoesOn()) return;

  if (TQorSound_Specturm* Spectrum = menus_->SpectrumDisplay()) Spectrum->SetActive(true);
  engine_->DoMouseCapture = false;
  engine_->SetMouseCenter(GetWindowCenter());
  Window.ResetTimer();
  // Called by hand because resize events reach GLRenderResize only while events are hooked. The
  // overlays need the viewport size and the menu layout before the first frame.
  GLRenderResize();

  if (!HasSwitch(kSwitchHardwareCursor)) TOpenGLRenderWindow::SetCursorVisible(false);

  config_->LoadSaveConfig(false);
  engine_->OwnUniqueID = config_->UniqueID;
  engine_->Client().MasterServer.SetAddress(&config_->MasterServer);
  menus_->UpdateLanguageTexts();
  // From here on DispatchFrame draws the current mode and the window passes input on, so this
  // waits until engine, menus and configuration are ready.
  HookEvents(true);

  StartIntroOrMenus();
  startupDone_ = StartupGoesOn();
}

void TMainForm::CreateStorageFolders() {
  const std::vector<std::string> Folders =
      UseApplicationFolder
          ? std::vector<std::string>{ConfigFolder, GalleriesFolder, MapsFolder, TexturesFolder,
                                     ModelsFolder, SoundsFolder}
          : std::vector<std::string>{ConfigFolder, UserGalleriesFolder, UserMapsFolder,
                                     UserTexturesFolder, UserModelsFolder, UserSoundsFolder};
  for (const std::string& Folder : Folders) {
    // A folder that cannot be made does not stop the start-up, and one that exists already is no
    // error for create_directories. Empty names are skipped.
    std::error_code Ignored;
    if (!Folder.empty()) std::filesystem::create_directories(DiskPath(Folder), Ignored);
  }
}

void TMainForm::StartIntroOrMenus() {
  const std::string IntroPath = MapsFolder + kIntroMapName;
  if (!IsDiskFile(IntroPath) || HasSwitch(kSwitchSkipIntro)) {
    SetRenderMode(2);
    return;
  }
  ShowStatus("Loading ...");
  ProcessMessages();
  if (!StartupGoesOn()) return;

  // The intro runs without a post filter; SetRenderMode puts the saved one back when it leaves
  // mode 1 for mode 2.
  SavedPostFilter = engine_->PostFilterType();
  engine_->SetPostFilter(0);
  engine_->UseServerClient = false;
  engine_->PlayerActor().SetSkinName(kIntroSkin);

  // LoadMap's switch to the game is not wanted here.
  RenderModeLock = true;
  try {
    engine_->LoadMap(IntroPath);
    engine_->RespawnToPosition(0);
  } catch (...) {
    RenderModeLock = false;
    throw;
  }
  RenderModeLock = false;
  if (!StartupGoesOn()) return;

  if (MenuSoundsPlaylists)
    MenuSoundsPlaylists->Play(&engine_->SoundEngine(), default_playlists::kIntroMusic, "");
  SetRenderMode(1);
  // The intro has its own field of view, which takes effect with the SetupProjection below.
  // Leaving for the menus restores the one in EngineOptions.
  glRender_->FieldOfView = kIntroFieldOfView;
  SetupProjection(-1, -1);
}

void TMainForm::HookEvents(bool Enable) {
  eventsHooked_ = Enable;
  glRender_->SetInputListener(Enable ? input_.get() : nullptr);
  if (Enable)
    glRender_->OnAfterRender = [this](TOpenGLRenderWindow& Sender) { GLRenderAfterRender(Sender); };
  else
    glRender_->OnAfterRender = nullptr;
}

// Switches the music, the screen ratio and the post filter along with the mode. Mode 2 shows the
// menus at the fixed ratio, mode 4 the game over the whole window. For another mode only the
// number changes. Engine, menus and playlist managers may still be missing and are tested one by
// one.
void TMainForm::SetRenderMode(int32_t Mode) {
  if (RenderModeLock || Mode == renderMode_) return;
  const int32_t Previous = renderMode_;
  // Stored before the branches, so a call for the same mode made from inside one of them returns
  // at the top.
  renderMode_ = Mode;
  TQorSound_SoundEngine* Sound = engine_ ? &engine_->SoundEngine() : nullptr;
  TQorSound_PlaylistManager* GameMusic = GameMusicManager();
  TQorSound_PlaylistManager* Program = MenuSoundsPlaylists.get();
  if (Mode == 2) {
    if (Previous == 1) {
      if (GameMusic) GameMusic->Stop(Sound, default_playlists::kGameMusic);
      if (Program) {
        Program->Stop(Sound, default_playlists::kIntroMusic);
        Program->Play(Sound, default_playlists::kMenuMusic, "");
      }
      if (engine_) engine_->SetPostFilter(SavedPostFilter);
      glRender_->FieldOfView = EngineOptions.dFieldOfView;
    } else {
      if (menus_) menus_->HideIngameMenu();
      if (GameMusic) GameMusic->Stop(Sound, default_playlists::kGameMusic);
      if (Program) Program->Play(Sound, default_playlists::kMenuMusic, "");
    }
    // Only the way back from the game empties the lobby chat; coming from the intro or mode 3
    // leaves it alone.
    if (Previous == 4 && menus_) menus_->ClearLobbyChat();
    glRender_->FixedScreenRatio = true;
    SetupProjection(-1, -1);
  } else if (Mode == 4) {
    glRender_->FixedScreenRatio = false;
    SetupProjection(-1, -1);
    if (Program) Program->Stop(Sound, default_playlists::kMenuMusic);
    if (GameMusic) GameMusic->Play(Sound, default_playlists::kGameMusic, "");
  }
}

// A line has three ways to go: to the log window once there are menus, into earlyLog_ while they
// may still come, and to standard error when start-up has passed the menus step without making
// them.
void TMainForm::AddLog(const std::string& Text, const std::string& Colour) {
  if (menus_)
    menus_->AddLog(Text, Colour);
  else if (!menusStepPassed_)
    earlyLog_.emplace_back(Text, Colour);
  else
    WriteLogLine(Text);
}

void TMainForm::EngineError(TObject* /*Sender*/, int32_t Code, const std::string& Value,
                            const std::string& Text) {
  // Only an answer of Yes lets a fatal error go on, and it is then logged and shown like any
  // other. Otherwise the events are unhooked first, so the loop draws no further frame, and
  // nothing is logged to the window.
  if (IsFatal(Code)) {
    const std::string Question =
        std::string("Fatal Error:\r\n") + Text + "\r\n\r\n" + kFatalQuestion;
    const TMessageBoxAnswer Answer = ShowMessageBox(kFatalCaption, Question,
                                                    TMessageBoxIcon::Error,
                                                    TMessageBoxButtons::YesNo);
    if (Answer != TMessageBoxAnswer::Yes) {
      // Headless and unanswered: the question is logged and the program ends as after a
      // cancelled folder choice.
      if (Answer == TMessageBoxAnswer::NotShown)
        std::cerr << kFatalCaption << ": " << Text << " (not answered: the viewer ends)\n";
      HookEvents(false);
      Terminate(Answer == TMessageBoxAnswer::NotShown ? kExitUnanswered : kExitNormal);
      return;
    }
  }
  const std::string Line = Value.empty() ? Text : Text + " (Value: " + Value + ")";
  AddLog(Line, "RED");
  if (menus_) {
    // Codes 21 to 36, both included, go to the connect message; code 20 or 37 would open the log
    // window.
    if (Code >= kFirstConnectionError && Code <= kLastConnectionError)
      menus_->ShowConnectMessage(Line, true);
    else
      menus_->SetLogWindowVisible(true);
  }
  if (engine_ && MenuSoundsPlaylists)
    MenuSoundsPlaylists->Play(&engine_->SoundEngine(), default_playlists::kMenuSound,
                              default_playlists::kDefError);
  // An error reported inside a frame (a failing script fired by the frame, a resumed wait) gets
  // no frame and no message round of its own: a frame inside the frame would re-enter the level,
  // menus and GUI in the middle of their walks. The next frame shows the line.
  if (!FrameInProgress()) {
    // A failure of this extra frame is dropped: the error at hand is already logged, and a throw
    // from here would run into the code that is reporting it.
    try {
      RenderOneFrame();
    } catch (...) {
    }
    ProcessMessages();
  }
}

void TMainForm::EngineProgress(TObject* /*Sender*/, const std::string& /*PoolName*/,
                               const std::string& /*ItemName*/, int32_t Count, int32_t Total,
                               bool& Continue) {
  Continue = true;
  std::string Caption;
  // A negative total marks a gallery load and its size is the amount: Count 10 with Total -40 gets
  // the gallery caption and 25 percent.
  int64_t Whole = Total;
  if (Whole < 0) {
    Caption = Qor_Text_Menu_Lobby_Level_LoadingGallery;
    Whole = -Whole;
  }
  if (LocalNow() - LastProgressTime > kKeepAliveInterval) {
    // Set before the messages are handled, so a nested progress call does not serve the network
    // again, and set once more afterwards, so the next second counts from the end of that work.
    LastProgressTime = LocalNow();
    if (engine_ && engine_->UseServerClient) {
      ProcessMessages();
      engine_->UpdateNetwork(dADeltaTime, dATotalTime);
    }
    LastProgressTime = LocalNow();
  }
  // Gallery pictures count on past the level's total.
  const int64_t Percent = Whole > 0 ? std::clamp<int64_t>(Count * int64_t{100} / Whole, 0, 100) : 0;
  if (menus_ && menus_->SetProgress(Caption, static_cast<int32_t>(Percent))) RenderOneFrame();
}

void TMainForm::AppEventsException(std::exception_ptr E) {
  // Rendering and events are switched off before the dialog opens, so that neither the engine nor
  // the menus, whose state is unknown after the exception, is drawn or gets input while it is
  // shown.
  RenderingEnabled = false;
  try {
    glRender_->Hide();
  } catch (...) {
  }
  HookEvents(false);
  TErrorDialog Dialog;
  Dialog.BuildReport(E);
  Dialog.ShowModal();
  // Set directly because Terminate keeps the first exit code: an exception that follows a
  // Terminate must still end with kExitUnhandledException.
  terminated_ = true;
  exitCode_ = kExitUnhandledException;
}

void TMainForm::TakeScreenshot() {
  try {
    const std::string Name =
        kScreenshotPrefix +
        system_unit::FormatDateTime(kScreenshotTimeFormat, LocalNow(),
                                    system_unit::RegionalSettings()) +
        kScreenshotExtension;
    std::string Folder = ScreenShotsFolder;
    std::error_code Error;
    // Falls back to the program folder when no screenshot folder is set, or when it neither exists
    // nor can be created. Whatever fails after that is dropped, so a lost picture never disturbs
    // the game.
    if (Folder.empty() || (!std::filesystem::is_directory(DiskPath(Folder), Error) &&
                           !std::filesystem::create_directories(DiskPath(Folder), Error)))
      Folder = ProgramFolder;
    TOpenGLRenderWindow::SaveWindowPicture(*glRender_, Folder + Name, 1);
  } catch (...) {
  }
}

void TMainForm::SetCaptionWithRate() {
  // With a client area of 800x600 the caption reads kCaption, then " (800x600)", then " [60 FPS]".
  // The rate is missing until the first timer tick has filled FPSText.
  glRender_->SetCaption(FPSText.empty() ? CaptionBase : CaptionBase + " [" + FPSText + "]");
}

void TMainForm::Timer1Timer() {
  FPSText = std::to_string(FrameCounter) + " FPS";
  SetCaptionWithRate();
  FrameCounter = 0;
}

void TMainForm::FormResize() {
  CaptionBase = std::string(kCaption) + " (" + std::to_string(glRender_->ClientWidth()) + "x" +
                std::to_string(glRender_->ClientHeight()) + ")";
  SetCaptionWithRate();
}

void TMainForm::GLRenderResize() {
  if (!menus_) return;
  iViewPortWidth = glRender_->ClientWidth();
  iViewPortHeight = glRender_->ClientHeight();
  menus_->UpdateLayout();
}

TViewerConfig& TMainForm::Config() const { return *config_; }

void TMainForm::CenterOnWorkArea() {
  const TWindowRect Area = glRender_->WorkArea();
  // The area's own origin counts, since it need not be 0: with Left 1920 and Width 1920 a client
  // width of 800 gives 1920 + 960 - 400 = 2480.
  glRender_->SetPosition(Area.Left + Area.Width / 2 - glRender_->ClientWidth() / 2,
                         Area.Top + Area.Height / 2 - glRender_->ClientHeight() / 2);
}

TPoint TMainForm::GetWindowCenter() const {
  // In screen coordinates, so it changes when the window moves and not only when it is resized.
  // WindowMovedOrSized therefore hands it to the engine in both cases.
  return {glRender_->Left() + glRender_->ClientWidth() / 2,
          glRender_->Top() + glRender_->ClientHeight() / 2};
}

void TMainForm::AppEventsActivate() {
  if (input_) input_->AppEventsActivate();
}

void TMainForm::AppEventsDeactivate() {
  if (input_) input_->AppEventsDeactivate();
}

void TMainForm::WindowMovedOrSized() {
  if (engine_) engine_->SetMouseCenter(GetWindowCenter());
}

bool TMainForm::FormCloseQuery() {
  HookEvents(false);
  if (engine_) engine_->Disconnect();
  // Saves the configuration. Close calls this only while closed_ is unset, so a second close
  // request neither disconnects nor saves again.
  config_->LoadSaveConfig(true);
  return true;
}

void TMainForm::Close() {
  if (closed_) return;
  if (!FormCloseQuery()) return;
  closed_ = true;
  Terminate(kExitNormal);
}

void TMainForm::Terminate(int Code) {
  // The first call decides the exit code; later ones change nothing.
  if (terminated_) return;
  terminated_ = true;
  exitCode_ = Code;
}

void TMainForm::OnWindowEvent(const TWindowEvent& Event) {
  switch (Event.Kind) {
    case TWindowEventKind::Shown:
      FormShow();
      break;
    case TWindowEventKind::Moved:
      WindowMovedOrSized();
      break;
    case TWindowEventKind::Resized:
      FormResize();
      // Skipped during start-up, which calls GLRenderResize itself once the menus are built and
      // the engine is loaded. The caption and the mouse centre follow the window at all times.
      if (eventsHooked_) GLRenderResize();
      WindowMovedOrSized();
      break;
    case TWindowEventKind::FocusGained:
      if (eventsHooked_) AppEventsActivate();
      break;
    case TWindowEventKind::FocusLost:
      if (eventsHooked_) AppEventsDeactivate();
      break;
    case TWindowEventKind::CloseRequest:
    case TWindowEventKind::Quit:
      // Served by the loop's next top-level pass, never inside a nested message round.
      closeRequested_ = true;
      break;
    case TWindowEventKind::Exposed:
      break;
  }
}

void TMainForm::ProcessMessages() {
  glRender_->ProcessEvents();
  // Nested rounds (a load's progress, scripts) keep the connection alive; messages wait for the
  // loop's top level.
  ProcessNetwork(TNetworkStep::KeepAlive);
}

void TMainForm::SetupProjection(int32_t Width, int32_t Height) {
  glRender_->SetupProjection(Width, Height);
}

std::optional<double> TMainForm::FixedProjectionRatio() {
  // No value means that no fixed ratio applies, as in mode 4.
  if (!glRender_->FixedScreenRatio) return std::nullopt;
  return glRender_->ScreenRatio;
}

void TMainForm::ResetTimer() { glRender_->ResetTimer(); }

void TMainForm::RenderOneFrame() { glRender_->Render(); }

TPoint TMainForm::GetCursorPos() {
  const SDL_Point Position = glRender_->GetCursorPos();
  return {Position.x, Position.y};
}

void TMainForm::SetCursorPos(const TPoint& Position) {
  glRender_->SetCursorPos(Position.X, Position.Y);
}

void TMainForm::ShowStatus(const std::string& Text) {
  loadingStatus_ = Text;
  std::cout << Text << std::endl;
  // The loop does not run during start-up, so the frame is rendered here. DispatchFrame then draws
  // the loading screen with the text just stored.
  if (glRender_->HasContext()) RenderOneFrame();
}

void TMainForm::DispatchFrame(TOpenGLRenderWindow& Sender, double ATotalTime, double ADeltaTime) {
  if (eventsHooked_) GLRenderRender(Sender, ATotalTime, ADeltaTime);
  // Drawn last, and it begins by clearing the window, so during the intro's load it covers
  // whatever the current mode has drawn.
  if (loadingPanelVisible_) DrawLoadingScreen();
}

void TMainForm::DrawLoadingScreen() {
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  if (!statusFont_) return;
  const int32_t Width = glRender_->ClientWidth();
  const int32_t Height = glRender_->ClientHeight();
  // The panel keeps its place in an 800x600 layout centred in the window: at 1024x768 Left is 512
  // - 400 + 295 = 407 and Top is 384 - 300 + 200 = 284. The text is then centred in the panel.
  const double Left = std::round(Width / 2.0 - 400 + 295);
  const double Top = std::round(Height / 2.0 - 300 + 200);
  const double TextLeft = Left + (kStatusWidth - statusFont_->GetTextWidth(loadingStatus_)) / 2.0;
  const double Baseline = Top + (kStatusHeight + statusFont_->GetTextHeight()) / 2.0;
  const TPixelArea Area(Width, Height);
  glDisable(GL_LIGHTING);
  statusFont_->Color = {1, 1, 1, 1};
  statusFont_->TextOut(loadingStatus_, static_cast<float>(TextLeft),
                       static_cast<float>(Baseline));
}

void TMainForm::GLRenderRender(TOpenGLRenderWindow& /*Sender*/, double ATotalTime,
                               double ADeltaTime) {
  // Kept for EngineProgress, which updates the network during a load with the times of the last
  // frame.
  dADeltaTime = ADeltaTime;
  dATotalTime = ATotalTime;
  glGetError();
  glDisable(GL_FOG);
  glClearColor(0, 0, 0, 0);
  if (menus_) {
    if (TQorSound_Specturm* Spectrum = menus_->SpectrumDisplay(); Spectrum && Spectrum->Active) {
      Spectrum->Update(ATotalTime);
      SetupProjection(-1, -1);
    }
  }
  // Runs before the mode is looked at, so a mode switch by a resumed script already shows in this
  // frame.
  if (ScriptManager) ScriptManager->ProcessWaiting(ATotalTime);

  switch (renderMode_) {
    case 1:
      if (engine_) {
        engine_->DoMouseCapture = false;
        engine_->ProcessFrame(ADeltaTime, ATotalTime);
      }
      if (menus_) {
        menus_->BeginOverlay(ADeltaTime, ATotalTime);
        const SDL_Point Cursor = glRender_->GetCursorPos();
        menus_->DrawCursor(Cursor.x, Cursor.y);
        menus_->EndOverlay();
      }
      break;
    case 2:
    case 3:
      if (menus_) menus_->RenderMenus(ADeltaTime, ATotalTime, renderMode_ == 2);
      break;
    case 4:
      RenderIngameOverlay(ADeltaTime, ATotalTime);
      break;
    default:
      break;
  }
  if (ADeltaTime < kShortFrame) SDL_Delay(1);
  SetupProjection(-1, -1);
  ++FrameCounter;
}

void TMainForm::RenderIngameOverlay(double ADeltaTime, double ATotalTime) {
  if (!engine_) return;
  TQorvexEngine_MultiPlayerGame& Engine = *engine_;
  // Released before ProcessFrame, so the engine does not hold the mouse during a frame in which
  // the lobby or the ingame menu needs it.
  if (Engine.DoMouseCapture && menus_ && (menus_->LobbyVisible() || menus_->IngameMenuVisible()))
    Engine.DoMouseCapture = false;
  Engine.ProcessFrame(ADeltaTime, ATotalTime);
  if (!menus_) return;
  TViewerMenus& Menus = *menus_;
  Menus.BeginOverlay(ADeltaTime, ATotalTime);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);

  // The chat sits 20 pixels above the picture info, or above the bottom margin without one. At a
  // height of 600 Bottom is 590 and the chat ends up at 570; with an info that begins at 500 it
  // moves to 480.
  const float Bottom = static_cast<float>(iViewPortHeight - 10);
  float Top = Bottom;
  if (EngineOptions.bShowPictureComment) {
    // The text is set only when the picked picture changes, not in each frame; with no picture
    // picked it is cleared.
    if (Engine.PictureChanged) {
      const TLevel_Plane* Picked = Engine.PickedPicture.Get();
      Menus.SetText(Picked ? std::optional<std::string>(Picked->PictureDescription + " ")
                           : std::nullopt);
      Engine.PictureChanged = false;
    }
    if (const std::optional<float> InfoTop = Menus.RenderPictureInfo(ADeltaTime, ATotalTime))
      Top = std::min(*InfoTop, Bottom);
  }
  if (Engine.UseServerClient || (Engine.Bots().Count() > 0 && EngineOptions.bShowBotChat))
    Menus.RenderChatOverlay(10, Top - 20);

  const bool Lobby = Menus.LobbyVisible();
  const bool Ingame = Menus.IngameMenuVisible();
  if (Lobby) Menus.RenderLobby(ADeltaTime, ATotalTime);
  if (Ingame) Menus.RenderIngameMenu();
  Menus.RenderDialogs();
  if (Menus.LogWindowVisible()) Menus.RenderLogWindow();
  if (EngineOptions.bShowPlayListStatus) Menus.RenderNowPlaying(ADeltaTime, ATotalTime);
  if (Engine.Client().Connected() && !Lobby && !Ingame)
    DrawLookedAtPlayerName(Engine.LookedAtPlayerName());

  // Comes after the menus and dialogs, so the cursor lies on top of them. While the engine holds
  // the mouse and no menu is open, none is drawn.
  if (!Engine.DoMouseCapture || Lobby || Ingame) {
    const SDL_Point Cursor = glRender_->GetCursorPos();
    Menus.DrawCursor(Cursor.x, Cursor.y);
  }
  if (EngineOptions.bPathEditorMode) DrawPathEditorCross();
  Menus.EndOverlay();
}

void TMainForm::DrawLookedAtPlayerName(const std::string& Name) {
  TGLWindowFont* Font = menus_->MenuTextFont();
  if (Name.empty() || Font == nullptr) return;
  // Bitmap glyphs would take the texture and the blending of the overlays before.
  glDisable(GL_TEXTURE_2D);
  glDisable(GL_BLEND);
  Font->Color = {0, 1, 0, 1};
  // Half the text width is taken off the middle: at a width of 800 a name of 120 pixels starts at
  // 400 - 60 = 340.
  Font->TextOut(Name, static_cast<float>(iViewPortWidth) / 2 - static_cast<float>(Font->GetTextWidth(Name)) / 2,
                static_cast<float>(iViewPortHeight) / 2 + kLookedAtNameBelowCentre);
  glEnable(GL_BLEND);
}

void TMainForm::DrawPathEditorCross() {
  const float Width = static_cast<float>(iViewPortWidth);
  const float Height = static_cast<float>(iViewPortHeight);
  const float X = Width / 2;
  const float Y = Height / 2;
  // Maps one unit to one pixel until the method returns. At 800x600 the lines run from 380 to 420
  // across and from 280 to 320 down.
  const TPixelArea Area(Width, Height);
  glColor4f(1, 0, 0, 1);
  glLineWidth(kCrossWidth);
  glBegin(GL_LINES);
  glVertex2f(X - kCrossHalf, Y);
  glVertex2f(X + kCrossHalf, Y);
  glVertex2f(X, Y - kCrossHalf);
  glVertex2f(X, Y + kCrossHalf);
  glEnd();
  // The line width is global OpenGL state that TPixelArea does not restore, so it goes back to the
  // default here.
  glLineWidth(1);
}

void TMainForm::GLRenderAfterRender(TOpenGLRenderWindow& /*Sender*/) {
  // Reached only while events are hooked, since HookEvents sets and clears OnAfterRender.
  if (input_) input_->FrameDone();
}

}  // namespace qorvex::viewer
