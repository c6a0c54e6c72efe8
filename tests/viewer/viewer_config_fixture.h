// A viewer configuration over a temporary configuration folder (and an empty languages folder),
// with the process-wide values it writes saved and put back, and the engine options at their
// program-start values.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "engine/engine_player.h"
#include "gui/viewer_menus.h"
#include "support/engine_singletons.h"
#include "support/scoped_values.h"
#include "support/temp_dir.h"
#include "viewer/viewer_config.h"

namespace qorvex::test {

class ViewerConfigFixture {
 public:
  explicit ViewerConfigFixture(TOpenGLRenderWindow* RenderWindow = nullptr);

  std::filesystem::path File(std::string_view Name) const { return config_.path() / Name; }
  void Write(std::string_view Name, std::string_view Text) const;
  std::string Read(std::string_view Name) const;

  // The folders and values come back before the engine goes.
  ScopedValues Saved;
  EngineSingletons Singletons;
  TViewerMenus Menus;
  TQorvexEngine_Player Engine;
  viewer::TViewerConfig Config;

 private:
  TempDir config_;
  TempDir languages_;
};

}  // namespace qorvex::test
