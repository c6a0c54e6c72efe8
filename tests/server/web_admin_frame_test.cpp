/*
 * Checks the HTML that surrounds the web admin's pages, by searching the generated text for exact
 * fragments, and the static files those pages link to. The frame links its style sheet, script and
 * title picture relative to the requested page, and being logged in adds the tab set-up. The last
 * test opens the shipped package and confirms that the linked files are there, that the script
 * defines the function the page end calls, and that the picture has the size the page states.
 */
#include "server/web_admin_frame.h"

#include <gtest/gtest.h>

#include <string>

#include "core/file_engine.h"
#include "platform/picture_reader.h"
#include "support/tool_run.h"

namespace qorvex {
namespace {

// Resumes one character after each hit, so overlapping hits count too: "aa" is found twice in
// "aaa".
size_t CountOf(const std::string& Text, const std::string& Part) {
  size_t Count = 0;
  for (size_t At = Text.find(Part); At != std::string::npos; At = Text.find(Part, At + 1)) ++Count;
  return Count;
}

TEST(WebAdminFrame, PathsClimbOnePerSlash) {
  // The browser resolves links against the requested path, so each slash in it needs one "../":
  // "data/a/b/x.css" has three.
  for (const auto& [Page, Prefix] : {std::pair<std::string, std::string>{"index.html", ""},
                                     {"data/x.css", "../"},
                                     {"data/a/b/x.css", "../../../"}}) {
    const std::string Page1 = ErrorPage(Page, false);
    EXPECT_NE(Page1.find("href=\"" + Prefix + "data/css/luna/tab.css\""), std::string::npos) << Page;
    EXPECT_NE(Page1.find("src=\"" + Prefix + "data/js/tabpane.js\""), std::string::npos) << Page;
    EXPECT_NE(Page1.find("src=\"" + Prefix + "data/img/MenuBackground4_Small.jpg\" width=\"592\" "
                                             "height=\"115\" alt=\"Qorvex Server - Web Admin\""),
              std::string::npos)
        << Page;
  }
}

TEST(WebAdminFrame, LoggedInSwitchesTheStyleSheetAndTabs) {
  const std::string Enable = "document.getElementById(\"luna-tab-style-sheet\").disabled = false;";
  EXPECT_NE(BodyStart("main.html", false, true).find(Enable), std::string::npos);
  EXPECT_EQ(BodyStart("main.html", false, false).find(Enable), std::string::npos);
  EXPECT_EQ(BodyStart("main.html", false, true).find("MenuBackground4_Small"), std::string::npos);
  // The call stands at the end of the body, after the tabs it sets up; without a login it is left
  // out.
  EXPECT_EQ(PageEnd(true),
            "<script type=\"text/javascript\">setupAllTabs();</script>\r\n"
            "</td></tr></table>\r\n</body>\r\n</html>\r\n");
  EXPECT_EQ(PageEnd(false), "</td></tr></table>\r\n</body>\r\n</html>\r\n");
}

TEST(WebAdminFrame, IndexHasSevenTabsAndTheLogoutForm) {
  // The quote in the token would end the hidden field's value early, so the form must carry it as
  // &quot;.
  const std::string Index = IndexPage("index.html", "tok\"en");
  EXPECT_EQ(CountOf(Index, "<h2 class=\"tab\">"), 7u);
  // Six tabs embed a page in a frame; the seventh, Logout, holds a form instead.
  EXPECT_EQ(CountOf(Index, "width=\"95%\" height=\"500\">Your browser does not support inline "
                           "frames. Please use another web browser</iframe>"),
            6u);
  // With the count of seven above, finding these seven captions leaves no room for another tab.
  for (const char* Caption : {"Server", "Map Options", "Settings", "Server Log",
                              "Server Statistics", "Visitors and Banns", "Logout"}) {
    EXPECT_NE(Index.find(std::string("<h2 class=\"tab\">") + Caption + "</h2>"), std::string::npos)
        << Caption;
  }
  // Logging out posts the token in the body, never in the URL.
  EXPECT_NE(Index.find("<form action=\"logout.html\" method=\"post\"><input type=\"hidden\" "
                       "name=\"csrf\" value=\"tok&quot;en\">"),
            std::string::npos);
  EXPECT_NE(Index.find("If you want to log out, please press the button below"), std::string::npos);
  EXPECT_NE(Index.find("tp1 = new WebFXTabPane(document.getElementById(\"tabPane1\"));"),
            std::string::npos);
}

TEST(WebAdminFrame, LoginPageMessageAndForm) {
  const std::string Plain = LoginPage("login.html", "", "t");
  // An empty message must leave out the warning, not print an empty one.
  EXPECT_EQ(Plain.find("#FF4F4F\"><b>The password"), std::string::npos);
  const std::string Warned = LoginPage("login.html", "The password is wrong", "t");
  EXPECT_NE(Warned.find("<font color=\"#FF4F4F\"><b>The password is wrong</b></font>"),
            std::string::npos);
  // The form posts to a path from the root, so unlike the relative links it does not depend on the
  // page's depth.
  EXPECT_NE(Warned.find("<form action=\"/login.html\" method=\"post\">"), std::string::npos);
  EXPECT_NE(Warned.find("<input type=\"password\" name=\"password\" size=\"40\">"),
            std::string::npos);
}

TEST(WebAdminFrame, ErrorBoxEscapesThePageName) {
  // The name is text from the request, so all four characters with a meaning in HTML have to come
  // out as entities.
  const std::string Box = ErrorBox("a<b>&\"");
  EXPECT_NE(Box.find("Error! The page you have request is not available <br><br><b>a&lt;b&gt;&amp;"
                     "&quot;</b><br><br><br><br>HTTP Error 404!"),
            std::string::npos);
  EXPECT_NE(Box.find("<font color=#FF4F4F><b>Error 404 - Page not found</b></font>"),
            std::string::npos);
}

TEST(WebAdminFrame, ShippedPackageHoldsTheStaticFiles) {
  TFileEngine Package;
  ASSERT_TRUE(Package.OpenPackageFile(test::ShippedPath("Data/WebAdmin/WebAdmin.qWa")));
  EXPECT_FALSE(Package.IsDamaged());
  std::string Bytes;
  for (const char* Folder : {"data\\css\\luna", "data\\js"}) {
    // Stops the test on a missing folder, since the result of the same lookup is dereferenced
    // below.
    ASSERT_NE(Package.FindFolderByPath(Folder), nullptr) << Folder;
  }
  EXPECT_TRUE(Package.FindFolderByPath("data\\css\\luna")->ReadFileAsString("tab.css", Bytes));
  EXPECT_TRUE(Package.FindFolderByPath("data\\js")->ReadFileAsString("tabpane.js", Bytes));
  // Bytes is reused for each file, so this search must come before the picture is read into it.
  EXPECT_NE(Bytes.find("function setupAllTabs()"), std::string::npos);
  TFolderListEntry* Pictures = Package.FindFolderByPath("data\\img");
  ASSERT_NE(Pictures, nullptr);
  ASSERT_TRUE(Pictures->ReadFileAsString("MenuBackground4_Small.jpg", Bytes));
  // The span only views Bytes, which must stay unchanged until the picture is decoded.
  const Picture Title =
      ReadPicture(std::span(reinterpret_cast<const uint8_t*>(Bytes.data()), Bytes.size()));
  // The same 592 x 115 stands in the width and height of the image tag that the error page writes.
  EXPECT_EQ(Title.width, 592);
  EXPECT_EQ(Title.height, 115);
}

}  // namespace
}  // namespace qorvex
