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

class TFontCanvas;
class TSetupConfigDialog;

class TSdlSetupConfigForm : public TSetupConfigForm {
 public:
  std::optional<uint8_t> ShowModal(const std::string& configPath) override;
};

// ShowModal's window on any SDL video driver that gives windows a surface: shows Dialog until
// it is answered (a click, a key, the close button or SDL's quit event) and gives the answer;
// nothing when no window can be made or SDL's events fail. SDL video must run.
std::optional<uint8_t> RunSetupConfigWindow(TSetupConfigDialog& Dialog, TFontCanvas& Regular, TFontCanvas& Bold);

}  // namespace qorvex
