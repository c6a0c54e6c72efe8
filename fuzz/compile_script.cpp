// Compiles arbitrary text as a script unit. The input holds several unit texts separated
// by NUL bytes: the first is compiled, and a used or included unit N is the first text
// that begins with "unit N" (any letter case), else the whole input, so uses clauses
// nest through the texts and recurse through the same text.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/text_encoding.h"
#include "script/parser.h"

namespace qorvex::fuzz_target::compile_script {

int TestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::vector<std::string_view> units;
  for (std::size_t start = 0;;) {
    const std::size_t end = text.find('\0', start);
    units.push_back(std::string_view(text).substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  qorvex::TQorScript_Parser parser;
  parser.OnGetUnitSource = [&](qorvex::TQorScript_Parser&, const std::string& name, std::string& source) {
    const std::string header = qorvex::LowerCase1252("unit " + name);
    source = text;
    for (std::string_view unit : units) {
      if (qorvex::LowerCase1252(unit.substr(0, header.size())) == header) {
        source = unit;
        break;
      }
    }
    return true;
  };
  parser.SetSource(std::string(units.front()));
  parser.Compile();
  return 0;
}

}  // namespace qorvex::fuzz_target::compile_script
