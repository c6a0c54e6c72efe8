#pragma once
// The page frame of the web administration: every HTML page is PageHead + BodyStart + content +
// PageEnd, and the shared pieces inside (box, tab pane, error box) come from here. Every
// attribute value written is in double quotes and escaped; texts from outside (page names) are
// escaped with HtmlEscape. Forms carry the session's form token in the hidden field "csrf".
#include <string>
#include <vector>

namespace qorvex {

inline constexpr const char* kFormTokenField = "csrf";

// Paths get "../" for each "/" of PageName, here and in BodyStart.
std::string PageHead(const std::string& PageName);
// WithPicture: the index, login and error pages (centred 785 wide, the title picture, reloaded
// as the top window inside a frame); else an inner page 100% wide. Paths get "../" for each "/"
// of PageName. LoggedIn enables the tab style sheet.
std::string BodyStart(const std::string& PageName, bool WithPicture, bool LoggedIn);
// LoggedIn sets the tabs up.
std::string PageEnd(bool LoggedIn);

// A table of Width with the header row (title cell 80 wide, Caption in white CaptionWidth wide),
// the content row (left cell 80 wide and Height high) and, when Buttons is not empty, a button
// row spanning the columns. Title, Caption and Content are markup.
std::string Box(const std::string& Title, const std::string& Caption, int Width, int CaptionWidth,
                int Height, const std::string& Content, const std::string& Buttons = "");

struct TTabPage {
  std::string Id;
  std::string Caption;
  std::string Content;
};
// A tab pane Id (made a WebFXTabPane as tp1) with its pages.
std::string TabPane(const std::string& Id, const std::vector<TTabPage>& Pages);

// The hidden form-token field.
std::string FormTokenInput(const std::string& FormToken);

// The "Error 404" box naming PageName.
std::string ErrorBox(const std::string& PageName);
// Head, body start with picture and the error box (the page end comes from the handler).
std::string ErrorPage(const std::string& PageName, bool LoggedIn);
// An inner page (in a frame of the index) holding the error box.
std::string InnerErrorPage(const std::string& PageName, bool LoggedIn);
// The seven tabs: six inline frames and the logout form.
std::string IndexPage(const std::string& PageName, const std::string& FormToken);
// The login form, with Message in #FF4F4F above it when not empty.
std::string LoginPage(const std::string& PageName, const std::string& Message,
                      const std::string& FormToken);

}  // namespace qorvex
