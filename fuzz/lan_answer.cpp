// Arbitrary bytes as one datagram reaching the LAN listener (cut, as its receive buffer cuts, to
// one byte more than an answer may have): acceptance, splitting, then the main thread's handling
// on a listener's detected list, first from a new address, then again from the same one and from
// a second. Checks: an accepted text is the datagram behind its four check bytes and rebuilds the
// same answer; the two parts put back together give the text; the list holds one item per address
// with the latest names, and the events tell the same.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "net/lan_datagram.h"
#include "net/udp_ad_user.h"

namespace qorvex::fuzz_target::lan_answer {

int TestOneInput(const uint8_t* Data, size_t Size) {
  using namespace qorvex;
  const std::string_view Datagram(reinterpret_cast<const char*>(Data),
                                  std::min(Size, kMaxLanAnswerBytes + 1));
  const std::optional<std::string> Text = AcceptLanAnswer(Datagram);
  if (!Text) return 0;
  if (*Text != Datagram.substr(kLanCheckBytes)) std::abort();
  const TLanAnswerText Parts = SplitLanAnswerText(*Text);
  if (Parts.ComputerName.find(',') != std::string::npos) std::abort();
  const bool HasComma = Text->find(',') != std::string::npos;
  if (HasComma && BuildLanAnswer(Parts.ComputerName, Parts.InfoString) != Datagram) std::abort();
  if (!HasComma && (!Parts.ComputerName.empty() || Parts.InfoString != *Text)) std::abort();

  MainThreadQueue Queue;
  TUDPAdUser Listener(Queue);
  int NewItems = 0;
  int Answers = 0;
  Listener.OnNewAdvertiserDetected = [&](TUDPAdUser&) { ++NewItems; };
  Listener.OnAdvertisementReceived = [&](TUDPAdUser&, const std::string& InfoString, const std::string&,
                                         const std::string& ComputerName) {
    ++Answers;
    if (InfoString != Parts.InfoString || ComputerName != Parts.ComputerName) std::abort();
  };
  for (const char* Address : {"192.168.1.20", "192.168.1.20", "10.0.0.7"}) {
    TUserThread::AdvertisementReceived(Listener, *Text, Address);
  }
  const TDetectedAdvertisers& Detected = Listener.DetectedAdvertisers();
  if (NewItems != 2 || Answers != 3 || Detected.Count() != 2) std::abort();
  for (int Index = 0; Index < Detected.Count(); ++Index) {
    const TDetectedAdvertiser& Item = Detected.GetItem(Index);
    if (Item.ComputerName != Parts.ComputerName || Item.InfoString != Parts.InfoString) std::abort();
  }
  if (Detected.IndexOfIP("10.0.0.7") != 1 || Queue.Pending() != 0) std::abort();
  return 0;
}

}  // namespace qorvex::fuzz_target::lan_answer
