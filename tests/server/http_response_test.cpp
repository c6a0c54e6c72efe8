/*
 * Compares built responses with their exact bytes, since header order and line ends are part of
 * what is expected. The tests go from status lines through cache headers, cookies and redirects to
 * the helpers for content types, dates and umlaut entities.
 */
#include "server/http_response.h"

#include <gtest/gtest.h>

#include <string>

namespace qorvex {
namespace {

TEST(HttpResponse, StatusLinesAndHeaders) {
  struct Case {
    int Status;
    const char* Line;
  };
  // A status without a text of its own, such as 7, is answered as 404.
  const Case kCases[] = {{200, "HTTP/1.1 200 OK"},          {400, "HTTP/1.1 400 Bad Request"},
                         {403, "HTTP/1.1 403 Access Denied"}, {501, "HTTP/1.1 501 Not Implemented"},
                         {503, "HTTP/1.1 503 Service Unavailable"},
                         {413, "HTTP/1.1 413 Payload Too Large"},
                         {404, "HTTP/1.1 404 Not Found"},    {7, "HTTP/1.1 404 Not Found"}};
  for (const Case& Each : kCases) {
    EXPECT_EQ(BuildResponse("abc", rtText, Each.Status, false),
              std::string(Each.Line) +
                  "\r\nServer: TownSquare\r\nContent-Type: text/plain\r\nAccept-Ranges: bytes\r\n"
                  "Content-Length: 3\r\nX-Frame-Options: SAMEORIGIN\r\n\r\nabc")
        << Each.Status;
  }
}

// The fourth argument adds the two cache headers, and each given cookie text becomes a Set-Cookie
// line at the end of the head.
TEST(HttpResponse, CacheHeadersAndCookie) {
  EXPECT_EQ(BuildResponse("", rtHTML, 200, true, {"session=x"}),
            "HTTP/1.1 200 OK\r\nServer: TownSquare\r\nContent-Type: text/html\r\n"
            "Cache-Control: no-cache, must-revalidate\r\nExpires: Mon, 26 Jul 1997 05:00:00 GMT\r\n"
            "Accept-Ranges: bytes\r\nContent-Length: 0\r\nX-Frame-Options: SAMEORIGIN\r\n"
            "Set-Cookie: session=x\r\n\r\n");
}

// For 303 the body argument is the target, not content: a missing leading slash is added, so "x"
// gives /x and "/y" stays. Content-Length is 0 and the type is blank.
TEST(HttpResponse, RedirectHasLocationAndNoBody) {
  for (const auto& [Body, Location] :
       {std::pair<std::string, std::string>{"", "Location:/\r\n"}, {"x", "Location:/x\r\n"},
        {"/y", "Location:/y\r\n"}}) {
    const std::string Answer = BuildResponse(Body, rtHTML, 303, true);
    // The date changes from run to run, so the text is checked only before and after it.
    EXPECT_EQ(Answer.rfind("HTTP/1.1 303 Redirect\r\nServer: TownSquare\r\nDate: ", 0), 0u);
    EXPECT_NE(Answer.find(" GMT\r\n" + Location + "Content-Type: \r\nAccept-Ranges: bytes\r\n"
                                                  "Content-Length: 0\r\n"),
              std::string::npos)
        << Answer;
    EXPECT_EQ(Answer.substr(Answer.size() - 4), "\r\n\r\n");
  }
}

TEST(HttpResponse, ContentTypeTexts) {
  // The top bit is ignored: 0x87 counts as 7 and 0x80 as 0. Numbers past 7 fall back to plain
  // text, 0xFF too, as it leaves 127.
  const std::pair<int, const char*> kCases[] = {
      {0, "text/html"},    {1, "image/gif"},    {2, "image/pjpeg"}, {3, "text/javascript"},
      {4, "text/plain"},   {5, "image/bitmap"}, {6, "image/png"},   {7, "text/css"},
      {0x87, "text/css"},  {0x80, "text/html"}, {8, "text/plain"},  {0xFF, "text/plain"}};
  for (const auto& [Type, Text] : kCases) {
    EXPECT_STREQ(ContentTypeText(static_cast<uint8_t>(Type)), Text) << Type;
  }
}

TEST(HttpResponse, HttpDateIsGmt) {
  const std::string Date = HTTPDate();
  EXPECT_EQ(Date.substr(Date.size() - 4), " GMT");
  EXPECT_EQ(Date[3], ',');
}

// An existing &amp; must survive both ways, and an entity without its semicolon is not converted.
TEST(HttpResponse, UmlautsAndEntitiesBothWays) {
  const std::string Characters = "\xDC\xFC\xC4\xE4\xD6\xF6\xDF x&amp;";
  const std::string Entities = "&Uuml;&uuml;&Auml;&auml;&Ouml;&ouml;&szlig; x&amp;";
  EXPECT_EQ(EntitiesToUmlauts(Characters, TUmlautDirection::ToEntities), Entities);
  EXPECT_EQ(EntitiesToUmlauts(Entities, TUmlautDirection::ToCharacters), Characters);
  EXPECT_EQ(EntitiesToUmlauts("&uuml", TUmlautDirection::ToCharacters), "&uuml");
}

}  // namespace
}  // namespace qorvex
