/*
 * Lists the models of two folders, keeps the model of the chosen row loaded and shows it lit and
 * turning on the page. A choice, by event or through SetSkinName, ends in LoadPreview, which
 * replaces PreviewModel. For each picture RenderPreview must run first, as it fills
 * PreviewTexture, and DrawPreview then lays that texture over the page. TPreviewStateScope
 * brackets the rendering, which borrows the engine's render size and field of view and changes GL
 * state. Without a GL context at construction there is no texture, and both drawing methods return
 * at once.
 */
#include "gui/options_menu_player.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <vector>

#include "core/engine_options.h"
#include "core/folders.h"
#include "core/language_texts.h"
#include "engine/engine_host.h"
#include "engine/engine_multiplayer_game.h"
#include "engine/q3_player.h"
#include "gui/folder_listing.h"
#include "gui/menu_manager.h"
#include "gui/text_align.h"
#include "gui/viewer_menus.h"
#include "platform/gl_texture_support.h"
#include "platform/scoped_texture_binding.h"
#include "platform/text_encoding.h"

namespace qorvex {
namespace {

constexpr int32_t kPreviewBytes = TMenuManager_OptionsMenu_Player::kPreviewSize *
                                  TMenuManager_OptionsMenu_Player::kPreviewSize * 3;
// The picture is 4:3: the projection is made for this width over the preview's height.
constexpr int32_t kProjectionWidth = 341;
constexpr double kPreviewFieldOfView = 45.0;
constexpr float kModelDistance = 3.5f;
constexpr float kModelScale = 1.0f / 30.0f;
constexpr char kDefaultSkin[] = "default";

// The caption of a model file, or none for a name without the model extension (any case).
std::optional<std::string> ModelCaption(const std::string& FileName) {
  const std::string_view Extension = TMenuManager_OptionsMenu_Player::kModelExtension;
  // A bare extension is refused too, so a caption is never empty and the subtraction below cannot
  // wrap. "Robot.QMD" has 9 characters, the extension 4, which leaves the 5 of "Robot".
  if (FileName.size() <= Extension.size()) return std::nullopt;
  const size_t Stem = FileName.size() - Extension.size();
  if (!SameText1252(std::string_view(FileName).substr(Stem), Extension)) return std::nullopt;
  return FileName.substr(0, Stem);
}

// The model files' names in Folder, in the listing's order.
std::vector<std::string> ModelFiles(const std::string& Folder) {
  std::vector<std::string> Names;
  if (const std::optional<TFolderListing> Listing = ListFolder(Folder)) {
    for (const TFolderListingFile& File : Listing->Files) {
      if (ModelCaption(File.Name)) Names.push_back(File.Name);
    }
  }
  return Names;
}

// Everything the preview's rendering changes, restored when the scope ends (also by an
// exception): the render size, the field of view, the frame-buffer binding, both matrices and
// the GL switches, lighting, colour, viewport and texture binding. With ClearFrame the window's
// colour and depth buffers are cleared afterwards (the copy path drew on them).
class TPreviewStateScope {
 public:
  // Construct it before the first change, since it takes whatever is current as the state to bring
  // back. The matrices are copied because glPushAttrib does not save them.
  explicit TPreviewStateScope(TQorvexMenuManager* Manager)
      : manager_(Manager), width_(iViewPortWidth), height_(iViewPortHeight) {
    if (Engine() != nullptr) {
      engineWidth_ = Engine()->RenderWidth();
      engineHeight_ = Engine()->RenderHeight();
    }
    if (manager_ != nullptr) fieldOfView_ = manager_->Host().GetFieldOfView();
    glGetDoublev(GL_PROJECTION_MATRIX, projection_.data());
    glGetDoublev(GL_MODELVIEW_MATRIX, modelView_.data());
    glPushAttrib(GL_ENABLE_BIT | GL_LIGHTING_BIT | GL_CURRENT_BIT | GL_COLOR_BUFFER_BIT | GL_VIEWPORT_BIT |
                 GL_TRANSFORM_BIT | GL_TEXTURE_BIT | GL_DEPTH_BUFFER_BIT);
  }
  ~TPreviewStateScope() {
    // The frame buffer goes back first, so that glPopAttrib returns the draw buffer setting to the
    // frame buffer it was saved from.
    if (frameBufferChanged_) glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, static_cast<GLuint>(frameBuffer_));
    glPopAttrib();
    glMatrixMode(GL_PROJECTION);
    glLoadMatrixd(projection_.data());
    glMatrixMode(GL_MODELVIEW);
    glLoadMatrixd(modelView_.data());
    SetRenderSize(engineWidth_, engineHeight_);
    // These must follow SetRenderSize, which writes the same two globals; without an engine it has
    // just set them to 0 x 0.
    iViewPortWidth = width_;
    iViewPortHeight = height_;
    if (manager_ != nullptr) manager_->Host().SetFieldOfView(fieldOfView_);
    if (ClearFrame) glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  }
  TPreviewStateScope(const TPreviewStateScope&) = delete;
  TPreviewStateScope& operator=(const TPreviewStateScope&) = delete;

