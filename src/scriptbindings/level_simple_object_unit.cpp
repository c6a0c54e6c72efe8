/*
 * Gives scripts read and write access to the drawing, texture, shader, collision and tag fields of
 * TLevel_SimpleObject. Each field row ties a script name to a member pointer fixed at compile
 * time, so the compiler notices a field that is renamed or removed, while the script name is plain
 * text that it does not check. The row builder runs once, inside the first call of the accessor at
 * the end, and the finished unit then serves later calls. Visibility is the one property whose
 * write goes through an operation of the surface instead of a field setter.
 */
#include "scriptbindings/level_binding_units.h"

#include <array>

#include "level/simple_object.h"

namespace qorvex {

namespace {

// Hides or shows the surface through its own operation (split planes pass it to their pieces).
void SetIsVisible(TLevel_SimpleObject& Self, bool Value) { Self.SetIsVisible(Value); }

// The setters only store: the surface reads the values the next time it is drawn or tested. The
// render lists are built once per load, so blending or shading switched here keeps the surface
// in the list it was sorted into.
std::vector<TScriptBindingRow> LevelSimpleObjectRows() {
  using S = TLevel_SimpleObject;
  // The element type and length of the array are deduced from the initialisers, which works only
  // because Getter, Setter and Method yield the same row type. Every property has two neighbouring
  // rows, the reading one first. A field tagged AsByte needs the tag on both rows, or scripts
  // would read and write it under different conversions. TagOneI has the tag and TagTwoI does not,
  // so the two cannot be treated alike. SetIsVisible is a Method row because a plain Setter would
  // store the flag alone and bypass the operation that passes it on to the pieces of a split
  // plane.
  const std::array Rows{
      Getter<&S::Color>("TLevel_SimpleObject.GetColor"),
      Setter<&S::Color>("TLevel_SimpleObject.SetColor"),
      Getter<&S::AmbientColor>("TLevel_SimpleObject.GetAmbientColor"),
      Setter<&S::AmbientColor>("TLevel_SimpleObject.SetAmbientColor"),
      Getter<&S::DiffuseColor>("TLevel_SimpleObject.GetDiffuseColor"),
      Setter<&S::DiffuseColor>("TLevel_SimpleObject.SetDiffuseColor"),
      Getter<&S::SpecularColor>("TLevel_SimpleObject.GetSpecularColor"),
      Setter<&S::SpecularColor>("TLevel_SimpleObject.SetSpecularColor"),
      Getter<&S::EmissionColor>("TLevel_SimpleObject.GetEmissionColor"),
      Setter<&S::EmissionColor>("TLevel_SimpleObject.SetEmissionColor"),
      Getter<&S::Shininess>("TLevel_SimpleObject.GetShininess"),
      Setter<&S::Shininess>("TLevel_SimpleObject.SetShininess"),
      Getter<&S::DoCullFace>("TLevel_SimpleObject.GetDoCullFace"),
      Setter<&S::DoCullFace>("TLevel_SimpleObject.SetDoCullFace"),
      Getter<&S::DoLightIntersect>("TLevel_SimpleObject.GetDoLightIntersect"),
      Setter<&S::DoLightIntersect>("TLevel_SimpleObject.SetDoLightIntersect"),
      Getter<&S::DoBlending>("TLevel_SimpleObject.GetDoBlending"),
      Setter<&S::DoBlending>("TLevel_SimpleObject.SetDoBlending"),
      Getter<&S::DoTexture1>("TLevel_SimpleObject.GetDoTexture1"),
      Setter<&S::DoTexture1>("TLevel_SimpleObject.SetDoTexture1"),
      Getter<&S::DoTexture2>("TLevel_SimpleObject.GetDoTexture2"),
      Setter<&S::DoTexture2>("TLevel_SimpleObject.SetDoTexture2"),
      Getter<&S::DoLightmap>("TLevel_SimpleObject.GetDoLightmap"),
      Setter<&S::DoLightmap>("TLevel_SimpleObject.SetDoLightmap"),
      Getter<&S::ClampTexture1>("TLevel_SimpleObject.GetClampTexture1"),
      Setter<&S::ClampTexture1>("TLevel_SimpleObject.SetClampTexture1"),
      Getter<&S::ClampTexture2>("TLevel_SimpleObject.GetClampTexture2"),
      Setter<&S::ClampTexture2>("TLevel_SimpleObject.SetClampTexture2"),
      Getter<&S::BlendFunc1, AsByte>("TLevel_SimpleObject.GetBlendFunc1"),
      Setter<&S::BlendFunc1, AsByte>("TLevel_SimpleObject.SetBlendFunc1"),
      Getter<&S::BlendFunc2, AsByte>("TLevel_SimpleObject.GetBlendFunc2"),
      Setter<&S::BlendFunc2, AsByte>("TLevel_SimpleObject.SetBlendFunc2"),
      Getter<&S::Tex2BlendFunc1, AsByte>("TLevel_SimpleObject.GetTex2BlendFunc1"),
      Setter<&S::Tex2BlendFunc1, AsByte>("TLevel_SimpleObject.SetTex2BlendFunc1"),
      Getter<&S::Tex2BlendFunc2, AsByte>("TLevel_SimpleObject.GetTex2BlendFunc2"),
      Setter<&S::Tex2BlendFunc2, AsByte>("TLevel_SimpleObject.SetTex2BlendFunc2"),
      Getter<&S::Tex1GenSMode, AsByte>("TLevel_SimpleObject.GetTex1GenSMode"),
      Setter<&S::Tex1GenSMode, AsByte>("TLevel_SimpleObject.SetTex1GenSMode"),
      Getter<&S::Tex1GenTMode, AsByte>("TLevel_SimpleObject.GetTex1GenTMode"),
      Setter<&S::Tex1GenTMode, AsByte>("TLevel_SimpleObject.SetTex1GenTMode"),
      Getter<&S::Tex1GenRMode, AsByte>("TLevel_SimpleObject.GetTex1GenRMode"),
      Setter<&S::Tex1GenRMode, AsByte>("TLevel_SimpleObject.SetTex1GenRMode"),
      Getter<&S::Tex1GenQMode, AsByte>("TLevel_SimpleObject.GetTex1GenQMode"),
      Setter<&S::Tex1GenQMode, AsByte>("TLevel_SimpleObject.SetTex1GenQMode"),
      Getter<&S::Tex2GenSMode, AsByte>("TLevel_SimpleObject.GetTex2GenSMode"),
      Setter<&S::Tex2GenSMode, AsByte>("TLevel_SimpleObject.SetTex2GenSMode"),
      Getter<&S::Tex2GenTMode, AsByte>("TLevel_SimpleObject.GetTex2GenTMode"),
      Setter<&S::Tex2GenTMode, AsByte>("TLevel_SimpleObject.SetTex2GenTMode"),
      Getter<&S::Tex2GenRMode, AsByte>("TLevel_SimpleObject.GetTex2GenRMode"),
      Setter<&S::Tex2GenRMode, AsByte>("TLevel_SimpleObject.SetTex2GenRMode"),
      Getter<&S::Tex2GenQMode, AsByte>("TLevel_SimpleObject.GetTex2GenQMode"),
      Setter<&S::Tex2GenQMode, AsByte>("TLevel_SimpleObject.SetTex2GenQMode"),
      Getter<&S::Texture1Package>("TLevel_SimpleObject.GetTexture1Package"),
      Setter<&S::Texture1Package>("TLevel_SimpleObject.SetTexture1Package"),
      Getter<&S::Texture1Name>("TLevel_SimpleObject.GetTexture1Name"),
      Setter<&S::Texture1Name>("TLevel_SimpleObject.SetTexture1Name"),
      Getter<&S::Texture2Package>("TLevel_SimpleObject.GetTexture2Package"),
      Setter<&S::Texture2Package>("TLevel_SimpleObject.SetTexture2Package"),
      Getter<&S::Texture2Name>("TLevel_SimpleObject.GetTexture2Name"),
      Setter<&S::Texture2Name>("TLevel_SimpleObject.SetTexture2Name"),
      Getter<&S::LinkedShader>("TLevel_SimpleObject.GetLinkedShader"),
      Setter<&S::LinkedShader>("TLevel_SimpleObject.SetLinkedShader"),
      Getter<&S::ShaderActive>("TLevel_SimpleObject.GetShaderActive"),
      Setter<&S::ShaderActive>("TLevel_SimpleObject.SetShaderActive"),
      Getter<&S::ShVarFloat1>("TLevel_SimpleObject.GetShVarFloat1"),
      Setter<&S::ShVarFloat1>("TLevel_SimpleObject.SetShVarFloat1"),
      Getter<&S::ShVarFloat2>("TLevel_SimpleObject.GetShVarFloat2"),
      Setter<&S::ShVarFloat2>("TLevel_SimpleObject.SetShVarFloat2"),
      Getter<&S::ShVarFloat3>("TLevel_SimpleObject.GetShVarFloat3"),
      Setter<&S::ShVarFloat3>("TLevel_SimpleObject.SetShVarFloat3"),
      Getter<&S::ShVarFloat4>("TLevel_SimpleObject.GetShVarFloat4"),
      Setter<&S::ShVarFloat4>("TLevel_SimpleObject.SetShVarFloat4"),
      Getter<&S::ShVarInt1>("TLevel_SimpleObject.GetShVarInt1"),
      Setter<&S::ShVarInt1>("TLevel_SimpleObject.SetShVarInt1"),
      Getter<&S::ShVarInt2>("TLevel_SimpleObject.GetShVarInt2"),
      Setter<&S::ShVarInt2>("TLevel_SimpleObject.SetShVarInt2"),
      Getter<&S::ShVarInt3>("TLevel_SimpleObject.GetShVarInt3"),
      Setter<&S::ShVarInt3>("TLevel_SimpleObject.SetShVarInt3"),
      Getter<&S::ShVarInt4>("TLevel_SimpleObject.GetShVarInt4"),
      Setter<&S::ShVarInt4>("TLevel_SimpleObject.SetShVarInt4"),
      Getter<&S::ShVarVec1>("TLevel_SimpleObject.GetShVarVec1"),
      Setter<&S::ShVarVec1>("TLevel_SimpleObject.SetShVarVec1"),
      Getter<&S::ShVarVec2>("TLevel_SimpleObject.GetShVarVec2"),
      Setter<&S::ShVarVec2>("TLevel_SimpleObject.SetShVarVec2"),
      Getter<&S::ShVarVec3>("TLevel_SimpleObject.GetShVarVec3"),
      Setter<&S::ShVarVec3>("TLevel_SimpleObject.SetShVarVec3"),
      Getter<&S::ShVarVec4>("TLevel_SimpleObject.GetShVarVec4"),
      Setter<&S::ShVarVec4>("TLevel_SimpleObject.SetShVarVec4"),
      Getter<&S::DoCollision>("TLevel_SimpleObject.GetDoCollision"),
      Setter<&S::DoCollision>("TLevel_SimpleObject.SetDoCollision"),
      Getter<&S::IsVisible>("TLevel_SimpleObject.GetIsVisible"),
      Method<&SetIsVisible>("TLevel_SimpleObject.SetIsVisible", "Value"),
      Getter<&S::TagOneI, AsByte>("TLevel_SimpleObject.GetTagOneI"),
      Setter<&S::TagOneI, AsByte>("TLevel_SimpleObject.SetTagOneI"),
      Getter<&S::TagOneF>("TLevel_SimpleObject.GetTagOneF"),
      Setter<&S::TagOneF>("TLevel_SimpleObject.SetTagOneF"),
      Getter<&S::TagOneV>("TLevel_SimpleObject.GetTagOneV"),
      Setter<&S::TagOneV>("TLevel_SimpleObject.SetTagOneV"),
      Getter<&S::TagOneS>("TLevel_SimpleObject.GetTagOneS"),
      Setter<&S::TagOneS>("TLevel_SimpleObject.SetTagOneS"),
      Getter<&S::TagTwoI>("TLevel_SimpleObject.GetTagTwoI"),
      Setter<&S::TagTwoI>("TLevel_SimpleObject.SetTagTwoI"),
      Getter<&S::TagTwoF>("TLevel_SimpleObject.GetTagTwoF"),
      Setter<&S::TagTwoF>("TLevel_SimpleObject.SetTagTwoF"),
      Getter<&S::TagTwoV>("TLevel_SimpleObject.GetTagTwoV"),
      Setter<&S::TagTwoV>("TLevel_SimpleObject.SetTagTwoV"),
      Getter<&S::TagTwoS>("TLevel_SimpleObject.GetTagTwoS"),
      Setter<&S::TagTwoS>("TLevel_SimpleObject.SetTagTwoS"),
      Getter<&S::RunTagI1>("TLevel_SimpleObject.GetRunTagI1"),
      Setter<&S::RunTagI1>("TLevel_SimpleObject.SetRunTagI1"),
      Getter<&S::RunTagI2>("TLevel_SimpleObject.GetRunTagI2"),
      Setter<&S::RunTagI2>("TLevel_SimpleObject.SetRunTagI2"),
      Getter<&S::RunTagF1>("TLevel_SimpleObject.GetRunTagF1"),
      Setter<&S::RunTagF1>("TLevel_SimpleObject.SetRunTagF1"),
      Getter<&S::RunTagF2>("TLevel_SimpleObject.GetRunTagF2"),
      Setter<&S::RunTagF2>("TLevel_SimpleObject.SetRunTagF2"),
      Getter<&S::RunTagB1>("TLevel_SimpleObject.GetRunTagB1"),
      Setter<&S::RunTagB1>("TLevel_SimpleObject.SetRunTagB1"),
      Getter<&S::RunTagB2>("TLevel_SimpleObject.GetRunTagB2"),
      Setter<&S::RunTagB2>("TLevel_SimpleObject.SetRunTagB2"),
  };
  // Stops the build when a row is lost or added without a matching change here: 60 properties with
  // two rows each make 120, so one more getter and setter pair moves the number to 122. The check
  // sees only the count. A row that names the wrong field, or a script name entered twice, still
  // adds up to 120 and has to be found by reading the rows.
  static_assert(std::tuple_size_v<decltype(Rows)> == 120);
  // The braces select the vector's iterator-range constructor, since the two iterators are not
  // rows themselves. It copies the rows out of the constant array, which is destroyed when this
  // function returns, so the caller's vector does not depend on local storage.
  return {Rows.begin(), Rows.end()};
}

}  // namespace

// The reference names the same object on each call and stays valid until static objects are
// destroyed at program exit, so a caller may keep its address while the program runs. Code that
// runs during that final destruction must not count on the unit still being there.
const TScriptBindingUnit& LevelSimpleObjectBindingUnit() {
  // Built on the first call rather than at program start, so it does not depend on the order in
  // which other source files initialise their statics. C++ lets a single thread run the
  // initialiser while others wait for it. The accessor is passed on as a template argument without
  // being called here, which matters: calling it from within this initialiser would re-enter an
  // unfinished static, which is undefined behaviour.
  static const TScriptBindingUnit Unit(
      "Qor_Script_inc_Level_SimpleObject", "Qor_Level_SimpleObject", LevelSimpleObjectRows(),
      {&TLevel_SimpleObject::StaticScriptClass},
      &RegisterBindingUnit<&LevelSimpleObjectBindingUnit>);
  return Unit;
}

}  // namespace qorvex
