#pragma once
// TQorvex_CustomIngameMenu: one of a map's script-built in-game menus (a panel on a wall). It is
// a menu page with the main-menu page's fonts, skin pool and context, so the page factories work
// for scripts, and a GUI root of its own (512 x 512, without parent) into which the map's
// scripts build its controls. The map record gives its ID, pixel size, background colour and
// three script names: Create (builds the controls), Render (each frame, before the controls are
// drawn) and StateChange (after the state changed). The state is three integers.
//
// Lifetime. Its scripts may re-enter the frame loop and there clear the list that owns the menu.
// DoCreate, Render, ChangeMenuState and the root dispatches therefore count as GUI runs, and the
// list hands a menu it drops during a run to the next FlushFreedGuiObjects() after Detach().
//
// Main thread only; Render needs the render context current.
#include <cstdint>
#include <functional>
#include <string>

#include "core/script_object.h"
#include "core/vector_math.h"
#include "engine/ingame_menus.h"
#include "gui/gui_lifetime.h"
#include "gui/gui_root_component.h"
#include "gui/menu_manager_base.h"

namespace qorvex {

class TQorSound_Specturm;
class TStreamReader;

class TQorvex_CustomIngameMenu : public TMenuManager_Base, public TIngameMenu, public TScriptObject {
  QORVEX_SCRIPT_CLASS("TQor_IngameMenu", nullptr)

 public:
  static constexpr int32_t kDefaultSide = 512;
  static constexpr int32_t kRecordVersion1 = 1;
  static constexpr int32_t kRecordVersion2 = 2;

  // Create(Owner): the owner page's shared objects, the defaults and a new root. Spectrum is the
  // menu manager's spectrum display drawn over the menu (nil: none); not owned.
  TQorvex_CustomIngameMenu(const TMenuManager_Base* Owner, TQorSound_Specturm* Spectrum);
  ~TQorvex_CustomIngameMenu() override;

  // Reads one menu record from the reader's position (see the list's header for the format).
  void LoadFromStream(TStreamReader& Reader);

  // Virtual operations after the base's, in slot order (Create is the constructor).
  // RunScriptEvent(the menu, CreateScript).
  void DoCreate() override;
  // Into the current frame buffer, set up for Width x Height with a top-left projection: the
  // Render script, the spectrum display over the whole area, then the root's controls. Leaves
  // face culling, 2D texturing and the depth test on and blending on.
  void Render(double DeltaTime, double TotalTime) override;
  // None while the menu has a Render script or a spectrum display that draws; else the root's
  // (gui_drawn_state.h).
  bool AppendDrawnState(double TotalTime, std::string& State) const override;
  // Stores the three values, then RunScriptEvent(the menu, StateChangeScript).
  virtual void ChangeMenuState(int32_t NewState1, int32_t NewState2, int32_t NewState3);

  // Only a request: raises OnStateRequest(the menu, 0, MenuID, ...); the state stays.
  void SetMenuState(int32_t NewState1, int32_t NewState2, int32_t NewState3);
  // TextureName := Name on the root and every control below it (depth first, children in list
  // order), and on the cell quad of every list view.
  void SwitchToSkin(const std::string& Name);

  // Taken out of its list while something runs: the handle closes now, the root and its controls
  // are freed as the toolkit frees them, and no further state request reaches the list.
  void Detach();

  int32_t MenuID() const override { return menuID_; }
  int32_t Width() const override { return width_; }
  int32_t Height() const override { return height_; }
  TVec4f BackgroundColor() const override { return backgroundColor_; }
  // The menu's own root (nil once detached); the base's Root points at it.
  TDGL_Framework_GUIRootComponent* MenuRoot() const { return menuRoot_.get(); }

  void DispatchMouseMove(double X, double Y) override;
  bool DispatchMouseDown(TMouseButton Button, TShiftState Shift, double X, double Y) override;
  bool DispatchMouseUp(TMouseButton Button, TShiftState Shift, double X, double Y) override;

  std::string CreateScript;
  std::string RenderScript;
  std::string StateChangeScript;
  int32_t State1 = 0;
  int32_t State2 = 0;
  int32_t State3 = 0;
  TIngameMenuStateEvent OnStateRequest;

 private:
  // Step 2 of Render: the spectrum display over the menu area, its quad size and flags put back.
  void RenderSpectrum();

  TGuiObjectPtr<TDGL_Framework_GUIRootComponent> menuRoot_;
  TQorSound_Specturm* spectrum_;
  int32_t menuID_ = -1;
  int32_t width_ = kDefaultSide;
  int32_t height_ = kDefaultSide;
  TVec4f backgroundColor_{0, 0, 0, 0};
};

}  // namespace qorvex
