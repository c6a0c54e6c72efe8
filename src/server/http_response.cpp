/*
 * Assembles complete HTTP answers as one string: status line, headers, a blank line and the body.
 * BuildResponse treats a 303 apart, since there the body argument is the redirect target; other
 * statuses share one path through StatusLine, ContentTypeText and CommonHeaders. EntitiesToUmlauts
 * stands alone and converts between Windows-1252 umlauts and their HTML entities in either
 * direction.
 */
#include "server/http_response.h"

#include <array>
#include <ctime>
#include <string_view>

#include <fmt/format.h>

namespace qorvex {

namespace {

// The position is the type number callers pass, so reordering entries changes the type of existing
// answers; a new type goes at the end.
constexpr std::array<const char*, 8> kContentTypeTexts = {
    "text/html", "image/gif",  "image/pjpeg", "text/javascript",
    "text/plain", "image/bitmap", "image/png", "text/css"};

struct TUmlautEntity {
  char Character;  // Windows-1252
  std::string_view Entity;
};

// Serves both directions, so each character and each entity may appear only once.
constexpr std::array<TUmlautEntity, 7> kUmlautEntities = {{{'\xDC', "&Uuml;"},
                                                           {'\xFC', "&uuml;"},
                                                           {'\xC4', "&Auml;"},
                                                           {'\xE4', "&auml;"},
                                                           {'\xD6', "&Ouml;"},
                                                           {'\xF6', "&ouml;"},
                                                           {'\xDF', "&szlig;"}}};

// 303 is missing because BuildResponse answers it before coming here. A status without a case of
// its own is sent as 404.
const char* StatusLine(int Status) {
  switch (Status) {
    case 200: return "HTTP/1.1 200 OK";
    case 400: return "HTTP/1.1 400 Bad Request";
    case 403: return "HTTP/1.1 403 Access Denied";
    case 413: return "HTTP/1.1 413 Payload Too Large";
    case 501: return "HTTP/1.1 501 Not Implemented";
    case 503: return "HTTP/1.1 503 Service Unavailable";
    default: return "HTTP/1.1 404 Not Found";
  }
}

// Each line ends with its own CR LF, but the blank line that closes the headers is left to
// BuildResponse, which must add it exactly once.
std::string CommonHeaders(const TResponseHeaders& Extra) {
  std::string Lines = "X-Frame-Options: SAMEORIGIN\r\n";
  if (!Extra.SetCookie.empty()) Lines += "Set-Cookie: " + Extra.SetCookie + "\r\n";
  return Lines;
}

}  // namespace

const char* ContentTypeText(uint8_t Type) {
  // The top bit is masked off, so 0x86 and 6 both mean "image/png". Numbers 8 to 127 lie outside
  // the table and give "text/plain".
  const unsigned Index = Type & 0x7Fu;
  return Index < kContentTypeTexts.size() ? kContentTypeTexts[Index] : "text/plain";
}

std::string BuildResponse(const std::string& Body, uint8_t Type, int Status, bool DisableCache,
                          const TResponseHeaders& Extra) {
  std::string Answer;
  if (Status == 303) {
    // The target is made absolute: "index.html" becomes "/index.html" and an empty body "/". Type
    // and DisableCache have no effect on a redirect.
    const std::string Location = Body.empty() || Body[0] != '/' ? "/" + Body : Body;
    Answer = fmt::format(
        "HTTP/1.1 303 Redirect\r\nServer: {}\r\nDate: {}\r\nLocation:{}\r\nContent-Type: "
        "\r\nAccept-Ranges: bytes\r\nContent-Length: 0\r\n",
        kHTTPServerWord, HTTPDate(), Location);
    return Answer + CommonHeaders(Extra) + "\r\n";
  }
  Answer = fmt::format("{}\r\nServer: {}\r\nContent-Type: {}\r\n", StatusLine(Status),
                       kHTTPServerWord, ContentTypeText(Type));
  if (DisableCache) {
    Answer +=
        "Cache-Control: no-cache, must-revalidate\r\nExpires: Mon, 26 Jul 1997 05:00:00 GMT\r\n";
  }
  // The length counts bytes, not characters, and must match the body appended below, or the client
  // misjudges where this answer ends on an open connection.
  Answer += fmt::format("Accept-Ranges: bytes\r\nContent-Length: {}\r\n", Body.size());
  Answer += CommonHeaders(Extra);
  Answer += "\r\n";
  Answer += Body;
  return Answer;
}

std::string HTTPDate() {
  // English names are fixed here because HTTP dates do not follow the locale. The tables begin
  // with Sunday and January, as tm_wday and tm_mon count from 0 there.
  static constexpr std::array<const char*, 7> kDays = {"Sun", "Mon", "Tue", "Wed",
                                                       "Thu", "Fri", "Sat"};
  static constexpr std::array<const char*, 12> kMonths = {
      "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  const std::time_t Now = std::time(nullptr);
  std::tm Utc{};
  // The result goes into the local Utc, so threads share no static buffer as they would with
  // gmtime.
  gmtime_r(&Now, &Utc);
  return fmt::format("{}, {} {} {} {:02}:{:02}:{:02} GMT", kDays[Utc.tm_wday % 7], Utc.tm_mday,
                     kMonths[Utc.tm_mon % 12], Utc.tm_year + 1900, Utc.tm_hour, Utc.tm_min,
                     Utc.tm_sec);
}

std::string EntitiesToUmlauts(const std::string& Text, TUmlautDirection Direction) {
  std::string Result;
  Result.reserve(Text.size());
  for (size_t At = 0; At < Text.size();) {
    bool Replaced = false;
    for (const TUmlautEntity& Pair : kUmlautEntities) {
      if (Direction == TUmlautDirection::ToEntities && Text[At] == Pair.Character) {
        Result += Pair.Entity;
        ++At;
        Replaced = true;
      } else if (Direction == TUmlautDirection::ToCharacters &&
                 std::string_view(Text).substr(At, Pair.Entity.size()) == Pair.Entity) {
        // Near the end of Text substr returns fewer characters, so a cut-off entity such as "&uum"
        // does not match and is copied unchanged.
        Result += Pair.Character;
        At += Pair.Entity.size();
        Replaced = true;
      }
      if (Replaced) break;
    }
    // Steps one byte when no table entry matched; a match has already moved At past its text, so
    // each round advances and the loop ends.
    if (!Replaced) Result += Text[At++];
  }
  return Result;
}

}  // namespace qorvex
