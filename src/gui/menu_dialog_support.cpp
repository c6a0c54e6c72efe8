#include "gui/menu_dialog_support.h"

#include "sound/default_playlists.h"
#include "sound/playlist_manager.h"
#include "sound/sound_engine.h"

namespace qorvex {

void PlayMenuSound(std::string_view Entry) {
  if (MenuSoundsPlaylists == nullptr) return;
  MenuSoundsPlaylists->Play(ProcessSoundEngine(), default_playlists::kMenuSound, Entry);
}

void CenterForm(TDGL_Framework_GUIObject& Form, float RenderWidth, float RenderHeight) {
  Form.Left = RenderWidth / 2 - Form.Width / 2;
  Form.Top = RenderHeight / 2 - Form.Height / 2;
}

void CloseDialog(TDGL_Framework_GUIObject& Form, TNotifyEvent Callback, TObject* Sender) {
  Form.Visible = false;
  if (Callback) Callback(Sender);
}

}  // namespace qorvex
