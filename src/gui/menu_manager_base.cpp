/*
 * Builds the menu's controls in one common look and lets a form be dragged by its caption. Most
 * factories follow the same path: the control is made under its parent and placed, a setup routine
 * gives it fonts, colours and skin parts, and then its content is filled in. Skinning goes through
 * SkinControl, which draws on the skin pool the page copied from its owner. CreateForm combines
 * these pieces into a framed window and routes its caption label's mouse events to the page's own
 * drag state. The page must therefore have its fonts, skin pool and root before it makes controls.
 */
#include "gui/menu_manager_base.h"

#include "core/texture_pool_entry.h"
#include "gui/menu_dialog_support.h"
#include "gui/menu_skin_parts.h"
#include "sound/default_playlists.h"
#include "gui/text_align.h"

namespace qorvex {
namespace {

// Default text offset of the setup routines; CreateForm replaces it on its caption label.
constexpr float kFactoryTextTop = 13;
constexpr float kThumbLength = 40;
constexpr float kFormLeft = 150;
constexpr float kFormTop = 100;

// One frame piece of a form W x H: each coordinate is a share of W or H plus pixels.
struct TFramePiece {
  // Skin part number handed to SkinControl. Parts 4 to 11 pair up into four L-shaped corners, 24
  // pixels long and 8 thick, and parts 0 to 3 are the straight edges between them.
  int Part;
  // For a form 400 wide, a LeftOfW of 1 with Left -24 gives 376, and a WidthOfW of 1 with Width
  // -48 gives 352, so the top edge runs from 24 to 376 and meets the right corner exactly. A form
  // narrower or lower than 48 would get edges of negative length.
  float LeftOfW, Left, TopOfH, Top, WidthOfW, Width, HeightOfH, Height;
};

// The frame pieces in the order they become the form's first children.
constexpr TFramePiece kFramePieces[] = {
    {4, 0, 0, 0, 0, 0, 8, 0, 24},       {5, 0, 8, 0, 0, 0, 16, 0, 8},
    {6, 1, -8, 0, 8, 0, 8, 0, 16},      {7, 1, -24, 0, 0, 0, 24, 0, 8},
    {8, 0, 0, 1, -24, 0, 8, 0, 24},     {9, 0, 8, 1, -8, 0, 16, 0, 8},
    {10, 1, -8, 1, -24, 0, 8, 0, 16},   {11, 1, -24, 1, -8, 0, 24, 0, 8},
    {0, 0, 24, 0, 0, 1, -48, 0, 8},     {3, 0, 24, 1, -8, 1, -48, 0, 8},
    {1, 0, 0, 0, 24, 0, 8, 1, -48},     {2, 1, -8, 0, 24, 0, 8, 1, -48},
};
// The caption label is created right after the pieces, so its child index equals their number.
// Adding or removing a piece without changing kFormCaptionIndex stops the build here.
static_assert(std::size(kFramePieces) == TMenuManager_Base::kFormCaptionIndex);

void Place(TDGL_Framework_GUIObject& Control, float Left, float Top, float Width, float Height) {
  Control.Left = Left;
  Control.Top = Top;
  Control.Width = Width;
  Control.Height = Height;
}

// A new T under Parent at the given place.
template <class T>
T* PlacedChild(TDGL_Framework_GUIObject& Parent, float Left, float Top, float Width, float Height) {
  T* Control = NewGuiChild<T>(Parent);
  Place(*Control, Left, Top, Width, Height);
  return Control;
}

// A new T under Parent at the given place, set up by Setup, then given its caption (after the
// place: an edit field scrolls its caption to fit its width) and language text.
template <class T, class SetupRoutine>
T* CaptionedChild(TDGL_Framework_GUIObject& Parent, float Left, float Top, float Width, float Height,
                  const SetupRoutine& Setup, const std::string& Caption, const std::string* LangRef) {
  T* Control = PlacedChild<T>(Parent, Left, Top, Width, Height);
  // Setup runs before SetCaption so that the font is already in place when the caption arrives.
  Setup(*Control);
  Control->SetCaption(Caption);
  // Only the pointer is kept, so the language string must outlive the control's use of it.
  Control->LanguageText = LangRef;
  return Control;
}

}  // namespace

TMenuManager_Base::TMenuManager_Base(const TMenuManager_Base* Owner) {
  if (Owner == nullptr) return;
  // Only the shared objects are taken over. The drag state and Movable keep their defaults, so a
  // new page doesn't inherit a drag in progress or the owner's Movable setting.
  CaptionFont = Owner->CaptionFont;
  TextFont = Owner->TextFont;
  EditFont = Owner->EditFont;
  SkinPool = Owner->SkinPool;
  DeviceContext = Owner->DeviceContext;
  Root = Owner->Root;
  Manager = Owner->Manager;
}

void TMenuManager_Base::ButtonMouseEnter(TObject*) { PlayMenuSound(default_playlists::kBtnMouseEnter); }

TDGL_Framework_TextureEngine* TMenuManager_Base::SkinTextures() const {
  return SkinPool != nullptr ? &SkinPool->Textures : nullptr;
}

void TMenuManager_Base::SkinControl(TDGL_Framework_GUIObject& Control, int Part) const {
  SetSkinPart(Control, Part);
  // Assigned even when there is no skin pool: the null then replaces the list the control got from
  // its parent, so it can't draw its skin part from an unrelated texture list.
  Control.TextureEngine = SkinTextures();
}

void TMenuManager_Base::SetupButton(TDGL_Framework_Button& Button) const {
  Button.NormalColor = kFactoryButtonRestColor;
  // Both ends of the fade start at the resting colour, so a new button shows no colour change
  // until something sets a different end.
  Button.FadeFrom = Button.NormalColor;
  Button.FadeTo = Button.NormalColor;
  Button.TextTop = kFactoryTextTop;
  Button.Font = TextFont;
  SkinControl(Button, kSkinPartFace);
}

void TMenuManager_Base::SetupEdit(TDGL_Framework_Edit& Edit) const {
  Edit.Font = EditFont;
  Edit.TextTop = kFactoryTextTop;
  SkinControl(Edit, kSkinPartFace);
  Edit.ClickPlacesCaret = true;
}

void TMenuManager_Base::SetupLabel(TDGL_Framework_Label& Label, bool Skinned) const {
  Label.Font = TextFont;
  Label.TextAlign = kAlignLeft;
  Label.TextTop = kFactoryTextTop;
  // A skinned label is a grey plate with light grey text. An unskinned one has a fully transparent
  // ground, gets reddish text and keeps the texture list it already had.
  if (Skinned) {
    SkinControl(Label, kSkinPartFace);
    Label.Color = {0.5f, 0.5f, 0.5f, 1};
    Label.TextColor = {0.7f, 0.7f, 0.7f, 1};
  } else {
    Label.Color = {0, 0, 0, 0};
    Label.TextColor = {1, 0.5f, 0.5f, 1};
  }
}

void TMenuManager_Base::SetupCheckBox(TDGL_Framework_CheckBox& CheckBox) const {
  CheckBox.Font = TextFont;
  CheckBox.TextAlign = kAlignLeft;
  CheckBox.TextTop = kFactoryTextTop;
  CheckBox.Color = {0, 0, 0, 0};
  // The skin goes on the inner box button, not on the check box itself, whose own ground was just
  // made transparent.
  SkinControl(*CheckBox.BoxButton, kSkinPartCheckBox);
  CheckBox.UncheckedRect = kCheckBoxUncheckedRect;
  CheckBox.CheckedRect = kCheckBoxCheckedRect;
  // Comes after both rectangles are set, so that the box shows the one for its current state; a
  // call before them would work from the old rectangles.
  CheckBox.UpdateCheckImage();
}

void TMenuManager_Base::SetupListView(TDGL_Framework_ListView& ListView) const {
  ListView.HeaderFont = CaptionFont;
  ListView.ItemFont = EditFont;
  ListView.ColumnFontColor = {0.8f, 0.8f, 0.8f, 1};
  ListView.ColumnColor = {0.5f, 0.5f, 0.5f, 1};
  ListView.ItemFontColor = {0.6f, 0.6f, 1, 1};
  ListView.Color = {0.5f, 0.5f, 0.5f, 1};
  // The bar's track only gets a dark colour here; its thumb and two arrow buttons are separate
  // controls and are skinned one by one below.
  ListView.ScrollBar->Color = {0.1f, 0.1f, 0.1f, 1};
  SkinControl(ListView, kSkinPartFace);
  SkinControl(*ListView.CellQuad, kSkinPartFace);
  SkinControl(*ListView.ScrollBar->Thumb, kSkinPartFace);
  SkinControl(*ListView.ScrollBar->UpButton, kSkinPartArrowUp);
  SkinControl(*ListView.ScrollBar->DownButton, kSkinPartArrowDown);
}

void TMenuManager_Base::SetupTextbox(TDGL_Framework_Textbox& Textbox) const {
  Textbox.SetAutoHideScrollBar(false);
  // Font, colours and skin belong on the inner scroll box, which holds the lines, and on the bar
  // beside it. The outer text box gets none of them.
  TDGL_Framework_ScrollBox& Box = *Textbox.Box;
  Box.Font = TextFont;
  Box.Color = {0.3f, 0.3f, 0.3f, 0.8f};
  Box.FadeEdges = true;
  Box.TextAlign = kAlignLeft;
  SkinControl(Box, kSkinPartFace);
  TDGL_Framework_ScrollBar& Bar = *Textbox.ScrollBar;
  SkinControl(*Bar.UpButton, kSkinPartArrowUp);
  SkinControl(*Bar.DownButton, kSkinPartArrowDown);
  SkinControl(*Bar.Thumb, kSkinPartFace);
  Bar.Color = {0.2f, 0.2f, 0.2f, 0.2f};
}

void TMenuManager_Base::SetupProgressBar(TDGL_Framework_ProgressBar& ProgressBar) const {
  ProgressBar.Digits = 1;
  ProgressBar.AutoText = true;
  ProgressBar.Font = TextFont;
  ProgressBar.TextAlign = kAlignCentre;
  ProgressBar.TextTop = kFactoryTextTop;
  ProgressBar.BackColor = {0.4f, 0.4f, 0.4f, 1};
  SkinControl(ProgressBar, kSkinPartFace);
}

void TMenuManager_Base::FillTextbox(TDGL_Framework_Textbox& Textbox, std::string_view Text) {
  // The order matters: the inner box is laid out first so that wrapping works with its current
  // size, and the scroll bar is updated last because it depends on the final lines. CreateTextbox
  // calls this after placing the control and setting its font for the same reason.
  Textbox.Arrange();
  Textbox.Box->SetWordWrap(true);
  Textbox.Box->Lines.SetText(Text);
  Textbox.UpdateScrollBar();
}

TDGL_Framework_Button* TMenuManager_Base::CreateButton(const std::string& Caption, TDGL_Framework_GUIObject& Parent,
                                                       float Left, float Top, float Width, float Height,
                                                       const std::string* LangRef) {
  auto* Button = CaptionedChild<TDGL_Framework_Button>(
      Parent, Left, Top, Width, Height, [this](TDGL_Framework_Button& Made) { SetupButton(Made); }, Caption, LangRef);
  // The handler captures the page, so the page must live as long as the button can receive mouse
  // events. The call is virtual, so a derived page that overrides ButtonMouseEnter changes the
  // response of its buttons.
  Button->OnMouseEnter = [this](TObject* Sender) { ButtonMouseEnter(Sender); };
  return Button;
}

TDGL_Framework_Edit* TMenuManager_Base::CreateEdit(const std::string& Text, TDGL_Framework_GUIObject& Parent,
                                                   float Left, float Top, float Width, float Height,
                                                   const std::string* LangRef) {
  return CaptionedChild<TDGL_Framework_Edit>(
      Parent, Left, Top, Width, Height, [this](TDGL_Framework_Edit& Made) { SetupEdit(Made); }, Text, LangRef);
}

TDGL_Framework_Label* TMenuManager_Base::CreateLabel(const std::string& Caption, TDGL_Framework_GUIObject& Parent,
                                                     float Left, float Top, float Width, float Height,
                                                     const std::string* LangRef, bool Skinned) {
  return CaptionedChild<TDGL_Framework_Label>(
      Parent, Left, Top, Width, Height, [this, Skinned](TDGL_Framework_Label& Made) { SetupLabel(Made, Skinned); },
      Caption, LangRef);
}

TDGL_Framework_CheckBox* TMenuManager_Base::CreateCheckBox(const std::string& Caption,
                                                           TDGL_Framework_GUIObject& Parent, float Left, float Top,
                                                           float Width, float Height, const std::string* LangRef) {
  return CaptionedChild<TDGL_Framework_CheckBox>(
      Parent, Left, Top, Width, Height, [this](TDGL_Framework_CheckBox& Made) { SetupCheckBox(Made); }, Caption,
      LangRef);
}

TDGL_Framework_ListView* TMenuManager_Base::CreateListView(TDGL_Framework_GUIObject& Parent, float Left, float Top,
                                                           float Width, float Height) {
  auto* ListView = PlacedChild<TDGL_Framework_ListView>(Parent, Left, Top, Width, Height);
  SetupListView(*ListView);
  // Turned here and not in SetupListView, because the script creators share that routine and it
  // must leave the thumb upright.
  ListView->ScrollBar->Thumb->Rotated = true;
  return ListView;
}

TDGL_Framework_Textbox* TMenuManager_Base::CreateTextbox(const std::string& Text, TDGL_Framework_GUIObject& Parent,
                                                         float Left, float Top, float Width, float Height,
                                                         const std::string* LangRef) {
  // CaptionedChild doesn't fit here: the text becomes lines of the inner box through FillTextbox,
  // not a caption.
  auto* Textbox = PlacedChild<TDGL_Framework_Textbox>(Parent, Left, Top, Width, Height);
  SetupTextbox(*Textbox);
  Textbox->ScrollBar->Thumb->Rotated = true;
  FillTextbox(*Textbox, Text);
  Textbox->LanguageText = LangRef;
  return Textbox;
}

TDGL_Framework_ProgressBar* TMenuManager_Base::CreateProgressBar(TDGL_Framework_GUIObject& Parent,
                                                                 const std::string* LangRef, float Left, float Top,
                                                                 float Width, float Height, float Progress,
                                                                 float ProgressMax) {
  auto* ProgressBar = PlacedChild<TDGL_Framework_ProgressBar>(Parent, Left, Top, Width, Height);
  SetupProgressBar(*ProgressBar);
  // Both values are stored as given, without clamping, so the caller must pass a progress and
  // maximum that belong together.
  ProgressBar->Progress = Progress;
  ProgressBar->ProgressMax = ProgressMax;
  ProgressBar->LanguageText = LangRef;
  return ProgressBar;
}

TDGL_Framework_ScrollBar* TMenuManager_Base::CreateScrollBar(const std::string& Caption,
                                                             TDGL_Framework_GUIObject& Parent, float Left, float Top,
                                                             float Width, float Height, bool Vertical,
                                                             const std::string* LangRef) {
  // Placed first: turning the bar upright sizes the thumb from the bar's width.
  auto* ScrollBar = PlacedChild<TDGL_Framework_ScrollBar>(Parent, Left, Top, Width, Height);
  // Starting values that suit a percentage; a caller needing another range sets these fields on
  // the returned bar.
  ScrollBar->Max = 100;
  ScrollBar->Position = 0;
  ScrollBar->Step = 2;
  TDGL_Framework_Button& Thumb = *ScrollBar->Thumb;
  Thumb.Font = TextFont;
  Thumb.SetCaption(Caption);
  // Set before SetVertical, because turning the bar upright sizes the thumb itself and a later
  // write would undo that.
  Thumb.Width = kThumbLength;
  SkinControl(Thumb, kSkinPartFace);
  // The same two buttons serve both directions, so the arrow parts must match the orientation: up
  // and down for an upright bar, left and right for a level one. Only the upright bar needs its
  // thumb rotated.
  if (Vertical) {
    SkinControl(*ScrollBar->UpButton, kSkinPartArrowUp);
    SkinControl(*ScrollBar->DownButton, kSkinPartArrowDown);
    ScrollBar->SetVertical(true);
    Thumb.Rotated = true;
  } else {
    SkinControl(*ScrollBar->UpButton, kSkinPartArrowLeft);
    SkinControl(*ScrollBar->DownButton, kSkinPartArrowRight);
    ScrollBar->SetVertical(false);
  }
  ScrollBar->Color = {0.2f, 0.2f, 0.2f, 0.2f};
  ScrollBar->LanguageText = LangRef;
  return ScrollBar;
}

TDGL_Framework_GUIObject* TMenuManager_Base::CreatePanel(TDGL_Framework_GUIObject& Parent, float Left, float Top,
                                                         float Width, float Height) {
  auto* Panel = PlacedChild<TDGL_Framework_GUIObject>(Parent, Left, Top, Width, Height);
  Panel->Color = {0, 0, 0, 0};
  return Panel;
}

TDGL_Framework_ImageBox* TMenuManager_Base::CreateImageBox(TDGL_Framework_GUIObject& Parent, uint8_t Mode,
                                                           float Left, float Top, float Width, float Height) {
  auto* ImageBox = PlacedChild<TDGL_Framework_ImageBox>(Parent, Left, Top, Width, Height);
  ImageBox->Color = {0, 0, 0, 0.8f};
  ImageBox->Mode = Mode;
  return ImageBox;
}

TDGL_Framework_ListColumn* TMenuManager_Base::AddListColumn(TDGL_Framework_ListView& ListView,
                                                            const std::string& Caption, float Width,
                                                            const std::string* LangRef, uint8_t Align) {
  TDGL_Framework_ListColumn* Column = ListView.AddColumn();
  Column->Caption = Caption;
  Column->Width = Width;
  Column->LanguageText = LangRef;
  Column->TextAlign = Align;
  return Column;
}

TDGL_Framework_ListItem* TMenuManager_Base::AddListItem(TDGL_Framework_ListView& ListView, const std::string& Caption,
                                                        const std::vector<std::string>& SubItems,
                                                        const std::vector<const std::string*>& Objects,
                                                        const std::string* LangRef) {
  TDGL_Framework_ListItem* Item = ListView.AddItem();
  Item->Caption = Caption;
  Item->LanguageText = LangRef;
  for (size_t Index = 0; Index < SubItems.size(); ++Index) {
    // Objects may be shorter than SubItems: with three sub-items and one object, the first carries
    // Objects[0] and the other two carry null. Objects beyond the last sub-item are ignored.
    Item->SubItems.Add(SubItems[Index], Index < Objects.size() ? Objects[Index] : nullptr);
  }
  return Item;
}

TDGL_Framework_Form* TMenuManager_Base::CreateForm(const std::string& Caption, const std::string* LangRef,
                                                   float Width, float Height) {
  // Forms are the one control built into Root instead of a parent passed by the caller, so a page
  // without a root gets null and callers must check for it.
  if (Root == nullptr) return nullptr;
  auto* Form = PlacedChild<TDGL_Framework_Form>(*Root, kFormLeft, kFormTop, Width, Height);
  Form->Color = kFormColor;
  Form->Clip = true;
  for (const TFramePiece& Piece : kFramePieces) {
    // The shares are turned into pixels once, from the size passed in. Nothing here recomputes
    // them, so code that later resizes the form must place the pieces again.
    auto* Frame = PlacedChild<TDGL_Framework_GUIObject>(
        *Form, Piece.LeftOfW * Width + Piece.Left, Piece.TopOfH * Height + Piece.Top,
        Piece.WidthOfW * Width + Piece.Width, Piece.HeightOfH * Height + Piece.Height);
    SkinControl(*Frame, Piece.Part);
    Frame->Color = {1, 1, 1, 0.5f};
  }
  // Must come straight after the frame loop to land at kFormCaptionIndex. On a form 400 wide the
  // label spans 10 to 390.
  TDGL_Framework_Label* Label = CreateLabel(Caption, *Form, 10, 10, Width - 20, 15, LangRef, true);
  // These overrides follow CreateLabel because SetupLabel has already set a text offset of 13,
  // left alignment and the text font.
  Label->TextTop = 10;
  Label->TextAlign = kAlignCentre;
  Label->Font = CaptionFont;
  Label->Name = "Form Caption";
  // The three handlers capture the page, which must outlive the form's mouse events. All forms of
  // a page share its single drag state.
  Label->OnMouseDown = [this](TObject*, TMouseButton Button, TShiftState, int32_t X, int32_t Y) {
    CaptionMouseDown(Button, X, Y);
  };
  Label->OnMouseUp = [this](TObject*, TMouseButton, TShiftState, int32_t, int32_t) { CaptionMouseUp(); };
  Label->OnMouseMove = [this](TObject* Sender, TShiftState Shift, int32_t X, int32_t Y) {
    CaptionMouseMove(Sender, Shift, X, Y);
  };
  return Form;
}

void TMenuManager_Base::CaptionMouseDown(TMouseButton Button, int32_t X, int32_t Y) {
  // The position is recorded for any button, but only the left one starts a drag.
  DragX = X;
  DragY = Y;
  if (Button == TMouseButton::mbLeft) Dragging = true;
}

// Releasing any button ends the drag, even if the left one is still held.
void TMenuManager_Base::CaptionMouseUp() { Dragging = false; }

void TMenuManager_Base::CaptionMouseMove(TObject* Sender, TShiftState Shift, int32_t X, int32_t Y) {
  // Differences of int32 window positions, taken in 64 bits so no pair of positions overflows.
  const int64_t DeltaX = int64_t{X} - DragX;
  const int64_t DeltaY = int64_t{Y} - DragY;
  // Updated before the checks below, so that moves which don't drag the form still count.
  // Otherwise the form would jump by the whole skipped distance once dragging resumed.
  DragX = X;
  DragY = Y;
  // The comparison is exact: the left button must be the only thing in the shift state, so holding
  // a modifier key or a second button as well pauses the move without ending the drag.
  if (!Movable || Shift != ssLeft || !Dragging) return;
  // The form is found through the sender, not stored at mouse down. The caption label must stay a
  // direct child of its form; with any other sender or parent nothing moves.
  auto* Label = dynamic_cast<TDGL_Framework_Label*>(Sender);
  if (Label == nullptr) return;
  auto* Form = dynamic_cast<TDGL_Framework_Form*>(Label->Parent());
  if (Form == nullptr) return;
  // Adds the mouse's movement one to one. From a last position of (200, 150) to (212, 145) the
  // change is 12 and -5, so a form at (150, 100) goes to (162, 95). The frame and controls follow
  // because their coordinates are relative to the form.
  Form->Left += static_cast<float>(DeltaX);
  Form->Top += static_cast<float>(DeltaY);
}

}  // namespace qorvex
