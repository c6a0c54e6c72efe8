// The unit "Qor_PathNodes": its rows, the settings family as one table, the link routines' edge
// cases and the list's look-ups, as scripts meet them on the fixture level of path_bots_world.h.
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>
#include <variant>
#include <vector>

#include "core/memory_stream.h"
#include "core/stream_reader.h"
#include "level/map_package_writer.h"
#include "path_bots_world.h"
#include "platform/disk_path.h"
#include "script/value.h"
#include "scene_script_unit.h"
#include "scriptbindings/level_binding_units.h"

namespace qorvex::test {
namespace {

using TMeta = TLevel_PathNodeMetaData;

// The settings record, to compare the whole metadata.
std::string MetaBytes(const TMeta& Data) {
  // Two records count as equal here when SaveToStream writes the same bytes for both, so the
  // comparison reaches as far as that routine writes. Together with a default record it shows that
  // a setter touched nothing else.
  TMemoryStream Stream;
  TStreamWriter Writer(Stream);
  Data.SaveToStream(Writer);
  // The length is passed explicitly because the record is binary: a zero byte inside it would end
  // a plain C string early and hide later differences.
  return {reinterpret_cast<const char*>(Stream.Memory()), static_cast<size_t>(Stream.Size())};
}

// Each test gets its own world, so links and settings changed by one test do not reach the next.
// The tests count on its shape: the stray marker is child 0 and path nodes 1 to 5 follow, so a
// node's ID equals its child index.
class PathNodesUnit : public testing::Test {
 protected:
  PathBotsWorld World;
};

// ---- declarations ----

// The settings in the order the unit names them, with their script types.
const std::vector<std::pair<std::string, std::string>>& SettingNames() {
  // The order carries meaning: the declaration test builds the expected rows from it, and the
  // setter test pairs entry i with entry i of SettingCases. A new setting must go to the same
  // position in both tables.
  static const std::vector<std::pair<std::string, std::string>> Names{
      {"IsKeyNode", "boolean"},       {"AlwaysUseStrafing", "boolean"},
      {"NeverUseStrafing", "boolean"}, {"AcceptRange", "single"},
      {"HasImage", "boolean"},        {"UseCustomRotation", "boolean"},
      {"NeverWait", "boolean"},       {"ForceWait", "boolean"},
      {"CostScale", "single"},        {"IsReachable", "boolean"},
      {"TempNotReachable", "boolean"}, {"ForceRunning", "boolean"},
      {"NeverRunning", "boolean"},    {"ForceJump", "boolean"},
      {"NeverJump", "boolean"},       {"ScriptTagI1", "integer"},
      {"ScriptTagI2", "integer"},     {"ScriptTagI3", "integer"},
      {"ScriptTagF1", "single"},      {"ScriptTagF2", "single"},
      {"ScriptTagF3", "single"},      {"ScriptTagS1", "string"},
      {"ScriptTagS2", "string"},      {"ScriptTagS3", "string"},
      {"ArrivedScript", "string"},    {"LeaveScript", "string"}};
  return Names;
}

TEST(PathNodesDeclarations, RowsAreThePartsNamesKindsAndOrder) {
  std::vector<std::string> Expected{
      "Qor_Level_PathNodes_GetList(): TLevel_PathNodeList",
      "TLevel_PathNodeList.Count(): integer",
      "TLevel_PathNodeList.Item(integer): TLevel_PathNode",
      "TLevel_PathNodeList.ItemByID(integer): TLevel_PathNode"};
  // Each setting gives two neighbouring rows, getter first. CostScale, for example, gives
  // "CostScale(): single" and then "SetCostScale(single)".
  for (const auto& [Name, Type] : SettingNames()) {
    Expected.push_back("TLevel_PathNode." + Name + "(): " + Type);
    Expected.push_back("TLevel_PathNode.Set" + Name + "(" + Type + ")");
  }
  // These rows do not fit the getter and setter pattern, so they are spelled out. DesiredRotation
  // is among them because it hands back three values through var parameters instead of one result.
  for (const char* Row :
       {"TLevel_PathNode.UniqueID(): integer",
        "TLevel_PathNode.DesiredRotation(var single, var single, var single)",
        "TLevel_PathNode.SetDesiredRotation(single, single, single)",
        "TLevel_PathNode.IsConnectedTo(TLevel_PathNode): boolean",
        "TLevel_PathNode.ConnectToNode(TLevel_PathNode): boolean",
        "TLevel_PathNode.DisconnectFromNode(TLevel_PathNode): boolean",
        "TLevel_PathNode.GetConnectionState(TLevel_PathNode): integer",
        "TLevel_PathNode.ReachableCount(): integer",
        "TLevel_PathNode.Reachable(integer): TLevel_PathNode",
        "TLevel_PathNode.ReachableDelete(integer): boolean",
        "TLevel_PathNode.ReachableIndexOf(TLevel_PathNode): integer",
        "TLevel_PathNode.ReachableAdd(TLevel_PathNode): boolean"}) {
    Expected.emplace_back(Row);
  }
  // 4 list rows, 26 settings with 2 rows each and 12 rows written out make 68. The count checks
  // the expected list itself, so an entry lost from SettingNames is noticed here too.
  EXPECT_EQ(Expected.size(), 68u);
  ExpectUnitRows(PathNodesBindingUnit(), "Qor_Script_inc_Level_Pathnode", "Qor_PathNodes", Expected);
}

TEST(PathNodesDeclarations, TheListIsANodeAndThePathNodeAMarkerOfTheTree) {
  const TScriptBindingUnit& Unit = PathNodesBindingUnit();
  // The entries are functions that return a class description. The size is asserted first because
  // the lines below index both entries.
  ASSERT_EQ(Unit.Classes.size(), 2u);
  EXPECT_STREQ(Unit.Classes[0]().Name, "TLevel_PathNodeList");
  EXPECT_EQ(Unit.Classes[0]().Parent, &TLevel_RootObject::StaticScriptClass());
  // Addresses are compared, not names: the unit must hand out the very class object that
  // TLevel_PathNode itself uses, and a second description with the same name would fail.
  EXPECT_EQ(&Unit.Classes[1](), &TLevel_PathNode::StaticScriptClass());
  EXPECT_EQ(TLevel_PathNode::StaticScriptClass().Parent, &TLevel_RootObject::StaticScriptClass());
}

// ---- the settings family ----

struct TSetting {
  // Used twice: appended to "TLevel_PathNode." for the getter and to "TLevel_PathNode.Set" for the
  // setter.
  const char* Name;
  TCallValue Stored;                      // the setter's argument
  std::function<void(TMeta&)> Expect;     // what it changes
  TCallValue Read;                        // what the getter gives then
};

// Each case holds a value that differs from the setting's default, since storing the default again
// would prove nothing. The helpers take a pointer to a member and return a function that writes
// that one field into an expected record.
std::vector<TSetting> SettingCases() {
  const auto Flag = [](bool TMeta::*Field) {
    return [Field](TMeta& Data) { Data.*Field = true; };
  };
  // Singles are widened: the double holds the single's value exactly.
  const auto Real = [](double TMeta::*Field, float Value) {
    // Value is a float on purpose. 0.1f widened to double is about 0.100000001, not the double
    // 0.1, and the byte comparison would see the difference.
    return [Field, Value](TMeta& Data) { Data.*Field = static_cast<double>(Value); };
  };
  const auto Whole = [](int32_t TMeta::*Field, int32_t Value) {
    return [Field, Value](TMeta& Data) { Data.*Field = Value; };
  };
  // The text is captured by value, because the returned function runs long after the argument is
  // gone.
  const auto Text = [](std::string TMeta::*Field, const std::string& Value) {
    return [Field, Value](TMeta& Data) { Data.*Field = Value; };
  };
  // Booleans travel as int64_t, the same type Got returns for them, so the stored and the read
  // value can be compared directly.
  const int64_t True = 1;
  // IsReachable is the one flag that starts out true, so its case stores 2, which counts as False.
  // ScriptTagI2 and ScriptTagI3 take the two ends of the 32-bit range; the lower one is written as
  // -2147483647 - 1 because 2147483648 does not fit an int. ScriptTagS2 holds bytes outside ASCII,
  // which must come back unchanged.
  return {
      {"IsKeyNode", True, Flag(&TMeta::IsKeyNode), True},
      {"AlwaysUseStrafing", True, Flag(&TMeta::AlwaysUseStrafing), True},
      {"NeverUseStrafing", True, Flag(&TMeta::NeverUseStrafing), True},
      {"AcceptRange", -0.1f, Real(&TMeta::AcceptRange, -0.1f), -0.1f},
      {"HasImage", True, Flag(&TMeta::HasImage), True},
      {"UseCustomRotation", True, Flag(&TMeta::UseCustomRotation), True},
      {"NeverWait", True, Flag(&TMeta::NeverWait), True},
      {"ForceWait", True, Flag(&TMeta::ForceWait), True},
      {"CostScale", -2.5f, Real(&TMeta::CostScale, -2.5f), -2.5f},
      {"IsReachable", int64_t{2}, [](TMeta& Data) { Data.IsReachable = false; }, int64_t{0}},
      {"TempNotReachable", True, Flag(&TMeta::TempNotReachable), True},
      {"ForceRunning", True, Flag(&TMeta::ForceRunning), True},
      {"NeverRunning", True, Flag(&TMeta::NeverRunning), True},
      {"ForceJump", True, Flag(&TMeta::ForceJump), True},
      {"NeverJump", True, Flag(&TMeta::NeverJump), True},
      {"ScriptTagI1", int64_t{-7}, Whole(&TMeta::ScriptTagI1, -7), int64_t{-7}},
      {"ScriptTagI2", int64_t{2147483647}, Whole(&TMeta::ScriptTagI2, 2147483647),
       int64_t{2147483647}},
      {"ScriptTagI3", int64_t{-2147483647 - 1}, Whole(&TMeta::ScriptTagI3, -2147483647 - 1),
       int64_t{-2147483647 - 1}},
      {"ScriptTagF1", 0.1f, Real(&TMeta::ScriptTagF1, 0.1f), 0.1f},
      {"ScriptTagF2", 3.0e38f, Real(&TMeta::ScriptTagF2, 3.0e38f), 3.0e38f},
      {"ScriptTagF3", -1.5f, Real(&TMeta::ScriptTagF3, -1.5f), -1.5f},
      {"ScriptTagS1", std::string("tag one"), Text(&TMeta::ScriptTagS1, "tag one"),
       std::string("tag one")},
      {"ScriptTagS2", std::string("\xE9t\xE9"), Text(&TMeta::ScriptTagS2, "\xE9t\xE9"),
       std::string("\xE9t\xE9")},
      {"ScriptTagS3", std::string("3"), Text(&TMeta::ScriptTagS3, "3"), std::string("3")},
      {"ArrivedScript", std::string("Units.Arrived"), Text(&TMeta::ArrivedScript, "Units.Arrived"),
       std::string("Units.Arrived")},
      {"LeaveScript", std::string("Units.Leave"), Text(&TMeta::LeaveScript, "Units.Leave"),
       std::string("Units.Leave")},
  };
}

// The getter's value as a call value of the row's result kind.
TCallValue Got(const TCallOutcome& Outcome) {
  // The message after << is evaluated only when the check fails, that is, when Error holds a text,
  // so the dereference does not meet an empty value.
  EXPECT_FALSE(Outcome.Error) << *Outcome.Error;
  const TScriptHostCell Cell(Outcome.Result.Get(), -1);
  // The type decides which accessor is used, and whatever is neither float nor string, Booleans
  // included, is read as an integer. A float is narrowed back to single so that it compares equal
  // to literals such as -0.1f.
  if (IsFloatType(Cell.TypeCode())) return static_cast<float>(Cell.Float());
  if (Cell.TypeCode() == ScriptType::String) return Cell.String();
  return Cell.Integer();
}

// Each setter stores its value and changes nothing else; its getter gives it back.
TEST_F(PathNodesUnit, EachSetterStoresOnlyItsOwnSettingAndTheGetterReadsIt) {
  TLevel_PathNode& Node = *World.Node(2);
  const int64_t Self = PathBotsWorld::HandleOf(&Node);
  const std::vector<TSetting> Cases = SettingCases();
  // The loop indexes both tables with one counter, so their sizes must agree before it starts.
  ASSERT_EQ(Cases.size(), SettingNames().size());
  for (size_t Index = 0; Index < Cases.size(); ++Index) {
    const TSetting& Case = Cases[Index];
    // Guards the pairing of the two tables. The right side is a std::string, so the characters are
    // compared and not the pointers.
    ASSERT_EQ(Case.Name, SettingNames()[Index].first);
    // Undoes the previous case. Without it the settings would pile up, and from the second case on
    // the record would differ from Expected in more than one field.
    Node.MetaData.SetDefaults();
    TMeta Expected;
    Case.Expect(Expected);
    const TCallOutcome Set = CallRoutine(std::string("TLevel_PathNode.Set") + Case.Name, {Self, Case.Stored});
    ASSERT_FALSE(Set.Error) << *Set.Error;
    // Comparing the whole record catches a setter that writes a neighbouring field, which its own
    // getter would not show.
    EXPECT_EQ(MetaBytes(Node.MetaData), MetaBytes(Expected)) << Case.Name;
    EXPECT_EQ(Got(CallRoutine(std::string("TLevel_PathNode.") + Case.Name, {Self})), Case.Read)
        << Case.Name;
  }
}

// A Boolean is True only for the byte 1: 2 and 255 store False, 257 stores True.
TEST_F(PathNodesUnit, ABooleanSettingIsTrueOnlyForTheByteOne) {
  TLevel_PathNode& Node = *World.Node(2);
  const int64_t Self = PathBotsWorld::HandleOf(&Node);
  for (const auto& [Name, Type] : SettingNames()) {
    if (Type != "boolean") continue;
    // The order matters: 0 comes last, so each Boolean is left False for the comparison after the
    // loop. The 0 after 255 and after 257 also shows that a False value replaces what was there
    // instead of being ignored.
    for (const auto& [Byte, Stored] : std::vector<std::pair<int64_t, int64_t>>{
             {1, 1}, {2, 0}, {255, 0}, {257, 1}, {0, 0}}) {
      ASSERT_FALSE(CallRoutine("TLevel_PathNode.Set" + Name, {Self, Byte}).Error);
      EXPECT_EQ(IntegerResult(CallRoutine("TLevel_PathNode." + Name, {Self})), Stored)
          << Name << " " << Byte;
    }
  }
  // With each Boolean left at 0, the record must equal a default one whose IsReachable is cleared,
  // since that is the flag with a True default. The numbers and texts must still be at their
  // defaults.
  EXPECT_EQ(MetaBytes(Node.MetaData), [] {
    TMeta Cleared;
    Cleared.IsReachable = false;
    return MetaBytes(Cleared);
  }());
}

TEST_F(PathNodesUnit, ANewNodeReadsTheDefaults) {
  // The node is created directly under the list's root, beside the five of the fixture, which is
  // why its ID is expected to be 6 below.
  const int64_t Fresh = PathBotsWorld::HandleOf(TLevel_PathNode::Create(World.Root()));
  for (const auto& [Name, Type] : SettingNames()) {
    const TCallValue Value = Got(CallRoutine("TLevel_PathNode." + Name, {Fresh}));
    // The three settings with a default other than zero or empty are picked out by name first. The
    // remaining ones are then judged by type alone, so these branches must stay ahead of the type
    // checks.
    if (Name == "IsReachable") {
      EXPECT_EQ(Value, TCallValue(int64_t{1})) << Name;
    } else if (Name == "AcceptRange") {
      EXPECT_EQ(Value, TCallValue(0.2f)) << Name;
    } else if (Name == "CostScale") {
      EXPECT_EQ(Value, TCallValue(1.0f)) << Name;
    } else if (Type == "string") {
      EXPECT_EQ(Value, TCallValue(std::string())) << Name;
    } else if (Type == "single") {
      EXPECT_EQ(Value, TCallValue(0.0f)) << Name;
    } else {
      EXPECT_EQ(Value, TCallValue(int64_t{0})) << Name;
    }
  }
  // The var arguments go in as 9, so a zero coming out proves that the routine wrote it and did
  // not just leave the argument alone.
  const TCallOutcome Rotation = CallRoutine("TLevel_PathNode.DesiredRotation", {Fresh, 9.0f, 9.0f, 9.0f});
  ASSERT_FALSE(Rotation.Error) << *Rotation.Error;
  // Args holds the node's handle at index 0, so the three angles are at 1 to 3.
  for (size_t Index = 1; Index <= 3; ++Index) {
    EXPECT_EQ(TScriptHostCell(Rotation.Args.at(Index).Get(), -1).Float(), 0) << Index;
  }
  EXPECT_EQ(IntegerResult(CallRoutine("TLevel_PathNode.UniqueID", {Fresh})), 6);
}

TEST_F(PathNodesUnit, SettingsReachTheNodeThroughAScript) {
  // The script body uses L without declaring it: the world's wrapper supplies it as the level's
  // node list. The fractions are all 0.5, which binary floating point holds exactly, so the
  // printed text and the comparisons below need no tolerance.
  World.RunClean("N: TLevel_PathNode; X, Y, Z: single;",
                 " N := L.ItemByID(4);\r\n"
                 " N.SetScriptTagS1('guide');\r\n N.SetCostScale(0.5);\r\n N.SetForceWait(True);\r\n"
                 " N.SetScriptTagI2(42);\r\n N.SetDesiredRotation(10.0, -90.0, 0.5);\r\n"
                 " N.DesiredRotation(X, Y, Z);\r\n"
                 " Test_Scene_Log(N.ScriptTagS1 + ' ' + FloatToStr(N.CostScale) + ' ' + "
                 "IntToStr(N.ScriptTagI2) + ' ' + IntToStr(N.UniqueID));\r\n"
                 " Test_Scene_Log(FloatToStr(X) + ' ' + FloatToStr(Y) + ' ' + FloatToStr(Z));\r\n"
                 " if N.ForceWait and (N.NeverWait = False) then Test_Scene_Log('waits');");
  EXPECT_EQ(SceneLog(), (std::vector<std::string>{"guide 0.5 42 4", "10 -90 0.5", "waits"}));
  // The log shows what the getters return; reading the record directly shows that the values
  // reached the node and were not merely echoed by the binding.
  const TMeta& Data = World.Node(4)->MetaData;
  EXPECT_EQ(Data.CostScale, 0.5);
  EXPECT_TRUE(Data.ForceWait);
  EXPECT_EQ(Data.DesiredRotation.x, 10.0);
  EXPECT_EQ(Data.DesiredRotation.y, -90.0);
  EXPECT_EQ(Data.DesiredRotation.z, 0.5);
}

// A setting too long to store, or a single that is no finite number, is the routine's run-time
// error and changes nothing.
TEST_F(PathNodesUnit, RefusedSettingsChangeNothing) {
  TLevel_PathNode& Node = *World.Node(1);
  const int64_t Self = PathBotsWorld::HandleOf(&Node);
  const std::string Before = MetaBytes(Node.MetaData);
  const float Infinite = std::numeric_limits<float>::infinity();
  // The three values stand for the two kinds of refusal: a NaN and an infinity as singles that are
  // not finite, and a text of 1 << 20, or 1048576, characters.
  for (const auto& [Routine, Value] : std::vector<std::pair<std::string, TCallValue>>{
           {"TLevel_PathNode.SetAcceptRange", std::numeric_limits<float>::quiet_NaN()},
           {"TLevel_PathNode.SetCostScale", Infinite},
           {"TLevel_PathNode.SetScriptTagS1", std::string(1 << 20, 'x')}}) {
    const TCallOutcome Outcome = CallRoutine(Routine, {Self, Value});
    ASSERT_TRUE(Outcome.Error) << Routine;
    // rfind with start position 0 can match only at the beginning, so this asks whether the error
    // text starts with the routine's name.
    EXPECT_EQ(Outcome.Error->rfind(Routine, 0), 0u) << *Outcome.Error;
  }
  EXPECT_EQ(MetaBytes(Node.MetaData), Before);
}

// ---- links ----

TEST_F(PathNodesUnit, ConnectingTwiceAddsOneLinkAndReachableAddDoesTheSame) {
  World.RunClean("A, C: TLevel_PathNode;",
                 " A := L.ItemByID(1);\r\n C := L.ItemByID(3);\r\n"
                 " Test_Scene_Log(IntToStr(A.ReachableCount));\r\n"
                 " if A.ConnectToNode(C) then Test_Scene_Log('T') else Test_Scene_Log('F');\r\n"
                 " if A.ConnectToNode(C) then Test_Scene_Log('T') else Test_Scene_Log('F');\r\n"
                 " Test_Scene_Log(IntToStr(A.ReachableCount));\r\n"
                 " C := L.ItemByID(5);\r\n"
                 " if A.ReachableAdd(C) then Test_Scene_Log('T') else Test_Scene_Log('F');\r\n"
                 " if A.ReachableAdd(C) then Test_Scene_Log('T') else Test_Scene_Log('F');\r\n"
                 " if A.ReachableAdd(nil) then Test_Scene_Log('T') else Test_Scene_Log('F');\r\n"
                 " if A.ConnectToNode(A) then Test_Scene_Log('T') else Test_Scene_Log('F');\r\n"
                 " Test_Scene_Log(IntToStr(A.ReachableCount) + ' ' + IntToStr(A.ReachableIndexOf(C)));");
  // Node 1 starts with one link. Connecting 3 gives T, repeating it F, and the count is 2. C then
  // becomes node 5: T, then F for the repeat, F for nil, and T for node 1 itself, because a link
  // to oneself is accepted. That leaves 4 links, with node 5 at index 2.
  EXPECT_EQ(SceneLog(), (std::vector<std::string>{"1", "T", "F", "2", "T", "F", "F", "T", "4 2"}));
  // New links are appended, so the list keeps the order of the calls and node 1's link to itself
  // comes last.
  EXPECT_EQ(World.Node(1)->Links.Items,
            (std::vector<TLevel_PathNode*>{World.Node(2), World.Node(3), World.Node(5), World.Node(1)}));
}

TEST_F(PathNodesUnit, TheConnectionStateLooksBothWaysAndIsConnectedToOnlyAtSelf) {
  World.RunClean("A, C: TLevel_PathNode;",
                 " A := L.ItemByID(1);\r\n C := L.ItemByID(3);\r\n"
                 " Test_Scene_Log(IntToStr(A.GetConnectionState(C)) + IntToStr(A.GetConnectionState(nil)));\r\n"
                 " A.ConnectToNode(C);\r\n"
                 " Test_Scene_Log(IntToStr(A.GetConnectionState(C)) + IntToStr(C.GetConnectionState(A)));\r\n"
                 " if C.IsConnectedTo(A) then Test_Scene_Log('C to A') else Test_Scene_Log('not C to A');\r\n"
                 " C.ConnectToNode(A);\r\n"
                 " Test_Scene_Log(IntToStr(A.GetConnectionState(C)) + IntToStr(C.GetConnectionState(A)));\r\n"
                 " if C.IsConnectedTo(A) and A.IsConnectedTo(C) then Test_Scene_Log('both');\r\n"
                 " if A.DisconnectFromNode(C) then Test_Scene_Log('T') else Test_Scene_Log('F');\r\n"
                 " if A.DisconnectFromNode(C) then Test_Scene_Log('T') else Test_Scene_Log('F');\r\n"
                 " if A.DisconnectFromNode(nil) then Test_Scene_Log('T') else Test_Scene_Log('F');\r\n"
                 " Test_Scene_Log(IntToStr(A.GetConnectionState(C)));");
  // The state adds 1 for a link from the node asked and 2 for a link back. With A to C alone, A
  // reads 1 and C reads 2, logged as "12"; with both links each reads 3. Once A has dropped its
  // link, A still reads 2, for the link from C. Nil reads 0 and cannot be disconnected.
  EXPECT_EQ(SceneLog(), (std::vector<std::string>{"00", "12", "not C to A", "33", "both", "T", "F",
                                                   "F", "2"}));
}

TEST_F(PathNodesUnit, ReachableDeleteOutOfRangeChangesNothing) {
  TLevel_PathNode& Node = *World.Node(2);
  // Copies, not references: the script below works on the same node, and the comparison needs the
  // values from before the run.
  const std::vector<TLevel_PathNode*> Before = Node.Links.Items;
  const double Cost = Node.Links.Cost;
  // Node 2 has two links, so -1 and 2 are the nearest indexes outside the range. Both give False
  // from the delete and nil from the look-up, while index 1 still gives node 3.
  World.RunClean("N: TLevel_PathNode;",
                 " N := L.ItemByID(2);\r\n"
                 " if N.ReachableDelete(-1) then Test_Scene_Log('T') else Test_Scene_Log('F');\r\n"
                 " if N.ReachableDelete(N.ReachableCount) then Test_Scene_Log('T') else Test_Scene_Log('F');\r\n"
                 " if N.Reachable(-1) = nil then Test_Scene_Log('nil');\r\n"
                 " if N.Reachable(N.ReachableCount) = nil then Test_Scene_Log('nil');\r\n"
                 " Test_Scene_Log(IntToStr(N.Reachable(1).UniqueID) + ' ' + IntToStr(N.ReachableIndexOf(nil)));");
  EXPECT_EQ(SceneLog(), (std::vector<std::string>{"F", "F", "nil", "nil", "3 -1"}));
  EXPECT_EQ(Node.Links.Items, Before);
  EXPECT_EQ(Node.Links.Cost, Cost);
  // The counterpart with a valid index: deleting entry 0 removes the link to node 1, and the later
  // entry moves up to index 0. The log then holds this run's line alone.
  World.RunClean("N: TLevel_PathNode;",
                 " N := L.ItemByID(2);\r\n"
                 " if N.ReachableDelete(0) then Test_Scene_Log(IntToStr(N.ReachableCount));");
  EXPECT_EQ(SceneLog(), std::vector<std::string>{"1"});
  EXPECT_EQ(Node.Links.Items, std::vector<TLevel_PathNode*>{World.Node(3)});
}

// Links change only the node's own list: the route table keeps what it holds.
TEST_F(PathNodesUnit, LinksLeaveTheRouteTableAlone) {
  // The table is filled from each node before the links change, so the search for a route from 1
  // to 5 has an answer to compare against.
  for (TLevel_PathNode* Node : World.Nodes) {
    World.Level().PathNodeTable->BuildRoutesFrom(Node, &World.Root());
  }
  TLevel_PathNodeList Before;
  ASSERT_TRUE(World.Level().PathNodeTable->FindRoute(World.Node(1), World.Node(5), Before));
  // The edits would matter to a route worked out from the links: they add a direct link from 1 to
  // 5 and take away one of node 3's. The answer from the table must still be the same list of
  // nodes.
  World.RunClean("A: TLevel_PathNode;",
                 " A := L.ItemByID(1);\r\n A.ConnectToNode(L.ItemByID(5));\r\n"
                 " L.ItemByID(3).ReachableDelete(1);");
  TLevel_PathNodeList After;
  ASSERT_TRUE(World.Level().PathNodeTable->FindRoute(World.Node(1), World.Node(5), After));
  EXPECT_EQ(After.Items, Before.Items);
}

// ---- the list ----

TEST_F(PathNodesUnit, TheListCountsEveryChildAndFindsNodesByID) {
  World.RunClean("N: TLevel_PathNode;",
                 " Test_Scene_Log(IntToStr(L.Count));\r\n"
                 " Test_Scene_Log(IntToStr(L.ItemByID(3).UniqueID) + ' ' + IntToStr(L.Item(5).UniqueID));\r\n"
                 " if L.ItemByID(99) = nil then Test_Scene_Log('no 99');\r\n"
                 " if L.ItemByID(0) = nil then Test_Scene_Log('no 0');\r\n"
                 " if L.Item(-1) = nil then Test_Scene_Log('no -1');\r\n"
                 " if L.Item(6) = nil then Test_Scene_Log('no 6');\r\n"
                 " Test_Scene_Log(L.GetName + ' ' + L.Item(0).GetName);");
  // The count is 6 because the marker is a child too. It takes index 0, so Item(5) is node 5 and
  // index 6 is just past the end. ItemByID(0) is nil although a child sits at index 0: the look-up
  // matches path node IDs, not positions.
  EXPECT_EQ(SceneLog(), (std::vector<std::string>{"6", "3 5", "no 99", "no 0", "no -1", "no 6",
                                                   "PathNodes Marker"}));
  // The same look-up is called without a script, so the row's own result is checked apart from the
  // compiler and the wrapper.
  EXPECT_EQ(ResultObject(CallRoutine("TLevel_PathNodeList.ItemByID",
                                     {PathBotsWorld::HandleOf(&World.Root()), int64_t{3}})),
            World.Node(3));
}

// An index computed in the call from values the list's rows gave finds the node the stored
// index finds.
TEST_F(PathNodesUnit, ItemOfAComputedIndexIsTheNodeOfTheStoredIndex) {
  // The tag is 0 by default, so K is 1 and N is 6. The index is (1 * 11 + 3) mod 6 = 14 mod 6 = 2,
  // and child 2 is the node with ID 2.
  World.RunClean("K, N, I: integer;",
                 " K := L.Item(1).ScriptTagI1 + 1;\r\n N := L.Count;\r\n I := (K * 11 + 3) mod N;\r\n"
                 " Test_Scene_Log(IntToStr(L.Item((K * 11 + 3) mod N).UniqueID) + ' ' +"
                 " IntToStr(L.Item(I).UniqueID));\r\n"
                 " if L.Item((K * 11 + 3) mod N) = L.Item(I) then Test_Scene_Log('same');");
  EXPECT_EQ(SceneLog(), (std::vector<std::string>{"2 2", "same"}));
}

// The stray marker comes out of "Item" as its own handle; a path-node routine on it is the
// mechanism's run-time error.
TEST_F(PathNodesUnit, TheStrayMarkerIsHandedOutAndFailsAPathNodeRoutine) {
  // RunMain is true although the script stops with a run-time error, so a true result means that
  // it compiled and was started. The error is checked separately below.
  ASSERT_TRUE(World.RunMain("N: TLevel_PathNode;",
                            " N := L.Item(0);\r\n Test_Scene_Log(N.GetName);\r\n"
                            " Test_Scene_Log(IntToStr(N.UniqueID));\r\n Test_Scene_Log('after');"))
      << testing::PrintToString(World.Harness.CompileMessages());
  // GetName works because the marker is a scene-tree object. UniqueID then ends the script, so
  // neither the number nor 'after' is logged.
  EXPECT_EQ(SceneLog(), std::vector<std::string>{"Marker"});
  EXPECT_NE(World.Harness.RunTimeError().find("TLevel_PathNode.UniqueID"), std::string::npos)
      << World.Harness.RunTimeError();
  const TCallOutcome Item = CallRoutine("TLevel_PathNodeList.Item",
                                        {PathBotsWorld::HandleOf(&World.Root()), int64_t{0}});
  EXPECT_EQ(ResultObject(Item), World.Marker);
}

// The list's rows read any live node's children; without an engine there is no list.
TEST_F(PathNodesUnit, TheListRowsReadAnyNodeAndNoEngineGivesNil) {
  const int64_t Marker = PathBotsWorld::HandleOf(World.Marker);
  // The marker has no children, so the count is 0 and the look-up by ID below gives nil; neither
  // is an error.
  EXPECT_EQ(IntegerResult(CallRoutine("TLevel_PathNodeList.Count", {Marker})), 0);
  EXPECT_EQ(ResultObject(CallRoutine("TLevel_PathNodeList.ItemByID", {Marker, int64_t{1}})), nullptr);
  EXPECT_EQ(ResultObject(CallRoutine("Qor_Level_PathNodes_GetList", {})), &World.Root());
  // The calls on either side use the same routine, so the change from the root to nil can come
  // only from the missing binding roots. This must stay behind the checks that need the level.
  SetScriptBindingRoots(nullptr);
  EXPECT_EQ(ResultObject(CallRoutine("Qor_Level_PathNodes_GetList", {})), nullptr);
  // Handle 0 is nil. Unlike the childless marker, which counts 0, nil as the list is an error that
  // names the routine.
  const TCallOutcome OnNil = CallRoutine("TLevel_PathNodeList.Count", {int64_t{0}});
  ASSERT_TRUE(OnNil.Error);
  EXPECT_EQ(OnNil.Error->rfind("TLevel_PathNodeList.Count", 0), 0u) << *OnNil.Error;
}

// ---- a node freed while others link to it ----

// A script frees node 2 (linked from 1 and 3) through the scene-tree units, in place or after
// moving it under the stray marker: 1 and 3 drop it at once and recompute their costs, nothing
// hands it out, its kept handle fails, and saving the nodes reads no freed node, before and
// after the flush.
class FreedLinkedNode : public testing::TestWithParam<bool> {
 protected:
  PathBotsWorld World;
};

TEST_P(FreedLinkedNode, LeavesEveryLinkAtOnce) {
  const bool Moved = GetParam();
  const std::string MapFile = SystemPath(World.Folders.Root() / "Linked.qmp");
  // The package is written while all links are intact. SavePathNodes later writes to this same
  // path, and the level read at the end comes from it.
  ASSERT_TRUE(SaveMapPackage(World.Level(), {}, DiskPath(MapFile).string()));
  // The reference and the handle are taken before the script frees the node. The reference may be
  // used only until the flush, so Freed() is asked before the loop; after that, the test goes
  // through the handle alone.
  TLevel_PathNode& B = *World.Node(2);
  const int64_t KeptB = PathBotsWorld::HandleOf(&B);
  // Node 3 first gains a link to 5, so it has something to keep besides its link to 4 when node 2
  // goes. The last statements use the freed B on purpose: the error must stop the script before
  // 'not reached'.
  ASSERT_TRUE(World.RunMain(
      "A, B, C: TLevel_PathNode;",
      " A := L.ItemByID(1);\r\n B := L.ItemByID(2);\r\n C := L.ItemByID(3);\r\n"
      " C.ConnectToNode(L.ItemByID(5));\r\n" +
          std::string(Moved ? " B.SetParent(L.Item(0));\r\n" : "") +
          " if B.GetParent.GetChildren.DeleteO(B, True) then Test_Scene_Log('freed');\r\n"
          " Test_Scene_Log(IntToStr(A.ReachableCount) + ' ' + IntToStr(C.ReachableCount) + ' ' +"
          " IntToStr(L.Count));\r\n"
          " if (L.ItemByID(2) = nil) and (A.Reachable(0) = nil) then Test_Scene_Log('gone');\r\n"
          " Test_Scene_Log(IntToStr(C.Reachable(0).UniqueID) + ' ' + IntToStr(C.GetConnectionState(A)));\r\n"
          " Test_Scene_Log(IntToStr(B.UniqueID));\r\n Test_Scene_Log('not reached');"))
      << testing::PrintToString(World.Harness.CompileMessages());
  // Node 1 linked only to 2 and drops to 0. Node 3 had 2, 4 and 5 and keeps 2 links, and the
  // list's count goes from 6 to 5. Node 3's first link is now 4, and there is no link between 3
  // and 1 either way, hence "4 0".
  EXPECT_EQ(SceneLog(), (std::vector<std::string>{"freed", "0 2 5", "gone", "4 0"}));
  EXPECT_NE(World.Harness.RunTimeError().find("TLevel_PathNode.UniqueID"), std::string::npos)
      << World.Harness.RunTimeError();
  EXPECT_TRUE(B.Freed());
  EXPECT_TRUE(World.Node(1)->Links.Items.empty());
  EXPECT_EQ(World.Node(1)->Links.Cost, 0);
  EXPECT_EQ(World.Node(3)->Links.Items, (std::vector<TLevel_PathNode*>{World.Node(4), World.Node(5)}));
  EXPECT_DOUBLE_EQ(World.Node(3)->Links.Cost, 2.0);
  // The same checks run twice, first while the freed node still waits for the flush and then after
  // its memory is gone. The results must not depend on which of the two it is.
  for (bool Flushed : {false, true}) {
    if (Flushed) {
      // Exactly one node was waiting. Moving it under the marker first must not make the marker or
      // anything else be freed with it.
      EXPECT_EQ(FlushFreedNodes(), 1u);
    }
    const TCallOutcome Kept = CallRoutine("TLevel_PathNode.ReachableCount", {KeptB});
    ASSERT_TRUE(Kept.Error) << Flushed;
    EXPECT_EQ(Kept.Error->rfind("TLevel_PathNode.ReachableCount", 0), 0u) << *Kept.Error;
    // The IDs are rebuilt from the links on both passes, which reads each linked node. A leftover
    // pointer to node 2 would be followed here, and its ID would show up in the list below.
    for (TLevel_PathNode* Node : PathNodeChildren(World.Root())) Node->UpdateLinkIDs();
    EXPECT_EQ(World.Node(3)->LinkIDs.Items(), (std::vector<int32_t>{4, 5}));
    ASSERT_TRUE(World.Level().SavePathNodes(DiskPath(MapFile).string())) << Flushed;
  }
  // A separate level reads the file back, so the checks see what was saved and not what is still
  // in memory.
  TLevel Read;
  ASSERT_TRUE(Read.LoadFromFile(DiskPath(MapFile).string()));
  const std::vector<TLevel_PathNode*> Saved = PathNodeChildren(*Read.PathNodes);
  // Nodes 1, 3, 4 and 5 remain. The saved IDs keep their gap, so the second entry is node 3, not a
  // renumbered 2, and both of its links are found again after loading.
  ASSERT_EQ(Saved.size(), 4u);
  EXPECT_TRUE(Saved[0]->Links.Items.empty());
  EXPECT_EQ(Saved[1]->UniqueID, 3);
  EXPECT_EQ(Saved[1]->Links.Count(), 2);
}

// testing::Bool() runs the test with false and true, and the lambda turns these into readable test
// names. The moved case matters because the node is then no longer a child of the list when it is
// freed, yet its links must go all the same.
INSTANTIATE_TEST_SUITE_P(InPlaceAndMoved, FreedLinkedNode, testing::Bool(),
                         [](const auto& Info) { return Info.param ? "MovedFirst" : "InPlace"; });

}  // namespace
}  // namespace qorvex::test