  // The engine's render size (which writes iViewPortWidth and iViewPortHeight), or those alone
  // without an engine.
  void SetRenderSize(int32_t Width, int32_t Height) {
    if (Engine() != nullptr) {
      Engine()->SetRenderWidth(Width);
      Engine()->SetRenderHeight(Height);
    } else {
      iViewPortWidth = Width;
      iViewPortHeight = Height;
    }
  }
  // Binds FrameBuffer; the one bound before comes back at the end.
  void BindFrameBuffer(GLuint FrameBuffer) {
    // Call it once per scope: a second call would record the first call's FrameBuffer as the one
    // to bring back.
    glGetIntegerv(GL_FRAMEBUFFER_BINDING_EXT, &frameBuffer_);
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, FrameBuffer);
    frameBufferChanged_ = true;
  }

  bool ClearFrame = false;

 private:
  TQorvexEngine_MultiPlayerGame* Engine() const { return manager_ != nullptr ? manager_->Engine() : nullptr; }

  TQorvexMenuManager* manager_;
  int32_t width_;
  int32_t height_;
  int32_t engineWidth_ = 0;
  int32_t engineHeight_ = 0;
  double fieldOfView_ = 0;
  GLint frameBuffer_ = 0;
  bool frameBufferChanged_ = false;
  std::array<GLdouble, 16> projection_{};
  std::array<GLdouble, 16> modelView_{};
};

// The model-view matrix pushed for the model and popped again, also by an exception.
class TMatrixScope {
 public:
  // Both ends act on the current matrix stack, GL_MODELVIEW in RenderPreview. The pop has to come
  // before TPreviewStateScope reloads its matrix, or the reload would land on the pushed level and
  // be lost.
  TMatrixScope() { glPushMatrix(); }
  ~TMatrixScope() { glPopMatrix(); }
  TMatrixScope(const TMatrixScope&) = delete;
  TMatrixScope& operator=(const TMatrixScope&) = delete;
};

}  // namespace

bool IsSafeSkinName(std::string_view Name) {
  return !Name.empty() && Name.find_first_of("\\/:") == std::string_view::npos &&
         Name.find("..") == std::string_view::npos;
}

// A full turn takes 360 / 20 = 18 seconds; the angle starts at -90 and passes 0 at 4.5 seconds.
double PreviewTurnAngle(double Time) { return 20.0 * Time - 90.0; }

// The circle has radius 4 and takes pi seconds: at Time 0 the light is on the viewer's side at z =
// 4 - 3.5 = 0.5, at pi / 2 behind the model at z = -7.5. The last component 1 makes it positional,
// so the attenuation in RenderPreview applies.
TVec4f PreviewLightPosition(double Time) {
  return {static_cast<float>(-4.0 * std::sin(2.0 * Time)), 0.0f,
          static_cast<float>(4.0 * std::cos(2.0 * Time) - kModelDistance), 1.0f};
}

