/*
 * Runs short script bodies against a script manager of the test's own, beside native helper
 * routines that change the same state from outside the script. RunMain wraps a body in a unit for
 * the harness, and its output comes back through the roots into Log. The helpers are free
 * functions without a world argument, so they find their target through CurrentWorld and
 * ScriptManager, which allows one live world at a time.
 */
#include "service_units_world.h"

#include "core/texture_pool.h"
#include "level/level.h"
#include "script/script_manager.h"
#include "scriptbindings/binding_unit.h"
#include "support/texture_pool_fixture.h"

namespace qorvex::test {

namespace {

ServiceUnitsWorld* CurrentWorld = nullptr;

void FillGlobals(int32_t Count) {
  for (int32_t Index = 0; Index < Count; ++Index) {
    // Count 3 makes Engine.Fill.0 to Engine.Fill.2; 0 or less makes nothing.
    ScriptManager->Variables.SetInteger("Engine.Fill." + std::to_string(Index), Index);
  }
}

void SetLongString(const std::string& Name, int32_t Length) {
  ScriptManager->Variables.SetString(Name, std::string(static_cast<size_t>(Length), 'x'));
}

// Needs a live world on which MakeEngineWithPools was called, since both pointers are followed
// unchecked.
void FreePools() { CurrentWorld->Engine->Level().TexturePool->Clear(); }

const TScriptBindingUnit& ServiceTestUnit() {
  static const TScriptBindingUnit Unit(
      "Test_Script_inc_Service", "Test_Service",
      {Free<&FillGlobals>("Test_Service_FillGlobals", "Count"),
       Free<&SetLongString>("Test_Service_SetLongString", "Name, Length"),
       Free<&FreePools>("Test_Service_FreePools")},
      {}, &RegisterBindingUnit<&ServiceTestUnit>);
  return Unit;
}

}  // namespace

ServiceUnitsWorld::ServiceUnitsWorld()
    : Harness({&ServiceTestUnit()}) {
  SetScriptBindingRoots(&Roots_);
  CurrentWorld = this;
}

ServiceUnitsWorld::~ServiceUnitsWorld() {
  CurrentWorld = nullptr;
  SetScriptBindingRoots(nullptr);
  // Members are destroyed after this body, so the scripts are unloaded while Installed_ and Engine
  // are still alive.
  Harness.Manager.UnloadLevelScripts();
}

void ServiceUnitsWorld::MakeEngineWithPools() {
  Engine = std::make_unique<TQorvexEngine_Base>();
  TLevel_TexturePool& Pools = *Engine->Level().TexturePool;
  OpenPoolFromFiles(*Pools.AddPool(),
                    {{"", "ENTRYNAME", "Walls", ccStored},
                     {"", "BeforeBindScript.qSc", "Units.BeforeBind", ccStored},
                     TextureFile("wall", "DATA", SolidBmp(4, 4, 255, 0, 0)),
                     TextureFile("floor", "DATA", SolidBmp(4, 4, 0, 255, 0)),
                     TextureFile("broken", "DATA", "not a picture")});
  OpenPoolFromFiles(*Pools.AddPool(), {{"", "ENTRYNAME", "Doors", ccStored},
                                       TextureFile("door", "DATA", SolidBmp(4, 4, 0, 0, 255))});
}

bool ServiceUnitsWorld::RunMain(const std::string& Vars, const std::string& Body) {
  Harness.Reports.clear();
  Log.clear();
  // An empty Vars leaves the var line out, since the keyword needs at least one declaration after
  // it.
  return Harness.Run(
      "unit Main;\r\nuses Qor_TexturePool, Qor_GlobalVariables, Qor_DebugUtils, Test_Service;\r\n" +
      (Vars.empty() ? std::string() : "var " + Vars + "\r\n") + "begin\r\n" + Body +
      "\r\nend.\r\n");
}

std::vector<std::string> ServiceUnitsWorld::LogTexts() const {
  std::vector<std::string> Texts;
  for (const TLogLine& Entry : Log) Texts.push_back(Entry.Line);
  return Texts;
}

}  // namespace qorvex::test
