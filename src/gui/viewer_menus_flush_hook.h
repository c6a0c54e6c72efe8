#pragma once
// TViewerMenus_FlushHook: the call the main window's frame loop makes on the menus once per pass,
// beside FlushFreedNodes(), outside every GUI run. The base does nothing; the menu manager
// destroys the controls freed during the pass with FlushFreedGuiObjects(). It stands for the
// FlushFreedControls() operation of the main window's menu seam (TViewerMenus), which takes it
// over when that seam exists.

namespace qorvex {

class TViewerMenus_FlushHook {
 public:
  virtual ~TViewerMenus_FlushHook() = default;
  virtual void FlushFreedControls() {}
};

}  // namespace qorvex
