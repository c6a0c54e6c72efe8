#pragma once
// TQorvexEngine_Render: the engine layer that draws the loaded level each frame. It keeps the
// render size and the engine's frame times, prepares a loaded level for drawing (room display
// lists), draws the in-game menu surfaces into their textures, chooses and runs the post filter,
// and renders the level between the level script events "GeneralLevelScripts.Level_BeforeRendered"
// and "GeneralLevelScripts.Level_AfterRendered".
//
// Post filter: created after the OpenGL check, after each level's settings step and on every type
// change, only while a GL context is current (a frame without a filter draws the level directly).
// Types 1 to 6 draw through the filter; 0 and any stored type above 6 draw directly, and a type
// above 6 gets the filter of type 0.
//
// DisplayListsAvailable: false from construction and after every UnloadLevel, true after
// PrepareLevel.
//
// Ownership: owns the post filter; the host (the main window) is borrowed and may be nil, which
// skips the projection steps. The constructor installs RenderActors as the level's OnRender.
// Main thread only; the drawing steps need the render context current.
#include <cstdint>
#include <memory>

#include "core/render_view.h"
#include "engine/engine_base.h"

namespace qorvex {

class TEngineHost;
class TglBitmap2D;
class TLevelRoom;
class TLevel_SimpleObject;
class TQorvex_Render_PostFilter;

class TQorvexEngine_Render : public TQorvexEngine_Base {
 public:
  static constexpr char kLevelBeforeRenderedScript[] = "GeneralLevelScripts.Level_BeforeRendered";
  static constexpr char kLevelAfterRenderedScript[] = "GeneralLevelScripts.Level_AfterRendered";
  // The global texture a menu surface of menu ID n draws into: this prefix and n in decimal.
  static constexpr char kMenuTexturePrefix[] = "MENU_";
  // Post-filter types above this one act as type 0.
  static constexpr uint8_t kLastPostFilterType = 6;

  TQorvexEngine_Render();
  ~TQorvexEngine_Render() override;

  // Virtual operations in slot order, after the base's.
  // The render size; each also writes iViewPortWidth / iViewPortHeight.
  virtual void SetRenderWidth(int32_t Value);
  virtual void SetRenderHeight(int32_t Value);
  // The level's actor drawing (its OnRender); Room is nil except in a reflection pass. Nothing
  // here; the game layer draws the bots and players.
  virtual void RenderActors(TObject* /*Sender*/, TLevelRoom* /*Room*/, double /*DeltaTime*/,
                            double /*TotalTime*/, bool /*Mirrored*/) {}
  // Draws one in-game menu into Texture; nothing here (game layer).
  virtual void RenderMenuObject(TLevel_SimpleObject& /*Object*/, int32_t /*MenuID*/,
                                TglBitmap2D& /*Texture*/, double /*DeltaTime*/,
                                double /*TotalTime*/) {}
  // RenderMenuObject for every menu surface of every visible room (state 2) whose global
  // texture "MENU_" + menu ID exists.
  virtual void RenderMenuObjects(double DeltaTime, double TotalTime);
  virtual void BeforeRenderLevel(double /*DeltaTime*/, double /*TotalTime*/) {}
  // Nothing when Type is the current type; else stores it (any value) and recreates the filter.
  virtual void SetPostFilter(uint8_t Type);
  virtual void BeforePrepareLevel() {}
  // After loading and after the lighting or reflection switches change: the level's scripts
  // attached, the renderer's switches set, one pass over every room without display lists, the
  // projection set up again, every room's display list built.
  virtual void PrepareLevel();
  // One frame of the loaded level while RenderIsEnabled; nothing otherwise. The frame's view
  // matrix is CameraMatrix and its eye vCameraPosition (the player layer sets both first).
  virtual void RenderFrame(double DeltaTime, double TotalTime);
  // TotalTime and DeltaTime := the arguments, RenderFrame, and the two set again.
  virtual void ProcessFrame(double DeltaTime, double TotalTime);

  // The inherited step, then the post filter.
  void ApplyLevelSettings() override;
  void CheckOpenGL() override;
  // DisplayListsAvailable cleared, then the inherited step.
  void UnloadLevel(bool FreeTextures) override;

  int32_t RenderWidth() const { return renderWidth_; }
  int32_t RenderHeight() const { return renderHeight_; }
  uint8_t PostFilterType() const { return postFilterType_; }
  // Nil before the first creation with a GL context.
  TQorvex_Render_PostFilter* PostFilter() const { return postFilter_.get(); }
  TEngineHost* Host() const { return host_; }
  // Borrowed; the main window sets itself after creating the engine and nil before freeing it.
  void SetHost(TEngineHost* Host) { host_ = Host; }

  bool RenderIsEnabled = true;
  bool DisplayListsAvailable = false;
  // The game time and the scaled frame time of the current frame, seconds.
  double TotalTime = 0;
  double DeltaTime = 0;

 private:
  // Frees the filter and, with a GL context current, makes the one of the current type.
  void CreatePostFilterOfType();
  // The host's SetupProjection; nothing without a host.
  void SetupProjection(int32_t Width, int32_t Height) const;
  // The published view with the projection the host sets up: its field of view and the ratio
  // it keeps (the viewport's without one). Without a host, the published view.
  TRenderView PublishedFrameView() const;
  // The level's frame at the frame's view, with display lists once they exist.
  void RenderLevel();
  // The path-node tree as an overlay while the path-node editor switch is on.
  void RenderPathNodeOverlay(double DeltaTime, double TotalTime);

  int32_t renderWidth_ = 0;
  int32_t renderHeight_ = 0;
  uint8_t postFilterType_ = 0;
  std::unique_ptr<TQorvex_Render_PostFilter> postFilter_;
  TEngineHost* host_ = nullptr;
  // The view of the frame being drawn, taken from the published camera values once per frame.
  TRenderView frameView_;
};

}  // namespace qorvex
