/*
 * Defines the shared engine variables with their start values, and a scope timer that feeds the
 * time statistics. Timers add to a total until ResetFrameStatistics clears it.
 */
#include "core/engine_options.h"

#include "platform/processor_info.h"

namespace qorvex {

TEngineOptions EngineOptions;

TVec3d vCameraPosition;
TVec3d vCameraView;
TMatrix4f CameraMatrix{};
TFrustum* CurrentFrustum = nullptr;
int32_t iLoadedTextureMemory = 0;
int32_t iMultiTexCount = 0;
int32_t iViewPortWidth = 0;
int32_t iViewPortHeight = 0;
int32_t iNumberOfCPUs = 0;
double dMinZBuffer = 0.0;
double dMaxZBuffer = 0.0;
double dADeltaTime = 0.0;
double dATotalTime = 0.0;
double dEngineDeltaTime = 0.0;
double dEngineTotalTime = 0.0;
int64_t PerformanceFrequency = 0;

int32_t TextureLookupCount = 0;
double TextureLookupTimeMs = 0.0;
int32_t ScriptsExecutedCount = 0;
double ScriptTimeMs = 0.0;
int32_t RenderedVertexCount = 0;
double PolygonRenderTimeMs = 0.0;
int32_t RenderPassCount = 0;
double RenderTimeMs = 0.0;
int32_t CollisionTestCount = 0;
double CollisionTimeMs = 0.0;
double SmokeTimeMs = 0.0;
double FrameTimeMs = 0.0;
double FrameRate = 0.0;

void ResetFrameStatistics() {
  TextureLookupCount = 0;
  TextureLookupTimeMs = 0;
  ScriptsExecutedCount = 0;
  ScriptTimeMs = 0;
  RenderedVertexCount = 0;
  PolygonRenderTimeMs = 0;
  RenderPassCount = 0;
  RenderTimeMs = 0;
  CollisionTestCount = 0;
  CollisionTimeMs = 0;
  // Defined outside this group of counters, but cleared with them so that the figures cover the
  // same period.
  TextureSwitchCount = 0;
  SmokeTimeMs = 0;
  FrameTimeMs = 0;
  FrameRate = 0;
}

// Keeps a reference to the total, which must outlive the timer. A reset in between clears only
// earlier sums; the full span is still added at the end.
TStatisticTimer::TStatisticTimer(double& TotalMs) : TotalMs_(TotalMs), Start_(PerformanceCounter()) {}

TStatisticTimer::~TStatisticTimer() {
  // Counts become milliseconds: 25,000 counts at 10,000,000 per second add 2.5. Nested timers on
  // one total would count the inner span twice.
  TotalMs_ += static_cast<double>(PerformanceCounter() - Start_) * 1000.0 /
              static_cast<double>(PerformanceCounterFrequency());
}

bool EditorMode = true;
bool DrawingPathNodeOverlay = true;
bool RenderingMirror = false;
bool ReflectionScaled = false;
bool SolidDrawing = true;
bool DebugGrid = false;

}  // namespace qorvex
