// What binding units read of the running program. The program's roots stand for the viewer's
// running main window (the viewer installs them while its main window exists); without them the
// defaults give nil and no-ops (tools, the server, tests). Tests and the fuzz target install
// roots of their own, which come before the program's. Each unit adds the members it reads.
#pragma once

#include <cstdint>
#include <string>

#include "core/point.h"
#include "gui/viewer_menus.h"  // TScriptMenuPage

namespace qorvex {

class TQorvexEngine_Base;
class TScriptObject;

class TScriptBindingRoots {
 public:
  virtual ~TScriptBindingRoots() = default;

  // Adds Line to the menu manager's log window in the colour named ColorName ("WHITE", "RED");
  // nothing without menus.
  virtual void AddLog(const std::string& /*Line*/, const std::string& /*ColorName*/) {}

  // The main window as scripts hold it; nil without one.
  virtual TScriptObject* MainWindow() const { return nullptr; }
  // The main window's render mode (1 intro, 2 menus, 3 menu only, 4 in game); 0 without one.
  virtual int32_t RenderMode() const { return 0; }
  // Writes the main window's render mode through its setter, with all its effects.
  virtual void SetRenderMode(int32_t /*Mode*/) {}
  // True while the main window renders a frame.
  virtual bool FrameInProgress() const { return false; }
  // Renders one frame now.
  virtual void RenderOneFrame() {}
  // Handles the window messages that wait (no deferred main-loop work).
  virtual void ProcessMessages() {}
  // The loaded map's file name as the level gives it (system path form); empty without one.
  virtual std::string LevelFileName() const { return {}; }
  // The running engine (not owned); nil without one.
  virtual TQorvexEngine_Base* Engine() const { return nullptr; }
  // The client size of the main window's render window in pixels; 0 x 0 without one.
  virtual TPoint RenderWindowSize() const { return {}; }

  // The menu manager's pages, read at each call. The GUI object of Page: the main-menu page's
  // window form, or the Root of one of the other pages (the menus' root); nil without menus.
  virtual TDGL_Framework_GUIObject* MenuPageObject(TScriptMenuPage /*Page*/) const {
    return nullptr;
  }
  // The main-menu page, whose fonts and skin pool the script-made controls take; nil without
  // menus (they are made without fonts and skin).
  virtual const TMenuManager_Base* MainMenuPage() const { return nullptr; }
};

// The installed roots, else the program's, else the default ones.
TScriptBindingRoots& ScriptBindingRoots();
// Installs Roots (not owned); nil removes them.
void SetScriptBindingRoots(TScriptBindingRoots* Roots);
// The program's roots (not owned); nil removes them.
void SetProgramBindingRoots(TScriptBindingRoots* Roots);

}  // namespace qorvex
