#pragma once
// Requests to a web administration in process, from a client logged in beforehand: the session
// is made directly (no password check), with a fixed cookie and form token.
#include <string>

#include "http_test_client.h"

namespace qorvex {
class TWebAdminComponent;
}

namespace qorvex::test {

class TWebAdminSession {
 public:
  // Logs IPText in as the account "admin" (added to Admin's accounts).
  TWebAdminSession(TWebAdminComponent& Admin, std::string IPText);

  // Hands Raw (one whole request; the session's cookie is added) to the component's server and
  // polls until it answers.
  THTTPTestAnswer Send(const std::string& Raw);
  THTTPTestAnswer Get(const std::string& Page);
  // Posts Data after the session's form token ("csrf=<token>" + Data).
  THTTPTestAnswer Post(const std::string& Page, const std::string& Data);
  std::string CookieLine() const;

  const std::string Cookie = std::string(43, 'C');
  const std::string FormToken = std::string(43, 'T');

 private:
  TWebAdminComponent& admin_;
  std::string ipText_;
};

}  // namespace qorvex::test
