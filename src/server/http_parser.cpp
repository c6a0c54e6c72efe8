/*
 * Turns a growing byte buffer into requests, one per call of Next. Each call looks for the end of
 * the head, splits the request line and header fields, and for a POST waits until the whole body
 * is there. Bytes leave the buffer only with a complete request, a refusal or skipped blank lines,
 * so a call on incomplete data can be repeated after the next Append. A refusal is final for the
 * parser object.
 */
#include "server/http_parser.h"

#include "core/text_trim.h"
#include "platform/text_encoding.h"
#include "server/http_response.h"

namespace qorvex {

namespace {

constexpr std::string_view kHeadEnd = "\r\n\r\n";

// The header lines after the request line: name up to ":", the rest the value.
std::vector<THTTPHeaderField> SplitHeaderFields(std::string_view Head) {
  std::vector<THTTPHeaderField> Fields;
  size_t LineStart = Head.find("\r\n");
  while (LineStart != std::string_view::npos) {
    LineStart += 2;
    const size_t LineEnd = Head.find("\r\n", LineStart);
    const std::string_view Line = Head.substr(LineStart, LineEnd - LineStart);
    // Only the first colon splits, so "Host: a:80" gives the value "a:80". A line without a colon
    // is dropped.
    const size_t Colon = Line.find(':');
    if (Colon != std::string_view::npos) {
      Fields.push_back({std::string(Line.substr(0, Colon)),
                        Trim(Line.substr(Colon + 1))});
    }
    LineStart = LineEnd;
  }
  return Fields;
}

// The request line's method and path, or false when it has no two words.
bool SplitRequestLine(std::string_view Head, std::string& Method, std::string& Path) {
  const std::string_view Line = Head.substr(0, Head.find("\r\n"));
  const size_t MethodEnd = Line.find(' ');
  // Refuses a line that begins with a blank or holds a single word.
  if (MethodEnd == 0 || MethodEnd == std::string_view::npos) return false;
  const size_t PathStart = Line.find_first_not_of(' ', MethodEnd);
  if (PathStart == std::string_view::npos) return false;
  const size_t PathEnd = Line.find(' ', PathStart);
  Method = std::string(Line.substr(0, MethodEnd));
  // Without a third word PathEnd is npos; the count is then larger than what is left, and substr
  // stops at the end of the line.
  std::string_view RawPath = Line.substr(PathStart, PathEnd - PathStart);
  if (!RawPath.empty() && RawPath.front() == '/') RawPath.remove_prefix(1);
  Path.clear();
  for (size_t At = 0; At < RawPath.size(); ++At) {
    // Only "%20" is decoded here. Other escapes stay as sent, so that a query can still be split
    // at its separators before GetFormField decodes the value.
    if (RawPath.substr(At, 3) == "%20") {
      Path += ' ';
      At += 2;
    } else {
      Path += RawPath[At];
    }
  }
  return true;
}

enum class TBodyLength { Valid, Invalid, TooLarge };

// The POST body's length from "Content-Length" (decimal digits; every such line must agree);
// "Transfer-Encoding" is not supported.
TBodyLength ReadBodyLength(const THTTPRequest& Request, size_t& Length) {
  bool Found = false;
  bool TooLarge = false;
  std::string_view Value;
  for (const THTTPHeaderField& Field : Request.Fields) {
    // Tested on each field, so this header refuses the request even after a valid Content-Length.
    if (SameTextAscii(Field.Name, "Transfer-Encoding")) return TBodyLength::Invalid;
    if (!SameTextAscii(Field.Name, "Content-Length")) continue;
    // The values are compared as text: "5" and "05" disagree. Value is a view into Request.Fields,
    // which must not change during the loop.
    if (Found && Field.Value != Value) return TBodyLength::Invalid;
    Found = true;
    Value = Field.Value;
  }
  if (!Found || Value.empty()) return TBodyLength::Invalid;
  Length = 0;
  for (const char Digit : Value) {
    if (Digit < '0' || Digit > '9') return TBodyLength::Invalid;
    Length = Length * 10 + static_cast<size_t>(Digit - '0');
    // Holding Length at 65537 keeps any number of digits from overflowing, while the loop goes on
    // checking them: "99999" is too large, but "99999x" is invalid.
    if (Length > kMaxHTTPBodyBytes) {
      TooLarge = true;
      Length = kMaxHTTPBodyBytes + 1;
    }
  }
  return TooLarge ? TBodyLength::TooLarge : TBodyLength::Valid;
}

}  // namespace

std::string THTTPRequest::Field(std::string_view Name) const {
  for (const THTTPHeaderField& Header : Fields) {
    if (SameTextAscii(Header.Name, Name)) return Header.Value;
  }
  return "";
}

void THTTPParser::Append(std::string_view Bytes) {
  if (!refused_) buffer_.append(Bytes);
}

// Body is taken by value and complete before the buffer is cleared; callers build it from Head, a
// view into that buffer.
THTTPRefusal THTTPParser::Refuse(int Status, std::string Body) {
  refused_ = true;
  buffer_.clear();
  return THTTPRefusal{Status, std::move(Body)};
}

THTTPParseStep THTTPParser::Next() {
  // After a refusal this looks like waiting for more bytes; Refused() tells the two apart.
  if (refused_) return std::monostate();
  // Empty lines between requests.
  size_t Blank = 0;
  while (buffer_.compare(Blank, 2, "\r\n") == 0) Blank += 2;
  // Erased before Head is made, since erasing would invalidate that view; the blank lines also do
  // not count towards the head limit.
  buffer_.erase(0, Blank);

  // Searching only the first 5000 bytes makes the result independent of how the bytes arrive: a
  // head ending at byte 5001 is refused even when it is already there in full.
  const size_t EndAt = std::string_view(buffer_).substr(0, kMaxHTTPHeadBytes).find(kHeadEnd);
  if (EndAt == std::string::npos) {
    if (buffer_.size() >= kMaxHTTPHeadBytes) return Refuse(0, "");
    return std::monostate();
  }
  const size_t HeadSize = EndAt + kHeadEnd.size();
  if (HeadSize > kMaxHTTPHeadBytes) return Refuse(0, "");
  const std::string_view Head(buffer_.data(), HeadSize);
  const std::string Word = kHTTPServerWord;
  if (Head.find("HTTP") == std::string_view::npos) {
    return Refuse(400, Word + ": not a HTTP request:\r\n" + std::string(Head));
  }
  THTTPRequest Request;
  if (!SplitRequestLine(Head, Request.Method, Request.Page)) {
    return Refuse(400, Word + ": invalid HTTP request:\r\n" + std::string(Head));
  }
  // Copied because Head points into buffer_, which is erased below.
  Request.Head = std::string(Head);
  // The closing blank line is cut off, so the last header line ends the text.
  Request.Fields = SplitHeaderFields(Head.substr(0, EndAt));
  Request.CloseAfter = SameTextAscii(Request.Field("Connection"), "close");

  if (Request.Method == "GET" || Request.Method == "HEAD") {
    buffer_.erase(0, HeadSize);
    return Request;
  }
  if (Request.Method != "POST") {
    return Refuse(501, Word + ": method " + Request.Method + " unsupported");
  }
  size_t BodySize = 0;
  switch (ReadBodyLength(Request, BodySize)) {
    case TBodyLength::Invalid:
      return Refuse(400, Word + ": invalid or missing Content-Length:\r\n" + Request.Head);
    case TBodyLength::TooLarge:
      return Refuse(413, Word + ": request body too large");
    case TBodyLength::Valid:
      break;
  }
  // HeadSize is at most the buffer size, so the subtraction cannot wrap. With a head of 200 and a
  // body of 50, 240 buffered bytes wait, and the next call parses the head again; 260 bytes give
  // the request and leave 10 for the next one.
  if (buffer_.size() - HeadSize < BodySize) return std::monostate();
  Request.PostedData = buffer_.substr(HeadSize, BodySize);
  buffer_.erase(0, HeadSize + BodySize);
  return Request;
}

}  // namespace qorvex
