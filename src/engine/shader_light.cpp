/*
 * Copies a light node's fields into a plain TShaderLight, so the uniform code can work without
 * knowing the light class.
 */
#include "engine/shader_light.h"

#include "level/light.h"

namespace qorvex {

std::optional<TShaderLight> ShaderLightOf(const TLevel_RootObject& Node) {
  const auto* Light = dynamic_cast<const TLevel_Light*>(&Node);
  // The cast gives null for a node of another class; SetLights relies on the empty result to pass
  // over such children.
  if (Light == nullptr) return std::nullopt;
  TShaderLight Values;
  Values.Name = Light->Name;
  Values.Position = Light->Position;
  Values.Direction = Light->Direction;
  Values.Attenuation = {Light->ConstantAttitution, Light->LinearAttitution, Light->ExponentAttitution};
  Values.LightType = Light->LightType;
  Values.AmbientColor = Light->AmbientColor;
  Values.SpecularColor = Light->SpecularColor;
  Values.DiffuseColor = Light->DiffuseColor;
  Values.SpotCutOff = Light->SpotLightCutOff;
  Values.SpotExponent = Light->SpotlightExponent;
  Values.AnglePower = Light->AnglePowerFactor;
  return Values;
}

}  // namespace qorvex
