// The map page: the map and gallery choices, and changing either only to a file of the four
// folders.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "core/folders.h"
#include "level/level.h"
#include "level/map_package_writer.h"
#include "platform/disk_path.h"
#include "support/map_fixture.h"
#include "support/package_fixture.h"
#include "support/quartered_gallery.h"
#include "web_admin_pages_fixture.h"

namespace qorvex {
namespace {

namespace fs = std::filesystem;
using test::WebAdminChangePagesTest;

// Saves the standard fixture level under another name, type and frame count, so that the map list
// has distinct entries to show. The ASSERT inside returns from this helper alone; the calling
// SetUp goes on after a failure.
void WriteNamedMap(const std::string& SystemFile, const std::string& Name, int32_t LevelType,
                   int32_t FrameCount) {
  TLevel Level;
  test::BuildFixtureLevel(Level);
  Level.Name = Name;
  Level.LevelType = LevelType;
  // This parameter is the number that the map list shows as frames: 77 here appears as "(77
  // frames)".
  Level.LevelParams[2] = FrameCount;
  ASSERT_TRUE(SaveMapPackage(Level, {}, DiskPath(SystemFile).string()));
}

// Program map folder: "Beta.qMp" ("Beta <Hall>", 77 frames), "Broken.qMp" (no package), the
// intro "XIntro.qMp" (level type -1, which no map list offers) and the bench's "Fixture.qMp";
// user map folder: "UserOnly.qMp" (5 frames). Galleries:
// "sub\g.qtp" ("Sub Gallery", 2 pictures) in the program folder, "Mine.qtp" ("Alpha", 1) in the
// user picture-set folder.
class MapPageTest : public WebAdminChangePagesTest {
 protected:
  void SetUp() override {
    // The folder names are used before the base SetUp runs, so they must already be set when the
    // fixture is constructed.
    WriteNamedMap(MapsFolder + "Beta.qMp", "Beta <Hall>", 0, 77);
    // A file that cannot be opened as a map is still listed, with an empty name and 0 frames.
    test::WriteFileBytes(DiskPath(MapsFolder + "Broken.qMp"), "no package");
    WriteNamedMap(MapsFolder + "XIntro.qMp", "Intro", -1, 9);
    WriteNamedMap(UserMapsFolder + "UserOnly.qMp", "User Only", 0, 5);
    fs::create_directories(DiskPath(GalleriesFolder + "sub"));
    test::WriteQuarteredGallery(DiskPath(GalleriesFolder + "sub\\g.qtp").string(), "Sub Gallery",
                                {{8, 8}, {8, 8}});
    test::WriteQuarteredGallery(DiskPath(UserGalleriesFolder + "Mine.qtp").string(), "Alpha",
                                {{8, 8}});
    WebAdminChangePagesTest::SetUp();
  }

