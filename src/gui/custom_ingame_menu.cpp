/*
 * Runs a menu's three scripts around a GUI tree that they fill and this class owns. After
 * LoadFromStream has set the names and sizes, DoCreate lets a script build the controls, Render
 * draws them and the dispatch methods pass mouse input to the root. State travels in two steps:
 * SetMenuState raises a request, while ChangeMenuState stores the values and runs the script. A
 * script may bring about Detach in the middle of Render, so the root is tested again after it.
 */
#include "gui/custom_ingame_menu.h"

#include <epoxy/gl.h>

#include "core/script_event.h"
#include "core/stream_reader.h"
#include "gui/gui_drawn_state.h"
#include "gui/list_view.h"
#include "sound/spectrum_display.h"

namespace qorvex {

namespace {

// Reads an int32 field when four bytes are left; otherwise the field keeps its value.
bool ReadField(TStreamReader& Reader, int32_t& Field) {
  if (Reader.BytesLeft() < 4) return false;
  Field = Reader.ReadInt32();
  return true;
}

// TextureName on Control and below; Depth counts the levels below the menu's root.
void SetSkinBelow(TDGL_Framework_GUIObject& Control, const std::string& Name, int Depth) {
  Control.TextureName = Name;
  if (auto* ListView = dynamic_cast<TDGL_Framework_ListView*>(&Control)) {
    if (ListView->CellQuad != nullptr) ListView->CellQuad->TextureName = Name;
  }
  // Stops the recursion at the depth limit: a control at kMaxGuiDepth still gets the name, its
  // children do not.
  if (Depth >= kMaxGuiDepth) return;
  for (int Index = 0; Index < Control.Children.Count(); ++Index) {
    if (TDGL_Framework_GUIObject* Child = Control.Children.GetItem(Index)) SetSkinBelow(*Child, Name, Depth + 1);
  }
}

// Puts the spectrum display's quad size and flags back however its Render ends.
class TSpectrumPlacement {
 public:
  explicit TSpectrumPlacement(TQorSound_Specturm& Display)
      : display_(Display), width_(Display.QuadWidth), height_(Display.QuadHeight) {}
  ~TSpectrumPlacement() {
    // Both flags are set to true rather than to saved values; just the quad size is remembered
    // from before.
    display_.OwnProjection = true;
    display_.UseScreenSize = true;
    display_.QuadWidth = width_;
    display_.QuadHeight = height_;
  }
  TSpectrumPlacement(const TSpectrumPlacement&) = delete;
  TSpectrumPlacement& operator=(const TSpectrumPlacement&) = delete;

