#pragma once
// TQorvexMenuManager: the viewer's whole menu system behind the TViewerMenus seam. It owns the
// three window fonts, the two GUI roots (MenusRoot: every page and the log window; DialogsRoot:
// the four dialogs, drawn over the pages), the menu skin's texture pool, every page, dialog and
// overlay (the picture information, the debug window), the animated background, the spectrum
// display and the log window. The main window makes it once with the
// render window's context and calls LoadSkin, BuildPages and SetSkin("skin1") in that order;
// afterwards it hands it the window's input and lets it draw the menus each frame.
//
// Pages reach the manager through their Manager pointer: the page members, the roots, AddLog,
// SkinName and the accessors below. Pages are built once by BuildPages; until then (and for
// calls made between construction and BuildPages) every operation skips them.
//
// Destruction: RunningMenuManager() is cleared first and the log box detached (later lines go to
// standard error only); then the pages and dialogs, the roots with their controls (the freed
// controls flushed), the skin pool and the fonts last.
//
// Main thread only; GL calls need the device context current.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/random_generator.h"
#include "gui/gui_events.h"
#include "gui/gui_object.h"
#include "gui/gui_root_component.h"
#include "gui/viewer_menus.h"
#include "platform/gl_texture_support.h"

namespace qorvex {

class TDGL_Framework_Button;
class TDGL_Framework_Form;
class TDGL_Framework_Textbox;
class TIngameMenuClient;
class TEngineHost;
class TGLWindowFont;
class TLevel_TexturePoolEntry;
class TMenuManager_Background;
class TMenuManager_ConfirmDialog;
class TMenuManager_Credits;
class TMenuManager_DebugWindow;
class TMenuManager_IngameMenu;
class TMenuManager_ListServers;
class TMenuManager_InputDialog;
class TMenuManager_MainMenu;
class TMenuManager_Multiplayer_Lobby;
class TMenuManager_Base;
class TMenuManager_OpenDialog;
class TMenuManager_OptionsMenu;
class TMenuManager_PlayListEditor;
class TMenuManager_ProgressDialog;
class TMenuManager_SinglePlayer;
class TOpenGLRenderWindow;
class TQorIngame_PictureInfo;
class TQorIngame_PlayList;
class TQorSound_Specturm;

class TMenusMainWindow;

class TQorvexMenuManager : public TViewerMenus {
 public:
  // "GUIMenu.qtp", looked up without regard to case.
  static constexpr char kSkinPackageName[] = "GUIMenu.qtp";
  // The log box keeps at most this many lines plus the newest.
  static constexpr size_t kMaxLogLines = 200;

  // Create: the fonts, the roots, an empty skin pool, the pages and dialogs, the spectrum
  // display (inactive, hidden); reseeds the process's random generator; loads the two playlist
  // packages into MenuSoundsPlaylists and GameMusicPlaylists when those exist. Host is kept for
  // Host() and outlives the manager.
  TQorvexMenuManager(GLContextHandle DeviceContext, TEngineHost& Host);
  ~TQorvexMenuManager() override;

  // "GUIMenu.qtp" from the program's "Data\Textures\", else the storage folder's "Textures\";
  // when neither opens, one red log line and the menus stay untextured. Then the background
  // names and the background choice.
  void LoadSkin() override;
  // Once: builds the pages and dialogs, moves the dialogs into DialogsRoot, makes the log window
  // and moves the lines logged so far into it.
  void BuildPages() override;
  // SkinName := Name; every control of both roots (the roots and the list views' cell quads
  // included) takes Name as its texture.
  void SetSkin(const std::string& Name) override;
  std::string GetSkin() const { return SkinName; }
  // Places the pages in the render area iViewPortWidth x iViewPortHeight; nothing before
  // BuildPages.
  void UpdateLayout() override;
  // Every control of both roots with a language text takes it again.
  void UpdateLanguageTexts() override;
  // A log line "[hh:nn:ss]" in blue and Text in the colour named ColorName (the box's text
  // colour for ""), also on standard error as "[hh:nn:ss] Text"; before BuildPages it waits in
  // PendingLog, once destruction began it goes to standard error only.
  void AddLog(const std::string& Text, const std::string& ColorName) override;

