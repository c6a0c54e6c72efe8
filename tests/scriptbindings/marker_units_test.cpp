// The units "Qor_Level_Light" and "Qor_Level_SoundErmitter" over a room built in code: the
// look-ups in the room's groups, every getter and setter, the emitter's operations against a
// recording sound link, and the failures (each ends the call and leaves the room as it was).
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "level/cube.h"
#include "level/level_room.h"
#include "level/light.h"
#include "level/sound_ermitter.h"
#include "scriptbindings/level_binding_units.h"
#include "support/binding_harness.h"
#include "support/recording_sound_link.h"
#include "scene_script_unit.h"

namespace qorvex::test {
namespace {

// Every field of a light or emitter, printed, by field name.
using TFields = std::map<std::string, std::string>;

// Seventeen significant digits tell any two different doubles apart, so comparing texts is as
// strict as comparing values: 0.1f prints as 0.10000000149011612 and 0.1 as 0.10000000000000001.
// The longest finite result, such as -1.7976931348623157e+308, takes 24 characters and fits the
// buffer.
std::string Printed(double Value) {
  char Text[32];
  std::snprintf(Text, sizeof Text, "%.17g", Value);
  return Text;
}
// The parts are joined by single spaces, so a change in one component changes the text of the
// whole field.
std::string Printed(const TVec3d& V) { return Printed(V.x) + " " + Printed(V.y) + " " + Printed(V.z); }
std::string Printed(const TVec4d& V) {
  return Printed(V.x) + " " + Printed(V.y) + " " + Printed(V.z) + " " + Printed(V.w);
}

// The keys must match the Field names in the TRoundTrip rows. A light field left out of this map
// could change without any comparison here noticing, so a new field needs an entry.
TFields FieldsOf(const TLevel_Light& L) {
  return {{"Name", L.Name},
          {"Position", Printed(L.Position)},
          {"Direction", Printed(L.Direction)},
          {"MarkerID", Printed(L.MarkerID)},
          {"AmbientColor", Printed(L.AmbientColor)},
          {"DiffuseColor", Printed(L.DiffuseColor)},
          {"SpecularColor", Printed(L.SpecularColor)},
          {"ConstantAttitution", Printed(L.ConstantAttitution)},
          {"LinearAttitution", Printed(L.LinearAttitution)},
          {"ExponentAttitution", Printed(L.ExponentAttitution)},
          {"AnglePowerFactor", Printed(L.AnglePowerFactor)},
          {"DistanceFactor", Printed(L.DistanceFactor)},
          {"Shining", Printed(L.Shining)},
          {"LightType", Printed(L.LightType)},
          {"SpotlightExponent", Printed(L.SpotlightExponent)},
          {"SpotLightCutOff", Printed(L.SpotLightCutOff)},
          {"MaxDistance", Printed(L.MaxDistance)}};
}

// Numbers and flags go through Printed, while the name and the two script names are stored as they
// are. PlaybackState is included, so a setter that started or stopped playback would show up as a
// difference.
TFields FieldsOf(const TLevel_SoundErmitter& E) {
  return {{"Name", E.Name},
          {"Position", Printed(E.Position)},
          {"Direction", Printed(E.Direction)},
          {"Volume", Printed(E.Volume)},
          {"MinDistance", Printed(E.MinDistance)},
          {"MaxDistance", Printed(E.MaxDistance)},
          {"IsStream", Printed(E.IsStream)},
          {"DoLoop", Printed(E.DoLoop)},
          {"Use3D", Printed(E.Use3D)},
          {"Priority", Printed(E.Priority)},
          {"PlaybackState", Printed(E.PlaybackState)},
          {"BeforeExecScript", E.BeforeExecScript},
          {"AfterExecScript", E.AfterExecScript}};
}

// Room: Geometry (Cube), Lights (L1 with the light Nested, L2, the marker L3), Positions (E1
// with the emitter NestedE, E2, the marker P1). Bare: a room whose tree gave no groups.
class MarkerUnits : public testing::Test {
 public:
  // The order of creation fixes the indices that the look-up table expects: L1, L2 and L3 are 0, 1
  // and 2 among the lights, and E1, E2 and P1 are 0, 1 and 2 among the positions. Nested and
  // NestedE are children of L1 and E1, so they take no index in the group.
  MarkerUnits() {
    Cube = TLevel_RootObject::Create<TLevel_Cube>(*Room.Geometry);
    Cube->Name = "Cube";
    L1 = Add<TLevel_Light>(*Room.Lights, "L1");
    Add<TLevel_Light>(*L1, "Nested");
    L2 = Add<TLevel_Light>(*Room.Lights, "L2");
    L3 = Add<TLevel_PositionMarker>(*Room.Lights, "L3");
    E1 = Add<TLevel_SoundErmitter>(*Room.Positions, "E1");
    Add<TLevel_SoundErmitter>(*E1, "NestedE");
    E2 = Add<TLevel_SoundErmitter>(*Room.Positions, "E2");
    P1 = Add<TLevel_PositionMarker>(*Room.Positions, "P1");
    // Emptying the root and flushing the freed nodes first means that DetectGroups looks through a
    // tree with no children and finds no group for Bare.
    Bare.Root->Children.Clear(true);
    FlushFreedNodes();
    Bare.DetectGroups();
    // Scripts reach these objects by the names given here. The table stores plain addresses of the
    // fixture's own rooms and groups, so its entries must go before those objects do.
    SceneObjects() = {{"Room", &Room},
                      {"Bare", &Bare},
                      {"Lights", Room.Lights.Get()},
                      {"Positions", Room.Positions.Get()}};
    // The log is shared between tests, so entries left by an earlier test would break the exact
    // comparisons.
    SceneLog().clear();
  }
  // A destructor's body runs before the members are destroyed. The table is therefore emptied, and
  // nodes still waiting to be deleted are flushed, while both rooms and Link exist.
  ~MarkerUnits() override {
    SceneObjects().clear();
    FlushFreedNodes();
  }

