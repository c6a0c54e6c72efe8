/*
 * Keeps one start time per address; expired entries go first, so an address found in the map is
 * held.
 */
#include "server/address_hold.h"

#include "platform/processor_info.h"

namespace qorvex {

bool TAddressHold::Holds(const std::string& IPText) {
  ForgetExpired(PerformanceCounter());
  return heldSince_.count(IPText) != 0;
}

void TAddressHold::Hold(const std::string& IPText) {
  const int64_t Now = PerformanceCounter();
  ForgetExpired(Now);
  // A repeated hold overwrites the start, so the full time runs again.
  heldSince_[IPText] = Now;
}

void TAddressHold::ForgetExpired(int64_t Now) {
  const int64_t Length = seconds_ * PerformanceCounterFrequency();
  std::erase_if(heldSince_, [Now, Length](const auto& Entry) { return Now - Entry.second >= Length; });
}

}  // namespace qorvex
