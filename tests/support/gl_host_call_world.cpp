/*
 * Calls script host functions with arguments chosen by fuzz input, inside a real engine with
 * menus, a loaded map and a GL context. Run first calls Reset, which brings the world back to a
 * fixed start, then reads a function, a variation and the arguments from the input for each call,
 * and finally draws two frames to exercise what the calls left behind. Objects that calls return
 * are remembered in Seen, so that later calls of the same input can use them. The world replaces
 * many process-wide values for its lifetime and puts them back at its end.
 */
#include "support/gl_host_call_world.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <bit>
#include <filesystem>
#include <new>
#include <optional>
#include <utility>

// Before param_strings.h, whose global ParamStrings this header's enumerator would shadow.
#include "core/process_startup.h"

#include "../fuzz/fuzz_input.h"
#include "core/engine_error.h"
#include "core/engine_options.h"
#include "core/folders.h"
#include "core/local_clock.h"
#include "core/param_strings.h"
#include "core/random_generator.h"
#include "engine/engine_host.h"
#include "engine/engine_multiplayer_game.h"
#include "gui/gui_lifetime.h"
#include "gui/gui_root_component.h"
#include "gui/label.h"
#include "level/level.h"
#include "level/root_object.h"
#include "platform/disk_path.h"
#include "platform/gl_frame_hooks.h"
#include "platform/gl_projection.h"
#include "script/script_manager.h"
#include "scriptbindings/binding_limits.h"
#include "scriptbindings/classes/script_owned_objects.h"
#include "scriptbindings/script_bindings.h"
#include "sound/playlist_manager.h"
#include "support/binding_harness.h"
#include "support/engine_singletons.h"
#include "support/gl_shipped_menus.h"
#include "support/gl_test_context.h"
#include "support/host_call_input.h"
#include "support/scoped_environment.h"
#include "support/scoped_values.h"
#include "support/temp_dir.h"
#include "support/tool_run.h"

namespace qorvex::test {

namespace {

constexpr double kFrameTime = 1.0 / 60;
constexpr size_t kMaxSeenHandles = 256;

// A clock that stands still, so that date and time calls give the same result each time an input
// is run.
double FixedLocalClock() { return 40000.5; }

// The main window as the engine and the roots see it: frames drawn at once, no messages.
class FakeHost : public TEngineHost {
 public:
  // The sizes passed in are ignored: the view is the fixed square, hence the aspect of 1.0. The
  // modelview matrix is left current, which Frame relies on when it loads the identity.
  void SetupProjection(int32_t, int32_t) override {
    glViewport(0, 0, HostCallWorld::kSide, HostCallWorld::kSide);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    MultiplyPerspective(fieldOfView_, 1.0, 0.1, 128);
    glMatrixMode(GL_MODELVIEW);
  }
  double GetFieldOfView() override { return fieldOfView_; }
  void SetFieldOfView(double Value) override { fieldOfView_ = Value; }
  void ResetTimer() override {}
  // A frame asked for by the engine or a script, while the input's budget lasts.
  void RenderOneFrame() override {
    // A script run by a frame can ask for another frame, so frames can nest; the budget bounds
    // that recursion. It is 0 until the first Reset sets it, so no frame asked for while the world
    // is being built is drawn.
    if (FrameBudget <= 0) return;
    --FrameBudget;
    Frame();
  }
  void ProcessMessages() override {}
  void SetRenderMode(int32_t Mode) override { Mode_ = Mode; }
  int32_t GetRenderMode() override { return Mode_; }
  void CloseMainWindow() override {}
  TPoint GetCursorPos() override { return cursor_; }
  void SetCursorPos(const TPoint& Position) override { cursor_ = Position; }

