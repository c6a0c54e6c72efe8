#pragma once
// TViewerMenus: what the main window and the configuration ask of the viewer's menus, above what
// the engine asks of them (TGameHud): creating the pages, the frames of the render modes, the
// overlays, input, the log window, the options pages, the favourite servers. The menu manager
// implements it; this base shows nothing and keeps each setting in memory, so the main window
// runs without menus (tests) and a configuration loaded and saved again keeps its values.
//
// The main window owns the menus and makes them through the installed factory
// (SetViewerMenusFactory); the stand-in factory makes this base and loads the two process-wide
// playlist packages (menu sounds, game music), which the menu manager otherwise loads itself.
// The engine holds a non-owning pointer to its TGameHud part that the main window sets. Main
// thread only.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/game_hud.h"
#include "platform/virtual_keys.h"

namespace qorvex {

class TDGL_Framework_GUIObject;
class TEngineHost;
class TMenuManager_Base;
class TOpenGLRenderWindow;
class TQorSound_Specturm;
class TQorvexEngine_MultiPlayerGame;

// The menu pages that scripts reach, in the order of their "Qor_GUI_Menu_Get..." routines.
enum class TScriptMenuPage : uint8_t {
  MainMenu,
  SinglePlayer,
  ListServers,
  OptionsMenu,
  MultiplayerLobby,
  IngameMenu,
};

// A row of the server browser's favourites: the server's name, address and port as shown.
struct TFavoriteServer {
  std::string Address;
  std::string Port;
  std::string Name;
  bool operator==(const TFavoriteServer&) const = default;
};

// The three check boxes of the HUD options page.
struct THudCheckBoxes {
  bool ShowPlayBackStatus = false;
  bool ShowPictureComment = false;
  bool ShowBotChat = false;
};

// The GUI roots that take input in game.
enum class TViewerMenuRoot : uint8_t { IngameMenu, Lobby, Dialogs };

class TViewerMenus : public TGameHud {
 public:
  static constexpr char kDefaultPlayerName[] = "QvxGamer";
  static constexpr char kDefaultMenuSkin[] = "skin1";

  // The engine of the main window (not owned): set right after it is made, nil before it is
  // freed.
  virtual void SetEngine(TQorvexEngine_MultiPlayerGame* Engine) { engine_ = Engine; }
  TQorvexEngine_MultiPlayerGame* Engine() const { return engine_; }

  // Creating the menus, in this order: the skin package, the pages, the skin texture (SetSkin).
  virtual void LoadSkin() {}
  virtual void BuildPages() {}
  // After the render area changed size (EngineOptions iViewPortWidth and iViewPortHeight).
  virtual void UpdateLayout() {}
  // The frame of render modes 2 (RefreshLists: also the server browser's clock and shout box,
  // the lobby's connected time and the playlist editor's now-playing display) and 3.
  virtual void RenderMenus(double /*DeltaTime*/, double /*TotalTime*/, bool /*RefreshLists*/) {}
  // Once per pass of the message loop, outside every GUI run: frees the controls freed during
  // the pass.
  virtual void FlushFreedControls() {}

  // The parts drawn over the game view in render mode 4, between BeginOverlay and EndOverlay.
  virtual bool LobbyVisible() { return false; }
  virtual bool IngameMenuVisible() { return false; }
  // The picture information: renders it; its top edge in pixels, nothing while it is fully
  // faded out.
  virtual std::optional<float> RenderPictureInfo(double /*DeltaTime*/, double /*TotalTime*/) {
    return std::nullopt;
  }
  // The lobby's chat overlay with its bottom-left corner at (X, Y).
  virtual void RenderChatOverlay(float /*X*/, float /*Y*/) {}
  // The lobby's connected time and root, the in-game menu's root, the dialogs' root, the log
  // window, the now-playing display.
  virtual void RenderLobby(double /*DeltaTime*/, double /*TotalTime*/) {}
  virtual void RenderIngameMenu() {}
  virtual void RenderDialogs() {}
  virtual void RenderLogWindow() {}
  virtual void RenderNowPlaying(double /*DeltaTime*/, double /*TotalTime*/) {}

  // Render-mode changes: the in-game menu hidden; the lobby's chat boxes emptied.
  virtual void HideIngameMenu() {}
  virtual void ClearLobbyChat() {}
  // The log window's visibility.
  virtual bool LogWindowVisible() { return logWindowVisible_; }
  virtual void SetLogWindowVisible(bool Visible) { logWindowVisible_ = Visible; }
  // The server browser's status line (connection errors).
  virtual void ShowConnectMessage(const std::string& /*Text*/, bool /*IsError*/) {}
  // The spectrum display the menus own; nil here.
  virtual TQorSound_Specturm* SpectrumDisplay() { return nullptr; }

  // What scripts reach: the GUI object of a page (the main menu's form, else a page's root),
  // and the main-menu page; nil here.
  virtual TDGL_Framework_GUIObject* MenuPageObject(TScriptMenuPage /*Page*/) { return nullptr; }
  virtual const TMenuManager_Base* MainMenuPage() { return nullptr; }

