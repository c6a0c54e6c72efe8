#pragma once
// TSetupConfigDialog: the first-start dialog drawn without a widget toolkit, for the viewer, which
// shows it in a plain SDL window before its own window exists (sdl_setup_config_form.h).
//
// The client area is 446 x 287 pixels, laid out as the Qt form of the server and the builder:
// the white title band with its navy line, the warning icon beside the welcome text, a sunken
// panel with the two radio buttons and their texts (the first one naming the configuration
// folder), and "Cancel" and "Ok" at the bottom right. Texts wrap at blanks (a word wider than its
// area, such as a long path, at any character) and lines beyond an area are left out.
//
// Input is fed in client coordinates: a radio button or a button acts when the left button goes
// up over the control it went down on. Escape cancels, Enter is "Ok", Up and Down check the
// first and the second choice. The choice state lives in the TSetupConfigForm it is given: "Ok"
// is enabled exactly while a choice is checked and does nothing while disabled. Paint draws the
// whole area with two font canvases (regular and bold); the canvases only measure and render
// glyphs, so no GL context is needed. Texts are Windows-1252. Main thread only.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/picture.h"
#include "platform/setup_config_form.h"

namespace qorvex {

class TFontCanvas;

struct TDialogRect {
  int Left = 0, Top = 0, Width = 0, Height = 0;
  bool Contains(int X, int Y) const { return X >= Left && X < Left + Width && Y >= Top && Y < Top + Height; }
};

// Text broken into lines no wider than Width by Measure: at blanks, and inside a word wider than
// Width at the last character that fits (at least one per line). Line breaks in Text are kept.
std::vector<std::string> WrapText(std::string_view Text, int Width,
                                  const std::function<int(std::string_view)>& Measure);

class TSetupConfigDialog {
 public:
  static constexpr int kWidth = 446;
  static constexpr int kHeight = 287;

  enum class TControl { None, MyDocuments, ApplicationFolder, Cancel, Ok };

  // The clickable rows of the radio buttons (circle and caption) and the buttons.
  static constexpr TDialogRect kMyDocumentsChoice{18, 117, 220, 18};
  static constexpr TDialogRect kApplicationFolderChoice{18, 183, 220, 18};
  static constexpr TDialogRect kCancelButton{268, 253, 80, 25};
  static constexpr TDialogRect kOkButton{356, 253, 80, 25};

  // ShownPath: the configuration folder as the user's system writes it (Windows-1252).
  TSetupConfigDialog(TSetupConfigForm& Form, std::string ShownPath);

  void MouseDown(int X, int Y);
  void MouseUp(int X, int Y);
  void KeyDown(uint16_t VirtualKey);
  // The window's close button: cancelled.
  void Close() { result_ = kFolderChoiceCancelled; }

  bool OkEnabled() const;
  // kFolderChoice* once the dialog is done; nothing while it is open.
  std::optional<uint8_t> Result() const { return result_; }
  // The text under the first choice, with the folder.
  const std::string& MyDocumentsText() const { return myDocumentsText_; }

  static TControl ControlAt(int X, int Y);
  // The client area, kWidth x kHeight, RGB.
  Picture Paint(TFontCanvas& Regular, TFontCanvas& Bold) const;

 private:
  void Act(TControl Control);

  TSetupConfigForm& form_;
  std::string myDocumentsText_;
  TControl pressed_ = TControl::None;
  std::optional<uint8_t> result_;
};

}  // namespace qorvex