 private:
  TQorSound_Specturm& display_;
  float width_;
  float height_;
};

}  // namespace

TQorvex_CustomIngameMenu::TQorvex_CustomIngameMenu(const TMenuManager_Base* Owner, TQorSound_Specturm* Spectrum)
    : TMenuManager_Base(Owner),
      menuRoot_(NewGuiObject<TDGL_Framework_GUIRootComponent>()),
      spectrum_(Spectrum) {
  // The root keeps this size: LoadFromStream changes width_ and height_ but not the root.
  menuRoot_->Width = kDefaultSide;
  menuRoot_->Height = kDefaultSide;
  Root = menuRoot_.get();
}

TQorvex_CustomIngameMenu::~TQorvex_CustomIngameMenu() = default;

void TQorvex_CustomIngameMenu::LoadFromStream(TStreamReader& Reader) {
  int32_t Version = 0;
  if (!ReadField(Reader, Version)) return;
  if (Version != kRecordVersion1 && Version != kRecordVersion2) return;
  // Reading stops at the first field that does not fit. On a new menu, a record of 10 bytes gives
  // the version and the ID, then has 2 bytes left, so width and height stay 512 and the script
  // names stay empty.
  if (!ReadField(Reader, menuID_) || !ReadField(Reader, width_) || !ReadField(Reader, height_)) return;
  CreateScript = Reader.ReadString();
  RenderScript = Reader.ReadString();
  StateChangeScript = Reader.ReadString();
  // Four singles take 16 bytes; with fewer left the colour keeps its old value whole instead of
  // being half read.
  if (Version != kRecordVersion2 || Reader.BytesLeft() < 16) return;
  backgroundColor_.x = Reader.ReadSingle();
  backgroundColor_.y = Reader.ReadSingle();
  backgroundColor_.z = Reader.ReadSingle();
  backgroundColor_.w = Reader.ReadSingle();
}

void TQorvex_CustomIngameMenu::DoCreate() {
  const TGuiRunScope Running;
  RunScriptEvent(this, CreateScript);
}

void TQorvex_CustomIngameMenu::Render(double DeltaTime, double TotalTime) {
  const TGuiRunScope Running;
  // Runs before the drawing, so what it changes in the controls shows in the same frame.
  RunScriptEvent(this, RenderScript);
  RenderSpectrum();
  // Set after the script and the spectrum display, so GL state that either leaves behind does not
  // reach the controls.
  glDisable(GL_LIGHTING);
  glDisable(GL_CULL_FACE);
  glDisable(GL_TEXTURE_2D);
  glDisable(GL_DEPTH_TEST);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  // The Render script may have cleared the list: then the root is gone already.
  if (menuRoot_ != nullptr) menuRoot_->Render(DeltaTime, TotalTime);
  glEnable(GL_CULL_FACE);
  glEnable(GL_TEXTURE_2D);
  glEnable(GL_DEPTH_TEST);
}

bool TQorvex_CustomIngameMenu::AppendDrawnState(double TotalTime, std::string& State) const {
  // A Render script counts as an event in every frame even when it names nothing; the spectrum
  // draws once it has a texture, and that follows the sound.
  if (!RenderScript.empty() || (spectrum_ != nullptr && spectrum_->Texture != 0) || menuRoot_ == nullptr) return false;
  // The qualified name is needed: inside this method the plain name finds the member, which hides
  // the free function.
  return qorvex::AppendDrawnState(*menuRoot_, TotalTime, State);
}

void TQorvex_CustomIngameMenu::RenderSpectrum() {
  if (spectrum_ == nullptr) return;
  // Must come before the assignments below, because it saves the quad size as it finds it; created
  // later, it would put the menu's size back instead.
  const TSpectrumPlacement Placement(*spectrum_);
  spectrum_->AreaWidth = static_cast<float>(width_);
  spectrum_->AreaHeight = static_cast<float>(height_);
  spectrum_->OwnProjection = false;
  spectrum_->UseScreenSize = false;
  spectrum_->QuadX = 0;
  spectrum_->QuadY = 0;
  spectrum_->QuadWidth = static_cast<float>(width_);
  spectrum_->QuadHeight = static_cast<float>(height_);
  spectrum_->Render();
}

void TQorvex_CustomIngameMenu::ChangeMenuState(int32_t NewState1, int32_t NewState2, int32_t NewState3) {
  // Stored before the script runs, so the script reads the new state.
  State1 = NewState1;
  State2 = NewState2;
  State3 = NewState3;
  const TGuiRunScope Running;
  RunScriptEvent(this, StateChangeScript);
}

void TQorvex_CustomIngameMenu::SetMenuState(int32_t NewState1, int32_t NewState2, int32_t NewState3) {
  // Without a handler, as after Detach, the request is dropped.
  if (OnStateRequest) OnStateRequest(this, 0, menuID_, NewState1, NewState2, NewState3);
}

void TQorvex_CustomIngameMenu::SwitchToSkin(const std::string& Name) {
  if (menuRoot_ != nullptr) SetSkinBelow(*menuRoot_, Name, 0);
}

void TQorvex_CustomIngameMenu::Detach() {
  CloseScriptHandle();
  OnStateRequest = nullptr;
  // Cleared before the reset, so the base's pointer does not outlast the root it points at. From
  // here on Render skips the controls and the mouse dispatches do nothing, with false as the
  // result for down and up.
  Root = nullptr;
  menuRoot_.reset();
}

void TQorvex_CustomIngameMenu::DispatchMouseMove(double X, double Y) {
  if (menuRoot_ != nullptr) menuRoot_->DispatchMouseMove({}, static_cast<float>(X), static_cast<float>(Y));
}

bool TQorvex_CustomIngameMenu::DispatchMouseDown(TMouseButton Button, TShiftState Shift, double X, double Y) {
  return menuRoot_ != nullptr &&
         menuRoot_->DispatchMouseDown(Button, Shift, static_cast<float>(X), static_cast<float>(Y));
}

bool TQorvex_CustomIngameMenu::DispatchMouseUp(TMouseButton Button, TShiftState Shift, double X, double Y) {
  return menuRoot_ != nullptr &&
         menuRoot_->DispatchMouseUp(Button, Shift, static_cast<float>(X), static_cast<float>(Y));
}

}  // namespace qorvex
