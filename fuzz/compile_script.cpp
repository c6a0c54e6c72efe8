// Compiles arbitrary text as a script unit; units it uses or includes are the input
// itself, so directives and uses clauses recurse through the same text.
#include <cstddef>
#include <cstdint>
#include <string>

#include "script/parser.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  qorvex::TQorScript_Parser parser;
  parser.OnGetUnitSource = [&text](qorvex::TQorScript_Parser&, const std::string&, std::string& source) {
    source = text;
    return true;
  };
  parser.SetSource(text);
  parser.Compile();
  return 0;
}
