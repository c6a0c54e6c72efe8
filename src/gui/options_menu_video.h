#pragma once
// TMenuManager_OptionsMenu_Video: the Video page of the options window: the display-mode list,
// "Full screen" and Apply, the gamma bar and the field-of-view bar. The options window refreshes
// its field of view when it opens and when the Video tab is chosen.
//
// Display modes are never switched while the viewer runs: Apply stores the window options, which
// the next start applies; only a windowed choice made in a window resizes the window at once.
//
// Gamma: the page saves the display's ramp when it is made and puts it back when it is freed,
// so the display leaves the program as it was found; nothing is put back when the ramp could
// not be read. A gamma is 0.1 to 3.0; any other value is brought into that range, and one that
// is not a number counts as 1.0.
//
// The page reaches the window options, the window, the host, the confirm dialog and the log
// through Manager; without them those steps are skipped.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "gui/menus_main_window.h"
#include "gui/options_menu_page.h"
#include "platform/display_gamma.h"
#include "platform/opengl_render_window.h"

namespace qorvex {

class TMenuManager_OptionsMenu_Video : public TMenuManager_OptionsMenuPage {
 public:
  static constexpr double kMinGamma = 0.1;
  static constexpr double kMaxGamma = 3.0;
  static constexpr double kMinFieldOfView = 30;
  // The smallest mode listed.
  static constexpr int32_t kMinWidth = 800;
  static constexpr int32_t kMinHeight = 600;
  static constexpr int32_t kMinBitsPerPixel = 16;

  // Calls the callback for each display mode (Data passed on) until it returns false.
  using TModeSource = std::function<void(const TOpenGLRenderWindow::TDisplayModeCallback& Callback, void* Data)>;

  // Saves the display's ramp and copies it to the working ramp.
  explicit TMenuManager_OptionsMenu_Video(const TMenuManager_Base* Owner);
  // Puts the saved ramp back.
  ~TMenuManager_OptionsMenu_Video() override;

  // The controls, the mode list (FillModeList) and RefreshFieldOfView.
  void BuildPage() override;
  // The rows of ModeSource's modes of at least 800 x 600 and 16 bits (duplicates kept), the row
  // equal to the stored window options selected (the last such), "Full screen" from them.
  void FillModeList();
  virtual void RefreshFieldOfView();
  // Bar position + 0.1 within 0.1..3.0.
  double GetGamma() const;
  // The bar to Value (see the header comment) with its caption; Apply: the ramp and its log line.
  void SetGamma(bool Apply, double Value);

  // The mode of a row: width before the caption's first "x" (800 when not a number), height after
  // it (600), bits sub-item 0 (32), refresh rate sub-item 1 up to its first space (60); a side
  // outside 1..kMaxWindowSide gives 800 x 600, as the configuration reads it. Windowed.
  static TWindowOptions ModeOfRow(const TDGL_Framework_ListItem& Row);

  // Handlers: Apply clicked, a mode row chosen or "Full screen" clicked (Apply enabled), the gamma
  // bar and the field-of-view bar changed.
  void ApplyClick(TObject* Sender);
  void ModeChanged(TObject* Sender);
  void GammaChanged();
  void FieldOfViewChanged();

  // Where the modes come from; the render window's EnumDisplayModes when empty.
  TModeSource ModeSource;

  // Children of the page root, which the GUI tree owns; nil before BuildPage.
  TDGL_Framework_Label* ResolutionLabel = nullptr;
  TDGL_Framework_ListView* ModeList = nullptr;
  TDGL_Framework_CheckBox* FullScreenBox = nullptr;
  TDGL_Framework_Button* ApplyButton = nullptr;
  TDGL_Framework_Label* GammaLabel = nullptr;
  TDGL_Framework_ScrollBar* GammaBar = nullptr;
  TDGL_Framework_Label* FieldOfViewLabel = nullptr;
  TDGL_Framework_ScrollBar* FieldOfViewBar = nullptr;

  // The display's ramp as found (none when it could not be read) and the ramp the page sets.
  std::optional<TGammaRamp> SavedRamp;
  TGammaRamp WorkingRamp;

 private:
  // The gamma bar's caption from its position.
  void ShowGamma();
  // The working ramp of Gamma made the display's; logged when that worked.
  void ApplyGamma(double Gamma);
  // The confirm dialog's Ok after a change that waits for the next start.
  void RestartMessageClosed();
};

}  // namespace qorvex
