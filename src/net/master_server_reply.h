#pragma once
// TMasterServerReply: the socket-free handling of one master-server reply, fed the bytes of each
// read and told when the master server closed. The reply is text searched for tagged values (the
// status line and headers included, no HTTP parsing): "<Statistics>" N "</Statistics>", then the
// entries "<Kind i>" ... "</Kind i>" for i = 0, 1, ... (ServerData, NewsData or ShoutData), and
// for the shout box "<UpdateAfter>" value "</UpdateAfter>".
//
// While a server list or the news arrive, every entry is reported as soon as its closing tag has
// arrived; when the master server closes, the rest up to N are reported (N is 10 when the
// statistics value is no number) and the reply is finished. A reply without statistics, with an
// empty entry or with fewer entries than announced reports what it holds and is not finished.
//
// The reply comes from the Internet and is hostile: it holds at most kMaxMasterServerReplyBytes;
// every byte is searched a bounded number of times however the reply is cut into reads; entries
// are cut one after another (each ends at its closing tag, so together they hold at most the
// reply's bytes); the update value enters the next request line only made safe and short.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "net/master_server_request.h"

namespace qorvex {

inline constexpr std::size_t kMaxMasterServerReplyBytes = std::size_t{2} << 20;
// The longest update value taken into the shout box's query (before encoding).
inline constexpr std::size_t kMaxShoutUpdateAfterBytes = 256;

struct TMasterServerListEntry {
  std::string Name;
  std::string Address;
  std::string Port;
  std::string Map;
  std::string Gallery;
  bool HasPassword = false;  // the password value is "1"
};

struct TMasterServerNewsEntry {
  std::string Date;
  std::string Title;
  std::string Text;
};

struct TMasterServerShoutEntry {
  std::string ID;
  std::string Date;
  std::string User;
  std::string Text;
};

// Where a reply reports. Each call that raises an event returns whether the handling goes on:
// false once the request was ended inside the event (its client freed or a new request begun).
class TMasterServerReplyEvents {
 public:
  virtual ~TMasterServerReplyEvents() = default;
  // Servers and news are read only for a listener.
  virtual bool ReportsServers() const = 0;
  virtual bool ReportsNews() const = 0;
  virtual bool ServerReceived(const TMasterServerListEntry& Entry) = 0;
  virtual bool NewsReceived(const TMasterServerNewsEntry& Entry) = 0;
  virtual void SetShoutQuery(std::string Query) = 0;
  virtual bool ShoutReceived(const TMasterServerShoutEntry& Entry) = 0;
  virtual bool Log(const std::string& Text) = 0;
  virtual void Finished() = 0;
};

// The shout box's next query for a reply: "?getid=" and the trimmed "<UpdateAfter>" value, with
// a blank as "%20" and every other byte below 0x21 or above 0x7E as "%" and two upper-case
// hexadecimal digits; nothing when the value is longer than kMaxShoutUpdateAfterBytes.
std::optional<std::string> ShoutQueryOfReply(std::string_view Reply);

class TMasterServerReply {
 public:
  explicit TMasterServerReply(TMasterServerMode Mode) : mode_(Mode) {}

  TMasterServerMode Mode() const { return mode_; }
  const std::string& Text() const { return text_; }
  // Entries of the server list or the news reported so far.
  int32_t ItemCount() const { return itemCount_; }

  // Appends the bytes of one read and, in modes 1 and 3, reports the entries they complete.
  // False, with nothing appended or reported, when the reply would grow past
  // kMaxMasterServerReplyBytes.
  bool Received(std::string_view Bytes, TMasterServerReplyEvents& Events);
  // The master server closed: the final parse of modes 1 and 3, the shout parse of modes 4 and
  // 5, and for the others the reply is finished at once.
  void Closed(TMasterServerReplyEvents& Events);

 private:
  // A search for a tag in the growing reply that does not search again what it has searched.
  class TGrowingFind {
   public:
    void Restart(std::size_t From) {
      from_ = From;
      at_ = std::string_view::npos;
    }
    std::size_t Find(std::string_view Text, std::string_view Tag);

   private:
    std::size_t from_ = 0;
    std::size_t at_ = std::string_view::npos;
  };

  void ReportWhileReading(TMasterServerReplyEvents& Events);
  // Whether the statistics value of the reply so far is known not to be empty.
  bool StatisticsGiven();
  // The entry numbered itemCount_ once its closing tag has arrived; nothing before, and nothing
  // ever again after an empty one.
  std::optional<std::string> NextCompleteEntry();
  void ParseEntries(TMasterServerReplyEvents& Events);
  void ParseShouts(TMasterServerReplyEvents& Events);

  TMasterServerMode mode_;
  std::string text_;
  int32_t itemCount_ = 0;

  // Reporting while reading: how far the reply has been searched.
  bool readingStopped_ = false;  // an empty statistics value or entry
  TGrowingFind statisticsOpen_;
  TGrowingFind statisticsClose_;
  std::size_t statisticsValue_ = std::string_view::npos;  // where the value starts, once found
  std::size_t statisticsBlanksTo_ = 0;                    // the value holds only blanks before this
  bool statisticsGiven_ = false;
  std::size_t entriesFrom_ = 0;  // the next entry is searched from here
  int32_t entryIndex_ = -1;      // the entry the searches below are for
  std::string entryOpenTag_;
  std::string entryCloseTag_;
  TGrowingFind entryOpen_;
  TGrowingFind entryClose_;
  std::size_t entryBody_ = std::string_view::npos;  // after its opening tag, once found
};

}  // namespace qorvex
