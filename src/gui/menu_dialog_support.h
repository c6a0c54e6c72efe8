#pragma once
// What the menu dialogs and windows share: playing a menu sound, centring a page's form in the
// render area, closing a dialog through one of its callbacks and the pressed look of tab buttons.
#include <string_view>

#include "gui/button.h"
#include "gui/gui_events.h"
#include "gui/gui_object.h"

namespace qorvex {

// Plays Entry of "PlayList_Menu_Sound" from the menu-sound package; silent without one.
void PlayMenuSound(std::string_view Entry);

// Left := RenderWidth / 2 - form width / 2, Top likewise: a page's CenterPage.
void CenterForm(TDGL_Framework_GUIObject& Form, float RenderWidth, float RenderHeight);

// Hides Form, then calls Callback (when set) with Sender. Callback is a copy: the callback may
// show the dialog again and so replace the stored one while it runs.
void CloseDialog(TDGL_Framework_GUIObject& Form, TNotifyEvent Callback, TObject* Sender);

// DownState := Down; a tab the mouse is not over fades to the colour it rests in, so the row
// shows the chosen tab at once.
void SetTabDown(TDGL_Framework_Button& Tab, bool Down);

}  // namespace qorvex
