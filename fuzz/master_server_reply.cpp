// Feeds arbitrary bytes to the master-server reply handling as a hostile master server would
// send them. The first byte gives how many piece sizes follow (0..7), each a byte (0: the rest at
// once); the rest is the reply, cut into pieces of those sizes in turn and handled as a server
// list, as news and as shout box data (with a shout box), each followed by the final parse. The
// tagged-text routines run on the raw input. Checks: cutting stays inside the input, the longest
// values of the entries together are never more than the reply, the count of reported entries
// only grows, the reply is finished at most once, the shout box and its query stay within their
// caps.
#include "net/master_server_reply.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "core/tagged_text.h"
#include "fuzz_input.h"
#include "net/shout_box.h"

namespace qorvex::fuzz_target::master_server_reply {

namespace {

using namespace qorvex;

void Require(bool Holds) {
  if (!Holds) std::abort();
}

class TCheckingReplyEvents : public TMasterServerReplyEvents {
 public:
  bool ReportsServers() const override { return true; }
  bool ReportsNews() const override { return true; }
  bool ServerReceived(const TMasterServerListEntry& Entry) override {
    return Reported({Entry.Name.size(), Entry.Address.size(), Entry.Port.size(), Entry.Map.size(),
                     Entry.Gallery.size()});
  }
  bool NewsReceived(const TMasterServerNewsEntry& Entry) override {
    return Reported({Entry.Date.size(), Entry.Title.size(), Entry.Text.size()});
  }
  void SetShoutQuery(std::string Query) override {
    Require(Query.size() <= 7 + 3 * kMaxShoutUpdateAfterBytes);
    Box.Query = std::move(Query);
  }
  bool ShoutReceived(const TMasterServerShoutEntry& Entry) override {
    Box.ShoutReceived(Entry.ID, Entry.Date, Entry.User, Entry.Text);
    Require(Box.Count() <= static_cast<int32_t>(kMaxShoutBoxEntries));
    return Reported({Entry.ID.size(), Entry.Date.size(), Entry.User.size(), Entry.Text.size()});
  }
  bool Log(const std::string&) override { return true; }
  void Finished() override { ++FinishedCount; }

  std::size_t ReplyBytes = 0;
  std::size_t ReportedBytes = 0;
  int FinishedCount = 0;
  TQorvexShoutBox Box;

 private:
  // Entries never share bytes and the values of one lie inside it: the longest values of all
  // entries together are no longer than the reply.
  bool Reported(std::initializer_list<std::size_t> ValueBytes) {
    ReportedBytes += std::max(ValueBytes);
    Require(ReportedBytes <= ReplyBytes);
    return true;
  }
};

void FeedReply(TMasterServerMode Mode, std::string_view Reply,
               const std::vector<std::size_t>& Sizes, TCheckingReplyEvents& Events) {
  Events.ReplyBytes = Reply.size();
  Events.ReportedBytes = 0;
  Events.FinishedCount = 0;
  TMasterServerReply Handled(Mode);
  std::size_t Turn = 0;
  int32_t Count = 0;
  while (!Reply.empty()) {
    const std::size_t Size = Sizes.empty() ? Reply.size() : Sizes[Turn++ % Sizes.size()];
    const std::string_view Piece = Reply.substr(0, Size == 0 ? Reply.size() : Size);
    Reply.remove_prefix(Piece.size());
    Require(Handled.Received(Piece, Events));
    Require(Handled.ItemCount() >= Count);
    Count = Handled.ItemCount();
  }
  Require(Handled.Text().size() == Events.ReplyBytes);
  Handled.Closed(Events);
  Require(Handled.ItemCount() >= Count && Events.FinishedCount <= 1);
}

void CheckTaggedText(std::string_view Text) {
  std::string_view Rest = Text;
  while (true) {
    const std::string_view Before = Rest;
    const std::string Value = CutTaggedText(Rest, "<Statistics>", "</Statistics>");
    Require(Value == GetTaggedText(Before, "<Statistics>", "</Statistics>"));
    Require(Value.size() <= Rest.size());
    Require(Rest.data() >= Text.data() && Rest.data() + Rest.size() == Text.data() + Text.size());
    if (Rest.size() == Before.size()) break;
  }
}

}  // namespace

int TestOneInput(const uint8_t* Data, size_t Size) {
  fuzz::TFuzzInput Input(Data, Size);
  std::vector<std::size_t> Sizes(Input.Byte() % 8);
  for (std::size_t& PieceSize : Sizes) PieceSize = Input.Byte();
  const std::string Reply = Input.Bytes(Size);
  CheckTaggedText(Reply);
  TCheckingReplyEvents Events;
  for (const TMasterServerMode Mode :
       {TMasterServerMode::msmReceiveServers, TMasterServerMode::msmGetNews,
        TMasterServerMode::msmGetShoutBoxData}) {
    FeedReply(Mode, Reply, Sizes, Events);
  }
  return 0;
}

}  // namespace qorvex::fuzz_target::master_server_reply
