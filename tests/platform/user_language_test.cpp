/*
 * Maps POSIX locale names to Windows primary language numbers and checks which environment
 * variable supplies the name.
 */
#include "platform/user_language.h"

#include <gtest/gtest.h>

#include "support/scoped_environment.h"

namespace qorvex {
namespace {

struct LocaleCase {
  const char* locale;
  int32_t id;
};

class LocaleTable : public ::testing::TestWithParam<LocaleCase> {};

// Territory, charset and modifier do not change the result. An unknown language gives 0, whereas
// an empty name, C and POSIX give 9, as English does.
TEST_P(LocaleTable, GivesTheWindowsPrimaryLanguage) {
  EXPECT_EQ(LanguageIdOfLocale(GetParam().locale), GetParam().id) << GetParam().locale;
}

INSTANTIATE_TEST_SUITE_P(
    Locales, LocaleTable,
    ::testing::Values(LocaleCase{"de_DE.UTF-8", 7}, LocaleCase{"en_GB", 9}, LocaleCase{"fr", 12},
                      LocaleCase{"pt_BR.ISO-8859-1", 0x16}, LocaleCase{"sr@latin", 0x1A},
                      LocaleCase{"nb_NO.UTF-8", 0x14}, LocaleCase{"C", 9},
                      LocaleCase{"C.UTF-8", 9}, LocaleCase{"POSIX", 9}, LocaleCase{"", 9},
                      LocaleCase{"tlh_XX", 0}, LocaleCase{"xx", 0}));

TEST(UserLanguageTest, LocaleVariablesInTheirOrder) {
  test::ScopedEnvironment env;
  // All three are unset first, since a value from the caller's environment would decide the
  // result. Each variable set after that outranks the one before.
  env.Unset("LC_ALL");
  env.Unset("LC_MESSAGES");
  env.Unset("LANG");
  EXPECT_EQ(UserDefaultLanguageId(), 9);
  env.Set("LANG", "de_DE.UTF-8");
  EXPECT_EQ(UserDefaultLanguageId(), 7);
  env.Set("LC_MESSAGES", "fr_FR.UTF-8");
  EXPECT_EQ(UserDefaultLanguageId(), 12);
  env.Set("LC_ALL", "it_IT");
  EXPECT_EQ(UserDefaultLanguageId(), 16);
  env.Set("LC_ALL", "");  // empty counts as unset
  EXPECT_EQ(UserDefaultLanguageId(), 12);
}

}  // namespace
}  // namespace qorvex
