/*
 * Checks the LAN datagram from its bytes up: four check bytes in front of a text, an answer built
 * from a computer name and an info string, the acceptance of a received datagram and the splitting
 * of its text. The first test compares WithLanCheck with bytes written out in hex; the later ones
 * use it to build their datagrams, so they rest on it.
 */
#include "net/lan_datagram.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "support/hex_bytes.h"

namespace qorvex {
namespace {

struct LanCheckCase {
  std::string Text;
  const char* CheckHex;  // the four check bytes on the wire
};

// The sum is cut to one byte before it is shifted, so the value fits in two bytes and the last two
// on the wire stay zero: for "abc", 0x26 * 256 + 0x60 = 0x2660.
TEST(LanCheckValue, SumTimes256PlusExclusiveOrAsLittleEndianBytes) {
  const LanCheckCase Cases[] = {
      {"abc", "60 26 00 00"},  // 294 mod 256 = 0x26, 97 ^ 98 ^ 99 = 0x60
      {"A", "41 41 00 00"},    // one character: sum and exclusive or are the byte
      // The longest text: 508 * 255 mod 256 = 4; an even count of equal bytes cancels.
      {std::string(508, '\xFF'), "00 04 00 00"},
      {"", "00 00 00 00"},
  };
  EXPECT_EQ(LanCheckValue("abc"), 0x00002660u);
  for (const LanCheckCase& Case : Cases) {
    SCOPED_TRACE(Case.Text.size());
    EXPECT_EQ(WithLanCheck(Case.Text), test::HexBytes(Case.CheckHex) + Case.Text);
  }
}

TEST(LanAnswer, IsCheckBytesThenComputerNameCommaInfoString) {
  const std::string Answer = BuildLanAnswer("PC", "QOR--16784--Test--");
  EXPECT_EQ(Answer, WithLanCheck("PC,QOR--16784--Test--"));
  EXPECT_EQ(AcceptLanAnswer(Answer), "PC,QOR--16784--Test--");
  // With both parts empty the comma remains, and as a single character 0x2C it is its own sum and
  // its own exclusive or.
  EXPECT_EQ(BuildLanAnswer("", ""), test::HexBytes("2C 2C 00 00") + ",");
}

struct LanAcceptCase {
  const char* Name;
  std::string Datagram;
  std::optional<std::string> Text;
};

TEST(LanAnswer, AcceptsFiveTo512BytesWithAMatchingCheck) {
  // With the four check bytes this makes exactly 512, the largest datagram accepted.
  const std::string Longest(508, '\xFF');
  std::string WrongLow = WithLanCheck("abc");
  WrongLow[0] = '\x61';
  std::string WrongSum = WithLanCheck("abc");
  WrongSum[1] = '\x27';
  const LanAcceptCase Cases[] = {
      {"probe", "blah", std::nullopt},
      {"4 bytes, empty text", WithLanCheck(""), std::nullopt},
      {"5 bytes", WithLanCheck("A"), "A"},
      {"wrong exclusive-or byte", WrongLow, std::nullopt},
      {"wrong sum byte", WrongSum, std::nullopt},
      {"third check byte not 0", test::HexBytes("60 26 01 00") + "abc", std::nullopt},
      {"fourth check byte not 0", test::HexBytes("60 26 00 01") + "abc", std::nullopt},
      {"512 bytes", WithLanCheck(Longest), Longest},
      {"513 bytes", WithLanCheck(Longest + "\xFF"), std::nullopt},
      {"empty", "", std::nullopt},
  };
  for (const LanAcceptCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    EXPECT_EQ(AcceptLanAnswer(Case.Datagram), Case.Text);
  }
}

struct LanSplitCase {
  const char* Text;
  const char* ComputerName;
  const char* InfoString;
};

TEST(LanAnswerText, SplitsAtTheFirstComma) {
  // A text without a comma is all info string and leaves the name empty; after the first comma,
  // further ones belong to the info string.
  const LanSplitCase Cases[] = {
      {"PC,QOR--1--x--", "PC", "QOR--1--x--"},
      {"a,b,c", "a", "b,c"},
      {"QOR--1--x--", "", "QOR--1--x--"},
      {",info", "", "info"},
      {"PC,", "PC", ""},
      {"", "", ""},
  };
  for (const LanSplitCase& Case : Cases) {
    SCOPED_TRACE(Case.Text);
    const TLanAnswerText Parts = SplitLanAnswerText(Case.Text);
    EXPECT_EQ(Parts.ComputerName, Case.ComputerName);
    EXPECT_EQ(Parts.InfoString, Case.InfoString);
  }
}

TEST(LanComputerName, IsTheHostNameUpToItsFirstDotWithoutCommasAtMost15Bytes) {
  // Commas are dropped because the answer is split at its first one. They go before the cut to 15
  // bytes: sixteen digits with commas between them give fifteen digits, where cutting first would
  // leave eight.
  const std::pair<const char*, const char*> Cases[] = {
      {"gallery", "gallery"},
      {"gallery.example.org", "gallery"},
      {"a,b.c,d", "ab"},
      {"averyveryverylonghostname", "averyveryverylo"},
      {"1,2,3,4,5,6,7,8,9,0,1,2,3,4,5,6", "123456789012345"},
      {".example", ""},
      {"", ""},
  };
  for (const auto& [HostName, Expected] : Cases) {
    SCOPED_TRACE(HostName);
    EXPECT_EQ(LanComputerName(HostName), Expected);
  }
}

}  // namespace
}  // namespace qorvex
