/*
 * Splits page names, wraps content in the shared frame and registers the inner pages with the
 * component; InnerPage returns text for a handler to store, while ShowInnerError writes the answer
 * itself.
 */
#include "server/web_admin_pages.h"

#include "server/web_admin_component.h"
#include "server/web_admin_frame.h"

namespace qorvex {

std::string PageFileName(const std::string& PageName) {
  return PageName.substr(0, PageName.find('?'));
}

std::string PageQuery(const std::string& PageName) {
  const size_t Query = PageName.find('?');
  if (Query == std::string::npos) return "";
  // For "console.html?Clear&csrf=1" Query is 12 and End is 18, so 5 characters are taken; without
  // an "&" the count npos takes the rest.
  const size_t End = PageName.find('&', Query);
  return PageName.substr(Query + 1, End == std::string::npos ? End : End - Query - 1);
}

const std::string& PageFormToken(const TWebAdminPage& Page) {
  // Static, because the function returns a reference that must outlive the call.
  static const std::string kNone;
  return Page.Answer.Session ? Page.Answer.Session->FormToken : kNone;
}

const char* AlternateRowColour(int Position) { return Position % 2 == 0 ? kShadedRowColour : ""; }

std::string InnerPage(const TWebAdminPage& Page, const std::string& Content) {
  return PageHead(Page.PageName) + BodyStart(Page.PageName, false, Page.Answer.User != nullptr) +
         Content;
}

void ShowInnerError(const TWebAdminPage& Page) {
  Page.Answer.ResponseData = InnerErrorPage(Page.PageName, Page.Answer.User != nullptr);
}

void RegisterWebAdminPages(TWebAdminComponent& Admin, TWebAdminHost& Host) {
  RegisterMainPage(Admin, Host);
  RegisterConsolePage(Admin, Host);
  RegisterPlayersPage(Admin, Host);
  RegisterStatisticsPage(Admin, Host);
  RegisterMapPage(Admin, Host);
  RegisterSettingsPage(Admin, Host);
}

}  // namespace qorvex
