// Runs the form routines and HtmlEscape on arbitrary bytes: the first byte gives the length of a
// field name, the rest is the data. Checks: escaped text holds no markup character, decoding
// never grows a text beyond twice its size, and HTML entities replace every umlaut.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz_input.h"
#include "server/http_form.h"
#include "server/http_response.h"

namespace qorvex::fuzz_target::http_form {

int TestOneInput(const uint8_t* Data, size_t Size) {
  using namespace qorvex;
  fuzz::TFuzzInput Input(Data, Size);
  const std::string Name = Input.Bytes(Input.Byte() % 32);
  const std::string Text = Input.Bytes(Size);

  const std::string Value = GetFormField(Text, Name);
  if (Value.size() > 2 * Text.size()) std::abort();
  for (const bool ToLineBreaks : {false, true}) {
    if (DecodeFormValue(Text, ToLineBreaks).size() > 2 * Text.size()) std::abort();
  }
  const std::string Escaped = HtmlEscape(Text);
  if (Escaped.find_first_of("<>\"") != std::string::npos) std::abort();
  const std::string Entities = EntitiesToUmlauts(Text, TUmlautDirection::ToEntities);
  if (Entities.find_first_of("\xDC\xFC\xC4\xE4\xD6\xF6\xDF") != std::string::npos) std::abort();
  if (EntitiesToUmlauts(Entities, TUmlautDirection::ToCharacters).size() > Text.size() * 7) {
    std::abort();
  }
  return 0;
}

}  // namespace qorvex::fuzz_target::http_form
