#pragma once
// TMenuManager_OptionsMenu_Audio: the Audio page of the options window: a volume row (label and
// bar, 0..255) per volume group, the "Playlist Editor" button, the scrolling sound-library logo
// and the red notice shown instead of the rows while sound is not available. A bar's change
// stores its group's volume and applies it to the playing streams at once.
//
// Availability is read when the page is built and again by every RefreshVolumes: the page is
// built before the sound device opens, which is when availability is known.
#include <array>
#include <string_view>

#include "gui/options_menu_page.h"
#include "sound/volume_groups.h"

namespace qorvex {

class TMenuManager_OptionsMenu_Audio : public TMenuManager_OptionsMenuPage {
 public:
  // The logo's size as the image box lays it out.
  static constexpr int32_t kLogoWidth = 800;
  static constexpr int32_t kLogoHeight = 86;

  using TMenuManager_OptionsMenuPage::TMenuManager_OptionsMenuPage;

  // The rows (thumb caption "255"), the button (opens the playlist editor), the logo (the skin's "FMod-Logo" in a texture of
  // its own, wrapping on all axes; none when the skin lacks it) and the notice.
  void BuildPage() override;
  // The bars from the group volumes with their captions; the rows and the notice by availability.
  void RefreshVolumes();
  // A bar moved: its caption "<position / 255 x 100>%" without decimals, the group's volume the
  // position rounded (ties to even) within 0..255, applied to the playing streams.
  void VolumeChanged(int32_t Group);

  // The playlist editor, opened over the disabled options window: its Ok and Cancel clicks set
  // to EditorOk and EditorCancel, "Use Playlist" from the custom playlist setting, the list from
  // the user's game music; "Menu_Def_Open".
  void OpenEditor(TObject* Sender);
  // Saves the list into the user's game music (a red log line when "GameMusic.qPl" could not be
  // written), stores "Use Playlist" as the custom playlist setting, ends the preview, closes the
  // editor; "Menu_Def_Close".
  void EditorOk(TObject* Sender);
  // Closes the editor without saving and ends the preview; "Menu_Def_Error".
  void EditorCancel(TObject* Sender);

  // Children of the page root, which the GUI tree owns; nil before BuildPage.
  std::array<TDGL_Framework_Label*, kVolumeGroupCount> VolumeLabels{};
  std::array<TDGL_Framework_ScrollBar*, kVolumeGroupCount> VolumeBars{};
  TDGL_Framework_Button* PlayListEditorButton = nullptr;
  TDGL_Framework_ImageBox* LogoBox = nullptr;
  TDGL_Framework_Label* NotAvailableLabel = nullptr;

 private:
  void ShowAvailability();
  // The editor hidden, the options window enabled, the menu sound Entry played.
  void CloseEditor(std::string_view Entry);
  // The game-music stream removed, the menu music started when it is not playing, Previewing
  // cleared.
  void EndPreview();
  // The thumb caption of Group's bar from its position.
  void ShowPercent(int32_t Group);
};

}  // namespace qorvex
