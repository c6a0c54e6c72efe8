// The surface units "Qor_Level_SimpleObject" and "Qor_Level_Polygon": their declarations, every
// property set from a script and read back, the polygon operations, the class checks on Self,
// and the run-time tags across a reload of a map.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "engine/collision_queries.h"
#include "engine/engine_actor.h"
#include "level/cube.h"
#include "level/gras.h"
#include "level/level.h"
#include "level/map_package_writer.h"
#include "level/plane.h"
#include "level/root_object.h"
#include "scriptbindings/level_binding_units.h"
#include "scriptbindings/unit_declaration.h"
#include "support/binding_harness.h"
#include "support/map_fixture.h"
#include "support/portal_rooms.h"
#include "support/temp_dir.h"
#include "scene_script_unit.h"

namespace qorvex::test {
namespace {

using S = TLevel_SimpleObject;
using P = TLevel_Polygon;

// Root: Plane (corners (0, 0, 0), (2, 0, 0), (2, 2, 0), (0, 2, 0): normal +z), Plain (a surface
// that is no polygon), Grass, Cube (1 x 1 x 1 at the origin; its front face as "Face").
class SurfaceUnits : public testing::Test, public SurfaceScripts {
 public:
  // Builds the small scene the fixture's tests share. The objects are made inside Root and held
  // here as bare pointers, so nothing in the fixture deletes them singly. SceneObjects is not a
  // member: tests outside this fixture fill it too, so each user has to set it and empty it again.
  SurfaceUnits() {
    Plane = TLevel_RootObject::Create<TLevel_Plane>(*Root);
    Plane->SetCorner1({0, 0, 0});
    Plane->SetCorner2({2, 0, 0});
    Plane->SetCorner3({2, 2, 0});
    Plane->SetCorner4({0, 2, 0});
    // The corner setters leave the stored plane alone, so the normal and the distance must be
    // worked out once the corners are in place. The first edge (2, 0, 0) crossed with the diagonal
    // (2, 2, 0) points along +z, which the distance test relies on for its signs.
    Plane->CalcHesseNormal();
    Plane->UpdateBoundingBox();
    Plain = TLevel_RootObject::Create<TLevel_SimpleObject>(*Root);
    Grass = TLevel_RootObject::Create<TLevel_Gras>(*Root);
    Cube = TLevel_RootObject::Create<TLevel_Cube>(*Root);
    Cube->SetWidth(1);
    Cube->SetHeight(1);
    Cube->SetDepth(1);
    // The names under which scripts reach the objects. "Missing" is left out on purpose of this
    // table by the nil test, so do not add an entry of that name. The cube's front face is entered
    // by itself, since a script needs a surface and not the cube around it.
    SceneObjects() = {{"Plane", Plane}, {"Plain", Plain}, {"Grass", Grass},
                      {"Face", Cube->GetFront()}};
  }
  // The table goes first because it holds bare pointers into the tree; after Root.reset they would
  // dangle and the next test could find them under the same names.
  ~SurfaceUnits() override {
    SceneObjects().clear();
    Root.reset();
    FlushFreedNodes();
  }

  // The number that stands for an object when a routine is called directly through CallRoutine: it
  // is passed as the first argument, in the place of Self.
  static int64_t HandleOf(TScriptObject* Object) { return Object->ScriptHandle(); }

