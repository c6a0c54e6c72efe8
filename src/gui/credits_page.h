#pragma once
// TMenuManager_Credits: the credits page of the main menu. It names the program, says who made
// it and under which licence it is used, gives the engine's and the script engine's versions and
// acknowledges the libraries it draws and plays sound with, each beside its picture from the menu
// skin. Built hidden; the menu manager shows and closes it and wires its Close button.
#include "gui/menu_manager_base.h"

namespace qorvex {

class TMenuManager_Credits : public TMenuManager_Base {
 public:
  using TMenuManager_Base::TMenuManager_Base;

  static constexpr char kTitle[] = "Qorvex Image Viewer";
  // Skin textures of the three pictures.
  static constexpr char kLogoTexture[] = "Qorvex-Logo";
  static constexpr char kOpenGLTexture[] = "credits_opengl";
  static constexpr char kSoundTexture[] = "credits_fmod";

  // The form (480 x 400, hidden) with its labels, pictures and Close button. A picture the skin
  // does not hold or that does not decode leaves its box without an entry.
  void BuildPage();
  // The form centred in a render area RenderWidth x RenderHeight.
  void CenterPage(float RenderWidth, float RenderHeight);

  // Children of the form, which the GUI tree owns; nil before BuildPage.
  TDGL_Framework_Form* Form = nullptr;
  TDGL_Framework_Label* TitleLabel = nullptr;
  TDGL_Framework_Label* AboutLabel = nullptr;
  TDGL_Framework_Label* EngineLabel = nullptr;
  TDGL_Framework_Label* OpenGLLabel = nullptr;
  // Names the sound libraries the program plays with (the field keeps its historic name).
  TDGL_Framework_Label* FMODLabel = nullptr;
  TDGL_Framework_ImageBox* LogoBox = nullptr;
  TDGL_Framework_ImageBox* OpenGLBox = nullptr;
  TDGL_Framework_ImageBox* FMODBox = nullptr;
  TDGL_Framework_Button* CloseButton = nullptr;

 private:
  // An image box without border at the rectangle, holding the skin texture Name as an owned
  // entry of EntryWidth x EntryHeight when it loads.
  TDGL_Framework_ImageBox* PictureBox(const char* Name, float Left, float Top, float Width, float Height,
                                      int32_t EntryWidth, int32_t EntryHeight);
};

}  // namespace qorvex
