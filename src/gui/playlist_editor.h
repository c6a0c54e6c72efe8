#pragma once
// TMenuManager_PlayListEditor: the editor of the user's game music, the playlist
// "PlayList_Game_Music" of "GameMusic.qPl". A hidden 550 x 400 window with the entry list (one
// row per entry: caption "<number>. <title>", sub-item 0 the title, sub-item 1 the sound file's
// path), buttons to add files or whole folder trees through the open dialog, to delete the
// selected rows and to sort by title, the "Use Playlist" and "Shuffle" boxes and Ok and Cancel,
// whose clicks the Audio options page sets when it opens the editor.
//
// A double-click on a row plays it through the editor's own playlist manager (no package file),
// which holds the working copy; Previewing stays set until Ok or Cancel end the preview, and the
// menu manager draws the now-playing display over the menus meanwhile.
//
// Rows may be changed by map scripts: they are read with checked access, and a row without a
// path is neither saved nor played. Paths are system paths.
#include <memory>
#include <string>
#include <vector>

#include "gui/menu_manager_base.h"

namespace qorvex {

class TQorSound_PlaylistManager;

class TMenuManager_PlayListEditor : public TMenuManager_Base {
 public:
  static constexpr float kFormWidth = 550;
  static constexpr float kFormHeight = 400;
  // The files "Add files" offers and "Add folders" collects.
  static constexpr char kSoundFileMasks[] = "*.mp3;*.mp2;*.wav;*.ogg";

  explicit TMenuManager_PlayListEditor(const TMenuManager_Base* Owner);
  ~TMenuManager_PlayListEditor() override;

  // The window (hidden) and its controls. Once.
  void BuildPage();
  void CenterPage(float RenderWidth, float RenderHeight);

  // The list from Source's "PlayList_Game_Music" (numbers with leading zeros up to the digits of
  // the entry count), "Shuffle" from its random order (checked without the playlist); Modified
  // set.
  void LoadFromManager(const TQorSound_PlaylistManager& Source);
  // Target's "PlayList_Game_Music" (added when missing) replaced by the rows in list order:
  // end action 1, 3D mode 0, kind 0, random order from "Shuffle", volume group 5, start and
  // stop events at the now-playing display; a row whose title the playlist holds already at a
  // later place is not added again. A Target with an open package then saves and compacts it.
  // Modified cleared; false when the package could not be written.
  bool SaveToManager(TQorSound_PlaylistManager& Target);
  // A row "<row count + 1>. <title>" for FileName with the title of its tag or name; Modified set.
  void AddEntry(const std::string& FileName);

  // Handlers of the controls and of the open dialog.
  void AddFilesClick(TObject* Sender);
  void AddFoldersClick(TObject* Sender);
  void AddFilesOk(TObject* Sender);
  void AddFoldersOk(TObject* Sender);
  void AddCancel(TObject* Sender);
  // The selected rows removed (none selected afterwards), the rest renumbered from 1.
  void DeleteEntriesClick(TObject* Sender);
  // Rows ordered by title (stable; ASCII letters folded), renumbered from 1.
  void SortListClick(TObject* Sender);
  // Plays the first selected row when its file exists (see the header comment).
  void EntryListDblClick(TObject* Sender);

  // The rows as the editor reads them; "" for a row without that sub-item.
  std::string RowTitle(int32_t Row) const;
  std::string RowPath(int32_t Row) const;

  // Children of the window, which the GUI tree owns; nil before BuildPage.
  TDGL_Framework_Form* Form = nullptr;
  TDGL_Framework_ListView* EntryList = nullptr;
  TDGL_Framework_Button* AddFilesButton = nullptr;
  TDGL_Framework_Button* AddFoldersButton = nullptr;
  TDGL_Framework_Button* DeleteEntriesButton = nullptr;
  TDGL_Framework_Button* SortListButton = nullptr;
  TDGL_Framework_CheckBox* UsePlayListBox = nullptr;
  TDGL_Framework_CheckBox* ShuffleBox = nullptr;
  TDGL_Framework_Button* OkButton = nullptr;
  TDGL_Framework_Button* CancelButton = nullptr;
  // The working copy that previews play from.
  std::unique_ptr<TQorSound_PlaylistManager> PreviewPlaylists;
  bool Modified = false;
  bool Previewing = false;

 private:
  void AddRow(const std::string& Caption, const std::string& Title, const std::string& FileName);
  bool RowSelected(int32_t Row) const;
  void Renumber();
  // The open dialog in file or folder mode, shown over the disabled window.
  void ShowOpenDialog(bool Files, const std::string& Caption, TNotifyEvent OnOk);
};

}  // namespace qorvex
