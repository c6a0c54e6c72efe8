#include "scriptbindings/binding_roots.h"

#include "engine/engine_multiplayer_game.h"
#include "engine/viewer_main_form.h"
#include "engine/viewer_menus.h"
#include "level/level.h"

namespace qorvex {

namespace {

TScriptBindingRoots* InstalledRoots = nullptr;

// The running main window's parts, read at each call; nil and no-ops without one.
class TMainFormRoots : public TScriptBindingRoots {
 public:
  void AddLog(const std::string& Line, const std::string& ColorName) override {
    if (TViewerMenus* Menus = RunningMenus()) Menus->AddLog(Line, ColorName);
  }
  TScriptObject* MainWindow() const override { return viewer::RunningMainForm(); }
  int32_t RenderMode() const override {
    const viewer::TMainForm* Form = viewer::RunningMainForm();
    return Form ? Form->RenderMode() : 0;
  }
  void SetRenderMode(int32_t Mode) override {
    if (viewer::TMainForm* Form = viewer::RunningMainForm()) Form->SetRenderMode(Mode);
  }
  bool FrameInProgress() const override {
    const viewer::TMainForm* Form = viewer::RunningMainForm();
    return Form && Form->FrameInProgress();
  }
  void RenderOneFrame() override {
    if (viewer::TMainForm* Form = viewer::RunningMainForm()) Form->RenderOneFrame();
  }
  void ProcessMessages() override {
    if (viewer::TMainForm* Form = viewer::RunningMainForm()) Form->ProcessMessages();
  }
  std::string LevelFileName() const override {
    const TQorvexEngine_Base* Running = Engine();
    return Running ? Running->Level().FileName : std::string();
  }
  TQorvexEngine_Base* Engine() const override {
    const viewer::TMainForm* Form = viewer::RunningMainForm();
    return Form ? Form->Engine() : nullptr;
  }
  TPoint RenderWindowSize() const override {
    viewer::TMainForm* Form = viewer::RunningMainForm();
    if (!Form) return {};
    return {Form->GLRender().ClientWidth(), Form->GLRender().ClientHeight()};
  }
  TDGL_Framework_GUIObject* MenuPageObject(TScriptMenuPage Page) const override {
    TViewerMenus* Menus = RunningMenus();
    return Menus ? Menus->MenuPageObject(Page) : nullptr;
  }
  const TMenuManager_Base* MainMenuPage() const override {
    TViewerMenus* Menus = RunningMenus();
    return Menus ? Menus->MainMenuPage() : nullptr;
  }

 private:
  static TViewerMenus* RunningMenus() {
    const viewer::TMainForm* Form = viewer::RunningMainForm();
    return Form ? Form->Menus() : nullptr;
  }
};

}  // namespace

TScriptBindingRoots& ScriptBindingRoots() {
  static TMainFormRoots Defaults;
  return InstalledRoots != nullptr ? *InstalledRoots : Defaults;
}

void SetScriptBindingRoots(TScriptBindingRoots* Roots) { InstalledRoots = Roots; }

}  // namespace qorvex
