// The protected form of the stored game and remote passwords and the key file.
#include "server/protected_value.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "support/temp_dir.h"

namespace qorvex {
namespace {

TEST(ProtectedValue, RoundTripsUnderItsKeyOnly) {
  const TServerKey Key = MakeServerKey();
  const TServerKey Other = MakeServerKey();
  // The inputs cover the empty string, plain text, arbitrary bytes and a long value. The third
  // needs its explicit length of 4, because a conversion from the literal alone would stop at the
  // zero byte after "a".
  const std::string Clears[] = {"", "Secret7", std::string("a\0b\xff", 4), std::string(300, 'x')};
  for (const std::string& Clear : Clears) {
    const std::string Stored = ProtectValue(Clear, Key);
    EXPECT_TRUE(Stored.starts_with("enc1:"));
    // An empty string is found at position 0 of any string, so the search for clear text in the
    // stored form is skipped for it.
    EXPECT_TRUE(Clear.empty() || Stored.find(Clear) == std::string::npos);
    EXPECT_EQ(UnprotectValue(Stored, &Key), Clear);
    EXPECT_EQ(UnprotectValue(Stored, &Other), std::nullopt);
    EXPECT_EQ(UnprotectValue(Stored, nullptr), std::nullopt);
  }
  // A fresh nonce each time.
  EXPECT_NE(ProtectValue("Secret7", Key), ProtectValue("Secret7", Key));
}

TEST(ProtectedValue, ClearValuesPassAndDamagedOnesAreRefused) {
  const TServerKey Key = MakeServerKey();
  const std::string Good = ProtectValue("Secret7", Key);
  std::string Flipped = Good;
  // Index 10 lies behind the five characters of "enc1:", so the damage hits the payload and not
  // the prefix. Choosing between two letters makes sure that the character really changes.
  Flipped[10] = Flipped[10] == 'A' ? 'B' : 'A';
  struct Case {
    std::string Stored;
    std::optional<std::string> Expected;
  };
  const Case Cases[] = {
      {"plain", "plain"},
      {"", ""},
      {"ENC1:abc", "ENC1:abc"},  // the prefix is exact
      {"enc1:", std::nullopt},
      {"enc1:!!!!", std::nullopt},
      {"enc1:QUJD", std::nullopt},  // shorter than nonce and tag
      {Good.substr(0, Good.size() - 4), std::nullopt},
      {Good + "=", std::nullopt},
      {Flipped, std::nullopt},
      {"enc1:" + std::string(kMaxProtectedValueChars, 'A'), std::nullopt},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Stored.substr(0, 40));
    EXPECT_EQ(UnprotectValue(C.Stored, &Key), C.Expected);
  }
}

TEST(ProtectedValue, KeyFileIsTheOwnersAloneAndMustBeWhole) {
  test::TempDir Dir;
  const std::filesystem::path Path = Dir.path() / "server.key";
  EXPECT_EQ(ReadServerKey(Path), std::nullopt);
  const TServerKey Key = MakeServerKey();
  ASSERT_TRUE(WriteServerKey(Path, Key));
  struct stat Status {};
  ASSERT_EQ(stat(Path.c_str(), &Status), 0);
  // The mask drops the file type bits that st_mode carries as well; what remains must be read and
  // write for the owner.
  EXPECT_EQ(Status.st_mode & 0777, 0600u);
  EXPECT_EQ(ReadServerKey(Path), Key);

  const std::string Bytes = test::ReadFileBytes(Path);
  // A cut, an overlong and an empty file: the reader has to refuse a wrong length instead of using
  // the bytes it finds.
  const std::string DamagedKeys[] = {Bytes.substr(0, 31), Bytes + "x", std::string()};
  for (const std::string& Damaged : DamagedKeys) {
    test::WriteFileBytes(Path, Damaged);
    EXPECT_EQ(ReadServerKey(Path), std::nullopt);
  }
  // The parent folder does not exist, so the write must report failure to its caller.
  EXPECT_FALSE(WriteServerKey(Dir.path() / "missing" / "server.key", Key));
}

}  // namespace
}  // namespace qorvex
