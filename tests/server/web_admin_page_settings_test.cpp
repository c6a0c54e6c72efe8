// The settings page: the server and game forms showing the running server's values, and applying
// them field by field.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "web_admin_pages_fixture.h"

namespace qorvex {
namespace {

using test::WebAdminChangePagesTest;

// Every table row goes through Apply, which uses up the log lines and messages it checks, so a
// later row sees only what its own post caused.
class SettingsPageTest : public WebAdminChangePagesTest {
 protected:
  void SetUp() override {
    WebAdminChangePagesTest::SetUp();
    // The base must come first: it starts the server, logs Alice in and empties Lines. SetBefore
    // then writes the settings directly, and the table tests call it again before each row.
    SetBefore();
  }

  // The values every case starts from.
  void SetBefore() {
    TQorvexServerSettings& Settings = Server.Settings;
    Settings.ServerName = "Before";
    Settings.MaxPlayers = 8;
    Settings.MaxConnections = 9;
    Settings.News = "Old news";
    Settings.UserCanChangeNick = true;
    Settings.FilesDownloadable = true;
    Settings.GroundForce = 9.81;
    Settings.GameSpeed = 100;
    Settings.Password = "old";
  }

  // Posts Data to Page and checks the apply's log line, that Alice received message 24 once and
  // that the result box holds Errors (in red, above) and Success; the page's body.
  std::string Apply(const std::string& Page, const std::string& Data, const std::string& Errors,
                    const char* LogLine, const char* Success) {
    const test::THTTPTestAnswer Answer = Post(Page, Data);
    EXPECT_EQ(Answer.StatusLine, "HTTP/1.1 200 OK");
    // Compares the whole list, so one extra log line fails the case. The clear after it is needed
    // because Lines keeps growing over the test and the next Apply expects exactly one line again.
    EXPECT_EQ(Lines, std::vector<std::string>{LogLine});
    Lines.clear();
    // ReceivedOfId moves past what it has read, so the count covers this post alone. One message
    // is expected even where some fields were refused, because the other fields were still stored.
    EXPECT_EQ(ReceivedOfId(TNetMessageId::nmSettingsChanged).size(), 1u);
    // The success line is expected in both cases. With errors they come first in red, each already
    // ending in its own <br>, followed by two more; without errors the result begins directly with
    // the lime text.
    const std::string Result =
        (Errors.empty() ? "" : "<font color=red>" + Errors + "</font><br><br>") +
        "<font color=lime>" + Success + "</font>";
    EXPECT_NE(Answer.Body.find(Result), std::string::npos) << Answer.Body;
    return Answer.Body;
  }
};

struct TServerFormCase {
  std::string Data;
  std::string Errors;
  // What the settings hold afterwards.
  std::string ServerName;
  // A refused number leaves the value from SetBefore, so the rows expect 8 here and 9 for the
  // connections wherever an error names that field.
  int32_t MaxPlayers;
  int32_t MaxConnections;
  std::string News;
  bool Flags;  // both check boxes
};

// Each field stands alone: a bad one adds its message and keeps its old value, while the others in
// the same post are stored. Several messages follow each other in the order of the fields.
TEST_F(SettingsPageTest, ServerFormStoresEachValidFieldAndNamesTheOthers) {
  // Too long texts are cut without an error: of these 200 characters the server name keeps 128 and
  // the news 140.
  const std::string Long(200, 'n');
  const std::string Ticked = "&nichchange=1&filesdownload=1";
  // The values are form encoded, so "+Trimmed+" arrives with a space at each end and "%2B7" as
  // "+7", which reads as 7. "%2B-5", "0x10" and "1x" are no integers, and neither is 99999999999,
  // which gets the integer message and not the range one. Both limits, 0 and 128, are accepted. A
  // box sent as "on" counts as unticked; the ticked rows send "1".
  const TServerFormCase Cases[] = {
      {"servername=New+Name&maxplayers=abc&maxconnections=12&news=Hi" + Ticked,
       "Max. players must be an integer value<br>", "New Name", 8, 12, "Hi", true},
      {"servername=+Trimmed+&maxplayers=129&maxconnections=%2B7&news=" + Ticked,
       "Max. players must be between 0 and 128<br>", "Trimmed", 8, 7, "", true},
      {"servername=Name&maxplayers=-1&maxconnections=+16+&news=x" + Ticked,
       "Max. players must be between 0 and 128<br>", "Name", 8, 16, "x", true},
      {"servername=ab&maxplayers=0&maxconnections=128&news=x" + Ticked,
       "The server name must have at least 3 characters<br>", "Before", 0, 128, "x", true},
      {"servername=" + Long + "&maxplayers=128&maxconnections=0&news=" + Long + Ticked, "",
       std::string(128, 'n'), 128, 0, std::string(140, 'n'), true},
      {"servername=Name&maxplayers=99999999999&maxconnections=1x&news=x" + Ticked,
       "Max. players must be an integer value<br>Max. connections must be an integer value<br>",
       "Name", 8, 9, "x", true},
      {"servername=Name&maxplayers=%2B-5&maxconnections=0x10&news=x&nichchange=on",
       "Max. players must be an integer value<br>Max. connections must be an integer value<br>",
       "Name", 8, 9, "x", false},
      // Unticked boxes are absent.
      {"servername=Name&maxplayers=3&maxconnections=4&news=x", "", "Name", 3, 4, "x", false},
  };
  for (const TServerFormCase& Case : Cases) {
    SCOPED_TRACE(Case.Data);
    // Without this a refused field would show what the row before stored: the row with "ab" must
    // find "Before", not the "Name" of its predecessor.
    SetBefore();
    Apply("settings.html?Server", Case.Data, Case.Errors,
          "WebAdmin: Changing the server settings ....", "The server settings has been updated!");
    const TQorvexServerSettings& Settings = Server.Settings;
    EXPECT_EQ(Settings.ServerName, Case.ServerName);
    EXPECT_EQ(Settings.MaxPlayers, Case.MaxPlayers);
    EXPECT_EQ(Settings.MaxConnections, Case.MaxConnections);
    EXPECT_EQ(Settings.News, Case.News);
    // One expected value serves both boxes because each row either ticks both with "1" or ticks
    // neither that way.
    EXPECT_EQ(Settings.UserCanChangeNick, Case.Flags);
    EXPECT_EQ(Settings.FilesDownloadable, Case.Flags);
  }
  // "settings.html" without a query applies the server form too.
  Apply("settings.html", "servername=Plain&maxplayers=1&maxconnections=2&news=", "",
        "WebAdmin: Changing the server settings ....", "The server settings has been updated!");
  EXPECT_EQ(Server.Settings.ServerName, "Plain");
}

struct TGameFormCase {
  std::string Data;
  std::string Errors;
  // Compared exactly, which works because the expected literals and the posted texts name the same
  // doubles, and a refused field keeps the very 9.81 that SetBefore wrote.
  double GroundForce;
  double GameSpeed;
  std::string Password;
};

TEST_F(SettingsPageTest, GameFormTakesFiniteNumbersAndPasswordsAViewerCanSend) {
  // 128 characters is the longest password taken. The last row adds one more and expects an error
  // and the old password, unlike the server name, which is cut to fit.
  const std::string Longest(128, 'p');
  // Both limits belong to the range: 1 and 10000 are stored, while 0.5 and 10001 give this message
  // and leave the speed at 100.
  const char* kSpeedRange = "Game speed must be between 1% and 10000%<br>";
  const char* kSpeedInvalid = "Game speed must be a valid float value<br>";
  const char* kForceInvalid = "Ground force must be a valid float value<br>";
  // The number texts may have an exponent and spaces around them: "-3.5e1" is -35 and "+1+"
  // decodes to " 1 ". Not a number, infinity, 1e400 (too large for a double) and "1%2C5", which
  // decodes to "1,5", are refused. The ground force has no range message and may be negative.
  const TGameFormCase Cases[] = {
      {"groundforce=2.5&gamespeed=150&password=new", "", 2.5, 150, "new"},
      {"groundforce=-3.5e1&gamespeed=+1+&password=", "", -35, 1, ""},  // empty: no password
      {"groundforce=1&gamespeed=0.5&password=old", kSpeedRange, 1, 100, "old"},
      {"groundforce=1&gamespeed=10001&password=old", kSpeedRange, 1, 100, "old"},
      {"groundforce=1&gamespeed=10000&password=" + Longest, "", 1, 10000, Longest},
      {"groundforce=1&gamespeed=-1&password=old", kSpeedInvalid, 1, 100, "old"},
      {"groundforce=1&gamespeed=abc&password=old", kSpeedInvalid, 1, 100, "old"},
      {"groundforce=-10000&gamespeed=nan&password=old", std::string(kForceInvalid) + kSpeedInvalid,
       9.81, 100, "old"},
      {"groundforce=nan&gamespeed=inf&password=old", std::string(kForceInvalid) + kSpeedInvalid,
       9.81, 100, "old"},
      {"groundforce=inf&gamespeed=1e400&password=old", std::string(kForceInvalid) + kSpeedInvalid,
       9.81, 100, "old"},
      {"groundforce=1e400&gamespeed=1%2C5&password=old", std::string(kForceInvalid) + kSpeedInvalid,
       9.81, 100, "old"},
      {"groundforce=2&gamespeed=200&password=" + Longest + "x",
       "Game password must have at most 128 characters<br>", 2, 200, "old"},
  };
  for (const TGameFormCase& Case : Cases) {
    // Cut to 60 characters because two rows carry a password of 128 or more; the two numbers in
    // front of it still fit and tell the rows apart.
    SCOPED_TRACE(Case.Data.substr(0, 60));
    SetBefore();
    Apply("settings.html?Game", Case.Data, Case.Errors, "WebAdmin: Changing the game settings ....",
          "The game settings has been updated!");
    EXPECT_EQ(Server.Settings.GroundForce, Case.GroundForce);
    EXPECT_EQ(Server.Settings.GameSpeed, Case.GameSpeed);
    EXPECT_EQ(Server.Settings.Password, Case.Password);
  }
}

TEST_F(SettingsPageTest, FormsShowTheValuesEscaped) {
  // Holds a quote, angle brackets and an ampersand, the characters that could end the value
  // attribute or start a tag; each must come back as its entity.
  Server.Settings.ServerName = "A \"<b>\" & co";
  Server.Settings.News = "<script>x</script>";
  Server.Settings.Password = "p\"w";
  Server.Settings.FilesDownloadable = false;
  // A fraction without an end shows the rounding: 0.33333333 has eight decimals and just fills the
  // field's maxlength of 10.
  Server.Settings.GroundForce = 1.0 / 3;
  Server.Settings.GameSpeed = 250;
  // Both forms are on the page whichever query asks for it, so each of the three addresses must
  // contain the whole list of texts.
  for (const char* Page : {"settings.html", "settings.html?Server", "settings.html?Game"}) {
    SCOPED_TRACE(Page);
    const std::string Body = Get(Page).Body;
    for (const char* Expected : {
             "<div class=\"tab-pane\" id=\"PageControl4\">",
             "<h2 class=\"tab\">Server</h2>",
             "<h2 class=\"tab\">Game</h2>",
             "<form action=\"settings.html?Server\" method=\"post\"><input type=\"hidden\" "
             "name=\"csrf\" value=\"TTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTT\">",
             "<form action=\"settings.html?Game\" method=\"post\">",
             "<font color=lime>Enter the server settings here</font>",
             "<tr><td width=\"200\">Servername</td><td><input type=\"text\" name=\"servername\" "
             "size=\"30\" maxlength=\"200\" value=\"A &quot;&lt;b&gt;&quot; &amp; co\"></td></tr>",
             "name=\"maxplayers\" size=\"5\" maxlength=\"10\" value=\"8\"",
             "name=\"maxconnections\" size=\"5\" maxlength=\"10\" value=\"9\"",
             "name=\"news\" size=\"30\" maxlength=\"200\" "
             "value=\"&lt;script&gt;x&lt;/script&gt;\"",
             "<input type=\"checkbox\" name=\"nichchange\" value=\"1\" checked>",
             "<input type=\"checkbox\" name=\"filesdownload\" value=\"1\">",
             "name=\"groundforce\" size=\"5\" maxlength=\"10\" value=\"0.33333333\"",
             "name=\"gamespeed\" size=\"5\" maxlength=\"10\" value=\"250\"> %",
             "name=\"password\" size=\"30\" maxlength=\"200\" value=\"p&quot;w\"",
             "<input type=\"submit\" value=\"Apply\" class=\"Button\"> <input type=\"reset\" "
             "value=\"Reset\" class=\"Button\">",
         }) {
      EXPECT_NE(Body.find(Expected), std::string::npos) << Expected;
    }
    EXPECT_EQ(Body.find("<script>x"), std::string::npos);
    // A plain GET shows the hint to enter the settings, never the result of an apply.
    EXPECT_EQ(Body.find("has been updated"), std::string::npos);
  }
}

TEST_F(SettingsPageTest, RefusedPostsAndUnknownQueriesChangeNothing) {
  // Holds the fields of both forms, so the same body would change the settings through either
  // address if it were let in.
  const std::string Data = "servername=Changed&maxplayers=1&maxconnections=1&news=&groundforce=1&"
                           "gamespeed=50&password=x";
  // The false leaves out the token but still sends the session cookie, so the 403 comes from the
  // missing token and not from a missing login.
  const test::THTTPTestAnswer Refused = Post("settings.html?Server", Data, false);
  EXPECT_EQ(Refused.StatusLine, "HTTP/1.1 403 Access Denied");
  EXPECT_EQ(Post("settings.html?Game", "csrf=wrong&" + Data, false).StatusLine,
            "HTTP/1.1 403 Access Denied");
  // The name and query must match in full: one letter more after "settings.html" or "?Game"
  // already gives the error page.
  for (const char* Page : {"settings.html?Other", "settings.htmlx", "settings.html?Gamex"}) {
    SCOPED_TRACE(Page);
    EXPECT_NE(Get(Page).Body.find("Error 404 - Page not found"), std::string::npos);
    // This post carries the right token, so the error page is the answer to the address itself.
    EXPECT_NE(Post(Page, Data).Body.find("Error 404 - Page not found"), std::string::npos);
  }
  EXPECT_EQ(Server.Settings.ServerName, "Before");
  EXPECT_EQ(Server.Settings.Password, "old");
  EXPECT_EQ(Server.Settings.GameSpeed, 100);
  // Only the refusals are logged, with their reason.
  EXPECT_EQ(Lines, (std::vector<std::string>{
                       "WebAdmin: \"10.0.0.1\" sent \"settings.html?Server\" without a valid form token",
                       "WebAdmin: \"10.0.0.1\" sent \"settings.html?Game\" without a valid form token"}));
  // ReceivedOfId syncs with the server first, so an empty result means that nothing was sent, not
  // that a message is still on its way.
  EXPECT_TRUE(ReceivedOfId(TNetMessageId::nmSettingsChanged).empty());
}

}  // namespace
}  // namespace qorvex
