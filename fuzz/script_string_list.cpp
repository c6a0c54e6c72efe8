// Builds a string list from a sequence of operations with a low string limit. After each step:
// the comma text reads back as the same strings, the line text too when no string holds CR or
// LF, and on a sorted list not touched by Exchange since it was last ordered, Find agrees with a
// linear scan. Only the list's own errors and the budget's may end an operation.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/list_error.h"
#include "script/operators.h"
#include "script/script_error.h"
#include "scriptbindings/classes/script_owned_objects.h"
#include "scriptbindings/classes/string_list.h"
#include "fuzz_input.h"
#include "string_list_ops.h"

namespace qorvex::fuzz_target::script_string_list {

namespace {

using namespace qorvex;
using namespace qorvex::fuzz;
using script_classes::TStringList;

// An index is one byte (from -2), a string a length byte and its bytes.
class TInput : public TFuzzInput {
 public:
  using TFuzzInput::TFuzzInput;
  int32_t Index() { return static_cast<int32_t>(Byte()) - 2; }
  std::string Text() { return Bytes(Byte()); }
};

void Require(bool Holds) {
  if (!Holds) std::abort();
}

void CheckRoundTrips(const TStringList& List) {
  try {
    TStringList Copy;
    Copy.SetCommaText(List.GetCommaText());
    Require(Copy.Strings() == List.Strings());
  } catch (const EQorScriptError&) {
    // The comma text is longer than the string limit.
  }
  for (const std::string& Item : List.Strings()) {
    if (Item.find_first_of("\r\n") != std::string::npos) return;
  }
  try {
    TStringList Copy;
    Copy.SetText(List.GetText());
    Require(Copy.Strings() == List.Strings());
  } catch (const EQorScriptError&) {
  }
}

void CheckFind(const TStringList& List, std::string_view Probe) {
  const auto& Items = List.Strings();
  int32_t Linear = static_cast<int32_t>(Items.size());
  for (size_t Index = 0; Index < Items.size(); ++Index) {
    if (List.Compare(Items[Index], Probe) >= 0) {
      Linear = static_cast<int32_t>(Index);
      break;
    }
  }
  int32_t Found = -1;
  const bool Present = List.Find(Probe, Found);
  Require(Found == Linear);
  Require(Present == (Linear < static_cast<int32_t>(Items.size()) &&
                      List.Compare(Items[static_cast<size_t>(Linear)], Probe) == 0));
}

}  // namespace

int TestOneInput(const uint8_t* Data, size_t Size) {
  static const bool Ready = [] {
    SetScriptStringLimit(512);
    return true;
  }();
  (void)Ready;
  TInput Input(Data, Size);
  TStringList List;
  bool Disordered = false;
  for (int Step = 0; Step < 256 && !Input.AtEnd(); ++Step) {
    const auto Op = static_cast<TStringListOp>(Input.Byte() % kStringListOpCount);
    try {
      switch (Op) {
        case kOpAdd: List.Add(Input.Text()); break;
        case kOpInsert: {
          const int32_t Index = Input.Index();
          List.Insert(Index, Input.Text());
          break;
        }
        case kOpDelete: List.Delete(Input.Index()); break;
        case kOpSort:
          List.Sort();
          Disordered = false;
          break;
        case kOpCaseSwitch:
          List.SetCaseSensitive(!List.CaseSensitive());
          if (List.Sorted()) Disordered = false;
          break;
        case kOpSetText:
          List.SetText(Input.Text());
          Disordered = false;
          break;
        case kOpSetCommaText:
          List.SetCommaText(Input.Text());
          Disordered = false;
          break;
        case kOpSetValues: {
          const std::string Name = Input.Text();
          List.SetValue(Name, Input.Text());
          break;
        }
        case kOpSortedSwitch:
          if (!List.Sorted()) Disordered = false;
          List.SetSorted(!List.Sorted());
          break;
        case kOpExchange: {
          const int32_t First = Input.Index();
          List.Exchange(First, Input.Index());
          Disordered = true;
          break;
        }
        case kOpSetDuplicates: List.SetDuplicates(static_cast<int8_t>(Input.Byte())); break;
        case kOpMove: {
          const int32_t First = Input.Index();
          List.Move(First, Input.Index());
          break;
        }
        case kStringListOpCount: break;
      }
    } catch (const EListError&) {
    } catch (const EQorScriptError&) {
    }
    CheckRoundTrips(List);
    if (List.Sorted() && !Disordered) {
      for (const std::string& Item : List.Strings()) CheckFind(List, Item);
      CheckFind(List, "m");
    }
  }
  ScriptOwnedObjects().ReleaseUnowned();
  return 0;
}

}  // namespace qorvex::fuzz_target::script_string_list
