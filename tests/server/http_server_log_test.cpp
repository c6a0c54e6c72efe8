/*
 * Checks how a raw request head becomes a log entry, which requests are logged and where the log
 * stops growing. Known headers go into their own fields, the remaining ones into Header, and the
 * cookie into neither.
 */
#include "server/http_server_log.h"

#include <gtest/gtest.h>

#include <string>

namespace qorvex {
namespace {

TEST(HttpServerLog, SplitsTheHeadAndLeavesOutTheCookie) {
  THTTPServerLog Log;
  Log.Add("10.0.0.1",
          "GET /main.HTM?x HTTP/1.1\r\nHost: h:82\r\ncookie: session=secret\r\n"
          "User-Agent: Test Agent\r\nAccept: */*\r\nConnection: keep-alive\r\n\r\n",
          true);
  ASSERT_EQ(Log.Entries().size(), 1u);
  const THTTPServerLogEntry& Entry = Log.Entries()[0];
  EXPECT_EQ(Entry.IPText, "10.0.0.1");
  EXPECT_EQ(Entry.Method, "GET");
  EXPECT_EQ(Entry.Path, "/main.HTM?x");
  EXPECT_EQ(Entry.Protocol, "HTTP/1.1");
  EXPECT_EQ(Entry.Host, "h:82");
  EXPECT_EQ(Entry.UserAgent, "Test Agent");
  EXPECT_EQ(Entry.Connection, "keep-alive");
  EXPECT_EQ(Entry.Header, "Accept: */*\r\n");
}

TEST(HttpServerLog, PagesOnlyKeepsHtmlPaths) {
  THTTPServerLog Log;
  // With the flag set, .htm anywhere in the path counts in any case, so /a.html, /B.HTM and
  // /x.Htmlx are kept. The later call without the flag adds the fourth entry.
  for (const char* Path : {"/a.html", "/B.HTM", "/data/x.css", "/", "/x.Htmlx"}) {
    Log.Add("ip", std::string("GET ") + Path + " HTTP/1.1\r\n\r\n", true);
  }
  Log.Add("ip", "GET /data/y.css HTTP/1.1\r\n\r\n", false);
  ASSERT_EQ(Log.Entries().size(), 4u);
  EXPECT_EQ(Log.Entries()[2].Path, "/x.Htmlx");
  EXPECT_EQ(Log.Entries()[3].Path, "/data/y.css");
}

TEST(HttpServerLog, TextsAreCutAndEntriesCapped) {
  THTTPServerLog Log;
  Log.Add("ip", "GET /" + std::string(3000, 'a') + ".html HTTP/1.1\r\n\r\n", true);
  ASSERT_EQ(Log.Entries().size(), 1u);
  EXPECT_EQ(Log.Entries()[0].Path.size(), kMaxHTTPServerLogText);
  // A full log keeps its oldest entries. The long path takes one place and numbers 1 to 29999 the
  // others, so the last five calls add nothing.
  for (size_t Index = 1; Index < kMaxHTTPServerLogEntries + 5; ++Index) {
    Log.Add("ip", "GET /" + std::to_string(Index) + ".html HTTP/1.1\r\n\r\n", true);
  }
  ASSERT_EQ(Log.Entries().size(), kMaxHTTPServerLogEntries);
  EXPECT_EQ(Log.Entries().back().Path, "/29999.html");
}

}  // namespace
}  // namespace qorvex
