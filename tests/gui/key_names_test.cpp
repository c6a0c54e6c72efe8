// The names of key codes on the Input options page: the table's language texts and fixed signs,
// the function keys, characters and codes no character has.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "core/language_texts.h"
#include "gui/key_names.h"

namespace qorvex {
namespace {

// Pairs a key code with the exact text KeyName must return for it; the suite runs each pair as a
// test of its own. A separate test then changes one language text and expects the name to follow.
struct NameCase {
  int32_t code;
  std::string name;
};

class KeyNameTest : public testing::TestWithParam<NameCase> {};

TEST_P(KeyNameTest, NamesTheCode) { EXPECT_EQ(KeyName(GetParam().code), GetParam().name); }

// The cases sit at the edges of the code ranges. Function keys count from 112, so 135 is F24 (135
// - 111), and 136 is already a plain character again. Codes up to 255 without a name give their
// single byte, while 256, 1000 and -1 fit no byte and come back as decimal numbers.
INSTANTIATE_TEST_SUITE_P(Codes, KeyNameTest,
                         testing::Values(NameCase{0, ""}, NameCase{1, "Left mouse button"},
                                         NameCase{2, "Right mouse button"}, NameCase{4, "Middle mouse button"},
                                         NameCase{9, "\t"}, NameCase{13, "Enter"}, NameCase{48, "0"},
                                         NameCase{65, "A"}, NameCase{96, "NUM 0"}, NameCase{105, "NUM 9"},
                                         NameCase{106, "*"}, NameCase{107, "+"}, NameCase{108, "Seperator"},
                                         NameCase{109, "-"}, NameCase{110, ","}, NameCase{111, "/"},
                                         NameCase{112, "F1"}, NameCase{123, "F12"}, NameCase{135, "F24"},
                                         NameCase{136, "\x88"}, NameCase{165, "Right alt"},
                                         NameCase{251, "Mouse wheel up"}, NameCase{252, "Mouse wheel down"},
                                         NameCase{255, "\xFF"}, NameCase{256, "256"}, NameCase{1000, "1000"},
                                         NameCase{-1, "-1"}));

TEST(KeyNameLanguageTest, NamedCodesFollowTheLanguageText) {
  // The text is shared by the whole process, so the destructor resets it even when the test leaves
  // early; otherwise the case expecting "Enter" could fail after this one.
  struct Restore {
    ~Restore() { ResetLanguageTexts(); }
  } const Restored;
  Qor_Text_Menu_Options_Input_Keys_VK_RETURN = "Eingabe";
  EXPECT_EQ(KeyName(13), "Eingabe");
}

}  // namespace
}  // namespace qorvex
