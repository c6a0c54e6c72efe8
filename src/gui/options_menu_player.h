#pragma once
// TMenuManager_OptionsMenu_Player: the Player page of the options window: the player's name, the
// list of player models ("skins") from the program's and the user's models folders, and a
// preview of the chosen model turning under a moving light.
//
// The preview renders into a 256 x 256 texture (RGB) before the menus' 2D drawing: into a frame
// buffer object with that texture as colour when the context offers them (the user's frame is
// untouched), else onto the back buffer's lower-left corner, copied and then cleared. Either way
// everything the rendering changes (render size, field of view, viewport, matrices, GL switches)
// is restored, also when the model's drawing throws. DrawPreview shows the texture over the
// preview area, a plain object of the page that the normal drawing skips; its colour tints it.
//
// Skin captions are script-writable and become part of a model path: a caption holding "\",
// "/", ":" or ".." (or an empty one) loads no model and reads as "Monkey".
#include <epoxy/gl.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "core/vector_math.h"
#include "gui/options_menu_page.h"
#include "platform/gl_texture_render_target.h"

namespace qorvex {

class TQ3Player;

// A skin name that may stand in a model path: not empty, without "\", "/", ":" or "..".
bool IsSafeSkinName(std::string_view Name);
// The preview's turn about the model's up axis at Time (seconds): 20 Time - 90 degrees.
double PreviewTurnAngle(double Time);
// Light 0's position at Time: (-4 sin 2T, 0, 4 cos 2T - 3.5, 1), circling the model.
TVec4f PreviewLightPosition(double Time);

class TMenuManager_OptionsMenu_Player : public TMenuManager_OptionsMenuPage {
 public:
  static constexpr int32_t kPreviewSize = 256;
  static constexpr char kModelExtension[] = ".qMd";

  // The preview texture (zero-filled; counted in iLoadedTextureMemory) when a context is current.
  explicit TMenuManager_OptionsMenu_Player(const TMenuManager_Base* Owner);
  // The model, the texture (uncounted again) and the render target.
  ~TMenuManager_OptionsMenu_Player() override;

  // The labels, the name edit, the skin list (filled) and the preview area.
  void BuildPage() override;
  // The ".qMd" files (any letter case) of the program's, then the user's models folder, each in
  // file-name order without regard to case; neither sorted across nor freed of doubles.
  void FillSkinList();
  // The selected row's caption; "Monkey" without a selection or for an unsafe caption.
  std::string GetSkinName() const;
  // Selects the first row named Name (any case), else the last "Monkey" row, and loads its
  // preview; nothing without either.
  void SetSkinName(const std::string& Name);
  // The name edit's text; "" before BuildPage.
  std::string GetPlayerName() const;
  void SetPlayerName(const std::string& Name);
  // Renders the model into the preview texture at Time (the render window's total time);
  // nothing while the page root is hidden.
  void RenderPreview(double Time);
  // The preview texture over the preview area, upright, added to what lies below.
  void DrawPreview();
  // A skin row chosen: its preview loaded.
  void SkinSelected(TObject* Sender);

  // The model file of a skin caption: the program's models folder first, else the user's; the
  // file's name equals Caption + ".qMd" without regard to case. Empty when neither has one.
  static std::string ModelFileOf(const std::string& Caption);

  GLuint PreviewTexture = 0;
  // Nil until a skin with an existing model was chosen.
  std::unique_ptr<TQ3Player> PreviewModel;

  // Children of the page root, which the GUI tree owns; nil before BuildPage.
  TDGL_Framework_Label* NameLabel = nullptr;
  TDGL_Framework_Edit* NameEdit = nullptr;
  TDGL_Framework_Label* SkinLabel = nullptr;
  TDGL_Framework_ListView* SkinList = nullptr;
  TDGL_Framework_Label* PreviewLabel = nullptr;
  TDGL_Framework_GUIObject* PreviewArea = nullptr;

 private:
  // Replaces the preview model by the selected row's.
  void LoadPreview();

  TGLTextureRenderTarget renderTarget_;
  // The driver found the frame buffer incomplete: the copy path from then on.
  bool targetRefused_ = false;
  bool textureCounted_ = false;
};

}  // namespace qorvex
