#pragma once
// TViewerMenus: what the engine asks of the viewer's menus and HUD (the progress dialog, the
// picture information, the player options page). The menu manager implements it; this base does
// nothing and keeps the skin name, so the engine runs without menus (tests, tools). The engine
// holds a non-owning pointer that its owner sets; without one these steps are skipped.
// Main thread only.
#include <cstdint>
#include <optional>
#include <string>

namespace qorvex {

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

  // Game view: the lobby's chat line (Text, Sender, Colour name); dropped here.
  virtual void AddChatLine(const std::string& /*Text*/, const std::string& /*Sender*/,
                           const std::string& /*Colour*/) {}

 private:
  std::string skinName_ = kDefaultSkinName;
};

}  // namespace qorvex
