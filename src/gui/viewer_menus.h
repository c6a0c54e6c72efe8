#pragma once
// TViewerMenus: what the main window and the configuration ask of the viewer's menus, above what
// the engine asks of them (TGameHud): creating the pages, the frames of the render modes, the
// overlays, input, the log window, the options pages. The menu manager implements it; this base
// shows nothing, so the main window runs without menus (tests, tools). The settings the pages
// show live in the configuration (TViewerSettings): it hands each on after reading it
// (SetPlayerName, SetSkinName, SelectLanguage, SetGamma, SetSkin, AddServer) and takes back what the pages
// changed before it writes them (StoreSettings); the base keeps no copy.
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

#include "engine/game_hud.h"
#include "gui/viewer_settings.h"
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

  // The log window's visibility; there is none here.
  virtual bool LogWindowVisible() { return false; }
  virtual void SetLogWindowVisible(bool /*Visible*/) {}
  // The spectrum display the menus own; nil here.
  virtual TQorSound_Specturm* SpectrumDisplay() { return nullptr; }

  // What scripts reach: the GUI object of a page (the main menu's form, else a page's root),
  // and the main-menu page; nil here.
  virtual TDGL_Framework_GUIObject* MenuPageObject(TScriptMenuPage /*Page*/) { return nullptr; }
  virtual const TMenuManager_Base* MainMenuPage() { return nullptr; }

  // Player options page: the skin the player chose; here the configuration's (the running
  // main window's), else "Monkey".
  std::string GetSkinName() override;
  // The configuration's values, shown: the Player page's skin and name field, the HUD page's
  // language row (the file name Name without regard to case), the Video page's gamma (Apply
  // sets the display's ramp at once), the menus' skin texture.
  virtual void SetSkinName(const std::string& /*Name*/) {}
  virtual void SetPlayerName(const std::string& /*Name*/) {}
  virtual void SelectLanguage(const std::string& /*Name*/) {}
  virtual void SetGamma(bool /*Apply*/, double /*Value*/) {}
  virtual void SetSkin(const std::string& /*Name*/) {}
  // One favourite server of "favorites.txt", shown in the server browser.
  virtual void AddServer(const std::string& /*Address*/, const std::string& /*Port*/, const std::string& /*Name*/) {}
  // HUD options page: the check boxes show these values, which live in EngineOptions.
  virtual void SetHudCheckBoxes(const THudCheckBoxes& /*Boxes*/) {}
  // What the pages show now into Settings, before the configuration writes them; nothing here.
  virtual void StoreSettings(TViewerSettings& /*Settings*/) {}
  // After a language file was loaded: every control takes its text again.
  virtual void UpdateLanguageTexts() {}
  // After the key table was read: the input options page lists it again.
  virtual void FillKeyList() {}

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

 private:
  TQorvexEngine_MultiPlayerGame* engine_ = nullptr;
};

// Makes the main window's menus with the render window (its context current) and the host.
using TViewerMenusFactory =
    std::function<std::unique_ptr<TViewerMenus>(TOpenGLRenderWindow& Window, TEngineHost& Host)>;
// Installs the factory the main window uses; nil restores the stand-in (this base, after the
// menu-sound and game-music playlist packages were loaded).
void SetViewerMenusFactory(TViewerMenusFactory Factory);
std::unique_ptr<TViewerMenus> CreateViewerMenus(TOpenGLRenderWindow& Window, TEngineHost& Host);

}  // namespace qorvex
