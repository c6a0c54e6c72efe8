#pragma once
// TRemotePasswordThrottle: the client IPs whose remote password (message 13) was refused in the
// last kRemotePasswordHoldSeconds. While an IP is held its type requests are refused without
// being checked, so a guesser gets one try per hold from each address; a right first attempt is
// never delayed. Only held IPs are kept (each call forgets the expired ones), so the table is
// bounded by the addresses that guessed wrong in the last seconds. Times are PerformanceCounter
// values. Main thread only.
#include <cstdint>
#include <map>
#include <string>

namespace qorvex {

inline constexpr int64_t kRemotePasswordHoldSeconds = 2;

class TRemotePasswordThrottle {
 public:
  // Whether a refusal of IPText holds.
  bool Holds(const std::string& IPText);
  // A password from IPText was refused now.
  void Refused(const std::string& IPText);

 private:
  void ForgetExpired(int64_t Now);

  std::map<std::string, int64_t> refusedAt_;
};

}  // namespace qorvex
