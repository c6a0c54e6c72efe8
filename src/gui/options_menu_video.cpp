/*
 * Lets the user pick a display mode, a gamma and a field of view. Mode rows are built as text from
 * the enumerated modes, and Apply parses the selected row's text back into window options, so the
 * row format and ModeOfRow must change together. Both bars start at zero, so a fixed minimum is
 * added when reading a position and subtracted when setting one. Gamma and field of view take
 * effect while their bar moves; a mode waits for Apply. The constructor captures the display's
 * gamma ramp before the page changes it, and the destructor writes that copy back.
 */
#include "gui/options_menu_video.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/engine_options.h"
#include "core/integer_text.h"
#include "core/language_texts.h"
#include "engine/engine_host.h"
#include "gui/fixed_text.h"
#include "gui/menu_confirm_dialog.h"
#include "gui/menu_dialog_support.h"
#include "gui/menu_manager.h"
#include "gui/menus_main_window.h"
#include "gui/options_menu.h"
#include "gui/text_align.h"
#include "platform/display_modes.h"
#include "sound/default_playlists.h"

namespace qorvex {
namespace {

// Bar positions are offsets from the minimum: 0..2.9 stands for gamma 0.1..3.0, and 0..70 below
// for a field of view of 30..100. Changing a minimum or maximum in the class means changing these
// too.
constexpr float kGammaMax = 2.9f;
constexpr float kGammaStep = 0.1f;
constexpr float kFieldOfViewMax = 70;
constexpr float kFieldOfViewStep = 5;
constexpr double kDefaultGamma = 1.0;
constexpr int32_t kBitsColumn = 0;
constexpr int32_t kRefreshColumn = 1;

using TPage = TMenuManager_OptionsMenu_Video;

// The main window's SDL window; nil without one.
SDL_Window* DisplayWindow() {
  TOpenGLRenderWindow* Window = TQorvexMenuManager::RenderWindow();
  return Window != nullptr ? Window->Handle() : nullptr;
}

// Within 0.1..3.0; NaN counts as 1.0.
double UsableGamma(double Value) {
  // NaN needs its own test because std::clamp compares with <, which is false for NaN, and would
  // hand it back unchanged.
  return std::isnan(Value) ? kDefaultGamma : std::clamp(Value, TPage::kMinGamma, TPage::kMaxGamma);
}

// Carries the page and the stored options through the callback's void* argument. It lives on
// FillModeList's stack and owns neither pointer, so it is valid only during the enumeration.
struct TModeFill {
  TPage* Page;
  const TWindowOptions* Stored;
};

}  // namespace

TMenuManager_OptionsMenu_Video::TMenuManager_OptionsMenu_Video(const TMenuManager_Base* Owner)
    : TMenuManager_OptionsMenuPage(Owner) {
  TGammaRamp Found;
  // SavedRamp stays empty when the read fails; the destructor relies on that to tell whether there
  // is a ramp to restore.
  if (ReadDisplayGammaRamp(DisplayWindow(), Found)) SavedRamp = Found;
  WorkingRamp = Found;
}

TMenuManager_OptionsMenu_Video::~TMenuManager_OptionsMenu_Video() {
  if (SavedRamp) WriteDisplayGammaRamp(DisplayWindow(), *SavedRamp);
}

void TMenuManager_OptionsMenu_Video::BuildPage() {
  if (PageRoot == nullptr) return;
  TDGL_Framework_GUIObject& Page = *PageRoot;
  ResolutionLabel = CreateLabel(Qor_Text_Menu_Options_Video_Resolution, Page, 10, 10, 100, 20,
                                &Qor_Text_Menu_Options_Video_Resolution, false);
  ModeList = CreateListView(Page, 10, 35, 285, 200);
  AddListColumn(*ModeList, Qor_Text_Menu_Options_Video_Res_Resolution, 100, &Qor_Text_Menu_Options_Video_Res_Resolution,
                kAlignLeft);
  AddListColumn(*ModeList, Qor_Text_Menu_Options_Video_Res_ColorBits, 70, &Qor_Text_Menu_Options_Video_Res_ColorBits,
                kAlignCentre);
  AddListColumn(*ModeList, Qor_Text_Menu_Options_Video_Res_RefreshRate, 90,
                &Qor_Text_Menu_Options_Video_Res_RefreshRate, kAlignCentre);
  ModeList->OnSelChanged = [this](TObject* Sender) { ModeChanged(Sender); };
  FullScreenBox = CreateCheckBox(Qor_Text_Menu_Options_Video_Fullscreen, Page, 10, 245, 120, 20,
                                 &Qor_Text_Menu_Options_Video_Fullscreen);
  FullScreenBox->OnClick = [this](TObject* Sender) { ModeChanged(Sender); };
  ApplyButton = CreateButton(Qor_Text_Menu_Options_Video_Apply, Page, 135, 245, 160, 20,
                             &Qor_Text_Menu_Options_Video_Apply);
  // Nothing to apply yet; ModeChanged enables the button and ApplyClick disables it again.
  ApplyButton->ButtonEnabled = false;
  ApplyButton->OnClick = [this](TObject* Sender) { ApplyClick(Sender); };

  GammaLabel = CreateLabel(Qor_Text_Menu_Options_Video_Gamma, Page, 320, 10, 100, 20, &Qor_Text_Menu_Options_Video_Gamma,
                           false);
  GammaBar = CreateScrollBar("", Page, 320, 35, 250, 18, false, nullptr);
  GammaBar->Max = kGammaMax;
  GammaBar->Step = kGammaStep;
  // Gamma 1.0 is position 0.9. Only the bar and its caption are set here; the display's ramp is
  // left as it is.
  GammaBar->Position = static_cast<float>(kDefaultGamma - kMinGamma);
  ShowGamma();
  GammaBar->OnChange = [this] { GammaChanged(); };
  FieldOfViewLabel = CreateLabel(Qor_Text_Menu_Options_Video_FieldOfView, Page, 320, 70, 100, 20,
                                 &Qor_Text_Menu_Options_Video_FieldOfView, false);
  FieldOfViewBar = CreateScrollBar("", Page, 320, 95, 250, 18, false, nullptr);
  FieldOfViewBar->Max = kFieldOfViewMax;
  FieldOfViewBar->Step = kFieldOfViewStep;
  FieldOfViewBar->Position = static_cast<float>(TViewerSettings::kDefaultFieldOfView - kMinFieldOfView);
  FieldOfViewBar->Thumb->SetCaption(FixedText(TViewerSettings::kDefaultFieldOfView, 0));
  FieldOfViewBar->OnChange = [this] { FieldOfViewChanged(); };

  // Runs last because it fills ModeList and sets FullScreenBox, so both must exist by now.
  FillModeList();
  RefreshFieldOfView();
}

void TMenuManager_OptionsMenu_Video::FillModeList() {
  if (ModeList == nullptr) return;
  ModeList->ClearItems();
  TMenusMainWindow* Main = Manager != nullptr ? Manager->MainWindow() : nullptr;
  // Without a main window nothing is stored: no row is selected.
  const TWindowOptions NoneStored{false, -1, -1, -1, -1};
  // The -1 fields of NoneStored fail the >= 0 tests in the callback, so no mode can match them.
  TModeFill Fill{this, Main != nullptr ? &Main->Config().WindowOptions : &NoneStored};
  const TOpenGLRenderWindow::TDisplayModeCallback AddMode = [](void* Data, int32_t Width, int32_t Height,
                                                               int32_t Frequency, int32_t BitsPerPixel) {
    const auto& [Page, Stored] = *static_cast<TModeFill*>(Data);
    // Returning true skips this mode and goes on with the next; false would end the enumeration.
    if (BitsPerPixel < kMinBitsPerPixel || Width < kMinWidth || Height < kMinHeight) return true;
    TDGL_Framework_ListView& List = *Page->ModeList;
    Page->AddListItem(List, std::to_string(Width) + "x" + std::to_string(Height),
                      {std::to_string(BitsPerPixel), std::to_string(Frequency) + " Hz"}, {}, nullptr);
    if (Stored->WindowWidth >= 0 && Stored->WindowHeight >= 0 && Stored->BPP >= 0 && Stored->RefreshRate >= 0 &&
        Stored->WindowWidth == Width && Stored->WindowHeight == Height && SameDisplayDepth(Stored->BPP, BitsPerPixel) &&
        Stored->RefreshRate == Frequency) {
      // The row just added is the last one. A later duplicate match overwrites the index, which is
      // why the last match wins.
      List.ItemIndex = List.GetItemCount() - 1;
    }
    return true;
  };
  // A supplied source takes precedence over the window. With neither, the list stays empty, and
  // the box below is still set.
  if (ModeSource) {
    ModeSource(AddMode, &Fill);
  } else if (TOpenGLRenderWindow* Window = TQorvexMenuManager::RenderWindow()) {
    Window->EnumDisplayModes(AddMode, &Fill);
  }
  FullScreenBox->SetChecked(Fill.Stored->UseFullScreen);
}

TWindowOptions TMenuManager_OptionsMenu_Video::ModeOfRow(const TDGL_Framework_ListItem& Row) {
  const TWindowOptions Defaults;
  TWindowOptions Mode;
  const std::string& Caption = Row.Caption;
  const size_t Cross = Caption.find('x');
  // "1024x768" splits into "1024" and "768". Without an "x" the width text is empty and takes its
  // default, while the whole caption is tried as the height.
  const std::string Width = Cross == std::string::npos ? std::string() : Caption.substr(0, Cross);
  const std::string Height = Cross == std::string::npos ? Caption : Caption.substr(Cross + 1);
  Mode.WindowWidth = StrToIntDef(Width, Defaults.WindowWidth);
  Mode.WindowHeight = StrToIntDef(Height, Defaults.WindowHeight);
  // A script may rewrite the row; the window would get a frame buffer of that size.
  if (!TViewerSettings::ValidWindowSide(Mode.WindowWidth) ||
      !TViewerSettings::ValidWindowSide(Mode.WindowHeight)) {
    // Both sides are replaced even if only one is out of range, so a default is never paired with
    // an unrelated side.
    Mode.WindowWidth = Defaults.WindowWidth;
    Mode.WindowHeight = Defaults.WindowHeight;
  }
  Mode.BPP = StrToIntDef(Row.SubItems.TextOrEmpty(kBitsColumn), Defaults.BPP);
  const std::string Rate = Row.SubItems.TextOrEmpty(kRefreshColumn);
  // "60 Hz" is cut to "60". Without a space, find gives npos and substr keeps the whole text.
  Mode.RefreshRate = StrToIntDef(Rate.substr(0, Rate.find(' ')), Defaults.RefreshRate);
  return Mode;
}

void TMenuManager_OptionsMenu_Video::ModeChanged(TObject*) { ApplyButton->ButtonEnabled = true; }

void TMenuManager_OptionsMenu_Video::ApplyClick(TObject*) {
  const TDGL_Framework_ListItem* Row = ModeList->GetItem(ModeList->ItemIndex);
  // With no row selected nothing is stored, no sound plays and the button stays enabled.
  if (Row == nullptr) return;
  TWindowOptions Mode = ModeOfRow(*Row);
  // ModeOfRow always yields a windowed mode, so the full-screen choice has to be added before the
  // options are stored.
  Mode.UseFullScreen = FullScreenBox->Checked;
  TMenusMainWindow* Main = Manager != nullptr ? Manager->MainWindow() : nullptr;
  bool RunsFullScreen = false;
  if (Main != nullptr) {
    Main->Config().WindowOptions = Mode;
    // The stored choice was just overwritten: whether the display mode was set tells it.
    RunsFullScreen = Main->Config().DisplayModeChanged;
  }
  PlayMenuSound(default_playlists::kDefWarning);
  ApplyButton->ButtonEnabled = false;
  // Entering, leaving or staying in full screen all wait for a restart; only windowed to windowed
  // goes on to the resize below.
  if (Mode.UseFullScreen || RunsFullScreen) {
    if (Manager == nullptr) return;
    // The menus and the options form stay disabled while the message is open; RestartMessageClosed
    // enables the same two again, so keep both places in step.
    Manager->MenusRoot->Enabled = false;
    if (Manager->OptionsMenu->Form != nullptr) Manager->OptionsMenu->Form->Enabled = false;
    Manager->ConfirmDialog->ShowMessage(Qor_Text_Menu_Options_Video_ApplyAfterRestartMsg,
                                        [this](TObject*) { RestartMessageClosed(); });
    return;
  }
  if (Main == nullptr) return;
  Main->GLRender().SetClientSize(Mode.WindowWidth, Mode.WindowHeight);
  // Centred after the resize, so that the new size is the one being centred.
  Main->CenterOnWorkArea();
}

void TMenuManager_OptionsMenu_Video::RestartMessageClosed() {
  PlayMenuSound(default_playlists::kDefClose);
  // Manager needs no test here: ApplyClick installs this handler only after finding it non-null.
  Manager->MenusRoot->Enabled = true;
  if (Manager->OptionsMenu->Form != nullptr) Manager->OptionsMenu->Form->Enabled = true;
}

double TMenuManager_OptionsMenu_Video::GetGamma() const {
  if (GammaBar == nullptr) return kDefaultGamma;
  // The single-precision position to the fourth decimal: position 0.9 stores gamma 1.0, not
  // 1.00000001.
  return UsableGamma(std::round(static_cast<double>(GammaBar->Position) * 1e4) / 1e4 + kMinGamma);
}

void TMenuManager_OptionsMenu_Video::ShowGamma() { GammaBar->Thumb->SetCaption(FixedText(GetGamma(), 1, 2)); }

void TMenuManager_OptionsMenu_Video::GammaChanged() {
  ShowGamma();
  ApplyGamma(GetGamma());
}

void TMenuManager_OptionsMenu_Video::ApplyGamma(double Gamma) {
  // The working ramp takes the new gamma even when the display refuses it.
  WorkingRamp = GammaRamp(Gamma);
  // Without a ramp on this display nothing changed: no line.
  if (!WriteDisplayGammaRamp(DisplayWindow(), WorkingRamp)) return;
  if (Manager != nullptr) Manager->AddLog("Changed gamma to " + FixedText(Gamma, 1), "");
}

// A Value of 5 becomes 3.0 and puts the bar at 2.9. Without a bar, before BuildPage, the gamma can
// still be applied; with Apply false only the bar and caption move.
void TMenuManager_OptionsMenu_Video::SetGamma(bool Apply, double Value) {
  const double Gamma = UsableGamma(Value);
  if (GammaBar != nullptr) {
    GammaBar->Position = static_cast<float>(Gamma - kMinGamma);
    ShowGamma();
  }
  if (Apply) ApplyGamma(Gamma);
}

void TMenuManager_OptionsMenu_Video::FieldOfViewChanged() {
  const double FieldOfView = static_cast<double>(FieldOfViewBar->Position) + kMinFieldOfView;
  FieldOfViewBar->Thumb->SetCaption(FixedText(FieldOfView, 0));
  // The setting is stored even without a manager; the host is told separately so that the running
  // view follows. Position 30 gives 60.
  EngineOptions.dFieldOfView = FieldOfView;
  if (Manager != nullptr) Manager->Host().SetFieldOfView(FieldOfView);
}

// The reverse of FieldOfViewChanged: it brings the bar and caption in line with the setting, which
// may have changed elsewhere, and writes nothing back.
void TMenuManager_OptionsMenu_Video::RefreshFieldOfView() {
  if (FieldOfViewBar == nullptr) return;
  FieldOfViewBar->Position = static_cast<float>(EngineOptions.dFieldOfView - kMinFieldOfView);
  FieldOfViewBar->Thumb->SetCaption(FixedText(EngineOptions.dFieldOfView, 0));
}

}  // namespace qorvex
