#pragma once
// The viewer's modal message boxes, on SDL's message box.
//
// A box is shown only on a usable display: SDL video is running with a driver that has boxes of
// its own. The "offscreen" and "dummy" drivers have none, and SDL would then fall back to an X11
// box that blocks wherever a display happens to be set, so under them (and before SDL video
// starts) nothing is shown and the answer comes at once.
//
// The environment variable QORVEX_MESSAGE_BOX ("yes" or "no") answers every ShowMessageBox
// without showing it and writes the caption and text to standard error, so that tests, CI and
// unattended runs never block. Texts are Windows-1252. Main thread only.
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace qorvex {

enum class TMessageBoxIcon { Error, Warning, Information };
enum class TMessageBoxButtons { Ok, YesNo };
enum class TMessageBoxAnswer { Yes, No, Ok, NotShown };

inline constexpr std::string_view kMessageBoxAnswerVariable = "QORVEX_MESSAGE_BOX";

// Yes or No for a Yes/No box, Ok for an Ok box (also when QORVEX_MESSAGE_BOX answers it);
// NotShown when no box can be shown or the variable holds another value (which is reported).
TMessageBoxAnswer ShowMessageBox(std::string_view Caption, std::string_view Text,
                                 TMessageBoxIcon Icon, TMessageBoxButtons Buttons);

// A button of a box with buttons of the caller's own.
struct TMessageBoxButton {
  int Id = 0;
  std::string Text;
  bool ReturnDefault = false;  // pressed by Enter
  bool EscapeDefault = false;  // pressed by Escape and by closing the box
};

// The Id of the button pressed; nothing when no box can be shown. Answers no variable: callers
// that offer their own choices keep their own.
std::optional<int> ShowButtonBox(std::string_view Caption, std::string_view Text,
                                 TMessageBoxIcon Icon, std::span<const TMessageBoxButton> Buttons);

// Whether SDL video runs with a driver that shows message boxes.
bool MessageBoxDisplayUsable();

}  // namespace qorvex
