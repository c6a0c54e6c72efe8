/*
 * Pins the types and the start values of the engine's global options. The static_asserts stop the
 * build when a checked type changes. For the values, ChangedStartValues compares the globals with
 * a table and returns text naming the differences, and StartValuesHold runs it in a separate
 * process that reports through its exit code and stderr.
 */
#include "core/engine_options.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <type_traits>

namespace qorvex {
namespace {

// The widths scripts read through the bindings: one-byte Booleans, a signed byte that holds -1.
static_assert(std::is_same_v<decltype(TEngineOptions::iUseShaders), int8_t>);
static_assert(std::is_same_v<decltype(TEngineOptions::iReflectQuality), uint8_t>);
static_assert(sizeof(TEngineOptions::bCompressedTextures) == 1);
// Assignments convert silently between float and double, so only a check of the declared type
// notices a swap of the two.
static_assert(std::is_same_v<decltype(TEngineOptions::sPicTextureScale), float>);
static_assert(std::is_same_v<decltype(TEngineOptions::dFieldOfView), double>);
static_assert(std::is_same_v<decltype(PerformanceFrequency), int64_t>);
static_assert(std::is_same_v<decltype(CurrentFrustum), TFrustum*>);

// Both values are doubles so that one table can hold Booleans, integers, floats and a pointer
// test. The expected numbers, such as 0, 1, 128 and 1000, are exact in float and double, which
// lets the comparison below use plain inequality without a tolerance.
struct StartValue {
  std::string name;
  double actual;
  double expected;
};

// The variables that differ from their start values, one line each.
std::string ChangedStartValues() {
  const TEngineOptions& o = EngineOptions;
  // The array copies the globals at the moment of the call, so the function must run before
  // anything in the process has changed them.
  const StartValue cases[] = {
      {"bCompressedTextures", double(o.bCompressedTextures), 0},
      {"iUseShaders", double(o.iUseShaders), 1},
      {"iReflectQuality", double(o.iReflectQuality), 0},
      {"iReflectUpdateCount", double(o.iReflectUpdateCount), 0},
      {"bReflectPlayers", double(o.bReflectPlayers), 1},
      {"bReflectSmoke", double(o.bReflectSmoke), 1},
      {"bReflectParticles", double(o.bReflectParticles), 1},
      {"bRenderGras", double(o.bRenderGras), 0},
      {"iAnisotropicFilter", double(o.iAnisotropicFilter), 0},
      {"iMaxEffectCount", double(o.iMaxEffectCount), 1000},
      {"iNumberOfBots", double(o.iNumberOfBots), 0},
      {"bShowDebugInfo", double(o.bShowDebugInfo), 0},
      {"bUseCustomPlayList", double(o.bUseCustomPlayList), 0},
      {"bShowPlayListStatus", double(o.bShowPlayListStatus), 0},
      {"bShowPictureComment", double(o.bShowPictureComment), 0},
      {"bShowBotChat", double(o.bShowBotChat), 0},
      {"bPathEditorMode", double(o.bPathEditorMode), 0},
      {"iDefMenuTexWidth", double(o.iDefMenuTexWidth), 128},
      {"iDefMenuTexHeight", double(o.iDefMenuTexHeight), 128},
      {"sLightTextureScale", double(o.sLightTextureScale), 0.0},
      {"sTextureTextureScale", double(o.sTextureTextureScale), 0.0},
      {"sPicTextureScale", double(o.sPicTextureScale), 0.0},
      {"sModelTextureScale", double(o.sModelTextureScale), 1.0},
      {"dFieldOfView", o.dFieldOfView, 0.0},
      {"vCameraPosition", vCameraPosition.x + vCameraPosition.y + vCameraPosition.z, 0},
      {"vCameraView", vCameraView.x + vCameraView.y + vCameraView.z, 0},
      {"CurrentFrustum", double(CurrentFrustum != nullptr), 0},
      {"iLoadedTextureMemory", double(iLoadedTextureMemory), 0},
      {"iMultiTexCount", double(iMultiTexCount), 0},
      {"iViewPortWidth", double(iViewPortWidth), 0},
      {"iViewPortHeight", double(iViewPortHeight), 0},
      {"dMinZBuffer", dMinZBuffer, 0},
      {"dMaxZBuffer", dMaxZBuffer, 0},
      {"dADeltaTime", dADeltaTime, 0},
      {"dATotalTime", dATotalTime, 0},
      {"dEngineDeltaTime", dEngineDeltaTime, 0},
      {"dEngineTotalTime", dEngineTotalTime, 0},
      {"TextureLookupCount", double(TextureLookupCount), 0},
      {"TextureLookupTimeMs", TextureLookupTimeMs, 0},
      {"ScriptsExecutedCount", double(ScriptsExecutedCount), 0},
      {"ScriptTimeMs", ScriptTimeMs, 0},
      {"RenderedVertexCount", double(RenderedVertexCount), 0},
      {"PolygonRenderTimeMs", PolygonRenderTimeMs, 0},
      {"EditorMode", double(EditorMode), 1},
      {"DrawingPathNodeOverlay", double(DrawingPathNodeOverlay), 1},
      {"RenderingMirror", double(RenderingMirror), 0},
      {"ReflectionScaled", double(ReflectionScaled), 0},
  };
  std::string changed;
  for (const StartValue& c : cases) {
    if (c.actual != c.expected) changed += c.name + " is " + std::to_string(c.actual) + "\n";
  }
  // The matrix has no row in the table; each element that is not zero adds the same line, so the
  // message can repeat.
  for (float element : CameraMatrix) {
    if (element != 0.0f) changed += "CameraMatrix is not all zeros\n";
  }
  return changed;
}

// Reads the variables as a new process has them before anything ran: the check runs in a fresh
// copy of the program, since the other suites of this one may have changed them.
TEST(EngineOptionsTest, StartValuesHold) {
  // The threadsafe style starts the test program again and runs just this test in it. The fast
  // style would only fork, and the child would inherit whatever earlier suites wrote to the
  // globals.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The statement has to end the child itself. Exit code 0 means that no variable differed;
  // otherwise the names already written to stderr show which ones did. With _Exit no static
  // destructors or atexit handlers run, so they cannot affect the result.
  EXPECT_EXIT(
      {
        const std::string changed = ChangedStartValues();
        std::fputs(changed.c_str(), stderr);
        std::_Exit(changed.empty() ? 0 : 1);
      },
      testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace qorvex
