#include "core/engine_options.h"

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

bool EditorMode = true;
bool DrawingPathNodeOverlay = true;
bool RenderingMirror = false;
bool ReflectionScaled = false;
bool SolidDrawing = true;
bool DebugGrid = false;

}  // namespace qorvex
