/*
 * Passes script requests on to the main window and, through it, to the engine and the menus. Both
 * are fetched again at each call and never stored, because they are made during start-up and are
 * nil before that; calls that need them then do nothing or give nil or an empty value.
 */
#include "viewer/main_form_roots.h"

#include "engine/engine_multiplayer_game.h"
#include "gui/viewer_menus.h"
#include "level/level.h"
#include "viewer/main_form.h"

namespace qorvex::viewer {

void TMainFormRoots::AddLog(const std::string& Line, const std::string& ColorName) {
  // While the menus are nil the line is dropped here.
  if (TViewerMenus* Menus = form_.Menus()) Menus->AddLog(Line, ColorName);
}

TScriptObject* TMainFormRoots::MainWindow() const { return &form_; }

int32_t TMainFormRoots::RenderMode() const { return form_.RenderMode(); }

void TMainFormRoots::SetRenderMode(int32_t Mode) { form_.SetRenderMode(Mode); }

bool TMainFormRoots::FrameInProgress() const { return form_.FrameInProgress(); }

void TMainFormRoots::RenderOneFrame() { form_.RenderOneFrame(); }

void TMainFormRoots::ProcessMessages() { form_.ProcessMessages(); }

std::string TMainFormRoots::LevelFileName() const {
  const TQorvexEngine_Base* Current = Engine();
  return Current ? Current->Level().FileName : std::string();
}

TQorvexEngine_Base* TMainFormRoots::Engine() const { return form_.Engine(); }

TPoint TMainFormRoots::RenderWindowSize() const {
  return {form_.GLRender().ClientWidth(), form_.GLRender().ClientHeight()};
}

// A nil result can also mean that the menus are not made yet.
TDGL_Framework_GUIObject* TMainFormRoots::MenuPageObject(TScriptMenuPage Page) const {
  TViewerMenus* Menus = form_.Menus();
  return Menus ? Menus->MenuPageObject(Page) : nullptr;
}

const TMenuManager_Base* TMainFormRoots::MainMenuPage() const {
  TViewerMenus* Menus = form_.Menus();
  return Menus ? Menus->MainMenuPage() : nullptr;
}

}  // namespace qorvex::viewer
