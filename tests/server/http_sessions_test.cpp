/*
 * Tests the web administration's session list and user database together, under a clock the tests
 * move by hand. The list is built on the database, so ending a lapsed session also logs out the
 * account it names and may lock it. Time alone ends nothing: a test advances Clock, then calls
 * Maintain or Purge, and only then checks the outcome. The database's logout messages collect in
 * Log, where they are compared as whole lines.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "http_test_client.h"
#include "server/ip_list.h"
#include "server/user_database.h"

namespace qorvex {
namespace {

// 2026-12-16 10:30:00 as a TDateTime.
constexpr double kSessionTestStart = 46372.4375;

class HttpSessionsTest : public ::testing::Test {
 protected:
  HttpSessionsTest() {
    Users.SetLogSink([this](const std::string& Text) { Log.push_back(Text); });
  }

  // Clock comes first so that the database and the list are built with the test time already in
  // force. Users must precede Sessions, which is constructed from it.
  test::TTestLocalClock Clock{kSessionTestStart};
  TUserDataBase Users;
  TIPList Sessions{Users};
  std::vector<std::string> Log;
};

TEST_F(HttpSessionsTest, TokensAreFreshAndOnlyKnownOnesAreFound) {
  TRegisteredIPListEntry& First = Sessions.StartSession("10.0.0.1");
  // First is still used after this call, so a returned reference has to stay valid while the list
  // grows. Sharing an address does not make the two share a session.
  TRegisteredIPListEntry& Second = Sessions.StartSession("10.0.0.1");
  EXPECT_NE(First.SessionToken, Second.SessionToken);
  EXPECT_NE(First.SessionToken, First.FormToken);
  EXPECT_EQ(First.SessionToken.size(), 43u);
  EXPECT_EQ(Sessions.Touch(First.SessionToken, "10.0.0.9"), &First);
  EXPECT_EQ(First.IPText, "10.0.0.9");
  // The made-up token has the length of a real one, so length alone cannot be why it is refused.
  // Neither miss may add a session; the count stays at 2.
  EXPECT_EQ(Sessions.Touch(std::string(43, 'A'), "10.0.0.1"), nullptr);
  EXPECT_EQ(Sessions.Touch("", "10.0.0.1"), nullptr);
  EXPECT_EQ(Sessions.Count(), 2u);
}

TEST_F(HttpSessionsTest, IdleSessionsEndAtMaintenance) {
  // The idle limit lies between the two times: 1199 s keeps a session, 1203 s ends it. Clear at
  // the end of each pass keeps one case out of the next.
  for (const auto& [Seconds, Kept] : {std::pair{1199.0, true}, std::pair{1203.0, false}}) {
    const std::string Token = Sessions.StartSession("10.0.0.1").SessionToken;
    Clock.AdvanceSeconds(Seconds);
    // Lapsed sessions stay valid until maintenance runs.
    EXPECT_NE(Sessions.Find(Token), nullptr);
    Sessions.Maintain();
    EXPECT_EQ(Sessions.Find(Token) != nullptr, Kept) << Seconds;
    Sessions.Clear();
  }
}

TEST_F(HttpSessionsTest, LapsedLoginLocksLowRightsAccount) {
  ASSERT_TRUE(Users.AddUser("guest", "Guest", 20, "hash"));
  TDataBaseEntry& Guest = *Users.FindUser("guest");
  Guest.Login("10.0.0.1");
  TRegisteredIPListEntry& Session = Sessions.StartSession("10.0.0.1");
  // Rights and UserName are set by hand to tie the session to the account; through them the lapse
  // reaches Guest.
  Session.Rights = 20;
  Session.UserName = "guest";
  // 10:30:00 plus 1203 s is 10:50:03, which gives the 10:50 in the note below.
  Clock.AdvanceSeconds(1203);
  Sessions.Maintain();
  EXPECT_EQ(Sessions.Count(), 0u);
  EXPECT_FALSE(Guest.LoggedIn);
  EXPECT_FALSE(Guest.CleanLogout);
  EXPECT_TRUE(Guest.Locked);
  EXPECT_FALSE(Guest.Enabled);
  // The lock lowers the rights from 20 to 10 and keeps the 20 in SavedRights, from where they can
  // return.
  EXPECT_EQ(Guest.Rights, 10);
  EXPECT_EQ(Guest.SavedRights, 20);
  // A TDateTime counts days, so adding 7 means a week.
  EXPECT_DOUBLE_EQ(Guest.LockEnd, test::TTestLocalClock::Now + 7);
  EXPECT_EQ(Guest.Note, " Nicht ausgeloggt (16.12 10:50)");
  EXPECT_EQ(Log, std::vector<std::string>{"WebAdmin: User \"guest\" has logged out!"});
  ASSERT_EQ(Guest.LoginHistory.size(), 1u);
  EXPECT_DOUBLE_EQ(Guest.LoginHistory[0].LogoutTime, test::TTestLocalClock::Now);

  // The lock ends after seven days; the rights come back.
  Clock.AdvanceSeconds(7 * 86400 + 1);
  Users.Maintain(0);
  EXPECT_FALSE(Guest.Locked);
  EXPECT_TRUE(Guest.Enabled);
  EXPECT_EQ(Guest.Rights, 20);
}

TEST_F(HttpSessionsTest, AdministratorIsNotLocked) {
  ASSERT_TRUE(Users.AddUser("admin", "admin", 40, "hash"));
  TRegisteredIPListEntry& Session = Sessions.StartSession("10.0.0.1");
  Session.Rights = 40;
  Session.UserName = "admin";
  Clock.AdvanceSeconds(1203);
  Sessions.Purge();
  EXPECT_FALSE(Users.FindUser("admin")->Locked);
  EXPECT_EQ(Users.FindUser("admin")->Rights, 40);
}

TEST_F(HttpSessionsTest, RightlessSessionsAreCapped) {
  TRegisteredIPListEntry& LoggedIn = Sessions.StartSession("10.0.0.1");
  LoggedIn.Rights = 40;
  std::vector<std::string> Tokens;
  for (size_t Index = 0; Index < kMaxRightlessSessions; ++Index) {
    Tokens.push_back(Sessions.StartSession("10.0.0.2").SessionToken);
  }
  // Touching the oldest session moves it behind the others, which leaves Tokens[1] as the next to
  // go. The test clock stands still here, so its time cannot tell the uses apart.
  ASSERT_NE(Sessions.Touch(Tokens[0], "10.0.0.2"), nullptr);  // the first is used again
  Sessions.StartSession("10.0.0.3");
  // The one extra is the session with rights 40: it neither counts towards the cap nor is dropped
  // for it.
  EXPECT_EQ(Sessions.Count(), kMaxRightlessSessions + 1);
  EXPECT_NE(Sessions.Find(Tokens[0]), nullptr);
  EXPECT_EQ(Sessions.Find(Tokens[1]), nullptr);  // least recently used
  EXPECT_NE(Sessions.Find(LoggedIn.SessionToken), nullptr);
}

TEST_F(HttpSessionsTest, LoginAttemptsCountPerAddressAndRenew) {
  TLoginAttempts& Attempts = Sessions.Attempts("10.0.0.1");
  EXPECT_EQ(Attempts.AttemptsLeft, kLoginAttempts);
  Attempts.AttemptsLeft = 0;
  // 60 s as a fraction of a day. The first Maintain runs before this time and must leave the 0;
  // the second runs 61 s later and restores the full number.
  Attempts.RenewalTime = test::TTestLocalClock::Now + 60.0 / 86400;
  EXPECT_EQ(Sessions.Attempts("10.0.0.2").AttemptsLeft, kLoginAttempts);
  Sessions.Maintain();
  EXPECT_EQ(Sessions.Attempts("10.0.0.1").AttemptsLeft, 0);
  Clock.AdvanceSeconds(61);
  Sessions.Maintain();
  EXPECT_EQ(Sessions.Attempts("10.0.0.1").AttemptsLeft, kLoginAttempts);
}

TEST_F(HttpSessionsTest, AddUserRefusesADuplicateName) {
  EXPECT_TRUE(Users.AddUser("admin", "Admin", 40, "h1"));
  EXPECT_FALSE(Users.AddUser("admin", "Other", 10, "h2"));
  EXPECT_TRUE(Users.AddUser("Admin", "Admin", 10, "h3"));  // names compare exactly
  EXPECT_EQ(Users.FindUser("admin")->DisplayName, "Admin");
  EXPECT_EQ(Users.FindUser("nobody"), nullptr);
  EXPECT_TRUE(Users.FindUser("admin")->CleanLogout);
  EXPECT_TRUE(Users.FindUser("admin")->Enabled);
}

TEST_F(HttpSessionsTest, HistoryKeepsTheLast300Logins) {
  ASSERT_TRUE(Users.AddUser("admin", "admin", 40, "h"));
  TDataBaseEntry& Admin = *Users.FindUser("admin");
  for (int Index = 0; Index < 301; ++Index) Admin.Login("10.0.0." + std::to_string(Index));
  ASSERT_EQ(Admin.LoginHistory.size(), 300u);
  EXPECT_EQ(Admin.LoginHistory.front().IPText, "10.0.0.1");
  EXPECT_EQ(Admin.LoginHistory.back().IPText, "10.0.0.300");
  // A record whose login is still open has -1 as its logout time.
  EXPECT_EQ(Admin.LoginHistory.back().LogoutTime, -1);
}

TEST_F(HttpSessionsTest, LogoutClosesTheLastRecord) {
  ASSERT_TRUE(Users.AddUser("admin", "admin", 40, "h"));
  TDataBaseEntry& Admin = *Users.FindUser("admin");
  Admin.Logout();  // an empty history gets one record
  ASSERT_EQ(Admin.LoginHistory.size(), 1u);
  EXPECT_DOUBLE_EQ(Admin.LoginHistory[0].LogoutTime, kSessionTestStart);
  Admin.Login("10.0.0.1");
  Clock.AdvanceSeconds(60);
  Admin.Logout();
  ASSERT_EQ(Admin.LoginHistory.size(), 2u);
  EXPECT_DOUBLE_EQ(Admin.LoginHistory[1].LogoutTime, test::TTestLocalClock::Now);
  EXPECT_FALSE(Admin.LoggedIn);
  EXPECT_EQ(Log, std::vector<std::string>(2, "WebAdmin: User \"admin\" has logged out!"));
}

TEST_F(HttpSessionsTest, MaintainLogsOutWhenNoSessionIsLeft) {
  ASSERT_TRUE(Users.AddUser("admin", "admin", 40, "h"));
  TDataBaseEntry& Admin = *Users.FindUser("admin");
  Admin.Login("10.0.0.1");
  // The argument is the number of sessions left: 1 keeps the login, 0 ends it with one log line.
  Users.Maintain(1);
  EXPECT_TRUE(Admin.LoggedIn);
  Users.Maintain(0);
  EXPECT_FALSE(Admin.LoggedIn);
  EXPECT_EQ(Log.size(), 1u);
}

}  // namespace
}  // namespace qorvex
