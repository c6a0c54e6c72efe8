/*
 * Checks how an account name is split at a backslash into domain and user, and what the lookups
 * for the current user report on Linux. A table of names drives the split through one
 * parameterised test. The other tests compare their results with LoginUserName(), so they hold for
 * whatever account runs them.
 */
#include "net/user_name.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "platform/login_name.h"

namespace qorvex {
namespace {

struct SplitCase {
  std::string Name;
  std::string Domain;
  std::string User;
};

class SplitDomainAndUserNameTest : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitDomainAndUserNameTest, GivesTheParts) {
  // Both outputs start with old text, so the row without a domain proves that Domain is
  // overwritten with an empty string and not just left alone.
  std::string Domain = "old";
  std::string User = "old";
  SplitDomainAndUserName(GetParam().Name, Domain, User);
  EXPECT_EQ(Domain, GetParam().Domain);
  EXPECT_EQ(User, GetParam().User);
}

// Only the first backslash separates, so "a\b\c" gives "a" and "b\c". Blanks around each part are
// trimmed, and an empty user part takes the domain's text: "DOM\" gives "DOM" twice.
INSTANTIATE_TEST_SUITE_P(Names, SplitDomainAndUserNameTest,
                         ::testing::Values(SplitCase{"DOM\\user", "DOM", "user"},
                                           SplitCase{"user", "", "user"},
                                           SplitCase{"DOM\\", "DOM", "DOM"},
                                           SplitCase{" DOM \\ user ", "DOM", "user"},
                                           SplitCase{"a\\b\\c", "a", "b\\c"}));

TEST(UserNameTest, WindowsUserNameIsHostAndLoginName) {
  const std::string Name = GetWindowsUserName();
  ASSERT_FALSE(Name.empty());
  std::string Domain;
  std::string User;
  ASSERT_TRUE(GetDomainAndUserName(Domain, User));
  EXPECT_FALSE(Domain.empty());
  EXPECT_EQ(User, LoginUserName());
}

TEST(UserNameTest, FormatsLinuxLacksFail) {
  for (const TExtendedNameFormat Format :
       {TExtendedNameFormat::NameUnknown, TExtendedNameFormat::NameFullyQualifiedDN,
        TExtendedNameFormat::NameUniqueId, TExtendedNameFormat::NameCanonical,
        TExtendedNameFormat::NameUserPrincipal, TExtendedNameFormat::NameCanonicalEx,
        TExtendedNameFormat::NameServicePrincipal, TExtendedNameFormat::NameDnsDomain}) {
    // A refused format must leave the caller's string as it was, which a non-empty start value
    // makes visible.
    std::string Name = "kept";
    EXPECT_EQ(GetUserNameByFormat(Format, Name), ENOTSUP) << static_cast<int>(Format);
    EXPECT_EQ(Name, "kept");
  }
  std::string Name;
  ASSERT_EQ(GetUserNameByFormat(TExtendedNameFormat::NameSamCompatible, Name), 0);
  // Adding 1 skips the backslash. If there were none, npos + 1 would wrap to 0 and the whole name
  // would be compared.
  EXPECT_EQ(Name.substr(Name.find('\\') + 1), LoginUserName());
}

}  // namespace
}  // namespace qorvex