  // Drawing. BeginOverlay renders the Player page's preview while the options window shows (the
  // page skips it while hidden), then draws the animated background in render mode 2 (the model-view matrix
  // is the identity afterwards), then pushes the model-view matrix and sets the 2D state over the
  // render area; EndOverlay restores culling, texturing, the depth test and the matrix (the frame loop
  // restores the projection). Render draws the menu screen of render modes 2 and 3, the Player
  // page's preview over the roots while that page shows and, in render mode 2 while the playlist
  // editor previews, the now-playing display over the menus.
  void BeginOverlay(double DeltaTime, double TotalTime) override;
  void Render(double DeltaTime, double TotalTime);
  // The seam's frame of render modes 2 and 3. With RefreshLists (render mode 2) the lobby's
  // connected time, the server browser's clock label and, while the browser shows, the shout
  // box's 20 s refresh; then Render.
  void RenderMenus(double DeltaTime, double TotalTime, bool RefreshLists) override;
  void DrawCursor(int32_t X, int32_t Y) override;
  void EndOverlay() override;
  // The in-game overlay of render mode 4 at the render window's times: the picture information
  // (its top edge; nothing while it is faded out or has no lines), the dialogs root and the log
  // window.
  std::optional<float> RenderPictureInfo(double DeltaTime, double TotalTime) override;
  void RenderDialogs() override;
  void RenderLogWindow() override;
  bool LogWindowVisible() override;
  void SetLogWindowVisible(bool Value) override;
  TQorSound_Specturm* SpectrumDisplay() override { return Spectrum.get(); }
  // The in-game menu: its root's visibility, drawn at the render window's times; hidden; shown
  // or hidden (the result: shown).
  bool IngameMenuVisible() override;
  void RenderIngameMenu() override;
  void HideIngameMenu() override;
  bool ToggleIngameMenu() override;
  // The lobby over the game view: shown; drawn with its connected time at the render window's
  // times; its chat overlay drawn with the bottom-left corner at (X, Y); its chat emptied; a
  // chat line (also the bots'); shown or hidden (the result: shown); hidden.
  bool LobbyVisible() override;
  void RenderLobby(double DeltaTime, double TotalTime) override;
  void RenderChatOverlay(float X, float Y) override;
  void ClearLobbyChat() override;
  void AddChatLine(const std::string& Text, const std::string& Sender, const std::string& Colour) override;
  bool ToggleLobby() override;
  void HideLobby() override;
  // The multiplayer layer's lobby calls: shown; a page by tag; opened for one chat line; the
  // message edit focused in the lobby's root; the pages refilled from Client; "Back to lobby"
  // and "Close" enabled or not.
  void ShowLobby() override;
  void LobbyShowPage(int32_t Tag) override;
  void SetLobbyOpenedForChat(bool OpenedForChat) override;
  void FocusLobbyChatEdit() override;
  void LobbyUpdatePlayerList(TQorvexClient& Client, bool ClearOnly) override;
  void LobbyUpdateServerInfo(TQorvexClient& Client, bool ClearOnly) override;
  void LobbyUpdateLevelInfo(TQorvexClient& Client, bool ClearOnly) override;
  bool LobbyLevelReady() override;
  void SetLobbyJoinLevel(bool Enabled, const std::optional<std::string>& Caption) override;
  void SetLobbyInGameButtons(bool Enabled) override;
  // Enabled states of the main menu's form, the single-player form and the menus root; the
  // confirm dialog with Ok only, OnClose when it closes.
  void SetMainMenuEnabled(bool Enabled) override;
  void SetSinglePlayerEnabled(bool Enabled) override;
  void SetMenusRootEnabled(bool Enabled) override;
  void ShowMessage(const std::string& Text, std::function<void()> OnClose) override;
  // The level's in-game menus: they copy the main-menu page and draw the spectrum display.
  std::unique_ptr<TIngameMenus> CreateIngameMenuList() override;
  // The server's lists into the in-game menu's Change Map, Change Gallery and Players pages (a
  // row before BuildPages is dropped); the game mode of its pages.
  void AddMap(const std::string& FileName, const std::string& Name) override;
  void AddGallery(const std::string& FileName, const std::string& Name) override;
  void AddBanEntry(const std::string& IDText, double Date) override;
  void SetIngameGameMode(int32_t Mode) override;
  // A message box drawn with the caption font (title) and the text font (lines).
  std::unique_ptr<TMessageBoxOverlay> CreateHudMessageBox() override;
  // The now-playing display at the render window's total time.
  void RenderNowPlaying(double DeltaTime, double TotalTime) override;
  // What scripts reach: the main-menu form for the main menu, the server browser's Root for
  // the browser, the lobby's own root for the lobby, the menus root (the Root the other pages
  // build into) for the others; the main-menu page.
  TDGL_Framework_GUIObject* MenuPageObject(TScriptMenuPage Page) override;
  const TMenuManager_Base* MainMenuPage() override;

