/*
 * Runs the viewer's main form in a test process against replaced globals, environment variables
 * and folders, and lets tests drive it by hand. The constructor must finish its replacements
 * before Create builds the form, since the form is given the temporary program folder and its
 * menus come from the factory installed here. After that, Frames stands in for the form's own loop
 * and NetworkFramesUntil adds the network step to it. The click helpers feed the menus' mouse
 * input, while the recording menus log calls and read pixels back.
 */
#include "main_form_harness.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <functional>
#include <stdexcept>
#include <utility>

#include "core/engine_error.h"
#include "core/engine_options.h"
#include "core/folders.h"
#include "core/param_strings.h"
#include "core/random_generator.h"
#include "engine/engine_multiplayer_game.h"
#include "gui/list_view.h"
#include "level/root_object.h"
#include "net/game_client.h"
#include "platform/disk_path.h"
#include "platform/main_thread_queue.h"
#include "platform/processor_info.h"
#include "scriptbindings/script_bindings.h"
#include "sound/playlist_manager.h"
#include "sound/sound_engine.h"
#include "sound/sound_settings.h"
#include "support/tool_run.h"
#include "viewer/viewer_input.h"

namespace qorvex::test {

// Both coordinates are cut to whole pixels once, so the move, press and release land on the same
// point. The press carries ssLeft in its shift state, the release an empty one.
void MenusClickAt(TViewerMenus& Menus, float X, float Y) {
  const auto IX = static_cast<int32_t>(X);
  const auto IY = static_cast<int32_t>(Y);
  Menus.MouseMove(TShiftState(), IX, IY);
  Menus.MouseDown(TMouseButton::mbLeft, ssLeft, IX, IY);
  Menus.MouseUp(TMouseButton::mbLeft, TShiftState(), IX, IY);
}

// A control from 10 to 31 has its middle at 20.5, which MenusClickAt cuts to pixel 20.
void MenusClickOn(TViewerMenus& Menus, const TDGL_Framework_GUIObject& Control) {
  const TGuiRect Rect = Control.GetAbsoluteRect();
  MenusClickAt(Menus, (Rect.Left + Rect.Right) / 2, (Rect.Top + Rect.Bottom) / 2);
}

// Row 0 starts directly below the header and each further row lies one row step lower; the click
// falls 40 in from the left edge and 6 into the row. No scroll position is added, so Row counts
// places in view.
void MenusClickRow(TViewerMenus& Menus, const TDGL_Framework_ListView& List, int32_t Row) {
  const TGuiRect Rect = List.GetAbsoluteRect();
  MenusClickAt(Menus, Rect.Left + 40,
               Rect.Top + TDGL_Framework_ListView::kHeaderHeight +
                   TDGL_Framework_ListView::kRowStep * static_cast<float>(Row) + 6);
}

void RecordingMainMenus::RenderMenus(double /*DeltaTime*/, double /*TotalTime*/,
                                     bool RefreshLists) {
  // Counted and recorded before either failure is raised, so a test can still see that the failing
  // frame was reached. With both switches set, the exception comes first and the engine error is
  // not reported.
  ++MenuFrames;
  Calls.push_back(RefreshLists ? "RenderMenus lists" : "RenderMenus");
  if (ThrowInMenuFrame) throw std::runtime_error("menu frame failed");
  if (ReportErrorInMenuFrame) EngineError(nullptr, 52, "", "Frame error");
}

// Each call is recorded, but the result is true only when the caption or percentage differs from
// the previous call. The same caption at 10, 10 and 20 percent gives true, false, true and three
// entries in Progress; the first call gives true because nothing is stored yet.
bool RecordingMainMenus::SetProgress(const std::string& Caption, int32_t Percent) {
  Progress.push_back(Caption + " " + std::to_string(Percent));
  const bool Changed = !lastProgress_ || *lastProgress_ != std::make_pair(Caption, Percent);
  lastProgress_ = std::make_pair(Caption, Percent);
  return Changed;
}

void RecordingMainMenus::BeginOverlay(double /*DeltaTime*/, double /*TotalTime*/) {
  if (!PixelOverlay) return;
  glDisable(GL_LIGHTING);
  glDisable(GL_CULL_FACE);
  glDisable(GL_TEXTURE_2D);
  glDisable(GL_DEPTH_TEST);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  // Passing the height as the bottom and 0 as the top puts the origin in the upper left corner
  // with y growing downwards, one unit per pixel.
  glOrtho(0, iViewPortWidth, iViewPortHeight, 0, -1, 1);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
}

void RecordingMainMenus::EndOverlay() {
  // An RGBA read writes four bytes, so the buffer has to hold four before the call; alpha is
  // dropped afterwards.
  CentrePixel.assign(4, 0);
  glReadPixels(iViewPortWidth / 2, iViewPortHeight / 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE,
               CentrePixel.data());
  CentrePixel.resize(3);
  if (!KeepFrame) return;
  Frame.assign(static_cast<size_t>(iViewPortWidth) * static_cast<size_t>(iViewPortHeight) * 4, 0);
  // Frame has no room for padding between rows. At width 101 a row takes 404 bytes; an alignment
  // of 8 left by other code would stretch it to 408 and write past the end of the buffer.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, iViewPortWidth, iViewPortHeight, GL_RGBA, GL_UNSIGNED_BYTE, Frame.data());
}

namespace {

// A folder of its own at Copy holding a link to every file of the shipped folder Shipped that
// Keep accepts: what a test writes there stays in its temporary folder, never in the build's
// program folder.
void LinkFiles(const std::filesystem::path& Shipped, const std::filesystem::path& Copy,
               const std::function<bool(const std::filesystem::path&)>& Keep) {
  std::filesystem::create_directories(Copy);
  for (const auto& File : std::filesystem::directory_iterator(Shipped))
    if (Keep(File.path().filename())) std::filesystem::create_symlink(File.path(), Copy / File.path().filename());
}

}  // namespace

MainFormHarness::MainFormHarness(const std::string& VideoDriver, bool WithIntro) {
  // SDL reads its driver variables when it starts, so they have to be set before SDL_Init below.
  environment_.Set("SDL_VIDEODRIVER", VideoDriver);
  environment_.Set("SDL_AUDIODRIVER", "dummy");
  environment_.Set("ALSOFT_DRIVERS", "null");
  environment_.Set("QORVEX_FOLDER_CHOICE", "0");
  environment_.Unset("QORVEX_MESSAGE_BOX");
  const std::filesystem::path User = root_.path() / "User";
  for (const char* Name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_PICTURES_DIR"}) {
    std::filesystem::create_directories(User / Name);
    environment_.Set(Name, (User / Name).string());
  }

  values_.Save(EngineOptions, dMinZBuffer, dMaxZBuffer, dADeltaTime, dATotalTime, iViewPortWidth,
               iViewPortHeight, iMultiTexCount, SolidDrawing, SoundHardwareSettings,
               RandomGenerator, UseApplicationFolder);
  // The global needs its full qualification because the member function ProgramFolder hides the
  // plain name inside this class.
  values_.Save(::qorvex::ProgramFolder, ShadersFolder, WeaponsFolder, FontsFolder, LanguagesFolder,
               BotsFolder, TexturesFolder, UserTexturesFolder, MapsFolder, UserMapsFolder,
               ModelsFolder, UserModelsFolder, DataConfigFolder, ConfigFolder, GalleriesFolder,
               UserGalleriesFolder, SoundsFolder, UserSoundsFolder, ScreenShotsFolder,
               ScriptDataFolder);

  // The program folder: the build's content, the maps without the intro when asked.
  program_ = root_.path() / "Program";
  const std::filesystem::path Data = std::filesystem::path(ShippedPath("Data"));
  // Each entry of Data must itself be a folder, because LinkFiles iterates over it and a plain
  // file there would throw.
  for (const auto& Entry : std::filesystem::directory_iterator(Data)) {
    // The filter matters in Maps alone: with WithIntro false, the intro map is left out there,
    // while other maps and the other folders' files are still linked.
    const bool Maps = Entry.path().filename() == "Maps";
    LinkFiles(Entry.path(), program_ / "Data" / Entry.path().filename(), [Maps, WithIntro](const std::filesystem::path& Name) {
      return WithIntro || !Maps || Name != viewer::TMainForm::kIntroMapName;
    });
  }
  LinkFiles(ShippedPath("Galleries"), program_ / "Galleries", [](const std::filesystem::path&) { return true; });

  savedParams_ = std::exchange(ParamStrings, std::make_unique<TParamStringsContainer>(
                                                 std::vector<std::string>{}));
  savedMenuSounds_ =
      std::exchange(MenuSoundsPlaylists, std::make_unique<TQorSound_PlaylistManager>());
  savedGameMusic_ =
      std::exchange(GameMusicPlaylists, std::make_unique<TQorSound_PlaylistManager>());
  RegisterScriptBindings();
  // A sound engine closed by an earlier test leaves the library marked unavailable.
  soundWasAvailable_ = SoundLibraryAvailable();
  SetSoundLibraryAvailable(true);
  // Runs when the menus are requested, not here, so MenusWithSpectrum can still be set after
  // construction. The caller owns the returned menus; menus_ only observes them and must not be
  // used once they are gone.
  SetViewerMenusFactory([this](TOpenGLRenderWindow&, TEngineHost&) {
    LoadMenuSoundsPlaylists(*MenuSoundsPlaylists);
    LoadGameMusicPlaylists(*GameMusicPlaylists);
    auto Menus = std::make_unique<RecordingMainMenus>();
    if (MenusWithSpectrum) {
      Menus->Spectrum = std::make_unique<TQorSound_Specturm>(256, 128);
      Menus->Spectrum->Active = false;
    }
    menus_ = Menus.get();
    return Menus;
  });
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
    throw std::runtime_error(std::string("SDL: ") + SDL_GetError());
  sdlStarted_ = true;
}

MainFormHarness::~MainFormHarness() {
  // The form goes first, while the factory, playlists, parameters and SDL it was built with still
  // exist. The factory captures this harness, so it is removed before the harness's members die.
  form_.reset();
  SetViewerMenusFactory(nullptr);
  SetSoundLibraryAvailable(soundWasAvailable_);
  GameMusicPlaylists = std::move(savedGameMusic_);
  MenuSoundsPlaylists = std::move(savedMenuSounds_);
  ParamStrings = std::move(savedParams_);
  if (sdlStarted_) SDL_Quit();
}

void MainFormHarness::SetParameters(const std::vector<std::string>& Parameters) {
  ParamStrings = std::make_unique<TParamStringsContainer>(Parameters);
}

viewer::TMainForm& MainFormHarness::Create() {
  // The trailing backslash lets file and folder names be appended directly. A repeated call builds
  // the new form before the old one is freed, so call Destroy first if the two must not overlap.
  form_ = std::make_unique<viewer::TMainForm>(SystemPath(program_) + "\\");
  return *form_;
}

viewer::TMainForm& MainFormHarness::Start() {
  Create().FormShow();
  return *form_;
}

void MainFormHarness::UseFrameClock() {
  // Needs a created form. The clock then stands still between calls of Frames, which makes frame
  // times independent of the machine's speed.
  form_->GLRender().SetPerformanceCounter([this] { return ticks_; });
}

void MainFormHarness::Frames(int Count) {
  for (int i = 0; i < Count; ++i) {
    form_->ProcessMessages();
    form_->Input()->UpdateMouseCapture();
    MainThreadQueue::Process().Drain();
    FlushFreedNodes();
    // The clock moves before the frame is drawn, so that frame already sees the step. Fractions of
    // a tick are dropped: a frequency of 1,000,000 gives 16,666 ticks per pass.
    ticks_ += PerformanceCounterFrequency() / kFramesPerSecond;
    form_->RenderOneFrame();
  }
}

// The condition is tested before each pass, so one that already holds costs no frame. The last
// test after the loop lets the final pass count too; with MaxPasses 0 it is the only one.
bool MainFormHarness::NetworkFramesUntil(const std::function<bool()>& Condition, int MaxPasses) {
  for (int Pass = 0; Pass < MaxPasses; ++Pass) {
    if (Condition()) return true;
    Frames(1);
    ProcessNetwork(TNetworkStep::TopLevel);
  }
  return Condition();
}

bool MainFormHarness::LoadDemoMap() {
  TQorvexEngine_MultiPlayerGame& Engine = *form_->Engine();
  // The client switch and the gallery name are set before LoadMap so that they are in place while
  // the map loads.
  Engine.UseServerClient = false;
  Engine.GalleryFileName = "DemoGallery.qtp";
  Engine.LoadMap(MapsFolder + "DemoMap.qMp");
  return Engine.LevelIsLoaded && form_->RenderMode() == 4;
}

std::filesystem::path MainFormHarness::ConfigFile(const std::string& Name) const {
  return DiskPath(ConfigFolder + Name);
}

bool MainFormHarness::StreamStarted(const std::string& Name) const {
  const TQorSound_SoundEngine* Sound = ProcessSoundEngine();
  const TQorSound_StreamEntry* Stream = Sound ? Sound->Streams->FindByName(Name) : nullptr;
  // Entries count from 0, so a negative CurrentEntry means that none was opened. A missing sound
  // engine or an unknown stream name gives false as well.
  return Stream && Stream->CurrentEntry >= 0;
}

// Asks for the state at this moment, unlike StreamStarted, which goes by the entry number alone.
bool MainFormHarness::StreamPlays(const std::string& Name) const {
  const TQorSound_SoundEngine* Sound = ProcessSoundEngine();
  TQorSound_StreamEntry* Stream = Sound ? Sound->Streams->FindByName(Name) : nullptr;
  return Stream && Stream->IsPlaying();
}

}  // namespace qorvex::test
