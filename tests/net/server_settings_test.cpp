// The server settings: defaults, the random remote password, the settings block byte for byte,
// and the reader's handling of refused strings and numbers.
#include "net/server_settings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "core/memory_stream.h"
#include "net/net_reader.h"
#include "support/hex_bytes.h"
#include "support/net_frames.h"
#include "support/net_golden_messages.h"

namespace qorvex {
namespace {

using test::HexBytes;

// Returns the whole message, with its id byte 14 in front, as a copy that outlives the local
// stream.
std::string WrittenSettings(const TQorvexServerSettings& Settings) {
  TMemoryStream Stream;
  Settings.WriteToStream(Stream);
  return std::string(Stream.Bytes());
}

// Reads a whole written message 14 (id byte included) into Settings.
void ReadSettingsMessage(TQorvexServerSettings& Settings, const std::string& Message) {
  ASSERT_FALSE(Message.empty());
  // The id goes in as a separate argument, so the reader starts at the first field. The checks
  // below ask for more than success: a refused string or number must be stepped over in full, with
  // no byte left and no failure marked on the reader. An ASSERT that fails here ends just this
  // helper, and the calling test goes on.
  TNetReader Reader(std::string_view(Message).substr(1));
  ASSERT_TRUE(Settings.ReadFromSocket(Reader, static_cast<uint8_t>(Message[0])));
  EXPECT_EQ(Reader.BytesLeft(), 0);
  EXPECT_FALSE(Reader.Failed());
}

// The password is random, so tests can check only its form: seven capital letters from A to Y,
// with Z left out.
bool IsRemotePasswordForm(const std::string& Password) {
  if (Password.size() != 7) return false;
  for (const char Letter : Password) {
    if (Letter < 'A' || Letter > 'Y') return false;
  }
  return true;
}

TEST(ServerSettings, DefaultsAreTheServersOwn) {
  TQorvexServerSettings Settings;
  // Changed first, because a new object already holds the defaults and SetDefaults could otherwise
  // pass without doing anything.
  Settings.ServerName = "x";
  Settings.PhysicsValues[4] = 0;
  Settings.News = "x";
  Settings.BroadcastServer = false;
  Settings.SetDefaults();
  EXPECT_EQ(Settings.ServerName, "Another Qorvex Server");
  EXPECT_EQ(Settings.ServerPort, 16784);
  EXPECT_EQ(Settings.PhysicsValues, (std::array<double, 5>{1.8, 0.3, 0.3, 4.5, -4.0}));
  EXPECT_EQ(Settings.MaxPlayers, 8);
  EXPECT_EQ(Settings.MaxConnections, 32);
  EXPECT_EQ(Settings.GroundForce, 9.81);
  EXPECT_EQ(Settings.GameSpeed, 100);
  EXPECT_TRUE(Settings.UserCanChangeNick);
  EXPECT_EQ(Settings.Password, "");
  EXPECT_EQ(Settings.CurrentMap, "");
  EXPECT_EQ(Settings.MapCRC, 0u);
  EXPECT_EQ(Settings.CurrentPictures, "");
  EXPECT_EQ(Settings.Seed, 0u);
  EXPECT_EQ(Settings.News, "");
  EXPECT_EQ(Settings.ExtraText, "");
  EXPECT_TRUE(Settings.BroadcastServer);
  EXPECT_TRUE(Settings.InternetServer);
  EXPECT_TRUE(Settings.FilesDownloadable);
  EXPECT_TRUE(IsRemotePasswordForm(Settings.RemotePassword)) << Settings.RemotePassword;
}

TEST(ServerSettings, EachConstructionDrawsItsOwnRemotePassword) {
  const TQorvexServerSettings First;
  const TQorvexServerSettings Second;
  EXPECT_TRUE(IsRemotePasswordForm(First.RemotePassword)) << First.RemotePassword;
  EXPECT_TRUE(IsRemotePasswordForm(Second.RemotePassword)) << Second.RemotePassword;
  // If the letters are drawn evenly there are 25^7 passwords, about 6.1 billion, so an equal pair
  // by chance is no practical concern.
  EXPECT_NE(First.RemotePassword, Second.RemotePassword);
}

TEST(ServerSettings, DefaultBlockIsWrittenByteForByte) {
  TQorvexServerSettings Settings;
  // Both kinds of separator are in the path, so the writer has to cut after the last of either
  // kind to get the 8 bytes of "Hall.qMp".
  Settings.CurrentMap = "Maps\\Sub/Hall.qMp";  // only the file name goes out
  Settings.MapCRC = 0x12345678;
  Settings.Seed = 42;
  Settings.Password = "secret";  // neither password is sent
  const std::string Message = WrittenSettings(Settings);
  // Numbers are little-endian and texts follow a two-byte length. In order: id 14, the name of 21
  // (0x15) bytes, ground force and game speed as doubles, two flag bytes, five physics doubles,
  // the limits 8 and 32, the map name, its CRC, an empty gallery, seed 42, then empty news and
  // extra text. The port and the broadcast and internet flags are not part of the block.
  EXPECT_EQ(Message,
            HexBytes("0E 1500 416E6F7468657220516F7276657820536572766572 1F85EB51B89E2340 "
                     "0000000000005940 01 01 CDCCCCCCCCCCFC3F 333333333333D33F 333333333333D33F "
                     "0000000000001240 00000000000010C0 0800 2000 0800 48616C6C2E714D70 "
                     "78563412 0000 2A000000 0000 0000"));
  test::ExpectOneFrame(test::kC, Message);
}

TEST(ServerSettings, BlockReadsBackEveryWireField) {
  TQorvexServerSettings Sent;
  Sent.ServerName = "Gallery night";
  // These values differ from the defaults, so a field the reader skipped would show up as a
  // default in Received.
  Sent.PhysicsValues = {2.5, 0.1, 0.2, 3.5, -2};
  Sent.MaxPlayers = 12;
  Sent.MaxConnections = 40;
  Sent.GroundForce = 4.5;
  Sent.GameSpeed = 80;
  Sent.UserCanChangeNick = false;
  Sent.FilesDownloadable = false;
  Sent.CurrentMap = "Hall.qMp";
  // The top bit is set here and in Seed, so a reader that went through a signed type and widened
  // it would give another number.
  Sent.MapCRC = 0xDEADBEEF;
  // The gallery keeps its folder on the wire, while a map name is cut to the file.
  Sent.CurrentPictures = "Trip\\Rome.qtp";
  Sent.Seed = 0x80000001;
  Sent.News = "Welcome";
  Sent.ExtraText = "Extra";

  TQorvexServerSettings Received;
  // The remote password is not sent, so reading must leave the receiver's own one alone.
  const std::string Kept = Received.RemotePassword;
  ReadSettingsMessage(Received, WrittenSettings(Sent));
  EXPECT_EQ(Received.ServerName, Sent.ServerName);
  EXPECT_EQ(Received.PhysicsValues, Sent.PhysicsValues);
  EXPECT_EQ(Received.MaxPlayers, Sent.MaxPlayers);
  EXPECT_EQ(Received.MaxConnections, Sent.MaxConnections);
  EXPECT_EQ(Received.GroundForce, Sent.GroundForce);
  EXPECT_EQ(Received.GameSpeed, Sent.GameSpeed);
  EXPECT_FALSE(Received.UserCanChangeNick);
  EXPECT_FALSE(Received.FilesDownloadable);
  EXPECT_EQ(Received.CurrentMap, Sent.CurrentMap);
  EXPECT_EQ(Received.MapCRC, Sent.MapCRC);
  EXPECT_EQ(Received.CurrentPictures, Sent.CurrentPictures);
  EXPECT_EQ(Received.Seed, Sent.Seed);
  EXPECT_EQ(Received.News, Sent.News);
  EXPECT_EQ(Received.ExtraText, Sent.ExtraText);
  EXPECT_EQ(Received.RemotePassword, Kept);
}

TEST(ServerSettings, WriterHoldsNamesAndLimitsToWhatReadersTake) {
  TQorvexServerSettings Sent;
  // Each text is over its limit: the name is cut to 128 bytes, news and extra text to 140. Their
  // length prefixes have to be cut as well, or the reader would lose its place in the block.
  Sent.ServerName = std::string(300, 'S');
  Sent.News = std::string(200, 'N');
  Sent.ExtraText = std::string(141, 'E');
  Sent.CurrentPictures = "G.qtp";
  Sent.CurrentMap = "M.qMp";
  const struct {
    int32_t Limit;
    int32_t Written;
  } Limits[] = {{70000, 65535}, {-5, 0}, {65535, 65535}};
  // The limits travel as unsigned 16-bit numbers and are held to 0..65535. A plain cast would turn
  // 70000 into 4464 and -5 into 65531.
  for (const auto& Case : Limits) {
    Sent.MaxPlayers = Case.Limit;
    Sent.MaxConnections = Case.Limit;
    TQorvexServerSettings Received;
    ReadSettingsMessage(Received, WrittenSettings(Sent));
    EXPECT_EQ(Received.MaxPlayers, Case.Written) << Case.Limit;
    EXPECT_EQ(Received.MaxConnections, Case.Written) << Case.Limit;
    EXPECT_EQ(Received.ServerName, std::string(128, 'S'));
    EXPECT_EQ(Received.News, std::string(140, 'N'));
    EXPECT_EQ(Received.ExtraText, std::string(140, 'E'));
    EXPECT_EQ(Received.Seed, Sent.Seed);
  }
}

// A block as a server without the writer's limits would send it: each case replaces one string
// of the written block. The refused string keeps its field; every later field is read.
TEST(ServerSettings, RefusedStringsKeepTheirFieldsAndTheRestIsRead) {
  // Each text is a different single letter, so its length and letter together occur once in the
  // block and can be found by searching.
  TQorvexServerSettings Sent;
  Sent.ServerName = "S";
  Sent.CurrentMap = "M";
  Sent.CurrentPictures = "G";
  Sent.Seed = 42;
  Sent.News = "N";
  Sent.ExtraText = "E";
  const std::string Block = WrittenSettings(Sent);
  // Also the index into Strings below, so both must keep the same order.
  enum Field { kName, kMap, kGallery, kNews };
  const struct {
    const char* Name;
    Field Refused;
    std::string To;
  } Cases[] = {
      {"server name of 300 bytes", kName, HexBytes("2C01") + std::string(300, 'x')},
      {"empty server name", kName, HexBytes("0000")},
      {"empty map name", kMap, HexBytes("0000")},
      {"map name of 141 bytes", kMap, HexBytes("8D00") + std::string(141, 'm')},
      {"empty gallery", kGallery, HexBytes("0000")},
      {"news of 141 bytes", kNews, HexBytes("8D00") + std::string(141, 'n')},
  };
  // The written strings of the fields, in the order of Field.
  const std::string Strings[] = {HexBytes("0100 53"), HexBytes("0100 4D"), HexBytes("0100 47"),
                                 HexBytes("0100 4E")};
  for (const auto& Case : Cases) {
    std::string Message = Block;
    // The two-byte length is part of the pattern and of the replacement. The new text therefore
    // brings its own length, as 2C01 does for 300 bytes or 8D00 for 141.
    const std::string& From = Strings[Case.Refused];
    const std::size_t At = Message.find(From);
    ASSERT_NE(At, std::string::npos) << Case.Name;
    Message.replace(At, From.size(), Case.To);
    TQorvexServerSettings Received;
    // Old values that differ from the sent letters tell a field that was kept from one that was
    // read.
    Received.ServerName = "Old";
    Received.CurrentMap = "Old.qMp";
    Received.CurrentPictures = "Old.qtp";
    Received.News = "Old";
    ReadSettingsMessage(Received, Message);
    EXPECT_EQ(Received.ServerName, Case.Refused == kName ? "Old" : "S") << Case.Name;
    EXPECT_EQ(Received.CurrentMap, Case.Refused == kMap ? "Old.qMp" : "M") << Case.Name;
    EXPECT_EQ(Received.CurrentPictures, Case.Refused == kGallery ? "Old.qtp" : "G") << Case.Name;
    EXPECT_EQ(Received.News, Case.Refused == kNews ? "Old" : "N") << Case.Name;
    // Seed lies behind name, map and gallery. It comes out as 42 only if the refused text was
    // skipped by exactly its own length.
    EXPECT_EQ(Received.Seed, 42u) << Case.Name;
    EXPECT_EQ(Received.ExtraText, "E") << Case.Name;
    EXPECT_EQ(Received.MaxConnections, 32) << Case.Name;
  }
}

TEST(ServerSettings, NonFiniteNumbersKeepTheirValues) {
  TQorvexServerSettings Sent;
  // The writer lets non-finite numbers through, so it can be used here to make the bad block.
  Sent.GroundForce = INFINITY;
  Sent.GameSpeed = NAN;
  // Only the first of the five is bad, which shows that they are judged one by one.
  Sent.PhysicsValues = {NAN, 1, 2, 3, 4};
  Sent.News = "Later";
  TQorvexServerSettings Received;
  Received.GroundForce = 3;
  Received.GameSpeed = 50;
  // A non-finite number does not fail the message, unlike in a server-info answer, where it ends
  // the reading.
  ReadSettingsMessage(Received, WrittenSettings(Sent));
  EXPECT_EQ(Received.GroundForce, 3);
  EXPECT_EQ(Received.GameSpeed, 50);
  // 1.8 is the default that Received was built with; the other four come from the block.
  EXPECT_EQ(Received.PhysicsValues, (std::array<double, 5>{1.8, 1, 2, 3, 4}));
  EXPECT_EQ(Received.News, "Later");
}

TEST(ServerSettings, OtherIdsReadNothing) {
  const std::string Block = WrittenSettings(TQorvexServerSettings());
  // The two neighbours of id 14 and both ends of the byte range.
  for (const uint8_t Id : {0, 13, 15, 255}) {
    TNetReader Reader(std::string_view(Block).substr(1));
    TQorvexServerSettings Received;
    Received.ServerName = "Kept";
    EXPECT_FALSE(Received.ReadFromSocket(Reader, Id)) << int(Id);
    // No byte may be taken, so that the caller can still read the message from its start for
    // another id.
    EXPECT_EQ(Reader.Position(), 0) << int(Id);
    EXPECT_EQ(Received.ServerName, "Kept");
  }
}

TEST(ServerSettings, GoldenMessageReadsWithItsEmptyMapName) {
  // The table's message 14: server "Srv", an empty map name, gallery "Gal1", seed 42.
  const std::string Message = HexBytes(
      "0E 0300 537276 1F85EB51B89E2340 0000000000005940 01 01 CDCCCCCCCCCCFC3F 333333333333D33F "
      "333333333333D33F 0000000000001240 00000000000010C0 0800 2000 0000 78563412 0400 47616C31 "
      "2A000000 0000 0000");
  TQorvexServerSettings Received;
  // The empty name counts as refused, so this older one has to survive.
  Received.CurrentMap = "Old.qMp";
  ReadSettingsMessage(Received, Message);
  EXPECT_EQ(Received.ServerName, "Srv");
  EXPECT_EQ(Received.CurrentMap, "Old.qMp");
  // The CRC is stored even though the name before it was refused. After such a message CurrentMap
  // and MapCRC need not belong to the same map.
  EXPECT_EQ(Received.MapCRC, 0x12345678u);
  EXPECT_EQ(Received.CurrentPictures, "Gal1");
  EXPECT_EQ(Received.Seed, 42u);
}

}  // namespace
}  // namespace qorvex
