/*
 * Checks where user folders are found from the environment, the user-dirs.dirs file and the
 * account database. Each test starts with the XDG variables unset and HOME set to an empty
 * temporary folder, so the settings of the real user do not affect the results. Base folders come
 * from their variable or from a fixed place below the home folder, while pictures and documents
 * come from a variable or from the file. A value that is not an absolute path is ignored, and a
 * folder that cannot be determined is an empty path.
 */
#include "platform/special_folders.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include "support/scoped_environment.h"
#include "support/temp_dir.h"

namespace qorvex {
namespace {

class SpecialFoldersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_PICTURES_DIR",
                             "XDG_DOCUMENTS_DIR"}) {
      env.Unset(name);
    }
    env.Set("HOME", home.path().string());
  }
  void WriteUserDirs(const std::filesystem::path& configHome, const std::string& text) {
    // A new home has no .config folder, so it is created before the file is written. An existing
    // folder is left as it is.
    std::filesystem::create_directories(configHome);
    test::WriteFileBytes(configHome / "user-dirs.dirs", text);
  }

  test::TempDir home;
  test::ScopedEnvironment env;
};

TEST_F(SpecialFoldersTest, BaseFoldersFollowTheirVariables) {
  struct BaseCase {
    SpecialFolder Folder;
    const char* Variable;
    std::filesystem::path Fallback;
  };
  for (const BaseCase& Case : {BaseCase{SpecialFolder::UserApplicationData, "XDG_DATA_HOME",
                                     ".local/share"},
                            BaseCase{SpecialFolder::UserConfiguration, "XDG_CONFIG_HOME",
                                     ".config"}}) {
    SCOPED_TRACE(Case.Variable);
    EXPECT_EQ(SpecialFolderPath(Case.Folder), home.path() / Case.Fallback);
    // The trailing slash has to be gone from the result, because path comparison treats
    // "/data/home/" and "/data/home" as different.
    env.Set(Case.Variable, "/data/home/");
    EXPECT_EQ(SpecialFolderPath(Case.Folder), "/data/home");
    env.Set(Case.Variable, "relative/data");  // not absolute: ignored
    EXPECT_EQ(SpecialFolderPath(Case.Folder), home.path() / Case.Fallback);
    env.Unset(Case.Variable);
  }
}

TEST_F(SpecialFoldersTest, UserDirsFileGivesPicturesAndDocumentsWithHomeExpanded) {
  WriteUserDirs(home.path() / ".config",
                "# written by xdg-user-dirs-update\n"
                "XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n"
                "XDG_PICTURES_DIR=\"/srv/pictures\"\n");
  // $HOME in the file becomes the fixture's folder, while the absolute pictures path is taken as
  // written. The leading comment line is skipped.
  EXPECT_EQ(SpecialFolderPath(SpecialFolder::MyDocuments), home.path() / "Dokumente");
  EXPECT_EQ(SpecialFolderPath(SpecialFolder::MyPictures), "/srv/pictures");
}

TEST_F(SpecialFoldersTest, EnvironmentComesBeforeTheFile) {
  WriteUserDirs(home.path() / ".config", "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n");
  // Both sources now name a folder, so the result shows which of them wins.
  env.Set("XDG_PICTURES_DIR", "/env/pictures");
  EXPECT_EQ(SpecialFolderPath(SpecialFolder::MyPictures), "/env/pictures");
}

TEST_F(SpecialFoldersTest, XdgConfigHomeLocatesTheFile) {
  test::TempDir config;
  WriteUserDirs(config.path(), "XDG_PICTURES_DIR=\"$HOME/Fotos\"\n");
  // The home folder has no such file, so "Fotos" can come only from this one. Its $HOME still
  // means the home folder, not the folder that holds the file.
  env.Set("XDG_CONFIG_HOME", config.path().string());
  EXPECT_EQ(SpecialFolderPath(SpecialFolder::MyPictures), home.path() / "Fotos");
}

TEST_F(SpecialFoldersTest, UnknownFoldersAreEmpty) {
  // With neither a variable nor a file there is no default such as a folder below the home.
  EXPECT_TRUE(SpecialFolderPath(SpecialFolder::MyPictures).empty());
  // The first value lacks its quotes and the second is a relative path; both are treated as if
  // they were not there.
  WriteUserDirs(home.path() / ".config", "XDG_PICTURES_DIR=unquoted\nXDG_DOCUMENTS_DIR=\"rel\"\n");
  EXPECT_TRUE(SpecialFolderPath(SpecialFolder::MyPictures).empty());
  EXPECT_TRUE(SpecialFolderPath(SpecialFolder::MyDocuments).empty());
}

// Without an absolute $HOME the account's home folder from the password database counts; a user
// the database does not know has none, and no folder is built on it.
TEST_F(SpecialFoldersTest, HomeFallsBackToTheAccountsHome) {
  EXPECT_EQ(SpecialFolderPath(SpecialFolder::UserHome), home.path());
  // The expected folder is worked out by the same conditions, so the test holds on accounts with a
  // usable entry and on those without.
  const passwd* account = ::getpwuid(::getuid());
  const std::filesystem::path accountHome =
      account != nullptr && account->pw_dir != nullptr && account->pw_dir[0] == '/'
          ? std::filesystem::path(account->pw_dir).lexically_normal()
          : std::filesystem::path();
  for (const char* value : {"", "relative/home"}) {
    env.Set("HOME", value);
    const std::filesystem::path found = SpecialFolderPath(SpecialFolder::UserHome);
    EXPECT_EQ(found.empty(), accountHome.empty()) << found;
    if (!accountHome.empty()) {
      // Appending an empty part gives both paths a trailing slash, so "/home/u" and "/home/u/"
      // compare as equal.
      EXPECT_EQ(found / "", accountHome / "");
      EXPECT_EQ(SpecialFolderPath(SpecialFolder::UserApplicationData), found / ".local/share");
    } else {
      // With no home the result is empty and not a relative ".local/share", which would depend on
      // the current folder.
      EXPECT_TRUE(SpecialFolderPath(SpecialFolder::UserApplicationData).empty());
    }
  }
}

}  // namespace
}  // namespace qorvex
