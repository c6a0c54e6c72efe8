// What binding units read of the running program. The default roots stand for the viewer's
// running main window and give nil and no-ops where there is none (tools, the server, tests);
// tests and the fuzz target install roots of their own. Each unit adds the members it reads.
#pragma once

#include <cstdint>
#include <string>

namespace qorvex {

class TQorvexEngine_Base;

class TScriptBindingRoots {
 public:
  virtual ~TScriptBindingRoots() = default;

  // Adds Line to the menu manager's log window in the colour named ColorName ("WHITE", "RED");
  // nothing without menus.
  virtual void AddLog(const std::string& /*Line*/, const std::string& /*ColorName*/) {}

  // The main window's render mode (1 intro, 2 menus, 3 menu only, 4 in game); 0 without one.
  virtual int32_t RenderMode() const { return 0; }
  // True while the main window renders a frame.
  virtual bool FrameInProgress() const { return false; }
  // Renders one frame now.
  virtual void RenderOneFrame() {}
  // Handles the window messages that wait.
  virtual void ProcessMessages() {}
  // The loaded map's file name as the level gives it (system path form); empty without one.
  virtual std::string LevelFileName() const { return {}; }
  // The running engine (not owned); nil without one.
  virtual TQorvexEngine_Base* Engine() const { return nullptr; }
};

// The installed roots, else the default ones.
TScriptBindingRoots& ScriptBindingRoots();
// Installs Roots (not owned); nil restores the default roots.
void SetScriptBindingRoots(TScriptBindingRoots* Roots);

}  // namespace qorvex
