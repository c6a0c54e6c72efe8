/*
 * Remembers when each address last had a password refused, and drops entries at least one hold old
 * before every lookup or insert, so a key found in the map means its hold still runs.
 */
#include "server/remote_password_throttle.h"

#include "platform/processor_info.h"

namespace qorvex {

bool TRemotePasswordThrottle::Holds(const std::string& IPText) {
  ForgetExpired(PerformanceCounter());
  return refusedAt_.count(IPText) != 0;
}

void TRemotePasswordThrottle::Refused(const std::string& IPText) {
  const int64_t Now = PerformanceCounter();
  ForgetExpired(Now);
  refusedAt_[IPText] = Now;
}

void TRemotePasswordThrottle::ForgetExpired(int64_t Now) {
  const int64_t Hold = kRemotePasswordHoldSeconds * PerformanceCounterFrequency();
  std::erase_if(refusedAt_, [Now, Hold](const auto& Entry) { return Now - Entry.second >= Hold; });
}

}  // namespace qorvex
