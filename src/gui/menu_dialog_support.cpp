#include "gui/menu_dialog_support.h"

#include <algorithm>

#include "sound/default_playlists.h"
#include "sound/playlist_manager.h"
#include "sound/sound_engine.h"

namespace qorvex {

void PlayMenuSound(std::string_view Entry) {
  if (MenuSoundsPlaylists == nullptr) return;
  MenuSoundsPlaylists->Play(ProcessSoundEngine(), default_playlists::kMenuSound, Entry);
}

void CenterForm(TDGL_Framework_GUIObject& Form, float RenderWidth, float RenderHeight) {
  // A render area smaller than the form keeps its caption and left edge in sight.
  Form.Left = std::max(0.0f, RenderWidth / 2 - Form.Width / 2);
  Form.Top = std::max(0.0f, RenderHeight / 2 - Form.Height / 2);
}

void CloseDialog(TDGL_Framework_GUIObject& Form, TNotifyEvent Callback, TObject* Sender) {
  Form.Visible = false;
  if (Callback) Callback(Sender);
}

}  // namespace qorvex