  // Input. Keys and double-clicks go to both roots; a button press or release to MenusRoot,
  // then DialogsRoot, up to the first that takes it (the result); moves to both roots.
  void KeyDown(uint16_t Key, TShiftState Shift) override;
  void KeyUp(uint16_t Key, TShiftState Shift) override;
  void KeyPress(char Key) override;
  void DblClick() override;
  bool MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) override;
  bool MouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) override;
  void MouseMove(TShiftState Shift, int32_t X, int32_t Y) override;
  // The wheel in the menus: the caller offers it to DialogsRoot first, then to MenusRoot.
  bool DialogsMouseWheel(TShiftState Shift, int32_t WheelDelta, int32_t X, int32_t Y) override;
  void MenusMouseWheel(TShiftState Shift, int32_t WheelDelta, int32_t X, int32_t Y) override;
  void SetCursorPosition(int32_t X, int32_t Y) override;
  // Escape in the menus: nothing while a confirm dialog shows; an open server browser, credits
  // or single-player page is closed; nothing while the options window shows; else
  // "Menu_Def_Warning" and the quit question.
  void MenuEscape() override;
  // In game: the in-game menu's root, the lobby's root and the dialogs root take events.
  void DispatchKeyDown(TViewerMenuRoot Root, uint16_t Key, TShiftState Shift) override;
  void DispatchKeyUp(TViewerMenuRoot Root, uint16_t Key, TShiftState Shift) override;
  void DispatchKeyPress(TViewerMenuRoot Root, char Key) override;
  bool DispatchMouseDown(TViewerMenuRoot Root, TMouseButton Button, TShiftState Shift, int32_t X,
                         int32_t Y) override;
  bool DispatchMouseUp(TViewerMenuRoot Root, TMouseButton Button, TShiftState Shift, int32_t X,
                       int32_t Y) override;
  bool DispatchMouseMove(TViewerMenuRoot Root, TShiftState Shift, int32_t X, int32_t Y) override;
  bool DispatchMouseWheel(TViewerMenuRoot Root, TShiftState Shift, int32_t WheelDelta, int32_t X,
                          int32_t Y) override;

  // The seam's picture information (none: the lines fade out) and debug window (DebugRows
  // become its list, then it is drawn at the render window's times).
  void SetText(const std::optional<std::string>& Text) override;
  void RenderDebugWindow() override;
  // The seam's progress dialog, text font and frame-loop flush.
  bool SetProgress(const std::string& Caption, int32_t Percent) override;
  void SetProgressCaption(const std::string& Caption) override;
  void HideProgress() override;
  TGLWindowFont* MenuTextFont() override { return TextFont.get(); }
  void FlushFreedControls() override;
  // The configuration's HUD boxes (the settings, already stored) and language row.
  void SetHudCheckBoxes(const THudCheckBoxes& Boxes) override;
  void SelectLanguage(const std::string& Name) override;
  // The Video page's gamma (nothing before BuildPages: 1.0).
  double GetGamma() const;
  void SetGamma(bool Apply, double Value) override;
  // The Player page's skin and name edit, the Input page's key list and capture (nothing
  // before BuildPages: "Monkey" and an empty name).
  std::string GetSkinName() override;
  void SetSkinName(const std::string& Name) override;
  std::string GetPlayerName() const;
  void SetPlayerName(const std::string& Name) override;
  // The Player page's name and skin, the Video page's gamma, the menus' skin texture and the
  // server browser's favourites; nothing before BuildPages (the pages show no setting yet).
  void StoreSettings(TViewerSettings& Settings) override;
  // A favourite row of the server browser (nothing before BuildPages).
  void AddServer(const std::string& Address, const std::string& Port, const std::string& Name) override;
  void FillKeyList() override;
  bool IsCapturingKey() override;
  void CaptureKeyDown(int32_t Key) override;

  // The server browser for the engine: hidden; visible; its Connect page's status.
  void HideServerBrowser() override;
  bool ServerBrowserVisible() override;
  void ShowConnectMessage(const std::string& Text, bool IsError) override;

  // Handlers. "Join Game": the multiplayer warning until it was accepted, then the multiplayer
  // flag on, the in-game menu in game mode 1 and the server browser shown over the disabled
  // main menu; its first opening in the run requests the news and the shouts. "Close" hides it
  // again ("Menu_Def_Close", the main menu enabled).
  void ShowServerBrowser(TObject* Sender);
  void CloseServerBrowser(TObject* Sender);
  void DisclaimerCancelled(TObject* Sender);
  // "Options": the options window shown, the main-menu form disabled, the Video page's field of
  // view, the Render page and the volumes refreshed, "Menu_Def_Open". Apply: hidden, the form
  // enabled, "Menu_Def_Close".
  void ShowOptions(TObject* Sender);
  void CloseOptions(TObject* Sender);
  void CloseLogWindow(TObject* Sender);
  // "Single Player": the visit alone; the first opening of the run starts both list scans; the
  // advanced options from the engine; the page shown over the disabled main menu.
  void ShowSinglePlayer(TObject* Sender);
  void CloseSinglePlayer(TObject* Sender);
  // "Credits": the credits form shown, the main-menu form disabled; its Close button (and Escape
  // in the menus) closes it again.
  void ShowCredits(TObject* Sender);
  void CloseCredits(TObject* Sender);
  // The lobby's buttons. "Close": OpenedForChat off, the lobby hidden, in render mode 4 the mouse
  // captured and centred; "Menu_Def_Close". "Disconnect": the engine disconnects;
  // "Menu_Def_Close". "Back to lobby": the mode request 1 sent; "Back to lobby" and "Close"
  // disabled.
  void CloseLobby(TObject* Sender);
  void LeaveServer(TObject* Sender);
  void SendPlayerReady(TObject* Sender);

  // The seam's engine; the in-game menu's client becomes a bridge over its game client (none
  // without an engine).
  void SetEngine(TQorvexEngine_MultiPlayerGame* Engine) override;

  // The main window's host (its close request, the render mode); the running main window and its
  // render window, nil without one. Engine() (the seam's) is nil until SetEngine.
  TEngineHost& Host() const { return host_; }
  static TMenusMainWindow* MainWindow();
  static TOpenGLRenderWindow* RenderWindow();

  GLContextHandle DeviceContext;
  std::unique_ptr<TGLWindowFont> CaptionFont, TextFont, EditFont;
  int32_t CursorX = 0;
  int32_t CursorY = 0;
  std::unique_ptr<TLevel_TexturePoolEntry> SkinPool;
  // The skin's textures whose names begin with "background", in pool order.
  std::vector<std::string> BackgroundNames;
  // Index into BackgroundNames; -1 for none.
  int32_t BackgroundChoice = -1;
  // Draws the background choice; seeded from the clock.
  TRandomGenerator BackgroundRandom;
  TGuiObjectPtr<TDGL_Framework_GUIRootComponent> MenusRoot;
  TGuiObjectPtr<TDGL_Framework_GUIRootComponent> DialogsRoot;
  // Children of MenusRoot; nil before BuildPages.
  TDGL_Framework_Form* LogForm = nullptr;
  TDGL_Framework_Textbox* LogBox = nullptr;
  TDGL_Framework_Button* LogCloseButton = nullptr;
  std::unique_ptr<TMenuManager_MainMenu> MainMenu;
  std::unique_ptr<TMenuManager_OptionsMenu> OptionsMenu;
  std::unique_ptr<TMenuManager_PlayListEditor> PlayListEditor;
  std::unique_ptr<TMenuManager_InputDialog> InputDialog;
  std::unique_ptr<TMenuManager_ProgressDialog> ProgressDialog;
  std::unique_ptr<TMenuManager_ConfirmDialog> ConfirmDialog;
  std::unique_ptr<TMenuManager_OpenDialog> OpenDialog;
  std::unique_ptr<TMenuManager_DebugWindow> DebugWindow;
  std::unique_ptr<TMenuManager_SinglePlayer> SinglePlayer;
  std::unique_ptr<TMenuManager_Credits> Credits;
  std::unique_ptr<TMenuManager_IngameMenu> IngameMenu;
  std::unique_ptr<TMenuManager_ListServers> ListServers;
  std::unique_ptr<TMenuManager_Multiplayer_Lobby> Lobby;
  // The drifting background of render mode 2.
  std::unique_ptr<TMenuManager_Background> Background;
  // Drawn by the frame loop over the game view, with CaptionFont.
  std::unique_ptr<TQorIngame_PictureInfo> PictureInfo;
  // The now-playing display, fed by "PlayList_Game_Music" of both playlist packages.
  std::unique_ptr<TQorIngame_PlayList> IngamePlayList;
  std::unique_ptr<TQorSound_Specturm> Spectrum;
  std::string SkinName = TViewerSettings::kDefaultMenuSkin;
  // Lines logged before the log window exists; gone (nil) once BuildPages moved them.
  std::unique_ptr<std::vector<std::string>> PendingLog;
  bool DisclaimerAccepted = false;
  // The in-game menu's client over the engine's; nil without an engine.
  std::unique_ptr<TIngameMenuClient> IngameMenuClient;

 private:
  // Whether a confirm dialog shows.
  bool ConfirmShowing() const;
  // The GUI root of a game-view root; nil for those whose pages do not exist yet.
  TDGL_Framework_GUIRootComponent* GameRoot(TViewerMenuRoot Root) const;
  // The log window (step 7 of BuildPages).
  void BuildLogWindow();

  TEngineHost& host_;
  bool built_ = false;
  bool destroying_ = false;
};

// The process's menu manager: set by its constructor, nil again once its destructor begins;
// nil without one.
TQorvexMenuManager* RunningMenuManager();
// Makes the main window's menus a menu manager (on the render window's context, with the main
// window as host); main() calls it before the main window exists.
void InstallMenuManagerFactory();

}  // namespace qorvex
