/*
 * Checks unique IDs, four 32-bit words of which the last is a check word over the other three,
 * from making them to storing them. The first tests cover the text form, the check word and
 * generation; the rest follow an ID through its scrambled stored form into a per-user file or,
 * when that cannot be written, an ini entry. Loading takes the same path back and can generate a
 * new ID when no valid one is found. The start value of the check word and the random generator
 * are global, so the tests that touch them depend on their state.
 */
#include "net/unique_id.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cctype>
#include <set>
#include <string>

#include "core/crc32.h"
#include "core/random_generator.h"
#include "platform/ini_file.h"
#include "support/scoped_environment.h"
#include "support/temp_dir.h"

namespace qorvex {
namespace {

using Words = std::array<uint32_t, 4>;

TUniqueID IDOf(const Words& W) { return TUniqueID{W}; }

struct TextCase {
  std::string Text;
  bool Result;
  Words Expected;  // from {9, 9, 9, 9}
};

class UniqueIDTextTest : public ::testing::TestWithParam<TextCase> {};

TEST_P(UniqueIDTextTest, ParsesWordByWord) {
  // The 9s show which words were written. Parsing stops at the first bad word, sets that one to 0
  // and leaves the later ones alone: "{1-0-3-4}" gives 1, 0, 9, 9.
  TUniqueID ID = IDOf({9, 9, 9, 9});
  EXPECT_EQ(TextToUniqueID(GetParam().Text, ID), GetParam().Result);
  EXPECT_EQ(ID.Words, GetParam().Expected);
}

// Size is judged by value, not by digits: sixteen digits with leading zeros pass, while 100000000
// needs 33 bits and fails. Signs, blanks and $ are refused, so a word is bare hexadecimal digits.
// The closing brace is required, and what follows it is ignored.
INSTANTIATE_TEST_SUITE_P(
    Texts, UniqueIDTextTest,
    ::testing::Values(
        TextCase{"{000001-ABCDEF-000010-12345678}", true, {1, 0xABCDEF, 0x10, 0x12345678}},
        TextCase{"{000001-abcdef-000010-12345678}", true, {1, 0xABCDEF, 0x10, 0x12345678}},
        TextCase{"{0-2-3-4}", false, {0, 9, 9, 9}}, TextCase{"{1-0-3-4}", false, {1, 0, 9, 9}},
        TextCase{"{1-2-3-4", false, {1, 2, 3, 0}}, TextCase{"{1-2-3}", false, {1, 2, 0, 9}},
        TextCase{"{FFFFFFFF-1-1-1}", true, {0xFFFFFFFF, 1, 1, 1}},
        TextCase{"{100000000-1-1-1}", false, {0, 9, 9, 9}},
        TextCase{"{0000000000000001-2-3-4}", true, {1, 2, 3, 4}},
        TextCase{"{1-2-3-4}tail-5}", true, {1, 2, 3, 4}},
        TextCase{"{1-+2-3-4}", false, {1, 0, 9, 9}}, TextCase{"{1- 2-3-4}", false, {1, 0, 9, 9}},
        TextCase{"{1-$2-3-4}", false, {1, 0, 9, 9}}, TextCase{"{1--3-4}", false, {1, 0, 9, 9}},
        TextCase{"", false, {0, 9, 9, 9}}));

TEST(UniqueIDTest, TextFormHasSixDigitsAtLeast) {
  EXPECT_EQ(UniqueIDToText(IDOf({1, 0xABCDEF, 0x10, 0x12345678})),
            "{000001-ABCDEF-000010-12345678}");
  // Six is a minimum, not a width to cut to: 0xFFFFFFFF keeps its eight digits and 5 is padded to
  // 000005. A zero word is written like any other, though reading it back fails.
  EXPECT_EQ(UniqueIDToText(IDOf({0, 0xFFFFFF, 0xFFFFFFFF, 5})), "{000000-FFFFFF-FFFFFFFF-000005}");
}

// The check word recomputed with a bitwise CRC-32 (no table): start value, words 3, 1, 2.
uint32_t BitwiseCheckWord(const TUniqueID& ID, uint32_t Start) {
  uint32_t Crc = Start;
  for (const std::size_t Index : {2, 0, 1}) {
    // Each word goes in from its lowest byte up, so 0x123456 is fed as 56, 34, 12, 00 on any
    // machine.
    for (int Shift = 0; Shift < 32; Shift += 8) {
      Crc ^= (ID.Words[Index] >> Shift) & 0xFF;
      for (int Bit = 0; Bit < 8; ++Bit) Crc = (Crc >> 1) ^ ((Crc & 1) ? 0xEDB88320u : 0u);
    }
  }
  // Returned as it stands, without the final inversion of the common CRC-32.
  return Crc;
}

TEST(UniqueIDTest, CheckWordIsTheAltCrcOfTheWords) {
  TUniqueID ID;
  MakeUniqueID(0x123456, 0xABCDEF, 0x000001, ID);
  EXPECT_EQ(ID.Words[3], BitwiseCheckWord(ID, kDefaultCRC32AltStart));
  EXPECT_EQ(UniqueIDCheckWord(ID), ID.Words[3]);
  EXPECT_TRUE(IsValidUniqueID(ID));
  // The start value takes part in each check, so changing it makes existing IDs invalid until it
  // is put back. It is global: left changed, it would upset the tests that follow.
  SetCRC32AltStart(0x01020304);
  EXPECT_FALSE(IsValidUniqueID(ID));
  SetCRC32AltStart(kDefaultCRC32AltStart);
  EXPECT_TRUE(IsValidUniqueID(ID));
  // A zero word is invalid even with its proper check word.
  MakeUniqueID(0x123456, 0, 1, ID);
  EXPECT_FALSE(IsValidUniqueID(ID));
}

TEST(UniqueIDTest, GeneratedIDsAreValidDistinctAndLeaveTheSharedSequence) {
  RandomGenerator.SetSeed(12345);
  std::set<Words> Seen;
  for (int Count = 0; Count < 100000; ++Count) {
    TUniqueID ID;
    GenerateUniqueID(ID);
    ASSERT_NE(ID.Words[0], 0u);
    ASSERT_NE(ID.Words[1], 0u);
    ASSERT_NE(ID.Words[2], 0u);
    // The OR of the three words has a bit above the 24th as soon as one of them does, so one
    // comparison checks all three.
    ASSERT_LE(ID.Words[0] | ID.Words[1] | ID.Words[2], 0xFFFFFFu);
    ASSERT_TRUE(IsValidUniqueID(ID));
    ASSERT_FALSE(SameUniqueID(ID, ReservedUniqueID()));
    // insert reports false for an ID seen before. Three words of 24 bits give 72 random bits, so a
    // repeat among 100000 points to a poor source, not to bad luck.
    ASSERT_TRUE(Seen.insert(ID.Words).second) << UniqueIDToText(ID);
  }
  // Making IDs must not disturb the sequence that other code draws from the shared generator, so
  // its seed is the same as before the loop.
  EXPECT_EQ(RandomGenerator.Seed(), 12345u);
}

TEST(UniqueIDTest, ReservedIDIsValidAndOnlyItself) {
  const TUniqueID& Reserved = ReservedUniqueID();
  EXPECT_TRUE(IsValidUniqueID(Reserved));
  EXPECT_TRUE(SameUniqueID(Reserved, Reserved));
  TUniqueID Other = Reserved;
  // Only the check word differs, by one bit, which shows that the comparison covers all four words
  // and not just the first three.
  Other.Words[3] ^= 1;
  EXPECT_FALSE(SameUniqueID(Reserved, Other));
}

TEST(UniqueIDTest, StoredFormIsScrambledAndFramed) {
  const TUniqueID ID = IDOf({1, 0xABCDEF, 0x10, 0x12345678});
  const std::string Stream = UniqueIDStoredForm(ID);
  const std::string Text = UniqueIDToText(ID);
  ASSERT_EQ(Stream.size(), 2 + 2 * Text.size());
  // The form opens with the number of digits that follow, in two bytes, low byte first, then has
  // two digits for each character. This text has 31 characters, so the bytes are 62 and 0 and the
  // whole takes 64.
  EXPECT_EQ(static_cast<unsigned char>(Stream[0]), 2 * Text.size());
  EXPECT_EQ(Stream[1], 0);
  EXPECT_EQ(Stream.find_first_not_of("0123456789ABCDEF", 2), std::string::npos);
  EXPECT_EQ(Stream.find("ABCDEF"), std::string::npos);
  EXPECT_EQ(UniqueIDFromStoredForm(Stream).Words, ID.Words);
}

class UniqueIDStorageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Sends the per-user value to a temporary folder, away from the real settings of whoever runs
    // the tests. The config folder itself is not created here, so a test can put a plain file in
    // its place.
    env.Set("XDG_CONFIG_HOME", (folder.path() / "config").string());
    MakeUniqueID(0x111111, 0x222222, 0x333333, Stored);
  }
  std::filesystem::path ValuePath() const { return folder.path() / "config/HexlaneSoft/Qvx/UID"; }
  // Stores Bytes as the per-user value.
  void StoreValue(std::string_view Bytes) {
    std::filesystem::create_directories(ValuePath().parent_path());
    test::WriteFileBytes(ValuePath(), Bytes);
  }
  TUniqueID Load(bool Generate) const {
    // Starting from 7s shows that loading clears the ID when it finds nothing, since the result is
    // then zeros and not the old words.
    TUniqueID ID = IDOf({7, 7, 7, 7});
    LoadUniqueID(Ini, "Player", "Id", ID, Generate);
    return ID;
  }