  // Owner of the scene. The four pointers below it point into its tree and must not be used once
  // it has been reset.
  std::unique_ptr<TLevel_RootObject> Root = std::make_unique<TLevel_RootObject>();
  TLevel_Plane* Plane = nullptr;
  TLevel_SimpleObject* Plain = nullptr;
  TLevel_Gras* Grass = nullptr;
  TLevel_Cube* Cube = nullptr;
};

// ---- declarations ----

TEST(SurfaceUnitDeclarations, RowsAreThePartsNamesAndKinds) {
  const std::string S1 = "(single)";
  const std::string B1 = "(boolean)";
  const std::string I1 = "(integer)";
  const std::string T1 = "(string)";
  const std::string S3 = "(single, single, single)";
  const std::string V3 = "(var single, var single, var single)";
  const std::string S4 = "(single, single, single, single)";
  const std::string V4 = "(var single, var single, var single, var single)";
  const std::string GS = "(): single";
  const std::string GB = "(): boolean";
  const std::string GI = "(): integer";
  const std::string GT = "(): string";
  // The types are those a script sees, not those of the engine fields: BlendFunc1 is a byte in the
  // engine and Shininess a double, yet they appear here as integer and single. The order of the
  // entries is free, because both sides are sorted before they are compared.
  std::vector<std::string> SimpleObject{
      "TLevel_SimpleObject.GetColor" + V4, "TLevel_SimpleObject.SetColor" + S4,
      "TLevel_SimpleObject.GetAmbientColor" + V4, "TLevel_SimpleObject.SetAmbientColor" + S4,
      "TLevel_SimpleObject.GetDiffuseColor" + V4, "TLevel_SimpleObject.SetDiffuseColor" + S4,
      "TLevel_SimpleObject.GetSpecularColor" + V4, "TLevel_SimpleObject.SetSpecularColor" + S4,
      "TLevel_SimpleObject.GetEmissionColor" + V4, "TLevel_SimpleObject.SetEmissionColor" + S4,
      "TLevel_SimpleObject.GetShininess" + GS, "TLevel_SimpleObject.SetShininess" + S1,
      "TLevel_SimpleObject.GetDoCullFace" + GB, "TLevel_SimpleObject.SetDoCullFace" + B1,
      "TLevel_SimpleObject.GetDoLightIntersect" + GB,
      "TLevel_SimpleObject.SetDoLightIntersect" + B1,
      "TLevel_SimpleObject.GetDoBlending" + GB, "TLevel_SimpleObject.SetDoBlending" + B1,
      "TLevel_SimpleObject.GetDoTexture1" + GB, "TLevel_SimpleObject.SetDoTexture1" + B1,
      "TLevel_SimpleObject.GetDoTexture2" + GB, "TLevel_SimpleObject.SetDoTexture2" + B1,
      "TLevel_SimpleObject.GetDoLightmap" + GB, "TLevel_SimpleObject.SetDoLightmap" + B1,
      "TLevel_SimpleObject.GetClampTexture1" + GB, "TLevel_SimpleObject.SetClampTexture1" + B1,
      "TLevel_SimpleObject.GetClampTexture2" + GB, "TLevel_SimpleObject.SetClampTexture2" + B1,
      "TLevel_SimpleObject.GetBlendFunc1" + GI, "TLevel_SimpleObject.SetBlendFunc1" + I1,
      "TLevel_SimpleObject.GetBlendFunc2" + GI, "TLevel_SimpleObject.SetBlendFunc2" + I1,
      "TLevel_SimpleObject.GetTex2BlendFunc1" + GI, "TLevel_SimpleObject.SetTex2BlendFunc1" + I1,
      "TLevel_SimpleObject.GetTex2BlendFunc2" + GI, "TLevel_SimpleObject.SetTex2BlendFunc2" + I1,
      "TLevel_SimpleObject.GetTex1GenSMode" + GI, "TLevel_SimpleObject.SetTex1GenSMode" + I1,
      "TLevel_SimpleObject.GetTex1GenTMode" + GI, "TLevel_SimpleObject.SetTex1GenTMode" + I1,
      "TLevel_SimpleObject.GetTex1GenRMode" + GI, "TLevel_SimpleObject.SetTex1GenRMode" + I1,
      "TLevel_SimpleObject.GetTex1GenQMode" + GI, "TLevel_SimpleObject.SetTex1GenQMode" + I1,
      "TLevel_SimpleObject.GetTex2GenSMode" + GI, "TLevel_SimpleObject.SetTex2GenSMode" + I1,
      "TLevel_SimpleObject.GetTex2GenTMode" + GI, "TLevel_SimpleObject.SetTex2GenTMode" + I1,
      "TLevel_SimpleObject.GetTex2GenRMode" + GI, "TLevel_SimpleObject.SetTex2GenRMode" + I1,
      "TLevel_SimpleObject.GetTex2GenQMode" + GI, "TLevel_SimpleObject.SetTex2GenQMode" + I1,
      "TLevel_SimpleObject.GetTexture1Package" + GT, "TLevel_SimpleObject.SetTexture1Package" + T1,
      "TLevel_SimpleObject.GetTexture1Name" + GT, "TLevel_SimpleObject.SetTexture1Name" + T1,
      "TLevel_SimpleObject.GetTexture2Package" + GT, "TLevel_SimpleObject.SetTexture2Package" + T1,
      "TLevel_SimpleObject.GetTexture2Name" + GT, "TLevel_SimpleObject.SetTexture2Name" + T1,
      "TLevel_SimpleObject.GetLinkedShader" + GT, "TLevel_SimpleObject.SetLinkedShader" + T1,
      "TLevel_SimpleObject.GetShaderActive" + GB, "TLevel_SimpleObject.SetShaderActive" + B1,
      "TLevel_SimpleObject.GetShVarFloat1" + GS, "TLevel_SimpleObject.GetShVarFloat2" + GS,
      "TLevel_SimpleObject.GetShVarFloat3" + GS, "TLevel_SimpleObject.GetShVarFloat4" + GS,
      "TLevel_SimpleObject.GetShVarInt1" + GI, "TLevel_SimpleObject.GetShVarInt2" + GI,
      "TLevel_SimpleObject.GetShVarInt3" + GI, "TLevel_SimpleObject.GetShVarInt4" + GI,
      "TLevel_SimpleObject.GetShVarVec1" + V4, "TLevel_SimpleObject.GetShVarVec2" + V4,
      "TLevel_SimpleObject.GetShVarVec3" + V4, "TLevel_SimpleObject.GetShVarVec4" + V4,
      "TLevel_SimpleObject.SetShVarFloat1" + S1, "TLevel_SimpleObject.SetShVarFloat2" + S1,
      "TLevel_SimpleObject.SetShVarFloat3" + S1, "TLevel_SimpleObject.SetShVarFloat4" + S1,
      "TLevel_SimpleObject.SetShVarInt1" + I1, "TLevel_SimpleObject.SetShVarInt2" + I1,
      "TLevel_SimpleObject.SetShVarInt3" + I1, "TLevel_SimpleObject.SetShVarInt4" + I1,
      "TLevel_SimpleObject.SetShVarVec1" + S4, "TLevel_SimpleObject.SetShVarVec2" + S4,
      "TLevel_SimpleObject.SetShVarVec3" + S4, "TLevel_SimpleObject.SetShVarVec4" + S4,
      "TLevel_SimpleObject.GetDoCollision" + GB, "TLevel_SimpleObject.SetDoCollision" + B1,
      "TLevel_SimpleObject.GetIsVisible" + GB, "TLevel_SimpleObject.SetIsVisible" + B1,
      "TLevel_SimpleObject.GetTagOneI" + GI, "TLevel_SimpleObject.SetTagOneI" + I1,
      "TLevel_SimpleObject.GetTagOneF" + GS, "TLevel_SimpleObject.SetTagOneF" + S1,
      "TLevel_SimpleObject.GetTagOneV" + V3, "TLevel_SimpleObject.SetTagOneV" + S3,
      "TLevel_SimpleObject.GetTagOneS" + GT, "TLevel_SimpleObject.SetTagOneS" + T1,
      "TLevel_SimpleObject.GetTagTwoI" + GI, "TLevel_SimpleObject.SetTagTwoI" + I1,
      "TLevel_SimpleObject.GetTagTwoF" + GS, "TLevel_SimpleObject.SetTagTwoF" + S1,
      "TLevel_SimpleObject.GetTagTwoV" + V3, "TLevel_SimpleObject.SetTagTwoV" + S3,
      "TLevel_SimpleObject.GetTagTwoS" + GT, "TLevel_SimpleObject.SetTagTwoS" + T1,
      "TLevel_SimpleObject.GetRunTagI1" + GI, "TLevel_SimpleObject.SetRunTagI1" + I1,
      "TLevel_SimpleObject.GetRunTagI2" + GI, "TLevel_SimpleObject.SetRunTagI2" + I1,
      "TLevel_SimpleObject.GetRunTagF1" + GS, "TLevel_SimpleObject.SetRunTagF1" + S1,
      "TLevel_SimpleObject.GetRunTagF2" + GS, "TLevel_SimpleObject.SetRunTagF2" + S1,
      "TLevel_SimpleObject.GetRunTagB1" + GB, "TLevel_SimpleObject.SetRunTagB1" + B1,
      "TLevel_SimpleObject.GetRunTagB2" + GB, "TLevel_SimpleObject.SetRunTagB2" + B1};
  // GetNormal, GetHesseDeterminate and GetReflectionTexture have no setter beside them: a script
  // can read these but not store them. Mind two names that differ by one letter:
  // GetInversedClipPlane hands back four plane components, while GetInverseClipPlane reads a
  // boolean flag.
  std::vector<std::string> Polygon{
      "TLevel_Polygon.CalcHesseNormal()", "TLevel_Polygon.UpdateBoundingBox()",
      "TLevel_Polygon.GetNormal" + V3, "TLevel_Polygon.GetHesseDeterminate" + GS,
      "TLevel_Polygon.DistanceFromPlane" + S3 + ": single",
      "TLevel_Polygon.GetInversedClipPlane" + V4,
      "TLevel_Polygon.GetReflectionType" + GI, "TLevel_Polygon.SetReflectionType" + I1,
      "TLevel_Polygon.GetReflectionTexture" + GI,
      "TLevel_Polygon.GetReflectionTexWidth" + GI, "TLevel_Polygon.SetReflectionTexWidth" + I1,
      "TLevel_Polygon.GetReflectionTexHeight" + GI, "TLevel_Polygon.SetReflectionTexHeight" + I1,
      "TLevel_Polygon.GetSoundMaterialType" + GI, "TLevel_Polygon.SetSoundMaterialType" + I1,
      "TLevel_Polygon.GetUseCalReflectMatrix" + GB, "TLevel_Polygon.SetUseCalReflectMatrix" + B1,
      "TLevel_Polygon.GetDoScaleReflection" + GB, "TLevel_Polygon.SetDoScaleReflection" + B1,
      "TLevel_Polygon.GetUseAfterReflectClip" + GB, "TLevel_Polygon.SetUseAfterReflectClip" + B1,
      "TLevel_Polygon.GetUseBeforeReflectClip" + GB, "TLevel_Polygon.SetUseBeforeReflectClip" + B1,
      "TLevel_Polygon.GetInverseClipPlane" + GB, "TLevel_Polygon.SetInverseClipPlane" + B1,
      "TLevel_Polygon.GetMirrorMatrixScale" + V3, "TLevel_Polygon.SetMirrorMatrixScale" + S3,
      "TLevel_Polygon.GetMirrorMatrixTranslate" + V3,
      "TLevel_Polygon.SetMirrorMatrixTranslate" + S3,
      "TLevel_Polygon.GetUseNormalArray" + GB, "TLevel_Polygon.SetUseNormalArray" + B1};
  // 120 surface rows and 31 polygon rows. The fixed total catches a routine that is removed from a
  // unit and from its list here in the same change, which the comparison below would accept.
  EXPECT_EQ(SimpleObject.size() + Polygon.size(), 151u);
  // Expected is a pointer so that the lists are sorted in place rather than copied.
  for (auto [Unit, Expected] : {std::pair{&LevelSimpleObjectBindingUnit(), &SimpleObject},
                                std::pair{&LevelPolygonBindingUnit(), &Polygon}}) {
    // Sorted vectors are compared instead of sets, so a row that is bound twice fails the test as
    // well as one that is absent or has another signature.
    std::vector<std::string> Rows;
    for (const TScriptBindingRow& Row : Unit->Rows) Rows.push_back(RowSignature(Row));
    std::sort(Rows.begin(), Rows.end());
    std::sort(Expected->begin(), Expected->end());
    EXPECT_EQ(Rows, *Expected) << Unit->ScriptUnitName;
  }
}

// Checks the generated declaration text, which the signatures above do not cover: the parent
// class, the uses clause that makes the parent's unit visible, and the parameter names X, Y and Z.
// The class lines are matched together with their CR LF ending, so nothing may follow the parent
// on that line.
TEST(SurfaceUnitDeclarations, ClassesDeriveAsTheEngineClassesDo) {
  const std::string Surfaces = UnitDeclarationSource(LevelSimpleObjectBindingUnit());
  EXPECT_NE(Surfaces.find("uses Qor_Level_Root;"), std::string::npos) << Surfaces;
  EXPECT_NE(Surfaces.find("  TLevel_SimpleObject = class(TLevel_RootObject)\r\n"),
            std::string::npos);
  const std::string Polygons = UnitDeclarationSource(LevelPolygonBindingUnit());
  EXPECT_NE(Polygons.find("uses Qor_Level_SimpleObject;"), std::string::npos) << Polygons;
  EXPECT_NE(Polygons.find("  TLevel_Polygon = class(TLevel_SimpleObject)\r\n"), std::string::npos);
  EXPECT_NE(Polygons.find("function DistanceFromPlane(X: single; Y: single; Z: single): single;"),
            std::string::npos);
}

// ---- every property from a script ----

// The properties of one kind, by their script names, with the engine field each reaches.
template <class C, class F>
struct TProperties {
  // The name is the part after Set or Get and goes into script text as it stands, so it must be
  // spelt as in the declarations. The member pointer carries the exact engine type: if a field
  // changes its type, the table stops compiling, and the property has to move to the table whose
  // conversion rule fits.
  std::vector<std::pair<const char*, F C::*>> Items;
};

// For each property of Items, Each(Name) as script text.
template <class Items, class Fn>
std::string ForEach(const Items& List, Fn Each) {
  // The pieces are joined in the order of Items, and so the script logs its values in that order.
  // The expected lists in the tests count on this. The field half of each pair is unused here; an
  // empty list gives an empty text.
  std::string Text;
  for (const auto& [Name, Field] : List.Items) Text += Each(std::string(Name));
  return Text;
}

// Fields of four doubles, set and read by a script as four singles. The shader vectors stand with
// the colours because they have the same type and so follow the same conversion.
const TProperties<S, TVec4d> kColours{{{"Color", &S::Color},
                                       {"AmbientColor", &S::AmbientColor},
                                       {"DiffuseColor", &S::DiffuseColor},
                                       {"SpecularColor", &S::SpecularColor},
                                       {"EmissionColor", &S::EmissionColor},
                                       {"ShVarVec1", &S::ShVarVec1},
                                       {"ShVarVec2", &S::ShVarVec2},
                                       {"ShVarVec3", &S::ShVarVec3},
                                       {"ShVarVec4", &S::ShVarVec4}}};
// Three doubles each. The mirror vectors also have three components but store floats, which is why
// they have a table of their own.
const TProperties<S, TVec3d> kVectors{{{"TagOneV", &S::TagOneV}, {"TagTwoV", &S::TagTwoV}}};
// Double fields behind a script type of single: a value is widened when stored and narrowed again
// when read.
const TProperties<S, double> kDoubles{{{"Shininess", &S::Shininess},
                                       {"ShVarFloat1", &S::ShVarFloat1},
                                       {"ShVarFloat2", &S::ShVarFloat2},
                                       {"ShVarFloat3", &S::ShVarFloat3},
                                       {"ShVarFloat4", &S::ShVarFloat4},
                                       {"TagOneF", &S::TagOneF},
                                       {"TagTwoF", &S::TagTwoF}}};
// Stored as float, so unlike the doubles above these keep a script's single without any change of
// width.
const TProperties<S, float> kSingles{{{"RunTagF1", &S::RunTagF1}, {"RunTagF2", &S::RunTagF2}}};
const TProperties<S, bool> kBooleans{{{"DoCullFace", &S::DoCullFace},
                                      {"DoLightIntersect", &S::DoLightIntersect},
                                      {"DoBlending", &S::DoBlending},
                                      {"DoTexture1", &S::DoTexture1},
                                      {"DoTexture2", &S::DoTexture2},
                                      {"DoLightmap", &S::DoLightmap},
                                      {"ClampTexture1", &S::ClampTexture1},
                                      {"ClampTexture2", &S::ClampTexture2},
                                      {"ShaderActive", &S::ShaderActive},
                                      {"DoCollision", &S::DoCollision},
                                      {"IsVisible", &S::IsVisible},
                                      {"RunTagB1", &S::RunTagB1},
                                      {"RunTagB2", &S::RunTagB2}}};
// Declared as integer to scripts but one byte wide in the engine, so a stored value is reduced
// modulo 256. TagOneI belongs here although its partner TagTwoI is a full 32-bit integer; the two
// tags do not hold the same range.
const TProperties<S, uint8_t> kBytes{{{"BlendFunc1", &S::BlendFunc1},
                                      {"BlendFunc2", &S::BlendFunc2},
                                      {"Tex2BlendFunc1", &S::Tex2BlendFunc1},
                                      {"Tex2BlendFunc2", &S::Tex2BlendFunc2},
                                      {"Tex1GenSMode", &S::Tex1GenSMode},
                                      {"Tex1GenTMode", &S::Tex1GenTMode},
                                      {"Tex1GenRMode", &S::Tex1GenRMode},
                                      {"Tex1GenQMode", &S::Tex1GenQMode},
                                      {"Tex2GenSMode", &S::Tex2GenSMode},
                                      {"Tex2GenTMode", &S::Tex2GenTMode},
                                      {"Tex2GenRMode", &S::Tex2GenRMode},
                                      {"Tex2GenQMode", &S::Tex2GenQMode},
                                      {"TagOneI", &S::TagOneI}}};
// Full 32-bit fields, where a script's integer is stored without loss.
const TProperties<S, int32_t> kIntegers{{{"ShVarInt1", &S::ShVarInt1},
                                         {"ShVarInt2", &S::ShVarInt2},
                                         {"ShVarInt3", &S::ShVarInt3},
                                         {"ShVarInt4", &S::ShVarInt4},
                                         {"TagTwoI", &S::TagTwoI},
                                         {"RunTagI1", &S::RunTagI1},
                                         {"RunTagI2", &S::RunTagI2}}};
const TProperties<S, std::string> kTexts{{{"Texture1Package", &S::Texture1Package},
                                          {"Texture1Name", &S::Texture1Name},
                                          {"Texture2Package", &S::Texture2Package},
                                          {"Texture2Name", &S::Texture2Name},
                                          {"LinkedShader", &S::LinkedShader},
                                          {"TagOneS", &S::TagOneS},
                                          {"TagTwoS", &S::TagTwoS}}};
// These members belong to the polygon class, so scripts must reach them through the P variable and
// direct calls through TLevel_Polygon routines.
const TProperties<P, bool> kPolygonBooleans{{{"UseCalReflectMatrix", &P::UseCalReflectMatrix},
                                             {"DoScaleReflection", &P::DoScaleReflection},
                                             {"UseAfterReflectClip", &P::UseAfterReflectClip},
                                             {"UseBeforeReflectClip", &P::UseBeforeReflectClip},
                                             {"InverseClipPlane", &P::InverseClipPlane},
                                             {"UseNormalArray", &P::UseNormalArray}}};
// Signed 16-bit fields whose getters nevertheless read them back as unsigned: 40000 is stored as
// -25536 and comes back as 40000.
const TProperties<P, int16_t> kWords{{{"ReflectionTexWidth", &P::ReflectionTexWidth},
                                      {"ReflectionTexHeight", &P::ReflectionTexHeight}}};
const TProperties<P, TVec3f> kMirrorVectors{{{"MirrorMatrixScale", &P::MirrorMatrixScale},
                                             {"MirrorMatrixTranslate", &P::MirrorMatrixTranslate}}};

// Singles that are not exact in binary, widened exactly.
constexpr float kValues[] = {0.1f, -2.5f, 1024.75f, 0.7f};
// The same four values as script literals, matched with kValues by index; change both together.
// They differ from one another, so a setter or getter that swaps two components is noticed.
const std::string kValueText[] = {"0.1", "-2.5", "1024.75", "0.7"};

// Joins the first Count literals with commas: 3 gives "0.1, -2.5, 1024.75". Count may be at most
// 4, the length of the table.
std::string SingleArguments(int Count) {
  std::string Text;
  for (int Index = 0; Index < Count; ++Index) Text += (Index == 0 ? "" : ", ") + kValueText[Index];
  return Text;
}

// The singles a script logs when Times properties are each set from SingleArguments(Count) and
// read back. Repeated(3, 2) gives 0.1, -2.5, 1024.75, 0.1, -2.5, 1024.75. Count has the same limit
// of 4.
std::vector<float> Repeated(int Count, size_t Times) {
  std::vector<float> Values;
  for (size_t Round = 0; Round < Times; ++Round) {
    Values.insert(Values.end(), kValues, kValues + Count);
  }
  return Values;
}

TEST_F(SurfaceUnits, ColoursAndVectorsWidenExactly) {
  // The pieces share one script and one set of variables R, G, B and A. Each setter is followed at
  // once by its getter and the logging, so a value is logged before the next property overwrites
  // the variables. The fields themselves are looked at from C++ afterwards, which shows what was
  // stored apart from what was read back.
  RunOn("Plane",
        ForEach(kColours,
                [](const std::string& N) {
                  return " S.Set" + N + "(" + SingleArguments(4) + ");\r\n S.Get" + N +
                         "(R, G, B, A);\r\n Test_Scene_Single(R); Test_Scene_Single(G);"
                         " Test_Scene_Single(B); Test_Scene_Single(A);\r\n";
                }) +
            ForEach(kVectors,
                    [](const std::string& N) {
                      return " S.Set" + N + "(" + SingleArguments(3) + ");\r\n S.Get" + N +
                             "(R, G, B);\r\n Test_Scene_Single(R); Test_Scene_Single(G);"
                             " Test_Scene_Single(B);\r\n";
                    }) +
            ForEach(kMirrorVectors, [](const std::string& N) {
              return " P.Set" + N + "(" + SingleArguments(3) + ");\r\n P.Get" + N +
                     "(R, G, B);\r\n Test_Scene_Single(R); Test_Scene_Single(G);"
                     " Test_Scene_Single(B);\r\n";
            }));
  // Follows the order of the script: nine properties of four values, then four properties of
  // three, 48 singles in all.
  std::vector<float> Expected = Repeated(4, kColours.Items.size());
  const std::vector<float> Threes =
      Repeated(3, kVectors.Items.size() + kMirrorVectors.Items.size());
  Expected.insert(Expected.end(), Threes.begin(), Threes.end());
  EXPECT_EQ(SceneSingles(), Expected);
  for (const auto& [Name, Field] : kColours.Items) {
    // The comparison is with double{0.1f}, about 0.10000000149, and not with the double 0.1. A
    // single from a script has already lost the further digits, and the widening must neither
    // restore nor round anything.
    const TVec4d& Value = Plane->*Field;
    EXPECT_EQ(Value.x, double{kValues[0]}) << Name;
    EXPECT_EQ(Value.y, double{kValues[1]}) << Name;
    EXPECT_EQ(Value.z, double{kValues[2]}) << Name;
    EXPECT_EQ(Value.w, double{kValues[3]}) << Name;
  }
  for (const auto& [Name, Field] : kVectors.Items) {
    EXPECT_EQ((Plane->*Field).x, double{kValues[0]}) << Name;
    EXPECT_EQ((Plane->*Field).z, double{kValues[2]}) << Name;
  }
  // These fields are floats, so the value is compared without widening. One component is enough
  // here, as the logged singles above already cover the other two.
  for (const auto& [Name, Field] : kMirrorVectors.Items) {
    EXPECT_EQ((Plane->*Field).y, kValues[1]) << Name;
  }
}

TEST_F(SurfaceUnits, SinglePropertiesWidenExactly) {
  // One text serves double and float fields alike, since a script sees both as single. The
  // difference shows only in the two field checks at the end, where the doubles are compared with
  // the widened 0.1f and the floats with 0.1f itself.
  const auto Each = [](const std::string& N) {
    return " S.Set" + N + "(0.1);\r\n Test_Scene_Single(S.Get" + N + ");\r\n";
  };
  RunOn("Plane", ForEach(kDoubles, Each) + ForEach(kSingles, Each));
  EXPECT_EQ(SceneSingles(),
            std::vector<float>(kDoubles.Items.size() + kSingles.Items.size(), 0.1f));
  for (const auto& [Name, Field] : kDoubles.Items) EXPECT_EQ(Plane->*Field, double{0.1f}) << Name;
  for (const auto& [Name, Field] : kSingles.Items) EXPECT_EQ(Plane->*Field, 0.1f) << Name;
}

TEST_F(SurfaceUnits, BooleansStoreTrueAndFalse) {
  // True has to come first. It leaves the fields set, so the second round shows that False is
  // really written; starting with False would prove nothing for a field that is False to begin
  // with.
  for (const bool Value : {true, false}) {
    // The log grows over several runs, and each round expects just its own 19 letters: 13 from the
    // surface and 6 from the polygon properties.
    SceneLog().clear();
    const std::string Literal = Value ? "True" : "False";
    // A function that makes the function ForEach needs: the outer call fixes the script variable,
    // S or P, and the inner one receives the property name.
    const auto Each = [&](const char* Self) {
      return [Self, Literal](const std::string& N) {
        return std::string(" ") + Self + ".Set" + N + "(" + Literal + ");\r\n if " + Self + ".Get" +
               N + " then Test_Scene_Log('T') else Test_Scene_Log('F');\r\n";
      };
    };
    RunOn("Plane", ForEach(kBooleans, Each("S")) + ForEach(kPolygonBooleans, Each("P")));
    EXPECT_EQ(SceneLog(), std::vector<std::string>(kBooleans.Items.size() +
                                                       kPolygonBooleans.Items.size(),
                                                   Value ? "T" : "F"));
    for (const auto& [Name, Field] : kBooleans.Items) EXPECT_EQ(Plane->*Field, Value) << Name;
    for (const auto& [Name, Field] : kPolygonBooleans.Items) {
      EXPECT_EQ(Plane->*Field, Value) << Name;
    }
  }
}

// The byte 2 is no True: every Boolean setter stores False for it.
TEST_F(SurfaceUnits, BooleanByteTwoStoresFalse) {
  // The raw 2 is handed over by a direct call, because the literals True and False in a script
  // cannot produce it.
  const int64_t Handle = HandleOf(Plane);
  const auto SetTwo = [&](const char* Class, const std::string& Name) {
    const std::string Routine = std::string(Class) + ".Set" + Name;
    // No error is expected: the setter accepts the 2 and turns it into False, unlike the NaN and
    // the long text further down, which are refused.
    EXPECT_FALSE(CallRoutine(Routine, {Handle, int64_t{2}}).Error) << Routine;
    const TCallOutcome Got = CallRoutine(std::string(Class) + ".Get" + Name, {Handle});
    EXPECT_EQ(TScriptHostCell(Got.Result.Get(), -1).Integer(), 0) << Routine;
  };
  for (const auto& [Name, Field] : kBooleans.Items) {
    // Set beforehand, so that the False found afterwards must come from the setter and cannot be
    // left over from before.
    Plane->*Field = true;
    SetTwo("TLevel_SimpleObject", Name);
    EXPECT_FALSE(Plane->*Field) << Name;
  }
  for (const auto& [Name, Field] : kPolygonBooleans.Items) {
    Plane->*Field = true;
    SetTwo("TLevel_Polygon", Name);
    EXPECT_FALSE(Plane->*Field) << Name;
  }
}

TEST_F(SurfaceUnits, BytesKeepTheLowBitsAndIntegersAll) {
  // Self is the script variable and Value the literal to store. The getter's result goes through
  // IntToStr because the log takes text.
  const auto Each = [](const char* Self, const char* Value) {
    return [Self, Value](const std::string& N) {
      return std::string(" ") + Self + ".Set" + N + "(" + Value +
             ");\r\n Test_Scene_Log(IntToStr(" + Self + ".Get" + N + "));\r\n";
    };
  };
  // Values chosen to overflow the narrow fields. 300 is 256 + 44, so a byte keeps 44; 258 is 256 +
  // 2 and leaves 2; 70000 is 65536 + 4464, so a word keeps 4464. 40000 fits in sixteen bits but
  // not in a signed word. The words are run twice, and the fields end with the second value.
  RunOn("Plane", ForEach(kBytes, Each("S", "300")) + ForEach(kIntegers, Each("S", "300")) +
                     " P.SetSoundMaterialType(300);\r\n"
                     " Test_Scene_Log(IntToStr(P.GetSoundMaterialType));\r\n"
                     " P.SetReflectionType(258);\r\n"
                     " Test_Scene_Log(IntToStr(P.GetReflectionType));\r\n" +
                     ForEach(kWords, Each("P", "70000")) + ForEach(kWords, Each("P", "40000")));
  std::vector<std::string> Expected(kBytes.Items.size(), "44");
  Expected.insert(Expected.end(), kIntegers.Items.size(), "300");
  // In script order: sound material, reflection type, then width and height for 70000 and again
  // for 40000. The last pair shows that the getter does not carry the sign of the stored word into
  // the result.
  Expected.insert(Expected.end(), {"44", "2", "4464", "4464", "40000", "40000"});
  EXPECT_EQ(SceneLog(), Expected);
  for (const auto& [Name, Field] : kBytes.Items) EXPECT_EQ(Plane->*Field, 44) << Name;
  for (const auto& [Name, Field] : kIntegers.Items) EXPECT_EQ(Plane->*Field, 300) << Name;
  // 40000 - 65536 = -25536, the same sixteen bits seen as a signed number. Engine code reading the
  // field directly gets this negative value, while a script gets 40000.
  for (const auto& [Name, Field] : kWords.Items) EXPECT_EQ(Plane->*Field, -25536) << Name;
  EXPECT_EQ(Plane->SoundMaterialType, 44);
  EXPECT_EQ(Plane->ReflectionType, 2);
}

TEST_F(SurfaceUnits, WordSetterStoresTheLowSixteenBits) {
  // Sets the width alone. The height must still have the 256 of a new plane, which shows that
  // storing the low sixteen bits does not spill into the other field.
  RunOn("Plane", " P.SetReflectionTexWidth(70000);");
  EXPECT_EQ(Plane->ReflectionTexWidth, 4464);
  EXPECT_EQ(Plane->ReflectionTexHeight, 256);
}

TEST_F(SurfaceUnits, TextsAreStored) {
  // Each property gets a text containing its own name, for example 'TxTexture1Name', so two
  // properties that share a field by mistake would give the wrong text.
  RunOn("Plane", ForEach(kTexts, [](const std::string& N) {
          return " S.Set" + N + "('Tx" + N + "');\r\n Test_Scene_Log(S.Get" + N + ");\r\n";
        }));
  std::vector<std::string> Expected;
  for (const auto& [Name, Field] : kTexts.Items) {
    Expected.push_back(std::string("Tx") + Name);
    EXPECT_EQ(Plane->*Field, Expected.back());
  }
  EXPECT_EQ(SceneLog(), Expected);
}

// The mechanism refuses a NaN component and an over-long text; the surface stays as it was.
TEST_F(SurfaceUnits, RefusedValuesLeaveTheSurface) {
  // Direct calls again, so the refusal arrives as the Error of the outcome, and a NaN can be
  // passed without having to write one in a script.
  const int64_t Handle = HandleOf(Plane);
  const float NaN = std::numeric_limits<float>::quiet_NaN();
  // The NaN is the second component, behind a valid 0.5. The colour must still be the 1, 1, 1, 1
  // of a new surface, so the arguments have to be checked before the first one is stored; checking
  // and storing one by one would leave red at 0.5.
  const TCallOutcome Colour =
      CallRoutine("TLevel_SimpleObject.SetColor", {Handle, 0.5f, NaN, 0.5f, 0.5f});
  ASSERT_TRUE(Colour.Error);
  EXPECT_NE(Colour.Error->find("TLevel_SimpleObject.SetColor"), std::string::npos);
  EXPECT_EQ(Plane->Color, (TVec4d{1, 1, 1, 1}));
  // A known text to recognise afterwards: an empty name could not show whether the refused call
  // had cleared it.
  Plane->Texture1Name = "brick";
  // The two calls stand on either side of the limit: 65537 characters are refused, 65536 are
  // stored in full.
  EXPECT_TRUE(CallRoutine("TLevel_SimpleObject.SetTexture1Name",
                          {Handle, std::string(65537, 'x')})
                  .Error);
  EXPECT_EQ(Plane->Texture1Name, "brick");
  EXPECT_FALSE(CallRoutine("TLevel_SimpleObject.SetTexture1Name",
                           {Handle, std::string(65536, 'x')})
                   .Error);
  EXPECT_EQ(Plane->Texture1Name.size(), 65536u);
}

// ---- the polygon's operations ----

TEST_F(SurfaceUnits, DistanceFromPlaneIsSignedByTheNormal) {
  // On the plane z = 0 with normal +z the distance is simply the z of the point. The second point
  // lies outside the 2 x 2 square and still gives 0.25, so the measure is taken to the unbounded
  // plane and not to the polygon's edges.
  RunOn("Plane",
        " Test_Scene_Single(P.DistanceFromPlane(1.0, 1.5, 0.0));\r\n"
        " Test_Scene_Single(P.DistanceFromPlane(5.0, -3.0, 0.25));\r\n"
        " Test_Scene_Single(P.DistanceFromPlane(1.0, 1.0, -2.0));");
  EXPECT_EQ(SceneSingles(), (std::vector<float>{0.0f, 0.25f, -2.0f}));
}

// After the corners move, the plane is the old one until CalcHesseNormal runs.
TEST_F(SurfaceUnits, CalcHesseNormalAndUpdateBoundingBoxTakeTheNewCorners) {
  // The plane x = 3, normal -x: corners in the y-z plane.
  Plane->SetCorner1({3, 0, 0});
  Plane->SetCorner2({3, 2, 0});
  Plane->SetCorner3({3, 2, 2});
  Plane->SetCorner4({3, 0, 2});
  // The normal is read once before CalcHesseNormal, where R = 0 and B = 1 still describe the old
  // +z plane, and again after it. GetNormal therefore never recalculates by itself, and a script
  // that moves corners must make the call.
  RunOn("Plane",
        " P.GetNormal(R, G, B);\r\n Test_Scene_Single(R); Test_Scene_Single(B);\r\n"
        " P.CalcHesseNormal;\r\n P.UpdateBoundingBox;\r\n"
        " P.GetNormal(R, G, B);\r\n"
        " Test_Scene_Single(R); Test_Scene_Single(G); Test_Scene_Single(B);"
        "\r\n Test_Scene_Single(P.GetHesseDeterminate);\r\n"
        " P.GetInversedClipPlane(R, G, B, A);\r\n Test_Scene_Single(R); Test_Scene_Single(G);"
        " Test_Scene_Single(B); Test_Scene_Single(A);\r\n"
        " if P.GetInverseClipPlane then Test_Scene_Log('flag') else Test_Scene_Log('no flag');");
  // The sign is taken from the engine and the expected values are built on it, so the checks hold
  // for either direction of the normal. They still require a unit normal along x.
  const float NX = static_cast<float>(Plane->Normal.x);
  ASSERT_EQ(std::fabs(NX), 1.0f);
  // A point on the plane satisfies normal * point + determinate = 0. With x = 3 that gives a
  // determinate of -3 * NX.
  EXPECT_EQ(Plane->HesseDeterminate, -3.0 * NX);
  // In order: the old R and B, the new normal, its determinate, then the inversed clip plane,
  // which is the plane with its four components negated. A zero negated to -0 does no harm, as it
  // compares equal to 0.
  EXPECT_EQ(SceneSingles(), (std::vector<float>{0, 1, NX, 0, 0, -3 * NX, -NX, 0, 0, 3 * NX}));
  // The negated plane was handed out although the InverseClipPlane flag is off: the getter does
  // not depend on the flag, nor does calling it switch the flag on.
  EXPECT_EQ(SceneLog(), std::vector<std::string>{"no flag"});
  // This corner has z = 2, while the old square lay wholly at z = 0, so it can come only from the
  // updated box.
  EXPECT_EQ(Plane->BoundingCorners[2], (TVec3d{3, 2, 2}));
}

TEST_F(SurfaceUnits, ReflectionTypeZeroShowsTheHiddenPolygon) {
  // Both fields are written directly, past the setter, so that the change of IsVisible seen below
  // is the work of the script's call. SetReflectionType(0) is more than a plain store: it also
  // makes the polygon visible, which a caller wanting it hidden must undo afterwards.
  Plane->ReflectionType = 2;
  Plane->IsVisible = false;
  RunOn("Plane", " P.SetReflectionType(0);");
  EXPECT_EQ(Plane->ReflectionType, 0);
  EXPECT_TRUE(Plane->IsVisible);
}

// Self is checked against the routine's class: a grass field and a plain surface are no
// polygons; a cube face is a plane, so both units take it.
TEST_F(SurfaceUnits, PolygonRoutinesRefuseSurfacesThatAreNoPolygons) {
  for (const char* Name : {"Grass", "Plain"}) {
    SceneLog().clear();
    // Run returns true even though the script fails midway; the failure is reported through
    // RunTimeError. 'before' without 'after' in the log shows that the refusal comes at the
    // polygon call itself and that it ends the script there.
    ASSERT_TRUE(Harness.Run(SurfaceScript(Name, " S.SetTagOneS('seen');\r\n"
                                                " Test_Scene_Log('before');\r\n"
                                                " P.SetSoundMaterialType(3);\r\n"
                                                " Test_Scene_Log('after');")));
    EXPECT_NE(Harness.RunTimeError().find("TLevel_Polygon.SetSoundMaterialType"), std::string::npos)
        << Name << ": " << Harness.RunTimeError();
    EXPECT_EQ(SceneLog(), std::vector<std::string>{"before"}) << Name;
  }
  // What the script did before the refused call stays in force. The setters of the surface unit
  // also work on both objects, so it is the polygon class that is refused and not the object as
  // such.
  EXPECT_EQ(Grass->TagOneS, "seen");
  EXPECT_EQ(Plain->TagOneS, "seen");

  auto* Face = dynamic_cast<TLevel_Plane*>(Cube->GetFront());
  ASSERT_NE(Face, nullptr);
  SceneLog().clear();
  RunOn("Face", " S.SetBlendFunc2(7);\r\n P.SetSoundMaterialType(6);\r\n"
                " Test_Scene_Single(P.DistanceFromPlane(0.0, 0.0, 0.0));");
  EXPECT_EQ(Face->BlendFunc2, 7);
  EXPECT_EQ(Face->SoundMaterialType, 6);
  // At the origin the normal contributes nothing, so the distance is the determinate itself. The
  // test need not know where the cube places its front face.
  EXPECT_EQ(SceneSingles(), std::vector<float>{static_cast<float>(Face->HesseDeterminate)});
}

// A missing name gives nil S and P.
TEST_F(SurfaceUnits, NilSelfEndsTheRun) {
  // The script compiles and starts, since nil is a legal value for the variable; the run ends when
  // a method is called on it. One routine of each unit is tried, a setter with an argument and a
  // procedure without any.
  ASSERT_TRUE(Harness.Run(SurfaceScript("Missing", " Test_Scene_Log('before');\r\n"
                                                   " S.SetShininess(2.0);\r\n"
                                                   " Test_Scene_Log('after');")));
  EXPECT_NE(Harness.RunTimeError().find("TLevel_SimpleObject.SetShininess"), std::string::npos);
  // Drops the first script's failure, so that the next RunTimeError can speak only of the second
  // script.
  Harness.Reports.clear();
  ASSERT_TRUE(Harness.Run(
      SurfaceScript("Missing", " P.CalcHesseNormal;\r\n Test_Scene_Log('after');")));
  EXPECT_NE(Harness.RunTimeError().find("TLevel_Polygon.CalcHesseNormal"), std::string::npos);
  // The log is not cleared between the two runs, so this single entry covers both: neither script
  // got past its call on nil.
  EXPECT_EQ(SceneLog(), std::vector<std::string>{"before"});
}

// ---- the floor material of a walking actor ----

// The collision layer's floor step takes the material a script stored; an unknown one gives the
// default step sound.
TEST(SurfaceUnitsFloor, ActorTakesTheFloorMaterialAScriptSet) {
  // Needs a level with a room instead of the fixture's loose objects, so it sets up its own
  // harness and has to empty the shared name table itself at the end.
  TBindingHarness Harness{{&SceneBindingUnit()}};
  TLevel Level;
  TLevelRoom* Room = AddPortalRoom(Level, "Hall", {0, 0, 0}, 20);
  Room->LevelRoomState = kRoomVisible;
  // A 10 x 10 floor at y = 0. The corners run so that the first edge (0, 0, 10) crossed with the
  // diagonal (10, 0, 10) points along +y, up towards the actor.
  TLevel_Plane* Floor =
      AddQuad(*Room->Geometry, {{{-5, 0, -5}, {-5, 0, 5}, {5, 0, 5}, {5, 0, -5}}});
  // A starting value that neither step expects, so the 1 and the 44 below must have come from the
  // scripts.
  Floor->SoundMaterialType = 6;
  SceneObjects() = {{"Floor", Floor}};
  TEngine_Actor Actor;
  Actor.SetWidth(0.3);
  Actor.SetHeight(1.9);
  Actor.SetDepth(0.3);
  // Stores one material through a script of its own and then lets the floor search run. Code is
  // the number as script text. Eye is created anew for each step, so nothing done to it in the
  // first search can affect the second.
  const auto Step = [&](const char* Code) {
    EXPECT_TRUE(Harness.Run("unit Main;\r\nuses Qor_Level_Polygon, Test_Scene;\r\n"
                            "var P: TLevel_Polygon;\r\n"
                            "begin\r\n P := Test_Scene_AsPolygon('Floor');\r\n"
                            " P.SetSoundMaterialType(" +
                            std::string(Code) + ");\r\nend.\r\n"))
        << testing::PrintToString(Harness.CompileMessages());
    EXPECT_EQ(Harness.RunTimeError(), "");
    TVec3d Eye{0, 1.95, 0};
    EXPECT_TRUE(FindFloor(Level, Actor, Eye, 0.05, 0.1, 0.6));
  };
  Step("1");
  EXPECT_EQ(Actor.WalkOnMatType, 1);
  EXPECT_EQ(Actor.WalkOnMaterial, "Game_Step_Water");
  // The setter keeps the low byte, 300 - 256 = 44. The actor takes over this 44 as it is, and it
  // is the choice of the sound that falls back to the default.
  Step("300");
  EXPECT_EQ(Actor.WalkOnMatType, 44);
  EXPECT_EQ(Actor.WalkOnMaterial, "Game_Step_Default");
  // The table still points to the floor, which goes away with Level at the end of this test.
  SceneObjects().clear();
}

// ---- run-time tags across a reload ----

TEST(SurfaceUnitsReload, RunTimeTagsStartAgainAndMapTagsComeBack) {
  TBindingHarness Harness{{&SceneBindingUnit()}};
  TempDir Dir;
  const std::string File = Dir.file("tags.qMp");
  {
    // The writing level lives in a block of its own and is gone before the loading starts, so what
    // is checked later can have come only from the file.
    TLevel Written;
    BuildFixtureLevel(Written);
    auto* Wall = dynamic_cast<TLevel_SimpleObject*>(
        Written.Room_Item(0)->Geometry->Children.ItemN(std::string(kHallRoom) + "Wall"));
    ASSERT_NE(Wall, nullptr);
    // Values that survive storage exactly: 9 fits the byte of TagOneI, -70000 needs a signed field
    // wider than sixteen bits, and the fractions 1.5 and -0.25 are exact in binary, which allows
    // the plain equality checks at the end.
    Wall->TagOneI = 9;
    Wall->TagOneF = 1.5;
    Wall->TagOneV = {1, 2, 3};
    Wall->TagOneS = "one";
    Wall->TagTwoI = -70000;
    Wall->TagTwoF = -0.25;
    Wall->TagTwoV = {-4, 5, 6};
    Wall->TagTwoS = "two";
    ASSERT_TRUE(SaveMapPackage(Written, FixtureExtras(), File));
  }
  TLevel Level;
  // Loads the file into the same Level each time and enters the wall it finds under its name
  // again. A pointer from an earlier load must not be used after this call. The checks inside are
  // EXPECT because ASSERT cannot be used in a function that returns a value; the callers therefore
  // assert the pointer themselves.
  const auto LoadedWall = [&] {
    EXPECT_TRUE(Level.LoadFromFile(File));
    auto* Wall = dynamic_cast<TLevel_SimpleObject*>(
        Level.Room_Item(0)->Geometry->Children.ItemN(std::string(kHallRoom) + "Wall"));
    EXPECT_NE(Wall, nullptr);
    SceneObjects() = {{"Wall", Wall}};
    return Wall;
  };
  const TLevel_SimpleObject* Changed = LoadedWall();
  ASSERT_NE(Changed, nullptr);
  // Gives the six run-time tags values other than 0 and False and changes the eight map tags away
  // from the saved ones, so that no check after the reload can pass on a value left standing.
  ASSERT_TRUE(Harness.Run(
      "unit Main;\r\nuses Qor_Level_SimpleObject, Test_Scene;\r\nvar S: TLevel_SimpleObject;\r\n"
      "begin\r\n S := Test_Scene_Surface('Wall');\r\n S.SetRunTagI1(5);\r\n S.SetRunTagI2(-6);\r\n"
      " S.SetRunTagF1(0.5);\r\n S.SetRunTagF2(7.0);\r\n S.SetRunTagB1(True);\r\n"
      " S.SetRunTagB2(True);\r\n S.SetTagOneI(3);\r\n S.SetTagOneF(8.0);\r\n"
      " S.SetTagOneV(0.0, 0.0, 0.0);\r\n S.SetTagOneS('changed');\r\n S.SetTagTwoI(1);\r\n"
      " S.SetTagTwoF(2.0);\r\n S.SetTagTwoV(7.0, 7.0, 7.0);\r\n S.SetTagTwoS('changed');\r\n"
      "end.\r\n"))
      << testing::PrintToString(Harness.CompileMessages());
  EXPECT_EQ(Harness.RunTimeError(), "");
  // Makes sure that the script reached the object, with one tag of either kind. Had it changed
  // nothing, the checks after the reload would pass without proving anything.
  ASSERT_EQ(Changed->RunTagI1, 5);
  ASSERT_EQ(Changed->TagOneS, "changed");

  // Loads again without saving in between, so the script's changes exist only in memory at this
  // point.
  const TLevel_SimpleObject* Wall = LoadedWall();
  ASSERT_NE(Wall, nullptr);
  SceneObjects().clear();
  // Run-time tags fall back to 0 and False instead of keeping the script's values, so a script
  // that relies on them must set them again after each load.
  EXPECT_EQ(Wall->RunTagI1, 0);
  EXPECT_EQ(Wall->RunTagI2, 0);
  EXPECT_EQ(Wall->RunTagF1, 0);
  EXPECT_EQ(Wall->RunTagF2, 0);
  EXPECT_FALSE(Wall->RunTagB1);
  EXPECT_FALSE(Wall->RunTagB2);
  // The map tags have the values written to the file, not the script's 3, 8.0 and 'changed': a
  // script's change to them lasts until the next load unless the map is saved.
  EXPECT_EQ(Wall->TagOneI, 9);
  EXPECT_EQ(Wall->TagOneF, 1.5);
  EXPECT_EQ(Wall->TagOneV, (TVec3d{1, 2, 3}));
  EXPECT_EQ(Wall->TagOneS, "one");
  EXPECT_EQ(Wall->TagTwoI, -70000);
  EXPECT_EQ(Wall->TagTwoF, -0.25);
  EXPECT_EQ(Wall->TagTwoV, (TVec3d{-4, 5, 6}));
  EXPECT_EQ(Wall->TagTwoS, "two");
}

}  // namespace
}  // namespace qorvex::test
