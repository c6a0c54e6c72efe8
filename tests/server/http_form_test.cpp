/*
 * Checks how form data is split into fields, decoded and escaped for HTML. A field lookup matches
 * a whole name, takes the first pair and decodes its value once, so the table mixes near misses
 * with odd encodings. A missing field and an empty one both give an empty text.
 */
#include "server/http_form.h"

#include <gtest/gtest.h>

#include <string>

namespace qorvex {
namespace {

TEST(HttpForm, GetFormFieldTakesWholeNames) {
  struct Case {
    const char* Data;
    const char* Name;
    const char* Value;
  };
  const Case kCases[] = {
      {"a=1&b=2", "b", "2"},
      {"a=1&b=2", "c", ""},                                  // missing
      {"servername=my+news&news=hi", "news", "hi"},          // name inside another value
      {"PerMonth=3&Month=5", "Month", "5"},                  // name ending a longer name
      {"PerMonth=3", "Month", ""},
      {"password2=x&username=admin", "password", ""},
      {"a=&b=2", "a", ""},                                   // empty value
      {"a&b=2", "a", ""},
      {"dynamicImage.jpg?PerDay&Month=4&Year=2026", "Month", "4"},  // a page name's query
      {"x=%2520", "x", "%20"},                               // decoded once
      {"x=%zz%4", "x", "%zz%4"},                             // not hex: kept
      {"x=a%2Bb+c", "x", "a+b c"},
      {"x=%FCber&y=%26uuml%3B", "y", "\xFC"},
      {"a=1&a=2", "a", "1"},                                 // the first pair
  };
  for (const Case& Each : kCases) {
    EXPECT_EQ(GetFormField(Each.Data, Each.Name), Each.Value) << Each.Data << " / " << Each.Name;
  }
}

// Without the second argument a CR LF pair becomes a br tag; with true both forms end as CR LF.
// GetFormField follows the first way.
TEST(HttpForm, DecodeLineBreaksBothWays) {
  EXPECT_EQ(DecodeFormValue("a%0D%0Ab"), "a<br>b");
  EXPECT_EQ(DecodeFormValue("a<br>b", true), "a\r\nb");
  EXPECT_EQ(DecodeFormValue("a%0D%0Ab", true), "a\r\nb");
  EXPECT_EQ(GetFormField("t=1%0D%0A2", "t"), "1<br>2");
}

// The apostrophe and bytes above 0x7F pass through unchanged.
TEST(HttpForm, HtmlEscapeFourCharacters) {
  EXPECT_EQ(HtmlEscape("<a href=\"x\">&'</a>"),
            "&lt;a href=&quot;x&quot;&gt;&amp;'&lt;/a&gt;");
  EXPECT_EQ(HtmlEscape("\xFC plain"), "\xFC plain");
}

}  // namespace
}  // namespace qorvex
