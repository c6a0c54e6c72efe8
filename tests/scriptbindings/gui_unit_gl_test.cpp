// The unit "Qor_GUI" on the viewer's menu manager with the bundled menu skin: the creators'
// settings, frames of what scripts may store and do (indexes outside the lists,
// progress bars and memos at their edges, controls made and lists cleared inside their own
// events) and a script that builds a menu that one frame shows.
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/texture_engine.h"
#include "gui/menu_manager_base.h"
#include "gui/menu_skin_parts.h"
#include "support/gl_pixels.h"
#include "gui_unit_world.h"

namespace qorvex::test {
namespace {

// Puts controls under the menus root, either by compiled scripts or by single routine calls, sends
// mouse and key input to that root and draws whole frames through GuiUnitWorld. Made turns a
// creator's returned handle into the C++ object, and ExpectSkinned compares a control with the
// skin of the main menu page. Many tests call Frame without reading pixels: they show that drawing
// copes with the state a script left, and only the last test reads the picture. Scripts name a
// handler as 'Units.' plus the unit's name, so those tests first add the unit to the harness.
class GuiUnitGl : public testing::Test {
 protected:
  TScriptObject* Made(const std::string& Creator, TDGL_Framework_GUIObject& Parent) {
    const TCallOutcome Outcome = CallRoutine(Creator, {GuiUnitWorld::HandleOf(&Parent)});
    // The message dereferences Error only when the check fails, since the streamed part is
    // evaluated only then.
    EXPECT_FALSE(Outcome.Error) << *Outcome.Error;
    return ResolveAnyScriptObject(TScriptHostCell(Outcome.Result.Get(), -1).Handle());
  }
  void Frame() { World->Frame(); }

 public:
  // Public, because the checks in the creators' table reach the fixture through a reference to
  // this base class, where protected members are closed to them.
  const TMenuManager_Base& Page() const { return *World->MainMenu; }
  TDGL_Framework_TextureEngine* Skin() const { return Page().SkinTextures(); }
  // Skinned with part Part from the skin's texture list.
  void ExpectSkinned(const TDGL_Framework_GUIObject& Control, int Part) const {
    // The skin's parts share one texture name, so the name alone cannot tell a face from an arrow;
    // the coordinates do.
    EXPECT_EQ(Control.TextureName, "skin1");
    EXPECT_EQ(Control.TexCoords, kSkinParts[Part]);
    EXPECT_EQ(Control.TextureEngine, Skin());
  }