TMenuManager_OptionsMenu_Player::TMenuManager_OptionsMenu_Player(const TMenuManager_Base* Owner)
    : TMenuManager_OptionsMenuPage(Owner) {
  if (!IsGLContextCurrent()) return;
  const std::vector<uint8_t> Zeros(kPreviewBytes, 0);
  glGenTextures(1, &PreviewTexture);
  ScopedTextureBinding Binding(PreviewTexture);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB8, kPreviewSize, kPreviewSize, 0, GL_RGB, GL_UNSIGNED_BYTE, Zeros.data());
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  iLoadedTextureMemory += kPreviewBytes;
  textureCounted_ = true;
}

TMenuManager_OptionsMenu_Player::~TMenuManager_OptionsMenu_Player() {
  PreviewModel.reset();
  renderTarget_.Release();
  if (PreviewTexture != 0 && IsGLContextCurrent()) glDeleteTextures(1, &PreviewTexture);
  // Counted back by the flag, not by the texture's name, so the sum also balances when the context
  // is already gone.
  if (textureCounted_) iLoadedTextureMemory -= kPreviewBytes;
}

void TMenuManager_OptionsMenu_Player::BuildPage() {
  if (PageRoot == nullptr) return;
  TDGL_Framework_GUIObject& Page = *PageRoot;
  NameLabel = CreateLabel(Qor_Text_Menu_Options_Player_PlayerName, Page, 10, 10, 150, 20,
                          &Qor_Text_Menu_Options_Player_PlayerName, false);
  NameEdit = CreateEdit(TViewerSettings::kDefaultPlayerName, Page, 200, 10, 200, 20, nullptr);
  SkinLabel = CreateLabel(Qor_Text_Menu_Options_Player_PlayerSkin, Page, 10, 40, 150, 20,
                          &Qor_Text_Menu_Options_Player_PlayerSkin, false);
  SkinList = CreateListView(Page, 10, 65, 250, 250);
  AddListColumn(*SkinList, Qor_Text_Menu_Options_Player_SkinName, 225, &Qor_Text_Menu_Options_Player_SkinName,
                kAlignCentre);
  SkinList->OnSelChanged = [this](TObject* Sender) { SkinSelected(Sender); };
  PreviewLabel = CreateLabel(Qor_Text_Menu_Options_Player_SkinPreview, Page, 280, 40, 200, 20,
                             &Qor_Text_Menu_Options_Player_SkinPreview, false);
  PreviewArea = NewGuiChild<TDGL_Framework_GUIObject>(Page);
  PreviewArea->Left = 280;
  PreviewArea->Top = 65;
  // About 341.3 x 256: the picture is rendered for 341 x 256 but squeezed into a square texture,
  // and this stretches it back into proportion.
  PreviewArea->Width = static_cast<float>(kPreviewSize) * 4 / 3;
  PreviewArea->Height = static_cast<float>(kPreviewSize);
  PreviewArea->Color = {1, 1, 1, 1};
  PreviewArea->Visible = false;
  FillSkinList();
}

void TMenuManager_OptionsMenu_Player::FillSkinList() {
  if (SkinList == nullptr) return;
  SkinList->ClearItems();
  // A name present in both folders gives two rows, and both load the ModelsFolder file, since
  // ModelFileOf searches in this same order.
  for (const std::string* Folder : {&ModelsFolder, &UserModelsFolder}) {
    for (const std::string& File : ModelFiles(*Folder)) {
      AddListItem(*SkinList, *ModelCaption(File), {}, {}, nullptr);
    }
  }
}

std::string TMenuManager_OptionsMenu_Player::ModelFileOf(const std::string& Caption) {
  const std::string Wanted = Caption + kModelExtension;
  for (const std::string* Folder : {&ModelsFolder, &UserModelsFolder}) {
    for (const std::string& File : ModelFiles(*Folder)) {
      // Gives the file's own spelling from the listing: "monkey" finds "Monkey.qMd". The parts are
      // joined without a separator, so each folder string has to end in one.
      if (SameText1252(File, Wanted)) return *Folder + File;
    }
  }
  return {};
}

