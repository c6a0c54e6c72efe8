/*
 * Gives scripts the menu pages and lets them create, read and change GUI controls. A script starts
 * from a page object or an existing control, passes it as Parent to a creator, and then works on
 * the returned control through the property rows. Creation runs in a fixed order: check the parent
 * and the room for script-made objects, append the control, mark it, then style it from the
 * creator page. Plain fields are bound directly; a function stands in between where a change needs
 * a limit check, a fade or the control's own setter. Limits are tested before the change they
 * guard, so a refused call leaves the control as it was.
 */
#include "scriptbindings/gui_unit.h"

#include <array>
#include <string>
#include <string_view>

#include "gui/menu_manager_base.h"
#include "gui/text_lines.h"
#include "script/script_error.h"
#include "scriptbindings/binding_limits.h"
#include "scriptbindings/binding_roots.h"

namespace qorvex {

namespace {

using TGuiObject = TDGL_Framework_GUIObject;

// ---- pages ----

template <TScriptMenuPage Page>
TGuiObject* MenuPage() {
  // The page is a template argument because the script functions take no parameter: each page has
  // its own instantiation and its own row.
  return ScriptBindingRoots().MenuPageObject(Page);
}

// ---- creators ----

// The page whose fonts and skin the made controls take: the main-menu page, or without menus a
// page without any.
const TMenuManager_Base& CreatorPage() {
  // Static because a reference to it is returned; a local page would be gone by the time the
  // caller styles its control.
  static const TMenuManager_Base Bare(nullptr);
  // Looked up on each call and not kept, so controls made after the main menu appears take its
  // style even if earlier ones used Bare.
  const TMenuManager_Base* MainMenu = ScriptBindingRoots().MainMenuPage();
  return MainMenu != nullptr ? *MainMenu : Bare;
}

// A new T appended to Parent's children, counted as script-made. A control without parent would
// belong to nobody; one below kMaxGuiDepth levels is refused by NewGuiChild (std::length_error).
template <class T>
T& MakeControl(TGuiObject* Parent) {
  // Must come first, since Parent is dereferenced below.
  if (Parent == nullptr) throw EQorScriptError("Parent is nil: a control needs a parent");
  // Asked before the control exists: once it is appended, a refusal would leave an unwanted child
  // behind.
  RequireScriptMadeObjectRoom();
  // The control lives among Parent's children; the reference is only borrowed. If this throws, the
  // mark below is not reached and nothing is counted.
  T& Control = *NewGuiChild<T>(*Parent);
  // Marked before any styling, so the control already counts as script-made if a setup routine
  // throws.
  Control.MarkScriptMade();
  return Control;
}

// A control set up by the factories' setup routine of its kind. Unlike the factories, the
// creators set no caption or text, place or size, and give buttons no mouse-enter sound.
template <class T, void (TMenuManager_Base::*Setup)(T&) const>
T* CreateControl(TGuiObject* Parent) {
  // T and Setup are chosen together in the row, so the compiler rejects a routine meant for
  // another kind: SetupEdit, for example, does not fit a button. Setup is a const member, so
  // styling a control does not alter the page.
  T& Control = MakeControl<T>(Parent);
  (CreatorPage().*Setup)(Control);
  // The script gets a plain pointer; the control still belongs to its parent.
  return &Control;
}

// Cannot use CreateControl: SetupLabel takes a second argument and so does not match the Setup
// parameter there.
TDGL_Framework_Label* CreateLabel(TGuiObject* Parent) {
  auto& Label = MakeControl<TDGL_Framework_Label>(Parent);
  CreatorPage().SetupLabel(Label, false);
  return &Label;
}

TDGL_Framework_CheckBox* CreateCheckBox(TGuiObject* Parent) {
  auto& CheckBox = MakeControl<TDGL_Framework_CheckBox>(Parent);
  CreatorPage().SetupCheckBox(CheckBox);
  // Assigned after SetupCheckBox, so this colour holds whatever text colour the setup chose.
  CheckBox.TextColor = {1, 0.5f, 0.5f, 1};
  return &CheckBox;
}

// Needs a second step after the common setup, filling the box with an empty value, and therefore
// has its own function instead of a CreateControl row.
TDGL_Framework_Textbox* CreateMemo(TGuiObject* Parent) {
  auto& Memo = MakeControl<TDGL_Framework_Textbox>(Parent);
  CreatorPage().SetupTextbox(Memo);
  TMenuManager_Base::FillTextbox(Memo, {});
  return &Memo;
}

// ---- TQor_GUI_Object ----

TGuiObject* GetObjectN(TGuiObject& Self, const std::string& Name) {
  // The search is left to Self's own Children list, the same list GetObjectI indexes, so a control
  // has to be sought through its parent.
  return Self.Children.FindByName(Name);
}
TGuiObject* GetObjectI(TGuiObject& Self, int32_t Index) { return Self.Children.GetItem(Index); }
TGuiObject* GetParent(TGuiObject& Self) { return Self.Parent(); }
// The absolute position is worked out by the object and has no setter row; scripts move a control
// through Left and Top.
float GetAbsoluteLeft(TGuiObject& Self) { return Self.GetAbsoluteLeft(); }
float GetAbsoluteTop(TGuiObject& Self) { return Self.GetAbsoluteTop(); }

// ---- labels and their kinds ----

void SetCaption(TDGL_Framework_Label& Self, TStoredText Caption) { Self.SetCaption(Caption.Text); }

// The button's fade starts over when its down state changes.
void SetDownState(TDGL_Framework_Button& Self, bool Down) {
  // Without this return, a script that sets the same state every frame would restart the fade each
  // time and it would never finish.
  if (Self.DownState == Down) return;
  Self.DownState = Down;
  // The fade runs towards the new state: going down leads from NormalColor to HoverColor, coming
  // up leads back. Both ends are set before FadeRestart is raised.
  Self.FadeFrom = Down ? Self.NormalColor : Self.HoverColor;
  Self.FadeTo = Down ? Self.HoverColor : Self.NormalColor;
  Self.FadeRestart = true;
}

// Goes through the control's SetChecked, while the getter row reads the Checked field directly.
// Binding the field for writing as well would bypass that method.
void SetChecked(TDGL_Framework_CheckBox& Self, bool Checked) { Self.SetChecked(Checked); }

// ---- TQor_GUI_Memo ----

// Each line of the inner box followed by CR LF.
std::string GetMemoText(TDGL_Framework_Textbox& Self) {
  // The text belongs to the inner Box, not to the memo control itself.
  const TGuiLines& Lines = Self.Box->Lines;
  size_t Size = 0;
  // First pass: adds up the exact length so that the text is allocated once. The 2 is for CR LF;
  // the lines "ab" and "" need 4 + 2 = 6 bytes.
  for (size_t Index = 0; Index < Lines.Count(); ++Index) Size += Lines[Index].size() + 2;
  std::string Text;
  Text.reserve(Size);
  // Second pass. The last line gets its CR LF too, and a box without lines gives an empty string.
  for (size_t Index = 0; Index < Lines.Count(); ++Index) {
    Text += Lines[Index];
    Text += "\r\n";
  }
  return Text;
}

// The box's lines become Text split at its line breaks, as one change of the lines.
void SetMemoText(TDGL_Framework_Textbox& Self, const std::string& Text) {
  // Tested before the lines are counted, so the scan below never runs over more than
  // kMaxScriptMemoText bytes. A text of exactly that size passes.
  if (Text.size() > kMaxScriptMemoText) {
    throw EQorScriptError("Text holds " + std::to_string(Text.size()) + " bytes, at most " +
                          std::to_string(kMaxScriptMemoText) + " allowed");
  }
  // A view that the scan uses up; Text itself stays whole for the SetText call at the end.
  std::string_view Rest = Text;
  std::string_view Line;
  // The loop has no step expression: NextTextLine moves Rest forward and ends the loop by
  // returning false. Line is only needed for that call.
  for (size_t Count = 0; NextTextLine(Rest, Line);) {
    // Counts before comparing, so the limit itself is allowed: with a limit of 3, the third line
    // passes and the fourth throws. The scan stops there without reading the rest.
    if (++Count > kMaxScriptMemoLines) {
      throw EQorScriptError("Text holds more than " + std::to_string(kMaxScriptMemoLines) +
                            " lines");
    }
  }
  // Reached only when both limits hold; after either error the box still shows its former lines.
  Self.Box->Lines.SetText(Text);
}

// Uses the memo's own setter, although the matching getter row reads the AutoHideScrollBar field.
void SetAutoHideScrollBar(TDGL_Framework_Textbox& Self, bool Value) {
  Self.SetAutoHideScrollBar(Value);
}

// ---- TQor_GUI_ListItem and TQor_GUI_ListColumn ----

int32_t SubItemsGetCount(TDGL_Framework_ListItem& Self) { return Self.SubItems.Count(); }
// Out of range: the list index error (EListError).
std::string SubItemsGetText(TDGL_Framework_ListItem& Self, int32_t Index) {
  return Self.SubItems.GetText(Index);
}
void SubItemsAdd(TDGL_Framework_ListItem& Self, TStoredText Text) {
  // With >= the item can be filled up to the limit exactly, and the call that would pass it throws
  // before Add.
  if (Self.SubItems.Count() >= kMaxScriptListSubItems) {
    throw EQorScriptError("the item holds " + std::to_string(kMaxScriptListSubItems) +
                          " sub-items, no more allowed");
  }
  Self.SubItems.Add(Text.Text);
}
void SubItemsDelete(TDGL_Framework_ListItem& Self, int32_t Index) { Self.SubItems.Delete(Index); }

// Naming the column as Self keeps its type in the signature even if Width is inherited: a pointer
// to an inherited member has the base class's type.
float GetColumnWidth(TDGL_Framework_ListColumn& Self) { return Self.Width; }
void SetColumnWidth(TDGL_Framework_ListColumn& Self, float Width) { Self.Width = Width; }

// ---- TQor_GUI_ListView ----

TDGL_Framework_ListItem* AddItem(TDGL_Framework_ListView& Self) {
  // Items have no limit per list here, unlike columns and sub-items; what bounds them is the room
  // shared by script-made objects.
  RequireScriptMadeObjectRoom();
  TDGL_Framework_ListItem* Item = Self.AddItem();
  // The list view creates the item itself, so MakeControl is not involved and the mark has to be
  // set here.
  Item->MarkScriptMade();
  return Item;
}
TDGL_Framework_ListColumn* AddColumn(TDGL_Framework_ListView& Self) {
  // Two limits apply: first the columns of this view, then the room shared by script-made objects.
  // Both are tested before AddColumn, so a refusal leaves the view unchanged.
  if (Self.GetColumnCount() >= kMaxScriptListColumns) {
    throw EQorScriptError("the list view holds " + std::to_string(kMaxScriptListColumns) +
                          " columns, no more allowed");
  }
  RequireScriptMadeObjectRoom();
  TDGL_Framework_ListColumn* Column = Self.AddColumn();
  // Keeps the column in the same count as controls and items, which the room check relies on.
  Column->MarkScriptMade();
  return Column;
}
TDGL_Framework_ListItem* GetItem(TDGL_Framework_ListView& Self, int32_t Index) {
  return Self.GetItem(Index);
}
TDGL_Framework_ListColumn* GetColumn(TDGL_Framework_ListView& Self, int32_t Index) {
  return Self.GetColumn(Index);
}
int32_t GetItemCount(TDGL_Framework_ListView& Self) { return Self.GetItemCount(); }
int32_t GetColumnCount(TDGL_Framework_ListView& Self) { return Self.GetColumnCount(); }
// Deleted and cleared entries leave the list at once; an index out of range changes nothing.
void DeleteItem(TDGL_Framework_ListView& Self, int32_t Index) { Self.DeleteItem(Index); }
void DeleteColumn(TDGL_Framework_ListView& Self, int32_t Index) { Self.DeleteColumn(Index); }
void ClearItems(TDGL_Framework_ListView& Self) { Self.ClearItems(); }
void ClearColumns(TDGL_Framework_ListView& Self) { Self.ClearColumns(); }

// Pairs script names with adapters. Getter and Setter rows read or store a member directly, Method
// rows pass Self to a function above, and Empty rows give only a signature with no function behind
// it. AsByte is used on the alignment fields, in both directions.
std::vector<TScriptBindingRow> GuiRows() {
  using O = TGuiObject;
  using L = TDGL_Framework_Label;
  using B = TDGL_Framework_Button;
  using C = TDGL_Framework_CheckBox;
  using P = TDGL_Framework_ProgressBar;
  using E = TDGL_Framework_Edit;
  using M = TDGL_Framework_Textbox;
  using I = TDGL_Framework_ListItem;
  using K = TDGL_Framework_ListColumn;
  using V = TDGL_Framework_ListView;
  using S = TMenuManager_Base;
  using Page = TScriptMenuPage;
  // Two pairs are easily confused: TQor_GUI_Object.SetEnabled stores Enabled, while
  // TQor_GUI_Button.SetEnabled stores ButtonEnabled, a separate field. Before turning a Method row
  // into a Setter row, look at its function: SetDownState, for instance, also restarts the fade.
  const std::array Rows{
      Free<&MenuPage<Page::MainMenu>>("Qor_GUI_Menu_GetMainMenu"),
      Free<&MenuPage<Page::SinglePlayer>>("Qor_GUI_Menu_GetSinglePlayerMenu"),
      Free<&MenuPage<Page::ListServers>>("Qor_GUI_Menu_GetListServerMenu"),
      Free<&MenuPage<Page::OptionsMenu>>("Qor_GUI_Menu_GetOptionsMenu"),
      Free<&MenuPage<Page::MultiplayerLobby>>("Qor_GUI_Menu_GetMultiPlayerLobbyMenu"),
      Free<&MenuPage<Page::IngameMenu>>("Qor_GUI_Menu_GetIngameMenuMenu"),
      Free<&CreateControl<B, &S::SetupButton>>("Qor_GUI_Create_Button", "Parent"),
      Free<&CreateCheckBox>("Qor_GUI_Create_CheckBox", "Parent"),
      Free<&CreateControl<E, &S::SetupEdit>>("Qor_GUI_Create_Edit", "Parent"),
      Free<&CreateLabel>("Qor_GUI_Create_Label", "Parent"),
      Free<&CreateControl<V, &S::SetupListView>>("Qor_GUI_Create_ListView", "Parent"),
      Free<&CreateControl<P, &S::SetupProgressBar>>("Qor_GUI_Create_ProgressBar", "Parent"),
      Free<&CreateMemo>("Qor_GUI_Create_Memo", "Parent"),
      // TQor_GUI_Object
      Method<&GetObjectN>("TQor_GUI_Object.GetObjectN", "Name"),
      Method<&GetObjectI>("TQor_GUI_Object.GetObjectI", "Index"),
      Method<&GetParent>("TQor_GUI_Object.GetParent"),
      Method<&GetAbsoluteLeft>("TQor_GUI_Object.GetAbsoluteLeft"),
      Method<&GetAbsoluteTop>("TQor_GUI_Object.GetAbsoluteTop"),
      Getter<&O::Color>("TQor_GUI_Object.GetColor"),
      Setter<&O::Color>("TQor_GUI_Object.SetColor"),
      Getter<&O::Visible>("TQor_GUI_Object.GetVisible"),
      Setter<&O::Visible>("TQor_GUI_Object.SetVisible"),
      Getter<&O::Enabled>("TQor_GUI_Object.GetEnabled"),
      Setter<&O::Enabled>("TQor_GUI_Object.SetEnabled"),
      Getter<&O::Name>("TQor_GUI_Object.GetName"),
      Setter<&O::Name>("TQor_GUI_Object.SetName"),
      Getter<&O::Left>("TQor_GUI_Object.GetLeft"),
      Setter<&O::Left>("TQor_GUI_Object.SetLeft"),
      Getter<&O::Top>("TQor_GUI_Object.GetTop"),
      Setter<&O::Top>("TQor_GUI_Object.SetTop"),
      Getter<&O::Width>("TQor_GUI_Object.GetWidth"),
      Setter<&O::Width>("TQor_GUI_Object.SetWidth"),
      Getter<&O::Height>("TQor_GUI_Object.GetHeight"),
      Setter<&O::Height>("TQor_GUI_Object.SetHeight"),
      Getter<&O::Tag>("TQor_GUI_Object.GetTag"),
      Setter<&O::Tag>("TQor_GUI_Object.SetTag"),
      Getter<&O::TagFloat>("TQor_GUI_Object.GetTagFloat"),
      Setter<&O::TagFloat>("TQor_GUI_Object.SetTagFloat"),
      Getter<&O::EventMouseEnter>("TQor_GUI_Object.Event_GetMouseEnter"),
      Setter<&O::EventMouseEnter>("TQor_GUI_Object.Event_SetMouseEnter", "Name"),
      Getter<&O::EventMouseLeave>("TQor_GUI_Object.Event_GetMouseLeave"),
      Setter<&O::EventMouseLeave>("TQor_GUI_Object.Event_SetMouseLeave", "Name"),
      Getter<&O::EventMouseDown>("TQor_GUI_Object.Event_GetMouseDown"),
      Setter<&O::EventMouseDown>("TQor_GUI_Object.Event_SetMouseDown", "Name"),
      Getter<&O::EventMouseUp>("TQor_GUI_Object.Event_GetMouseUp"),
      Setter<&O::EventMouseUp>("TQor_GUI_Object.Event_SetMouseUp", "Name"),
      Getter<&O::EventMouseMove>("TQor_GUI_Object.Event_GetMouseMove"),
      Setter<&O::EventMouseMove>("TQor_GUI_Object.Event_SetMouseMove", "Name"),
      Getter<&O::EventKeyDown>("TQor_GUI_Object.Event_GetKeyDown"),
      Setter<&O::EventKeyDown>("TQor_GUI_Object.Event_SetKeyDown", "Name"),
      Getter<&O::EventKeyPress>("TQor_GUI_Object.Event_GetOnKeyPress"),
      Setter<&O::EventKeyPress>("TQor_GUI_Object.Event_SetOnKeyPress", "Name"),
      Getter<&O::EventClick>("TQor_GUI_Object.Event_GetClick"),
      Setter<&O::EventClick>("TQor_GUI_Object.Event_SetClick", "Name"),
      Getter<&O::EventDblClick>("TQor_GUI_Object.Event_GetDblClick"),
      Setter<&O::EventDblClick>("TQor_GUI_Object.Event_SetDblClick", "Name"),
      Getter<&O::EventBeforeRender>("TQor_GUI_Object.Event_GetBeforeRender"),
      Setter<&O::EventBeforeRender>("TQor_GUI_Object.Event_SetBeforeRender", "Name"),
      // TQor_GUI_Label
      Getter<&L::Caption>("TQor_GUI_Label.GetCaption"),
      Method<&SetCaption>("TQor_GUI_Label.SetCaption", "Caption"),
      Getter<&L::TextColor>("TQor_GUI_Label.GetTextColor"),
      Setter<&L::TextColor>("TQor_GUI_Label.SetTextColor"),
      Getter<&L::TextAlign, AsByte>("TQor_GUI_Label.GetTextAlign"),
      Setter<&L::TextAlign, AsByte>("TQor_GUI_Label.SetTextAlign", "Align"),
      Getter<&L::TextTop>("TQor_GUI_Label.GetTextTop"),
      Setter<&L::TextTop>("TQor_GUI_Label.SetTextTop"),
      Getter<&L::XDelta>("TQor_GUI_Label.GetXDelta"),
      Setter<&L::XDelta>("TQor_GUI_Label.SetXDelta"),
      // TQor_GUI_Button
      Getter<&B::ButtonEnabled>("TQor_GUI_Button.GetEnabled"),
      Setter<&B::ButtonEnabled>("TQor_GUI_Button.SetEnabled"),
      Getter<&B::DownState>("TQor_GUI_Button.GetDownState"),
      Method<&SetDownState>("TQor_GUI_Button.SetDownState", "Down"),
      // TQor_GUI_CheckBox
      Getter<&C::Checked>("TQor_GUI_CheckBox.GetChecked"),
      Method<&SetChecked>("TQor_GUI_CheckBox.SetChecked", "Checked"),
      // TQor_GUI_ProgressBar
      Getter<&P::Progress>("TQor_GUI_ProgressBar.GetProgress"),
      Setter<&P::Progress>("TQor_GUI_ProgressBar.SetProgress"),
      Getter<&P::ProgressMax>("TQor_GUI_ProgressBar.GetProgressMax"),
      Setter<&P::ProgressMax>("TQor_GUI_ProgressBar.SetProgressMax"),
      Getter<&P::AutoText>("TQor_GUI_ProgressBar.GetAutoText"),
      Setter<&P::AutoText>("TQor_GUI_ProgressBar.SetAutoText"),
      Getter<&P::Digits>("TQor_GUI_ProgressBar.GetDigits"),
      Setter<&P::Digits>("TQor_GUI_ProgressBar.SetDigits"),
      // The change events carry no script names.
      Empty<std::string(P&)>("TQor_GUI_ProgressBar.Event_GetChanged"),
      Empty<void(P&, const std::string&)>("TQor_GUI_ProgressBar.Event_SetChanged", "Name"),
      // TQor_GUI_Edit
      Getter<&E::ReadOnly>("TQor_GUI_Edit.GetReadOnly"),
      Setter<&E::ReadOnly>("TQor_GUI_Edit.SetReadOnly"),
      Empty<std::string(E&)>("TQor_GUI_Edit.Event_GetChanged"),
      Empty<void(E&, const std::string&)>("TQor_GUI_Edit.Event_SetChanged", "Name"),
      // TQor_GUI_Memo
      Method<&GetMemoText>("TQor_GUI_Memo.GetText"),
      Method<&SetMemoText>("TQor_GUI_Memo.SetText", "Text"),
      Getter<&M::AutoHideScrollBar>("TQor_GUI_Memo.GetAutoHideScrollBar"),
      Method<&SetAutoHideScrollBar>("TQor_GUI_Memo.SetAutoHideScrollBar", "Value"),
      // TQor_GUI_ListItem
      Getter<&I::Caption>("TQor_GUI_ListItem.GetCaption"),
      Setter<&I::Caption>("TQor_GUI_ListItem.SetCaption", "Caption"),
      Getter<&I::UseCustomColor>("TQor_GUI_ListItem.GetUseCustomColor"),
      Setter<&I::UseCustomColor>("TQor_GUI_ListItem.SetUseCustomColor"),
      Getter<&I::CustomColor>("TQor_GUI_ListItem.GetCustomColor"),
      Setter<&I::CustomColor>("TQor_GUI_ListItem.SetCustomColor"),
      Getter<&I::UseCustomAlign>("TQor_GUI_ListItem.GetUseCustomAlign"),
      Setter<&I::UseCustomAlign>("TQor_GUI_ListItem.SetUseCustomAlign"),
      Getter<&I::CustomAlign, AsByte>("TQor_GUI_ListItem.GetCustomAlign"),
      Setter<&I::CustomAlign, AsByte>("TQor_GUI_ListItem.SetCustomAlign", "Align"),
      Method<&SubItemsGetCount>("TQor_GUI_ListItem.SubItems_GetCount"),
      Method<&SubItemsGetText>("TQor_GUI_ListItem.SubItems_GetText", "Index"),
      Method<&SubItemsAdd>("TQor_GUI_ListItem.SubItems_Add", "Text"),
      Method<&SubItemsDelete>("TQor_GUI_ListItem.SubItems_Delete", "Index"),
      // TQor_GUI_ListColumn
      Getter<&K::Caption>("TQor_GUI_ListColumn.GetCaption"),
      Setter<&K::Caption>("TQor_GUI_ListColumn.SetCaption", "Caption"),
      Getter<&K::TextAlign, AsByte>("TQor_GUI_ListColumn.GetTextAlign"),
      Setter<&K::TextAlign, AsByte>("TQor_GUI_ListColumn.SetTextAlign", "Align"),
      Method<&GetColumnWidth>("TQor_GUI_ListColumn.GetWidth"),
      Method<&SetColumnWidth>("TQor_GUI_ListColumn.SetWidth", "Width"),
      // TQor_GUI_ListView
      Method<&AddItem>("TQor_GUI_ListView.AddItem"),
      Method<&AddColumn>("TQor_GUI_ListView.AddColumn"),
      Method<&GetItem>("TQor_GUI_ListView.GetItem", "Index"),
      Method<&GetColumn>("TQor_GUI_ListView.GetColumn", "Index"),
      Method<&GetItemCount>("TQor_GUI_ListView.GetItemCount"),
      Method<&GetColumnCount>("TQor_GUI_ListView.GetColumnCount"),
      Method<&DeleteItem>("TQor_GUI_ListView.DeleteItem", "Index"),
      Method<&DeleteColumn>("TQor_GUI_ListView.DeleteColumn", "Index"),
      Method<&ClearItems>("TQor_GUI_ListView.ClearItems"),
      Method<&ClearColumns>("TQor_GUI_ListView.ClearColumns"),
      Getter<&V::ItemIndex>("TQor_GUI_ListView.GetItemIndex"),
      Setter<&V::ItemIndex>("TQor_GUI_ListView.SetItemIndex", "Index"),
      Getter<&V::ColumnIndex>("TQor_GUI_ListView.GetColumnIndex"),
      Setter<&V::ColumnIndex>("TQor_GUI_ListView.SetColumnIndex", "Index"),
      Getter<&V::ColumnClickable>("TQor_GUI_ListView.GetColumnClickable"),
      Setter<&V::ColumnClickable>("TQor_GUI_ListView.SetColumnClickable"),
      Getter<&V::UseSubItemColor>("TQor_GUI_ListView.GetUseSubItemColor"),
      Setter<&V::UseSubItemColor>("TQor_GUI_ListView.SetUseSubItemColor"),
      Getter<&V::ColumnFontColor>("TQor_GUI_ListView.GetColumnFontColor"),
      Setter<&V::ColumnFontColor>("TQor_GUI_ListView.SetColumnFontColor"),
      Getter<&V::ColumnSelColor>("TQor_GUI_ListView.GetColumnSelColor"),
      Setter<&V::ColumnSelColor>("TQor_GUI_ListView.SetColumnSelColor"),
      Getter<&V::ColumnColor>("TQor_GUI_ListView.GetColumnColor"),
      Setter<&V::ColumnColor>("TQor_GUI_ListView.SetColumnColor"),
      Getter<&V::ItemFontColor>("TQor_GUI_ListView.GetItemFontColor"),
      Setter<&V::ItemFontColor>("TQor_GUI_ListView.SetItemFontColor"),
      Getter<&V::SubItemColor>("TQor_GUI_ListView.GetSubItemColor"),
      Setter<&V::SubItemColor>("TQor_GUI_ListView.SetSubItemColor"),
      // The selection and column-click events carry no script names.
      Empty<std::string(V&)>("TQor_GUI_ListView.Event_GetSelChanged"),
      Empty<void(V&, const std::string&)>("TQor_GUI_ListView.Event_SetSelChanged", "Name"),
      Empty<std::string(V&)>("TQor_GUI_ListView.Event_GetColumnClick"),
      Empty<void(V&, const std::string&)>("TQor_GUI_ListView.Event_SetColumnClick", "Name"),
  };
  // The array's length comes from the list above, so this number must be changed along with any
  // row added or removed, or the build stops.
  static_assert(std::tuple_size_v<decltype(Rows)> == 144);
  // Copies the rows in the order listed; the local array ends with this call.
  return {Rows.begin(), Rows.end()};
}

}  // namespace

// Passes its own address to RegisterBindingUnit as a template argument, which ties the
// registration function to this unit at compile time.
const TScriptBindingUnit& GuiBindingUnit() {
  // Built once, on the first call, and then shared. A GUI class that gains rows for the first time
  // also needs its StaticScriptClass in this list; the functions are listed, not called, at this
  // point.
  static const TScriptBindingUnit Unit(
      "Qor_Script_inc_GUI", "Qor_GUI", GuiRows(),
      {&TDGL_Framework_GUIObject::StaticScriptClass, &TDGL_Framework_Label::StaticScriptClass,
       &TDGL_Framework_Button::StaticScriptClass, &TDGL_Framework_CheckBox::StaticScriptClass,
       &TDGL_Framework_ProgressBar::StaticScriptClass, &TDGL_Framework_Edit::StaticScriptClass,
       &TDGL_Framework_Textbox::StaticScriptClass, &TDGL_Framework_ListView::StaticScriptClass,
       &TDGL_Framework_ListItem::StaticScriptClass, &TDGL_Framework_ListColumn::StaticScriptClass},
      &RegisterBindingUnit<&GuiBindingUnit>);
  return Unit;
}

}  // namespace qorvex
