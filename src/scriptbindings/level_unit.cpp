/*
 * Gives scripts their way into the loaded level: from the engine to the level, from there to its
 * rooms, portals and fog, and from a room to its nodes. GetLevel is the entry point, and the other
 * rows work on an object reached through it. The pointers handed out are borrowed, since the level
 * and its rooms keep ownership. Level details such as name and version are read-only, while the
 * room state and the fog values can be changed.
 */
#include "scriptbindings/level_binding_units.h"

#include <array>

#include "engine/engine_base.h"
#include "core/render_view.h"
#include "level/fog.h"
#include "level/level.h"
#include "level/level_room.h"
#include "level/portal_list.h"
#include "platform/gl_texture_support.h"
#include "scriptbindings/binding_roots.h"

namespace qorvex {

namespace {

// The engine's level, which lives as long as the engine.
TLevel* GetLevel() {
  TQorvexEngine_Base* Engine = ScriptBindingRoots().Engine();
  // Without an engine the script gets nil and has to test for it before using the level. With one,
  // the result is the address of an existing level.
  return Engine == nullptr ? nullptr : &Engine->Level();
}

// TQor_Level.
TLevel_PortalList* GetPortals(TLevel& Self) { return Self.Portals.get(); }
TLevel_Fog* GetFog(TLevel& Self) { return Self.Fog.get(); }
// The script passes no position: the room is worked out from the published render view.
TLevelRoom* GetRoomOfPlayer(TLevel& Self) { return Self.GetRoomOfPlayer(PublishedRenderView()); }
void ApplyTexturePool(TLevel& Self, TLevel_RootObject* Root) { Self.ApplyTexturePool(Root); }
int32_t RoomCount(TLevel& Self) { return Self.Room_Count(); }
// A rendering level refuses an index out of range with EListError.
TLevelRoom* RoomItem(TLevel& Self, int32_t Index) { return Self.Room_Item(Index); }
TLevelRoom* RoomItemN(TLevel& Self, const std::string& Name) {
  for (const std::unique_ptr<TLevelRoom>& Room : Self.Rooms) {
    // The first match in room order wins, so with rooms named Hall, Cellar, Hall the name Hall
    // gives the first and the third can be reached only by index. The name compared is that of the
    // room's root node, which therefore has to exist. An unknown name yields nil, unlike the index
    // lookup, which may raise an error.
    if (Room->Root->Name == Name) return Room.get();
  }
  return nullptr;
}

// TQor_Level_Room.
void SortObjects(TLevelRoom& Self) { Self.SortObjects(); }
void GetRoomCenter(TLevelRoom& Self, TVar<float>& X, TVar<float>& Y, TVar<float>& Z) {
  TVec3d Center;
  Self.GetRoomCenter(Center);
  // The room fills one vector, while scripts pass three separate variables, so the result is
  // spread over X, Y and Z here.
  SetVarVector(X, Y, Z, Center);
}
TLevel_PortalList* GetRoomPortals(TLevelRoom& Self) { return Self.RoomPortals.get(); }

// The room's nodes: the render-list holders and the root are members of the room; the groups
// read nil once freed.
template <const std::unique_ptr<TLevel_RootObject> TLevelRoom::*Node>
TLevel_RootObject* RoomNode(TLevelRoom& Self) {
  // The member is a template argument, so one function body serves six rows, each with its own
  // holder.
  return (Self.*Node).get();
}
template <TNodeRef<TLevel_RootObject> TLevelRoom::*Group>
TLevel_RootObject* RoomGroup(TLevelRoom& Self) {
  // Get is asked on each call, so a group freed since the last call is noticed.
  return (Self.*Group).Get();
}

// TQor_Level_Fog: applied now, children first; a GL call without a current context would abort.
void DoRender(TLevel_Fog& Self) {
  // Without a current context the call does nothing and the script is not told.
  if (IsGLContextCurrent()) Self.DoRender(0, 0);
}

std::vector<TScriptBindingRow> LevelRows() {
  using L = TLevel;
  using R = TLevelRoom;
  using F = TLevel_Fog;
  // The script names do not follow one pattern: fog getters have no Get prefix, and
  // GetMenuElementsElements repeats a word. Scripts depend on these exact texts. RoomNode serves
  // members held by unique_ptr and RoomGroup those held by TNodeRef, so a new node row must use
  // the template that fits its member type.
  const std::array Rows{
      Free<&GetLevel>("Qor_Level_GetLevel"),
      Getter<&L::Name>("TQor_Level.GetName"),
      Getter<&L::Author>("TQor_Level.GetAuthor"),
      Getter<&L::Description>("TQor_Level.GetDescription"),
      Getter<&L::LevelType>("TQor_Level.GetLevelType"),
      Getter<&L::Version>("TQor_Level.GetVersion"),
      Getter<&L::EngineVersion>("TQor_Level.GetEngineVersion"),
      Getter<&L::FileName>("TQor_Level.GetFileName"),
      Method<&GetPortals>("TQor_Level.GetPortals"),
      Method<&GetFog>("TQor_Level.GetFog"),
      Method<&GetRoomOfPlayer>("TQor_Level.GetRoomOfPlayer"),
      Method<&ApplyTexturePool>("TQor_Level.ApplyTexturePool", "Root"),
      Method<&RoomCount>("TQor_Level.Room_Count"),
      Method<&RoomItem>("TQor_Level.Room_Item", "Index"),
      Method<&RoomItemN>("TQor_Level.Room_ItemN", "Name"),
      Method<&SortObjects>("TQor_Level_Room.SortObjects"),
      Method<&GetRoomCenter>("TQor_Level_Room.GetRoomCenter", "X, Y, Z"),
      Method<&GetRoomPortals>("TQor_Level_Room.GetRoomPortals"),
      Method<&RoomNode<&R::ShaderElements>>("TQor_Level_Room.GetShaderElements"),
      Method<&RoomNode<&R::ReflectElements>>("TQor_Level_Room.GetReflectElements"),
      Method<&RoomNode<&R::BlendedElements>>("TQor_Level_Room.GetBlendedElements"),
      Method<&RoomNode<&R::PostSceneElements>>("TQor_Level_Room.GetPostSceneElements"),
      Method<&RoomNode<&R::MenuElements>>("TQor_Level_Room.GetMenuElementsElements"),
      Method<&RoomNode<&R::Root>>("TQor_Level_Room.GetRootObject"),
      Method<&RoomGroup<&R::Geometry>>("TQor_Level_Room.GetGeometryObject"),
      Method<&RoomGroup<&R::Lights>>("TQor_Level_Room.GetLightsObject"),
      Method<&RoomGroup<&R::Positions>>("TQor_Level_Room.GetPositionsObject"),
      Getter<&R::LevelRoomState, AsByte>("TQor_Level_Room.GetLevelRoomState"),
      Setter<&R::LevelRoomState, AsByte>("TQor_Level_Room.SetLevelRoomState", "State"),
      Getter<&F::Enabled, AsBoolean>("TQor_Level_Fog.Enabled"),
      Setter<&F::Enabled, AsBoolean>("TQor_Level_Fog.SetEnabled"),
      Getter<&F::FogColor>("TQor_Level_Fog.FogColor"),
      Setter<&F::FogColor>("TQor_Level_Fog.SetFogColor"),
      Getter<&F::FogMode, AsByte>("TQor_Level_Fog.FogMode"),
      Setter<&F::FogMode, AsByte>("TQor_Level_Fog.SetFogMode", "Mode"),
      Getter<&F::FogStart>("TQor_Level_Fog.FogStart"),
      Getter<&F::FogEnd>("TQor_Level_Fog.FogEnd"),
      Getter<&F::FogDensity>("TQor_Level_Fog.FogDensity"),
      Setter<&F::FogStart>("TQor_Level_Fog.SetFogStart"),
      Setter<&F::FogEnd>("TQor_Level_Fog.SetFogEnd"),
      Setter<&F::FogDensity>("TQor_Level_Fog.SetFogDensity"),
      Method<&DoRender>("TQor_Level_Fog.DoRender"),
  };
  static_assert(std::tuple_size_v<decltype(Rows)> == 42);
  return {Rows.begin(), Rows.end()};
}

}  // namespace

const TScriptBindingUnit& LevelBindingUnit() {
  // Four classes are listed because the rows take or return each of them; the portal list is only
  // handed out here.
  static const TScriptBindingUnit Unit(
      "Qor_Script_inc_Level", "Qor_Level", LevelRows(),
      {&TLevel::StaticScriptClass, &TLevelRoom::StaticScriptClass, &TLevel_Fog::StaticScriptClass,
       &TLevel_PortalList::StaticScriptClass},
      &RegisterBindingUnit<&LevelBindingUnit>);
  return Unit;
}

}  // namespace qorvex
