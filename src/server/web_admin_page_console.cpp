// The console page "console.html": the server log in a box. "console.html?Clear" empties the log
// (one line then tells so) and answers 303 to "console.html", so that reloading the page shown
// afterwards does not clear again. The Clear button's address carries the form token, as a POST
// does; without the right one nothing is cleared.
#include <fmt/format.h>

#include "server/http_form.h"
#include "server/server_log.h"
#include "server/web_admin_component.h"
#include "server/web_admin_frame.h"
#include "server/web_admin_pages.h"

namespace qorvex {

namespace {

constexpr const char* kConsolePageName = "console.html";

// The log reads from the oldest line down; its frame opens at the end, the newest line. A frame
// in a hidden tab has no height yet: the first time it gets one it goes to the end as well.
constexpr const char* kScrollToNewestLine =
    "<script type=\"text/javascript\">\r\n"
    "function toNewestLine() {\r\n"
    "  if (window.innerHeight == 0) return;\r\n"
    "  window.scrollTo(0, document.body.scrollHeight);\r\n"
    "  window.removeEventListener(\"resize\", toNewestLine);\r\n"
    "}\r\n"
    "window.addEventListener(\"resize\", toNewestLine);\r\n"
    "toNewestLine();\r\n"
    "</script>\r\n";

std::string ConsoleLogLines(const TWebAdminHost& Host) {
  std::string Lines;
  if (const TServerLog* Log = Host.LogLines()) {
    for (const std::string& Line : Log->Lines()) Lines += HtmlEscape(Line) + "<br>\r\n";
  }
  return Lines;
}

void ShowConsolePage(TWebAdminHost& Host, const TWebAdminPage& Page) {
  const std::string Query = PageQuery(Page.PageName);
  if (PageFileName(Page.PageName) != kConsolePageName || (!Query.empty() && Query != "Clear")) {
    ShowInnerError(Page);
    return;
  }
  // A POST's token was checked by the dispatch.
  if (Query == "Clear" &&
      (Page.PostedData ||
       FormTokenMatches(Page.Answer.Session, GetFormField(Page.PageName, kFormTokenField)))) {
    Host.ClearLog();
    Host.Log("WebAdmin: console cleared");
    Page.Answer.ResponseStatus = 303;
    Page.Answer.ResponseType = rtText;
    Page.Answer.ResponseData = kConsolePageName;
    return;
  }
  const std::string ClearButton = fmt::format(
      "<input type=button value=\"Clear\" onclick=\"self.location.href = "
      "'console.html?Clear&amp;{}={}'\">",
      kFormTokenField, HtmlEscape(PageFormToken(Page)));
  Page.Answer.ResponseData =
      InnerPage(Page, Box("Server", "Server log", 720, 640, 20, ConsoleLogLines(Host),
                          ClearButton + " " + kRefreshButton) +
                          kScrollToNewestLine);
}

}  // namespace

void RegisterConsolePage(TWebAdminComponent& Admin, TWebAdminHost& Host) {
  Admin.RegisterPage(kConsolePageName,
                     [&Host](const TWebAdminPage& Page) { ShowConsolePage(Host, Page); });
}

}  // namespace qorvex
