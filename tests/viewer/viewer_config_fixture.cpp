/*
 * Swaps the process-wide folders and engine options for temporary ones while a test runs, and
 * reads or writes the settings files inside the temporary configuration folder.
 */
#include "viewer_config_fixture.h"

#include "core/engine_options.h"
#include "core/folders.h"
#include "engine/key_assignment.h"
#include "platform/disk_path.h"
#include "sound/sound_settings.h"
#include "sound/volume_groups.h"

namespace qorvex::test {

ViewerConfigFixture::ViewerConfigFixture(TOpenGLRenderWindow* RenderWindow)
    : Config(Menus, Engine, RenderWindow) {
  // Saving has to precede the assignments below, or the temporary values would be the ones put
  // back.
  Saved.Save(ConfigFolder, LanguagesFolder, EngineOptions, VolumeGroups, KeyAssignment,
             SoundHardwareSettings);
  ConfigFolder = SystemPath(config_.path()) + "\\";
  LanguagesFolder = SystemPath(languages_.path()) + "\\";
  EngineOptions = TEngineOptions{};
  environment_.Set("XDG_CONFIG_HOME", userConfiguration_.path().string());
}

void ViewerConfigFixture::Write(std::string_view Name, std::string_view Text) const {
  WriteFileBytes(File(Name), Text);
}

std::string ViewerConfigFixture::Read(std::string_view Name) const {
  return ReadFileBytes(File(Name));
}

}  // namespace qorvex::test
