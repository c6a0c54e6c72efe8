/*
 * Shows the key bindings as a table and lets the user change or clear them. rowCells_ links a
 * row's script handle to the binding it displays; header rows have no entry and so cannot be
 * edited. Selecting a changeable row enables the four buttons. A change click stores the row and
 * slot and opens the capture panel, whose next key or mouse press goes through TakeCapture into
 * the binding and back into the row's text. EndCapture closes the panel and clears the stored row,
 * also when the table is refilled.
 */
#include "gui/options_menu_input.h"

#include <algorithm>
#include <array>
#include <utility>

#include "core/language_texts.h"
#include "core/param_strings.h"
#include "core/script_object.h"
#include "gui/gui_root_component.h"
#include "gui/key_names.h"
#include "gui/menu_dialog_support.h"
#include "sound/default_playlists.h"
#include "gui/text_align.h"

namespace qorvex {
namespace {

constexpr TVec4f kHeaderColor{0.2f, 1.0f, 0.2f, 1.0f};
constexpr TVec4f kWhite{1, 1, 1, 1};
// Header rows ask for the first mode; SetRow gives rows with an empty caption, the spacers, the
// second.
constexpr int16_t kAlwaysHighlighted = 1;
constexpr int16_t kNeverHighlighted = -1;

// A key row of the table: its caption and action.
struct TActionRow {
  const std::string* Caption;
  TKeyAction Action;
};

const std::array<TActionRow, 9> kMovementRows = {{
    {&Qor_Text_Menu_Options_Input_Names_MoveForward, TKeyAction::MoveForward},
    {&Qor_Text_Menu_Options_Input_Names_MoveBack, TKeyAction::MoveBackward},
    {&Qor_Text_Menu_Options_Input_Names_StrafeLeft, TKeyAction::StrafeLeft},
    {&Qor_Text_Menu_Options_Input_Names_StrafeRight, TKeyAction::StrafeRight},
    {&Qor_Text_Menu_Options_Input_Names_TurnLeft, TKeyAction::TurnLeft},
    {&Qor_Text_Menu_Options_Input_Names_TurnRight, TKeyAction::TurnRight},
    {&Qor_Text_Menu_Options_Input_Names_Run, TKeyAction::Run},
    {&Qor_Text_Menu_Options_Input_Names_RunToggle, TKeyAction::RunToggle},
    {&Qor_Text_Menu_Options_Input_Names_Jump, TKeyAction::Jump},
}};
const std::array<TActionRow, 2> kMultiplayerRows = {{
    {&Qor_Text_Menu_Options_Input_Names_Say, TKeyAction::Say},
    {&Qor_Text_Menu_Options_Input_Names_OpenLobby, TKeyAction::OpenLobby},
}};
const std::array<TActionRow, 2> kMiscellaneousRows = {{
    {&Qor_Text_Menu_Options_Input_Names_ScreenShot, TKeyAction::ScreenShot},
    {&Qor_Text_Menu_Options_Input_Names_NextSong, TKeyAction::NextSong},
}};

// Returns a reference into the action's own assignment, so writing to it changes the binding
// itself. Slot 1 is the first key; any other number means the second.
int32_t& ActionCell(TKeyAction Action, int32_t Slot) {
  TKeyAssign& Keys = KeysOf(Action);
  return Slot == 1 ? Keys.Key1 : Keys.Key2;
}

}  // namespace

void TMenuManager_OptionsMenu_Input::BuildPage() {
  if (PageRoot == nullptr) return;
  TDGL_Framework_GUIObject& Page = *PageRoot;
  KeyList = CreateListView(Page, 10, 10, 580, 290);
  AddListColumn(*KeyList, Qor_Text_Menu_Options_Input_Action, 250, &Qor_Text_Menu_Options_Input_Action, kAlignCentre);
  AddListColumn(*KeyList, Qor_Text_Menu_Options_Input_Key1, 150, &Qor_Text_Menu_Options_Input_Key1, kAlignCentre);
  AddListColumn(*KeyList, Qor_Text_Menu_Options_Input_Key2, 150, &Qor_Text_Menu_Options_Input_Key2, kAlignCentre);
  // The old font colour has to be copied before it is turned white below, or the key names would
  // lose their separate colour.
  KeyList->SubItemColor = KeyList->ItemFontColor;
  KeyList->UseSubItemColor = true;
  KeyList->ItemFontColor = kWhite;
  KeyList->OnSelChanged = [this](TObject* Sender) { KeySelected(Sender); };

  // The text's address is passed on with the button, so callers must give a language text that
  // outlives it, not a temporary. The buttons start disabled because no changeable row is selected
  // yet.
  const auto MakeButton = [&](const std::string& Text, float Left, TNotifyEvent OnClick) {
    TDGL_Framework_Button* Button = CreateButton(Text, Page, Left, 305, 100, 20, &Text);
    Button->Enabled = false;
    Button->OnClick = std::move(OnClick);
    return Button;
  };
  ChangeKey1Button = MakeButton(Qor_Text_Menu_Options_Input_ChangeKey1, 10, [this](TObject*) { ChangeKeyClick(1); });
  ChangeKey2Button = MakeButton(Qor_Text_Menu_Options_Input_ChangeKey2, 120, [this](TObject*) { ChangeKeyClick(2); });
  RemoveKey1Button = MakeButton(Qor_Text_Menu_Options_Input_RemoveKey1, 230, [this](TObject*) { RemoveKeyClick(1); });
  RemoveKey2Button = MakeButton(Qor_Text_Menu_Options_Input_RemoveKey2, 340, [this](TObject*) { RemoveKeyClick(2); });
  // Runs before the capture panel exists; EndCapture, which it calls, allows for that.
  FillKeyList();

  CapturePanel = CreateForm(Qor_Text_Menu_Options_Input_ChangeKey_Title, &Qor_Text_Menu_Options_Input_ChangeKey_Title,
                            140, 100);
  // Without the panel the table still shows and keys can still be removed, but ChangeKeyClick does
  // nothing.
  if (CapturePanel == nullptr) return;
  CapturePanel->Visible = false;
  // As a child of the page root the panel disappears with the page, and IsCapturing finds this out
  // by walking up its parents.
  CapturePanel->SetParent(&Page);
  CaptureLabel = CreateLabel(Qor_Text_Menu_Options_Input_ChangeKey_PressAnyKey, *CapturePanel, 20, 30, 60, 30,
                             &Qor_Text_Menu_Options_Input_ChangeKey_PressAnyKey, false);
  CaptureEdit = CreateEdit("", *CapturePanel, 20, 55, 60, 20, nullptr);
  // One handler serves the panel, its label and its edit, so a mouse button counts as the new key
  // wherever in the panel it is pressed.
  const TMouseEvent MouseDown = [this](TObject*, TMouseButton Button, TShiftState, int32_t, int32_t) {
    CaptureMouseDown(Button);
  };
  CapturePanel->OnMouseDown = MouseDown;
  CaptureLabel->OnMouseDown = MouseDown;
  CaptureEdit->OnMouseDown = MouseDown;
  CaptureEdit->OnKeyDown = [this](TObject*, uint16_t& Key, TShiftState) { CaptureKeyDown(Key); };
  CenterCapturePanel();
}

// Ends a running capture first, since the row it waits for is about to be removed. The items and
// rowCells_ are cleared together so that no entry is left for a row that is gone.
void TMenuManager_OptionsMenu_Input::FillKeyList() {
  if (KeyList == nullptr) return;
  EndCapture();
  KeyList->ClearItems();
  rowCells_.clear();
  const auto AddActionRows = [this](const auto& Rows) {
    for (const TActionRow& Row : Rows) AddKeyRow(*Row.Caption, {Row.Action, 0, false});
  };
  AddHeaderRow(Qor_Text_Menu_Options_Input_Names_Movement);
  AddActionRows(kMovementRows);
  AddHeaderRow("");
  AddHeaderRow(Qor_Text_Menu_Options_Input_Names_Multiplayer);
  AddActionRows(kMultiplayerRows);
  if (HasSwitch(kSwitchDeveloper)) {
    AddHeaderRow("");
    AddHeaderRow("Debugging");
    for (size_t Key = 0; Key < DebugKeys.size(); ++Key) {
      // A debugging row has no action; it carries its index in DebugKeys instead, and the final
      // true sets it apart from the rows of the action tables.
      AddKeyRow(std::string(DebugKeys[Key].Label), {std::nullopt, Key, true});
    }
  }
  AddHeaderRow("");
  AddHeaderRow(Qor_Text_Menu_Options_Input_Names_Miscellaneous);
  AddActionRows(kMiscellaneousRows);
  AddKeyRow(Qor_Text_Menu_Options_Input_Names_Cancel, {TKeyAction::Escape, 0, true});
  // The rows have been replaced, so the buttons are set by whatever is selected now.
  EnableButtons(SelectedChangeableRow().has_value());
}

void TMenuManager_OptionsMenu_Input::AddHeaderRow(const std::string& Caption) {
  TDGL_Framework_ListItem* Item = AddListItem(*KeyList, Caption, {}, {}, nullptr);
  Item->Tag = kKeyRowTag;
  Item->UseCustomColor = true;
  Item->CustomColor = kHeaderColor;
  Item->UseCustomAlign = true;
  Item->CustomAlign = kAlignLeft;
  Item->HighlightMode = kAlwaysHighlighted;
  // Must come after the highlight mode is set, because SetRow overrides it for a spacer row.
  SetRow(*Item, nullptr);
}

void TMenuManager_OptionsMenu_Input::AddKeyRow(const std::string& Caption, const TRowCells& Cells) {
  TDGL_Framework_ListItem* Item = AddListItem(*KeyList, Caption, {}, {}, nullptr);
  Item->Tag = kKeyRowTag;
  // Keying by handle ties the binding to the row object, whatever its position or caption.
  rowCells_[Item->ScriptHandle()] = Cells;
  SetRow(*Item, &Cells);
}

// Rebuilds the key texts from the current bindings, so it is called again after each change. A
// changeable row ends up with two sub-items, one per key; headers and fixed rows get an empty
// third one.
void TMenuManager_OptionsMenu_Input::SetRow(TDGL_Framework_ListItem& Item, const TRowCells* Cells) {
  Item.SubItems.Clear();
  Item.SubItems.Add(Cells != nullptr ? KeyName(CellValue(*Cells, 1)) : std::string());
  Item.SubItems.Add(Cells != nullptr ? KeyName(CellValue(*Cells, 2)) : std::string());
  if (Cells == nullptr || !Changeable(*Cells)) Item.SubItems.Add("");
  if (Item.Caption.empty()) Item.HighlightMode = kNeverHighlighted;
}

int32_t TMenuManager_OptionsMenu_Input::CellValue(const TRowCells& Cells, int32_t Slot) {
  if (Cells.Action) return ActionCell(*Cells.Action, Slot);
  // A debugging key has one assignment only, so its second slot reads as 0, the value
  // RemoveKeyClick also stores for a cleared key.
  return Slot == 1 ? DebugKeys[Cells.DebugKey].Key : 0;
}

// Gives nothing when the list is not built, no row is selected, or the row is a header or fixed.
// The cells are returned as a copy. Callers dereference Action without a test, so a row that
// counts as changeable must have one.
std::optional<std::pair<TDGL_Framework_ListItem*, TMenuManager_OptionsMenu_Input::TRowCells>>
TMenuManager_OptionsMenu_Input::SelectedChangeableRow() const {
  if (KeyList == nullptr) return std::nullopt;
  TDGL_Framework_ListItem* Item = KeyList->GetItem(KeyList->ItemIndex);
  if (Item == nullptr) return std::nullopt;
  const auto Found = rowCells_.find(Item->ScriptHandle());
  if (Found == rowCells_.end() || !Changeable(Found->second)) return std::nullopt;
  return std::make_pair(Item, Found->second);
}

// Resolves a handle kept from earlier, whose row may be gone by now. Even a live item is accepted
// only if it is still among this list's rows.
TDGL_Framework_ListItem* TMenuManager_OptionsMenu_Input::KeyItem(uint32_t Handle) const {
  auto* Item = dynamic_cast<TDGL_Framework_ListItem*>(
      ResolveScriptObject(Handle, TDGL_Framework_ListItem::StaticScriptClass()));
  if (Item == nullptr || KeyList == nullptr) return nullptr;
  const auto& Items = KeyList->Items();
  const bool Listed = std::any_of(Items.begin(), Items.end(), [Item](const auto& Row) { return Row.get() == Item; });
  return Listed ? Item : nullptr;
}

void TMenuManager_OptionsMenu_Input::EnableButtons(bool Value) {
  for (TDGL_Framework_Button* Button : {ChangeKey1Button, ChangeKey2Button, RemoveKey1Button, RemoveKey2Button}) {
    if (Button != nullptr) Button->Enabled = Value;
  }
}

void TMenuManager_OptionsMenu_Input::CenterCapturePanel() {
  if (CapturePanel == nullptr || PageRoot == nullptr) return;
  CenterForm(*CapturePanel, PageRoot->Width, PageRoot->Height);
}

// The panel's own flag is not enough: switching tabs or hiding the window leaves it set while a
// parent is hidden, and then no capture is on screen.
bool TMenuManager_OptionsMenu_Input::IsCapturing() const {
  if (CapturePanel == nullptr) return false;
  for (const TDGL_Framework_GUIObject* Control = CapturePanel; Control != nullptr; Control = Control->Parent()) {
    if (!Control->Visible) return false;
  }
  return true;
}

void TMenuManager_OptionsMenu_Input::KeySelected(TObject*) { EnableButtons(SelectedChangeableRow().has_value()); }

void TMenuManager_OptionsMenu_Input::ChangeKeyClick(int32_t Slot) {
  const auto Row = SelectedChangeableRow();
  if (!Row || CapturePanel == nullptr) return;
  PlayMenuSound(default_playlists::kBtnClick);
  // The handle is kept rather than the pointer, since the row may be removed before a key arrives.
  captureRow_ = Row->first->ScriptHandle();
  captureSlot_ = Slot;
  CapturePanel->Visible = true;
  CaptureEdit->SetCaption("");
  // Key presses are taken by the edit's handler, so it needs the focus for the capture to receive
  // them.
  if (auto* MenusRoot = dynamic_cast<TDGL_Framework_GUIRootComponent*>(Root)) MenusRoot->SetFocusedControl(CaptureEdit);
  EnableButtons(false);
  // Together with the disabled buttons this keeps the selection from changing and a second capture
  // from starting until TakeCapture or EndCapture frees the list.
  KeyList->Enabled = false;
}

void TMenuManager_OptionsMenu_Input::RemoveKeyClick(int32_t Slot) {
  const auto Row = SelectedChangeableRow();
  if (!Row) return;
  PlayMenuSound(default_playlists::kDefError);
  // Writes straight into the binding; the row's text is stale until SetRow below.
  ActionCell(*Row->second.Action, Slot) = 0;
  SetRow(*Row->first, &Row->second);
}

void TMenuManager_OptionsMenu_Input::CaptureKeyDown(int32_t Key) {
  // Escape is passed on as no key, which closes the panel and leaves the binding as it was, so
  // Escape cannot be assigned this way.
  TakeCapture(Key != kEscapeKey ? std::optional<int32_t>(Key) : std::nullopt);
}

// Mouse buttons become key codes and share the same cells as keyboard keys. A button not listed
// here leaves the capture waiting.
void TMenuManager_OptionsMenu_Input::CaptureMouseDown(TMouseButton Button) {
  switch (Button) {
    case TMouseButton::mbLeft:
      TakeCapture(kKeyMouseLeft);
      break;
    case TMouseButton::mbRight:
      TakeCapture(kKeyMouseRight);
      break;
    case TMouseButton::mbMiddle:
      TakeCapture(kKeyMouseMiddle);
      break;
  }
}

void TMenuManager_OptionsMenu_Input::TakeCapture(std::optional<int32_t> Key) {
  // The controls are freed before the visibility test, so they recover even if the panel was
  // hidden in the meantime.
  EnableButtons(true);
  if (KeyList != nullptr) KeyList->Enabled = true;
  if (CapturePanel == nullptr || !CapturePanel->Visible) return;
  // Item is null when the capture was cancelled, none was started, or the row has left the list;
  // the binding then stays unchanged.
  TDGL_Framework_ListItem* Item = Key && captureRow_ != 0 ? KeyItem(captureRow_) : nullptr;
  const auto Found = Item != nullptr ? rowCells_.find(captureRow_) : rowCells_.end();
  if (Found != rowCells_.end() && Changeable(Found->second)) {
    // Key has a value here, since Item is set only when it does. Just this one cell is written:
    // other actions are not searched, so the same key can be bound twice.
    ActionCell(*Found->second.Action, captureSlot_) = *Key;
    SetRow(*Item, &Found->second);
  }
  EndCapture();
}

// Leaves the four buttons to the caller: TakeCapture has already enabled them, and FillKeyList
// sets them from the new selection. A stored row of 0 means that no capture is pending.
void TMenuManager_OptionsMenu_Input::EndCapture() {
  if (CapturePanel != nullptr) CapturePanel->Visible = false;
  captureRow_ = 0;
  captureSlot_ = 0;
  if (KeyList != nullptr) KeyList->Enabled = true;
}

}  // namespace qorvex
