// A viewer configuration over a temporary configuration folder (and an empty languages folder,
// and an empty per-user configuration home for the unique ID),
// with the process-wide values it writes saved and put back, and the engine options at their
// program-start values.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "engine/engine_player.h"
#include "gui/viewer_menus.h"
#include "support/engine_singletons.h"
#include "support/scoped_environment.h"
#include "support/scoped_values.h"
#include "support/temp_dir.h"
#include "viewer/viewer_config.h"

namespace qorvex::test {

// Menus that keep the last value the configuration handed each setting to and, before a save,
// hand back what Changes writes (a player's edits on the pages).
class SettingsMenus : public TViewerMenus {
 public:
  void SetPlayerName(const std::string& Name) override { PlayerName = Name; }
  void SetSkinName(const std::string& Name) override { SkinName = Name; }
  void SelectLanguage(const std::string& Name) override { Language = Name; }
  void SetGamma(bool Apply, double Value) override { Gamma = {Apply, Value}; }
  void SetSkin(const std::string& Name) override { MenuSkin = Name; }
  void StoreSettings(TViewerSettings& Settings) override {
    if (Changes) Changes(Settings);
  }

  std::optional<std::string> PlayerName, SkinName, Language, MenuSkin;
  // Apply and the value.
  std::optional<std::pair<bool, double>> Gamma;
  std::function<void(TViewerSettings&)> Changes;
};

class ViewerConfigFixture {
 public:
  explicit ViewerConfigFixture(TOpenGLRenderWindow* RenderWindow = nullptr);

  std::filesystem::path File(std::string_view Name) const { return config_.path() / Name; }
  // The per-user configuration home ($XDG_CONFIG_HOME).
  const std::filesystem::path& UserConfiguration() const { return userConfiguration_.path(); }
  void Write(std::string_view Name, std::string_view Text) const;
  std::string Read(std::string_view Name) const;

  // The folders and values come back before the engine goes.
  ScopedValues Saved;
  EngineSingletons Singletons;
  SettingsMenus Menus;
  TQorvexEngine_Player Engine;
  viewer::TViewerConfig Config;

 private:
  TempDir config_;
  TempDir languages_;
  TempDir userConfiguration_;
  ScopedEnvironment environment_;
};

}  // namespace qorvex::test
