/*
 * Implements a script binding unit for tests and keeps the objects that scripts create through it.
 * The creators all go through Make, which stores each new object in the single MadeProbes list and
 * hands out a plain pointer. An object stays there until a script frees it with TTestProbe.Free or
 * a test calls FreeMadeProbes. ProbeBindingUnit ties the names that scripts use to the fields and
 * functions.
 */
#include "support/probe_binding_unit.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "script/script_error.h"
#include "scriptbindings/binding_limits.h"
#include "scriptbindings/binding_rows.h"

namespace qorvex::test {

namespace {

// The list owns its objects through their TScriptObject base, so one list serves all three
// classes. It is created on first use and shared by every caller.
std::vector<std::unique_ptr<TScriptObject>>& MadeProbes() {
  static std::vector<std::unique_ptr<TScriptObject>> Probes;
  return Probes;
}

template <class T>
T* Make() {
  // The check comes before anything is created, so if it throws, the list is unchanged.
  RequireScriptMadeObjectRoom();
  auto Made = std::make_unique<T>();
  Made->MarkScriptMade();
  MadeProbes().push_back(std::move(Made));
  // Made is null after the move, so the pointer is read back from the list. The cast down to T
  // holds because the last element was just created as a T.
  return static_cast<T*>(MadeProbes().back().get());
}

TTestProbe* CreateProbe() { return Make<TTestProbe>(); }
TTestProbeChild* CreateChild() { return Make<TTestProbeChild>(); }
TTestOther* CreateOther() { return Make<TTestOther>(); }

// Destroys Probe, so neither the reference nor a script's pointer to it may be used afterwards. An
// object missing from the list, such as one that a test owns itself, raises a script error and is
// not deleted.
void FreeProbe(TTestProbe& Probe) {
  auto& Probes = MadeProbes();
  const auto Found = std::find_if(Probes.begin(), Probes.end(),
                                  [&Probe](const auto& Made) { return Made.get() == &Probe; });
  if (Found == Probes.end()) throw EQorScriptError("not made by a script");
  Probes.erase(Found);
}

// With Single 1.5, a Count of 3 and a Step of 0.5 the result is 3.0.
float Sum(TTestProbe& Probe, int32_t Count, float Step) {
  return Probe.Single + static_cast<float>(Count) * Step;
}
// Out is read as well as written: "ab" with a Text of "c" becomes "abc".
void AppendText(TTestProbe& Probe, TVar<std::string>& Out) { Out.Set(Out.Get() + Probe.Text); }
void ReadNumbers(TTestProbe& Probe, TVar<int32_t>& Number, TVar<float>& Single) {
  Number.Set(Probe.Number);
  Single.Set(Probe.Single);
}
TTestProbe* Self(TTestProbe& Probe) { return &Probe; }
// A pointer parameter can be null, unlike the reference that Self takes, and null is passed back
// unchanged.
TTestProbe* OrNil(TTestProbe* Probe) { return Probe; }
std::string ClassOf(TScriptObject* Object) {
  return Object == nullptr ? "nil" : Object->ScriptClass().Name;
}
// Counts the listed objects of all three classes, not just TTestProbe.
int32_t LiveProbes() { return static_cast<int32_t>(MadeProbes().size()); }
void Ping(TTestOther&) {}

}  // namespace

const TScriptBindingUnit& ProbeBindingUnit() {
  // Each row pairs a script name with a field or function. FlagByte and ByteValue are both
  // uint8_t, so AsBoolean and AsByte are needed to tell a boolean from a number. The Empty rows
  // give only a signature, with no function behind it. A new class also needs its entry in the
  // list after the rows.
  static const TScriptBindingUnit Unit(
      "Test_Script_inc_Probe", "Test_Probe",
      {
          Getter<&TTestProbe::Flag>("TTestProbe.GetFlag"),
          Setter<&TTestProbe::Flag>("TTestProbe.SetFlag"),
          Getter<&TTestProbe::FlagByte, AsBoolean>("TTestProbe.GetFlagByte"),
          Setter<&TTestProbe::FlagByte, AsBoolean>("TTestProbe.SetFlagByte"),
          Getter<&TTestProbe::ByteValue, AsByte>("TTestProbe.GetByte"),
          Setter<&TTestProbe::ByteValue, AsByte>("TTestProbe.SetByte"),
          Getter<&TTestProbe::WordValue, AsWord>("TTestProbe.GetWord"),
          Setter<&TTestProbe::WordValue, AsWord>("TTestProbe.SetWord"),
          Getter<&TTestProbe::Number>("TTestProbe.GetNumber"),
          Setter<&TTestProbe::Number>("TTestProbe.SetNumber"),
          Getter<&TTestProbe::Single>("TTestProbe.GetSingle"),
          Setter<&TTestProbe::Single>("TTestProbe.SetSingle"),
          Getter<&TTestProbe::Double>("TTestProbe.GetDouble"),
          Setter<&TTestProbe::Double>("TTestProbe.SetDouble"),
          Getter<&TTestProbe::Text>("TTestProbe.GetText"),
          Setter<&TTestProbe::Text>("TTestProbe.SetText", "Text"),
          Getter<&TTestProbe::Position>("TTestProbe.GetPosition"),
          Setter<&TTestProbe::Position>("TTestProbe.SetPosition"),
          Getter<&TTestProbe::Color>("TTestProbe.GetColor"),
          Setter<&TTestProbe::Color>("TTestProbe.SetColor"),
          Method<&Sum>("TTestProbe.Sum", "Count, Step"),
          Method<&AppendText>("TTestProbe.AppendText", "Out"),
          Method<&ReadNumbers>("TTestProbe.ReadNumbers"),
          Method<&Self>("TTestProbe.Self"),
          Method<&FreeProbe>("TTestProbe.Free"),
          SelfUnused<TTestProbe, &LiveProbes>("TTestProbe.LiveProbes"),
          Empty<int32_t(TTestProbe&)>("TTestProbe.Reserved"),
          Method<&Ping>("TTestOther.Ping"),
          Free<&CreateProbe>("Test_Probe_Create"),
          Free<&CreateChild>("Test_Probe_CreateChild"),
          Free<&CreateOther>("Test_Probe_CreateOther"),
          Free<&OrNil>("Test_Probe_OrNil", "Probe"),
          Free<&ClassOf>("Test_Probe_ClassOf", "Item"),
          Empty<void(int32_t)>("Test_Probe_Nothing"),
      },
      {&TTestProbe::StaticScriptClass, &TTestProbeChild::StaticScriptClass,
       &TTestOther::StaticScriptClass},
      &RegisterBindingUnit<&ProbeBindingUnit>);
  return Unit;
}

size_t MadeProbeCount() { return MadeProbes().size(); }
// At least one object must be in the list, as back() on an empty vector is undefined. The
// reference ends when that object is freed.
TScriptObject& LastMadeProbe() { return *MadeProbes().back(); }
// Pointers that scripts still hold to these objects are invalid after this call.
void FreeMadeProbes() { MadeProbes().clear(); }

}  // namespace qorvex::test
