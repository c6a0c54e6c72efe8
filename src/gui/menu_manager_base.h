#pragma once
// TMenuManager_Base: the base of every menu page, dialog and script-built in-game menu. A page
// shares the menu manager's three fonts, the menu skin's texture pool, the render window's
// context and the GUI root it builds into, and makes its controls through the factories below,
// which give them the menu look: the fonts, colours and, on the controls the menus texture, the
// skin pool's texture list with "skin1" and a skin part (menu_skin_parts.h).
//
// Each kind of control has one setup routine (fonts, colours, skin parts, texture lists and the
// composite parts); its factory calls it and then adds position, size, caption or text and the
// language-text reference. The script unit's creators call the same routines.
//
// Texture lists: only the controls the factories skin get the skin pool's list; every other
// control keeps what the toolkit gave it (its parent's list). With no skin pool the skinned
// controls get no list and draw in their plain colours.
//
// Ownership: nothing here is owned. The fonts, the skin pool and the root belong to the menu
// manager and outlive every page; the controls belong to their parents.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/tobject.h"
#include "gui/button.h"
#include "gui/check_box.h"
#include "gui/edit_field.h"
#include "gui/form.h"
#include "gui/image_box.h"
#include "gui/label.h"
#include "gui/list_view.h"
#include "gui/progress_bar.h"
#include "gui/scroll_bar.h"
#include "gui/text_box.h"
#include "platform/gl_texture_support.h"

namespace qorvex {

class TDGL_Framework_TextureEngine;
class TGLWindowFont;
class TLevel_TexturePoolEntry;
class TQorvexMenuManager;

class TMenuManager_Base : public TObject {
 public:
  // The form frame's twelve pieces come before the caption label among a form's children.
  static constexpr int kFormCaptionIndex = 12;
  // A factory-made button's colour at rest: the skin's face dimmed and mostly opaque, so that its
  // white text stands out at 4.5:1 or more over any map behind it, and lighter when hovered
  // (0.7) or pressed (1).
  static constexpr TVec4f kFactoryButtonRestColor{0.6f, 0.6f, 0.6f, 0.8f};
  // The ground of forms, under their frame and controls.
  static constexpr TVec4f kFormColor{0, 0, 0, 0.8f};

  // Copies the shared objects and Manager from Owner; with nil they stay empty (the menu manager
  // fills them in for the main-menu page).
  explicit TMenuManager_Base(const TMenuManager_Base* Owner);
  // Virtual: pages derive from the base and are freed through it.
  ~TMenuManager_Base() override = default;
  TMenuManager_Base(const TMenuManager_Base&) = delete;
  TMenuManager_Base& operator=(const TMenuManager_Base&) = delete;

  // The mouse entered a factory-made button: "Menu_Btn_Mouse_Enter" of "PlayList_Menu_Sound"
  // from the menu-sound package (silent without sound).
  virtual void ButtonMouseEnter(TObject* Sender);