  test::TempDir folder;
  test::ScopedEnvironment env;
  IniFile Ini;
  TUniqueID Stored;
};

TEST_F(UniqueIDStorageTest, PerUserValueRoundTripsAndLeavesTheIni) {
  Ini.Parse("[Player]\r\nName=x\r\n");
  ASSERT_TRUE(SaveUniqueID(Ini, "Player", "Id", Stored));
  EXPECT_EQ(Ini.Text(), "[Player]\r\nName=x\r\n");
  EXPECT_EQ(test::ReadFileBytes(ValuePath()), UniqueIDStoredForm(Stored));
  EXPECT_EQ(Load(false).Words, Stored.Words);
  EXPECT_EQ(Load(true).Words, Stored.Words);
}

TEST_F(UniqueIDStorageTest, IniFallbackHoldsHexWhenThePerUserValueCannotBeWritten) {
  // A plain file where the folder should be makes it impossible to create anything below it, also
  // for a user with full rights, whom file permissions would not stop.
  test::WriteFileBytes(folder.path() / "config", "not a folder");
  ASSERT_TRUE(SaveUniqueID(Ini, "Player", "Id", Stored));
  const std::optional<std::string> Hex = Ini.Find("Player", "Id");
  ASSERT_TRUE(Hex);
  std::string Expected;
  // The ini entry holds the whole stored form, length bytes included, as two digits per byte. Its
  // digits are therefore encoded a second time: the character 'A' becomes 41.
  for (const char Byte : UniqueIDStoredForm(Stored)) {
    Expected += fmt::format("{:02X}", static_cast<unsigned char>(Byte));
  }
  EXPECT_EQ(*Hex, Expected);
  EXPECT_EQ(Load(false).Words, Stored.Words);
  // Digits of either case; reading stops at the first pair that is not hexadecimal.
  IniFile Lower;
  std::string LowerHex = *Hex;
  for (char& Digit : LowerHex)
    Digit = static_cast<char>(std::tolower(static_cast<unsigned char>(Digit)));
  // The 00 after zz is valid hexadecimal again but must not be read, since reading has already
  // ended at zz.
  Lower.WriteString("Player", "Id", LowerHex + "zz00");
  TUniqueID ID;
  LoadUniqueID(Lower, "Player", "Id", ID, false);
  EXPECT_EQ(ID.Words, Stored.Words);
}

