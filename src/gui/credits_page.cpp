/*
 * Lays out one fixed form: a title and a short notice, then three rows with a picture on the left
 * and its text on the right. BuildPage creates the form first, since the controls that follow are
 * made on it, and PictureBox fills the image boxes from SkinPool. CenterPage places the finished
 * form for a given render size.
 */
#include "gui/credits_page.h"

#include <memory>
#include <string>

#include "core/language_texts.h"
#include "core/texture_pool_entry.h"
#include "gui/error_dialog.h"
#include "gui/menu_dialog_support.h"
#include "gui/text_align.h"
#include "platform/gl_window_font.h"
#include "platform/picture.h"
#include "script/system_routines.h"

namespace qorvex {
namespace {

constexpr TVec4f kWhite{1, 1, 1, 1};

constexpr char kAboutText[] =
    "Developed and designed by the Qorvex developers.\r\n"
    "Using this program means accepting the licence\r\n"
    "found in the program's main folder.";
constexpr char kOpenGLText[] =
    "This program uses OpenGL (Open Graphics Library).\r\n"
    "www.opengl.org";
constexpr char kSoundText[] =
    "Audio playback by OpenAL Soft and libsndfile,\r\n"
    "used under the GNU LGPL. Their sources are at\r\n"
    "openal-soft.org and libsndfile.github.io.";

std::string EngineText() {
  return "Runs on the Qorvex 3D Engine\r\nEngine Version: " + std::to_string(kReportEngineVersion) +
         " - ScriptEngine Version: " + system_unit::ScriptLanguageVersion();
}

}  // namespace

void TMenuManager_Credits::BuildPage() {
  Form = CreateForm(Qor_Text_Menu_Credits_Title, &Qor_Text_Menu_Credits_Title, 480, 400);
  // Without a form the other pointers stay nil, so code that uses them after BuildPage has to
  // check first.
  if (Form == nullptr) return;
  Form->Visible = false;

  TitleLabel = CreateLabel(kTitle, *Form, 20, 30, 440, 20, nullptr, false);
  TitleLabel->TextAlign = kAlignCentre;
  AboutLabel = CreateLabel(kAboutText, *Form, 20, 50, 440, 60, nullptr, false);
  AboutLabel->TextColor = kWhite;
  AboutLabel->TextAlign = kAlignCentre;

  // The picture column spans 20 to 120 and the texts start at 130, leaving a gap of 10. The last
  // two numbers are the size of the image entry, separate from the 100 x 65 box on the form.
  LogoBox = PictureBox(kLogoTexture, 20, 130, 100, 65, 128, 64);
  EngineLabel = CreateLabel(EngineText(), *Form, 130, 130, 200, 20, nullptr, false);
  EngineLabel->Font = EditFont;

  OpenGLBox = PictureBox(kOpenGLTexture, 20, 205, 100, 49, 128, 128);
  OpenGLLabel = CreateLabel(kOpenGLText, *Form, 130, 205, 200, 20, nullptr, false);
  OpenGLLabel->TextColor = kWhite;
  OpenGLLabel->Font = EditFont;

  FMODBox = PictureBox(kSoundTexture, 20, 270, 100, 91, 128, 128);
  FMODLabel = CreateLabel(kSoundText, *Form, 130, 270, 200, 20, nullptr, false);
  FMODLabel->Font = EditFont;

  // The lowest picture ends at 270 + 91 = 361, so the button at 370 to 390 clears it and stays
  // inside the form's height of 400.
  CloseButton = CreateButton(Qor_Text_Menu_Credits_Close, *Form, 210, 370, 100, 20, &Qor_Text_Menu_Credits_Close);
}

TDGL_Framework_ImageBox* TMenuManager_Credits::PictureBox(const char* Name, float Left, float Top, float Width,
                                                          float Height, int32_t EntryWidth, int32_t EntryHeight) {
  TDGL_Framework_ImageBox* Box = CreateImageBox(*Form, 0, Left, Top, Width, Height);
  Box->Border = 0;
  // A missing pool or texture is no error: the empty box keeps its place in the layout and the
  // caller's field is still set.
  if (SkinPool == nullptr || !SkinPool->HasTexture(Name)) return Box;
  std::unique_ptr<TglBitmap2D> Picture;
  try {
    SkinPool->LoadTextureToBitmap(Name, Picture, false);
  } catch (const EPictureError&) {
    // Undecodable: the box stays without a picture.
  }
  // Without a picture no entry: an entry without a texture would be drawn from nothing.
  Box->Images.Add(std::move(Picture), EntryWidth, EntryHeight);
  return Box;
}

// Before BuildPage, or when the form could not be created, this does nothing.
void TMenuManager_Credits::CenterPage(float RenderWidth, float RenderHeight) {
  if (Form != nullptr) CenterForm(*Form, RenderWidth, RenderHeight);
}

}  // namespace qorvex