  // One frame as the render window's Render and the main window's frame make it.
  void Frame() {
    // A frame inside a frame leaves the outer one in progress.
    ScopedValues Rendering;
    Rendering.Save(InFrame);
    InFrame = true;
    TGLFrameScope Scope;
    // Time moves by a fixed step per frame, not by the real clock, and is set before the waiting
    // scripts run, so they and the drawing see the same time.
    TotalTime += kFrameTime;
    dADeltaTime = kFrameTime;
    dATotalTime = TotalTime;
    glLoadIdentity();
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    if (ScriptManager) ScriptManager->ProcessWaiting(TotalTime);
    TQorvexMenuManager* Manager = Menus->Manager();
    // Modes 4 and 1 draw the game with the dialogs and the log window over it, modes 2 and 3 draw
    // the menus; in another mode the frame is only cleared and the waiting scripts run.
    if (Mode_ == 4 || Mode_ == 1) {
      Engine->ProcessFrame(kFrameTime, TotalTime);
      Manager->BeginOverlay(kFrameTime, TotalTime);
      Manager->RenderDialogs();
      Manager->RenderLogWindow();
      Manager->EndOverlay();
    } else if (Mode_ == 2 || Mode_ == 3) {
      Manager->RenderMenus(kFrameTime, TotalTime, Mode_ == 2);
    }
    // Sets the projection for the next frame, so a field of view changed during this one takes
    // effect there.
    SetupProjection(-1, -1);
    Scope.End();
  }

  // Both are borrowed from TState, which owns the objects and sets the pointers once they are
  // built.
  ShippedMenus* Menus = nullptr;
  TQorvexEngine_MultiPlayerGame* Engine = nullptr;
  int FrameBudget = 0;
  bool InFrame = false;
  double TotalTime = 0;

 private:
  double fieldOfView_ = 65;
  int32_t Mode_ = 2;
  TPoint cursor_{0, 0};
};

// What the script bindings reach of the program: render mode and frames go to the fake host, the
// log to the menus and the level's name to the engine. It holds references only, so TState takes
// it out of the bindings before it destroys the menus and the engine.
class WorldRoots : public MenuRoots {
 public:
  WorldRoots(const ShippedMenus& Menus, FakeHost& Host) : MenuRoots(Menus), menus_(Menus), host_(Host) {}
  void AddLog(const std::string& Line, const std::string& ColorName) override {
    if (menus_.Manager()) menus_.Manager()->AddLog(Line, ColorName);
  }
  int32_t RenderMode() const override { return host_.GetRenderMode(); }
  void SetRenderMode(int32_t Mode) override { host_.SetRenderMode(Mode); }
  bool FrameInProgress() const override { return host_.InFrame; }
  void RenderOneFrame() override { host_.RenderOneFrame(); }
  std::string LevelFileName() const override { return host_.Engine->Level().FileName; }
  TQorvexEngine_Base* Engine() const override { return host_.Engine; }
  TPoint RenderWindowSize() const override { return {HostCallWorld::kSide, HostCallWorld::kSide}; }