TEST_F(UniqueIDStorageTest, PerUserValueWinsOverTheIni) {
  TUniqueID Other;
  MakeUniqueID(0x444444, 0x555555, 0x666666, Other);
  // Blocking the folder forces Other into the ini; removing the block lets Stored go to the
  // per-user file. Both places then hold an ID, and the result tells which is read first.
  test::WriteFileBytes(folder.path() / "config", "not a folder");
  ASSERT_TRUE(SaveUniqueID(Ini, "Player", "Id", Other));
  ASSERT_TRUE(std::filesystem::remove(folder.path() / "config"));
  ASSERT_TRUE(SaveUniqueID(Ini, "Player", "Id", Stored));
  ASSERT_TRUE(Ini.Find("Player", "Id"));
  EXPECT_EQ(Load(false).Words, Stored.Words);
}

TEST_F(UniqueIDStorageTest, NothingStoredGeneratesOnlyWhenAsked) {
  const TUniqueID Generated = Load(true);
  EXPECT_TRUE(IsValidUniqueID(Generated));
  // Had the call above saved its ID, it would come back here instead of four zeros. A caller that
  // wants to keep a generated ID has to save it.
  EXPECT_EQ(Load(false).Words, Words{});
  EXPECT_FALSE(std::filesystem::exists(ValuePath()));  // not saved by loading
}

