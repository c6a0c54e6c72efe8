/*
 * Checks that LogSafeText replaces each control byte and DEL by one blank and leaves other bytes
 * alone, first with sample texts, then byte by byte.
 */
#include "server/log_text.h"

#include <gtest/gtest.h>

#include <string>

namespace qorvex {
namespace {

struct TLogTextCase {
  std::string Text;
  std::string Expected;
};

TEST(LogSafeText, ControlBytesAndDeleteBecomeBlanks) {
  using namespace std::string_literals;
  // CR LF gives two blanks, so the text keeps its length but stays on one log line. The literal
  // after \x7f is split because the hex escape would otherwise take in the b.
  const TLogTextCase Cases[] = {
      {"", ""},
      {"Hello, World!", "Hello, World!"},
      {"hi\r\nAdmin - Shut down server initiated", "hi  Admin - Shut down server initiated"},
      {"\x1b[2Jx", " [2Jx"},
      {"a\x7f" "b", "a b"},
      {"a\0b"s, "a b"},
      {"\x01\x1f\x20", "   "},
      // Windows-1252 letters and the bytes above DEL stay as they are.
      {"Gr\xfc\xdf \x80\x81\xff", "Gr\xfc\xdf \x80\x81\xff"},
  };
  for (const auto& Case : Cases) EXPECT_EQ(LogSafeText(Case.Text), Case.Expected) << Case.Text;
}

TEST(LogSafeText, EveryByteBelowBlankAndDeleteIsBlankedAndNoOther) {
  for (int Byte = 0; Byte < 256; ++Byte) {
    // Where char is signed, 0xFC is -4; a plain signed comparison with 32 would blank it.
    const std::string Text(1, static_cast<char>(Byte));
    const bool Blanked = Byte < 32 || Byte == 127;
    EXPECT_EQ(LogSafeText(Text), Blanked ? std::string(" ") : Text) << Byte;
  }
}

}  // namespace
}  // namespace qorvex
