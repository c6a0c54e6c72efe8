#pragma once
// TMenuManager_OpenDialog: the menus' own file and folder browser. A drive list (the root "/",
// the home folder "~" and the mount points of removable and network media) beside a list of the
// current folder's entries: the header "Folders", "..", the folders, and with ShowFiles a blank
// row, the header "Files" and the files that pass the filter. Built into the menus root and
// moved into the manager's dialogs root like every dialog; CenterPage centres it.
//
// Paths are in the system's form: CurrentFolder is a folder ending with "\" ("\" alone is the
// root); Results holds the chosen entries as CurrentFolder + name. The path label shows the
// folder with "/" separators. The folder, the filter, the file mode and the multi-select
// setting are kept between uses; callers set them before Show.
//
// Rows: the list item's Tag is kHeaderRowTag for the header and blank rows, 0 for entries; a
// folder row has three sub-items (size, "Folder", "1"), a file row two (size, ""). A drive row
// keeps its folder in sub-item 0, which the list's one column does not draw.
#include <string>
#include <vector>

#include "gui/gui_events.h"
#include "gui/menu_manager_base.h"

namespace qorvex {

class TMenuManager_OpenDialog : public TMenuManager_Base {
 public:
  static constexpr int32_t kHeaderRowTag = -10254;
  // Where FillDrives reads the mount table; tests put a fixture there.
  static constexpr const char* kDefaultMountTable = "/proc/self/mounts";

  using TMenuManager_Base::TMenuManager_Base;

  // The form (500 x 350, caption "Open") in Root with the labels, the two lists and the two
  // buttons; FillDrives; hidden afterwards.
  void BuildPage();
  void CenterPage(float RenderWidth, float RenderHeight);
  // With an empty CurrentFolder, Navigate to the program folder; Results emptied; the callbacks
  // stored; Caption on the form's caption label; the form shown and enabled.
  void Show(const std::string& Caption, TNotifyEvent OnOk, TNotifyEvent OnCancel);
  // Filters := Text split at ";"; none for an empty Text (every file passes).
  void SetFilter(const std::string& Text);
  // Each stores a changed value and lists CurrentFolder again; an unchanged value does nothing.
  void SetShowFiles(bool Value);
  void SetMultiSelect(bool Value);
  // Lists Folder ("" for the program folder; a "\" is appended when missing), which becomes
  // CurrentFolder also when it cannot be read (only the header rows are listed then). Selects
  // the drive whose folder is the longest prefix of it, shortens it into the path label and
  // updates the status. Plays "Menu_Btn_Click".
  void Navigate(std::string Folder);
  // Whether a file name passes Filters (file_masks.h).
  bool Matches(const std::string& Name) const;
  // The drive rows: "/", "~" (when the home folder is known) and the media of MountTable.
  void FillDrives();
  // Results := CurrentFolder + caption of each chosen entry row (every selected one with
  // multi-select, else the selected one): files while ShowFiles, else folders ("..").
  void CollectResults();
  // The status label after a navigation or a selection change.
  void UpdateStatus();

  // Handlers of the buttons and the lists.
  void OpenClick(TObject* Sender);
  void CancelClick(TObject* Sender);
  void DriveListDblClick(TObject* Sender);
  void EntryListDblClick(TObject* Sender);
  void EntryListSelChanged(TObject* Sender);

  // Children of the form, which the GUI tree owns; nil before BuildPage.
  TDGL_Framework_Form* Form = nullptr;
  TDGL_Framework_Label* PathLabel = nullptr;
  TDGL_Framework_Label* StatusLabel = nullptr;
  TDGL_Framework_ListView* DriveList = nullptr;
  TDGL_Framework_ListView* EntryList = nullptr;
  TDGL_Framework_Button* OpenButton = nullptr;
  TDGL_Framework_Button* CancelButton = nullptr;
  TNotifyEvent OnOk;
  TNotifyEvent OnCancel;
  std::string CurrentFolder;
  std::vector<std::string> Filters;
  bool ShowFiles = true;
  std::vector<std::string> Results;
  // A disk path.
  std::string MountTable = kDefaultMountTable;

 private:
  void AddHeaderRow(const std::string& Caption, int16_t HighlightMode);
  void AddEntryRow(const std::string& Caption, std::vector<std::string> SubItems);
  void SelectDrive();
  void ShowPath();
};

}  // namespace qorvex
