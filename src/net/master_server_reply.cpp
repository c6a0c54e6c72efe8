/*
 * Turns the growing text of one reply into server, news or shout events, in two stages that share
 * text_, itemCount_ and entriesFrom_. Received appends bytes and, for a server list or news with a
 * listener, pulls out complete entries through NextCompleteEntry, whose searches resume where the
 * last read left them. Closed then parses the collected text, goes on after the entries already
 * counted, and also takes a last entry whose closing tag is absent. Shouts and the next shout
 * query wait for Closed. An event that returns false ends the work at once, before Finished.
 */
#include "net/master_server_reply.h"

#include <algorithm>

#include "core/integer_text.h"
#include "core/tagged_text.h"
#include "core/text_trim.h"

namespace qorvex {
namespace {

constexpr std::string_view kReplyStatisticsOpen = "<Statistics>";
constexpr std::string_view kReplyStatisticsClose = "</Statistics>";
// The count when the statistics value is no number.
constexpr int32_t kDefaultReplyEntryCount = 10;

// What the final parse of a server list or of the news reads and logs.
struct TReplyListKind {
  std::string_view Entry;
  std::string_view StartLog;
  std::string_view DoneLog;
};

constexpr TReplyListKind kServerListKind = {"ServerData",
                                            "Master Server: Interpretating received servers",
                                            "Master Server: Interpretating received servers done"};
constexpr TReplyListKind kNewsKind = {"NewsData", "Master Server: Interpretating received news",
                                      "Master Server: Interpretating received news done"};
constexpr std::string_view kShoutEntry = "ShoutData";

std::string ReplyEntryOpenTag(std::string_view Kind, int32_t Index) {
  // The index is part of the tag: entry 1 of NewsData opens with "NewsData 1" and the bracket
  // directly after the number, so it cannot match entry 10.
  return "<" + std::string(Kind) + " " + std::to_string(Index) + ">";
}

std::string ReplyEntryCloseTag(std::string_view Kind, int32_t Index) {
  return "</" + std::string(Kind) + " " + std::to_string(Index) + ">";
}

// Cuts entry Index from Rest: its trimmed text up to its closing tag (to the end when that is
// missing). Rest keeps what follows the closing tag, so no two entries share a byte.
std::string CutReplyEntry(std::string_view& Rest, std::string_view Kind, int32_t Index) {
  const std::string CloseTag = ReplyEntryCloseTag(Kind, Index);
  std::string Entry = CutTaggedText(Rest, ReplyEntryOpenTag(Kind, Index), CloseTag);
  // The closing tag is looked up in Rest as the cut left it, then skipped. When it is missing Rest
  // becomes empty, which leaves nothing for a following entry.
  const std::size_t Close = Rest.find(CloseTag);
  Rest.remove_prefix(Close == std::string_view::npos ? Rest.size() : Close + CloseTag.size());
  return Entry;
}

// The search is confined to the text of one entry, so a value missing there is not taken from a
// neighbouring entry.
std::string ReplyValue(std::string_view Entry, std::string_view Name) {
  const std::string Tag(Name);
  return GetTaggedText(Entry, "<" + Tag + ">", "</" + Tag + ">");
}

int32_t ReplyEntryCount(std::string_view Statistics) {
  return StrToIntDef(Statistics, kDefaultReplyEntryCount);
}

// The cast matters where char is signed: byte 0xE9 would be negative and pass as a blank, while as
// unsigned it is 233 and counts as text.
bool IsReplyBlank(char Byte) { return static_cast<unsigned char>(Byte) <= 32; }

// Reports one entry of a server list or of the news.
bool ReportReplyEntry(TMasterServerMode Mode, std::string_view Entry,
                      TMasterServerReplyEvents& Events) {
  // Any mode but msmReceiveServers is reported as news, so callers must come here in the two list
  // modes alone.
  if (Mode == TMasterServerMode::msmReceiveServers) {
    return Events.ServerReceived(
        {ReplyValue(Entry, "ServerName"), ReplyValue(Entry, "ServerAddress"),
         ReplyValue(Entry, "ServerPort"), ReplyValue(Entry, "CurrentMap"),
         ReplyValue(Entry, "CurrentGallery"), ReplyValue(Entry, "Password") == "1"});
  }
  return Events.NewsReceived({ReplyValue(Entry, "NewsDate"), ReplyValue(Entry, "NewsTitle"),
                              ReplyValue(Entry, "NewsText")});
}

}  // namespace

std::optional<std::string> ShoutQueryOfReply(std::string_view Reply) {
  static constexpr char kHexDigits[] = "0123456789ABCDEF";
  const std::string Value = GetTaggedText(Reply, "<UpdateAfter>", "</UpdateAfter>");
  // The limit applies before encoding. With three characters for each byte at worst, the query
  // holds at most 7 + 3 * 256 = 775 characters. An empty value still gives a query, the bare
  // "?getid=".
  if (Value.size() > kMaxShoutUpdateAfterBytes) return std::nullopt;
  std::string Query = "?getid=";
  for (const char Byte : Value) {
    const auto Code = static_cast<unsigned char>(Byte);
    // Printable bytes are copied, a percent sign included, so a value that arrives encoded is not
    // encoded twice. A CR LF pair becomes "%0D%0A" and cannot end the request line.
    if (Code >= 0x21 && Code <= 0x7E) {
      Query += Byte;
    } else {
      Query += '%';
      Query += kHexDigits[Code >> 4];
      Query += kHexDigits[Code & 15];
    }
  }
  return Query;
}

std::size_t TMasterServerReply::TGrowingFind::Find(std::string_view Text, std::string_view Tag) {
  // A found position is kept until Restart. That holds because the reply grows at its end only, so
  // earlier offsets do not move.
  if (at_ != std::string_view::npos) return at_;
  at_ = Text.find(Tag, from_);
  // A later read can complete only a tag that starts in the last Tag.size() - 1 bytes.
  if (at_ == std::string_view::npos && Text.size() >= Tag.size()) {
    // With 100 bytes searched for a 12-byte tag, from_ becomes 89: a tag starting at 88 would have
    // ended at byte 99 and been found. The max keeps the search from moving back before the
    // Restart position when little text follows it.
    from_ = std::max(from_, Text.size() - Tag.size() + 1);
  }
  return at_;
}

bool TMasterServerReply::Received(std::string_view Bytes, TMasterServerReplyEvents& Events) {
  // text_ never exceeds the limit, so this subtraction cannot wrap, whereas adding the two sizes
  // could overflow.
  if (Bytes.size() > kMaxMasterServerReplyBytes - text_.size()) return false;
  text_ += Bytes;
  if ((mode_ == TMasterServerMode::msmReceiveServers && Events.ReportsServers()) ||
      (mode_ == TMasterServerMode::msmGetNews && Events.ReportsNews())) {
    ReportWhileReading(Events);
  }
  return true;
}

void TMasterServerReply::ReportWhileReading(TMasterServerReplyEvents& Events) {
  while (const std::optional<std::string> Entry = NextCompleteEntry()) {
    // After false this object may be gone along with its client, so no member is touched any more.
    // Raising itemCount_ is also what makes the next pass look for the following entry.
    if (!ReportReplyEntry(mode_, *Entry, Events)) return;
    ++itemCount_;
  }
}

bool TMasterServerReply::StatisticsGiven() {
  if (statisticsGiven_) return true;
  const std::size_t Open = statisticsOpen_.Find(text_, kReplyStatisticsOpen);
  if (Open == std::string_view::npos) return false;
  // This runs once, when the opening tag is first found. Entries are searched from the start of
  // the value, because its closing tag may not have arrived yet.
  if (statisticsValue_ == std::string_view::npos) {
    statisticsValue_ = Open + kReplyStatisticsOpen.size();
    statisticsBlanksTo_ = statisticsValue_;
    statisticsClose_.Restart(statisticsValue_);
    entriesFrom_ = statisticsValue_;
  }
  // Without its closing tag the value runs to the end; its last bytes may yet become that tag.
  const std::size_t Close = statisticsClose_.Find(text_, kReplyStatisticsClose);
  // The closing tag has 13 bytes, so without it the last 12 bytes are held back. With the value at
  // 100 and 113 bytes of text, KnownEnd is 101 and byte 100 alone is judged.
  const std::size_t KnownEnd =
      Close != std::string_view::npos
          ? Close
          : text_.size() - std::min(text_.size(), kReplyStatisticsClose.size() - 1);
  // statisticsBlanksTo_ outlives the call, so blanks passed in one read are not looked at again in
  // the next.
  for (; statisticsBlanksTo_ < KnownEnd; ++statisticsBlanksTo_) {
    if (!IsReplyBlank(text_[statisticsBlanksTo_])) return statisticsGiven_ = true;
  }
  if (Close != std::string_view::npos) readingStopped_ = true;
  return false;
}

std::optional<std::string> TMasterServerReply::NextCompleteEntry() {
  if (readingStopped_ || !StatisticsGiven()) return std::nullopt;
  const std::string_view Kind =
      mode_ == TMasterServerMode::msmReceiveServers ? kServerListKind.Entry : kNewsKind.Entry;
  // Runs for the first entry, as entryIndex_ starts at -1, and again after each reported one.
  // Between those points the tags and search positions stay, so a long entry arriving in many
  // reads is not searched from its start each time.
  if (entryIndex_ != itemCount_) {
    entryIndex_ = itemCount_;
    entryOpenTag_ = ReplyEntryOpenTag(Kind, itemCount_);
    entryCloseTag_ = ReplyEntryCloseTag(Kind, itemCount_);
    entryOpen_.Restart(entriesFrom_);
    entryBody_ = std::string_view::npos;
  }
  const std::size_t Open = entryOpen_.Find(text_, entryOpenTag_);
  if (Open == std::string_view::npos) return std::nullopt;
  if (entryBody_ == std::string_view::npos) {
    entryBody_ = Open + entryOpenTag_.size();
    entryClose_.Restart(entryBody_);
  }
  const std::size_t Close = entryClose_.Find(text_, entryCloseTag_);
  if (Close == std::string_view::npos) return std::nullopt;
  std::string Entry = Trim(std::string_view(text_).substr(entryBody_, Close - entryBody_));
  if (Entry.empty()) {
    // Stops the early reporting for good. Closed still parses the text, meets the same empty entry
    // and returns without Finished.
    readingStopped_ = true;
    return std::nullopt;
  }
  // ParseEntries resumes from this offset too, so it must lie just behind the last entry handed
  // out.
  entriesFrom_ = Close + entryCloseTag_.size();
  return Entry;
}

void TMasterServerReply::Closed(TMasterServerReplyEvents& Events) {
  switch (mode_) {
    case TMasterServerMode::msmReceiveServers:
      // Without a listener nothing is parsed, and Finished is not raised either.
      if (Events.ReportsServers()) ParseEntries(Events);
      return;
    case TMasterServerMode::msmGetNews:
      if (Events.ReportsNews()) ParseEntries(Events);
      return;
    case TMasterServerMode::msmGetShoutBoxData:
    case TMasterServerMode::msmShouting:
      ParseShouts(Events);
      return;
    default:
      Events.Finished();
      return;
  }
}

void TMasterServerReply::ParseEntries(TMasterServerReplyEvents& Events) {
  const TReplyListKind& Kind =
      mode_ == TMasterServerMode::msmReceiveServers ? kServerListKind : kNewsKind;
  if (!Events.Log(std::string(Kind.StartLog))) return;
  // Rest is a view into text_, so cutting entries from it leaves the collected reply unchanged.
  std::string_view Rest = text_;
  const std::string Statistics = CutTaggedText(Rest, kReplyStatisticsOpen, kReplyStatisticsClose);
  if (Statistics.empty()) return;
  // The rest goes on after the entries reported while reading.
  if (itemCount_ > 0) Rest = std::string_view(text_).substr(entriesFrom_);
  const int32_t Count = ReplyEntryCount(Statistics);
  // With 5 announced and 3 already reported, this handles indexes 3 and 4. When the count is not
  // above itemCount_ no pass runs and the reply still finishes.
  for (int32_t Index = itemCount_; Index < Count; ++Index) {
    const std::string Entry = CutReplyEntry(Rest, Kind.Entry, Index);
    // If the count falls back to 10 and the text holds 4 entries, the fifth cut is empty and the
    // parse ends here, before the closing log line and Finished.
    if (Entry.empty()) return;
    if (!ReportReplyEntry(mode_, Entry, Events)) return;
    ++itemCount_;
  }
  if (!Events.Log(std::string(Kind.DoneLog))) return;
  Events.Finished();
}

void TMasterServerReply::ParseShouts(TMasterServerReplyEvents& Events) {
  // Done before the statistics check, so a reply without any shouts still moves the query on. An
  // over-long value leaves the earlier query in place.
  if (std::optional<std::string> Query = ShoutQueryOfReply(text_)) {
    Events.SetShoutQuery(std::move(*Query));
  }
  std::string_view Rest = text_;
  const std::string Statistics = CutTaggedText(Rest, kReplyStatisticsOpen, kReplyStatisticsClose);
  if (Statistics.empty()) return;
  const int32_t Count = ReplyEntryCount(Statistics);
  // Starts at 0 because shouts are not reported while reading; itemCount_ plays no part here.
  for (int32_t Index = 0; Index < Count; ++Index) {
    const std::string Entry = CutReplyEntry(Rest, kShoutEntry, Index);
    if (Entry.empty()) return;
    if (!Events.ShoutReceived({ReplyValue(Entry, "ShoutID"), ReplyValue(Entry, "ShoutDate"),
                               ReplyValue(Entry, "ShoutUser"), ReplyValue(Entry, "ShoutText")})) {
      return;
    }
  }
  Events.Finished();
}

}  // namespace qorvex
