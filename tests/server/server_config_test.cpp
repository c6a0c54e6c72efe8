// "server_config.ini": defaults, the round trip of every key, numbers that are kept out, and the
// protected passwords with their key file.
#include "server/server_config.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "platform/disk_path.h"
#include "platform/ini_file.h"
#include "server/protected_value.h"
#include "server/web_admin_password.h"
#include "support/temp_dir.h"

namespace qorvex {
namespace {

// Gives each test a temporary folder of its own. Saving and loading go through the server's
// functions, while Value and WriteConfig work on the file itself, so a test can tell what is
// stored from what is loaded.
class ServerConfigTest : public ::testing::Test {
 protected:
  std::string Folder() const { return SystemPath(Dir.path()) + "\\"; }
  std::filesystem::path File() const { return Dir.path() / "server_config.ini"; }
  // Reads the file anew at each call and so shows what a save wrote, not what is in memory. The
  // text "<missing>" tells an absent key from a key stored with an empty value.
  std::string Value(std::string_view Section, std::string_view Key) const {
    IniFile Ini;
    EXPECT_TRUE(Ini.Load(File()));
    return Ini.ReadString(Section, Key, "<missing>");
  }
  // Hands on the result of the load, which is false when there is no file. Reported lines are
  // added to Lines, which is not cleared between two loads of one test.
  bool Load(TQorvexServerSettings& Settings, TWebAdminConfig& WebAdmin) {
    return LoadServerConfig(Folder(), Settings, WebAdmin,
                            [this](const std::string& Line) { Lines.push_back(Line); });
  }
  void WriteConfig(std::string_view Text) { test::WriteFileBytes(File(), Text); }