 private:
  const ShippedMenus& menus_;
  FakeHost& host_;
};

// The build's program folder in the system's path form, with the closing separator.
std::string ProgramFolderOfBuild() {
  return AppendBackslash(SystemPath(std::filesystem::path(ShippedPath("Data")).parent_path()));
}

// Sets the user folders' environment to folders below Root.
void UseUserFolders(ScopedEnvironment& Environment, const std::filesystem::path& Root) {
  for (const char* Name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_PICTURES_DIR"}) {
    std::filesystem::create_directories(Root / Name);
    // Each variable gets a folder of its own, named after it, so files written to one user folder
    // do not mix with another's.
    Environment.Set(Name, (Root / Name).string());
  }
  // The dummy and null drivers let the sound code run on a machine without a sound device.
  Environment.Set("SDL_AUDIODRIVER", "dummy");
  Environment.Set("ALSOFT_DRIVERS", "null");
  Environment.Set("QORVEX_FOLDER_CHOICE", "0");
  Environment.Unset("QORVEX_MESSAGE_BOX");
}

// Adds the controls below Parent that are not script-made and lie below no script-made control.
void AddOwnControlsBelow(const TDGL_Framework_GUIObject& Parent, std::vector<const TDGL_Framework_GUIObject*>& Own) {
  for (int Index = 0; Index < Parent.Children.Count(); ++Index) {
    const TDGL_Framework_GUIObject& Child = *Parent.Children.GetItem(Index);
    // Skipping a script-made control skips its whole subtree. With children A, S (script-made,
    // holding B) and C the list gets A and C; B is missing, and that is how a control moved below
    // S is noticed.
    if (Child.IsScriptMade()) continue;
    Own.push_back(&Child);
    AddOwnControlsBelow(Child, Own);
  }
}

// Frees the script-made controls below Parent with their subtrees.
void FreeScriptMadeBelow(TDGL_Framework_GUIObject& Parent) {
  // Counting down keeps the indices still to visit valid when a freed child leaves the list.
  for (int Index = Parent.Children.Count() - 1; Index >= 0; --Index) {
    TDGL_Framework_GUIObject* Child = Parent.Children.GetItem(Index);
    if (Child->IsScriptMade()) {
      FreeGuiChild(Child);
    } else {
      FreeScriptMadeBelow(*Child);
    }
  }
}

// What a script may change on one of the menus' own controls and Reset puts back: the fields
// every control has (name, tags, place and size, colour, texture and skin coordinates, event
// names) and a label's caption.
struct TOwnControlState {
  // Not owned, and valid only while the menus it was taken from exist; RebuildMenus takes all
  // states anew for that reason.
  TDGL_Framework_GUIObject* Control = nullptr;
  std::string Name;
  int32_t Tag = 0;
  float TagFloat = 0;
  bool Visible = true;
  float Left = 0, Top = 0, Width = 0, Height = 0;
  TVec4f Color{};
  bool Enabled = true;
  bool Clip = false;
  std::string TextureName;
  TGuiTexCoords TexCoords;
  bool Rotated = false;
  std::string EventKeyDown, EventKeyUp, EventKeyPress, EventMouseEnter, EventMouseLeave,
      EventMouseDown, EventMouseUp, EventMouseMove, EventClick, EventDblClick, EventBeforeRender;
  // Only the address is kept, not the text, so the string it points to must outlive the state.
  const std::string* LanguageText = nullptr;
  std::optional<std::string> Caption;  // labels only
};

// One field list for taking the state and putting it back.
template <class TFrom, class TTo>
void CopyControlFields(const TFrom& From, TTo& To) {
  // Runs in both directions, control to state and state to control, so a field added to
  // TOwnControlState has to be added here as well to be restored.
  To.Name = From.Name;
  To.Tag = From.Tag;
  To.TagFloat = From.TagFloat;
  To.Visible = From.Visible;
  To.Left = From.Left, To.Top = From.Top, To.Width = From.Width, To.Height = From.Height;
  To.Color = From.Color;
  To.Enabled = From.Enabled;
  To.Clip = From.Clip;
  To.TextureName = From.TextureName;
  To.TexCoords = From.TexCoords;
  To.Rotated = From.Rotated;
  To.EventKeyDown = From.EventKeyDown, To.EventKeyUp = From.EventKeyUp;
  To.EventKeyPress = From.EventKeyPress, To.EventMouseEnter = From.EventMouseEnter;
  To.EventMouseLeave = From.EventMouseLeave, To.EventMouseDown = From.EventMouseDown;
  To.EventMouseUp = From.EventMouseUp, To.EventMouseMove = From.EventMouseMove;
  To.EventClick = From.EventClick, To.EventDblClick = From.EventDblClick;
  To.EventBeforeRender = From.EventBeforeRender;
  To.LanguageText = From.LanguageText;
}

TOwnControlState TakeControlState(TDGL_Framework_GUIObject& Control) {
  TOwnControlState State;
  State.Control = &Control;
  CopyControlFields(Control, State);
  if (const auto* Label = dynamic_cast<const TDGL_Framework_Label*>(&Control)) State.Caption = Label->Caption;
  return State;
}

void PutControlState(const TOwnControlState& State) {
  CopyControlFields(State, *State.Control);
  // An empty Caption marks a control that was no label when its state was taken, so nothing is
  // written to it.
  if (auto* Label = dynamic_cast<TDGL_Framework_Label*>(State.Control); Label != nullptr && State.Caption) {
    Label->Caption = *State.Caption;
  }
}

}  // namespace

struct HostCallWorld::TState {
  TState();
  ~TState();
  void Reset();
  TCallValue Pick(fuzz::TFuzzInput& Input, TScriptKind Kind, TScriptClassRef Class);
  void See(uint32_t Handle);
  void SeeCell(const TQorScript_ValueRef& Cell);
  void Flush();
  void Frame(int32_t Mode);
  std::vector<const TDGL_Framework_GUIObject*> OwnMenuControls() const;
  bool FreeScriptMadeControls();
  void RebuildMenus();
  // Takes the state of the menus as built; puts it back.
  void TakeMenuState();
  void PutMenuState();

