// The scene-tree units "Qor_Level_Root", "Qor_Level_Object", "Qor_Level_Cube" and
// "Qor_Level_Smoke": their declarations, their edge cases as scripts meet them on a fixture
// tree, and their failures (each ends the call and leaves the tree as it was).
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/memory_stream.h"
#include "core/script_event.h"
#include "level/cube.h"
#include "level/object_list.h"
#include "level/plane.h"
#include "level/root_object.h"
#include "level/smoke_generator.h"
#include "scriptbindings/level_binding_units.h"
#include "support/binding_harness.h"
#include "support/recording_script_target.h"
#include "scene_script_unit.h"

namespace qorvex::test {
namespace {

// An object that counts its rebuilds.
class TCountingObject : public TLevel_Object {
 public:
  // Counts the call in place of a rebuild, so a test can tell whether a setter asked for one.
  void ApplyPosition() override { ++Applied; }
  int Applied = 0;
};

// Root: GroupA (Obj at (1, 0, 0), Cube 1 x 1 x 1 at the origin with inward faces, N1, N2),
// GroupB (B0), Plane, Smoke (read from a record with tags set).
class SceneUnits : public testing::Test {
 public:
  SceneUnits() {
    // The order of creation is the order in the lists, and tests rely on it: in GroupA, Obj has
    // index 0, Cube 1, N1 2 and N2 3. GroupB already holds B0, so a node moved there gets index 1.
    GroupA = TLevel_RootObject::Create(*Root);
    GroupA->Name = "GroupA";
    GroupB = TLevel_RootObject::Create(*Root);
    GroupB->Name = "GroupB";
    TLevel_RootObject::Create(*GroupB)->Name = "B0";
    Obj = TLevel_RootObject::Create<TCountingObject>(*GroupA);
    // Written straight to the field, not through SetPosition, so Applied is still 0 when a test
    // starts.
    Obj->Position = {1, 0, 0};
    Cube = TLevel_RootObject::Create<TLevel_Cube>(*GroupA);
    Cube->Name = "Cube";
    // The sizes are half extents: a width of 1 puts the side faces at x = 1 and x = -1, which is
    // why the point at 1.5 counts as outside further down.
    Cube->SetWidth(1);
    Cube->SetHeight(1);
    Cube->SetDepth(1);
    N1 = TLevel_RootObject::Create(*GroupA);
    N1->Name = "N1";
    N2 = TLevel_RootObject::Create(*GroupA);
    N2->Name = "N2";
    Plane = TLevel_RootObject::Create<TLevel_Plane>(*Root);
    Plane->Name = "Plane";
    Smoke = TLevel_RootObject::Create<TSmokeGenerator>(*Root);
    ReadTaggedSmoke(*Smoke);
    // Attached after the children have been added, so the set-up is not counted and Changes starts
    // at 0 in each test.
    GroupA->Children.OnChange = [this](TLevel_ObjectList&) { ++Changes; };
    // ListA is the children list itself and not a node; lists are script objects too and have
    // handles of their own.
    SceneObjects() = {{"Root", Root.get()}, {"GroupA", GroupA}, {"GroupB", GroupB},
                      {"Obj", Obj},         {"Cube", Cube},     {"N1", N1},
                      {"N2", N2},           {"Plane", Plane},   {"Smoke", Smoke},
                      {"ListA", &GroupA->Children}};
    SceneLog().clear();
  }
  ~SceneUnits() override {
    // The names go first because they are plain pointers into the tree. Resetting the root then
    // destroys the nodes still in it, and the flush destroys those that a freeing delete took out
    // of it earlier.
    SceneObjects().clear();
    Root.reset();
    FlushFreedNodes();
  }

  // The tags of a generator record written with values and read back.
  static void ReadTaggedSmoke(TSmokeGenerator& Target) {
    // Each pair of tags gets two different values, so a reader that swapped a tag with its second
    // one would be noticed.
    TSmokeGenerator Written;
    Written.TagFloat = 1.5;
    Written.TagFloat2 = -2.25;
    Written.TagInt = 7;
    Written.TagInt2 = -9;
    Written.TagVec = {1, 2, 3};
    Written.TagVec2 = {-0.5, 0.25, 8};
    Written.TagBool = true;
    Written.TagBool2 = false;
    TMemoryStream Stream;
    Written.SaveToStream(Stream);
    // Saving leaves the position behind the record, so the stream has to be wound back before it
    // can be read.
    Stream.SetPosition(0);
    ASSERT_TRUE(Target.LoadFromStream(Stream));
  }

  // Runs Body in "unit Main" with the scene units, Test_Scene and Vars. False when it did not
  // compile.
  bool RunMain(const std::string& Vars, const std::string& Body) {
    // Old reports are dropped first; a test that runs several scripts would otherwise find an
    // earlier run's error in RunTimeError.
    Harness.Reports.clear();
    return Harness.Run(
        "unit Main;\r\nuses Qor_Level_Root, Qor_Level_Object, Qor_Level_Cube, Qor_Level_Smoke, "
        "Test_Scene;\r\nvar " + Vars + "\r\nbegin\r\n" + Body + "\r\nend.\r\n");
  }
  // Handles are widened to int64_t because that is the integer form in which CallRoutine takes its
  // arguments.
  static int64_t HandleOf(TScriptObject* Object) { return Object->ScriptHandle(); }