  test::TempDir Dir;
  std::vector<std::string> Lines;
};

TEST_F(ServerConfigTest, DefaultsWithoutAFile) {
  TQorvexServerSettings Settings;
  // The default remote password is no fixed text, so it is copied before the load to show that a
  // missing file leaves it alone.
  const std::string Remote = Settings.RemotePassword;
  TWebAdminConfig WebAdmin;
  EXPECT_FALSE(Load(Settings, WebAdmin));
  EXPECT_EQ(Settings.ServerName, "Another Qorvex Server");
  EXPECT_EQ(Settings.ServerPort, 16784);
  EXPECT_EQ(Settings.MaxPlayers, 8);
  EXPECT_EQ(Settings.MaxConnections, 32);
  EXPECT_DOUBLE_EQ(Settings.GroundForce, 9.81);
  EXPECT_EQ(Settings.RemotePassword, Remote);
  EXPECT_EQ(WebAdmin.UserName, "admin");
  EXPECT_EQ(WebAdmin.Port, "82");
  EXPECT_FALSE(WebAdmin.Enabled);
  EXPECT_TRUE(WebAdmin.PasswordHash.empty());
  EXPECT_EQ(WebAdmin.Address, "");  // every address
  // Loading must not create the file; that is left to a save.
  EXPECT_FALSE(std::filesystem::exists(File()));
}

// Checks the stored text as well as the values loaded back, because a round trip alone would also
// pass with passwords stored in the clear.
TEST_F(ServerConfigTest, RoundTripKeepsEveryKeyAndProtectsPasswords) {
  TQorvexServerSettings Saved;
  Saved.ServerName = "Gallery Night";
  Saved.ServerPort = 4000;
  Saved.MaxPlayers = 3;
  // 65535, the largest 16-bit number, has to come back unchanged.
  Saved.MaxConnections = 65535;
  Saved.News = "Welcome";
  Saved.RemotePassword = "RemoteXYZ";
  Saved.InternetServer = false;
  Saved.BroadcastServer = false;
  Saved.FilesDownloadable = false;
  Saved.UserCanChangeNick = false;
  Saved.GroundForce = 9.81;
  Saved.GameSpeed = 75.5;
  Saved.Password = "GamePass";
  // The folder part is dropped when saving, so this comes back as "Demo.qMp". The gallery below
  // keeps its subfolder.
  Saved.CurrentMap = "/prog/Data/Maps/Demo.qMp";
  Saved.CurrentPictures = "Sub\\Set.qtp";
  // The web password is handed over as a hash. Unlike the other two passwords it can only be
  // verified after loading, not read back.
  TWebAdminConfig WebSaved{"root", HashWebAdminPassword("WebSecret"), "8081", true, "127.0.0.1"};
  // A key of another section stays.
  WriteConfig("[Other]\r\nKeep=me\r\n");
  ASSERT_TRUE(SaveServerConfig(Folder(), Saved, WebSaved));

  EXPECT_EQ(Value("Other", "Keep"), "me");
  // The number is stored in its short form with a decimal point, not with the further digits of
  // its binary value.
  EXPECT_EQ(Value("GameSettings", "GroundForce"), "9.81");
  EXPECT_EQ(Value("GameSettings", "CurrentMap"), "Demo.qMp");
  EXPECT_EQ(Value("ServerSettings", "InternetServer"), "0");
  // The prefix marks a protected value. A text without it is taken as a clear password when
  // loading.
  EXPECT_TRUE(Value("ServerSettings", "RemotePassword").starts_with("enc1:"));
  EXPECT_TRUE(Value("GameSettings", "Password").starts_with("enc1:"));
  EXPECT_TRUE(IsWebAdminPasswordHash(Value("WebAdmin", "Password")));
  const std::string Text = test::ReadFileBytes(File());
  for (const char* Secret : {"RemoteXYZ", "GamePass", "WebSecret"}) {
    EXPECT_EQ(Text.find(Secret), std::string::npos) << Secret;
  }
  struct stat Status {};
  ASSERT_EQ(stat((Dir.path() / "server.key").c_str(), &Status), 0);
  // The key file may be read and written by its owner alone; the mask drops the file type bits of
  // st_mode before comparing.
  EXPECT_EQ(Status.st_mode & 0777, 0600u);

  TQorvexServerSettings Loaded;
  TWebAdminConfig WebLoaded;
  ASSERT_TRUE(Load(Loaded, WebLoaded));
  // No line was reported, so both protected passwords could be opened with the key.
  EXPECT_TRUE(Lines.empty());
  EXPECT_EQ(Loaded.ServerName, Saved.ServerName);
  EXPECT_EQ(Loaded.ServerPort, Saved.ServerPort);
  EXPECT_EQ(Loaded.MaxPlayers, Saved.MaxPlayers);
  EXPECT_EQ(Loaded.MaxConnections, Saved.MaxConnections);
  EXPECT_EQ(Loaded.News, Saved.News);
  EXPECT_EQ(Loaded.RemotePassword, Saved.RemotePassword);
  EXPECT_EQ(Loaded.InternetServer, Saved.InternetServer);
  EXPECT_EQ(Loaded.BroadcastServer, Saved.BroadcastServer);
  EXPECT_EQ(Loaded.FilesDownloadable, Saved.FilesDownloadable);
  EXPECT_EQ(Loaded.UserCanChangeNick, Saved.UserCanChangeNick);
  EXPECT_DOUBLE_EQ(Loaded.GroundForce, Saved.GroundForce);
  EXPECT_DOUBLE_EQ(Loaded.GameSpeed, Saved.GameSpeed);
  EXPECT_EQ(Loaded.Password, Saved.Password);
  EXPECT_EQ(Loaded.CurrentMap, "Demo.qMp");
  EXPECT_EQ(Loaded.CurrentPictures, Saved.CurrentPictures);
  EXPECT_EQ(WebLoaded.UserName, "root");
  // The stored hash is taken over as it is. Hashing it a second time would make the right password
  // fail.
  EXPECT_EQ(WebLoaded.PasswordHash, WebSaved.PasswordHash);
  EXPECT_EQ(WebLoaded.Port, "8081");
  EXPECT_TRUE(WebLoaded.Enabled);
  EXPECT_EQ(Value("WebAdmin", "HTTPAddress"), "127.0.0.1");
  EXPECT_EQ(WebLoaded.Address, "127.0.0.1");

  // The second save keeps the key.
  const std::string KeyBytes = test::ReadFileBytes(Dir.path() / "server.key");
  ASSERT_TRUE(SaveServerConfig(Folder(), Loaded, WebLoaded));
  EXPECT_EQ(test::ReadFileBytes(Dir.path() / "server.key"), KeyBytes);
}

// A bad value does not fail the load; its field keeps the default. 70000 is above 65535, abc is no
// number, -1 is negative, NaN is not finite and 1e999 overflows a double.
TEST_F(ServerConfigTest, UnusableNumbersKeepTheDefaults) {
  WriteConfig(
      "[ServerSettings]\r\nServerPort=70000\r\nMaxPlayers=abc\r\nMaxConnections=-1\r\n"
      "[GameSettings]\r\nGroundForce=NaN\r\nGameSpeed=1e999\r\n");
  TQorvexServerSettings Settings;
  TWebAdminConfig WebAdmin;
  ASSERT_TRUE(Load(Settings, WebAdmin));
  EXPECT_EQ(Settings.ServerPort, 16784);
  EXPECT_EQ(Settings.MaxPlayers, 8);
  EXPECT_EQ(Settings.MaxConnections, 32);
  EXPECT_DOUBLE_EQ(Settings.GroundForce, 9.81);
  EXPECT_DOUBLE_EQ(Settings.GameSpeed, 100);

  WriteConfig("[GameSettings]\r\nGroundForce=9,81\r\nGameSpeed= 50 \r\n");
  TQorvexServerSettings Comma;
  // Moved away from 9.81, which is also the default: without this the check could not tell a
  // decimal comma that was read from a value that was ignored.
  Comma.GroundForce = 1;
  ASSERT_TRUE(Load(Comma, WebAdmin));
  EXPECT_DOUBLE_EQ(Comma.GroundForce, 9.81);
  EXPECT_DOUBLE_EQ(Comma.GameSpeed, 50);
}

// A file may hold passwords as plain text. Loading accepts them and hashes the web password, and
// the next save replaces all three in the file.
TEST_F(ServerConfigTest, ClearPasswordsAreReadAndWrittenProtected) {
  WriteConfig(
      "[ServerSettings]\r\nRemotePassword=ClearRemote\r\n[GameSettings]\r\nPassword=ClearGame\r\n"
      "[WebAdmin]\r\nPassword=ClearWeb\r\n");
  TQorvexServerSettings Settings;
  TWebAdminConfig WebAdmin;
  ASSERT_TRUE(Load(Settings, WebAdmin));
  EXPECT_EQ(Settings.RemotePassword, "ClearRemote");
  EXPECT_EQ(Settings.Password, "ClearGame");
  EXPECT_TRUE(VerifyWebAdminPassword(WebAdmin.PasswordHash, "ClearWeb"));
  ASSERT_TRUE(SaveServerConfig(Folder(), Settings, WebAdmin));
  const std::string Text = test::ReadFileBytes(File());
  for (const char* Secret : {"ClearRemote", "ClearGame", "ClearWeb"}) {
    EXPECT_EQ(Text.find(Secret), std::string::npos) << Secret;
  }
}

TEST_F(ServerConfigTest, AnotherKeyGivesFreshPasswordsAndALogLine) {
  TQorvexServerSettings Saved;
  Saved.RemotePassword = "RemoteXYZ";
  Saved.Password = "GamePass";
  ASSERT_TRUE(SaveServerConfig(Folder(), Saved, TWebAdminConfig{}));
  // A new key makes the passwords saved above unreadable. The load must not use the protected text
  // as a password, nor leave the password empty.
  ASSERT_TRUE(WriteServerKey(Dir.path() / "server.key", MakeServerKey()));

  TQorvexServerSettings Loaded;
  TWebAdminConfig WebAdmin;
  ASSERT_TRUE(Load(Loaded, WebAdmin));
  for (const std::string* Password : {&Loaded.RemotePassword, &Loaded.Password}) {
    EXPECT_EQ(Password->size(), kRemotePasswordLetters);
    EXPECT_NE(*Password, "RemoteXYZ");
    EXPECT_NE(*Password, "GamePass");
  }
  // One line for each of the two passwords that could not be opened.
  ASSERT_EQ(Lines.size(), 2u);
  const std::string KeyPath = (Dir.path() / "server.key").string();
  for (const std::string& Line : Lines) {
    EXPECT_NE(Line.find(KeyPath), std::string::npos) << Line;
    // The lines name the key file so that it can be found, but show neither the old passwords nor
    // the newly drawn ones.
    for (const std::string* Secret :
         {&Loaded.RemotePassword, &Loaded.Password, &Saved.RemotePassword, &Saved.Password}) {
      EXPECT_EQ(Line.find(*Secret), std::string::npos) << Line;
    }
  }
}

TEST_F(ServerConfigTest, TheListenAddressIsTrimmed) {
  WriteConfig("[WebAdmin]\r\nHTTPAddress= 127.0.0.1 \r\n");
  TQorvexServerSettings Settings;
  TWebAdminConfig WebAdmin;
  ASSERT_TRUE(Load(Settings, WebAdmin));
  EXPECT_EQ(WebAdmin.Address, "127.0.0.1");
}

// "server.key" is a folder: no key can be read or made.
TEST_F(ServerConfigTest, AKeyThatCannotBeMadeSavesTheRestAndNoPasswordInTheClear) {
  // A folder in the file's place fails with EISDIR even for root, whom permission bits would not
  // stop.
  std::filesystem::create_directory(Dir.path() / "server.key");
  // The cases vary the game password. A new one that cannot be protected leaves the stored value,
  // or writes the bare prefix if there was none. An empty one needs no key, so it is written and
  // not listed as unsaved.
  struct Case {
    const char* Game;             // the game password to save
    const char* StoredGame;       // in the file before; nullptr: none
    const char* WrittenGame;      // in the file after
    std::vector<std::string> Unsaved;
  } Cases[] = {
      {"GamePass", "enc1:Older", "enc1:Older", {"the remote password", "the game password"}},
      {"GamePass", nullptr, "enc1:", {"the remote password", "the game password"}},
      {"", "enc1:Older", "", {"the remote password"}},
  };
  for (const Case& Each : Cases) {
    // Without this the game password written by the case before would count as the stored one.
    std::filesystem::remove(File());
    if (Each.StoredGame) WriteConfig(std::string("[GameSettings]\r\nPassword=") + Each.StoredGame + "\r\n");
    TQorvexServerSettings Saved;
    Saved.ServerName = "Kept Name";
    Saved.RemotePassword = "RemoteXYZ";
    Saved.Password = Each.Game;
    TServerConfigUnsaved Unsaved;
    // The result is true because the file was written; what is missing from it is told through
    // Unsaved alone.
    ASSERT_TRUE(SaveServerConfig(Folder(), Saved, TWebAdminConfig{}, &Unsaved));
    EXPECT_EQ(Unsaved.Passwords, Each.Unsaved);
    EXPECT_EQ(Unsaved.KeyPath, (Dir.path() / "server.key").string());
    EXPECT_NE(Unsaved.KeyError.find(std::strerror(EISDIR)), std::string::npos) << Unsaved.KeyError;
    EXPECT_EQ(Value("ServerSettings", "ServerName"), "Kept Name");
    EXPECT_EQ(Value("GameSettings", "Password"), Each.WrittenGame);
    const std::string Text = test::ReadFileBytes(File());
    for (const char* Secret : {"RemoteXYZ", "GamePass"}) {
      EXPECT_EQ(Text.find(Secret), std::string::npos) << Secret;
    }
    // The next start draws passwords instead of opening the server.
    TQorvexServerSettings Loaded;
    TWebAdminConfig WebAdmin;
    ASSERT_TRUE(Load(Loaded, WebAdmin));
    EXPECT_EQ(Loaded.ServerName, "Kept Name");
    EXPECT_EQ(Loaded.RemotePassword.size(), kRemotePasswordLetters);
    // "enc1:Older" and the bare "enc1:" cannot be opened, so a password is drawn for them. The
    // empty text of the third case loads as no password.
    EXPECT_EQ(Loaded.Password.size(), std::string(Each.WrittenGame).empty() ? 0 : kRemotePasswordLetters);
  }
}

// An empty game password is kept, but an empty remote password counts as none given, and the
// random one stays.
TEST_F(ServerConfigTest, AnEmptyRemotePasswordStaysRandom) {
  WriteConfig("[ServerSettings]\r\nRemotePassword=\r\n");
  TQorvexServerSettings Settings;
  TWebAdminConfig WebAdmin;
  ASSERT_TRUE(Load(Settings, WebAdmin));
  EXPECT_EQ(Settings.RemotePassword.size(), kRemotePasswordLetters);
}

TEST_F(ServerConfigTest, SavingMakesTheFolderAndFailsQuietlyWhenItCannot) {
  // Neither "a" nor "b" exists, so the save has to make both levels.
  const std::string Nested = SystemPath(Dir.path() / "a" / "b") + "\\";
  EXPECT_TRUE(SaveServerConfig(Nested, TQorvexServerSettings{}, TWebAdminConfig{}));
  EXPECT_TRUE(std::filesystem::exists(Dir.path() / "a" / "b" / "server_config.ini"));
  // A plain file where the folder should be stops the folder from being made. The save answers
  // with false instead of throwing.
  test::WriteFileBytes(Dir.path() / "file", "x");
  EXPECT_FALSE(SaveServerConfig(SystemPath(Dir.path() / "file") + "\\", TQorvexServerSettings{},
                                TWebAdminConfig{}));
}

}  // namespace
}  // namespace qorvex
