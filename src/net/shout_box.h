#pragma once
// TQorvexShoutBox: the lines of the master server's shout box (a public chat) seen so far, the
// query that asks the master server only for later lines, and the line to post. It keeps lines
// for the life of the program and every refresh may add whatever the master server sends, so it
// holds at most kMaxShoutBoxEntries (the oldest go first) and finds an ID through an index.
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace qorvex {

inline constexpr std::size_t kMaxShoutBoxEntries = 4096;

struct TQorvexShoutBoxEntry {
  int32_t ID = 0;
  std::string Date;
  std::string User;
  std::string Text;
};

class TQorvexShoutBox {
 public:
  using TShoutAddedEvent = std::function<void(TQorvexShoutBox& Sender, const std::string& IDText,
                                              const std::string& Date, const std::string& User,
                                              const std::string& Text)>;

  // Appends the entry and raises OnShoutAdded (ID as decimal text), unless SkipKnown is set and
  // an entry with ID is held. The handler may free the shout box.
  void AddShout(int32_t ID, std::string Date, std::string User, std::string Text, bool SkipKnown);
  // A shout of a reply: added when IDText is an integer and not known yet; skipped otherwise.
  void ShoutReceived(std::string_view IDText, std::string Date, std::string User, std::string Text);
  // The index of the first entry with ID; -1 when none is held.
  int32_t IndexOfID(int32_t ID) const;
  void Clear();

  int32_t Count() const { return static_cast<int32_t>(entries_.size()); }
  const TQorvexShoutBoxEntry& Entry(int32_t Index) const { return entries_.at(Index); }

  std::string Query;  // of the next shout request: empty, or "?getid=" and a value
  std::string UserName;
  std::string Message;
  TShoutAddedEvent OnShoutAdded;

 private:
  std::deque<TQorvexShoutBoxEntry> entries_;
  // Each entry's number in the order of adding, kept per ID from the oldest; the front entry's
  // number is firstNumber_, so an entry's index is its number minus firstNumber_. (An ID repeats
  // only where AddShout is told not to skip known ones.)
  std::unordered_map<int32_t, std::vector<uint64_t>> numbersOfID_;
  uint64_t firstNumber_ = 0;
};

}  // namespace qorvex