  // The options of the selection Field on Body: value, " selected" or "", label.
  static std::vector<std::string> Options(const std::string& Body, const std::string& Field) {
    const size_t Start = Body.find("<select name=\"" + Field + "\">");
    const size_t End = Body.find("</select>", Start);
    EXPECT_NE(Start, std::string::npos) << Field;
    const std::string Selection = Body.substr(Start, End - Start);
    // Group 1 is the value, group 2 the optional " selected", group 3 the label. Names are escaped
    // in the page, so a label such as "Beta &lt;Hall&gt;" contains no "<" that would end the match
    // early.
    const std::regex Option("<option value=\"([^\"]*)\"( selected)?>([^<]*)</option>");
    std::vector<std::string> Found;
    // The iterator keeps pointing into Selection, which is why that is a named string and not a
    // temporary; the default-constructed Last marks the end.
    for (std::sregex_iterator It(Selection.begin(), Selection.end(), Option), Last; It != Last;
         ++It) {
      // An option that is not selected leaves group 2 unmatched, which reads as an empty string:
      // "Mine.qtp||Alpha (1 pictures)".
      Found.push_back((*It)[1].str() + "|" + (*It)[2].str() + "|" + (*It)[3].str());
    }
    return Found;
  }
};

TEST_F(MapPageTest, OptionsListTheListedMapsInFolderOrderAndTheGalleryList) {
  // Both settings differ from the listed names in letter case, and the map's is a full path while
  // the option has the bare file name; the right option must be selected all the same.
  Server.Settings.CurrentMap = DiskPath(MapsFolder + "FIXTURE.QMP").string();
  Server.Settings.CurrentPictures = "SUB\\G.QTP";
  // Both addresses show both forms; the query matters for which of the two a post changes.
  for (const char* Page : {"map.html", "map.html?Gallery"}) {
    SCOPED_TRACE(Page);
    const std::string Body = Get(Page).Body;
    // The program folder's maps come first, then the user folder's. XIntro.qMp would stand between
    // Fixture and UserOnly but is left out for its level type.
    EXPECT_EQ(Options(Body, "newmap"),
              (std::vector<std::string>{"Beta.qMp||Beta &lt;Hall&gt;&#09(77 frames)",
                                        "Broken.qMp||&#09(0 frames)",
                                        "Fixture.qMp| selected|Fixture Hall&#09(4 frames)",
                                        "UserOnly.qMp||User Only&#09(5 frames)"}));
    // A gallery in a subfolder is offered with its relative path, which is also the form in which
    // the setting stores it.
    EXPECT_EQ(Options(Body, "newgallery"),
              (std::vector<std::string>{"Mine.qtp||Alpha (1 pictures)",
                                        "sub\\g.qtp| selected|Sub Gallery (2 pictures)"}));
    for (const char* Expected : {
             "<div class=\"tab-pane\" id=\"PageControl2\">",
             "<h2 class=\"tab\">Change Map</h2>",
             "<h2 class=\"tab\">Change Gallery</h2>",
             "<form action=\"map.html\" method=\"post\"><input type=\"hidden\" name=\"csrf\" "
             "value=\"TTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTT\">",
             "<form action=\"map.html?Gallery\" method=\"post\">",
             "<font color=\"white\"><font color=white>Change map</font></font>",
             "<font color=\"white\"><font color=white>Change gallery</font></font>",
             "<font color=lime>Please select the map you want to change to</font>",
             "<font color=lime>Please select the gallery you want to change to</font>",
             "<td width=\"100\">Map</td><td><select name=\"newmap\">",
             "<td width=\"100\">Gallery</td><td><select name=\"newgallery\">",
             "<input type=\"submit\" value=\"Change\" class=\"Button\"> <input type=\"reset\" "
             "value=\"Reset\" class=\"Button\">",
         }) {
      EXPECT_NE(Body.find(Expected), std::string::npos) << Expected;
    }
    // Merely viewing the page must not announce a change.
    EXPECT_EQ(Body.find("will change"), std::string::npos);
  }
}

// One posted name and its outcome. Posted is percent-encoded, Shown is the same name decoded and
// then escaped for HTML, so "%3Cb%3E.qMp" appears as "&lt;b&gt;.qMp". An empty Stored sends the
// case through the refusal checks.
struct TChangeCase {
  std::string Posted;  // the form value as sent
  std::string Shown;   // the name as the box shows it
  std::string Stored;  // the setting afterwards; empty: not found
};

// A map is chosen by bare file name, so any slash or backslash is refused, while the accepted name
// is stored as the full path of the file found.
TEST_F(MapPageTest, MapChangesOnlyToABareNameOfEitherMapFolder) {
  const std::string Before = Server.Settings.CurrentMap;
  // The accepted case has to stay last: it changes the current map, adds log lines and starts the
  // timer, and none of these is reset between cases, while the refusal checks expect them
  // untouched.
  const TChangeCase Cases[] = {
      {"..%2Fx.qMp", "../x.qMp", ""},
      {"a%2Fb.qMp", "a/b.qMp", ""},
      {"a%5Cb.qMp", "a\\b.qMp", ""},
      {"..", "..", ""},
      {"Missing.qMp", "Missing.qMp", ""},
      {"%3Cb%3E.qMp", "&lt;b&gt;.qMp", ""},
      {"", "", ""},
      {"UserOnly.qMp", "UserOnly.qMp", DiskPath(UserMapsFolder + "UserOnly.qMp").string()},
  };
  for (const TChangeCase& Case : Cases) {
    SCOPED_TRACE(Case.Posted);
    const std::string Body = Post("map.html", "newmap=" + Case.Posted).Body;
    // The announcement that the connected client received is checked along with the page, since a
    // refusal must reach no player.
    const std::vector<std::string> Announced = ReceivedOfId(TNetMessageId::nmMapChangeAnnounced);
    if (Case.Stored.empty()) {
      EXPECT_NE(Body.find("<font color=\"white\">Map not found</font>"), std::string::npos);
      EXPECT_NE(Body.find("<font color=red>The map you have selected (<b>" + Case.Shown +
                          "</b>) could not be found! Please select a different one!</font>"
                          "</td></tr>\r\n</table>\r\n<br>"),
                std::string::npos)
          << Body;
      EXPECT_EQ(Server.Settings.CurrentMap, Before);
      EXPECT_TRUE(Announced.empty());
      EXPECT_TRUE(Lines.empty()) << Lines.front();
      // A refused name must not start the countdown either.
      EXPECT_FALSE(Server.MapChangeTimer.Enabled());
      continue;
    }
    EXPECT_EQ(Server.Settings.CurrentMap, Case.Stored);
    EXPECT_NE(Body.find("<font color=lime>The server will change the map to <b>" + Case.Shown +
                        "</b> in 20 sec</font></td></tr>\r\n</table>\r\n<br>"),
              std::string::npos)
        << Body;
    EXPECT_NE(Body.find("Changing the map"), std::string::npos);
    // One line names the web admin's request, the other comes from the change being applied;
    // together they are the whole log, so the refusals before added nothing.
    EXPECT_EQ(Lines, (std::vector<std::string>{"WebAdmin: changing the map to UserOnly.qMp ...",
                                               "Log: Apply change map"}));
    ASSERT_EQ(Announced.size(), 1u);
    EXPECT_NE(Announced[0].find("UserOnly.qMp"), std::string::npos);
    EXPECT_TRUE(Server.MapChangeTimer.Enabled());
    // The new map is the one selected.
    EXPECT_NE(Body.find("<option value=\"UserOnly.qMp\" selected>"), std::string::npos);
  }
}

TEST_F(MapPageTest, NulBytesAndLongNamesAreNotFound) {
  // With ".qMp" the name has 141 bytes. The file is really written, so the refusal is due to the
  // name and not to a missing file.
  const std::string LongName(137, 'm');
  WriteNamedMap(MapsFolder + LongName + ".qMp", "Long", 0, 1);  // 141 bytes
  // "Fixture.qMp%00" would name an existing map if the text were cut at the NUL, so the whole
  // decoded value has to be judged.
  for (const std::string& Posted : {std::string("x%00.qMp"), std::string("Fixture.qMp%00"),
                                    LongName + ".qMp"}) {
    SCOPED_TRACE(Posted);
    EXPECT_NE(Post("map.html", "newmap=" + Posted).Body.find("Map not found"), std::string::npos);
    EXPECT_TRUE(ReceivedOfId(TNetMessageId::nmMapChangeAnnounced).empty());
  }
  EXPECT_EQ(Server.Settings.CurrentMap, MapFile);
}

// Unlike a map, a gallery may lie in a subfolder, so "sub\g.qtp" is accepted. What is refused is a
// way out of the folder or an odd spelling: "..", a leading backslash, a drive, a doubled
// backslash, a trailing NUL.
TEST_F(MapPageTest, GalleryChangesOnlyToAConfinedNameOfEitherGalleryFolder) {
  const TChangeCase Cases[] = {
      {"..%5Cg.qtp", "..\\g.qtp", ""},
      {"%5Cg.qtp", "\\g.qtp", ""},
      {"C%3A%5Cg.qtp", "C:\\g.qtp", ""},
      {"sub%5C%5Cg.qtp", "sub\\\\g.qtp", ""},
      {"sub%5Cg.qtp%00", "sub\\g.qtp", ""},
      {"Missing.qtp", "Missing.qtp", ""},
      {"sub%5Cg.qtp", "sub\\g.qtp", "sub\\g.qtp"},
      {"mine.QTP", "mine.QTP", "Mine.qtp"},  // the user picture-set folder, found as listed
  };
  for (const TChangeCase& Case : Cases) {
    SCOPED_TRACE(Case.Posted);
    // Two cases are accepted and overwrite the setting, so each round starts from a known gallery
    // and an empty log.
    Server.Settings.CurrentPictures = "Demo.qtp";
    Lines.clear();
    const std::string Body = Post("map.html?Gallery", "newgallery=" + Case.Posted).Body;
    const std::vector<std::string> Announced = ReceivedOfId(TNetMessageId::nmMapChangeAnnounced);
    if (Case.Stored.empty()) {
      EXPECT_NE(Body.find("Gallery not found"), std::string::npos);
      // The text is matched only up to the name, without the closing tag, so the case with a
      // trailing NUL can use the name before it.
      EXPECT_NE(Body.find("<font color=red>The gallery you have selected (<b>" + Case.Shown),
                std::string::npos)
          << Body;
      EXPECT_EQ(Server.Settings.CurrentPictures, "Demo.qtp");
      EXPECT_TRUE(Announced.empty());
      EXPECT_TRUE(Lines.empty());
      continue;
    }
    // The setting takes the spelling of the gallery list: "mine.QTP" is stored as "Mine.qtp",
    // while the page and the log repeat what was posted.
    EXPECT_EQ(Server.Settings.CurrentPictures, Case.Stored);
    EXPECT_NE(Body.find("<font color=lime>The server will change the gallery to <b>" + Case.Shown +
                        "</b> in 20 sec</font>"),
              std::string::npos)
        << Body;
    EXPECT_NE(Body.find("Changing the gallery"), std::string::npos);
    // A gallery change is applied the same way as a map change, hence the second line's wording
    // and the shared message ID.
    EXPECT_EQ(Lines, (std::vector<std::string>{"WebAdmin: changing gallery to " + Case.Shown + " ...",
                                               "Log: Apply change map"}));
    // Both accepted cases expect exactly one announcement, so the second must not see the first
    // one's again.
    ASSERT_EQ(Announced.size(), 1u);
    // Players are sent the stored spelling, not the posted one.
    EXPECT_NE(Announced[0].find(Case.Stored), std::string::npos);
  }
}

TEST_F(MapPageTest, RefusedPostsAndUnknownQueriesChangeNothing) {
  // The last argument leaves out the valid form token; the map named does exist, so the token
  // alone decides the refusal.
  EXPECT_EQ(Post("map.html", "newmap=UserOnly.qMp", false).StatusLine,
            "HTTP/1.1 403 Access Denied");
  // Page and query must match exactly: an unknown query, a longer page name and a longer query
  // each give the 404 page.
  for (const char* Page : {"map.html?Map", "map.htmlx", "map.html?Galleryx"}) {
    SCOPED_TRACE(Page);
    EXPECT_NE(Get(Page).Body.find("Error 404 - Page not found"), std::string::npos);
    // The body carries valid values for both fields, so a handler that matched the address too
    // loosely would change a setting and fail the checks below.
    EXPECT_NE(Post(Page, "newmap=UserOnly.qMp&newgallery=Mine.qtp").Body.find(
                  "Error 404 - Page not found"),
              std::string::npos);
  }
  EXPECT_EQ(Server.Settings.CurrentMap, MapFile);
  EXPECT_EQ(Server.Settings.CurrentPictures, "Demo.qtp");
  // Only the refusal is logged, with its reason.
  EXPECT_EQ(Lines, std::vector<std::string>{
                       "WebAdmin: \"10.0.0.1\" sent \"map.html\" without a valid form token"});
  EXPECT_TRUE(ReceivedOfId(TNetMessageId::nmMapChangeAnnounced).empty());
}

}  // namespace
}  // namespace qorvex
