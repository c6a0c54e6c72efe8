/*
 * Exposes the level's node tree to scripts in two halves: the node itself, and the ordered list of
 * its children. A script gets from one to the other through GetChildren, and back through the
 * list's item lookups. The small wrappers give each operation a plain signature that a Method row
 * can bind, and otherwise forward to the node or list.
 */
#include "scriptbindings/level_binding_units.h"

#include <array>

#include "level/collision_walks.h"
#include "level/object_list.h"
#include "level/root_object.h"

namespace qorvex {

namespace {

// TLevel_RootObject.
TLevel_RootObject* GetParent(TLevel_RootObject& Self) { return Self.Parent(); }
// Refused moves (a node without parent, a cycle, too deep) change nothing and raise nothing.
void SetParent(TLevel_RootObject& Self, TLevel_RootObject& Parent) {
  // The result is dropped on purpose, so a script that must know whether the move took place has
  // to compare GetParent afterwards. Parent is a reference, so this wrapper does not hand over a
  // null parent to detach a node.
  static_cast<void>(Self.SetParent(&Parent));
}
// Points into the node itself, so the list is valid only as long as the node lives.
TLevel_ObjectList* GetChildren(TLevel_RootObject& Self) { return &Self.Children; }
void TranslateChildren(TLevel_RootObject& Self, float X, float Y, float Z) {
  Self.TranslateChildren(X, Y, Z);
}
void RotateChildren(TLevel_RootObject& Self, float AX, float AY, float AZ, float CX, float CY,
                    float CZ) {
  // The argument order changes here: scripts pass the angles first, the C++ method takes the C
  // triple first. A script call with 0, 90, 0, 5, 0, 7 becomes RotateChildren({5, 0, 7}, 0, 90,
  // 0).
  Self.RotateChildren({CX, CY, CZ}, AX, AY, AZ);
}
void UpdateSubtreeCollision(TLevel_RootObject& Self) { CollisionUpdate(Self); }

// TLevel_Children: nil is a node no list holds (not found, nothing added or moved).
int32_t Count(TLevel_ObjectList& Self) { return Self.Count(); }
TLevel_RootObject* ItemI(TLevel_ObjectList& Self, int32_t Index) { return Self.ItemI(Index); }
TLevel_RootObject* ItemN(TLevel_ObjectList& Self, const std::string& Name) {
  return Self.ItemN(Name);
}
int32_t IndexOf(TLevel_ObjectList& Self, TLevel_RootObject* Child) { return Self.IndexOf(Child); }
bool Add(TLevel_ObjectList& Self, TLevel_RootObject* Child) { return Self.Add(Child); }
bool DeleteO(TLevel_ObjectList& Self, TLevel_RootObject* Child, bool FreeIt) {
  return Self.DeleteO(Child, FreeIt);
}
bool DeleteI(TLevel_ObjectList& Self, int32_t Index, bool FreeIt) {
  return Self.DeleteI(Index, FreeIt);
}
void Clear(TLevel_ObjectList& Self, bool FreeIt) { Self.Clear(FreeIt); }
void MoveOnUpO(TLevel_ObjectList& Self, TLevel_RootObject* Child) { Self.MoveOnUpO(Child); }
void MoveOnUpI(TLevel_ObjectList& Self, int32_t Index) { Self.MoveOnUpI(Index); }
void MoveOnDownO(TLevel_ObjectList& Self, TLevel_RootObject* Child) { Self.MoveOnDownO(Child); }
void MoveOnDownI(TLevel_ObjectList& Self, int32_t Index) { Self.MoveOnDownI(Index); }

std::vector<TScriptBindingRow> LevelRootRows() {
  const std::array Rows{
      Getter<&TLevel_RootObject::Name>("TLevel_RootObject.GetName"),
      Setter<&TLevel_RootObject::Name>("TLevel_RootObject.SetName", "Name"),
      Method<&GetParent>("TLevel_RootObject.GetParent"),
      Method<&SetParent>("TLevel_RootObject.SetParent", "Parent"),
      Method<&GetChildren>("TLevel_RootObject.GetChildren"),
      Method<&TranslateChildren>("TLevel_RootObject.TranslateChildren", "X, Y, Z"),
      Method<&RotateChildren>("TLevel_RootObject.RotateChildren", "AX, AY, AZ, CX, CY, CZ"),
      Method<&UpdateSubtreeCollision>("TLevel_RootObject.CollisionUpdate"),
      Method<&Count>("TLevel_Children.Count"),
      Method<&ItemI>("TLevel_Children.ItemI", "Index"),
      Method<&ItemN>("TLevel_Children.ItemN", "Name"),
      Method<&IndexOf>("TLevel_Children.IndexOf", "Child"),
      Method<&Add>("TLevel_Children.Add", "Child"),
      Method<&DeleteO>("TLevel_Children.DeleteO", "Child, FreeIt"),
      Method<&DeleteI>("TLevel_Children.DeleteI", "Index, FreeIt"),
      Method<&Clear>("TLevel_Children.Clear", "FreeIt"),
      Method<&MoveOnUpO>("TLevel_Children.MoveOnUpO", "Child"),
      Method<&MoveOnUpI>("TLevel_Children.MoveOnUpI", "Index"),
      Method<&MoveOnDownO>("TLevel_Children.MoveOnDownO", "Child"),
      Method<&MoveOnDownI>("TLevel_Children.MoveOnDownI", "Index"),
  };
  // Eight node rows and twelve list rows.
  static_assert(std::tuple_size_v<decltype(Rows)> == 20);
  return {Rows.begin(), Rows.end()};
}

}  // namespace

const TScriptBindingUnit& LevelRootBindingUnit() {
  // Both classes are listed because the rows use both as Self; TLevel_ObjectList appears in the
  // row names as TLevel_Children.
  static const TScriptBindingUnit Unit(
      "Qor_Script_inc_Level_Root", "Qor_Level_Root", LevelRootRows(),
      {&TLevel_RootObject::StaticScriptClass, &TLevel_ObjectList::StaticScriptClass},
      &RegisterBindingUnit<&LevelRootBindingUnit>);
  return Unit;
}

}  // namespace qorvex
