#include "server/log_text.h"

namespace qorvex {

std::string LogSafeText(std::string_view Text) {
  std::string Result(Text);
  for (char& C : Result) {
    const auto Byte = static_cast<unsigned char>(C);
    if (Byte < 32 || Byte == 127) C = ' ';
  }
  return Result;
}

}  // namespace qorvex