std::string TMenuManager_OptionsMenu_Player::GetSkinName() const {
  const TDGL_Framework_ListItem* Row = SkinList != nullptr ? SkinList->GetItem(SkinList->ItemIndex) : nullptr;
  if (Row == nullptr || !IsSafeSkinName(Row->Caption)) return TViewerMenus::kDefaultSkinName;
  return Row->Caption;
}

void TMenuManager_OptionsMenu_Player::SetSkinName(const std::string& Name) {
  if (SkinList == nullptr) return;
  // With the rows Alien, Monkey, Robot, Monkey the name "robot" selects row 2 and an unknown name
  // row 3. Once Found is set, neither loop goes on.
  int32_t Found = -1;
  for (int32_t Row = 0; Row < SkinList->GetItemCount() && Found < 0; ++Row) {
    if (SameText1252(SkinList->GetItem(Row)->Caption, Name)) Found = Row;
  }
  for (int32_t Row = SkinList->GetItemCount() - 1; Row >= 0 && Found < 0; --Row) {
    if (SameText1252(SkinList->GetItem(Row)->Caption, TViewerMenus::kDefaultSkinName)) Found = Row;
  }
  if (Found < 0) return;
  // Setting ItemIndex raises no selection event, so the preview is loaded by hand.
  SkinList->ItemIndex = Found;
  LoadPreview();
}

std::string TMenuManager_OptionsMenu_Player::GetPlayerName() const {
  return NameEdit != nullptr ? NameEdit->Caption : std::string();
}

void TMenuManager_OptionsMenu_Player::SetPlayerName(const std::string& Name) {
  if (NameEdit != nullptr) NameEdit->SetCaption(Name);
}

void TMenuManager_OptionsMenu_Player::SkinSelected(TObject*) { LoadPreview(); }

void TMenuManager_OptionsMenu_Player::LoadPreview() {
  // Dropped before any test, so every early return leaves an empty preview, not the former model.
  // The new one is built in a local and handed over only after loading succeeded.
  PreviewModel.reset();
  const TDGL_Framework_ListItem* Row = SkinList != nullptr ? SkinList->GetItem(SkinList->ItemIndex) : nullptr;
  if (Row == nullptr || !IsSafeSkinName(Row->Caption)) return;
  const std::string File = ModelFileOf(Row->Caption);
  if (File.empty()) return;
  auto Model = std::make_unique<TQ3Player>();
  Model->SetTextureQuality(EngineOptions.sModelTextureScale);
  if (!Model->LoadFromPackage(File, kDefaultSkin)) return;
  Model->SetAnimation(kAnimLegsIdle, true);
  PreviewModel = std::move(Model);
}