  TBindingHarness Harness{{&SceneBindingUnit()}};
  // Root owns the whole tree. The raw pointers below lead into it and hold only as long as their
  // node has not been freed and flushed.
  std::unique_ptr<TLevel_RootObject> Root = std::make_unique<TLevel_RootObject>();
  TLevel_RootObject* GroupA = nullptr;
  TLevel_RootObject* GroupB = nullptr;
  TCountingObject* Obj = nullptr;
  TLevel_Cube* Cube = nullptr;
  TLevel_RootObject* N1 = nullptr;
  TLevel_RootObject* N2 = nullptr;
  TLevel_Plane* Plane = nullptr;
  TSmokeGenerator* Smoke = nullptr;
  int Changes = 0;
};

// ---- declarations ----

// The routines of the scene-tree, marker and level units as the unit tables name them, with
// their parameter kinds.
struct TUnitNames {
  // The script name of the unit, compared before its rows so that a mismatch in order is reported
  // as such.
  const char* Unit;
  // One signature for each row, in the form RowSignature gives: name, parameter kinds in brackets,
  // and the result type after a colon for functions.
  std::vector<std::string> Routines;
};

// The entries have to stay in the same order as the Counts and Units lists of the test below,
// which walks all three by one index.
const std::vector<TUnitNames>& PartTables() {
  // S stands for parameters passed by value and V for var parameters, with the number of singles
  // after it. A setter of a vector thus ends in S3 and its getter in V3.
  static const std::string S3 = "(single, single, single)";
  static const std::string V3 = "(var single, var single, var single)";
  static const std::string S4 = "(single, single, single, single)";
  static const std::string V4 = "(var single, var single, var single, var single)";
  // The order of the routines counts as well as their names, because each list is compared with
  // the unit's rows as a whole.
  static const std::vector<TUnitNames> Tables{
      {"Qor_Level_Root",
       {"TLevel_RootObject.GetName(): string",
        "TLevel_RootObject.SetName(string)",
        "TLevel_RootObject.GetParent(): TLevel_RootObject",
        "TLevel_RootObject.SetParent(TLevel_RootObject)",
        "TLevel_RootObject.GetChildren(): TLevel_Children",
        "TLevel_RootObject.TranslateChildren" + S3,
        "TLevel_RootObject.RotateChildren(single, single, single, single, single, single)",
        "TLevel_RootObject.CollisionUpdate()",
        "TLevel_Children.Count(): integer",
        "TLevel_Children.ItemI(integer): TLevel_RootObject",
        "TLevel_Children.ItemN(string): TLevel_RootObject",
        "TLevel_Children.IndexOf(TLevel_RootObject): integer",
        "TLevel_Children.Add(TLevel_RootObject): boolean",
        "TLevel_Children.DeleteO(TLevel_RootObject, boolean): boolean",
        "TLevel_Children.DeleteI(integer, boolean): boolean",
        "TLevel_Children.Clear(boolean)",
        "TLevel_Children.MoveOnUpO(TLevel_RootObject)",
        "TLevel_Children.MoveOnUpI(integer)",
        "TLevel_Children.MoveOnDownO(TLevel_RootObject)",
        "TLevel_Children.MoveOnDownI(integer)"}},
      {"Qor_Level_Object",
       {"TLevel_Object.GetPosition" + V3, "TLevel_Object.SetPosition" + S3,
        "TLevel_Object.CreateCollision()"}},
      {"Qor_Level_Cube",
       {"TLevel_Cube.GetWidth(): single", "TLevel_Cube.SetWidth(single)",
        "TLevel_Cube.GetHeight(): single", "TLevel_Cube.SetHeight(single)",
        "TLevel_Cube.GetDepth(): single", "TLevel_Cube.SetDepth(single)",
        "TLevel_Cube.GetXRot(): single", "TLevel_Cube.SetXRot(single)",
        "TLevel_Cube.GetYRot(): single", "TLevel_Cube.SetYRot(single)",
        "TLevel_Cube.GetZRot(): single", "TLevel_Cube.SetZRot(single)",
        "TLevel_Cube.ApplyPosition()",
        "TLevel_Cube.GetBack(): TLevel_RootObject", "TLevel_Cube.GetRight(): TLevel_RootObject",
        "TLevel_Cube.GetFront(): TLevel_RootObject", "TLevel_Cube.GetLeft(): TLevel_RootObject",
        "TLevel_Cube.GetTop(): TLevel_RootObject", "TLevel_Cube.GetBottom(): TLevel_RootObject",
        "TLevel_Cube.DoRender(single, single)", "TLevel_Cube.DrawBoundingBox()",
        "TLevel_Cube.VectorCollide(single, single, single, single, single, single): boolean",
        "TLevel_Cube.IsPointInCube" + S3 + ": boolean"}},
      {"Qor_Level_Smoke",
       {"TLevel_Smoke.GetSpreadModifiction(): single", "TLevel_Smoke.SetSpreadModifiction(single)",
        "TLevel_Smoke.GetAccModifiction(): single", "TLevel_Smoke.SetAccModifiction(single)",
        "TLevel_Smoke.GetMaxStartAlpha(): single", "TLevel_Smoke.SetMaxStartAlpha(single)",
        "TLevel_Smoke.GetMaxLifeTime(): single", "TLevel_Smoke.SetMaxLifeTime(single)",
        "TLevel_Smoke.GetMaxRiseRate(): single", "TLevel_Smoke.SetMaxRiseRate(single)",
        "TLevel_Smoke.GetStartSize(): single", "TLevel_Smoke.SetStartSize(single)",
        "TLevel_Smoke.GetCreateDTime(): single", "TLevel_Smoke.SetCreateDTime(single)",
        "TLevel_Smoke.GetActiveState(): boolean", "TLevel_Smoke.SetActiveState(boolean)",
        "TLevel_Smoke.GetParticleColor" + V3, "TLevel_Smoke.SetParticleColor" + S3,
        "TLevel_Smoke.GetStartAccModif" + V3, "TLevel_Smoke.SetStartAccModif" + S3,
        "TLevel_Smoke.GetTagFloat(): single", "TLevel_Smoke.SetTagFloat(single)",
        "TLevel_Smoke.GetTagFloat2(): single", "TLevel_Smoke.SetTagFloat2(single)",
        "TLevel_Smoke.GetTagInt(): integer", "TLevel_Smoke.SetTagInt(integer)",
        "TLevel_Smoke.GetTagInt2(): integer", "TLevel_Smoke.SetTagInt2(integer)",
        "TLevel_Smoke.GetTagVec" + V3, "TLevel_Smoke.SetTagVec" + S3,
        "TLevel_Smoke.GetTagVec2" + V3, "TLevel_Smoke.SetTagVec2" + S3,
        "TLevel_Smoke.GetTagBool(): boolean", "TLevel_Smoke.SetTagBool(boolean)",
        "TLevel_Smoke.GetTagBool2(): boolean", "TLevel_Smoke.SetTagBool2(boolean)"}},
      {"Qor_Level_Light",
       {"Qor_Level_Light_GetLightN(TQor_Level_Room, string): TLevel_Light",
        "Qor_Level_Light_GetLightI(TQor_Level_Room, integer): TLevel_Light",
        "TLevel_Light.GetAmbientColor" + V4, "TLevel_Light.GetDiffuseColor" + V4,
        "TLevel_Light.GetSpecularColor" + V4, "TLevel_Light.GetPosition" + V3,
        "TLevel_Light.GetDirection" + V3, "TLevel_Light.GetConstantAttitution(): single",
        "TLevel_Light.GetLinearAttitution(): single", "TLevel_Light.GetExponentAttitution(): single",
        "TLevel_Light.GetAnglePowerFactor(): single", "TLevel_Light.GetDistanceFactor(): single",
        "TLevel_Light.GetShining(): boolean", "TLevel_Light.GetLightType(): integer",
        "TLevel_Light.GetSpotlightExponent(): single", "TLevel_Light.GetSpotLightCutOff(): single",
        "TLevel_Light.GetMaxDistance(): single",
        "TLevel_Light.SetAmbientColor" + S4, "TLevel_Light.SetDiffuseColor" + S4,
        "TLevel_Light.SetSpecularColor" + S4, "TLevel_Light.SetPosition" + S3,
        "TLevel_Light.SetDirection" + S3, "TLevel_Light.SetConstantAttitution(single)",
        "TLevel_Light.SetLinearAttitution(single)", "TLevel_Light.SetExponentAttitution(single)",
        "TLevel_Light.SetAnglePowerFactor(single)", "TLevel_Light.SetDistanceFactor(single)",
        "TLevel_Light.SetShining(boolean)", "TLevel_Light.SetLightType(integer)",
        "TLevel_Light.SetSpotlightExponent(single)", "TLevel_Light.SetSpotLightCutOff(single)",
        "TLevel_Light.SetMaxDistance(single)"}},
      {"Qor_Level_SoundErmitter",
       {"Qor_Level_SoundErmitter_GetErmitterN(TQor_Level_Room, string): TLevel_SoundErmitter",
        "Qor_Level_SoundErmitter_GetErmitterI(TQor_Level_Room, integer): TLevel_SoundErmitter",
        "TLevel_SoundErmitter.Play()", "TLevel_SoundErmitter.Stop(boolean)",
        "TLevel_SoundErmitter.Pause(boolean)", "TLevel_SoundErmitter.ApplySettings()",
        "TLevel_SoundErmitter.Update()", "TLevel_SoundErmitter.GetPosition" + V3,
        "TLevel_SoundErmitter.SetPosition" + S3, "TLevel_SoundErmitter.GetVolume(): single",
        "TLevel_SoundErmitter.SetVolume(single)", "TLevel_SoundErmitter.GetMinDistance(): single",
        "TLevel_SoundErmitter.SetMinDistance(single)",
        "TLevel_SoundErmitter.GetMaxDistance(): single",
        "TLevel_SoundErmitter.SetMaxDistance(single)", "TLevel_SoundErmitter.GetIsStream(): boolean",
        "TLevel_SoundErmitter.SetIsStream(boolean)", "TLevel_SoundErmitter.GetDoLoop(): boolean",
        "TLevel_SoundErmitter.SetDoLoop(boolean)", "TLevel_SoundErmitter.GetUse3D(): boolean",
        "TLevel_SoundErmitter.SetUse3D(boolean)", "TLevel_SoundErmitter.GetPriority(): integer",
        "TLevel_SoundErmitter.SetPriority(integer)",
        "TLevel_SoundErmitter.GetPlaybackState(): integer",
        "TLevel_SoundErmitter.GetBeforeExecScript(): string",
        "TLevel_SoundErmitter.SetBeforeExecScript(string)",
        "TLevel_SoundErmitter.GetAfterExecScript(): string",
        "TLevel_SoundErmitter.SetAfterExecScript(string)"}},
      {"Qor_Level",
       {"Qor_Level_GetLevel(): TQor_Level", "TQor_Level.GetName(): string",
        "TQor_Level.GetAuthor(): string", "TQor_Level.GetDescription(): string",
        "TQor_Level.GetLevelType(): integer", "TQor_Level.GetVersion(): integer",
        "TQor_Level.GetEngineVersion(): integer", "TQor_Level.GetFileName(): string",
        "TQor_Level.GetPortals(): TLevel_PortalList", "TQor_Level.GetFog(): TQor_Level_Fog",
        "TQor_Level.GetRoomOfPlayer(): TQor_Level_Room",
        "TQor_Level.ApplyTexturePool(TLevel_RootObject)", "TQor_Level.Room_Count(): integer",
        "TQor_Level.Room_Item(integer): TQor_Level_Room",
        "TQor_Level.Room_ItemN(string): TQor_Level_Room", "TQor_Level_Room.SortObjects()",
        "TQor_Level_Room.GetRoomCenter" + V3,
        "TQor_Level_Room.GetRoomPortals(): TLevel_PortalList",
        "TQor_Level_Room.GetShaderElements(): TLevel_RootObject",
        "TQor_Level_Room.GetReflectElements(): TLevel_RootObject",
        "TQor_Level_Room.GetBlendedElements(): TLevel_RootObject",
        "TQor_Level_Room.GetPostSceneElements(): TLevel_RootObject",
        "TQor_Level_Room.GetMenuElementsElements(): TLevel_RootObject",
        "TQor_Level_Room.GetRootObject(): TLevel_RootObject",
        "TQor_Level_Room.GetGeometryObject(): TLevel_RootObject",
        "TQor_Level_Room.GetLightsObject(): TLevel_RootObject",
        "TQor_Level_Room.GetPositionsObject(): TLevel_RootObject",
        "TQor_Level_Room.GetLevelRoomState(): integer",
        "TQor_Level_Room.SetLevelRoomState(integer)", "TQor_Level_Fog.Enabled(): boolean",
        "TQor_Level_Fog.SetEnabled(boolean)", "TQor_Level_Fog.FogColor" + V4,
        "TQor_Level_Fog.SetFogColor" + S4, "TQor_Level_Fog.FogMode(): integer",
        "TQor_Level_Fog.SetFogMode(integer)", "TQor_Level_Fog.FogStart(): single",
        "TQor_Level_Fog.FogEnd(): single", "TQor_Level_Fog.FogDensity(): single",
        "TQor_Level_Fog.SetFogStart(single)", "TQor_Level_Fog.SetFogEnd(single)",
        "TQor_Level_Fog.SetFogDensity(single)", "TQor_Level_Fog.DoRender()"}},
      {"Qor_Level_Portals",
       {"Qor_Lv_Portal_Count(TQor_Level): integer",
        "Qor_Lv_Portel_GetByIndex(TQor_Level, integer): TLevel_Portal",
        "Qor_Lv_Portal_GetByName(TQor_Level, string): TLevel_Portal",
        "TLevel_Portal.GetVisible(): boolean", "TLevel_Portal.SetVisible(boolean)",
        "TLevel_Portal.GetCheckVisible(): boolean", "TLevel_Portal.SetCheckVisible(boolean)",
        "TLevel_Portal.GetBeforeVisibleCheck(): string",
        "TLevel_Portal.GetBeforeCalcVisibleCheck(): string",
        "TLevel_Portal.SetBeforeVisibleCheck(string)",
        "TLevel_Portal.SetBeforeCalcVisibleCheck(string)"}},
  };
  return Tables;
}

TEST(SceneUnitDeclarations, RowsAreThePartsNamesKindsAndOrder) {
  // The sizes are written out a second time as a check on the table itself: a line lost from the
  // table and from the unit together would still be caught here.
  const std::vector<size_t> Counts{20, 3, 23, 36, 32, 28, 42, 11};
  const std::vector<const TScriptBindingUnit*> Units{
      &LevelRootBindingUnit(),  &LevelObjectBindingUnit(), &LevelCubeBindingUnit(),
      &LevelSmokeBindingUnit(), &LevelLightBindingUnit(),  &LevelSoundErmitterBindingUnit(),
      &LevelBindingUnit(),      &LevelPortalBindingUnit()};
  for (size_t Index = 0; Index < Units.size(); ++Index) {
    const TUnitNames& Table = PartTables()[Index];
    // Stops at once when the lists are out of step, since comparing the rows of two different
    // units would only bury the cause in noise.
    ASSERT_EQ(Units[Index]->ScriptUnitName, Table.Unit);
    EXPECT_EQ(Table.Routines.size(), Counts[Index]);
    std::vector<std::string> Rows;
    for (const TScriptBindingRow& Row : Units[Index]->Rows) Rows.push_back(RowSignature(Row));
    // Comparing whole vectors catches a missing, extra, renamed or reordered row, and a changed
    // parameter kind, in one step.
    EXPECT_EQ(Rows, Table.Routines) << Table.Unit;
  }
}

TEST(SceneUnitDeclarations, ClassesDeriveAsScriptsSeeThem) {
  // The script classes are compared by address. A smoke generator hangs directly below
  // TLevel_RootObject, so scripts can't treat it as a TLevel_Object, while a cube can be used as
  // one.
  EXPECT_EQ(TLevel_Object::StaticScriptClass().Parent, &TLevel_RootObject::StaticScriptClass());
  EXPECT_EQ(TLevel_Cube::StaticScriptClass().Parent, &TLevel_Object::StaticScriptClass());
  EXPECT_EQ(TSmokeGenerator::StaticScriptClass().Parent, &TLevel_RootObject::StaticScriptClass());
}

// A script of the four units that calls a routine of each binds and runs.
TEST_F(SceneUnits, AScriptOfAllFourUnitsRuns) {
  // The names of all four units are in one uses clause, so this also shows that their declarations
  // compile side by side.
  ASSERT_TRUE(RunMain("C: TLevel_Cube; S: TLevel_Smoke; O: TLevel_Object; X, Y, Z: single;",
                      " C := Test_Scene_Cube('Cube');\r\n S := Test_Scene_Smoke('Smoke');\r\n"
                      " O := Test_Scene_Object('Obj');\r\n O.GetPosition(X, Y, Z);\r\n"
                      " Test_Scene_Log(C.GetName + ' ' + FloatToStr(X) + ' ' + "
                      "IntToStr(S.GetTagInt) + ' ' + IntToStr(C.GetParent.GetChildren.Count));"))
      << testing::PrintToString(Harness.CompileMessages());
  EXPECT_EQ(Harness.RunTimeError(), "");
  // The parts are the cube's name, Obj's x of 1, the tag 7 from the smoke record, and the 4
  // children of GroupA, reached through the cube's parent.
  EXPECT_EQ(SceneLog(), std::vector<std::string>{"Cube 1 7 4"});
}

// ---- edge cases as scripts meet them ----

struct TEdgeCase {
  // Also becomes the last part of the test's name, so it must be unique in the table and made of
  // letters and digits.
  const char* Name;
  // Declarations for the var section. A case whose body uses a variable has to declare it here.
  const char* Vars;
  const char* Body;
  // The exact lines the script has to log, in order. One line too many fails as surely as one
  // missing.
  std::vector<std::string> Log;
  // Looks at the C++ side after the run, for effects a script can't see. It may be null when the
  // log says enough.
  std::function<void(SceneUnits&)> Check;
};

// Each case gets a new fixture and so a fresh tree. The fixture's members are public so that the
// Check functions, which are not members, can reach them.
class SceneEdges : public SceneUnits, public testing::WithParamInterface<TEdgeCase> {};

TEST_P(SceneEdges, ScriptSeesThePartsResult) {
  const TEdgeCase& Case = GetParam();
  ASSERT_TRUE(RunMain(Case.Vars, Case.Body)) << testing::PrintToString(Harness.CompileMessages());
  EXPECT_EQ(Harness.RunTimeError(), "");
  EXPECT_EQ(SceneLog(), Case.Log);
  // Runs last, when the script has ended, and sees the tree as the script left it.
  if (Case.Check) Case.Check(*this);
}

// One corner is enough for the left and right faces of an unrotated cube, because all corners of
// such a face share their x. The cast is unchecked, so Face must be a plane and not null.
double FaceX(const TLevel_RootObject* Face) {
  return static_cast<const TLevel_Plane*>(Face)->Vertices[0].x;
}

// Most bodies log what the routines returned, so the expected strings are the results themselves:
// "GroupA3-1" is the parent's name, a count of 3 and an index of -1 run together.
INSTANTIATE_TEST_SUITE_P(
    Table, SceneEdges,
    testing::Values(
        TEdgeCase{"NegativeWidthStoresItsAbsoluteValue", "C: TLevel_Cube;",
                  " C := Test_Scene_Cube('Cube');\r\n C.SetWidth(-2.0);\r\n"
                  " Test_Scene_Log(FloatToStr(C.GetWidth));",
                  {"2"},
                  [](SceneUnits& Base) {
                    TLevel_Cube& Cube = *Base.Cube;
                    // The width of -2 is stored as 2, so the right face has to lie at +2. Had the
                    // sign been kept in the geometry, the two sides would have changed places.
                    EXPECT_EQ(FaceX(Cube.GetRight()), 2.0);
                    EXPECT_EQ(FaceX(Cube.GetLeft()), -2.0);
                  }},
        TEdgeCase{"SamePositionDoesNotRebuild", "O: TLevel_Object;",
                  " O := Test_Scene_Object('Obj');\r\n O.SetPosition(1.0, 0.0, 0.0);\r\n"
                  " Test_Scene_Log('same');\r\n O.SetPosition(1.0, 0.5, 0.0);",
                  {"same"},
                  [](SceneUnits& Base) {
                    // The script sets the position twice. The first call repeats (1, 0, 0) and
                    // asks for no rebuild; the second changes y to 0.5 and asks for one.
                    EXPECT_EQ(Base.Obj->Applied, 1);
                    EXPECT_EQ(Base.Obj->Position.y, 0.5);
                  }},
        TEdgeCase{"AddOfAListedChildChangesNothing", "L: TLevel_Children;",
                  " L := Test_Scene_List('ListA');\r\n"
                  " if L.Add(Test_Scene_Node('N1')) then Test_Scene_Log('added')\r\n"
                  " else Test_Scene_Log(IntToStr(L.Count));",
                  {"4"},
                  [](SceneUnits& Base) { EXPECT_EQ(Base.Changes, 0); }},
        TEdgeCase{"DeleteWithoutFreeKeepsTheParent", "L: TLevel_Children; N: TLevel_RootObject;",
                  " L := Test_Scene_List('ListA');\r\n N := Test_Scene_Node('N1');\r\n"
                  " if L.DeleteI(L.IndexOf(N), False) then\r\n"
                  "  Test_Scene_Log(N.GetParent.GetName + IntToStr(L.Count) + "
                  "IntToStr(L.IndexOf(N)));",
                  {"GroupA3-1"},
                  [](SceneUnits& Base) { EXPECT_FALSE(Base.N1->Freed()); }},
        TEdgeCase{"SetParentToTheCurrentParentKeepsTheIndex", "N: TLevel_RootObject; L: TLevel_Children;",
                  " N := Test_Scene_Node('N1');\r\n N.SetParent(Test_Scene_Node('GroupA'));\r\n"
                  " Test_Scene_Log(IntToStr(N.GetParent.GetChildren.IndexOf(N)));\r\n"
                  " N.SetParent(Test_Scene_Node('GroupB'));\r\n"
                  " Test_Scene_Log(N.GetParent.GetName + IntToStr(N.GetParent.GetChildren.IndexOf(N)));"
                  "\r\n L := Test_Scene_List('ListA');\r\n Test_Scene_Log(IntToStr(L.IndexOf(N)));",
                  {"2", "GroupB1", "-1"},
                  nullptr},
        TEdgeCase{"RotateChildrenTurnsPositionsAndCubes", "G: TLevel_RootObject; C: TLevel_Cube;",
                  " G := Test_Scene_Node('GroupA');\r\n G.RotateChildren(0.0, 90.0, 0.0, 0.0, 0.0, 0.0);\r\n"
                  " C := Test_Scene_Cube('Cube');\r\n Test_Scene_Log(FloatToStr(C.GetYRot));",
                  {"90"},
                  [](SceneUnits& Base) {
                    // The expected place comes from the engine's own rotation function, so the
                    // test checks that RotateChildren turns about the y axis through the origin,
                    // and does not fix the direction of the turn by itself.
                    const TVec3d Expected =
                        Vec3dRotateDeg({1, 0, 0}, {0, 0, 0}, 90, false, true, false);
                    const TVec3d& Moved = Base.Obj->Position;
                    // Makes sure the expected value is a real quarter turn: (1, 0, 0) has to end
                    // on the z axis at +1 or -1. Without this, a rotation that did nothing could
                    // agree with itself.
                    EXPECT_NEAR(std::fabs(Expected.z), 1.0, 1e-12);
                    EXPECT_NEAR(Moved.x, Expected.x, 1e-12);
                    EXPECT_NEAR(Moved.y, Expected.y, 1e-12);
                    EXPECT_NEAR(Moved.z, Expected.z, 1e-12);
                  }},
        TEdgeCase{"PointInInwardCube", "C: TLevel_Cube;",
                  " C := Test_Scene_Cube('Cube');\r\n"
                  " if C.IsPointInCube(0.0, 0.0, 0.0) then Test_Scene_Log('in');\r\n"
                  " if C.IsPointInCube(1.5, 0.0, 0.0) then Test_Scene_Log('in') else Test_Scene_Log('out');\r\n"
                  " if C.VectorCollide(0.0, 0.0, 0.0, 3.0, 0.0, 0.0) then Test_Scene_Log('hit');",
                  {"in", "out", "hit"},
                  nullptr},
        TEdgeCase{"SmokeTagsAreTheRecordsValues",
                  "S: TLevel_Smoke; X, Y, Z, A, B, C: single;",
                  " S := Test_Scene_Smoke('Smoke');\r\n S.GetTagVec(X, Y, Z);\r\n"
                  " S.GetTagVec2(A, B, C);\r\n"
                  " Test_Scene_Log(FloatToStr(S.GetTagFloat) + ' ' + FloatToStr(S.GetTagFloat2) + ' ' +"
                  " IntToStr(S.GetTagInt) + ' ' + IntToStr(S.GetTagInt2));\r\n"
                  " Test_Scene_Log(FloatToStr(X) + ' ' + FloatToStr(Y) + ' ' + FloatToStr(Z) + ' ' +"
                  " FloatToStr(A) + ' ' + FloatToStr(B) + ' ' + FloatToStr(C));\r\n"
                  " if S.GetTagBool then if S.GetTagBool2 then Test_Scene_Log('TT') else Test_Scene_Log('TF');",
                  {"1.5 -2.25 7 -9", "1 2 3 -0.5 0.25 8", "TF"},
                  nullptr}),
    [](const auto& Info) { return std::string(Info.param.Name); });

// The Boolean byte 2 stores False, as every value but 1 does.
TEST_F(SceneUnits, ActiveStateFromTheByteTwoIsFalse) {
  const int64_t Handle = HandleOf(Smoke);
  // The argument goes in as the plain integer 2, which is neither of the two values a script
  // writes for a Boolean.
  ASSERT_FALSE(CallRoutine("TLevel_Smoke.SetActiveState", {Handle, int64_t{2}}).Error);
  EXPECT_FALSE(Smoke->ActiveState);
  const TCallOutcome Got = CallRoutine("TLevel_Smoke.GetActiveState", {Handle});
  // The getter has to answer with 0, so the 2 was turned into False when it was stored and is not
  // handed back.
  EXPECT_EQ(TScriptHostCell(Got.Result.Get(), -1).Integer(), 0);
}

// A new generator's getters give the defaults; each setter changes its own field alone.
TEST_F(SceneUnits, SmokeDefaultsAndSettersThatOnlyStore) {
  // A new generator is needed because the fixture's own one was filled from a record with its tags
  // set.
  TSmokeGenerator* Fresh = TLevel_RootObject::Create<TSmokeGenerator>(*Root);
  const int64_t Handle = HandleOf(Fresh);
  // Reads one getter's result as a double. The checks below narrow it to float, since the value
  // passed through a single and would not equal a double such as 0.05.
  const auto Single = [&](const char* Getter) {
    return TScriptHostCell(CallRoutine(Getter, {Handle}).Result.Get(), -1).Float();
  };
  EXPECT_FLOAT_EQ(static_cast<float>(Single("TLevel_Smoke.GetSpreadModifiction")), 0.05f);
  EXPECT_FLOAT_EQ(static_cast<float>(Single("TLevel_Smoke.GetAccModifiction")), 0.1f);
  EXPECT_FLOAT_EQ(static_cast<float>(Single("TLevel_Smoke.GetMaxStartAlpha")), 0.2f);
  EXPECT_FLOAT_EQ(static_cast<float>(Single("TLevel_Smoke.GetMaxLifeTime")), 5.0f);
  EXPECT_FLOAT_EQ(static_cast<float>(Single("TLevel_Smoke.GetMaxRiseRate")), 0.19f);
  EXPECT_FLOAT_EQ(static_cast<float>(Single("TLevel_Smoke.GetStartSize")), 0.2f);
  EXPECT_FLOAT_EQ(static_cast<float>(Single("TLevel_Smoke.GetCreateDTime")), 0.01f);
  const TCallOutcome Accel = CallRoutine("TLevel_Smoke.GetStartAccModif",
                                         {Handle, 0.0f, 0.0f, 0.0f});
  // Self is argument 0 and x is argument 1, so argument 2 is the y part of the start acceleration.
  EXPECT_FLOAT_EQ(static_cast<float>(TScriptHostCell(Accel.Args[2].Get(), 2).Float()), -0.01f);
  const TCallOutcome Color = CallRoutine("TLevel_Smoke.GetParticleColor",
                                         {Handle, 0.0f, 0.0f, 0.0f});
  // Arguments 1 to 3 are the three colour parts; all are 1, so a new generator leaves the
  // texture's colour as it is.
  for (int Index = 1; Index <= 3; ++Index) {
    EXPECT_EQ(TScriptHostCell(Color.Args[static_cast<size_t>(Index)].Get(), Index).Float(), 1);
  }
  EXPECT_TRUE(Fresh->ActiveState);

  // Setters: the field alone changes; the slots and the emission clock stay.
  Fresh->LiveCount = 3;
  // Values a new generator would hardly have, so that a setter that restarted the emission would
  // be seen to wipe them.
  Fresh->LastEmitTime = 4.5;
  // Keeping the address shows whether the particle storage was replaced: a setter that allocated
  // the slots anew would give another pointer.
  const TSmokeParticle* Slots = Fresh->Particles.data();
  ASSERT_FALSE(CallRoutine("TLevel_Smoke.SetMaxLifeTime", {Handle, 2.5f}).Error);
  ASSERT_FALSE(CallRoutine("TLevel_Smoke.SetParticleColor", {Handle, 0.5f, 0.25f, 0.0f}).Error);
  ASSERT_FALSE(CallRoutine("TLevel_Smoke.SetTagInt2", {Handle, int64_t{-3}}).Error);
  ASSERT_FALSE(CallRoutine("TLevel_Smoke.SetTagVec", {Handle, 1.0f, 2.0f, 4.0f}).Error);
  // 2.5, 0.5 and 0.25 are exact as singles, so the fields can be compared without a tolerance.
  EXPECT_EQ(Fresh->MaxLifeTime, 2.5);
  EXPECT_EQ(Fresh->ParticleColor.x, 0.5);
  EXPECT_EQ(Fresh->ParticleColor.y, 0.25);
  EXPECT_EQ(Fresh->ParticleColor.z, 0.0);
  EXPECT_EQ(Fresh->TagInt2, -3);
  EXPECT_EQ(Fresh->TagVec.z, 4.0);
  // The first tag of the pair stays 0 while the second became -3, so the setter didn't write to
  // its neighbour.
  EXPECT_EQ(Fresh->TagInt, 0);
  // This is the double 0.2. Had another setter written the field back through a single, it would
  // hold 0.2f, which is not equal to it.
  EXPECT_EQ(Fresh->MaxStartAlpha, 0.2);
  EXPECT_EQ(Fresh->LiveCount, 3);
  EXPECT_EQ(Fresh->LastEmitTime, 4.5);
  EXPECT_EQ(Fresh->Particles.data(), Slots);
  EXPECT_EQ(Fresh->MaxParticles, 1000);
}

// ---- failures ----

// Nil Self ends the run with a code 52 report naming the routine; nothing changes.
struct TNilCase {
  // Has to end with a semicolon, because the test appends one more declaration after it.
  const char* Vars;
  const char* Call;
  // The name the error report must contain. It is the routine called on nil, with the class that
  // declares it.
  const char* Routine;
};

// Shares the tree of SceneUnits so that each case can also check that the tree was left alone.
class SceneNilSelf : public SceneUnits, public testing::WithParamInterface<TNilCase> {};

TEST_P(SceneNilSelf, EndsTheRunNamingTheRoutine) {
  const TNilCase& Case = GetParam();
  // Z is declared for every case because the cube's getter needs somewhere to put its result; the
  // other bodies leave it unused.
  ASSERT_TRUE(RunMain(std::string(Case.Vars) + " Z: single;",
                      " Test_Scene_Log('before');\r\n" + std::string(Case.Call) +
                          "\r\n Test_Scene_Log('after');"))
      << testing::PrintToString(Harness.CompileMessages());
  // Naming the routine matters to a script's author, who otherwise learns only that something was
  // nil.
  EXPECT_NE(Harness.RunTimeError().find(Case.Routine), std::string::npos)
      << Harness.RunTimeError();
  // "before" without "after" shows that the script did run up to the call and that the error ended
  // it there.
  EXPECT_EQ(SceneLog(), std::vector<std::string>{"before"});
  EXPECT_EQ(GroupA->Children.Count(), 4);
}

// One routine for each script class of the four units, mixing functions and procedures, with and
// without parameters, so that the nil check is seen on each kind of row.
INSTANTIATE_TEST_SUITE_P(
    Table, SceneNilSelf,
    testing::Values(
        TNilCase{"N: TLevel_RootObject;", " N := nil;\r\n Test_Scene_Log(N.GetName);",
                 "TLevel_RootObject.GetName"},
        TNilCase{"L: TLevel_Children;", " L := nil;\r\n L.Clear(True);", "TLevel_Children.Clear"},
        TNilCase{"O: TLevel_Object;", " O := nil;\r\n O.SetPosition(1.0, 2.0, 3.0);",
                 "TLevel_Object.SetPosition"},
        TNilCase{"C: TLevel_Cube;", " C := nil;\r\n Z := C.GetWidth;", "TLevel_Cube.GetWidth"},
        TNilCase{"S: TLevel_Smoke;", " S := nil;\r\n S.SetTagInt(4);", "TLevel_Smoke.SetTagInt"}));

TEST_F(SceneUnits, CubeRoutineOnAPlaneFails) {
  // A plane is a TLevel_RootObject but neither a cube nor a TLevel_Object, so rows of those
  // classes refuse it, while the inherited GetName accepts it. The class of the object decides,
  // not the mere fact that the handle is alive.
  EXPECT_TRUE(CallRoutine("TLevel_Cube.GetWidth", {HandleOf(Plane)}).Error);
  EXPECT_TRUE(CallRoutine("TLevel_Object.SetPosition", {HandleOf(Plane), 1.0f, 1.0f, 1.0f}).Error);
  EXPECT_FALSE(CallRoutine("TLevel_RootObject.GetName", {HandleOf(Plane)}).Error);
}

TEST_F(SceneUnits, SetParentToNilFailsAndKeepsTheParent) {
  // Handle 0 as the argument, with a valid Self: the error concerns the new parent and must still
  // name the routine.
  const TCallOutcome Outcome = CallRoutine("TLevel_RootObject.SetParent", {HandleOf(N1), int64_t{0}});
  ASSERT_TRUE(Outcome.Error);
  EXPECT_NE(Outcome.Error->find("TLevel_RootObject.SetParent"), std::string::npos);
  EXPECT_EQ(N1->Parent(), GroupA);
  // Index 2 is N1's place from the set-up, so the node was not taken out and put back at the end
  // either.
  EXPECT_EQ(GroupA->Children.IndexOf(N1), 2);
}

// A refused move (a cycle, a parentless root) changes nothing and raises nothing.
TEST_F(SceneUnits, RefusedMovesChangeNothing) {
  // N1 is a child of GroupA, so this move would make a ring that no longer hangs on the root.
  EXPECT_FALSE(CallRoutine("TLevel_RootObject.SetParent", {HandleOf(GroupA), HandleOf(N1)}).Error);
  EXPECT_EQ(GroupA->Parent(), Root.get());
  // The root has no parent to be taken from, and it is also an ancestor of N1, so it stays where
  // it is.
  EXPECT_FALSE(CallRoutine("TLevel_RootObject.SetParent", {HandleOf(Root.get()), HandleOf(N1)}).Error);
  EXPECT_EQ(Root->Parent(), nullptr);
  // The same ring tried through a list. Add reports the refusal by returning False, where
  // SetParent has no result to show it.
  const TCallOutcome Added = CallRoutine("TLevel_Children.Add", {HandleOf(&N1->Children), HandleOf(GroupA)});
  EXPECT_FALSE(Added.Error);
  EXPECT_EQ(TScriptHostCell(Added.Result.Get(), -1).Integer(), 0);
  EXPECT_EQ(N1->Children.Count(), 0);
}

TEST_F(SceneUnits, HandlesKeptAcrossAFreeingDeleteFail) {
  // All three handles are taken while the node is alive. The child list belongs to N1, so its
  // handle has to die along with the node's.
  const int64_t Node = HandleOf(N1);
  const int64_t Children = HandleOf(&N1->Children);
  const int64_t List = HandleOf(&GroupA->Children);
  // Index 2 is N1, and the 1 asks for the node to be freed and not just taken out.
  const TCallOutcome Deleted =
      CallRoutine("TLevel_Children.DeleteI", {List, int64_t{2}, int64_t{1}});
  ASSERT_FALSE(Deleted.Error);
  EXPECT_TRUE(N1->Freed());
  // The first round meets the node while it is marked as freed but still waiting to be destroyed;
  // the second comes after the flush has destroyed it. The old handles must fail in both states.
  for (int Round = 0; Round < 2; ++Round) {
    EXPECT_TRUE(CallRoutine("TLevel_RootObject.GetName", {Node}).Error);
    EXPECT_TRUE(CallRoutine("TLevel_Children.Count", {Children}).Error);
    // Here the stale handle is an argument and Self is a live list: a freed object is refused in
    // that place too, unlike nil, which IndexOf answers with -1.
    EXPECT_TRUE(CallRoutine("TLevel_Children.IndexOf", {List, Node}).Error);
    EXPECT_TRUE(CallRoutine("TLevel_RootObject.SetParent", {HandleOf(N2), Node}).Error);
    FlushFreedNodes();
  }
  // The failed SetParent must not have taken N2 out of its old parent; GroupA has 3 children left,
  // one fewer than the 4 it began with.
  EXPECT_EQ(N2->Parent(), GroupA);
  EXPECT_EQ(GroupA->Children.Count(), 3);
}

TEST_F(SceneUnits, MissingItemsAndFacesGiveNil) {
  const int64_t List = HandleOf(&GroupA->Children);
  // Also checks that the call raised no error, since a missing item must come back as nil and not
  // end the script.
  const auto ResultHandle = [](const TCallOutcome& Outcome) {
    EXPECT_FALSE(Outcome.Error);
    return TScriptHostCell(Outcome.Result.Get(), -1).Handle();
  };
  // With four children the valid indexes are 0 to 3, so -1 and 4 are the nearest misses on either
  // side, and 3 is the last hit.
  EXPECT_EQ(ResultHandle(CallRoutine("TLevel_Children.ItemI", {List, int64_t{-1}})), 0u);
  EXPECT_EQ(ResultHandle(CallRoutine("TLevel_Children.ItemI", {List, int64_t{4}})), 0u);
  EXPECT_NE(ResultHandle(CallRoutine("TLevel_Children.ItemI", {List, int64_t{3}})), 0u);
  // Names are compared with regard to case: "n1" finds nothing, while "N1" finds the node.
  EXPECT_EQ(ResultHandle(CallRoutine("TLevel_Children.ItemN", {List, std::string("n1")})), 0u);
  EXPECT_EQ(ResultHandle(CallRoutine("TLevel_Children.ItemN", {List, std::string("N1")})),
            N1->ScriptHandle());
  // Asking for nil is allowed and answers -1, the same as for a node that is not in the list.
  EXPECT_EQ(TScriptHostCell(CallRoutine("TLevel_Children.IndexOf", {List, int64_t{0}}).Result.Get(), -1)
                .Integer(),
            -1);

  // A cube read with three faces.
  for (int Face = 5; Face >= 3; --Face) Cube->Children.DeleteI(Face, true);
  FlushFreedNodes();
  const int64_t CubeHandle = HandleOf(Cube);
  // A getter whose face is missing gives nil, so a script can test for it. The front face, which
  // was kept, is still found.
  for (const char* Getter : {"TLevel_Cube.GetLeft", "TLevel_Cube.GetTop", "TLevel_Cube.GetBottom"}) {
    EXPECT_EQ(ResultHandle(CallRoutine(Getter, {CubeHandle})), 0u) << Getter;
  }
  EXPECT_NE(ResultHandle(CallRoutine("TLevel_Cube.GetFront", {CubeHandle})), 0u);
}

TEST_F(SceneUnits, MovesAndDeletesOutOfRangeChangeNothing) {
  const int64_t List = HandleOf(&GroupA->Children);
  // A copy of the order, not a reference, so the list can be compared with it after each call.
  const std::vector<TLevel_RootObject*> Before = GroupA->Children.Items();
  // Index 4 is one past the last child. The 1 asks for freeing, so a wrong hit would destroy a
  // node and not just unlist it.
  const TCallOutcome Deleted = CallRoutine("TLevel_Children.DeleteI", {List, int64_t{4}, int64_t{1}});
  EXPECT_EQ(TScriptHostCell(Deleted.Result.Get(), -1).Integer(), 0);
  // Nil is not an error as the object to delete: the routine returns False, as it does for an
  // index out of range.
  const TCallOutcome DeletedNil = CallRoutine("TLevel_Children.DeleteO", {List, int64_t{0}, int64_t{1}});
  EXPECT_EQ(TScriptHostCell(DeletedNil.Result.Get(), -1).Integer(), 0);
  // GroupB is alive and in the same tree, but not in this list.
  const int64_t Absent = HandleOf(GroupB);
  // Each pair is a routine and its argument. Covered are the first child moved up and the last
  // moved down, by index and by object, indexes outside 0 to 3, a node of another list, and nil.
  const std::vector<std::pair<const char*, int64_t>> Moves{
      {"TLevel_Children.MoveOnUpI", 0},          {"TLevel_Children.MoveOnDownI", 3},
      {"TLevel_Children.MoveOnUpI", -1},         {"TLevel_Children.MoveOnDownI", 4},
      {"TLevel_Children.MoveOnUpO", Absent},     {"TLevel_Children.MoveOnDownO", Absent},
      {"TLevel_Children.MoveOnUpO", 0},          {"TLevel_Children.MoveOnDownO", 0},
      {"TLevel_Children.MoveOnUpO", HandleOf(Obj)}, {"TLevel_Children.MoveOnDownO", HandleOf(N2)}};
  for (const auto& [Routine, Argument] : Moves) {
    EXPECT_FALSE(CallRoutine(Routine, {List, Argument}).Error) << Routine;
    // Checked after each call and not once at the end, since an up and a down that were both wrong
    // could cancel out.
    EXPECT_EQ(GroupA->Children.Items(), Before) << Routine << " " << Argument;
  }
  // The handler was not called either, so code that listens to the list isn't troubled by a move
  // that didn't happen.
  EXPECT_EQ(Changes, 0);
}

TEST_F(SceneUnits, FreeItTwoFreesNothing) {
  const int64_t List = HandleOf(&GroupA->Children);
  // The 2 is the byte for FreeIt. The delete goes ahead and returns True, but the byte counts as
  // False, so the node is only taken off the list.
  const TCallOutcome Deleted = CallRoutine("TLevel_Children.DeleteO", {List, HandleOf(N1), int64_t{2}});
  EXPECT_EQ(TScriptHostCell(Deleted.Result.Get(), -1).Integer(), 1);
  EXPECT_EQ(GroupA->Children.IndexOf(N1), -1);
  EXPECT_FALSE(N1->Freed());
  // A node taken out without freeing still names GroupA as its parent, though the list no longer
  // has it.
  EXPECT_EQ(N1->Parent(), GroupA);
  EXPECT_EQ(Changes, 1);
  // Clear reads the byte in the same way: the list is emptied, yet N2 lives on.
  ASSERT_FALSE(CallRoutine("TLevel_Children.Clear", {List, int64_t{2}}).Error);
  EXPECT_EQ(GroupA->Children.Count(), 0);
  EXPECT_FALSE(N2->Freed());
  // Nothing was waiting to be destroyed, which confirms for all the removed nodes what was checked
  // above for N1 and N2.
  EXPECT_EQ(FlushFreedNodes(), 0u);
}

TEST_F(SceneUnits, DoRenderWithoutAContextDoesNothing) {
  RecordingScriptTarget Target;
  // Records the scripts a render would run, so that their absence can be checked below.
  SetScriptEventTarget(&Target);
  Cube->BeforeRenderScript = "Before";
  Cube->AfterRenderScript = "After";
  // Switches the cube's outline on as well, so the call passes through with everything it might
  // draw asked for.
  Cube->BoundsVisible = 1;
  EXPECT_FALSE(CallRoutine("TLevel_Cube.DoRender", {HandleOf(Cube), 0.5f, 1.0f}).Error);
  EXPECT_FALSE(CallRoutine("TLevel_Cube.DrawBoundingBox", {HandleOf(Cube)}).Error);
  // Target is local to the test, so the global pointer to it is cleared before it goes out of
  // scope.
  SetScriptEventTarget(nullptr);
  // Without a context the routine ends before its scripts, too: no script sees a render that can't
  // take place.
  EXPECT_TRUE(Target.calls.empty());
}

TEST_F(SceneUnits, TheSixtyFifthListIsRefused) {
  // N1 is in its parent's list; 63 more fill its lists.
  std::vector<std::unique_ptr<TLevel_ObjectList>> Lists;
  // Makes one list more than will fit, because N1 already uses one place for its parent's list.
  for (size_t Index = 0; Index < kMaxListsPerNode; ++Index) {
    Lists.push_back(std::make_unique<TLevel_ObjectList>());
  }
  // With a limit of 64, indexes 0 to 62 are the 63 lists that still fit and Add returns True; at
  // index 63 the sum 63 + 1 is no longer below 64, so False is expected.
  for (size_t Index = 0; Index < Lists.size(); ++Index) {
    const TCallOutcome Added =
        CallRoutine("TLevel_Children.Add", {HandleOf(Lists[Index].get()), HandleOf(N1)});
    EXPECT_EQ(TScriptHostCell(Added.Result.Get(), -1).Integer(),
              Index + 1 < kMaxListsPerNode ? 1 : 0)
        << Index;
  }
  // The refused list must not hold N1 halfway: it has no entry at all, while the first list still
  // has N1 at index 0.
  EXPECT_EQ(Lists.back()->IndexOf(N1), -1);
  EXPECT_EQ(Lists.back()->Count(), 0);
  EXPECT_EQ(Lists.front()->IndexOf(N1), 0);
  // Takes N1 out of the lists before they are destroyed. False keeps the node alive, because the
  // fixture's tree still owns it.
  for (auto& List : Lists) List->Clear(false);
}

}  // namespace
}  // namespace qorvex::test