  // Player options page: the skin the player chose.
  std::string GetSkinName() override { return skinName_; }
  virtual void SetSkinName(const std::string& Name) { skinName_ = Name; }
  // Player options page: the text of the name field.
  virtual std::string GetPlayerName() { return playerName_; }
  virtual void SetPlayerName(const std::string& Name) { playerName_ = Name; }
  // HUD options page: the check boxes show these values, which live in EngineOptions.
  virtual void SetHudCheckBoxes(const THudCheckBoxes& /*Boxes*/) {}
  // Selects the row of the language list whose file name equals Name without regard to case.
  virtual void SelectLanguage(const std::string& Name) { languageName_ = Name; }
  virtual std::string SelectedLanguage() { return languageName_; }
  // Video options page: the gamma; Apply sets the display's ramp at once.
  virtual double GetGamma() { return gamma_; }
  virtual void SetGamma(bool /*Apply*/, double Value) { gamma_ = Value; }
  // The menu manager's skin texture ("skin1" to "skin4").
  virtual std::string GetSkin() { return menuSkin_; }
  virtual void SetSkin(const std::string& Name) { menuSkin_ = Name; }
  // After a language file was loaded: every control takes its text again.
  virtual void UpdateLanguageTexts() {}
  // After the key table was read: the input options page lists it again.
  virtual void FillKeyList() {}
  // Server browser: adds a favourite row; the rows in list order.
  virtual void AddServer(const std::string& Address, const std::string& Port,
                         const std::string& Name) {
    favorites_.push_back({Address, Port, Name});
  }
  virtual std::vector<TFavoriteServer> FavoriteServers() { return favorites_; }

  // Input (the main window routes each event by render mode). Positions are render-area pixels.
  // The menu manager's events of the menus (render mode 2).
  virtual void KeyDown(uint16_t /*Key*/, TShiftState /*Shift*/) {}
  virtual void KeyUp(uint16_t /*Key*/, TShiftState /*Shift*/) {}
  virtual void KeyPress(char /*Key*/) {}
  // A button press or release: true when a control took it.
  virtual bool MouseDown(TMouseButton /*Button*/, TShiftState /*Shift*/, int32_t /*X*/,
                         int32_t /*Y*/) {
    return false;
  }
  virtual bool MouseUp(TMouseButton /*Button*/, TShiftState /*Shift*/, int32_t /*X*/,
                       int32_t /*Y*/) {
    return false;
  }
  virtual void MouseMove(TShiftState /*Shift*/, int32_t /*X*/, int32_t /*Y*/) {}
  virtual void DblClick() {}
  // The menus' wheel: true when the dialogs root took it, else it goes to the menus root.
  virtual bool DialogsMouseWheel(TShiftState /*Shift*/, int32_t /*WheelDelta*/, int32_t /*X*/,
                                 int32_t /*Y*/) { return false; }
  virtual void MenusMouseWheel(TShiftState /*Shift*/, int32_t /*WheelDelta*/, int32_t /*X*/,
                               int32_t /*Y*/) {}
  // The input options page waits for a key to assign; CaptureKeyDown gives it one.
  virtual bool IsCapturingKey() { return false; }
  virtual void CaptureKeyDown(int32_t /*Key*/) {}
  // The cursor the menus draw, every render mode.
  virtual void SetCursorPosition(int32_t /*X*/, int32_t /*Y*/) {}
  // An Escape key in the menus. Unless the confirmation dialog is shown: the server browser,
  // else the credits, else the single-player page is closed ("Menu_Def_Close", the main menu
  // enabled again); else, when neither the options page nor the lobby is visible,
  // "Menu_Def_Warning" and the main menu's quit question toggled (ToggleQuitDialog).
  virtual void MenuEscape() {}
  // In game: an event for one root. Keys go to its focused control; the mouse results tell
  // whether a control took the event.
  virtual void DispatchKeyDown(TViewerMenuRoot /*Root*/, uint16_t /*Key*/, TShiftState /*Shift*/) {}
  virtual void DispatchKeyUp(TViewerMenuRoot /*Root*/, uint16_t /*Key*/, TShiftState /*Shift*/) {}
  virtual void DispatchKeyPress(TViewerMenuRoot /*Root*/, char /*Key*/) {}
  virtual bool DispatchMouseDown(TViewerMenuRoot /*Root*/, TMouseButton /*Button*/,
                                 TShiftState /*Shift*/, int32_t /*X*/, int32_t /*Y*/) {
    return false;
  }
  virtual bool DispatchMouseUp(TViewerMenuRoot /*Root*/, TMouseButton /*Button*/,
                               TShiftState /*Shift*/, int32_t /*X*/, int32_t /*Y*/) {
    return false;
  }
  virtual bool DispatchMouseMove(TViewerMenuRoot /*Root*/, TShiftState /*Shift*/, int32_t /*X*/,
                                 int32_t /*Y*/) {
    return false;
  }
  virtual bool DispatchMouseWheel(TViewerMenuRoot /*Root*/, TShiftState /*Shift*/,
                                  int32_t /*WheelDelta*/, int32_t /*X*/, int32_t /*Y*/) {
    return false;
  }
  // Show or hide; the result tells whether it is visible now.
  virtual bool ToggleIngameMenu() { return false; }
  virtual bool ToggleLobby() { return false; }
  virtual void HideLobby() {}

 private:
  TQorvexEngine_MultiPlayerGame* engine_ = nullptr;
  bool logWindowVisible_ = false;
  std::string skinName_ = kDefaultSkinName;
  std::string playerName_ = kDefaultPlayerName;
  std::string languageName_;
  double gamma_ = 1.0;
  std::string menuSkin_ = kDefaultMenuSkin;
  std::vector<TFavoriteServer> favorites_;
};

// Makes the main window's menus with the render window (its context current) and the host.
using TViewerMenusFactory =
    std::function<std::unique_ptr<TViewerMenus>(TOpenGLRenderWindow& Window, TEngineHost& Host)>;
// Installs the factory the main window uses; nil restores the stand-in (this base, after the
// menu-sound and game-music playlist packages were loaded).
void SetViewerMenusFactory(TViewerMenusFactory Factory);
std::unique_ptr<TViewerMenus> CreateViewerMenus(TOpenGLRenderWindow& Window, TEngineHost& Host);

}  // namespace qorvex
