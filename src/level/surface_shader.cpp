/*
 * Keeps two process-wide pointers, the installed shader source and the light root, both nil until
 * set.
 */
#include "level/surface_shader.h"

namespace qorvex {
namespace {
TSurfaceShaderSource* installedSource = nullptr;
}

TLevel_RootObject* EngineLightRoot = nullptr;

void SetSurfaceShaderSource(TSurfaceShaderSource* Source) { installedSource = Source; }

TSurfaceShaderSource* SurfaceShaderSource() { return installedSource; }

}  // namespace qorvex
