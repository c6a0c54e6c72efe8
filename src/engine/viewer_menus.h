#pragma once
// TViewerMenus: what the engine and the configuration ask of the viewer's menus and HUD (the
// progress dialog, the picture information, the options pages, the favourite servers). The menu
// manager implements it; this base shows nothing and keeps each setting in memory, so the engine
// runs without menus (tests, tools) and a configuration loaded and saved again keeps its values.
// The engine holds a non-owning pointer that its owner sets; without one these steps are
// skipped. Main thread only.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/vector_math.h"
#include "engine/ingame_menus.h"
#include "platform/virtual_keys.h"

namespace qorvex {

class TGLWindowFont;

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

// A row of the debug window's list view: a caption, two columns and an optional colour.
struct TDebugRow {
  std::string Caption;
  std::string First;
  std::string Second;
  std::optional<TVec4f> Colour;
  bool operator==(const TDebugRow&) const = default;
};

class TViewerMenus {
 public:
  static constexpr char kDefaultSkinName[] = "Monkey";
  static constexpr char kDefaultPlayerName[] = "QvxGamer";
  static constexpr char kDefaultMenuSkin[] = "skin1";

  TViewerMenus() = default;
  virtual ~TViewerMenus() = default;
  TViewerMenus(const TViewerMenus&) = delete;
  TViewerMenus& operator=(const TViewerMenus&) = delete;

  // Progress dialog: shows it with Caption and Percent; true when either of them changed.
  virtual bool SetProgress(const std::string& /*Caption*/, int32_t /*Percent*/) { return false; }
  virtual void SetProgressCaption(const std::string& /*Caption*/) {}
  virtual void HideProgress() {}
  // Picture information: the comment of the picture in view, or none.
  virtual void SetText(const std::optional<std::string>& /*Text*/) {}
  // Player options page: the skin (model package name without ".qMd") the player chose.
  virtual std::string GetSkinName() { return skinName_; }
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

  // Game view. The lobby's chat line (Text, Sender, Colour name); dropped here.
  virtual void AddChatLine(const std::string& /*Text*/, const std::string& /*Sender*/,
                           const std::string& /*Colour*/) {}
  // The log window's line; here "[hh:nn:ss] " + Text on standard error.
  virtual void AddLog(const std::string& Text, const std::string& Colour);
  // The list of the level's in-game menus, owned by the caller; here an empty one.
  virtual std::unique_ptr<TIngameMenus> CreateIngameMenuList() {
    return std::make_unique<TIngameMenus>();
  }
  // 2D drawing over the game view between the two calls.
  virtual void BeginOverlay(double /*DeltaTime*/, double /*TotalTime*/) {}
  virtual void EndOverlay() {}
  // The mouse cursor at (X, Y) in the current 2D area (an in-game menu's pixels).
  virtual void DrawCursor(int32_t /*X*/, int32_t /*Y*/) {}
  // The main menu page's text font; nil until the menus exist.
  virtual TGLWindowFont* MenuTextFont() { return nullptr; }
  // The debug window's list view and its drawing (made visible, rendered, hidden again).
  std::vector<TDebugRow> DebugRows;
  virtual void RenderDebugWindow() {}

  // Input (the main window routes each event by render mode). Positions are render-area pixels.
  // The menu manager's events of the menus (render mode 2).
  virtual void KeyDown(uint16_t /*Key*/, TShiftState /*Shift*/) {}
  virtual void KeyUp(uint16_t /*Key*/, TShiftState /*Shift*/) {}
  virtual void KeyPress(char /*Key*/) {}
  virtual void MouseDown(TMouseButton /*Button*/, TShiftState /*Shift*/, int32_t /*X*/,
                         int32_t /*Y*/) {}
  virtual void MouseUp(TMouseButton /*Button*/, TShiftState /*Shift*/, int32_t /*X*/,
                       int32_t /*Y*/) {}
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
  // In game: an event for one root; true when a control took it.
  virtual bool DispatchKeyDown(TViewerMenuRoot /*Root*/, uint16_t /*Key*/, TShiftState /*Shift*/) {
    return false;
  }
  virtual bool DispatchKeyUp(TViewerMenuRoot /*Root*/, uint16_t /*Key*/, TShiftState /*Shift*/) {
    return false;
  }
  virtual bool DispatchKeyPress(TViewerMenuRoot /*Root*/, char /*Key*/) { return false; }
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
  virtual bool IsIngameMenuVisible() { return false; }
  virtual bool IsLobbyVisible() { return false; }
  // Show or hide; the result tells whether it is visible now.
  virtual bool ToggleIngameMenu() { return false; }
  virtual bool ToggleLobby() { return false; }
  virtual void HideLobby() {}
  virtual void ToggleLogWindow() {}

 private:
  std::string skinName_ = kDefaultSkinName;
  std::string playerName_ = kDefaultPlayerName;
  std::string languageName_;
  double gamma_ = 1.0;
  std::string menuSkin_ = kDefaultMenuSkin;
  std::vector<TFavoriteServer> favorites_;
};

}  // namespace qorvex
