#pragma once
// The answers of the web administration's HTTP server: the body types, the status lines and the
// header block every answer carries. Answers are built whole in memory (nothing streams); bodies
// are 8-bit Windows-1252 text or file bytes.
#include <cstdint>
#include <string>

namespace qorvex {

// The server word: the "Server: " header and the start of every error body.
inline constexpr const char* kHTTPServerWord = "TownSquare";

enum TResponseType : uint8_t {
  rtHTML = 0,
  rtGifImage = 1,
  rtJpegImage = 2,
  rtJScript = 3,
  rtText = 4,
  rtBitmap = 5,
  rtPNG = 6,
  rtCSS = 7,
};

// The MIME text of Type with its highest bit cleared; any other value gives "text/plain".
const char* ContentTypeText(uint8_t Type);

// Extra header lines (each ending CR LF) put after the fixed ones: the session cookie.
struct TResponseHeaders {
  std::string SetCookie;  // the cookie's value, without "Set-Cookie: "; empty: none
};

// The whole answer: status line, headers, empty line, body. Statuses 200, 400, 403, 413, 501 and
// 503 have their lines, every other one "404 Not Found"; 303 is a redirect to Body as path.
// Every answer carries "X-Frame-Options: SAMEORIGIN".
std::string BuildResponse(const std::string& Body, uint8_t Type, int Status, bool DisableCache,
                          const TResponseHeaders& Extra = {});

// The current time in UTC as "Sun, 6 Nov 1994 08:49:37 GMT" (always GMT: a local time in a
// "Date:" line is invalid HTTP).
std::string HTTPDate();

enum class TUmlautDirection { ToEntities, ToCharacters };
// Ü ü Ä ä Ö ö ß (Windows-1252) and their HTML entities "&Uuml;" ... "&szlig;", one way or back.
std::string EntitiesToUmlauts(const std::string& Text, TUmlautDirection Direction);

}  // namespace qorvex
