/*
 * Builds the script table for a level's path nodes and hands it out as one binding unit. A script
 * gets the root node from GetList, reaches path nodes through it by index or ID, then reads and
 * writes their metadata or edits their links. The small free functions work directly on the live
 * node and cache nothing, and PathNodeRows pairs them with their script names. The metadata
 * accessors are generated from member pointers, so a further field needs one more line in the
 * table and new totals in the two asserts.
 */
#include <array>
#include <string>

#include "engine/engine_base.h"
#include "level/level.h"
#include "level/path_node.h"
#include "scriptbindings/binding_roots.h"
#include "scriptbindings/level_binding_units.h"

namespace qorvex {

namespace {

using TMeta = TLevel_PathNodeMetaData;

// The script type of the level's path-node root: a plain node scripts know as a list. No
// object has this class; its rows accept any live node.
struct TPathNodeListClass {
  // The descriptor names that of TLevel_RootObject as its parent and is a local static, so its
  // address stays the same for the whole run.
  static const THandleClass& StaticScriptClass() {
    static const THandleClass Descriptor{"TLevel_PathNodeList",
                                         &TLevel_RootObject::StaticScriptClass()};
    return Descriptor;
  }
};

TResultAs<TPathNodeListClass> GetList() {
  // The engine is looked up on every call, so a script gets nil while there is none. The pointer
  // is only lent: the level keeps the node.
  const TQorvexEngine_Base* Engine = ScriptBindingRoots().Engine();
  return {Engine == nullptr ? nullptr : Engine->Level().PathNodes.get()};
}

// TLevel_PathNodeList: the node's children, whatever their class.
int32_t Count(TLevel_RootObject& Self) { return Self.Children.Count(); }
// Index runs over the same children as Count, whereas ItemByID looks at path nodes only.
TResultAs<TLevel_PathNode> Item(TLevel_RootObject& Self, int32_t Index) {
  return {Self.Children.ItemI(Index)};
}
// Children that are no path nodes have no id.
TLevel_PathNode* ItemByID(TLevel_RootObject& Self, int32_t ID) {
  // A linear search: when two nodes share an ID the first one met wins, and an unknown ID gives
  // nil.
  for (TLevel_PathNode* Node : PathNodeChildren(Self)) {
    if (Node->UniqueID == ID) return Node;
  }
  return nullptr;
}

// The metadata family: the getter "TLevel_PathNode." + M and the setter "TLevel_PathNode.Set" +
// M of the field M, of the field's script type (bytes as Boolean, doubles as Single).
template <auto Field>
struct TMetaField {
  using F = typename binding_detail::TFieldOf<decltype(Field)>::Type;
  using Conv = binding_detail::TDefaultConvOf<Field>;
  static typename Conv::Result Get(TLevel_PathNode& Self) {
    return Conv::ToScript(Self.MetaData.*Field);
  }
  // The field's own type F is passed along so that the script value is converted back to it. A
  // number for a double field has passed through a Single and keeps only that precision.
  static void Set(TLevel_PathNode& Self, typename Conv::Script Value) {
    Self.MetaData.*Field = Conv::template FromScript<F>(Value);
  }
};

// The name strings are filled on the first call for a Field and M is ignored afterwards, so a
// field must keep to one name. "AcceptRange" gives TLevel_PathNode.AcceptRange and
// TLevel_PathNode.SetAcceptRange.
template <auto Field>
std::array<TScriptBindingRow, 2> MetaRows(const char* M) {
  // One instance per field: the names live as long as the rows.
  static const std::string GetName = std::string("TLevel_PathNode.") + M;
  static const std::string SetName = std::string("TLevel_PathNode.Set") + M;
  return {Method<&TMetaField<Field>::Get>(GetName.c_str()),
          Method<&TMetaField<Field>::Set>(SetName.c_str(), "Value")};
}

void DesiredRotation(TLevel_PathNode& Self, TVar<float>& X, TVar<float>& Y, TVar<float>& Z) {
  SetVarVector(X, Y, Z, Self.MetaData.DesiredRotation);
}
// Stores the three numbers as given and leaves UseCustomRotation alone, which has a setter of its
// own.
void SetDesiredRotation(TLevel_PathNode& Self, float X, float Y, float Z) {
  Self.MetaData.DesiredRotation = {X, Y, Z};
}

// Links: one-way, Self's own list only (it holds no nil); the map's route table stays as it is.
bool IsConnectedTo(TLevel_PathNode& Self, TLevel_PathNode* Node) {
  // Looks in one direction only; GetConnectionState also reports the way back.
  return Self.Links.IndexOf(Node) >= 0;
}
// Nil, a node linked already: False. A link to Self is a link like any other.
bool ConnectToNode(TLevel_PathNode& Self, TLevel_PathNode* Node) { return Self.Links.Add(Node); }
bool ReachableAdd(TLevel_PathNode& Self, TLevel_PathNode* Node) { return Self.Links.Add(Node); }
bool DisconnectFromNode(TLevel_PathNode& Self, TLevel_PathNode* Node) {
  // Takes out Self's link only. If the two nodes were linked both ways, Node's link stays and
  // GetConnectionState goes from 3 to 2.
  return Self.Links.Remove(Node);
}
int32_t GetConnectionState(TLevel_PathNode& Self, TLevel_PathNode* Node) {
  // Nil has to be answered first, because the next line reads Node's own list.
  if (Node == nullptr) return 0;
  // The value 1 means that Self links to Node, 2 that Node links to Self, 3 both and 0 neither. A
  // node linked to itself gives 3.
  return (Self.Links.IndexOf(Node) >= 0 ? 1 : 0) | (Node->Links.IndexOf(&Self) >= 0 ? 2 : 0);
}
int32_t ReachableCount(TLevel_PathNode& Self) { return Self.Links.Count(); }
TLevel_PathNode* Reachable(TLevel_PathNode& Self, int32_t Index) { return Self.Links.Item(Index); }
bool ReachableDelete(TLevel_PathNode& Self, int32_t Index) { return Self.Links.Delete(Index); }
int32_t ReachableIndexOf(TLevel_PathNode& Self, TLevel_PathNode* Node) {
  return Self.Links.IndexOf(Node);
}

std::vector<TScriptBindingRow> PathNodeRows() {
  using L = TPathNodeListClass;
  const std::array Family{
      MetaRows<&TMeta::IsKeyNode>("IsKeyNode"),
      MetaRows<&TMeta::AlwaysUseStrafing>("AlwaysUseStrafing"),
      MetaRows<&TMeta::NeverUseStrafing>("NeverUseStrafing"),
      MetaRows<&TMeta::AcceptRange>("AcceptRange"),
      MetaRows<&TMeta::HasImage>("HasImage"),
      MetaRows<&TMeta::UseCustomRotation>("UseCustomRotation"),
      MetaRows<&TMeta::NeverWait>("NeverWait"),
      MetaRows<&TMeta::ForceWait>("ForceWait"),
      MetaRows<&TMeta::CostScale>("CostScale"),
      MetaRows<&TMeta::IsReachable>("IsReachable"),
      MetaRows<&TMeta::TempNotReachable>("TempNotReachable"),
      MetaRows<&TMeta::ForceRunning>("ForceRunning"),
      MetaRows<&TMeta::NeverRunning>("NeverRunning"),
      MetaRows<&TMeta::ForceJump>("ForceJump"),
      MetaRows<&TMeta::NeverJump>("NeverJump"),
      MetaRows<&TMeta::ScriptTagI1>("ScriptTagI1"),
      MetaRows<&TMeta::ScriptTagI2>("ScriptTagI2"),
      MetaRows<&TMeta::ScriptTagI3>("ScriptTagI3"),
      MetaRows<&TMeta::ScriptTagF1>("ScriptTagF1"),
      MetaRows<&TMeta::ScriptTagF2>("ScriptTagF2"),
      MetaRows<&TMeta::ScriptTagF3>("ScriptTagF3"),
      MetaRows<&TMeta::ScriptTagS1>("ScriptTagS1"),
      MetaRows<&TMeta::ScriptTagS2>("ScriptTagS2"),
      MetaRows<&TMeta::ScriptTagS3>("ScriptTagS3"),
      MetaRows<&TMeta::ArrivedScript>("ArrivedScript"),
      MetaRows<&TMeta::LeaveScript>("LeaveScript"),
  };
  // Stops the build when a metadata line is added or lost without the count being changed too.
  static_assert(std::tuple_size_v<decltype(Family)> == 26);
  const std::array Head{
      Free<&GetList>("Qor_Level_PathNodes_GetList"),
      MethodOf<L, &Count>("TLevel_PathNodeList.Count"),
      MethodOf<L, &Item>("TLevel_PathNodeList.Item", "Index"),
      MethodOf<L, &ItemByID>("TLevel_PathNodeList.ItemByID", "ID"),
  };
  const std::array Tail{
      Getter<&TLevel_PathNode::UniqueID>("TLevel_PathNode.UniqueID"),
      Method<&DesiredRotation>("TLevel_PathNode.DesiredRotation", "X, Y, Z"),
      Method<&SetDesiredRotation>("TLevel_PathNode.SetDesiredRotation", "X, Y, Z"),
      Method<&IsConnectedTo>("TLevel_PathNode.IsConnectedTo", "Node"),
      Method<&ConnectToNode>("TLevel_PathNode.ConnectToNode", "Node"),
      Method<&DisconnectFromNode>("TLevel_PathNode.DisconnectFromNode", "Node"),
      Method<&GetConnectionState>("TLevel_PathNode.GetConnectionState", "Node"),
      Method<&ReachableCount>("TLevel_PathNode.ReachableCount"),
      Method<&Reachable>("TLevel_PathNode.Reachable", "Index"),
      Method<&ReachableDelete>("TLevel_PathNode.ReachableDelete", "Index"),
      Method<&ReachableIndexOf>("TLevel_PathNode.ReachableIndexOf", "Node"),
      Method<&ReachableAdd>("TLevel_PathNode.ReachableAdd", "Node"),
  };
  // 4 head rows, 26 pairs and 12 tail rows: 4 + 52 + 12 = 68.
  static_assert(Head.size() + 2 * Family.size() + Tail.size() == 68);
  // The pairs are flattened in between, so each metadata getter stands directly before its setter.
  std::vector<TScriptBindingRow> Rows(Head.begin(), Head.end());
  for (const std::array<TScriptBindingRow, 2>& Pair : Family) Rows.insert(Rows.end(), Pair.begin(), Pair.end());
  Rows.insert(Rows.end(), Tail.begin(), Tail.end());
  return Rows;
}

}  // namespace

const TScriptBindingUnit& PathNodesBindingUnit() {
  // Built once, on the first call. Only the address of the registration function is taken here, so
  // naming PathNodesBindingUnit inside its own initialiser does not call it again.
  static const TScriptBindingUnit Unit(
      "Qor_Script_inc_Level_Pathnode", "Qor_PathNodes", PathNodeRows(),
      {&TPathNodeListClass::StaticScriptClass, &TLevel_PathNode::StaticScriptClass},
      &RegisterBindingUnit<&PathNodesBindingUnit>);
  return Unit;
}

}  // namespace qorvex