  // Factories. Geometry is Left, Top, Width, Height in Parent's coordinates; LangRef is one of
  // core's language texts (nil for none), stored as the control's LanguageText.
  TDGL_Framework_Button* CreateButton(const std::string& Caption, TDGL_Framework_GUIObject& Parent, float Left,
                                      float Top, float Width, float Height, const std::string* LangRef);
  TDGL_Framework_Edit* CreateEdit(const std::string& Text, TDGL_Framework_GUIObject& Parent, float Left, float Top,
                                  float Width, float Height, const std::string* LangRef);
  TDGL_Framework_Label* CreateLabel(const std::string& Caption, TDGL_Framework_GUIObject& Parent, float Left,
                                    float Top, float Width, float Height, const std::string* LangRef, bool Skinned);
  TDGL_Framework_CheckBox* CreateCheckBox(const std::string& Caption, TDGL_Framework_GUIObject& Parent, float Left,
                                          float Top, float Width, float Height, const std::string* LangRef);
  TDGL_Framework_ListView* CreateListView(TDGL_Framework_GUIObject& Parent, float Left, float Top, float Width,
                                          float Height);
  // The lines are Text split at CR LF, CR and LF.
  TDGL_Framework_Textbox* CreateTextbox(const std::string& Text, TDGL_Framework_GUIObject& Parent, float Left,
                                        float Top, float Width, float Height, const std::string* LangRef);
  TDGL_Framework_ProgressBar* CreateProgressBar(TDGL_Framework_GUIObject& Parent, const std::string* LangRef,
                                                float Left, float Top, float Width, float Height, float Progress,
                                                float ProgressMax);
  // The caption is the thumb's.
  TDGL_Framework_ScrollBar* CreateScrollBar(const std::string& Caption, TDGL_Framework_GUIObject& Parent,
                                            float Left, float Top, float Width, float Height, bool Vertical,
                                            const std::string* LangRef);
  // A plain control that groups others (a page's or a tab's root): transparent, not skinned.
  TDGL_Framework_GUIObject* CreatePanel(TDGL_Framework_GUIObject& Parent, float Left, float Top, float Width,
                                        float Height);
  TDGL_Framework_ImageBox* CreateImageBox(TDGL_Framework_GUIObject& Parent, uint8_t Mode, float Left, float Top,
                                          float Width, float Height);
  TDGL_Framework_ListColumn* AddListColumn(TDGL_Framework_ListView& ListView, const std::string& Caption,
                                           float Width, const std::string* LangRef, uint8_t Align);
  // Sub-item k carries Objects[k] when Objects has an element k, else none.
  TDGL_Framework_ListItem* AddListItem(TDGL_Framework_ListView& ListView, const std::string& Caption,
                                       const std::vector<std::string>& SubItems,
                                       const std::vector<const std::string*>& Objects, const std::string* LangRef);
  // A form in Root at (150, 100): the twelve frame pieces, then the caption label (child
  // kFormCaptionIndex), whose mouse handlers drag the form while Movable. Nil without Root.
  TDGL_Framework_Form* CreateForm(const std::string& Caption, const std::string* LangRef, float Width, float Height);

  // Setup routines of the factories and the script creators.
  void SetupButton(TDGL_Framework_Button& Button) const;
  void SetupEdit(TDGL_Framework_Edit& Edit) const;
  void SetupLabel(TDGL_Framework_Label& Label, bool Skinned) const;
  void SetupCheckBox(TDGL_Framework_CheckBox& CheckBox) const;
  // The thumb stays upright: the factory turns it.
  void SetupListView(TDGL_Framework_ListView& ListView) const;
  // The thumb stays upright: the factory turns it.
  void SetupTextbox(TDGL_Framework_Textbox& Textbox) const;
  void SetupProgressBar(TDGL_Framework_ProgressBar& ProgressBar) const;
  // Arranges the text box, switches word wrap on, replaces the lines by Text split at its line
  // breaks and updates the scroll bar.
  static void FillTextbox(TDGL_Framework_Textbox& Textbox, std::string_view Text);

  // The skin pool's texture list; nil without a skin pool.
  TDGL_Framework_TextureEngine* SkinTextures() const;
  // SetSkinPart and the skin pool's texture list.
  void SkinControl(TDGL_Framework_GUIObject& Control, int Part) const;

  // Borrowed from the menu manager (see the header comment).
  TGLWindowFont* CaptionFont = nullptr;
  TGLWindowFont* TextFont = nullptr;
  TGLWindowFont* EditFont = nullptr;
  TLevel_TexturePoolEntry* SkinPool = nullptr;
  GLContextHandle DeviceContext = nullptr;
  TDGL_Framework_GUIObject* Root = nullptr;
  // The menu manager this page belongs to; nil for pages built without one. The one way a page
  // reaches the manager's dialogs and roots, the engine and the main window; no factory uses it.
  TQorvexMenuManager* Manager = nullptr;
  // The last window position a form caption saw, and whether the left button went down on one.
  int32_t DragX = 0;
  int32_t DragY = 0;
  bool Dragging = false;
  // Forms move with their caption only when set; no page sets it.
  bool Movable = false;

 private:
  void CaptionMouseDown(TMouseButton Button, int32_t X, int32_t Y);
  void CaptionMouseUp();
  void CaptionMouseMove(TObject* Sender, TShiftState Shift, int32_t X, int32_t Y);
};

}  // namespace qorvex
