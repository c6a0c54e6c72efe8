#pragma once
// TGameHud: the engine's view of the HUD, all that the game layer asks of the viewer's menus:
// the progress dialog of a map load, the picture information's text, the log window's and the
// chat's lines, the debug window, the 2D overlay and its cursor, the menu font, the player's
// skin name and the level's in-game menu list. The menus implement it; every routine has a
// default that shows nothing, so the engine runs without menus (tests, tools). The engine holds
// a non-owning pointer that its owner sets (TQorvexEngine_Game::SetMenus). Main thread only.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/vector_math.h"
#include "engine/ingame_menus.h"

namespace qorvex {

class TGLWindowFont;

// The log window's line as written without menus: "[hh:nn:ss] " + Text on standard error.
void WriteLogLine(const std::string& Text);

// A row of the debug window's list view: a caption, two columns and an optional colour.
struct TDebugRow {
  std::string Caption;
  std::string First;
  std::string Second;
  std::optional<TVec4f> Colour;
  bool operator==(const TDebugRow&) const = default;
};

class TGameHud {
 public:
  static constexpr char kDefaultSkinName[] = "Monkey";

  TGameHud() = default;
  virtual ~TGameHud() = default;
  TGameHud(const TGameHud&) = delete;
  TGameHud& operator=(const TGameHud&) = delete;

  // Progress dialog: shows it with Caption and Percent; true when either of them changed.
  virtual bool SetProgress(const std::string& /*Caption*/, int32_t /*Percent*/) { return false; }
  virtual void SetProgressCaption(const std::string& /*Caption*/) {}
  virtual void HideProgress() {}
  // Picture information: the comment of the picture in view, or none.
  virtual void SetText(const std::optional<std::string>& /*Text*/) {}
  // Player options page: the skin (model package name without ".qMd") the player chose.
  virtual std::string GetSkinName() { return kDefaultSkinName; }
  // The lobby's chat line (Text, Sender, Colour name); dropped here.
  virtual void AddChatLine(const std::string& /*Text*/, const std::string& /*Sender*/,
                           const std::string& /*Colour*/) {}
  // The log window's line; here WriteLogLine.
  virtual void AddLog(const std::string& Text, const std::string& /*Colour*/) {
    WriteLogLine(Text);
  }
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
};

}  // namespace qorvex