  // The order of the members matters, since they are destroyed in reverse: the singletons with
  // their textures go while the GL context still exists, then the saved globals and the
  // environment are put back, and the temporary user folder goes last.
  TempDir User;
  ScopedEnvironment Environment;
  ScopedValues Values;
  GlTestContext Context{kSide, kSide};
  EngineSingletons Singletons;
  std::unique_ptr<TParamStringsContainer> SavedParams;
  std::unique_ptr<TQorSound_PlaylistManager> SavedMenuSounds;
  std::unique_ptr<TQorSound_PlaylistManager> SavedGameMusic;
  FakeHost Host;
  std::unique_ptr<ShippedMenus> Menus;
  std::unique_ptr<TQorvexEngine_MultiPlayerGame> Engine;
  std::unique_ptr<WorldRoots> Roots;
  std::vector<std::string> Words;
  bool PathsAdded = false;
  std::vector<uint32_t> Seen;
  uint32_t Stale = 0;
  // The script-made objects that live without a level and with nothing made by an input.
  std::optional<size_t> MadeBaseline;
  // The controls of both menu roots as built.
  std::vector<const TDGL_Framework_GUIObject*> BuiltMenuControls;
  std::vector<TOwnControlState> BuiltControlStates;  // of BuiltMenuControls, in order
  std::string BuiltSkin;
  int MenuRebuilds = 0;
};

HostCallWorld::TState::TState() {
  // Comes first, so that whatever below reads these variables already finds the temporary folders.
  UseUserFolders(Environment, User.path());
  // Saved before InitFolders and the assignments below change them.
  Values.Save(EngineOptions, dADeltaTime, dATotalTime, iViewPortWidth, iViewPortHeight, RandomGenerator,
              UseApplicationFolder, ::qorvex::ProgramFolder, ShadersFolder, WeaponsFolder, FontsFolder,
              LanguagesFolder, BotsFolder, TexturesFolder, UserTexturesFolder, MapsFolder, UserMapsFolder,
              ModelsFolder, UserModelsFolder, DataConfigFolder, ConfigFolder, GalleriesFolder,
              UserGalleriesFolder, SoundsFolder, UserSoundsFolder, ScreenShotsFolder, ScriptDataFolder);
  SavedParams = std::exchange(ParamStrings, std::make_unique<TParamStringsContainer>(std::vector<std::string>{}));
  SavedMenuSounds = std::exchange(MenuSoundsPlaylists, std::make_unique<TQorSound_PlaylistManager>());
  SavedGameMusic = std::exchange(GameMusicPlaylists, std::make_unique<TQorSound_PlaylistManager>());
  UseApplicationFolder = false;
  InitFolders(ProgramFolderOfBuild());
  EngineOptions.iNumberOfBots = 0;
  // Textures at full quality: loaded without resampling.
  EngineOptions.sLightTextureScale = 1;
  EngineOptions.sTextureTextureScale = 1;
  EngineOptions.sPicTextureScale = 1;
  RegisterScriptBindings();
  // Errors are swallowed, here and in the engine's OnError, so that one reported during a call
  // does not stop the run.
  SetEngineErrorEntry([](TObject*, int32_t, const std::string&, const std::string&) {});

  // The menus come before the engine, and the two are linked only when both exist; the destructor
  // cuts the same links before it frees either.
  Menus = std::make_unique<ShippedMenus>(Host, kSide, kSide);
  Engine = std::make_unique<TQorvexEngine_MultiPlayerGame>();
  Host.Menus = Menus.get();
  Host.Engine = Engine.get();
  Engine->SetHost(&Host);
  Engine->SetMenus(Menus->Manager());
  Menus->Manager()->SetEngine(Engine.get());
  Engine->OnError = [](TObject*, int32_t, const std::string&, const std::string&) {};
  Engine->UseServerClient = false;
  Engine->GalleryFileName.clear();
  Engine->ScanTexturePackages("", false);
  Engine->LoadGlobalFiles();
  Engine->CompileScripts();
  Roots = std::make_unique<WorldRoots>(*Menus, Host);
  SetScriptBindingRoots(Roots.get());

  // Strings that Pick offers as arguments: names of skins, controls, files and scripts, and paths
  // that lead out of the program's folders. They are picked by index, so a change to this list
  // changes what stored inputs do. The first Reset adds the script paths.
  Words = {"skin1", "skin2", "skin3", "skin4", "logwindow", "Form Caption", "HostGame_Button", "Press",
           "Count", "MenuSounds", "GameMusic", "DemoMap.qMp", "DemoGallery.qtp", "..\\..\\x", "/etc/passwd",
           "C:\\x", "Data\\Maps\\DemoMap.qMp", "", " ", "Units.Qor_GUI", "GeneralLevelScripts.Level_AfterLoaded"};
  Reset();
}

HostCallWorld::TState::~TState() {
  // The links are cut first, so that nothing reaches an engine or menus already gone while the
  // rest is taken down.
  SetScriptBindingRoots(nullptr);
  Engine->SetHost(nullptr);
  Engine->SetMenus(nullptr);
  if (Menus->Manager()) Menus->Manager()->SetEngine(nullptr);
  Engine.reset();
  Menus.reset();
  FlushFreedNodes();
  ScriptOwnedObjects().ReleaseUnowned();
  SetLocalClock(nullptr);
  SetEngineErrorEntry(nullptr);
  GameMusicPlaylists = std::move(SavedGameMusic);
  MenuSoundsPlaylists = std::move(SavedMenuSounds);
  ParamStrings = std::move(SavedParams);
}

void HostCallWorld::TState::Flush() {
  FlushFreedNodes();
  FlushFreedGuiObjects();
}

void HostCallWorld::TState::Frame(int32_t Mode) {
  // Flushed before drawing, so that the frame starts without objects that earlier calls have
  // freed.
  Flush();
  Host.SetRenderMode(Mode);
  Host.Frame();
}

// The menus' own controls in tree order, what lies below script-made controls left out.
std::vector<const TDGL_Framework_GUIObject*> HostCallWorld::TState::OwnMenuControls() const {
  const TQorvexMenuManager& Manager = *Menus->Manager();
  std::vector<const TDGL_Framework_GUIObject*> Own;
  AddOwnControlsBelow(*Manager.MenusRoot, Own);
  AddOwnControlsBelow(*Manager.DialogsRoot, Own);
  return Own;
}

// Frees what scripts made under the menus' roots; false, with nothing freed, when that cannot
// give back the menus as built: one of their own controls moved below a script-made control,
// freed or moved elsewhere, a control made for them meanwhile, or script-made objects left that
// the roots do not reach.
bool HostCallWorld::TState::FreeScriptMadeControls() {
  // Checked before anything is freed: a script-made control goes with its subtree, so an own
  // control moved below it would go too, and the pointers in BuiltMenuControls would dangle.
  if (OwnMenuControls() != BuiltMenuControls) return false;
  TQorvexMenuManager& Manager = *Menus->Manager();
  FreeScriptMadeBelow(*Manager.MenusRoot);
  FreeScriptMadeBelow(*Manager.DialogsRoot);
  Flush();
  // The count finds script-made objects that hang under neither root, which the walk through the
  // trees cannot reach.
  return ScriptMadeObjectCount() == *MadeBaseline && OwnMenuControls() == BuiltMenuControls;
}

// The old manager lets go of the engine before Build replaces it; then the new one is linked both
// ways. The states are taken again because the old ones point to controls that no longer exist.
void HostCallWorld::TState::RebuildMenus() {
  Menus->Manager()->SetEngine(nullptr);
  Menus->Build();
  Engine->SetMenus(Menus->Manager());
  Menus->Manager()->SetEngine(Engine.get());
  TakeMenuState();
}

void HostCallWorld::TState::TakeMenuState() {
  BuiltMenuControls = OwnMenuControls();
  BuiltControlStates.clear();
  for (const TDGL_Framework_GUIObject* Control : BuiltMenuControls) {
    // The menus' own controls, reached through the roots the world holds.
    BuiltControlStates.push_back(TakeControlState(const_cast<TDGL_Framework_GUIObject&>(*Control)));
  }
  BuiltSkin = Menus->Manager()->GetSkin();
}

// The skin first: it sets every control's texture, which the controls' states then put back as
// built.
void HostCallWorld::TState::PutMenuState() {
  TQorvexMenuManager& Manager = *Menus->Manager();
  if (Manager.GetSkin() != BuiltSkin) Manager.SetSkin(BuiltSkin);
  for (const TOwnControlState& State : BuiltControlStates) PutControlState(State);
}

void HostCallWorld::TState::Reset() {
  // The last input's level goes first (its in-game menus belong to the menus' list), then what
  // nobody owns.
  if (Engine->LevelIsLoaded) Engine->UnloadLevel(true);
  Flush();
  ScriptOwnedObjects().ReleaseUnowned();
  Flush();
  // Controls that scripts made under the pages are freed; the menus are rebuilt only when that
  // does not give them back as built.
  // What the last input changed on the menus' own controls is put back.
  if (!MadeBaseline) {
    MadeBaseline = ScriptMadeObjectCount();
    TakeMenuState();
  } else if ((ScriptMadeObjectCount() > *MadeBaseline || OwnMenuControls() != BuiltMenuControls) &&
             !FreeScriptMadeControls()) {
    // The states are not put back here, since the new menus are already as built.
    RebuildMenus();
    ++MenuRebuilds;
  } else {
    // Also reached when FreeScriptMadeControls succeeded. With a baseline of 5 and two controls
    // made by the last input the count is 7; freeing them brings it back to 5, and only the own
    // controls' fields are left to restore. The own controls have just been found unchanged in
    // number and place, so the stored pointers are valid.
    PutMenuState();
  }
  // An input may have connected or switched the visit to a server; each starts alone.
  Engine->Disconnect();
  Engine->UseServerClient = false;
  Engine->LoadMap(MapsFolder + "DemoMap.qMp");
  Flush();
  // Seeded after the map is loaded, so the input's calls start from the same random numbers
  // however many the loading used.
  RandomGenerator.SetSeed(0);
  SetLocalClock(&FixedLocalClock);
  Host.TotalTime = 0;
  // Two frames are set aside for the ones Run draws at its end, which do not use the budget.
  Host.FrameBudget = kMaxFrames - 2;
  // Cleared after LoadMap, so that variables and waiting scripts left by the loading go as well.
  ScriptManager->Variables.Clear();
  ScriptManager->Waiting.Clear();
  if (!PathsAdded && ScriptManager->LevelScripts != nullptr) {
    // The script paths of the global tree and the map, once.
    PathsAdded = true;
    // Walks a script tree and adds the dotted path of each entry: an entry Units with a child
    // Qor_GUI gives "Units" and then "Units.Qor_GUI". The lambda gets itself as Self because it
    // cannot call itself by name.
    const auto AddPaths = [this](const TQorScript_Tree_Entry& Top, auto& Self, const std::string& Prefix) -> void {
      for (int32_t Index = 0; Index < Top.Children.Count(); ++Index) {
        const TQorScript_Tree_Entry& Entry = *Top.Children.Get(Index);
        const std::string Path = Prefix.empty() ? Entry.Name : Prefix + "." + Entry.Name;
        Words.push_back(Path);
        Self(Entry, Self, Path);
      }
    };
    AddPaths(ScriptManager->GlobalScripts.Tree.RootEntry(), AddPaths, "");
    AddPaths(ScriptManager->LevelScripts->RootEntry(), AddPaths, "");
  }

  Seen.clear();
  {
    TGuiObjectPtr<TDGL_Framework_Label> Freed = NewGuiObject<TDGL_Framework_Label>();
    // The label is freed at the end of this block, which leaves Stale as the handle of an object
    // that existed but is gone.
    Stale = Freed->ScriptHandle();
  }
  Flush();
  for (const TScriptBindingRow* Row : HostCallRows()) {
    const TScriptRowSignature& Signature = *Row->Signature;
    // Only plain functions without parameters that return an object are called here. Their results
    // are the first entries in Seen, so even an input's first call has objects to work on.
    if (Signature.IsMethod || !Signature.Params.empty() || Signature.Result.Kind != TScriptKind::Object) continue;
    const TCallOutcome Outcome = CallRowWith(*Row, {}, MakeCell(CellCode(TScriptKind::Object), int64_t{0}));
    SeeCell(Outcome.Result);
  }
}

// Keeps Seen in order of use, newest last: with 3, 5, 8 in it, seeing 5 again gives 3, 8, 5. The
// old entry is removed before the size is checked, so a handle seen again pushes no other out; a
// new one in a full list replaces the oldest. Handles that resolve to no object are not taken.
void HostCallWorld::TState::See(uint32_t Handle) {
  if (Handle == 0 || ResolveAnyScriptObject(Handle) == nullptr) return;
  std::erase(Seen, Handle);
  if (Seen.size() == kMaxSeenHandles) Seen.erase(Seen.begin());
  Seen.push_back(Handle);
}

void HostCallWorld::TState::SeeCell(const TQorScript_ValueRef& Cell) {
  if (Cell.Get() == nullptr) return;
  const TScriptHostCell Reader(Cell.Get(), 0);
  if (Reader.TypeCode() == ScriptType::Object) See(Reader.Handle());
}

// Turns input bytes into one argument. How many bytes it reads depends on the kind and on the
// first byte, so a change here shifts the meaning of all that follows in an input.
TCallValue HostCallWorld::TState::Pick(fuzz::TFuzzInput& Input, TScriptKind Kind, TScriptClassRef Class) {
  // Four bytes are taken as a signed 32-bit number before widening, so 0xFFFFFFFF becomes -1 and
  // not 4294967295.
  const auto Raw = [&Input] { return static_cast<int64_t>(static_cast<int32_t>(Input.Number(4))); };
  switch (Kind) {
    case TScriptKind::Integer: {
      const uint8_t Choice = Input.Byte();
      return Choice < kIntegerPicks.size() ? kIntegerPicks[Choice] : Raw();
    }
    // The bits are taken as they are, so infinities, NaN and denormals can come up too.
    case TScriptKind::Single: return std::bit_cast<float>(Input.Number(4));
    case TScriptKind::Boolean: return int64_t{kBooleanPicks[Input.Byte() & 3]};
    case TScriptKind::String: {
      const uint8_t Choice = Input.Byte();
      if (Choice < kRawString) return Words[Choice % Words.size()];
      // The inner byte is the length, so a raw string asks for 0 to 255 bytes of the input.
      return Input.Bytes(Input.Byte());
    }
    case TScriptKind::Pointer: return static_cast<int64_t>(Input.Number(4));
    case TScriptKind::Object: {
      const uint8_t Choice = Input.Byte();
      if (Choice == kNilObject) return int64_t{0};
      if (Choice == kStaleObject) return int64_t{Stale};
      if (Choice == kRawObject) return static_cast<int64_t>(Input.Number(4));
      std::vector<uint32_t> Fitting;
      // Newest first, so low choices mean recent objects. With 5, 8, 3 fitting and a choice 4
      // above kSeenObject, 4 % 3 = 1 picks 8. Handles freed since they were seen no longer resolve
      // and are left out.
      for (auto Handle = Seen.rbegin(); Handle != Seen.rend(); ++Handle) {
        const TScriptObject* Object = ResolveAnyScriptObject(*Handle);
        if (Object != nullptr && Class != nullptr && Object->ScriptClass().InheritsFrom(Class())) {
          Fitting.push_back(*Handle);
        }
      }
      // With no object of the wanted class, or no class named, any seen handle will do, which also
      // tries objects of a wrong class; with none seen at all the argument is nil.
      if (Fitting.empty()) Fitting.assign(Seen.rbegin(), Seen.rend());
      if (Fitting.empty()) return int64_t{0};
      return int64_t{Fitting[(Choice - kSeenObject) % Fitting.size()]};
    }
    case TScriptKind::None: break;
  }
  return int64_t{0};
}

HostCallWorld::HostCallWorld() : State_(std::make_unique<TState>()) {}

// Defined here because the unique_ptr can delete TState only where the type is complete.
HostCallWorld::~HostCallWorld() = default;

bool HostCallWorld::LevelLoaded() const { return State_->Engine->LevelIsLoaded; }

TQorvexEngine_MultiPlayerGame& HostCallWorld::Engine() const { return *State_->Engine; }

TQorvexMenuManager& HostCallWorld::Menus() const { return *State_->Menus->Manager(); }

int HostCallWorld::MenuRebuilds() const { return State_->MenuRebuilds; }

void HostCallWorld::Run(const uint8_t* Data, size_t Size) {
  TState& State = *State_;
  State.Reset();
  const std::vector<const TScriptBindingRow*>& Rows = HostCallRows();
  fuzz::TFuzzInput Input(Data, Size);
  for (int Call = 0; Call < kMaxHostCalls && !Input.AtEnd(); ++Call) {
    // Two bytes choose the row, wrapped to the number of rows, so any input names a valid one.
    const TScriptBindingRow& Row = *Rows[Input.Number(2) % Rows.size()];
    const TScriptRowSignature& Signature = *Row.Signature;
    const uint8_t Variation = Input.Byte();
    // Gives a kind from 1 to 6: the byte 8 gives 1 + 8 % 6 = 3. It can be the declared kind again.
    const auto OtherKind = [&Input] { return static_cast<TScriptKind>(1 + Input.Byte() % 6); };
    std::vector<TScriptParamShape> Cells;
    // A method takes its object as the first cell, before the declared parameters.
    if (Signature.IsMethod) Cells.push_back({TScriptKind::Object, false, Signature.SelfClass});
    Cells.insert(Cells.end(), Signature.Params.begin(), Signature.Params.end());
    TScriptKind ResultKind = Signature.Result.Kind;
    if (Variation == kCellOfOtherKind) {
      const uint8_t Cell = Input.Byte();
      const TScriptKind Kind = OtherKind();
      // The new cell has no class and is not a var parameter, so Pick may use any seen object for
      // it and its value is not looked at after the call.
      if (!Cells.empty()) Cells[Cell % Cells.size()] = {Kind, false, nullptr};
    } else if (Variation == kMissingLastCell && !Cells.empty()) {
      // For a method without parameters this removes the object itself.
      Cells.pop_back();
    } else if (Variation == kResultOfOtherKind) {
      ResultKind = OtherKind();
    } else if (Variation == kNoResult) {
      ResultKind = TScriptKind::None;
    }
    std::vector<TQorScript_ValueRef> Args;
    for (const TScriptParamShape& Cell : Cells) {
      Args.push_back(MakeCell(CellCode(Cell.Kind), State.Pick(Input, Cell.Kind, Cell.Class)));
    }
    TQorScript_ValueRef Result;
    if (ResultKind != TScriptKind::None) Result = MakeCell(CellCode(ResultKind), int64_t{0});
    // Counted before the call, so a row whose call throws is counted too.
    ++CallsPerRow[&Row];
    try {
      const TCallOutcome Outcome = CallRowWith(Row, Args, Result);
      if (Outcome.Error) ++RunTimeErrors;
      for (size_t Index = 0; Index < Cells.size(); ++Index) {
        // There is one argument per cell, in the same order, so the index fits both lists. An
        // object handed out through a var parameter becomes available to later calls.
        if (Cells[Index].IsVar) State.SeeCell(Outcome.Args[Index]);
      }
      State.SeeCell(Outcome.Result);
    } catch (const std::bad_alloc&) {
      // Passed on to the caller instead of being counted as a script error. This handler has to
      // stand before the next one, which would catch bad_alloc as well.
      throw;
    } catch (const std::exception&) {
      ++RunTimeErrors;
    }
  }
  // One frame of the game with its overlay and one of the menus, so that both draw what the calls
  // changed or freed.
  State.Frame(4);
  State.Frame(2);
  State.Flush();
}

}  // namespace qorvex::test