void TMenuManager_OptionsMenu_Player::RenderPreview(double Time) {
  if (PageRoot == nullptr || !PageRoot->Visible || PreviewTexture == 0) return;
  TPreviewStateScope State(Manager);
  // The viewport before the preview: the part of the window's frame that may be read back.
  std::array<GLint, 4> Window{};
  glGetIntegerv(GL_VIEWPORT, Window.data());
  bool UseTarget = false;
  if (CurrentTextureCapabilities().framebufferObjects && !targetRefused_) {
    UseTarget = renderTarget_.IsReadyFor(PreviewTexture) ||
                renderTarget_.Setup(PreviewTexture, kPreviewSize, kPreviewSize);
    targetRefused_ = !UseTarget;
  }
  if (UseTarget) {
    State.BindFrameBuffer(renderTarget_.FrameBuffer());
  } else {
    State.ClearFrame = true;
  }

  State.SetRenderSize(kPreviewSize, kPreviewSize);
  if (Manager != nullptr) {
    Manager->Host().SetFieldOfView(kPreviewFieldOfView);
    Manager->Host().SetupProjection(kProjectionWidth, kPreviewSize);
  }
  glViewport(0, 0, kPreviewSize, kPreviewSize);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  // glClear obeys the scissor box and the depth mask, so both are reset before it; otherwise parts
  // of the last picture or its depths could remain.
  glDisable(GL_SCISSOR_TEST);
  glDepthMask(GL_TRUE);
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

  glEnable(GL_LIGHTING);
  glEnable(GL_LIGHT0);
  // The scaling by 1/30 below would leave the normals with the wrong length and distort the
  // lighting; this corrects them, which works because the scale is equal on all three axes.
  glEnable(GL_RESCALE_NORMAL);
  const TVec4f Light = PreviewLightPosition(Time);
  const std::array<GLfloat, 4> Position = {Light.x, Light.y, Light.z, Light.w};
  const std::array<GLfloat, 4> Diffuse = {1, 1, 1, 1};
  const std::array<GLfloat, 4> Ambient = {0.3f, 0.3f, 0.3f, 1};
  // GL transforms the position by the model-view matrix of this moment. It is still the identity;
  // set after the rotations, the light would turn with the model.
  glLightfv(GL_LIGHT0, GL_POSITION, Position.data());
  glLightf(GL_LIGHT0, GL_CONSTANT_ATTENUATION, 1.0f);
  glLightf(GL_LIGHT0, GL_LINEAR_ATTENUATION, 0.001f);
  glLightf(GL_LIGHT0, GL_QUADRATIC_ATTENUATION, 0.004f);
  glLightfv(GL_LIGHT0, GL_DIFFUSE, Diffuse.data());
  glLightfv(GL_LIGHT0, GL_AMBIENT, Ambient.data());

  // Without a model the texture holds only the black clear, which DrawPreview's additive blending
  // turns into nothing visible.
  if (PreviewModel != nullptr) {
    TMatrixScope Matrix;
    glColor4f(1, 1, 1, 1);
    // Vertices meet these calls from the last to the first: scaled, turned about their own z axis,
    // tipped so that z points up on the screen, then moved 3.5 away. Swapping the two rotations
    // would make the model tumble instead of turning upright.
    glTranslatef(0, 0, -kModelDistance);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glEnable(GL_DEPTH_TEST);
    glRotatef(-90, 1, 0, 0);
    glRotatef(static_cast<float>(PreviewTurnAngle(Time)), 0, 0, 1);
    glEnable(GL_TEXTURE_2D);
    glScalef(kModelScale, kModelScale, kModelScale);
    PreviewModel->Render(Time);
  }

  if (!UseTarget) {
    // Only what the window's frame holds: the render area's lower-left corner.
    ScopedTextureBinding Binding(PreviewTexture);
    // A 200 x 150 viewport copies 200 x 150 texels and the rest of the texture stays as it was;
    // from 256 x 256 up the copy is complete.
    glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, std::clamp(Window[2], 0, kPreviewSize),
                        std::clamp(Window[3], 0, kPreviewSize));
  }
}

void TMenuManager_OptionsMenu_Player::DrawPreview() {
  if (PreviewArea == nullptr || PreviewTexture == 0) return;
  const TGuiRect Rect = PreviewArea->GetAbsoluteRect();
  const TVec4f& Tint = PreviewArea->Color;
  glEnable(GL_TEXTURE_2D);
  glDisable(GL_DEPTH_TEST);
  glColor4f(Tint.x, Tint.y, Tint.z, Tint.w);
  glEnable(GL_BLEND);
  // Colours are added: black texels leave the page below unchanged, and the tint's alpha does not
  // weigh the result.
  glBlendFunc(GL_ONE, GL_ONE);
  glBindTexture(GL_TEXTURE_2D, PreviewTexture);
  glBegin(GL_QUADS);
  glTexCoord2f(0, 1);
  glVertex2f(Rect.Left, Rect.Top);
  glTexCoord2f(0, 0);
  glVertex2f(Rect.Left, Rect.Bottom);
  glTexCoord2f(1, 0);
  glVertex2f(Rect.Right, Rect.Bottom);
  glTexCoord2f(1, 1);
  glVertex2f(Rect.Right, Rect.Top);
  glEnd();
}

}  // namespace qorvex
