#pragma once
// TWebAdminHost: what the web administration reaches of the program hosting it (the server
// window implements it; tests use a fake). The pages add what they read.
#include <string>

namespace qorvex {

class TWebAdminHost {
 public:
  virtual ~TWebAdminHost() = default;
  // A line of the server log.
  virtual void Log(const std::string& Text) = 0;
};

}  // namespace qorvex
