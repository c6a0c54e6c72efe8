#pragma once
// TMainFormRoots: the script binding roots of the viewer's main window, read at each call. The
// main window owns them and installs them as the program's roots while it exists. Main thread.
#include "scriptbindings/binding_roots.h"

namespace qorvex::viewer {

class TMainForm;

class TMainFormRoots final : public TScriptBindingRoots {
 public:
  // Form owns the roots.
  explicit TMainFormRoots(TMainForm& Form) : form_(Form) {}

  void AddLog(const std::string& Line, const std::string& ColorName) override;
  TScriptObject* MainWindow() const override;
  int32_t RenderMode() const override;
  void SetRenderMode(int32_t Mode) override;
  bool FrameInProgress() const override;
  void RenderOneFrame() override;
  void ProcessMessages() override;
  std::string LevelFileName() const override;
  TQorvexEngine_Base* Engine() const override;
  TPoint RenderWindowSize() const override;
  TDGL_Framework_GUIObject* MenuPageObject(TScriptMenuPage Page) const override;
  const TMenuManager_Base* MainMenuPage() const override;

 private:
  TMainForm& form_;
};

}  // namespace qorvex::viewer