  // Creates the node under Parent and then names it. The returned pointer is for looking at the
  // node; no test deletes it directly, and it dangles once the node has been freed and flushed.
  template <class T>
  static T* Add(TLevel_RootObject& Parent, const char* Name) {
    T* Made = TLevel_RootObject::Create<T>(Parent);
    Made->Name = Name;
    return Made;
  }

  // Runs Body in "unit Main" with both units, R the room and B the bare room. False when it
  // did not compile.
  bool RunMain(const std::string& Vars, const std::string& Body) {
    // A test may call RunMain more than once. Clearing the reports keeps an error of the previous
    // run from being read as this run's error.
    Harness.Reports.clear();
    // Vars continues the var section already opened for R and B, so it must hold complete
    // declarations ending in a semicolon, such as "N: TLevel_Light;". Body follows the two room
    // assignments, so it may use R and B at once or assign them anew.
    return Harness.Run(
        "unit Main;\r\nuses Qor_Level_Root, Qor_Level, Qor_Level_Light, Qor_Level_SoundErmitter, "
        "Test_Scene;\r\nvar R, B: TQor_Level_Room; " + Vars +
        "\r\nbegin\r\n R := Test_Scene_Room('Room');\r\n B := Test_Scene_Room('Bare');\r\n" + Body +
        "\r\nend.\r\n");
  }

  // The fixture as the failure tests compare it: every light and emitter field, the tree.
  std::vector<TFields> Snapshot() const {
    // The four nodes are read through the fixture's pointers, not looked up in the tree. A node
    // that a script has freed can still be read here, but just until FlushFreedNodes deletes it.
    std::vector<TFields> All{FieldsOf(*L1), FieldsOf(*L2), FieldsOf(*E1), FieldsOf(*E2)};
    TFields Tree;
    // All three groups are dereferenced, so a snapshot can't be taken once a script has freed one
    // of them.
    for (const TLevel_RootObject* Group : {Room.Lights.Get(), Room.Positions.Get(), Room.Geometry.Get()}) {
      for (int Index = 0; Index < Group->Children.Count(); ++Index) {
        // Joins the names of the direct children in order, giving "L1;L2;L3;" for the lights. A
        // removed, added or reordered child changes the text; the nested nodes are not listed.
        Tree[Group->Name] += Group->Children.ItemI(Index)->Name + ";";
      }
    }
    // The tree must stay the last entry, because the script failure tests replace back() when they
    // allow for a freed node.
    All.push_back(Tree);
    return All;
  }

