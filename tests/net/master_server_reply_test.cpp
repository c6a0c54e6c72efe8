/*
 * Feeds reply text to TMasterServerReply, whole or in pieces, and compares the events it raises,
 * in order, with an expected list. For servers and news, Received reports the entries whose
 * closing tag has come, and Closed then runs a final parse that logs its steps, adds an entry left
 * open and raises "finished" if enough entries were found. Shout replies also set the query for
 * the next request and log nothing. TRecordingReplyEvents turns each callback into a line of text,
 * so one vector comparison checks number, order and content.
 */
#include "net/master_server_reply.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/master_server_replies.h"

namespace qorvex {
namespace {

using test::MasterNewsEntry;
using test::MasterReply;
using test::MasterReplyEntry;
using test::MasterServerEntry;
using test::MasterShoutEntry;
using TEvents = std::vector<std::string>;

// Records every event as text: "server Name|Address|Port|Map|Gallery|password",
// "news Date|Title|Text", "shout ID|Date|User|Text", "query ...", "log ...", "finished".
class TRecordingReplyEvents : public TMasterServerReplyEvents {
 public:
  // One flag answers for both lists; clearing it stands for a client that has no use for servers
  // or news.
  bool ReportsServers() const override { return Listening; }
  bool ReportsNews() const override { return Listening; }
  bool ServerReceived(const TMasterServerListEntry& Entry) override {
    Events.push_back(test::MasterServerEvent(Entry.Name, Entry.Address, Entry.Port, Entry.Map,
                                             Entry.Gallery, Entry.HasPassword));
    // The recorder answers true to each event, and the reply goes on to the next one.
    return true;
  }
  bool NewsReceived(const TMasterServerNewsEntry& Entry) override {
    Events.push_back("news " + Entry.Date + "|" + Entry.Title + "|" + Entry.Text);
    return true;
  }
  void SetShoutQuery(std::string Query) override { Events.push_back("query " + Query); }
  bool ShoutReceived(const TMasterServerShoutEntry& Entry) override {
    Events.push_back("shout " + Entry.ID + "|" + Entry.Date + "|" + Entry.User + "|" + Entry.Text);
    return true;
  }
  bool Log(const std::string& Text) override {
    Events.push_back("log " + Text);
    return true;
  }
  void Finished() override { Events.push_back("finished"); }

