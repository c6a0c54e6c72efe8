/*
 * Builds texts for log lines from copies of what is passed in.
 */
#include "server/log_text.h"

namespace qorvex {

std::string LogSafeText(std::string_view Text) {
  std::string Result(Text);
  for (char& C : Result) {
    // Where char is signed, byte 0xE4 would compare as -28 and be blanked; the cast makes it 228.
    const auto Byte = static_cast<unsigned char>(C);
    if (Byte < 32 || Byte == 127) C = ' ';
  }
  return Result;
}

std::string ListenPlaceText(std::string_view Protocol, uint16_t Port, std::string_view Address) {
  return std::string(Protocol) + " port " + std::to_string(Port) + " of " +
         (Address.empty() ? std::string("every address (0.0.0.0)") : std::string(Address));
}

}  // namespace qorvex
