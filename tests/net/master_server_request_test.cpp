/*
 * Checks the text meant for the master server without opening a connection: the form bodies for
 * registering, unregistering and shouting, the mode names used in log lines, and the request line
 * with its Host header. Text values in the forms are percent-encoded byte by byte while numbers
 * stay plain, so each expected string can be worked out by hand.
 */
#include "net/master_server_request.h"

#include <gtest/gtest.h>

#include <string>

#include "net/server_settings.h"

namespace qorvex {
namespace {

// Letters and digits are encoded too, so no value can bring an & or = of its own into a form. The
// explicit length keeps the zero byte in the third text.
TEST(MasterServerRequestTest, PercentEncodesEveryByte) {
  EXPECT_EQ(PercentEncodeAll("aZ9 "), "%61%5A%39%20");
  EXPECT_EQ(PercentEncodeAll("\xFF"), "%FF");
  EXPECT_EQ(PercentEncodeAll(std::string("\0&=", 3)), "%00%26%3D");
  EXPECT_EQ(PercentEncodeAll(""), "");
}

struct ModeNameCase {
  // A plain number, so that 6 and -1, which stand for no mode, can be tried as well.
  int32_t Mode;
  std::string Connect;
  std::string Disconnect;
};

class MasterServerModeNameTest : public ::testing::TestWithParam<ModeNameCase> {};

TEST_P(MasterServerModeNameTest, NamesTheModeInLogLines) {
  const auto Mode = static_cast<TMasterServerMode>(GetParam().Mode);
  EXPECT_EQ(MasterServerConnectName(Mode), GetParam().Connect);
  EXPECT_EQ(MasterServerDisconnectName(Mode), GetParam().Disconnect);
}

// The second name is not simply the first with a word in front: modes 4 and 5 are worded
// differently in the two.
INSTANTIATE_TEST_SUITE_P(
    Modes, MasterServerModeNameTest,
    ::testing::Values(ModeNameCase{0, "Register Server", "Interpretate Register Server"},
                      ModeNameCase{1, "Receive Servers", "Interpretate Receive Servers"},
                      ModeNameCase{2, "UnRegister Server", "Interpretate UnRegister Server"},
                      ModeNameCase{3, "Get news", "Interpretate Get news"},
                      ModeNameCase{4, "Get shout box data", "Interpretate Get shout data"},
                      ModeNameCase{5, "Shouting", "Interpretate Shout"},
                      ModeNameCase{6, "Unknown mode: 6", "Interpretate Unknown mode: 6"},
                      ModeNameCase{-1, "Unknown mode: -1", "Interpretate Unknown mode: -1"}));

TEST(MasterServerRequestTest, RegistrationFormCarriesTheServer) {
  TQorvexServerSettings Settings;
  Settings.ServerName = "A B";
  Settings.ServerPort = 7;
  // Both kinds of slash end a folder, so only "x" is sent, as %78.
  Settings.CurrentMap = "Maps/Sub\\x";
  Settings.CurrentPictures = "";
  Settings.Password = "";
  Settings.MaxConnections = 3;
  Settings.MaxPlayers = 2;
  EXPECT_EQ(RegistrationForm(Settings),
            "ServerName=%41%20%42&ServerPort=7&CurrentMap=%78&CurrentGallery=&Password=0&"
            "MaxConnections=3&MaxPlayers=2");
  // The form tells only whether there is a password, -1 for yes and 0 for no; the text itself is
  // not sent.
  Settings.Password = "secret";
  Settings.CurrentMap = "y";
  EXPECT_EQ(RegistrationForm(Settings),
            "ServerName=%41%20%42&ServerPort=7&CurrentMap=%79&CurrentGallery=&Password=-1&"
            "MaxConnections=3&MaxPlayers=2");
  // Name and port are enough to take the server off the list; the other settings are left out.
  EXPECT_EQ(UnRegistrationForm(Settings), "ServerName=%41%20%42&ServerPort=7&DeleteServer=1");
  EXPECT_EQ(ShoutForm("&", "="), "username=%26&message=%3D&doshout=1");
}

// The query goes only into the shout box's requests; a value outside the modes has none.
TEST(MasterServerRequestTest, TheQueryFollowsOnlyTheShoutBoxPath) {
  const TMasterServerAddress Address{"master.example", 8080};
  const std::string Shouts =
      MasterServerRequest(TMasterServerMode::msmGetShoutBoxData, Address, "?getid=1", "");
  // The query is joined to the path as it stands, so it must already be encoded and begin with its
  // question mark.
  EXPECT_TRUE(Shouts.starts_with("GET /server/shoutbox.php?getid=1 HTTP/1.1\r\n"));
  EXPECT_NE(Shouts.find("\r\nHost: master.example:8080\r\n"), std::string::npos);
  EXPECT_TRUE(MasterServerRequest(TMasterServerMode::msmReceiveServers, Address, "?getid=1", "")
                  .starts_with("GET /server/receiveservers.php HTTP/1.1\r\n"));
  EXPECT_EQ(MasterServerRequest(static_cast<TMasterServerMode>(9), Address, "", ""), "");
}

}  // namespace
}  // namespace qorvex
