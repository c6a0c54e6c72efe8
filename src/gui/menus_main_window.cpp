/*
 * Holds the single main-window pointer the menu pages read; it starts out null.
 */
#include "gui/menus_main_window.h"

namespace qorvex {

namespace {

TMenusMainWindow* RunningWindow = nullptr;

}  // namespace

TMenusMainWindow* RunningMenusMainWindow() { return RunningWindow; }

void SetRunningMenusMainWindow(TMenusMainWindow* Window) { RunningWindow = Window; }

}  // namespace qorvex
