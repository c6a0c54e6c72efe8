#pragma once
// TMenuManager_OptionsMenu_Input: the Input page of the options window: the key assignment list
// (actions with two keys each), the buttons that change or clear a key and the capture panel
// that waits for the key, mouse button or wheel turn to assign.
//
// Rows and cells. Every row carries the tag kKeyRowTag, so the language walk leaves it alone;
// FillKeyList relabels it. The page keeps, per row item (by its script handle, not its index, so
// rows a script adds or deletes cannot redirect a change), which key-table cells the row shows:
// an action's two keys (writable, except Escape's), a debugging key (read-only) or none (header
// and blank rows). Change and Remove act only on a selected row with writable cells, whatever
// the buttons' state or the row's sub-items, which scripts may change.
//
// A capture remembers its row by handle: a row freed meanwhile takes no key. FillKeyList ends a
// capture in progress.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>

#include "engine/key_assignment.h"
#include "gui/options_menu_page.h"

namespace qorvex {

class TMenuManager_OptionsMenu_Input : public TMenuManager_OptionsMenuPage {
 public:
  static constexpr int32_t kKeyRowTag = -10254;
  static constexpr int32_t kEscapeKey = 27;

  using TMenuManager_OptionsMenuPage::TMenuManager_OptionsMenuPage;

  // The list, the four buttons (disabled), the rows, then the capture panel (made in the menus
  // root, moved into the page root so it hides with its tab).
  void BuildPage() override;
  // Ends a capture, clears the list and adds the rows from the current key table; the developer
  // rows only with "-developer".
  void FillKeyList();
  // Centres the capture panel in the page root.
  void CenterCapturePanel();
  // The capture edit's key (also the wheel's 251 and 252 from the main window): Escape cancels,
  // any other code is written into the remembered cell; the panel hides.
  void CaptureKeyDown(int32_t Key);
  // A button on the panel, its label or the edit: left 1, right 2, middle 4.
  void CaptureMouseDown(TMouseButton Button);
  // The capture panel and all its ancestors are visible: a key is awaited.
  bool IsCapturing() const;

  // Handlers: the selection (buttons enabled exactly on a changeable row), "Change Key n" and
  // "Remove Key n" (Slot 1 or 2).
  void KeySelected(TObject* Sender);
  void ChangeKeyClick(int32_t Slot);
  void RemoveKeyClick(int32_t Slot);

  // Children of the page root, which the GUI tree owns; nil before BuildPage.
  TDGL_Framework_ListView* KeyList = nullptr;
  TDGL_Framework_Button* ChangeKey1Button = nullptr;
  TDGL_Framework_Button* ChangeKey2Button = nullptr;
  TDGL_Framework_Button* RemoveKey1Button = nullptr;
  TDGL_Framework_Button* RemoveKey2Button = nullptr;
  TDGL_Framework_Form* CapturePanel = nullptr;
  TDGL_Framework_Label* CaptureLabel = nullptr;
  TDGL_Framework_Edit* CaptureEdit = nullptr;

 private:
  // The key-table cells a row shows: an action's (writable unless Fixed) or a debugging key's.
  struct TRowCells {
    std::optional<TKeyAction> Action;
    size_t DebugKey = 0;
    bool Fixed = false;
  };

  // A header row (green, left-aligned, always highlighted); with an empty caption a blank row.
  void AddHeaderRow(const std::string& Caption);
  void AddKeyRow(const std::string& Caption, const TRowCells& Cells);
  // Sub-items 0 and 1 name the cells' keys (empty without cells); a changeable row keeps exactly
  // two, any other gets the empty third; a row without caption is never highlighted.
  static void SetRow(TDGL_Framework_ListItem& Item, const TRowCells* Cells);
  static int32_t CellValue(const TRowCells& Cells, int32_t Slot);
  static bool Changeable(const TRowCells& Cells) { return Cells.Action.has_value() && !Cells.Fixed; }
  // The selected row's cells when it is changeable, else none.
  std::optional<std::pair<TDGL_Framework_ListItem*, TRowCells>> SelectedChangeableRow() const;
  // The live item of KeyList behind Handle; nil when it was freed or left the list.
  TDGL_Framework_ListItem* KeyItem(uint32_t Handle) const;
  void EnableButtons(bool Value);
  // Hides the panel and forgets the remembered row and cell; the list enabled again.
  void EndCapture();
  // The four buttons and the list enabled; while the panel shows, Key (none: cancelled) is
  // written into the remembered cell when its row still lives, then EndCapture.
  void TakeCapture(std::optional<int32_t> Key);

  // Row cells by the items' script handles; header and blank rows have none.
  std::map<uint32_t, TRowCells> rowCells_;
  uint32_t captureRow_ = 0;
  int32_t captureSlot_ = 0;
};

}  // namespace qorvex
