/*
 * Builds the HTML of the web administration as strings. A page is PageHead, then BodyStart, then
 * content made of boxes and tab panes; the pages built here stop before PageEnd, which the request
 * handler appends, so a caller that wants a whole document must add it. BodyStart opens a table
 * that PageEnd closes, and both need the same LoggedIn value for the tabs to work. Box and TabPane
 * insert titles and content as markup, so text from outside has to be escaped before it reaches
 * them.
 */
#include "server/web_admin_frame.h"

#include <algorithm>

#include <fmt/format.h>

#include "server/http_form.h"

namespace qorvex {

namespace {

// Used for the picture's alternative text; PageHead spells out the same title itself, so a new
// title has to be changed in both places.
constexpr const char* kTitle = "Qorvex Server - Web Admin";

// "../" once for each "/" of the page name, so relative paths reach the root.
std::string RootPrefix(const std::string& PageName) {
  std::string Prefix;
  // For example, "a/b/c.html" has two slashes and gives "../../", while "login.html" gives an
  // empty prefix.
  for (size_t Count = static_cast<size_t>(std::count(PageName.begin(), PageName.end(), '/'));
       Count > 0; --Count) {
    Prefix += "../";
  }
  return Prefix;
}

// Markup for an attribute value: escaped, in double quotes.
std::string Quoted(const std::string& Value) { return "\"" + HtmlEscape(Value) + "\""; }

}  // namespace

// The page name itself never enters the markup here, only the number of its slashes, so it needs
// no escaping. The tab style sheet is linked as disabled, and BodyStart switches it on by its id
// for a logged-in user. The text is joined with plus signs, as the braces of the style rules would
// have to be doubled in a format string.
std::string PageHead(const std::string& PageName) {
  const std::string Prefix = RootPrefix(PageName);
  return "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.0 Transitional//EN\">\r\n"
         "<html>\r\n<head>\r\n"
         "<title>Qorvex Server - Web Admin</title>\r\n"
         "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=iso-8859-1\">\r\n"
         "<meta name=\"robots\" content=\"INDEX,FOLLOW\">\r\n"
         "<link id=\"luna-tab-style-sheet\" type=\"text/css\" rel=\"stylesheet\" "
         "href=\"" + Prefix + "data/css/luna/tab.css\" disabled>\r\n"
         "<style type=\"text/css\">\r\n"
         "body { margin: 0px; background-color: #000000; }\r\n"
         "td, input, select { font-family: Tahoma; font-size: 11px; color: #87CEEB; }\r\n"
         "input, select { background-color: #000000; border-color: #3F3F3F; }\r\n"
         // Heights as floors: a tab page grows to hold its frame or box instead of letting
         // it cross the border.
         ".tab-page { min-height: 300px; }\r\n"
         ".tab-page .tab-page { min-height: 10px; }\r\n"
         "</style>\r\n"
         "<script type=\"text/javascript\" src=\"" + Prefix + "data/js/tabpane.js\"></script>\r\n"
         "</head>\r\n";
}

// WithPicture is for pages that fill the whole window, and its absence for those shown in a frame
// of the index. The table cell left open here is closed by PageEnd.
std::string BodyStart(const std::string& PageName, bool WithPicture, bool LoggedIn) {
  const std::string Prefix = RootPrefix(PageName);
  std::string Body = "<body>\r\n";
  if (LoggedIn) {
    Body +=
        "<script type=\"text/javascript\">document.getElementById(\"luna-tab-style-sheet\")"
        ".disabled = false;</script>\r\n";
  }
  if (WithPicture) {
    // If such a page lands in a frame, the script loads it into the top window instead. So a login
    // page answered to a frame whose session has lapsed takes over the window rather than
    // appearing inside a tab.
    Body += fmt::format(
        "<script type=\"text/javascript\">if (top != self) top.location.href = "
        "self.location.href;</script>\r\n"
        "<table width=\"785\" align=\"center\" cellpadding=\"0\" cellspacing=\"0\" border=\"0\">"
        "<tr><td align=\"center\">\r\n"
        "<img src=\"{}data/img/MenuBackground4_Small.jpg\" width=\"592\" height=\"115\" "
        "alt=\"{}\"><br>\r\n",
        Prefix, kTitle);
  } else {
    Body += "<table width=\"100%\" cellpadding=\"0\" cellspacing=\"0\" border=\"0\"><tr><td>\r\n";
  }
  return Body;
}

// The script call comes after the content, so the tab panes already exist when it runs. It needs
// tabpane.js, which PageHead loads.
std::string PageEnd(bool LoggedIn) {
  std::string End;
  if (LoggedIn) End += "<script type=\"text/javascript\">setupAllTabs();</script>\r\n";
  return End + "</td></tr></table>\r\n</body>\r\n</html>\r\n";
}

// Title, Caption, Content and Buttons go in unescaped, which lets callers pass markup; ErrorBox,
// for one, escapes the page name first. The first column is fixed at 80, so the callers here pass
// a width of 580 with a caption of 500. Empty Buttons leave out the bottom row.
std::string Box(const std::string& Title, const std::string& Caption, int Width, int CaptionWidth,
                int Height, const std::string& Content, const std::string& Buttons) {
  std::string Table = fmt::format(
      "<table cellpadding=\"2\" cellspacing=\"2\" border=\"0\" width=\"{}\">\r\n"
      "<tr bgcolor=\"#080808\"><td width=\"80\"><b>{}</b></td>"
      "<td width=\"{}\"><font color=\"white\">{}</font></td></tr>\r\n"
      "<tr bgcolor=\"#101010\"><td width=\"80\" height=\"{}\">&nbsp;</td><td>{}</td></tr>\r\n",
      Width, Title, CaptionWidth, Caption, Height, Content);
  if (!Buttons.empty()) {
    Table += fmt::format(
        "<tr bgcolor=\"#080808\"><td colspan=\"2\" height=\"20\" align=\"right\">{}</td></tr>\r\n",
        Buttons);
  }
  return Table + "</table>\r\n";
}

// Each id is written twice, as the attribute and as the script's string argument, both through
// Quoted. The pane's script must come before its pages, because they add themselves to the tp1 it
// creates. Caption and Content are inserted as markup.
std::string TabPane(const std::string& Id, const std::vector<TTabPage>& Pages) {
  std::string Pane = fmt::format(
      "<div class=\"tab-pane\" id={0}>\r\n<script type=\"text/javascript\">tp1 = new "
      "WebFXTabPane(document.getElementById({0}));</script>\r\n",
      Quoted(Id));
  for (const TTabPage& Page : Pages) {
    Pane += fmt::format(
        "<div class=\"tab-page\" id={0}><h2 class=\"tab\">{1}</h2>\r\n"
        "<script type=\"text/javascript\">tp1.addTabPage(document.getElementById({0}));"
        "</script>\r\n{2}</div>\r\n",
        Quoted(Page.Id), Page.Caption, Page.Content);
  }
  return Pane + "</div>\r\n";
}

// The field name is the constant the POST handlers read the token by, so form and check can't
// drift apart.
std::string FormTokenInput(const std::string& FormToken) {
  return fmt::format("<input type=\"hidden\" name=\"{}\" value={}>", kFormTokenField,
                     Quoted(FormToken));
}

// The page name is the one the client asked for, so it is escaped before it is shown.
std::string ErrorBox(const std::string& PageName) {
  return Box("Server", "<font color=#FF4F4F><b>Error 404 - Page not found</b></font>", 580, 500, 80,
             fmt::format("<font color=\"#FF4F4F\">Error! The page you have request is not available "
                         "<br><br><b>{}</b><br><br><br><br>HTTP Error 404!</font>",
                         HtmlEscape(PageName)));
}

// Like the other pages here, this returns no page end; the 404 status set by the caller makes the
// handler add it.
std::string ErrorPage(const std::string& PageName, bool LoggedIn) {
  return PageHead(PageName) + BodyStart(PageName, true, LoggedIn) + ErrorBox(PageName);
}

std::string InnerErrorPage(const std::string& PageName, bool LoggedIn) {
  return PageHead(PageName) + BodyStart(PageName, false, LoggedIn) + ErrorBox(PageName);
}

// The index holds six frames, each of which fetches its inner page with a request of its own, and
// a logout form. Logging out is a form rather than a link because it has to post the token.
// LoggedIn is fixed to true, so show this page only for a logged-in user, or PageEnd won't set up
// the tabs.
std::string IndexPage(const std::string& PageName, const std::string& FormToken) {
  struct TFrameTab {
    const char* Caption;
    const char* Page;
  };
  static constexpr TFrameTab kFrameTabs[] = {
      {"Server", "main.html"},           {"Map Options", "map.html"},
      {"Settings", "settings.html"},     {"Server Log", "console.html"},
      {"Server Statistics", "statistics.html"}, {"Visitors and Banns", "players.html"}};
  std::vector<TTabPage> Tabs;
  for (const TFrameTab& Tab : kFrameTabs) {
    // The id is built from the size before the tab is added, so the ids run from "tabPage1" to
    // "tabPage6".
    Tabs.push_back({"tabPage" + std::to_string(Tabs.size() + 1), Tab.Caption,
                    fmt::format("<iframe src=\"{}\" width=\"95%\" height=\"500\">Your browser does not "
                                "support inline frames. Please use another web browser</iframe>",
                                Tab.Page)});
  }
  // This id is written out and follows the six frames; another entry in kFrameTabs would also
  // produce "tabPage7", so this one has to move up with it.
  Tabs.push_back(
      {"tabPage7", "Logout",
       "<form action=\"logout.html\" method=\"post\">" + FormTokenInput(FormToken) +
           Box("Logout", "Submit logout", 580, 500, 20,
               "If you want to log out, please press the button below",
               "<input type=\"submit\" value=\"Logout\" class=\"Button\">") +
           "</form>"});
  return PageHead(PageName) + BodyStart(PageName, true, true) + TabPane("tabPane1", Tabs);
}

// LoggedIn is false here, so the tab style sheet stays disabled. An empty Message leaves out the
// red line above the form; otherwise it is escaped.
std::string LoginPage(const std::string& PageName, const std::string& Message,
                      const std::string& FormToken) {
  std::string Page = PageHead(PageName) + BodyStart(PageName, true, false);
  if (!Message.empty()) {
    Page += "<font color=\"#FF4F4F\"><b>" + HtmlEscape(Message) + "</b></font><br><br>\r\n";
  }
  // The address starts at the root because this page is also the answer to other page names, where
  // a relative one could lead elsewhere.
  Page += "<form action=\"/login.html\" method=\"post\">" + FormTokenInput(FormToken) +
          Box("Username", "Log in", 580, 500, 80,
              "<font color=\"#FF4F4F\"><b>Enter the login data</b></font><br><br>\r\n"
              "<table border=\"0\"><tr><td width=\"100\">Username</td><td><input type=\"text\" "
              "name=\"username\" size=\"40\"></td></tr>\r\n"
              "<tr><td>Password</td><td><input type=\"password\" name=\"password\" size=\"40\">"
              "</td></tr></table>",
              "<input type=\"submit\" value=\"Log in\" class=\"Button\"> "
              "<input type=\"reset\" value=\"Reset\" class=\"Button\">") +
          "</form>\r\n";
  return Page;
}

}  // namespace qorvex