TEST_F(UniqueIDStorageTest, DamagedValuesLoadWithoutFault) {
  TUniqueID Forged = Stored;
  // Changes only the check word, so the value decodes properly and fails nothing but the validity
  // check.
  Forged.Words[3] ^= 0x100;
  struct DamageCase {
    const char* Name;
    std::string Bytes;
    Words WithoutGenerate;
  };
  const std::string Good = UniqueIDStoredForm(Stored);
  const std::string Long(3000, 'A');
  // The first two bytes are the length, low byte first: F4 01 is 500, far more than the 40 that
  // follow, and B8 0B is 3000. The ini is empty in this test, so nothing can stand in for the
  // damaged value.
  for (const DamageCase& Case : {
           DamageCase{"one byte", std::string(1, '\x3C'), {}},
           DamageCase{"empty", "", {}},
           DamageCase{
               "length 500 over 40 bytes", std::string("\xF4\x01", 2) + std::string(40, 'A'), {}},
           DamageCase{"damaged hex", Good.substr(0, 10) + "G" + Good.substr(11), {}},
           DamageCase{"odd digits", std::string("\x3B\x00", 2) + Good.substr(2, 59), {}},
           DamageCase{"3000 bytes", std::string("\xB8\x0B", 2) + Long, {}},
           DamageCase{"wrong check word", UniqueIDStoredForm(Forged), Forged.Words},
       }) {
    SCOPED_TRACE(Case.Name);
    StoreValue(Case.Bytes);
    // A value that cannot be decoded whole gives four zeros, not the words before the damage. The
    // forged one decodes and is returned unchanged, so without Generate the caller has to check
    // validity itself.
    EXPECT_EQ(Load(false).Words, Case.WithoutGenerate);
    // With Generate each damaged value, the forged one too, is replaced by a new valid ID.
    const TUniqueID Generated = Load(true);
    EXPECT_TRUE(IsValidUniqueID(Generated));
    EXPECT_FALSE(SameUniqueID(Generated, Stored));
  }
}

}  // namespace
}  // namespace qorvex
