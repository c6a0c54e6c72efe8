#pragma once
// What a light hands to a shader's light uniforms, and how a light-root child is recognised.
//
// A light's uniforms are named "qor_Light_" + the light node's name + one ending per value
// (TEngine_ShaderVariables::SetLight). ShaderLightOf is the one place that knows the light
// class: it reads a TLevel_Light's fields into a TShaderLight.
#include <cstdint>
#include <optional>
#include <string>

#include "core/vector_math.h"

namespace qorvex {

class TLevel_RootObject;

struct TShaderLight {
  std::string Name;
  TVec3d Position;
  TVec3d Direction;
  TVec3d Attenuation;  // constant, linear, quadratic
  int32_t LightType = 0;  // 1: spot
  TVec4d AmbientColor;
  TVec4d SpecularColor;
  TVec4d DiffuseColor;
  double SpotCutOff = 0;
  double SpotExponent = 0;
  double AnglePower = 0;
};

// The light values of Node when it is a TLevel_Light; none for every other node (markers too).
std::optional<TShaderLight> ShaderLightOf(const TLevel_RootObject& Node);

}  // namespace qorvex
