#pragma once
// TViewerMenus: what the engine asks of the viewer's menus and HUD (the progress dialog, the
// picture information, the player options page). The menu manager implements it; this base does
// nothing and keeps the skin name, so the engine runs without menus (tests, tools). The engine
// holds a non-owning pointer that its owner sets; without one these steps are skipped.
// Main thread only.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/vector_math.h"
#include "engine/ingame_menus.h"

namespace qorvex {

class TGLWindowFont;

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

 private:
  std::string skinName_ = kDefaultSkinName;
};

}  // namespace qorvex
