// The compiler's token routines: Advance, Peek and Expect with their messages.
#include <gtest/gtest.h>

#include "script/parser.h"

namespace qorvex {
namespace {

// Feeds source text to a parser and collects what it reports, so that a test can check tokens and
// messages together.
class ParserTokens : public testing::Test {
 protected:
  void Start(const std::string& source) {
    // Keeps kind, text and line; the other string and the last number are ignored. The handler is
    // set before the source, so nothing reported from then on is missed.
    parser.OnMessage = [this](TQorScript_Parser&, int kind, const std::string& text, const std::string&,
                              std::int32_t line, std::int32_t) { messages.push_back({kind, text, line}); };
    parser.SetSource(source);
  }

  struct Message {
    int kind;
    std::string text;
    std::int32_t line;
    // Lets a test compare a whole list of messages, order included, in one EXPECT_EQ.
    bool operator==(const Message&) const = default;
  };

  TQorScript_Parser parser;
  std::vector<Message> messages;
};

// Peek reads ahead and then winds the reader back, except for Text, which stays at the token
// peeked. Code that needs the current token's text must take it before calling Peek.
TEST_F(ParserTokens, PeekRestoresPositionLineAndKindButNotText) {
  Start("alpha\r\rbeta gamma");
  parser.Advance();
  const std::int32_t position = parser.Reader.Position;
  EXPECT_EQ(parser.Peek(), scsIdentifier);
  EXPECT_EQ(parser.Reader.Position, position);
  EXPECT_EQ(parser.Reader.Line, 1);
  EXPECT_EQ(parser.Reader.Kind, scsIdentifier);
  EXPECT_EQ(parser.Reader.Text, "beta");
  parser.Advance();
  EXPECT_EQ(parser.Reader.Text, "beta");
  EXPECT_EQ(parser.Reader.Line, 3);
}

// Looking past the last token gives scsNone, while the current kind stays the semicolon.
TEST_F(ParserTokens, PeekAtTheEndGivesNone) {
  Start("x;");
  parser.Advance();
  parser.Advance();
  EXPECT_EQ(parser.Peek(), scsNone);
  EXPECT_EQ(parser.Reader.Kind, scsSemiColon);
}

TEST_F(ParserTokens, AdvanceReportsTheEndAndErrorTokens) {
  Start("a\r{$HINTS maybe}\r");
  parser.Advance();
  parser.Advance();
  parser.Advance();
  EXPECT_EQ(messages, (std::vector<Message>{
                          {mkError, "Declaration option invalid. Must be ON or OFF but found maybe instead", 2},
                          {mkError, "Unexpected end of file", 3}}));
  EXPECT_TRUE(parser.HasErrors);
}

// Expect does not move on, so several calls can test the same token. A match adds no message,
// which leaves five messages for the five failed calls.
TEST_F(ParserTokens, ExpectListsKindsInAscendingOrderAndShowsTheFoundKind) {
  Start("name ; 12 'text' := ");
  parser.Advance();
  EXPECT_TRUE(parser.Expect({scsIdentifier}));
  EXPECT_FALSE(parser.Expect({scsBegin}));
  // Passed in another order than the message shows: the list follows the order of the kinds, not
  // that of the call.
  EXPECT_FALSE(parser.Expect({scsSemiColon, scsComma, scsOpenBracket}));
  parser.Advance();
  EXPECT_FALSE(parser.Expect({scsDot}));
  parser.Advance();
  EXPECT_FALSE(parser.Expect({scsStringValue}));
  parser.Advance();
  parser.Advance();
  EXPECT_FALSE(parser.Expect({scsEqual}));
  // ASSERT rather than EXPECT, because the lines below index the vector.
  ASSERT_EQ(messages.size(), 5u);
  EXPECT_EQ(messages[0].text, "\"begin\" expected, but found scsIdentifier instead");
  EXPECT_EQ(messages[1].text, "\"(\", \",\", \";\" expected, but found scsIdentifier instead");
  EXPECT_EQ(messages[2].text, "\".\" expected, but found ; instead");
  EXPECT_EQ(messages[3].text, "scsStringValue expected, but found scsIntegerValue instead");
  EXPECT_EQ(messages[4].text, "\"=\" expected, but found := instead");
}

}  // namespace
}  // namespace qorvex
