// The operations of fuzz_script_string_list and how an input spells them: one byte, the
// operation (modulo kStringListOpCount), then its arguments; an index is one byte, a string a
// length byte and that many bytes (cut short at the end of the input).
#pragma once

#include <cstdint>

namespace qorvex::fuzz {

enum TStringListOp : uint8_t {
  kOpAdd,             // string
  kOpInsert,          // index, string
  kOpDelete,          // index
  kOpSort,
  kOpCaseSwitch,
  kOpSetText,         // string
  kOpSetCommaText,    // string
  kOpSetValues,       // name string, value string
  kOpSortedSwitch,
  kOpExchange,        // index, index
  kOpSetDuplicates,   // value byte
  kOpMove,            // index, index
  kStringListOpCount
};

}  // namespace qorvex::fuzz
