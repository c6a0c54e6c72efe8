/*
 * Stores registry values as files below the configuration home, with a folder for each key part
 * after "Software" and a file for the value. The fixture points XDG_CONFIG_HOME at a temporary
 * folder, so the tests can look at the files directly and leave the user's own settings alone.
 * Reads and writes that fail are expected to return a false or empty result and to leave the disk
 * as it was.
 */
#include "platform/user_registry.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "support/scoped_environment.h"
#include "support/temp_dir.h"

namespace qorvex {
namespace {

constexpr std::string_view kKey = "Software\\Maker\\Program";

class UserRegistryTest : public ::testing::Test {
 protected:
  void SetUp() override { env.Set("XDG_CONFIG_HOME", config.path().string()); }
  std::filesystem::path ValuePath() const { return config.path() / "Maker" / "Program" / "UID"; }

  test::TempDir config;
  test::ScopedEnvironment env;
};

TEST_F(UserRegistryTest, WrittenValueIsReadBackFromPrivateFolderAndFile) {
  EXPECT_FALSE(ReadUserRegistryValue(kKey, "UID", 100));
  // The length is given because the first byte is NUL, where a plain literal would end.
  const std::string Bytes("\x00\x01zz\xFF", 5);
  ASSERT_TRUE(WriteUserRegistryValue(kKey, "UID", Bytes));
  EXPECT_EQ(ReadUserRegistryValue(kKey, "UID", 100), Bytes);
  EXPECT_EQ(test::ReadFileBytes(ValuePath()), Bytes);
  struct stat Info {};
  ASSERT_EQ(::stat(ValuePath().parent_path().c_str(), &Info), 0);
  EXPECT_EQ(Info.st_mode & 0777, 0700u);
  ASSERT_EQ(::stat(ValuePath().c_str(), &Info), 0);
  EXPECT_EQ(Info.st_mode & 0777, 0600u);
  // Replaced whole, and read at most MaxBytes.
  ASSERT_TRUE(WriteUserRegistryValue(kKey, "UID", "abc"));
  EXPECT_EQ(ReadUserRegistryValue(kKey, "UID", 2), "ab");
  // Bytes left over from the longer first value would show here, as "abcz\xFF".
  EXPECT_EQ(ReadUserRegistryValue(kKey, "UID", 100), "abc");
  // The leading "Software" is dropped without regard to case.
  EXPECT_EQ(ReadUserRegistryValue("SOFTWARE\\Maker\\Program", "UID", 100), "abc");
}

TEST_F(UserRegistryTest, ValueThatIsNoRegularFileIsAbsentAndStays) {
  // Makes a folder where the value's file would be, so there is nothing to read and nothing that
  // may be replaced.
  std::filesystem::create_directories(ValuePath());
  EXPECT_FALSE(ReadUserRegistryValue(kKey, "UID", 100));
  EXPECT_FALSE(WriteUserRegistryValue(kKey, "UID", "abc"));
  EXPECT_TRUE(std::filesystem::is_directory(ValuePath()));
}

TEST_F(UserRegistryTest, WriteFailsWhenTheConfigurationHomeIsAFile) {
  test::TempDir other;
  // A file stands where the key's folders would have to be created.
  test::WriteFileBytes(other.path() / "home", "x");
  env.Set("XDG_CONFIG_HOME", (other.path() / "home").string());
  EXPECT_FALSE(WriteUserRegistryValue(kKey, "UID", "abc"));
  EXPECT_FALSE(ReadUserRegistryValue(kKey, "UID", 100));
  EXPECT_EQ(test::ReadFileBytes(other.path() / "home"), "x");
}

TEST_F(UserRegistryTest, KeysAndNamesLeavingTheirFolderAreRefused) {
  // A part is refused if it is "..", is empty (as between doubled backslashes) or contains a
  // slash; so is a key with nothing after "Software".
  for (const auto& [Key, Name] :
       std::initializer_list<std::pair<std::string_view, std::string_view>>{
           {"Software\\..\\x", "UID"},
           {"Software\\Maker\\\\Program", "UID"},
           {"Software", "UID"},
           {"Software\\a/b", "UID"},
           {kKey, ".."},
           {kKey, "a/b"},
           {kKey, ""}}) {
    SCOPED_TRACE(std::string(Key) + " " + std::string(Name));
    EXPECT_FALSE(WriteUserRegistryValue(Key, Name, "abc"));
    EXPECT_FALSE(ReadUserRegistryValue(Key, Name, 100));
  }
  // The refusal has to come before folders are created, otherwise an empty "Maker" would be left
  // behind.
  EXPECT_TRUE(std::filesystem::is_empty(config.path()));
}

}  // namespace
}  // namespace qorvex
