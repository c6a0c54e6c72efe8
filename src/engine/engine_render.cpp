#include "engine/engine_render.h"

#include <epoxy/gl.h>

#include <optional>
#include <string>

#include "core/engine_options.h"
#include "core/frustum.h"
#include "core/script_event.h"
#include "core/texture_engine.h"
#include "engine/engine_host.h"
#include "engine/post_filter.h"
#include "engine/post_filter_choice.h"
#include "engine/shader_list.h"
#include "level/level.h"
#include "level/polygon.h"
#include "level/simple_object.h"
#include "platform/gl_texture_support.h"
#include "platform/processor_info.h"
#include "script/script_manager.h"

namespace qorvex {

namespace {

// The level's scripts are the script manager's level tree while the engine draws it.
void AttachLevelScripts(TLevel& Level) {
  if (ScriptManager) ScriptManager->AttachLevelScripts(Level.ScriptTree.get());
}

}  // namespace

TQorvexEngine_Render::TQorvexEngine_Render() {
  Level().OnRender = [this](TObject* Sender, TLevelRoom* Room, double Delta, double Total,
                            bool Mirrored) { RenderActors(Sender, Room, Delta, Total, Mirrored); };
}

TQorvexEngine_Render::~TQorvexEngine_Render() {
  // The base frees the level; its event must not reach this layer any more.
  Level().OnRender = nullptr;
}

void TQorvexEngine_Render::SetRenderWidth(int32_t Value) {
  renderWidth_ = Value;
  iViewPortWidth = Value;
}

void TQorvexEngine_Render::SetRenderHeight(int32_t Value) {
  renderHeight_ = Value;
  iViewPortHeight = Value;
}

void TQorvexEngine_Render::RenderMenuObjects(double Delta, double Total) {
  if (!GlobalTextures) return;
  for (const std::unique_ptr<TLevelRoom>& Room : Level().Rooms) {
    if (Room->LevelRoomState != kRoomVisible) continue;
    const TLevel_ObjectList& Menus = Room->MenuElements->Children;
    // RenderMenuObject may run scripts: the count is read at every step.
    for (int Index = 0; Index < Menus.Count(); ++Index) {
      auto* Surface = dynamic_cast<TLevel_SimpleObject*>(Menus.ItemI(Index));
      if (Surface == nullptr) continue;
      const int32_t MenuID = Surface->TagTwoI;
      TglBitmap2D* Texture =
          GlobalTextures->FindTexture(kMenuTexturePrefix + std::to_string(MenuID));
      if (Texture != nullptr) RenderMenuObject(*Surface, MenuID, *Texture, Delta, Total);
    }
  }
}

void TQorvexEngine_Render::SetPostFilter(uint8_t Type) {
  if (Type == postFilterType_) return;
  postFilterType_ = Type;
  CreatePostFilterOfType();
}

void TQorvexEngine_Render::PrepareLevel() {
  TLevel& Level = this->Level();
  AttachLevelScripts(Level);
  SolidDrawing = true;
  DebugGrid = false;
  BeforePrepareLevel();
  Level.SetRoomStates(kRoomVisible);
  Level.Render(PublishedFrameView(), false, 0, 0);
  SetupProjection(-1, -1);
  for (const std::unique_ptr<TLevelRoom>& Room : Level.Rooms) Room->BuildDisplayList(0, 0);
  DisplayListsAvailable = true;
}

void TQorvexEngine_Render::RenderFrame(double Delta, double Total) {
  if (!RenderIsEnabled || !LevelIsLoaded) return;
  TLevel& Level = this->Level();
  RunScriptEvent(nullptr, kLevelBeforeRenderedScript);

  const int64_t Start = PerformanceCounter();
  TotalTime = Total;
  DeltaTime = Delta;
  AttachLevelScripts(Level);

  frameView_ = PublishedFrameView();
  Level.SetRoomStates(0);
  glMatrixMode(GL_MODELVIEW);
  glLoadMatrixf(frameView_.Matrix.data());
  Frustum().CalculateFromGL();
  Level.CalcVisibleRooms(Level.GetRoomOfPoint(frameView_.Position), Frustum(), frameView_.Position);

  BeforeRenderLevel(Delta, Total);
  RenderMenuObjects(Delta, Total);

  const bool Filtered =
      postFilterType_ != 0 && postFilterType_ <= kLastPostFilterType && postFilter_ != nullptr;
  if (Filtered) {
    if (postFilter_->Shader == nullptr && ShaderList)
      postFilter_->Shader = ShaderList->FindShader(PostFilterShaderName(postFilterType_));
    postFilter_->Render();
  } else {
    RenderLevel();
  }
  // Each surface sets up the texture units before it draws and the last one leaves them so:
  // what is drawn after the level (menu surfaces, HUD, menus) starts from no texture unit on.
  TLevel_Polygon::ResetTextureUnits();

  glDisable(GL_FOG);
  glColor4f(0, 0, 0, 0);
  if (EngineOptions.bPathEditorMode) RenderPathNodeOverlay(Delta, Total);

  SetupProjection(-1, -1);
  RenderTimeMs += static_cast<double>(PerformanceCounter() - Start) * 1000.0 /
                  static_cast<double>(PerformanceCounterFrequency());
  RunScriptEvent(nullptr, kLevelAfterRenderedScript);
}

void TQorvexEngine_Render::ProcessFrame(double Delta, double Total) {
  TotalTime = Total;
  DeltaTime = Delta;
  RenderFrame(Delta, Total);
  TotalTime = Total;
  DeltaTime = Delta;
}

void TQorvexEngine_Render::ApplyLevelSettings() {
  TQorvexEngine_Base::ApplyLevelSettings();
  CreatePostFilterOfType();
}

void TQorvexEngine_Render::CheckOpenGL() {
  TQorvexEngine_Base::CheckOpenGL();
  CreatePostFilterOfType();
}

void TQorvexEngine_Render::UnloadLevel(bool FreeTextures) {
  DisplayListsAvailable = false;
  TQorvexEngine_Base::UnloadLevel(FreeTextures);
}

void TQorvexEngine_Render::CreatePostFilterOfType() {
  postFilter_.reset();
  // The filters make textures; the start-up's no-context path gets its filter at the next step.
  if (!IsGLContextCurrent()) return;
  const uint8_t Type = postFilterType_ <= kLastPostFilterType ? postFilterType_ : 0;
  postFilter_ = CreatePostFilter(
      CurrentTextureCapabilities(), EngineOptions.iUseShaders, Type, PostEffectPool(),
      [this] { RenderLevel(); },
      [this](bool UseViewPort) {
        if (UseViewPort) {
          SetupProjection(iViewPortWidth, iViewPortHeight);
        } else {
          SetupProjection(-1, -1);
        }
      });
}

void TQorvexEngine_Render::SetupProjection(int32_t Width, int32_t Height) const {
  if (host_ != nullptr) host_->SetupProjection(Width, Height);
}

TRenderView TQorvexEngine_Render::PublishedFrameView() const {
  TRenderView View = PublishedRenderView();
  if (host_ == nullptr) return View;
  // The host's field of view may differ from the user's option (the intro's own).
  View.FieldOfView = host_->GetFieldOfView();
  if (const std::optional<double> Ratio = host_->FixedProjectionRatio()) View.Aspect = *Ratio;
  return View;
}

void TQorvexEngine_Render::RenderLevel() {
  Level().Render(frameView_, DisplayListsAvailable, DeltaTime, TotalTime);
}

void TQorvexEngine_Render::RenderPathNodeOverlay(double Delta, double Total) {
  DrawingPathNodeOverlay = true;
  try {
    Level().PathNodes->DoRender(Delta, Total);
  } catch (...) {
    // A failed overlay must not leave the editor display on for every later frame.
    DrawingPathNodeOverlay = false;
    throw;
  }
  DrawingPathNodeOverlay = false;
}

}  // namespace qorvex
