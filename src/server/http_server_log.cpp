/*
 * Turns a request head into a log entry by cutting the request line into words and sorting the
 * header lines into fields of their own or a common rest. Once the log is full, Add returns before
 * parsing anything.
 */
#include "server/http_server_log.h"

#include <string_view>

#include "core/local_clock.h"
#include "platform/text_encoding.h"

namespace qorvex {

namespace {

std::string LogText(std::string_view Text) {
  return std::string(Text.substr(0, kMaxHTTPServerLogText));
}

// Returns the first word and shortens Line to what follows: "GET /a.htm HTTP/1.1" gives "GET" and
// leaves "/a.htm HTTP/1.1". Without a blank, Line becomes empty.
std::string_view AfterBlank(std::string_view& Line) {
  const size_t Blank = Line.find(' ');
  const std::string_view Word = Line.substr(0, Blank);
  Line = Blank == std::string_view::npos ? std::string_view() : Line.substr(Blank + 1);
  return Word;
}

}  // namespace

void THTTPServerLog::Add(const std::string& IPText, const std::string& Head, bool PagesOnly) {
  if (entries_.size() >= kMaxHTTPServerLogEntries) return;
  THTTPServerLogEntry Entry;
  Entry.Time = LocalNow();
  Entry.IPText = LogText(IPText);
  const std::string_view Text(Head);
  const size_t LineEnd = Text.find("\r\n");
  std::string_view RequestLine = Text.substr(0, LineEnd);
  Entry.Method = LogText(AfterBlank(RequestLine));
  const std::string_view Path = AfterBlank(RequestLine);
  if (PagesOnly && LowerCaseAscii(Path).find(".htm") == std::string::npos) return;
  Entry.Path = LogText(Path);
  Entry.Protocol = LogText(RequestLine);

  std::string Rest;
  // Start stands on a line's CR LF, which is skipped first. The last line may lack one; End is
  // then npos and ends the loop.
  for (size_t Start = LineEnd; Start != std::string_view::npos && Start + 2 < Text.size();) {
    Start += 2;
    const size_t End = Text.find("\r\n", Start);
    const std::string_view Line = Text.substr(Start, End - Start);
    Start = End;
    if (Line.empty()) continue;
    // Without a colon, npos + 1 wraps to 0: the name is empty and the whole line goes to Rest.
    const std::string Lower = LowerCaseAscii(Line.substr(0, Line.find(':') + 1));
    std::string_view Value = Line.substr(Line.find(':') + 1);
    if (!Value.empty() && Value.front() == ' ') Value.remove_prefix(1);
    if (Lower == "user-agent:") {
      Entry.UserAgent = LogText(Value);
    } else if (Lower == "host:") {
      Entry.Host = LogText(Value);
    } else if (Lower == "connection:") {
      Entry.Connection = LogText(Value);
    } else if (Lower != "cookie:") {
      Rest.append(Line).append("\r\n");
    }
  }
  Entry.Header = LogText(Rest);
  entries_.push_back(std::move(Entry));
}

}  // namespace qorvex
