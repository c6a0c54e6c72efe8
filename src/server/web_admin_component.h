#pragma once
// TWebAdminComponent: the web administration. It owns the accounts, the news, the HTTP server
// and the static-file package "WebAdmin.qWa" (from the program folder's "Data\WebAdmin\"), and
// dispatches every request: the index and login pages, logout, the inner pages (builders that
// the page code registers by page-name start), the static files below "data" and the error page
// (sent as 404).
//
// Safety: one administrator account whose password is a crypto_pwhash_str string, verified on
// the password worker; failed logins are counted per address (4, then refused for 60 s); every
// form carries the session's form token, and a POST without it changes nothing. Logging out is a
// POST of the token (a GET of "logout.html" changes nothing). A correct login always gets a new
// session and ends the account's other sessions (one session per account). Every refused login
// says why on the page and in the log. Static paths must stay below the package root.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/file_engine.h"
#include "core/folders.h"
#include "server/http_server.h"
#include "server/server_database.h"
#include "server/web_admin_host.h"
#include "server/web_admin_password.h"

namespace qorvex {

// Internal statuses between the pages and the handlers: a complete answer (no page end; sent as
// 200), and the same with "%REPLACE:CREATIONTIME%" replaced by the creation time.
inline constexpr int kStatusComplete = 1000;
inline constexpr int kStatusCompleteWithTime = 1001;
inline constexpr int32_t kAdministratorRights = 40;
inline constexpr size_t kMaxWaitingLogins = 8;
// 0.013888 of a day, just under 20 minutes.
inline constexpr double kWebAdminSessionTimeout = 0.013888;
inline constexpr const char* kExpiredLoginFormText =
    "The login form has expired. Please log in again";

// One request handed to a page builder: PostedData is null for a GET.
struct TWebAdminPage {
  const std::string& PageName;
  const std::string* PostedData;
  THTTPPageAnswer& Answer;
};
using TWebAdminPageBuilder = std::function<void(const TWebAdminPage& Page)>;

// Whether Sent is Session's form token (constant time); false without a session.
bool FormTokenMatches(const TRegisteredIPListEntry* Session, const std::string& Sent);

class TWebAdminComponent {
 public:
  // Host outlives the component. The package is looked for in ProgramFolderText (a
  // "\"-separated folder ending in "\"; tests give their own).
  explicit TWebAdminComponent(TWebAdminHost& Host,
                              const std::string& ProgramFolderText = ProgramFolder,
                              TWebAdminPasswordWorker::TCheck Check = VerifyWebAdminPassword);
  ~TWebAdminComponent();
  TWebAdminComponent(const TWebAdminComponent&) = delete;
  TWebAdminComponent& operator=(const TWebAdminComponent&) = delete;

  // Replaces the accounts by UserName (rights 40) with PasswordHash, ends every session and
  // (re)starts the server on Port at Address (empty: every IPv4 address). False, logging "WebAdmin:
  // no password set", when PasswordHash is no hash string; false, logging the address, port and
  // reason, when the port cannot be bound. Started, it logs the address and port it listens on.
  bool Start(uint16_t Port, const std::string& UserName, const std::string& PasswordHash,
             const std::string& Address = "");
  void Stop();

  // The inner page whose name starts with NameStart ("main.html", ...); one of the names the
  // dispatch knows.
  void RegisterPage(const std::string& NameStart, TWebAdminPageBuilder Builder);

  THTTPServer& HTTPServer() { return server_; }
  TUserDataBase& UserDataBase() { return server_.UserDataBase(); }
  TServerDataBase& ServerDataBase() { return news_; }
  bool PackageOpened() const { return packageOpened_; }

 private:
  void HandleGet(const THTTPRequest& Request, THTTPPageAnswer& Answer);
  void HandlePost(const THTTPRequest& Request, THTTPPageAnswer& Answer);
  void DispatchGet(const std::string& Page, THTTPPageAnswer& Answer);
  void DispatchPost(const std::string& Page, const std::string& PostedData,
                    THTTPPageAnswer& Answer);
  void Login(const std::string& PostedData, THTTPPageAnswer& Answer);
  void FinishLogin(const std::string& UserName, bool Matches, THTTPPageAnswer& Answer);
  void Logout(const std::string& Page, const std::string& PostedData, THTTPPageAnswer& Answer);
  // 403 with its reason, logged.
  void RefuseForm(const std::string& Page, THTTPPageAnswer& Answer);
  // The error page (Inner: for a frame of the index) with status 404.
  void ShowErrorPage(const std::string& Page, bool Inner, THTTPPageAnswer& Answer);
  void StaticFile(const std::string& Page, THTTPPageAnswer& Answer);
  void ShowLoginPage(const std::string& Message, THTTPPageAnswer& Answer);
  void ShowIndexPage(THTTPPageAnswer& Answer);
  TWebAdminPageBuilder* FindBuilder(const std::string& Page);

  TWebAdminHost& host_;
  TServerDataBase news_;
  THTTPServer server_;
  TFileEngine package_;
  bool packageOpened_ = false;
  std::vector<std::pair<std::string, TWebAdminPageBuilder>> builders_;
  size_t waitingLogins_ = 0;
  // Results posted back after the component is gone do nothing.
  std::shared_ptr<TWebAdminComponent*> alive_ = std::make_shared<TWebAdminComponent*>(this);
  TWebAdminPasswordWorker worker_;  // last: joined first
};

}  // namespace qorvex