  bool Listening = true;
  TEvents Events;
};

// Log texts are compared letter for letter, spelling included. The first line marks the start of
// the final parse; the second comes only when the list is complete.
const std::string kServersLog = "log Master Server: Interpretating received servers";
const std::string kServersDoneLog = "log Master Server: Interpretating received servers done";

std::string ReplyServerEvent(std::size_t Index, bool Password = false) {
  return test::MasterServerEntryEvent(Index, Password);
}

// Events of entries 0 to Count - 1 in order, none with a password; they match what
// ReplyServerEntries puts into a reply for the same Count.
TEvents ReplyServerEvents(std::size_t Count) {
  TEvents Events;
  for (std::size_t Index = 0; Index < Count; ++Index) Events.push_back(ReplyServerEvent(Index));
  return Events;
}

std::vector<std::string> ReplyServerEntries(std::size_t Count) {
  std::vector<std::string> Entries;
  for (std::size_t Index = 0; Index < Count; ++Index) Entries.push_back(MasterServerEntry(Index));
  return Entries;
}

// The events of a whole reply handled in one read and then closed.
TEvents HandleWholeMasterReply(TMasterServerMode Mode, const std::string& Reply,
                               bool Listening = true) {
  // A new recorder and a new reply for each call, so nothing carries over between cases.
  TRecordingReplyEvents Events;
  Events.Listening = Listening;
  TMasterServerReply Handled(Mode);
  // ASSERT_TRUE needs a function that returns void, so a refusal is noted here and the run still
  // goes on to Closed.
  EXPECT_TRUE(Handled.Received(Reply, Events));
  Handled.Closed(Events);
  return Events.Events;
}

TEvents JoinedReplyEvents(TEvents First, const TEvents& Second) {
  // First is a copy, so the caller's list stays as it was.
  First.insert(First.end(), Second.begin(), Second.end());
  return First;
}

// A whole reply and the events it gives.
struct MasterReplyCase {
  // Becomes part of the test's name through ReplyCaseName, so it must be unique within its suite
  // and hold only letters and digits.
  const char* Name;
  std::string Reply;
  TEvents Expected;
};

std::string ReplyCaseName(const ::testing::TestParamInfo<MasterReplyCase>& Info) {
  return Info.param.Name;
}

class ServerListReplyTest : public ::testing::TestWithParam<MasterReplyCase> {};

TEST_P(ServerListReplyTest, ReportsTheEntriesItHolds) {
  EXPECT_EQ(HandleWholeMasterReply(TMasterServerMode::msmReceiveServers, GetParam().Reply),
            GetParam().Expected);
}

// A list is complete when at least as many entries were found as the statistics announce, and only
// then do the done line and "finished" follow. The start line comes even for an incomplete list. A
// value that is not a number stands for ten, while a blank or missing one keeps even a whole entry
// from being reported. A blank entry ends the list, so the good entry behind it is not reported
// either. The open entry's event comes after the start line because just the final parse takes it.
INSTANTIATE_TEST_SUITE_P(
    Replies, ServerListReplyTest,
    ::testing::Values(
        MasterReplyCase{
            "Complete", MasterReply("3", ReplyServerEntries(3)),
            JoinedReplyEvents(ReplyServerEvents(3), {kServersLog, kServersDoneLog, "finished"})},
        // More entries than announced are reported while reading; the final parse adds none.
        MasterReplyCase{
            "MoreThanAnnounced", MasterReply("1", ReplyServerEntries(2)),
            JoinedReplyEvents(ReplyServerEvents(2), {kServersLog, kServersDoneLog, "finished"})},
        MasterReplyCase{
            "NotANumberCountsTen", MasterReply("abc", ReplyServerEntries(12)),
            JoinedReplyEvents(ReplyServerEvents(12), {kServersLog, kServersDoneLog, "finished"})},
        // Ten are looked for: five leave the list unfinished.
        MasterReplyCase{"NotANumberLooksForTen", MasterReply("abc", ReplyServerEntries(5)),
                        JoinedReplyEvents(ReplyServerEvents(5), {kServersLog})},
        MasterReplyCase{"FewerThanAnnounced", MasterReply("5", ReplyServerEntries(2)),
                        JoinedReplyEvents(ReplyServerEvents(2), {kServersLog})},
        MasterReplyCase{"NoStatistics",
                        std::string(test::kMasterReplyHead) + MasterServerEntry(0),
                        {kServersLog}},
        MasterReplyCase{"EmptyStatistics", MasterReply(" ", ReplyServerEntries(1)), {kServersLog}},
        MasterReplyCase{
            "NoneAnnounced", MasterReply("0", {}), {kServersLog, kServersDoneLog, "finished"}},
        MasterReplyCase{
            "EmptyEntryStops",
            MasterReply("3", {MasterServerEntry(0), MasterReplyEntry("ServerData", 1, " \r\n"),
                              MasterServerEntry(2)}),
            {ReplyServerEvent(0), kServersLog}},
        // Only "1" means a game password.
        MasterReplyCase{"PasswordValues",
                        MasterReply("3", {MasterServerEntry(0, "1"), MasterServerEntry(1, "-1"),
                                          MasterServerEntry(2, "yes")}),
                        {ReplyServerEvent(0, true), ReplyServerEvent(1), ReplyServerEvent(2),
                         kServersLog, kServersDoneLog, "finished"}},
        // An entry without its closing tag runs to the end of the reply and is the last.
        MasterReplyCase{
            "UnclosedEntry",
            MasterReply("2", {MasterServerEntry(0), "<ServerData 1><ServerName> Tail "}),
            {ReplyServerEvent(0), kServersLog, "server Tail|||||0", kServersDoneLog, "finished"}}),
    ReplyCaseName);

// Without a listener there is no final parse either: not even the log lines or "finished" come,
// though both replies are complete.
TEST(MasterServerReplyTest, ServersAreNotParsedWithoutAListener) {
  EXPECT_EQ(HandleWholeMasterReply(TMasterServerMode::msmReceiveServers,
                                   MasterReply("2", ReplyServerEntries(2)), false),
            TEvents{});
  EXPECT_EQ(HandleWholeMasterReply(TMasterServerMode::msmGetNews,
                                   MasterReply("1", {MasterNewsEntry(0)}), false),
            TEvents{});
}

const std::string kNewsLog = "log Master Server: Interpretating received news";
const std::string kNewsDoneLog = "log Master Server: Interpretating received news done";

// The cases in turn: a complete list, a value that is not a number and so looks for ten, one entry
// too few, no statistics, and a blank entry that hides the whole one after it.
TEST(MasterServerReplyTest, NewsFollowTheSameRules) {
  const std::string First = "news 2008-01-00|Title 0|Text 0";
  const std::string Second = "news 2008-01-01|Title 1|Text 1";
  EXPECT_EQ(HandleWholeMasterReply(TMasterServerMode::msmGetNews,
                                   MasterReply("2", {MasterNewsEntry(0), MasterNewsEntry(1)})),
            (TEvents{First, Second, kNewsLog, kNewsDoneLog, "finished"}));
  EXPECT_EQ(
      HandleWholeMasterReply(TMasterServerMode::msmGetNews, MasterReply("x", {MasterNewsEntry(0)})),
      (TEvents{First, kNewsLog}));
  EXPECT_EQ(HandleWholeMasterReply(TMasterServerMode::msmGetNews,
                                   MasterReply("3", {MasterNewsEntry(0), MasterNewsEntry(1)})),
            (TEvents{First, Second, kNewsLog}));
  EXPECT_EQ(HandleWholeMasterReply(TMasterServerMode::msmGetNews,
                                   std::string(test::kMasterReplyHead) + MasterNewsEntry(0)),
            (TEvents{kNewsLog}));
  EXPECT_EQ(HandleWholeMasterReply(
                TMasterServerMode::msmGetNews,
                MasterReply("2", {MasterNewsEntry(0), MasterReplyEntry("NewsData", 1, ""),
                                  MasterNewsEntry(2)})),
            (TEvents{First, kNewsLog}));
}

// Fed byte by byte, a server is reported in the read that brings the last byte of its closing
// tag, not before and not later; the final parse reports the entry whose closing tag never came.
TEST(MasterServerReplyTest, ReportsEachServerWhenItsClosingTagArrives) {
  const std::vector<std::string> Entries = ReplyServerEntries(3);
  // Three whole entries and an open fourth make up the announced four, so the final parse can
  // complete the list.
  const std::string Reply = MasterReply("4", Entries) + "<ServerData 3><ServerName>Last";
  std::vector<std::size_t> CompleteAt;
  // Each value is the number of bytes that must have arrived for that entry to be whole: its start
  // in the reply plus its length.
  for (const std::string& Entry : Entries) CompleteAt.push_back(Reply.find(Entry) + Entry.size());

  TRecordingReplyEvents Events;
  TMasterServerReply Handled(TMasterServerMode::msmReceiveServers);
  std::size_t Reported = 0;
  // After this turn's read At + 1 bytes have been fed, which is the number compared with
  // CompleteAt.
  for (std::size_t At = 0; At < Reply.size(); ++At) {
    ASSERT_TRUE(Handled.Received(Reply.substr(At, 1), Events));
    while (Reported < CompleteAt.size() && At + 1 >= CompleteAt[Reported]) ++Reported;
    // Equality checks both directions: an event raised a byte early or a byte late fails at the
    // byte where it happens.
    ASSERT_EQ(Events.Events.size(), Reported) << "after byte " << At;
  }
  // The open fourth entry is not counted before the close.
  EXPECT_EQ(Handled.ItemCount(), 3);
  Handled.Closed(Events);
  // The first three events are not repeated: the final parse takes up the list behind the entries
  // already reported.
  EXPECT_EQ(Events.Events,
            JoinedReplyEvents(ReplyServerEvents(3),
                              {kServersLog, "server Last|||||0", kServersDoneLog, "finished"}));
  // The text stays complete after the close, including the parts that were already reported.
  EXPECT_EQ(Handled.Text(), Reply);
}

// The statistics value decides only once it is known: a reply whose value is blank reports
// nothing while reading, even when its closing tag arrives in pieces.
TEST(MasterServerReplyTest, ABlankStatisticsValueReportsNothingWhileReading) {
  const std::string Reply = "<Statistics>  </Statistics>" + MasterServerEntry(0);
  TRecordingReplyEvents Events;
  TMasterServerReply Handled(TMasterServerMode::msmReceiveServers);
  // One byte for each read, so every tag of the reply is split across reads.
  for (const char Byte : Reply) ASSERT_TRUE(Handled.Received(std::string(1, Byte), Events));
  EXPECT_EQ(Events.Events, TEvents{});
  // Entries may come before the statistics' closing tag.
  TMasterServerReply Early(TMasterServerMode::msmReceiveServers);
  // The statistics are still open after this read, yet the whole entry inside them is reported at
  // once.
  ASSERT_TRUE(Early.Received("<Statistics>" + MasterServerEntry(0) + "</Stat", Events));
  // The recorder is shared with the blank reply above, so the single event also rests on that
  // reply having added none.
  EXPECT_EQ(Events.Events, TEvents{ReplyServerEvent(0)});
}

TEST(MasterServerReplyTest, RefusesToGrowPastTheCap) {
  TRecordingReplyEvents Events;
  TMasterServerReply Handled(TMasterServerMode::msmReceiveServers);
  // Two halves fill the reply exactly, which needs an even cap: with an odd one a byte of room
  // would be left and the third read would be taken.
  const std::string Half(kMaxMasterServerReplyBytes / 2, ' ');
  EXPECT_TRUE(Handled.Received(Half, Events));
  EXPECT_TRUE(Handled.Received(Half, Events));
  // The refused byte is not kept either, as the size below shows.
  EXPECT_FALSE(Handled.Received("x", Events));
  EXPECT_EQ(Handled.Text().size(), kMaxMasterServerReplyBytes);
}

// Registration and unregistration replies are not read: they finish when the master closes.
TEST(MasterServerReplyTest, RegistrationRepliesFinishAtOnce) {
  // The reply holds a whole server entry, which must raise neither a server event nor a log line
  // in these modes.
  for (const TMasterServerMode Mode :
       {TMasterServerMode::msmRegisterServer, TMasterServerMode::msmUnRegisterServer}) {
    EXPECT_EQ(HandleWholeMasterReply(Mode, MasterReply("1", ReplyServerEntries(1))),
              TEvents{"finished"});
  }
}

class ShoutReplyTest : public ::testing::TestWithParam<MasterReplyCase> {};

TEST_P(ShoutReplyTest, SetsTheQueryAndHandsOverTheShouts) {
  // A shout sent and a shout box query get the same kind of reply, so every case must give the
  // same events in both modes.
  for (const TMasterServerMode Mode :
       {TMasterServerMode::msmGetShoutBoxData, TMasterServerMode::msmShouting}) {
    EXPECT_EQ(HandleWholeMasterReply(Mode, GetParam().Reply), GetParam().Expected);
  }
}

std::vector<std::string> TwelveShoutEntries() {
  // Two more than the ten that a value which is not a number stands for, so the limit shows. The
  // index serves as the ID too.
  std::vector<std::string> Entries;
  for (std::size_t Index = 0; Index < 12; ++Index) {
    Entries.push_back(MasterShoutEntry(Index, std::to_string(Index)));
  }
  return Entries;
}

// Events of shouts 0 to Count - 1. Count is the number expected to be handed over, which can be
// less than the number of entries in the reply.
TEvents ReplyShoutEvents(std::size_t Count) {
  TEvents Events;
  for (std::size_t Index = 0; Index < Count; ++Index) {
    const std::string ID = std::to_string(Index);
    Events.push_back("shout " + ID + "|2008-01-02|User " + ID + "|Line " + ID);
  }
  return Events;
}

// The blanks around the value are dropped, the one inside becomes %20 and the colons stay, which
// gives the query in kShoutQueryEvent.
const std::string kShoutUpdateAfter = "<UpdateAfter> 2008-01-02 10:11:12 </UpdateAfter>";
const std::string kShoutQueryEvent = "query ?getid=2008-01-02%2010:11:12";

// The query comes first and does not depend on the statistics: a reply without them still sets it.
// Unlike servers, shouts stop at the announced number, so "abc" with twelve entries hands over
// ten. With too few, those found are handed over but "finished" does not come. The ID "x" passes
// here; sorting out IDs is left to the shout box. In the unsafe value the slash and the percent
// sign stay as they are.
INSTANTIATE_TEST_SUITE_P(
    Replies, ShoutReplyTest,
    ::testing::Values(
        MasterReplyCase{"Complete",
                        MasterReply("2", {MasterShoutEntry(0, "7"), MasterShoutEntry(1, "x")},
                                    kShoutUpdateAfter),
                        {kShoutQueryEvent, "shout 7|2008-01-02|User 7|Line 7",
                         "shout x|2008-01-02|User x|Line x", "finished"}},
        MasterReplyCase{"NoStatistics",
                        std::string(test::kMasterReplyHead) + kShoutUpdateAfter,
                        {kShoutQueryEvent}},
        MasterReplyCase{"FewerThanAnnounced",
                        MasterReply("2", {MasterShoutEntry(0, "7")}, kShoutUpdateAfter),
                        {kShoutQueryEvent, "shout 7|2008-01-02|User 7|Line 7"}},
        MasterReplyCase{
            "NotANumberCountsTen", MasterReply("abc", TwelveShoutEntries(), kShoutUpdateAfter),
            JoinedReplyEvents(JoinedReplyEvents({kShoutQueryEvent}, ReplyShoutEvents(10)),
                              {"finished"})},
        MasterReplyCase{"NoneAnnounced",
                        MasterReply("0", {}, kShoutUpdateAfter),
                        {kShoutQueryEvent, "finished"}},
        // Without an update value the query asks for everything.
        MasterReplyCase{"NoUpdateValue", MasterReply("0", {}), {"query ?getid=", "finished"}},
        // Control bytes and bytes above 0x7E are encoded, so the value stays one request line.
        MasterReplyCase{"UnsafeBytes",
                        MasterReply("0", {}, "<UpdateAfter>a\r\nGET /x\x7F\xFF%</UpdateAfter>"),
                        {"query ?getid=a%0D%0AGET%20/x%7F%FF%", "finished"}},
        // An over-long value leaves the query as it was.
        MasterReplyCase{
            "OverLongUpdateValue",
            MasterReply("0", {}, "<UpdateAfter>" + std::string(300, '1') + "</UpdateAfter>"),
            {"finished"}}),
    ReplyCaseName);

TEST(MasterServerReplyTest, AnUpdateValueOfTheLimitIsTaken) {
  // Digits are not encoded, so the query holds the value unchanged. One digit more gives no query
  // at all, which differs from the query "?getid=" of a reply without a value.
  const std::string Value(kMaxShoutUpdateAfterBytes, '9');
  EXPECT_EQ(ShoutQueryOfReply("<UpdateAfter>" + Value + "</UpdateAfter>"), "?getid=" + Value);
  EXPECT_EQ(ShoutQueryOfReply("<UpdateAfter>" + Value + "9</UpdateAfter>"), std::nullopt);
}

// Nested or overlapping entries are cut one after another: every byte of the reply is reported
// at most once, so a small reply cannot report a great deal of text.
TEST(MasterServerReplyTest, EntriesNeverShareBytes) {
  // The entries open in rising order and close in falling order, so entry 0 encloses the other
  // 299. If each were cut at its own closing tag, the innermost name would lie in all 300 entries
  // and be reported 300 times.
  std::string Nested = "<Statistics>300</Statistics>";
  for (int Index = 0; Index < 300; ++Index) {
    Nested += "<ServerData " + std::to_string(Index) + "><ServerName>" + std::string(100, 'n');
  }
  for (int Index = 299; Index >= 0; --Index)
    Nested += "</ServerData " + std::to_string(Index) + ">";
  TRecordingReplyEvents Events;
  TMasterServerReply Handled(TMasterServerMode::msmReceiveServers);
  ASSERT_TRUE(Handled.Received(Nested, Events));
  Handled.Closed(Events);
  std::size_t ReportedBytes = 0;
  // The sum counts the recorder's own words and bars as well as the log lines, and must still stay
  // below the size of the reply.
  for (const std::string& Event : Events.Events) ReportedBytes += Event.size();
  EXPECT_LT(ReportedBytes, Nested.size());
  // Without this the size check would also pass if no server had been reported; the first event
  // would then be a log line.
  EXPECT_EQ(Events.Events.front().substr(0, 7), "server ");
}

}  // namespace
}  // namespace qorvex
