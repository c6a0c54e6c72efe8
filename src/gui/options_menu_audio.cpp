/*
 * Runs the volume rows and opens the playlist editor for the user's game music. A bar's movement
 * goes through VolumeChanged into VolumeGroups and on to the playing streams, while RefreshVolumes
 * carries the stored values back to the bars. Opening the editor disables the options window and
 * points the editor's Ok and Cancel at this page; both answers end in CloseEditor and EndPreview,
 * which give back the window and the menu music.
 */
#include "gui/options_menu_audio.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <memory>

#include "core/engine_options.h"
#include "core/language_texts.h"
#include "core/texture_pool_entry.h"
#include "gui/gui_round.h"
#include "gui/menu_dialog_support.h"
#include "gui/menu_manager.h"
#include "gui/options_menu.h"
#include "gui/playlist_editor.h"
#include "platform/gl_bitmap_2d.h"
#include "platform/picture.h"
#include "script/number_conversion.h"
#include "sound/default_playlists.h"
#include "sound/playlist_manager.h"
#include "sound/streams.h"
#include "sound/sound_engine.h"
#include "sound/sound_settings.h"
#include "gui/text_align.h"

namespace qorvex {
namespace {

constexpr float kVolumeMax = 255;
// Row tops are 10 + 25 x group: group 0 lies at 10, group 5 at 135, ending at 155 and so clear of
// the editor button at 170.
constexpr float kFirstRowTop = 10;
constexpr float kRowStep = 25;
constexpr char kLogoTexture[] = "FMod-Logo";
constexpr char kGameMusicNotSaved[] = "The playlist could not be saved to \"GameMusic.qPl\"";

// The row labels, in group order.
const std::array<const std::string*, kVolumeGroupCount> kVolumeTexts = {
    &Qor_Text_Menu_Options_Sound_DefaultSoundVolume, &Qor_Text_Menu_Options_Sound_MenuSoundVolume,
    &Qor_Text_Menu_Options_Sound_MenuMusicVolume,    &Qor_Text_Menu_Options_Sound_PlayerSoundVolume,
    &Qor_Text_Menu_Options_Sound_GameSoundVolume,    &Qor_Text_Menu_Options_Sound_GameMusicVolume};

}  // namespace

void TMenuManager_OptionsMenu_Audio::BuildPage() {
  if (PageRoot == nullptr) return;
  TDGL_Framework_GUIObject& Page = *PageRoot;
  for (int32_t Group = 0; Group < kVolumeGroupCount; ++Group) {
    const float Top = kFirstRowTop + kRowStep * static_cast<float>(Group);
    VolumeLabels[Group] = CreateLabel(*kVolumeTexts[Group], Page, 10, Top, 200, 20, kVolumeTexts[Group], false);
    TDGL_Framework_ScrollBar* Bar = CreateScrollBar("255", Page, 210, Top, 200, 20, false, nullptr);
    Bar->Max = kVolumeMax;
    // Group is captured by value because the loop variable is gone when the bar moves.
    Bar->OnChange = [this, Group] { VolumeChanged(Group); };
    VolumeBars[Group] = Bar;
  }
  PlayListEditorButton = CreateButton(Qor_Text_Menu_Options_Sound_PlayListEditor, Page, 10, 170, 120, 20,
                                      &Qor_Text_Menu_Options_Sound_PlayListEditor);
  PlayListEditorButton->OnClick = [this](TObject* Sender) { OpenEditor(Sender); };

  LogoBox = CreateImageBox(Page, 1, 10, 268, 580, 62);
  LogoBox->Border = 0;
  LogoBox->ScrollTexture = true;
  LogoBox->ScrollSpeed = -0.1f;
  // Stays null when there is no skin pool or the picture cannot be loaded, and the box then gets
  // no image.
  std::unique_ptr<TglBitmap2D> Logo;
  if (SkinPool != nullptr) {
    try {
      SkinPool->LoadTextureToBitmap(kLogoTexture, Logo, false);
    } catch (const EPictureError&) {
      // A logo that does not decode leaves the box empty.
    }
  }
  if (Logo != nullptr) {
    // Repeating lets the scrolled picture run past its edge and start again. It must be set before
    // the move below, which leaves Logo empty.
    Logo->SetWrap(GL_REPEAT, GL_REPEAT, GL_REPEAT);
    LogoBox->Images.Add(std::move(Logo), kLogoWidth, kLogoHeight);
  }

  // The notice lies at 120 to 140, across the space of the last volume rows, so the rows and the
  // notice must not show together.
  NotAvailableLabel = CreateLabel(Qor_Text_Menu_Options_Sound_SoundNotAvailable, Page, 10, 120, 580, 20,
                                  &Qor_Text_Menu_Options_Sound_SoundNotAvailable, false);
  NotAvailableLabel->TextColor = {1, 0, 0, 1};
  NotAvailableLabel->TextAlign = kAlignCentre;
  ShowAvailability();
}

// Expects the rows and the notice to exist: BuildPage calls it last, and RefreshVolumes tests for
// them first.
void TMenuManager_OptionsMenu_Audio::ShowAvailability() {
  const bool Available = SoundLibraryAvailable();
  for (int32_t Group = 0; Group < kVolumeGroupCount; ++Group) {
    VolumeLabels[Group]->Visible = Available;
    VolumeBars[Group]->Visible = Available;
  }
  NotAvailableLabel->Visible = !Available;
}

void TMenuManager_OptionsMenu_Audio::RefreshVolumes() {
  // The notice is the last control BuildPage makes, so once it is set the bars and labels exist
  // too.
  if (NotAvailableLabel == nullptr) return;
  for (int32_t Group = 0; Group < kVolumeGroupCount; ++Group) {
    VolumeBars[Group]->Position = static_cast<float>(VolumeGroups[static_cast<size_t>(Group)]);
    ShowPercent(Group);
  }
  ShowAvailability();
}

// Turns the position into a share of 255: 128 gives 128 / 255 x 100 = 50.2, shown as "50%".
void TMenuManager_OptionsMenu_Audio::ShowPercent(int32_t Group) {
  const float Position = VolumeBars[Group]->Position;
  VolumeBars[Group]->Thumb->SetCaption(
      system_unit::FloatToStrF(static_cast<long double>(Position) / kVolumeMax * 100, system_unit::ffFixed, 15, 0,
                               system_unit::TRegionalSettings{}) +
      "%");
}

void TMenuManager_OptionsMenu_Audio::VolumeChanged(int32_t Group) {
  ShowPercent(Group);
  // A position a script set may be anything; NaN rounds to the lower end.
  VolumeGroups[static_cast<size_t>(Group)] =
      std::clamp(RoundToInt32Clamped(VolumeBars[Group]->Position), 0, static_cast<int32_t>(kVolumeMax));
  // Comes after the store because the call receives only the group, not the new value. A position
  // of 300 has been stored as 255 by now, and -4 as 0.
  ApplyGroupVolume(Group);
}

void TMenuManager_OptionsMenu_Audio::OpenEditor(TObject*) {
  if (Manager == nullptr || Manager->PlayListEditor == nullptr || Manager->PlayListEditor->Form == nullptr) return;
  TMenuManager_PlayListEditor& Editor = *Manager->PlayListEditor;
  if (Manager->OptionsMenu->Form != nullptr) Manager->OptionsMenu->Form->Enabled = false;
  // The editor's buttons are set again at each opening, so their clicks reach this page whatever
  // they were set to before.
  Editor.OkButton->OnClick = [this](TObject* Sender) { EditorOk(Sender); };
  Editor.CancelButton->OnClick = [this](TObject* Sender) { EditorCancel(Sender); };
  Editor.UsePlayListBox->SetChecked(EngineOptions.bUseCustomPlayList);
  if (GameMusicPlaylists != nullptr) {
    Editor.LoadFromManager(*GameMusicPlaylists);
  } else {
    // With no game music list a fresh manager stands in, so the editor is still loaded rather than
    // left with what it held before.
    Editor.LoadFromManager(TQorSound_PlaylistManager());
  }
  Editor.Form->Visible = true;
  PlayMenuSound(default_playlists::kDefOpen);
}

// A failed save does not keep the editor open: it is logged in red, and the check box setting is
// stored and the editor closed all the same. The tests run in order, so SaveToManager is called
// only with a manager, and IsOpen is asked after saving.
void TMenuManager_OptionsMenu_Audio::EditorOk(TObject*) {
  if (Manager == nullptr || Manager->PlayListEditor == nullptr) return;
  TMenuManager_PlayListEditor& Editor = *Manager->PlayListEditor;
  // Without an open package (it could neither be opened nor made) nothing reaches the disk.
  const bool Saved = GameMusicPlaylists != nullptr && Editor.SaveToManager(*GameMusicPlaylists) &&
                     GameMusicPlaylists->IsOpen();
  if (!Saved) Manager->AddLog(kGameMusicNotSaved, "RED");
  if (Editor.UsePlayListBox != nullptr) EngineOptions.bUseCustomPlayList = Editor.UsePlayListBox->Checked;
  EndPreview();
  CloseEditor(default_playlists::kDefClose);
}

// Neither the list nor the check box is read here, so both edits are dropped; the next OpenEditor
// loads them afresh.
void TMenuManager_OptionsMenu_Audio::EditorCancel(TObject*) {
  if (Manager == nullptr || Manager->PlayListEditor == nullptr) return;
  CloseEditor(default_playlists::kDefError);
  EndPreview();
}

// Undoes what OpenEditor did to the two windows; without the enabling step the options window
// would stay locked. The callers have already checked Manager and its editor.
void TMenuManager_OptionsMenu_Audio::CloseEditor(std::string_view Entry) {
  if (Manager->PlayListEditor->Form != nullptr) Manager->PlayListEditor->Form->Visible = false;
  if (Manager->OptionsMenu->Form != nullptr) Manager->OptionsMenu->Form->Enabled = true;
  PlayMenuSound(Entry);
}

void TMenuManager_OptionsMenu_Audio::EndPreview() {
  TQorSound_SoundEngine* Engine = ProcessSoundEngine();
  if (Engine != nullptr) {
    Engine->Streams->Remove(default_playlists::kGameMusic);
    // Both ways of closing come here even if no preview ran, so the menu music may still be
    // playing; the test keeps a second stream from starting over it.
    if (MenuSoundsPlaylists != nullptr && !MenuSoundsPlaylists->HasStream(Engine, default_playlists::kMenuMusic)) {
      MenuSoundsPlaylists->Play(Engine, default_playlists::kMenuMusic, "");
    }
  }
  Manager->PlayListEditor->Previewing = false;
}

}  // namespace qorvex
