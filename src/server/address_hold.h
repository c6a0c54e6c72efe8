#pragma once
// TAddressHold: the client addresses held for a fixed time after something happened to them. The
// game server holds an address after refusing its remote password (message 13), so that a
// guesser gets one try per hold, and after logging a refused socket of it, so that a flood is
// logged once per address and hold instead of once per socket. Only held addresses are kept
// (each call forgets the expired ones), so the table is bounded by the addresses held within
// the last hold. Times are PerformanceCounter values. Main thread only.
#include <cstdint>
#include <map>
#include <string>

namespace qorvex {

class TAddressHold {
 public:
  explicit TAddressHold(int64_t Seconds) : seconds_(Seconds) {}

  // Whether a hold of IPText lasts.
  bool Holds(const std::string& IPText);
  // Holds IPText from now on.
  void Hold(const std::string& IPText);

 private:
  void ForgetExpired(int64_t Now);

  int64_t seconds_;
  std::map<std::string, int64_t> heldSince_;
};

}  // namespace qorvex
