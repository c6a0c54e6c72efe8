// Process-wide engine options, render-state values, render flags and developer statistics.
//
// Every subsystem and the script bindings read and write these same variables, on the main
// thread only (no locks). Each starts at its start value when the program loads, identically in
// all three programs; the viewer then overwrites the configured options from "config.ini", the
// options pages change them while it runs, and nothing resets them when a level loads. The
// behaviour an option controls belongs to the code that reads it.
#pragma once

#include <cstdint>

#include "core/vector_math.h"
#include "platform/texture_switch_count.h"  // TextureSwitchCount, kept by the texture layer

namespace qorvex {

class TFrustum;

// The configurable options. Script-visible widths matter: Booleans are one byte, iUseShaders is
// a signed byte (1 on, 0 off, -1 unsupported), iReflectQuality an unsigned byte.
struct TEngineOptions {
  bool bCompressedTextures = false;
  int8_t iUseShaders = 1;
  uint8_t iReflectQuality = 0;
  int32_t iReflectUpdateCount = 0;
  bool bReflectPlayers = true;
  bool bReflectSmoke = true;
  bool bReflectParticles = true;
  bool bRenderGras = false;
  int32_t iAnisotropicFilter = 0;
  int32_t iMaxEffectCount = 1000;
  int32_t iNumberOfBots = 0;
  bool bShowDebugInfo = false;
  bool bUseCustomPlayList = false;
  bool bShowPlayListStatus = false;
  bool bShowPictureComment = false;
  bool bShowBotChat = false;
  bool bPathEditorMode = false;
  int32_t iDefMenuTexWidth = 128;
  int32_t iDefMenuTexHeight = 128;
  float sLightTextureScale = 0.0f;
  float sTextureTextureScale = 0.0f;
  float sPicTextureScale = 0.0f;
  float sModelTextureScale = 1.0f;
  double dFieldOfView = 0.0;
};

extern TEngineOptions EngineOptions;

// Render-state values, updated by the engine runtime.
extern TVec3d vCameraPosition;
extern TVec3d vCameraView;  // pitch, yaw, roll in degrees
extern TMatrix4f CameraMatrix;
// The engine's frustum: set when the engine is created, nil after it is destroyed. Not owned.
extern TFrustum* CurrentFrustum;
extern int32_t iLoadedTextureMemory;  // bytes of texture data currently uploaded
extern int32_t iMultiTexCount;
extern int32_t iViewPortWidth;
extern int32_t iViewPortHeight;
extern int32_t iNumberOfCPUs;
extern double dMinZBuffer;
extern double dMaxZBuffer;
extern double dADeltaTime;       // render window: last frame time, seconds
extern double dATotalTime;       // render window: total time, seconds
extern double dEngineDeltaTime;  // engine: frame time scaled by the game speed, seconds
extern double dEngineTotalTime;  // engine: game time, seconds
extern int64_t PerformanceFrequency;  // counts per second of the high-resolution counter

// Developer statistics; the developer overlay shows and resets them.
extern int32_t TextureLookupCount;
extern double TextureLookupTimeMs;
extern int32_t ScriptsExecutedCount;
extern double ScriptTimeMs;
extern int32_t RenderedVertexCount;
extern double PolygonRenderTimeMs;
extern int32_t RenderPassCount;  // mirrors drawn ("Render passes")
extern double RenderTimeMs;  // milliseconds of the engine's level drawing, summed
extern int32_t CollisionTestCount;  // camera moves judged by the collision layer
extern double CollisionTimeMs;      // milliseconds spent in collision and segment tests
extern double SmokeTimeMs;          // milliseconds of smoke drawing
extern double FrameTimeMs;          // milliseconds of the whole frame
extern double FrameRate;            // frames per second of the last frame (1000 / FrameTimeMs)
// Every statistics counter and time above and TextureSwitchCount to 0 (iLoadedTextureMemory is
// not one of them).
void ResetFrameStatistics();

// Adds the milliseconds from its construction to its destruction to a statistics time.
class TStatisticTimer {
 public:
  explicit TStatisticTimer(double& TotalMs);
  ~TStatisticTimer();
  TStatisticTimer(const TStatisticTimer&) = delete;
  TStatisticTimer& operator=(const TStatisticTimer&) = delete;

 private:
  double& TotalMs_;
  int64_t Start_;
};

// Render flags, read and set only by the level model and the engine runtime.
extern bool EditorMode;              // editor-only branches; the viewer's engine clears it
extern bool DrawingPathNodeOverlay;  // true only while the path-node overlay draws
extern bool RenderingMirror;         // true while a mirror reflection is drawn
extern bool ReflectionScaled;        // during a mirror pass, that mirror's DoScaleReflection
// Level-renderer switches the engine sets when it prepares a level; the level draws textured
// faces without a grid, the only form the engine asks for.
extern bool SolidDrawing;  // textured faces
extern bool DebugGrid;     // a grid over the faces

}  // namespace qorvex