 protected:
  std::unique_ptr<GuiUnitWorld> World = std::make_unique<GuiUnitWorld>();
  // Frame pixels are counted from the bottom and controls from the top, so row y is read at
  // kHeight - 1 - y.
  static constexpr int kHeight = GuiUnitWorld::kSide;
};

// ---- creators ----

struct CreatorRow {
  const char* Creator;
  const char* ScriptClass;
  // The kind's own settings; Parent's texture list is Parent.
  std::function<void(const GuiUnitGl&, TScriptObject&, TDGL_Framework_TextureEngine* Parent)> Check;
};

TEST_F(GuiUnitGl, CreatorsSetUpEachKindAsTheirTableSays) {
  // A texture list of its own tells two cases apart: check box, label and memo take the parent's
  // list, the other four kinds take the skin's.
  TDGL_Framework_TextureEngine ParentTextures;
  TDGL_Framework_GUIObject& Parent = *NewGuiChild<TDGL_Framework_GUIObject>(*World->MenusRoot);
  Parent.TextureEngine = &ParentTextures;
  const CreatorRow Rows[] = {
      {"Qor_GUI_Create_Button", "TQor_GUI_Button",
       [](const GuiUnitGl& T, TScriptObject& Object, TDGL_Framework_TextureEngine*) {
         auto& B = dynamic_cast<TDGL_Framework_Button&>(Object);
         EXPECT_EQ(B.NormalColor, TMenuManager_Base::kFactoryButtonRestColor);
         // FadeTo equals the rest colour, so a new button has no other colour to fade to.
         EXPECT_EQ(B.FadeTo, TMenuManager_Base::kFactoryButtonRestColor);
         EXPECT_EQ(B.TextTop, 13.0f);
         EXPECT_EQ(B.Font, T.Page().TextFont);
         T.ExpectSkinned(B, kSkinPartFace);
         EXPECT_FALSE(B.OnMouseEnter);
       }},
      {"Qor_GUI_Create_CheckBox", "TQor_GUI_CheckBox",
       [](const GuiUnitGl& T, TScriptObject& Object, TDGL_Framework_TextureEngine* ParentList) {
         auto& C = dynamic_cast<TDGL_Framework_CheckBox&>(Object);
         EXPECT_EQ(C.Font, T.Page().TextFont);
         EXPECT_EQ(C.TextAlign, 0);
         EXPECT_EQ(C.TextTop, 13.0f);
         EXPECT_EQ(C.Color, (TVec4f{0, 0, 0, 0}));
         EXPECT_EQ(C.TextColor, (TVec4f{1, 0.5f, 0.5f, 1}));
         EXPECT_EQ(C.TextureEngine, ParentList);
         EXPECT_EQ(C.BoxButton->TextureName, "skin1");
         EXPECT_EQ(C.BoxButton->TextureEngine, T.Skin());
         EXPECT_EQ(C.UncheckedRect, (TGuiTexCoords{0.582f, 0.36f, 0.702f, 0.475f}));
         EXPECT_EQ(C.CheckedRect, (TGuiTexCoords{0.7f, 0.235f, 0.82f, 0.35f}));
         // The box starts with the unchecked picture; CheckedRect is kept ready for the checked
         // state.
         EXPECT_EQ(C.BoxButton->TexCoords, C.UncheckedRect);
       }},
      {"Qor_GUI_Create_Edit", "TQor_GUI_Edit",
       [](const GuiUnitGl& T, TScriptObject& Object, TDGL_Framework_TextureEngine*) {
         auto& E = dynamic_cast<TDGL_Framework_Edit&>(Object);
         EXPECT_EQ(E.Font, T.Page().EditFont);
         EXPECT_EQ(E.TextTop, 13.0f);
         T.ExpectSkinned(E, kSkinPartFace);
         EXPECT_TRUE(E.ClickPlacesCaret);
       }},
      {"Qor_GUI_Create_Label", "TQor_GUI_Label",
       [](const GuiUnitGl& T, TScriptObject& Object, TDGL_Framework_TextureEngine* ParentList) {
         auto& L = dynamic_cast<TDGL_Framework_Label&>(Object);
         EXPECT_EQ(L.Font, T.Page().TextFont);
         EXPECT_EQ(L.TextAlign, 0);
         EXPECT_EQ(L.TextTop, 13.0f);
         EXPECT_EQ(L.Color, (TVec4f{0, 0, 0, 0}));
         EXPECT_EQ(L.TextColor, (TVec4f{1, 0.5f, 0.5f, 1}));
         EXPECT_EQ(L.TextureName, "");
         EXPECT_EQ(L.TextureEngine, ParentList);
       }},
      {"Qor_GUI_Create_ListView", "TQor_GUI_ListView",
       [](const GuiUnitGl& T, TScriptObject& Object, TDGL_Framework_TextureEngine*) {
         auto& V = dynamic_cast<TDGL_Framework_ListView&>(Object);
         EXPECT_EQ(V.HeaderFont, T.Page().CaptionFont);
         EXPECT_EQ(V.ItemFont, T.Page().EditFont);
         EXPECT_EQ(V.ColumnFontColor, (TVec4f{0.8f, 0.8f, 0.8f, 1}));
         EXPECT_EQ(V.ColumnColor, (TVec4f{0.5f, 0.5f, 0.5f, 1}));
         EXPECT_EQ(V.ItemFontColor, (TVec4f{0.6f, 0.6f, 1, 1}));
         EXPECT_EQ(V.Color, (TVec4f{0.5f, 0.5f, 0.5f, 1}));
         EXPECT_EQ(V.ScrollBar->Color, (TVec4f{0.1f, 0.1f, 0.1f, 1}));
         T.ExpectSkinned(V, kSkinPartFace);
         // The cell quad, the thumb and the two arrow buttons are controls with textures of their
         // own, so skinning the list view alone would leave them bare.
         T.ExpectSkinned(*V.CellQuad, kSkinPartFace);
         T.ExpectSkinned(*V.ScrollBar->Thumb, kSkinPartFace);
         T.ExpectSkinned(*V.ScrollBar->UpButton, kSkinPartArrowUp);
         T.ExpectSkinned(*V.ScrollBar->DownButton, kSkinPartArrowDown);
         EXPECT_FALSE(V.ScrollBar->Thumb->Rotated);
       }},
      {"Qor_GUI_Create_ProgressBar", "TQor_GUI_ProgressBar",
       [](const GuiUnitGl& T, TScriptObject& Object, TDGL_Framework_TextureEngine*) {
         auto& P = dynamic_cast<TDGL_Framework_ProgressBar&>(Object);
         EXPECT_EQ(P.ProgressMax, 100.0f);
         EXPECT_EQ(P.Progress, 0.0f);
         EXPECT_EQ(P.Digits, 1);
         EXPECT_TRUE(P.AutoText);
         EXPECT_EQ(P.Font, T.Page().TextFont);
         EXPECT_EQ(P.TextAlign, 2);
         EXPECT_EQ(P.TextTop, 13.0f);
         EXPECT_EQ(P.BackColor, (TVec4f{0.4f, 0.4f, 0.4f, 1}));
         T.ExpectSkinned(P, kSkinPartFace);
       }},
      {"Qor_GUI_Create_Memo", "TQor_GUI_Memo",
       [](const GuiUnitGl& T, TScriptObject& Object, TDGL_Framework_TextureEngine* ParentList) {
         auto& M = dynamic_cast<TDGL_Framework_Textbox&>(Object);
         EXPECT_FALSE(M.AutoHideScrollBar);
         EXPECT_EQ(M.Box->Font, T.Page().TextFont);
         EXPECT_EQ(M.Box->Color, (TVec4f{0.3f, 0.3f, 0.3f, 0.8f}));
         EXPECT_TRUE(M.Box->FadeEdges);
         EXPECT_EQ(M.Box->TextAlign, 0);
         T.ExpectSkinned(*M.Box, kSkinPartFace);
         // The memo itself carries no picture; its box and its scroll bar do.
         EXPECT_EQ(M.TextureName, "");
         EXPECT_EQ(M.TextureEngine, ParentList);
         T.ExpectSkinned(*M.ScrollBar->UpButton, kSkinPartArrowUp);
         T.ExpectSkinned(*M.ScrollBar->DownButton, kSkinPartArrowDown);
         T.ExpectSkinned(*M.ScrollBar->Thumb, kSkinPartFace);
         EXPECT_FALSE(M.ScrollBar->Thumb->Rotated);
         EXPECT_EQ(M.ScrollBar->Color, (TVec4f{0.2f, 0.2f, 0.2f, 0.2f}));
         EXPECT_TRUE(M.Box->WordWrap);
         EXPECT_EQ(M.Box->Lines.Count(), 0u);
         // Arranged: the box fills the memo left of the bar.
         EXPECT_EQ(M.Box->Width, M.Width - M.ScrollBar->Width - 1);
       }},
  };
  // Checks common to all kinds run first: the class scripts see, the place at the end of the
  // parent's children, the 30 by 30 size and an empty caption where the kind has one. Then the
  // row's own check runs; a wrong C++ class makes its cast throw, which fails the test.
  for (const CreatorRow& Row : Rows) {
    SCOPED_TRACE(Row.Creator);
    TScriptObject* Object = Made(Row.Creator, Parent);
    ASSERT_NE(Object, nullptr);
    EXPECT_EQ(Object->ScriptClass().Name, std::string(Row.ScriptClass));
    EXPECT_TRUE(Object->IsScriptMade());
    auto& Control = dynamic_cast<TDGL_Framework_GUIObject&>(*Object);
    EXPECT_EQ(Control.Parent(), &Parent);
    EXPECT_EQ(Parent.Children.GetItem(Parent.Children.Count() - 1), &Control);
    EXPECT_EQ(Control.Left, 0.0f);
    EXPECT_EQ(Control.Top, 0.0f);
    EXPECT_EQ(Control.Width, 30.0f);
    EXPECT_EQ(Control.Height, 30.0f);
    EXPECT_EQ(Control.LanguageText, nullptr);
    if (auto* Label = dynamic_cast<TDGL_Framework_Label*>(&Control)) {
      EXPECT_EQ(Label->Caption, "");
    }
    Row.Check(*this, *Object, &ParentTextures);
  }
  EXPECT_EQ(Parent.Children.Count(), 7);
  // The menus hold a control that points to ParentTextures, a local of this test, so they are
  // freed before it goes out of scope.
  World->FreeMenus();
}

// Factory-made buttons sound when the mouse enters them; script-made ones only fire their script.
TEST_F(GuiUnitGl, ScriptMadeButtonHasNoMouseEnterSound) {
  World->Harness.AddLevelUnit("Entered", "unit Entered;\r\nuses Qor_DebugUtils;\r\nbegin\r\n"
                                         " Qor_Debug_WriteString('entered', '');\r\nend.\r\n");
  World->RunClean("B: TQor_GUI_Button;", "B := Qor_GUI_Create_Button(Root); B.SetName('Made');\r\n"
                                         "B.Event_SetMouseEnter('Units.Entered');");
  // The factory button starts at x = 40, so the move to (5, 5) meets only the script-made one,
  // which covers 0 to 30.
  auto* Factory = World->MainMenu->CreateButton("Factory", *World->MenusRoot, 40, 0, 20, 20, nullptr);
  EXPECT_TRUE(Factory->OnMouseEnter);
  TDGL_Framework_GUIObject* Button = World->MenusRoot->Children.FindByName("Made");
  ASSERT_NE(Button, nullptr);
  // The script's handler is held apart from OnMouseEnter, which stays empty although an event was
  // set.
  EXPECT_FALSE(Button->OnMouseEnter);
  World->MenusRoot->DispatchMouseMove({}, 5, 5);
  EXPECT_TRUE(Button->Hovered);
  // One line with an empty text: the script ran once for the entry.
  EXPECT_EQ(World->Log, std::vector<std::string>{"entered "});
  Frame();
}

// ---- what scripts may store and do, drawn ----

TEST_F(GuiUnitGl, ListViewWithIndexesOutsideItsListsIsDrawnClickedAndKeyed) {
  // With three items and two columns, 5 and -7 lie outside both lists. The indexes are set again
  // before every input, because a key or click may move them back into range.
  World->RunClean("V: TQor_GUI_ListView; I: TQor_GUI_ListItem; N: integer;",
                  "V := Qor_GUI_Create_ListView(Root); V.SetName('List'); V.SetWidth(64.0); V.SetHeight(64.0);\r\n"
                  "V.AddColumn; V.AddColumn; V.SetColumnClickable(True);\r\n"
                  "for N := 1 to 3 do begin I := V.AddItem; I.SubItems_Add('sub'); end;");
  auto& List = dynamic_cast<TDGL_Framework_ListView&>(*World->MenusRoot->Children.FindByName("List"));
  const int64_t Handle = GuiUnitWorld::HandleOf(&List);
  // Keys go to the focused control, so without the focus the key steps would not reach the list.
  ASSERT_TRUE(World->MenusRoot->SetFocusedControl(&List));
  const auto SetIndexes = [&](int64_t Index) {
    EXPECT_FALSE(CallRoutine("TQor_GUI_ListView.SetItemIndex", {Handle, Index}).Error);
    EXPECT_FALSE(CallRoutine("TQor_GUI_ListView.SetColumnIndex", {Handle, Index}).Error);
  };
  for (const bool Multi : {false, true}) {
    List.MultiSelect = Multi;
    for (const int64_t Index : {int64_t{5}, int64_t{-7}}) {
      SCOPED_TRACE(std::to_string(Index) + (Multi ? " multi" : " single"));
      SetIndexes(Index);
      Frame();
      World->MenusRoot->DispatchKeyDown(VK_DOWN, {});
      Frame();
      SetIndexes(Index);
      World->MenusRoot->DispatchKeyDown(VK_UP, {});
      Frame();
      SetIndexes(Index);
      World->MenusRoot->DispatchKeyDown('A', ssCtrl);
      Frame();
      SetIndexes(Index);
      // The header, then the second row.
      World->MenusRoot->DispatchMouseDown(TMouseButton::mbLeft, ssLeft, 10, 5);
      World->MenusRoot->DispatchMouseUp(TMouseButton::mbLeft, {}, 10, 5);
      Frame();
      SetIndexes(Index);
      // One and a half rows below the header is the middle of the second row, which is index 1;
      // the click ends with that index, whatever was stored before.
      World->MenusRoot->DispatchMouseDown(TMouseButton::mbLeft, ssLeft, 10,
                                          TDGL_Framework_ListView::kHeaderHeight + 1.5f * TDGL_Framework_ListView::kRowStep);
      World->MenusRoot->DispatchMouseUp(TMouseButton::mbLeft, {}, 10, 30);
      EXPECT_EQ(List.ItemIndex, 1);
      Frame();
    }
  }
  EXPECT_EQ(List.GetItemCount(), 3);
}

TEST_F(GuiUnitGl, ClickScriptClearsItsOwnListView) {
  // The handler looks its list up by name from the options page and empties it while the click on
  // that list is still being dispatched.
  World->Harness.AddLevelUnit(
      "ClearList", "unit ClearList;\r\nuses Qor_GUI, Qor_DebugUtils;\r\nvar R, V: TQor_GUI_ListView;\r\nbegin\r\n"
                   " R := Qor_GUI_Menu_GetOptionsMenu; V := R.GetObjectN('List');\r\n"
                   " V.ClearItems; V.ClearColumns;\r\n"
                   " Qor_Debug_WriteInt('left', V.GetItemCount + V.GetColumnCount);\r\nend.\r\n");
  World->RunClean("V: TQor_GUI_ListView; I: TQor_GUI_ListItem; N: integer;",
                  "V := Qor_GUI_Create_ListView(Root); V.SetName('List'); V.SetWidth(64.0); V.SetHeight(64.0);\r\n"
                  "V.AddColumn; V.AddColumn;\r\n"
                  "for N := 1 to 3 do begin I := V.AddItem; I.SubItems_Add('sub'); end;\r\n"
                  "V.SetItemIndex(1); V.Event_SetClick('Units.ClearList');");
  auto& List = dynamic_cast<TDGL_Framework_ListView&>(*World->MenusRoot->Children.FindByName("List"));
  // The handle is taken while the item exists; after the click, using it must give an error and
  // not reach the removed item.
  const int64_t Item = GuiUnitWorld::HandleOf(List.GetItem(0));
  Frame();
  World->MenusRoot->DispatchMouseDown(TMouseButton::mbLeft, ssLeft, 10, 30);
  World->MenusRoot->DispatchMouseUp(TMouseButton::mbLeft, {}, 10, 30);
  EXPECT_EQ(World->Log, std::vector<std::string>{"left 0"});
  EXPECT_EQ(World->Harness.RunTimeError(), "");
  EXPECT_EQ(List.GetItemCount(), 0);
  // The script had selected item 1, and clearing the items resets the selection to none.
  EXPECT_EQ(List.ItemIndex, -1);
  EXPECT_TRUE(CallRoutine("TQor_GUI_ListItem.GetCaption", {Item}).Error);
  Frame();
  Frame();
}

TEST_F(GuiUnitGl, BeforeRenderScriptMakesChildrenUnderItself) {
  // The handler adds 50 labels to the control whose drawing triggered it, so the child list grows
  // in the middle of a frame.
  World->Harness.AddLevelUnit(
      "Grow", "unit Grow;\r\nuses Qor_GUI;\r\nvar P, L: TQor_GUI_Object; N: integer;\r\nbegin\r\n"
              " P := Qor_GUI_Menu_GetOptionsMenu; P := P.GetObjectN('Grower');\r\n"
              " for N := 1 to 50 do begin L := Qor_GUI_Create_Label(P); L.SetTop(2.0); end;\r\nend.\r\n");
  World->RunClean("L: TQor_GUI_Label;", "L := Qor_GUI_Create_Label(Root); L.SetName('Grower'); L.SetCaption('grow');\r\n"
                                        "L.SetColor(0.0, 0.0, 1.0, 1.0); L.Event_SetBeforeRender('Units.Grow');");
  TDGL_Framework_GUIObject* Grower = World->MenusRoot->Children.FindByName("Grower");
  ASSERT_NE(Grower, nullptr);
  Frame();
  // 50 children after one frame and 100 after two show that the handler runs once per frame.
  EXPECT_EQ(Grower->Children.Count(), 50);
  Frame();
  EXPECT_EQ(Grower->Children.Count(), 100);
  EXPECT_EQ(World->Harness.RunTimeError(), "");
}

TEST_F(GuiUnitGl, ProgressBarWithoutMaximumAndHugeDigitsIsDrawn) {
  World->RunClean("P: TQor_GUI_ProgressBar;",
                  "P := Qor_GUI_Create_ProgressBar(Root); P.SetName('Bar'); P.SetWidth(60.0);\r\n"
                  "P.SetProgress(5.0); P.SetProgressMax(0.0); P.SetDigits(1000000000);");
  auto& Bar = dynamic_cast<TDGL_Framework_ProgressBar&>(*World->MenusRoot->Children.FindByName("Bar"));
  // The routine stores the number as given, so drawing has to deal with a billion digits, and with
  // a maximum of 0 that cannot be divided by.
  EXPECT_EQ(Bar.Digits, 1000000000);
  Frame();
  CallRoutine("TQor_GUI_ProgressBar.SetDigits", {GuiUnitWorld::HandleOf(&Bar), int64_t{-5}});
  // 3e38 / 1e-38 is far beyond the largest single, about 3.4e38, so progress divided by maximum
  // overflows.
  CallRoutine("TQor_GUI_ProgressBar.SetProgressMax", {GuiUnitWorld::HandleOf(&Bar), 1e-38f});
  CallRoutine("TQor_GUI_ProgressBar.SetProgress", {GuiUnitWorld::HandleOf(&Bar), 3e38f});
  Frame();
  EXPECT_EQ(Bar.Width, 60.0f);
}

TEST_F(GuiUnitGl, MemoOfWidthZeroTakesAndDrawsALongLine) {
  // With no width there is no room for even one letter, yet splitting the text into lines must
  // come to an end.
  World->RunClean("M: TQor_GUI_Memo;", "M := Qor_GUI_Create_Memo(Root); M.SetName('Memo'); M.SetWidth(0.0);");
  auto& Memo = dynamic_cast<TDGL_Framework_Textbox&>(*World->MenusRoot->Children.FindByName("Memo"));
  const std::string Line(60000, 'w');
  EXPECT_FALSE(CallRoutine("TQor_GUI_Memo.SetText", {GuiUnitWorld::HandleOf(&Memo), Line}).Error);
  EXPECT_GT(Memo.Box->Lines.Count(), 0u);
  Frame();
  Frame();
  const TCallOutcome Text = CallRoutine("TQor_GUI_Memo.GetText", {GuiUnitWorld::HandleOf(&Memo)});
  ASSERT_FALSE(Text.Error);
  std::string Joined;
  // Wrapping may cut the line at many places and add spaces, so only the letters are counted: all
  // 60,000 must still be there.
  for (const std::string& Piece : Memo.Box->Lines.Texts()) Joined += Piece;
  EXPECT_EQ(std::count(Joined.begin(), Joined.end(), 'w'), 60000);
}

// ---- end to end ----

TEST_F(GuiUnitGl, ScriptBuildsAMenuThatAFrameShows) {
  // Items are counted from 0, so GetItem(1) is the one made with N = 2, and its sub-item is 2 * 10
  // = 20. The list view stands at x = 200, clear of the pixels read below.
  World->RunClean("L: TQor_GUI_Label; V: TQor_GUI_ListView; C: TQor_GUI_ListColumn; I: TQor_GUI_ListItem; N: integer;",
                  "L := Qor_GUI_Create_Label(Root); L.SetCaption('Hello'); L.SetColor(0.0, 1.0, 0.0, 1.0);\r\n"
                  "L.SetLeft(4.0); L.SetTop(4.0); L.SetWidth(40.0);\r\n"
                  "V := Qor_GUI_Create_ListView(Root); V.SetLeft(200.0);\r\n"
                  "C := V.AddColumn; C.SetCaption('Name'); C := V.AddColumn; C.SetCaption('Size');\r\n"
                  "for N := 1 to 3 do begin I := V.AddItem; I.SetCaption('Item ' + IntToStr(N)); I.SubItems_Add(IntToStr(N * 10)); end;\r\n"
                  "Qor_Debug_WriteInt('items', V.GetItemCount); Qor_Debug_WriteInt('columns', V.GetColumnCount);\r\n"
                  "Qor_Debug_WriteString('second', V.GetItem(1).GetCaption + ' ' + V.GetItem(1).SubItems_GetText(0));");
  EXPECT_EQ(World->Log, (std::vector<std::string>{"items 3", "columns 2", "second Item 2 20"}));
  Frame();
  // The label's rectangle (4, 4)-(44, 34) in green, away from its text; the menus beside it.
  EXPECT_EQ(ReadFramePixel(41, kHeight - 1 - 32), (Rgba{0, 255, 0, 255}));
  EXPECT_EQ(ReadFramePixel(5, kHeight - 1 - 5), (Rgba{0, 255, 0, 255}));
  // x = 50 lies past the label's right edge at 44, so the green must have stopped.
  EXPECT_NE(ReadFramePixel(50, kHeight - 1 - 32), (Rgba{0, 255, 0, 255}));
}

}  // namespace
}  // namespace qorvex::test
