/*
 * Encodes script binding calls as the byte strings that the host-call fuzz target takes as input,
 * and builds its starting seeds. HostCallRows fixes the numbering of the routines; HostCallWriter
 * appends a routine's number and then its arguments, with Call filling in plain default values.
 * HostCallSeeds covers each registered row that way and adds two hand-made sequences in which
 * later calls work on objects from earlier ones.
 */
#include "support/host_call_input.h"

#include <algorithm>
#include <bit>

#include "scriptbindings/binding_unit.h"
#include "scriptbindings/script_bindings.h"

namespace qorvex::test {

// Built on the first call and then kept. A row's position here is its number in the input, so a
// change in unit or row order changes what existing inputs call.
const std::vector<const TScriptBindingRow*>& HostCallRows() {
  static const std::vector<const TScriptBindingRow*> Rows = [] {
    RegisterScriptBindings();
    std::vector<const TScriptBindingRow*> All;
    for (const TScriptBindingUnit* Unit : ScriptBindingUnits()) {
      for (const TScriptBindingRow& Row : Unit->Rows) All.push_back(&Row);
    }
    return All;
  }();
  return Rows;
}

// Low byte first, whatever the host's byte order.
void HostCallWriter::Raw32(uint32_t Value) {
  for (int Shift = 0; Shift < 32; Shift += 8) Bytes_ += static_cast<char>((Value >> Shift) & 0xFF);
}

// The row is found by address, so pass an element of the registered tables, not a copy. Row 300 is
// written as 0x2C, 0x01, then the variation.
void HostCallWriter::Routine(const TScriptBindingRow& Row, uint8_t Variation) {
  const auto& Rows = HostCallRows();
  const auto Index = static_cast<uint32_t>(std::find(Rows.begin(), Rows.end(), &Row) - Rows.begin());
  Bytes_ += static_cast<char>(Index & 0xFF);
  Bytes_ += static_cast<char>(Index >> 8);
  Bytes_ += static_cast<char>(Variation);
  ++Calls_;
}

// A value from kIntegerPicks takes one byte, its index. Others take the marker 0xFF and their low
// 32 bits: 70000, if not a pick, becomes FF 70 11 01 00.
void HostCallWriter::Integer(int64_t Value) {
  const auto* Pick = std::find(kIntegerPicks.begin(), kIntegerPicks.end(), Value);
  if (Pick != kIntegerPicks.end()) {
    Bytes_ += static_cast<char>(Pick - kIntegerPicks.begin());
    return;
  }
  Bytes_ += static_cast<char>(0xFF);
  Raw32(static_cast<uint32_t>(Value));
}

// Keeps the exact bit pattern: 1.0f is written as 00 00 80 3F.
void HostCallWriter::Single(float Value) { Raw32(std::bit_cast<uint32_t>(Value)); }

void HostCallWriter::String(const std::string& Text) {
  // The length has to fit in one byte, so longer text is cut.
  const std::string Kept = Text.substr(0, 255);
  Bytes_ += static_cast<char>(kRawString);
  Bytes_ += static_cast<char>(Kept.size());
  Bytes_ += Kept;
}

void HostCallWriter::Call(const TScriptBindingRow& Row, const std::string& Text) {
  Routine(Row);
  const TScriptRowSignature& Signature = *Row.Signature;
  // A method's own object goes before its parameters.
  if (Signature.IsMethod) Object(kSeenObject);
  for (const TScriptParamShape& Param : Signature.Params) {
    switch (Param.Kind) {
      case TScriptKind::Integer: Integer(1); break;
      case TScriptKind::Single: Single(1.0f); break;
      case TScriptKind::Boolean: Boolean(1); break;
      case TScriptKind::String: String(Text); break;
      case TScriptKind::Pointer: Raw32(0); break;
      case TScriptKind::Object: Object(kSeenObject); break;
      case TScriptKind::None: break;
    }
  }
}

namespace {

// Throws on an unknown name, so a renamed routine stops seed building instead of quietly dropping
// a step.
const TScriptBindingRow& RowOf(const std::string& Name) {
  for (const TScriptBindingRow* Row : HostCallRows()) {
    if (Name == Row->Name) return *Row;
  }
  throw std::invalid_argument("no binding row " + Name);
}

}  // namespace

std::string MenuBuildingSeed() {
  HostCallWriter Seed;
  Seed.Call(RowOf("Qor_GUI_Menu_GetOptionsMenu"));
  Seed.Call(RowOf("Qor_GUI_Create_ListView"));
  Seed.Call(RowOf("TQor_GUI_ListView.AddColumn"));
  Seed.Call(RowOf("TQor_GUI_ListView.AddItem"));
  Seed.Call(RowOf("TQor_GUI_ListItem.SubItems_Add"), "sub");
  // Routine with arguments written by hand, since Call would send kSeenObject and 1 here.
  Seed.Routine(RowOf("TQor_GUI_ListView.SetItemIndex"));
  Seed.Object(kSeenObject + 2);
  Seed.Integer(70000);
  Seed.Routine(RowOf("Qor_GUI_Create_Label"));
  Seed.Object(kSeenObject + 3);
  Seed.Call(RowOf("TQor_GUI_Label.SetCaption"), "Hello");
  Seed.Routine(RowOf("Qor_GUI_Create_Memo"));
  Seed.Object(kSeenObject + 4);
  Seed.Call(RowOf("TQor_GUI_Memo.SetText"), std::string(255, 'w'));
  Seed.Routine(RowOf("Qor_GUI_Create_Button"));
  Seed.Object(kSeenObject + 5);
  Seed.Call(RowOf("TQor_GUI_Object.Event_SetClick"), "GeneralLevelScripts.Level_AfterLoaded");
  return Seed.Bytes();
}

std::string BoardSeed() {
  HostCallWriter Seed;
  Seed.Call(RowOf("Qor_IngameMenu_List_GetList"));
  Seed.Call(RowOf("TQor_IngameMenuList.Item"));
  Seed.Call(RowOf("TQor_IngameMenu.GetRootObject"));
  Seed.Call(RowOf("Qor_GUI_Create_Label"));
  Seed.Call(RowOf("TQor_GUI_Label.SetCaption"), "Fuzz");
  Seed.Routine(RowOf("TQor_GUI_Object.GetObjectN"));
  Seed.Object(kSeenObject + 1);
  Seed.String("Press");
  Seed.Call(RowOf("Qor_ScriptManager_SetEventObject"));
  Seed.Call(RowOf("Qor_ScriptManager_RunScript"), "IngameMenus.Board_Press");
  return Seed.Bytes();
}

std::vector<std::string> HostCallSeeds() {
  std::vector<std::string> Seeds;
  RegisterScriptBindings();
  for (const TScriptBindingUnit* Unit : ScriptBindingUnits()) {
    HostCallWriter Seed;
    for (const TScriptBindingRow& Row : Unit->Rows) {
      // Splits a large unit: 2 * kMaxHostCalls + 1 rows give three seeds, exactly kMaxHostCalls
      // rows give one, and a unit without rows gives none. The writer starts anew for each unit,
      // so these seeds never mix units.
      if (Seed.Calls() == kMaxHostCalls) {
        Seeds.push_back(Seed.Bytes());
        Seed = HostCallWriter();
      }
      Seed.Call(Row);
    }
    if (Seed.Calls() > 0) Seeds.push_back(Seed.Bytes());
  }
  Seeds.push_back(MenuBuildingSeed());
  Seeds.push_back(BoardSeed());
  return Seeds;
}

}  // namespace qorvex::test