  TBindingHarness Harness{{&SceneBindingUnit()}};
  // The sound engine's link outlives the level's emitters.
  TRecordingSoundLink Link;
  // Members are destroyed in reverse order of declaration. Both rooms stand below Link so that
  // their emitters are gone before it; moving them above would reverse that.
  TLevelRoom Room;
  TLevelRoom Bare;
  TLevel_Cube* Cube = nullptr;
  // These pointers don't own their nodes, which live in Room's tree.
  TLevel_Light* L1 = nullptr;
  TLevel_Light* L2 = nullptr;
  TLevel_PositionMarker* L3 = nullptr;
  TLevel_SoundErmitter* E1 = nullptr;
  TLevel_SoundErmitter* E2 = nullptr;
  TLevel_PositionMarker* P1 = nullptr;
};

// Both units come from script data; a plain marker keeps the root object's class.
TEST(MarkerUnitDeclarations, ClassesDeriveFromTheRootObject) {
  EXPECT_FALSE(LevelLightBindingUnit().RegistersSource());
  EXPECT_FALSE(LevelSoundErmitterBindingUnit().RegistersSource());
  // The descriptors are compared by address, so the parent must be the very object that the root
  // class returns, not an equal copy.
  EXPECT_EQ(TLevel_Light::StaticScriptClass().Parent, &TLevel_RootObject::StaticScriptClass());
  EXPECT_EQ(TLevel_SoundErmitter::StaticScriptClass().Parent,
            &TLevel_RootObject::StaticScriptClass());
  // The marker's own descriptor is the root's, which is why the light and emitter routines can
  // tell a marker from the nodes they accept.
  const TLevel_PositionMarker Marker;
  EXPECT_EQ(&Marker.ScriptClass(), &TLevel_RootObject::StaticScriptClass());
}

// ---- look-ups ----

struct TLookUp {
  const char* Name;
  const char* Call;
  const char* Found;  // the node's name; "nil" for none
};

// Joining the room fixture with the parameter interface gives each table row a newly built room,
// so rows can't affect one another.
class MarkerLookUps : public MarkerUnits, public testing::WithParamInterface<TLookUp> {};

TEST_P(MarkerLookUps, GiveTheGroupsDirectChild) {
  const TLookUp& Case = GetParam();
  // N is declared as the root class, so one script body can hold a light, an emitter or a plain
  // marker. The result is reported by name, or as nil, through the scene log.
  ASSERT_TRUE(RunMain("N: TLevel_RootObject;",
                      std::string(" N := ") + Case.Call +
                          ";\r\n if N = nil then Test_Scene_Log('nil') else Test_Scene_Log(N.GetName);"))
      << testing::PrintToString(Harness.CompileMessages());
  EXPECT_EQ(Harness.RunTimeError(), "");
  // The log must hold exactly one entry, which also shows that the script reached its last
  // statement.
  EXPECT_EQ(SceneLog(), std::vector<std::string>{Case.Found});
}

// Each group has three direct children, so index 2 is the last valid one, and -1 and 3 lie just
// outside. A miss gives nil without a run-time error, and so does a room with no groups. The
// generator uses Name as the test's suffix, so names must be unique within the table and made of
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Table, MarkerLookUps,
    testing::Values(
        TLookUp{"LightByName", "Qor_Level_Light_GetLightN(R, 'L2')", "L2"},
        TLookUp{"LightNameKeepsCase", "Qor_Level_Light_GetLightN(R, 'l2')", "nil"},
        TLookUp{"NestedLightIsNotFound", "Qor_Level_Light_GetLightN(R, 'Nested')", "nil"},
        TLookUp{"MarkerAmongLightsByName", "Qor_Level_Light_GetLightN(R, 'L3')", "L3"},
        TLookUp{"LightByIndex", "Qor_Level_Light_GetLightI(R, 1)", "L2"},
        TLookUp{"MarkerAmongLightsByIndex", "Qor_Level_Light_GetLightI(R, 2)", "L3"},
        TLookUp{"LightIndexMinusOne", "Qor_Level_Light_GetLightI(R, -1)", "nil"},
        TLookUp{"LightIndexCount", "Qor_Level_Light_GetLightI(R, 3)", "nil"},
        TLookUp{"LightOfBareRoom", "Qor_Level_Light_GetLightN(B, 'L1')", "nil"},
        TLookUp{"LightIndexOfBareRoom", "Qor_Level_Light_GetLightI(B, 0)", "nil"},
        TLookUp{"ErmitterByName", "Qor_Level_SoundErmitter_GetErmitterN(R, 'E2')", "E2"},
        TLookUp{"ErmitterNameKeepsCase", "Qor_Level_SoundErmitter_GetErmitterN(R, 'e2')", "nil"},
        TLookUp{"NestedErmitterIsNotFound", "Qor_Level_SoundErmitter_GetErmitterN(R, 'NestedE')",
                "nil"},
        TLookUp{"MarkerAmongPositionsByName", "Qor_Level_SoundErmitter_GetErmitterN(R, 'P1')", "P1"},
        TLookUp{"ErmitterByIndex", "Qor_Level_SoundErmitter_GetErmitterI(R, 0)", "E1"},
        TLookUp{"MarkerAmongPositionsByIndex", "Qor_Level_SoundErmitter_GetErmitterI(R, 2)", "P1"},
        TLookUp{"ErmitterIndexMinusOne", "Qor_Level_SoundErmitter_GetErmitterI(R, -1)", "nil"},
        TLookUp{"ErmitterIndexCount", "Qor_Level_SoundErmitter_GetErmitterI(R, 3)", "nil"},
        TLookUp{"ErmitterOfBareRoom", "Qor_Level_SoundErmitter_GetErmitterN(B, 'E1')", "nil"},
        TLookUp{"ErmitterIndexOfBareRoom", "Qor_Level_SoundErmitter_GetErmitterI(B, 0)", "nil"}),
    [](const auto& Info) { return std::string(Info.param.Name); });

// A marker found among the lights or positions is handed out as itself: the node routines work
// on it, the light and emitter routines end the run.
TEST_F(MarkerUnits, AMarkerFoundByALookUpFailsTheClassRoutines) {
  // Each pair holds a script body and the routine that its error must name. Both bodies call
  // GetName first, to show that the marker itself is usable before the class routine refuses it.
  const std::vector<std::pair<std::string, std::string>> Cases{
      {" N := Qor_Level_Light_GetLightN(R, 'L3');\r\n Test_Scene_Log(N.GetName);\r\n"
       " if N.GetShining then Test_Scene_Log('shines');",
       "TLevel_Light.GetShining"},
      {" E := Qor_Level_SoundErmitter_GetErmitterI(R, 2);\r\n Test_Scene_Log(E.GetName);\r\n"
       " E.Play;",
       "TLevel_SoundErmitter.Play"}};
  for (const auto& [Body, Routine] : Cases) {
    // The fixture clears the log once per test, but this loop runs two scripts in one test.
    SceneLog().clear();
    ASSERT_TRUE(RunMain("N: TLevel_Light; E: TLevel_SoundErmitter;", Body))
        << testing::PrintToString(Harness.CompileMessages());
    // The single entry is the marker's name. In the first case, a GetShining that returned True
    // would have added "shines".
    EXPECT_EQ(SceneLog().size(), 1u);
    EXPECT_NE(Harness.RunTimeError().find(Routine), std::string::npos) << Harness.RunTimeError();
  }
  EXPECT_EQ(L3->Name, "L3");
  EXPECT_EQ(P1->Name, "P1");
}

// A script frees the room's "Lights" group: the look-ups then give nil.
TEST_F(MarkerUnits, LookUpsInAGroupAScriptFreedGiveNil) {
  // The group is removed through its parent's child list and is not flushed yet while the look-ups
  // run, so they must already give nil for a group that is merely marked as freed. The emitter
  // look-up at the end shows that the other group still works.
  ASSERT_TRUE(RunMain("G: TLevel_RootObject;",
                      " G := Test_Scene_Node('Lights');\r\n"
                      " G.GetParent.GetChildren.DeleteO(G, True);\r\n"
                      " if Qor_Level_Light_GetLightN(R, 'L1') = nil then Test_Scene_Log('nil');\r\n"
                      " if Qor_Level_Light_GetLightI(R, 0) = nil then Test_Scene_Log('nil');\r\n"
                      " G := Qor_Level_SoundErmitter_GetErmitterN(R, 'E1');\r\n"
                      " Test_Scene_Log(G.GetName);"))
      << testing::PrintToString(Harness.CompileMessages());
  EXPECT_EQ(Harness.RunTimeError(), "");
  EXPECT_EQ(SceneLog(), (std::vector<std::string>{"nil", "nil", "E1"}));
  // The table still holds the address of the freed group, so it is emptied before the flush
  // deletes that node.
  SceneObjects().clear();
  FlushFreedNodes();
  // After the flush the room's own reference reads as null, and the direct call below repeats the
  // look-up in that state.
  EXPECT_EQ(Room.Lights.Get(), nullptr);
  const TCallOutcome Found =
      CallRoutine("Qor_Level_Light_GetLightI", {int64_t{Room.ScriptHandle()}, int64_t{0}});
  EXPECT_FALSE(Found.Error);
  // Handle 0 is how nil looks from the host side, so the call succeeded and found no light.
  EXPECT_EQ(TScriptHostCell(Found.Result.Get(), -1).Handle(), 0u);
}

// ---- getters and setters ----

struct TRoundTrip {
  const char* Name;
  // Setter calls on a new light or emitter (Self added), in order.
  std::vector<std::pair<const char*, std::vector<TCallValue>>> Sets;
  // The text before the dot also chooses the target: "TLevel_Light." makes the test build a light,
  // and any other prefix makes it build an emitter.
  const char* Getter;
  std::vector<TCallValue> Expected;  // the var singles, or the result
  const char* Field;  // the only field that may change
};

// What Getter gives on Self: its var singles, or its result.
std::vector<std::string> ReadBack(const char* Getter, int64_t Self) {
  // The signature decides how the call is built and how its answer is read, so one helper serves
  // every getter. The row is dereferenced at once, so Getter must name an existing routine.
  const TScriptRowSignature& Signature = *FindBindingRow(Getter)->Signature;
  std::vector<TCallValue> Values{Self};
  // Params doesn't count Self, which is already in the list. GetDiffuseColor thus gets Self and
  // four zeros, which the call replaces with the colour's parts.
  for (size_t Index = 0; Index < Signature.Params.size(); ++Index) Values.emplace_back(0.0f);
  const TCallOutcome Got = CallRoutine(Getter, Values);
  // The streamed text is evaluated just when the check fails, so an empty Error is not
  // dereferenced.
  EXPECT_FALSE(Got.Error) << *Got.Error;
  std::vector<std::string> Read;
  const auto Cell = [&](const TQorScript_ValueRef& Ref, TScriptKind Kind) {
    const TScriptHostCell Value(Ref.Get(), -1);
    // Singles are narrowed to float before printing, so their text matches that of the float
    // literals in the tables. Kinds other than singles and strings are read as integers, which
    // covers the flags and bytes.
    Read.push_back(Kind == TScriptKind::Single    ? Printed(static_cast<float>(Value.Float()))
                   : Kind == TScriptKind::String ? Value.String()
                                                 : std::to_string(Value.Integer()));
  };
  // A getter with a result gives one value. One without a result has filled its var parameters,
  // and reading starts at 1 because argument 0 is Self.
  if (Signature.Result.Kind != TScriptKind::None) {
    Cell(Got.Result, Signature.Result.Kind);
  } else {
    for (size_t Index = 1; Index < Got.Args.size(); ++Index) Cell(Got.Args[Index], TScriptKind::Single);
  }
  return Read;
}

// Writes expected values in the same form as ReadBack, so the two lists can be compared as text. A
// float 1.0f becomes "1", and an integer 200 becomes "200".
std::vector<std::string> PrintedValues(const std::vector<TCallValue>& Values) {
  std::vector<std::string> Text;
  for (const TCallValue& Value : Values) {
    if (const auto* Single = std::get_if<float>(&Value)) {
      Text.push_back(Printed(*Single));
    } else if (const auto* Number = std::get_if<int64_t>(&Value)) {
      Text.push_back(std::to_string(*Number));
    } else {
      Text.push_back(std::get<std::string>(Value));
    }
  }
  return Text;
}

// A new light or emitter is built for every row, next to the fixture's own nodes, which stay
// unused here.
class MarkerRoundTrips : public MarkerUnits, public testing::WithParamInterface<TRoundTrip> {};

TEST_P(MarkerRoundTrips, GetterGivesWhatTheSetterStoredAndNothingElseChanges) {
  const TRoundTrip& Case = GetParam();
  const bool IsLight = std::string(Case.Getter).starts_with("TLevel_Light.");
  TLevel_RootObject* Target = nullptr;
  if (IsLight) {
    Target = Add<TLevel_Light>(*Room.Lights, "New");
  } else {
    auto* Ermitter = Add<TLevel_SoundErmitter>(*Room.Positions, "New");
    // This gives the row AfterExecScriptLeavesBefore a value to find again: it sets the other
    // script name and then expects "Map.Before" here.
    Ermitter->BeforeExecScript = "Map.Before";
    Target = Ermitter;
  }
  const auto Fields = [&] {
    // The casts hold because IsLight also chose the class that was created above.
    return IsLight ? FieldsOf(*static_cast<TLevel_Light*>(Target))
                   : FieldsOf(*static_cast<TLevel_SoundErmitter*>(Target));
  };
  // Taken after BeforeExecScript is filled in, so that the preparation doesn't count as a change
  // made by a setter.
  const TFields Before = Fields();
  const int64_t Self = Target->ScriptHandle();
  for (const auto& [Setter, Args] : Case.Sets) {
    std::vector<TCallValue> Values{Self};
    Values.insert(Values.end(), Args.begin(), Args.end());
    const TCallOutcome Set = CallRoutine(Setter, Values);
    ASSERT_FALSE(Set.Error) << *Set.Error;
  }
  // This proves that the value arrived; the comparison below proves that it went nowhere else.
  EXPECT_EQ(ReadBack(Case.Getter, Self), PrintedValues(Case.Expected));
  TFields After = Fields();
  // The one field that may differ is put back to its old text, and then the complete maps must
  // match. A Field name missing from the map makes at() throw, so a misspelt row fails instead of
  // passing unnoticed.
  After[Case.Field] = Before.at(Case.Field);
  EXPECT_EQ(After, Before);
}

using V = std::vector<TCallValue>;
// Flags travel as integers, and 1 is the value that counts as True.
constexpr int64_t kTrue = 1;
// A flag given as 2 must be stored as False, which the rows ending in FromTheByteTwo expect.
constexpr int64_t kByteTwo = 2;

// Light type 300 doesn't fit a byte, and 300 - 256 = 44 is what comes back. ShiningFromTheByteOne
// stores 0 first, so its final 1 must come from the second call whatever the light started with.
// Negative distances, factors and colour parts are expected back unchanged, since the setters
// don't clamp them.
INSTANTIATE_TEST_SUITE_P(
    Light, MarkerRoundTrips,
    testing::Values(
        TRoundTrip{"AmbientColor", {{"TLevel_Light.SetAmbientColor", V{0.1f, 0.2f, 0.3f, 0.4f}}},
                   "TLevel_Light.GetAmbientColor", V{0.1f, 0.2f, 0.3f, 0.4f}, "AmbientColor"},
        TRoundTrip{"DiffuseColor", {{"TLevel_Light.SetDiffuseColor", V{0.1f, 0.2f, 0.3f, 0.4f}}},
                   "TLevel_Light.GetDiffuseColor", V{0.1f, 0.2f, 0.3f, 0.4f}, "DiffuseColor"},
        TRoundTrip{"SpecularColor", {{"TLevel_Light.SetSpecularColor", V{1.0f, 0.5f, 0.25f, -1.0f}}},
                   "TLevel_Light.GetSpecularColor", V{1.0f, 0.5f, 0.25f, -1.0f}, "SpecularColor"},
        TRoundTrip{"Position", {{"TLevel_Light.SetPosition", V{1.5f, -2.0f, 3.1f}}},
                   "TLevel_Light.GetPosition", V{1.5f, -2.0f, 3.1f}, "Position"},
        TRoundTrip{"Direction", {{"TLevel_Light.SetDirection", V{0.0f, -1.0f, 0.5f}}},
                   "TLevel_Light.GetDirection", V{0.0f, -1.0f, 0.5f}, "Direction"},
        TRoundTrip{"ConstantAttitution", {{"TLevel_Light.SetConstantAttitution", V{-0.25f}}},
                   "TLevel_Light.GetConstantAttitution", V{-0.25f}, "ConstantAttitution"},
        TRoundTrip{"LinearAttitution", {{"TLevel_Light.SetLinearAttitution", V{0.7f}}},
                   "TLevel_Light.GetLinearAttitution", V{0.7f}, "LinearAttitution"},
        TRoundTrip{"ExponentAttitution", {{"TLevel_Light.SetExponentAttitution", V{0.125f}}},
                   "TLevel_Light.GetExponentAttitution", V{0.125f}, "ExponentAttitution"},
        TRoundTrip{"AnglePowerFactor", {{"TLevel_Light.SetAnglePowerFactor", V{2.5f}}},
                   "TLevel_Light.GetAnglePowerFactor", V{2.5f}, "AnglePowerFactor"},
        TRoundTrip{"DistanceFactor", {{"TLevel_Light.SetDistanceFactor", V{-3.0f}}},
                   "TLevel_Light.GetDistanceFactor", V{-3.0f}, "DistanceFactor"},
        TRoundTrip{"ShiningFromTheByteTwo", {{"TLevel_Light.SetShining", V{kByteTwo}}},
                   "TLevel_Light.GetShining", V{int64_t{0}}, "Shining"},
        TRoundTrip{"ShiningFromTheByteOne",
                   {{"TLevel_Light.SetShining", V{int64_t{0}}}, {"TLevel_Light.SetShining", V{kTrue}}},
                   "TLevel_Light.GetShining", V{kTrue}, "Shining"},
        TRoundTrip{"LightTypeKeepsTheLowByte", {{"TLevel_Light.SetLightType", V{int64_t{300}}}},
                   "TLevel_Light.GetLightType", V{int64_t{44}}, "LightType"},
        TRoundTrip{"SpotlightExponent", {{"TLevel_Light.SetSpotlightExponent", V{12.0f}}},
                   "TLevel_Light.GetSpotlightExponent", V{12.0f}, "SpotlightExponent"},
        TRoundTrip{"SpotLightCutOff", {{"TLevel_Light.SetSpotLightCutOff", V{30.5f}}},
                   "TLevel_Light.GetSpotLightCutOff", V{30.5f}, "SpotLightCutOff"},
        TRoundTrip{"MaxDistance", {{"TLevel_Light.SetMaxDistance", V{-250.5f}}},
                   "TLevel_Light.GetMaxDistance", V{-250.5f}, "MaxDistance"}),
    [](const auto& Info) { return std::string(Info.param.Name); });

// Priority uses -70000, which lies below the 16-bit minimum of -32768, so a narrowed or unsigned
// value would not come back intact. Use3D starts as True on a new emitter, so reading 0 after the
// byte 2 shows that the setter really wrote False.
INSTANTIATE_TEST_SUITE_P(
    Ermitter, MarkerRoundTrips,
    testing::Values(
        TRoundTrip{"Position", {{"TLevel_SoundErmitter.SetPosition", V{4.0f, 0.1f, -8.0f}}},
                   "TLevel_SoundErmitter.GetPosition", V{4.0f, 0.1f, -8.0f}, "Position"},
        TRoundTrip{"Volume", {{"TLevel_SoundErmitter.SetVolume", V{0.3f}}},
                   "TLevel_SoundErmitter.GetVolume", V{0.3f}, "Volume"},
        TRoundTrip{"MinDistance", {{"TLevel_SoundErmitter.SetMinDistance", V{-2.0f}}},
                   "TLevel_SoundErmitter.GetMinDistance", V{-2.0f}, "MinDistance"},
        TRoundTrip{"MaxDistance", {{"TLevel_SoundErmitter.SetMaxDistance", V{50.25f}}},
                   "TLevel_SoundErmitter.GetMaxDistance", V{50.25f}, "MaxDistance"},
        TRoundTrip{"IsStream", {{"TLevel_SoundErmitter.SetIsStream", V{kTrue}}},
                   "TLevel_SoundErmitter.GetIsStream", V{kTrue}, "IsStream"},
        TRoundTrip{"DoLoop", {{"TLevel_SoundErmitter.SetDoLoop", V{kTrue}}},
                   "TLevel_SoundErmitter.GetDoLoop", V{kTrue}, "DoLoop"},
        TRoundTrip{"Use3DFromTheByteTwo", {{"TLevel_SoundErmitter.SetUse3D", V{kByteTwo}}},
                   "TLevel_SoundErmitter.GetUse3D", V{int64_t{0}}, "Use3D"},
        TRoundTrip{"Priority", {{"TLevel_SoundErmitter.SetPriority", V{int64_t{-70000}}}},
                   "TLevel_SoundErmitter.GetPriority", V{int64_t{-70000}}, "Priority"},
        TRoundTrip{"BeforeExecScript",
                   {{"TLevel_SoundErmitter.SetBeforeExecScript", V{std::string("Room.Before")}}},
                   "TLevel_SoundErmitter.GetBeforeExecScript", V{std::string("Room.Before")},
                   "BeforeExecScript"},
        TRoundTrip{"AfterExecScript",
                   {{"TLevel_SoundErmitter.SetAfterExecScript", V{std::string("Room.After")}}},
                   "TLevel_SoundErmitter.GetAfterExecScript", V{std::string("Room.After")},
                   "AfterExecScript"},
        TRoundTrip{"AfterExecScriptLeavesBefore",
                   {{"TLevel_SoundErmitter.SetAfterExecScript", V{std::string("Room.After")}}},
                   "TLevel_SoundErmitter.GetBeforeExecScript", V{std::string("Map.Before")},
                   "AfterExecScript"}),
    [](const auto& Info) { return std::string(Info.param.Name); });

TEST_F(MarkerUnits, NewErmittersReadTheirDefaultsAndDoublesComeBackAsSingles) {
  // E2 is used as the constructor left it, with just its name set.
  const int64_t Ermitter = E2->ScriptHandle();
  EXPECT_EQ(ReadBack("TLevel_SoundErmitter.GetVolume", Ermitter), PrintedValues({1.0f}));
  EXPECT_EQ(ReadBack("TLevel_SoundErmitter.GetMinDistance", Ermitter), PrintedValues({1.0f}));
  EXPECT_EQ(ReadBack("TLevel_SoundErmitter.GetMaxDistance", Ermitter), PrintedValues({1000.0f}));
  EXPECT_EQ(ReadBack("TLevel_SoundErmitter.GetUse3D", Ermitter), PrintedValues({kTrue}));
  EXPECT_EQ(ReadBack("TLevel_SoundErmitter.GetPlaybackState", Ermitter), PrintedValues({int64_t{0}}));
  // The fields are written directly with doubles, past the setters. The getters hand out singles,
  // so 0.1 must come back as 0.1f, which prints differently from the double.
  L1->LinearAttitution = 0.1;
  L1->DiffuseColor = {0.1, 0.2, 0.3, 0.4};
  EXPECT_EQ(ReadBack("TLevel_Light.GetLinearAttitution", L1->ScriptHandle()), PrintedValues({0.1f}));
  EXPECT_EQ(ReadBack("TLevel_Light.GetDiffuseColor", L1->ScriptHandle()),
            PrintedValues({0.1f, 0.2f, 0.3f, 0.4f}));
  // A byte read from a map is handed out as stored.
  L1->LightType = 200;
  // 200 is above 127, so reading the byte as signed would give -56.
  EXPECT_EQ(ReadBack("TLevel_Light.GetLightType", L1->ScriptHandle()), PrintedValues({int64_t{200}}));
}

// A script switches a light and reads it back in one run.
TEST_F(MarkerUnits, AScriptSwitchesALight) {
  // The green and blue parts, 0.5 and 0.25, are exact in binary, so their printed text involves no
  // rounding. They are logged in the else branch, so the expected line also proves that GetShining
  // returned False within the same run.
  ASSERT_TRUE(RunMain("L: TLevel_Light; R1, G1, B1, A1: single;",
                      " L := Qor_Level_Light_GetLightN(R, 'L1');\r\n L.SetShining(False);\r\n"
                      " L.SetDiffuseColor(1.0, 0.5, 0.25, 1.0);\r\n"
                      " L.GetDiffuseColor(R1, G1, B1, A1);\r\n"
                      " if L.GetShining then Test_Scene_Log('on')\r\n"
                      " else Test_Scene_Log(FloatToStr(G1) + ' ' + FloatToStr(B1));"))
      << testing::PrintToString(Harness.CompileMessages());
  EXPECT_EQ(Harness.RunTimeError(), "");
  EXPECT_EQ(SceneLog(), std::vector<std::string>{"0.5 0.25"});
  EXPECT_EQ(L1->Shining, 0);
  // The second component is green, and 0.5 passes from single to double without loss, so an exact
  // comparison is right.
  EXPECT_EQ(L1->DiffuseColor.y, 0.5);
}

// ---- failures ----

// Every method of both units on nil, on a handle kept after its node was freed (before and after
// the flush) and on a cube's handle fails naming itself, and the room stays as it was.
TEST_F(MarkerUnits, EveryMethodFailsOnABadSelfAndChangesNothing) {
  // The nodes to be freed hang under a separate root, so freeing them leaves the room's tree, and
  // with it the snapshot, untouched.
  TLevel_RootObject Spare;
  const int64_t Light = Add<TLevel_Light>(Spare, "Gone")->ScriptHandle();
  const int64_t Ermitter = Add<TLevel_SoundErmitter>(Spare, "Gone")->ScriptHandle();
  // The handles were taken while the nodes lived. From here until the flush, the nodes are freed
  // but not yet deleted.
  Spare.Children.Clear(true);
  const std::vector<TFields> Before = Snapshot();
  const int64_t RoomHandle = Room.ScriptHandle();
  // Round 0 meets the freed nodes before the flush at the end of the loop body, and round 1 meets
  // the same handles after it.
  for (int Round = 0; Round < 2; ++Round) {
    for (const TScriptBindingUnit* Unit : {&LevelLightBindingUnit(), &LevelSoundErmitterBindingUnit()}) {
      // The stale handle belonged to the class that the unit serves, so the call fails because the
      // node is gone and not because its class is wrong.
      const int64_t Stale = Unit == &LevelLightBindingUnit() ? Light : Ermitter;
      for (const TScriptBindingRow& Row : Unit->Rows) {
        // The look-ups take a room instead of Self, so they are left to the test below.
        if (!Row.Signature->IsMethod) continue;
        // The three values are nil, a freed node and a live node of the wrong class.
        for (const int64_t Self : {int64_t{0}, Stale, int64_t{Cube->ScriptHandle()}}) {
          const TCallOutcome Outcome = CallRoutine(Row.Name, ArgumentsFor(Row, Self, RoomHandle, "L1"));
          ASSERT_TRUE(Outcome.Error) << Row.Name << " on " << Self;
          // rfind with position 0 can match just at the start, so the message must begin with the
          // routine's name.
          EXPECT_EQ(Outcome.Error->rfind(Row.Name, 0), 0u) << *Outcome.Error;
        }
      }
    }
    FlushFreedNodes();
  }
  // Setters ran many times with valid arguments and a bad Self, and equal snapshots show that none
  // of them wrote to the room's nodes.
  EXPECT_EQ(Snapshot(), Before);
}

// A stale or missing room fails the look-ups too.
TEST_F(MarkerUnits, LookUpsOnABadRoomFail) {
  // The room is built and destroyed merely to obtain a handle that once belonged to a room.
  auto Gone = std::make_unique<TLevelRoom>();
  const int64_t Stale = Gone->ScriptHandle();
  Gone.reset();
  for (const char* Routine : {"Qor_Level_Light_GetLightI", "Qor_Level_SoundErmitter_GetErmitterI"}) {
    // The cube's handle refers to a live object that isn't a room, so a check for liveness alone
    // would let it through.
    for (const int64_t BadRoom : {int64_t{0}, Stale, int64_t{Cube->ScriptHandle()}}) {
      const TCallOutcome Outcome = CallRoutine(Routine, {BadRoom, int64_t{0}});
      ASSERT_TRUE(Outcome.Error) << Routine;
      EXPECT_EQ(Outcome.Error->rfind(Routine, 0), 0u) << *Outcome.Error;
    }
  }
}

struct TScriptFailure {
  const char* Name;
  // The test appends another statement to Body, so it must end in a semicolon.
  const char* Body;
  const char* Routine;
};

class MarkerScriptFailures : public MarkerUnits, public testing::WithParamInterface<TScriptFailure> {};

TEST_P(MarkerScriptFailures, EndTheRunWithARunTimeError) {
  const TScriptFailure& Case = GetParam();
  const std::vector<TFields> Before = Snapshot();
  ASSERT_TRUE(RunMain("L: TLevel_Light; E: TLevel_SoundErmitter;",
                      std::string(Case.Body) + "\r\n Test_Scene_Log('after');"))
      << testing::PrintToString(Harness.CompileMessages());
  // RunTimeError is the first code 52 report.
  EXPECT_NE(Harness.RunTimeError().find(Case.Routine), std::string::npos) << Harness.RunTimeError();
  // The call appended after Body would have logged "after", so an empty log shows that the run
  // stopped at the failing routine.
  EXPECT_TRUE(SceneLog().empty());
  // Nothing has been flushed since the script ran, so the fields of a freed L2 or E2 can still be
  // read and must be unchanged.
  std::vector<TFields> After = Snapshot();
  // A freed node left its group; its fields stay.
  After.back() = Before.back();
  EXPECT_EQ(After, Before);
}

// In the two freed cases the script variable keeps its old value after DeleteO, and the next call
// through it must fail. FreedLight shortens the lights to "L1;L3;", which is the difference the
// test leaves out. NilRoom reassigns B, which RunMain had set to the bare room.
INSTANTIATE_TEST_SUITE_P(
    Table, MarkerScriptFailures,
    testing::Values(
        TScriptFailure{"NilLight", " L := nil;\r\n L.SetDiffuseColor(1.0, 0.0, 0.0, 1.0);",
                       "TLevel_Light.SetDiffuseColor"},
        TScriptFailure{"NilErmitter", " E := nil;\r\n E.Stop(True);", "TLevel_SoundErmitter.Stop"},
        TScriptFailure{"FreedLight",
                       " L := Qor_Level_Light_GetLightN(R, 'L2');\r\n"
                       " L.GetParent.GetChildren.DeleteO(L, True);\r\n L.SetShining(False);",
                       "TLevel_Light.SetShining"},
        TScriptFailure{"FreedErmitter",
                       " E := Qor_Level_SoundErmitter_GetErmitterN(R, 'E2');\r\n"
                       " E.GetParent.GetChildren.DeleteO(E, True);\r\n E.SetVolume(0.5);",
                       "TLevel_SoundErmitter.SetVolume"},
        TScriptFailure{"NilRoom", " B := nil;\r\n L := Qor_Level_Light_GetLightN(B, 'L1');",
                       "Qor_Level_Light_GetLightN"}),
    [](const auto& Info) { return std::string(Info.param.Name); });

// ---- emitter operations ----

class ErmitterOperations : public MarkerUnits {};

// The script logs the playback state after each step: 2 after Play, 3 while the outro runs after
// Stop(True), and 0 once Stop(False) has cut the outro short. The second Play and Stop(False) skip
// the outro and give 0 directly.
TEST_F(ErmitterOperations, StopWithAndWithoutOutro) {
  Link.AddPackedEntry(E1->MainEntry, "main");
  Link.AddPackedEntry(E1->OutroEntry, "outro");
  TRecordingSoundStream* Stream = Link.Connect(*E1);
  ASSERT_NE(Stream, nullptr);
  ASSERT_TRUE(RunMain("E: TLevel_SoundErmitter;",
                      " E := Qor_Level_SoundErmitter_GetErmitterN(R, 'E1');\r\n E.Play;\r\n"
                      " Test_Scene_Log(IntToStr(E.GetPlaybackState));\r\n E.Stop(True);\r\n"
                      " Test_Scene_Log(IntToStr(E.GetPlaybackState));\r\n E.Stop(False);\r\n"
                      " Test_Scene_Log(IntToStr(E.GetPlaybackState));\r\n E.Play;\r\n E.Stop(False);\r\n"
                      " Test_Scene_Log(IntToStr(E.GetPlaybackState));"))
      << testing::PrintToString(Harness.CompileMessages());
  EXPECT_EQ(Harness.RunTimeError(), "");
  EXPECT_EQ(SceneLog(), (std::vector<std::string>{"2", "3", "0", "0"}));
  // Stop(True) opens and starts the outro without a "Stop" for the main sample. The first "Stop"
  // therefore belongs to the Stop(False) that ends the outro, and the second to the one that ends
  // the replayed main sample.
  EXPECT_EQ(Stream->Calls, (std::vector<std::string>{"Open Entry_0", "Start", "Open Entry_2",
                                                     "Start", "Stop", "Open Entry_0", "Start",
                                                     "Stop"}));
}

TEST_F(ErmitterOperations, PauseAppliesSettingsAndUpdateFollowThePosition) {
  Link.AddPackedEntry(E1->MainEntry, "main");
  TRecordingSoundStream* Stream = Link.Connect(*E1);
  ASSERT_NE(Stream, nullptr);
  // The routines are called directly instead of from a script, so the stream can be inspected
  // between two steps.
  const int64_t Self = E1->ScriptHandle();
  ASSERT_FALSE(CallRoutine("TLevel_SoundErmitter.Play", {Self}).Error);
  ASSERT_FALSE(CallRoutine("TLevel_SoundErmitter.Pause", {Self, kByteTwo}).Error);
  EXPECT_FALSE(Stream->Paused);  // only the byte 1 is True
  ASSERT_FALSE(CallRoutine("TLevel_SoundErmitter.Pause", {Self, kTrue}).Error);
  EXPECT_TRUE(Stream->Paused);
  ASSERT_FALSE(CallRoutine("TLevel_SoundErmitter.SetPosition", {Self, 1.0f, 2.0f, 3.0f}).Error);
  ASSERT_FALSE(CallRoutine("TLevel_SoundErmitter.Update", {Self}).Error);
  // The new position is looked for after Update, which passes it to the stream's voice.
  EXPECT_EQ(Stream->VoicePosition.z, 3.0);
  ASSERT_FALSE(CallRoutine("TLevel_SoundErmitter.SetVolume", {Self, 0.5f}).Error);
  // SetVolume changed the emitter's field, but the stream keeps the factor 1 until ApplySettings
  // passes on 0.5.
  EXPECT_EQ(Stream->VolumeFactor, 1.0f);
  ASSERT_FALSE(CallRoutine("TLevel_SoundErmitter.ApplySettings", {Self}).Error);
  EXPECT_EQ(Stream->VolumeFactor, 0.5f);
}

// The emitters of a level that is loaded but not activated have no sound engine yet.
TEST_F(ErmitterOperations, PlayBeforeActivationDoesNothing) {
  // The emitter has a sample but was not connected to Link, so the missing connection, and not a
  // missing sample, is what keeps Play silent.
  Link.AddPackedEntry(E2->MainEntry, "main");
  ASSERT_TRUE(RunMain("E: TLevel_SoundErmitter;",
                      " E := Qor_Level_SoundErmitter_GetErmitterN(R, 'E2');\r\n E.Play;\r\n"
                      " E.Update;\r\n Test_Scene_Log(IntToStr(E.GetPlaybackState));"))
      << testing::PrintToString(Harness.CompileMessages());
  EXPECT_EQ(Harness.RunTimeError(), "");
  EXPECT_EQ(SceneLog(), std::vector<std::string>{"0"});
  // Play must not create a stream by itself, and Update must cope with an emitter that has none.
  EXPECT_TRUE(Link.Streams.empty());
  EXPECT_EQ(E2->Stream, nullptr);
}

// Update finds the end of a sample and fires AfterExecScript, which frees the emitter through
// its parent's child list.
TEST_F(ErmitterOperations, UpdateWhoseScriptFreesTheErmitter) {
  Link.AddPackedEntry(E1->MainEntry, "main");
  TRecordingSoundStream* Stream = Link.Connect(*E1);
  ASSERT_NE(Stream, nullptr);
  E1->AfterExecScript = "Units.FreeE1";
  // The unit looks the emitter up again and tests it for nil, because its body runs twice during
  // the one Update and finds no emitter the second time.
  Harness.AddLevelUnit(
      "FreeE1",
      "unit FreeE1;\r\nuses Qor_Level_Root, Qor_Level, Qor_Level_SoundErmitter, "
      "Test_Scene;\r\nvar E: TLevel_SoundErmitter;\r\nbegin\r\n"
      " E := Qor_Level_SoundErmitter_GetErmitterN(Test_Scene_Room('Room'), 'E1');\r\n"
      " if E <> nil then E.GetParent.GetChildren.DeleteO(E, True);\r\n Test_Scene_Log('freed');\r\n"
      "end.\r\n");
  E1->Play();
  Stream->End();  // a sample: only Update finds its end
  // The sample has ended, yet the emitter still counts as playing, so the coming Update is what
  // discovers the end.
  ASSERT_EQ(E1->PlaybackState, 2);
  ASSERT_TRUE(RunMain("E: TLevel_SoundErmitter;",
                      " E := Qor_Level_SoundErmitter_GetErmitterN(R, 'E1');\r\n E.Update;\r\n"
                      " Test_Scene_Log('after');\r\n"
                      " if Qor_Level_SoundErmitter_GetErmitterN(R, 'E1') = nil then "
                      "Test_Scene_Log('gone');"))
      << testing::PrintToString(Harness.CompileMessages());
  // The emitter is freed while its own Update is still running, and the call must nevertheless
  // return to the script without an error.
  EXPECT_EQ(Harness.RunTimeError(), "");
  // Both "freed" entries come before "after", so the end script had finished by the time Update
  // returned. The new look-up then gives nil, although the node is not flushed yet.
  EXPECT_EQ(SceneLog(), (std::vector<std::string>{"freed", "freed", "after", "gone"}));
  // This reads the emitter itself, so it must come before the flush, after which E1 dangles.
  EXPECT_TRUE(E1->Freed());
  FlushFreedNodes();
  // The recording stream outlasts the emitter, so its flag can still show that deleting the
  // emitter released it.
  EXPECT_TRUE(Stream->Deleted);
  // Of the three direct children, E2 and P1 are left.
  EXPECT_EQ(Room.Positions->Children.Count(), 2);
}

}  // namespace
}  // namespace qorvex::test
