#pragma once
// What the menu dialogs share: playing a menu sound, centring a page's form in the render area
// and closing a dialog through one of its callbacks.
#include <string_view>

#include "gui/gui_events.h"
#include "gui/gui_object.h"

namespace qorvex {

// Plays Entry of "PlayList_Menu_Sound" from the menu-sound package; silent without one.
void PlayMenuSound(std::string_view Entry);

// Left := RenderWidth / 2 - form width / 2, Top likewise, neither below 0: a page's CenterPage.
void CenterForm(TDGL_Framework_GUIObject& Form, float RenderWidth, float RenderHeight);

// Hides Form, then calls Callback (when set) with Sender. Callback is a copy: the callback may
// show the dialog again and so replace the stored one while it runs.
void CloseDialog(TDGL_Framework_GUIObject& Form, TNotifyEvent Callback, TObject* Sender);

}  // namespace qorvex
