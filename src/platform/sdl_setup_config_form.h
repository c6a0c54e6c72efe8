#pragma once
// TSdlSetupConfigForm: the viewer's first-start dialog, TSetupConfigDialog drawn into a plain SDL
// window of its own (no GL, no widget toolkit), shown modally before the viewer's window exists.
// The window is centred, of fixed size, captioned "Qorvex Image Viewer"; closing it cancels.
//
// Nothing is shown, and ShowModal gives nothing, where a message box could not be shown either
// (message_box.h: SDL video not running, or a driver without a display) or no font face is found
// for the texts. Main thread only.
#include "platform/setup_config_form.h"

namespace qorvex {

class TSdlSetupConfigForm : public TSetupConfigForm {
 public:
  std::optional<uint8_t> ShowModal(const std::string& configPath) override;
};

}  // namespace qorvex
