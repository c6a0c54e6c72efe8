/*
 * Lets scripts find the portals of a level by count, index or name, and read or change their
 * visibility switches and the names of their check scripts. The lookups are free functions that
 * take the level first and forward to its portal list, while the rest are rows that reach the
 * portal's fields directly. The rows are gathered once, when the unit is first asked for.
 */
#include "scriptbindings/level_binding_units.h"

#include <array>

#include "level/level.h"
#include "level/portal.h"
#include "level/portal_list.h"

namespace qorvex {

namespace {

// Over the level's own portal list.
int32_t PortalCount(TLevel& Level) { return Level.Portals->Count(); }
TLevel_Portal* PortalByIndex(TLevel& Level, int32_t Index) {
  return Level.Portals->GetByIndex(Index);
}
TLevel_Portal* PortalByName(TLevel& Level, const std::string& Name) {
  return Level.Portals->GetByName(Name);
}

// The setters only store: the visibility pass reads the switches and fires the scripts.
std::vector<TScriptBindingRow> LevelPortalRows() {
  using P = TLevel_Portal;
  // Script names are matched as text, so spellings such as Qor_Lv_Portel_GetByIndex are part of
  // the script interface.
  const std::array Rows{
      Free<&PortalCount>("Qor_Lv_Portal_Count", "Level"),
      Free<&PortalByIndex>("Qor_Lv_Portel_GetByIndex", "Level, Index"),
      Free<&PortalByName>("Qor_Lv_Portal_GetByName", "Level, Name"),
      Getter<&P::Visible, AsBoolean>("TLevel_Portal.GetVisible"),
      Setter<&P::Visible, AsBoolean>("TLevel_Portal.SetVisible"),
      Getter<&P::CheckVisible, AsBoolean>("TLevel_Portal.GetCheckVisible"),
      Setter<&P::CheckVisible, AsBoolean>("TLevel_Portal.SetCheckVisible"),
      Getter<&P::BeforeVisibleCheck>("TLevel_Portal.GetBeforeVisibleCheck"),
      Getter<&P::BeforeCalcVisibleCheck>("TLevel_Portal.GetBeforeCalcVisibleCheck"),
      Setter<&P::BeforeVisibleCheck>("TLevel_Portal.SetBeforeVisibleCheck", "Name"),
      Setter<&P::BeforeCalcVisibleCheck>("TLevel_Portal.SetBeforeCalcVisibleCheck", "Name"),
  };
  // Three lookups plus a getter and a setter for four fields: 3 + 4 * 2 = 11.
  static_assert(std::tuple_size_v<decltype(Rows)> == 11);
  return {Rows.begin(), Rows.end()};
}

}  // namespace

const TScriptBindingUnit& LevelPortalBindingUnit() {
  static const TScriptBindingUnit Unit("Qor_Script_inc_Level_Portal", "Qor_Level_Portals",
                                       LevelPortalRows(), {&TLevel_Portal::StaticScriptClass},
                                       &RegisterBindingUnit<&LevelPortalBindingUnit>);
  return Unit;
}

}  // namespace qorvex
