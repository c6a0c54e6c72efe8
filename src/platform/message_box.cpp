/*
 * Answers a message box from an environment variable or shows it through SDL. ShowMessageBox asks
 * EnvironmentAnswer first and, if that gives an answer, writes the box to standard error instead.
 * Otherwise it passes a fixed row of buttons, whose ids are TMessageBoxAnswer values, to
 * ShowButtonBox and turns the pressed id back into an answer. ShowButtonBox itself does not look
 * at the variable.
 */
#include "platform/message_box.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/headless_video.h"
#include "platform/text_encoding.h"

namespace qorvex {
namespace {

Uint32 IconFlag(TMessageBoxIcon icon) {
  switch (icon) {
    case TMessageBoxIcon::Error:
      return SDL_MESSAGEBOX_ERROR;
    case TMessageBoxIcon::Warning:
      return SDL_MESSAGEBOX_WARNING;
    case TMessageBoxIcon::Information:
      break;
  }
  return SDL_MESSAGEBOX_INFORMATION;
}

void WriteToStandardError(std::string_view caption, std::string_view text) {
  std::fprintf(stderr, "%s\n%s\n", Windows1252ToUtf8(caption).c_str(),
               Windows1252ToUtf8(text).c_str());
}

// The box's answer as QORVEX_MESSAGE_BOX gives it; nothing when the variable is not set.
std::optional<TMessageBoxAnswer> EnvironmentAnswer(TMessageBoxButtons buttons) {
  const char* value = std::getenv(std::string(kMessageBoxAnswerVariable).c_str());
  if (!value) return std::nullopt;
  const std::string_view answer(value);
  // The match is exact, so "YES" or an empty value is refused. The result is then NotShown rather
  // than nullopt, which keeps ShowMessageBox from opening a box.
  if (answer != "yes" && answer != "no") {
    std::fprintf(stderr, "%s must be yes or no; the message box is not answered\n",
                 std::string(kMessageBoxAnswerVariable).c_str());
    return TMessageBoxAnswer::NotShown;
  }
  // A box with only OK has one possible answer, so "yes" and "no" both give Ok.
  if (buttons == TMessageBoxButtons::Ok) return TMessageBoxAnswer::Ok;
  return answer == "yes" ? TMessageBoxAnswer::Yes : TMessageBoxAnswer::No;
}

}  // namespace

bool MessageBoxDisplayUsable() {
  return SDL_WasInit(SDL_INIT_VIDEO) != 0 && SDL_GetCurrentVideoDriver() && !HeadlessVideoDriver();
}

std::optional<int> ShowButtonBox(std::string_view Caption, std::string_view Text,
                                 TMessageBoxIcon Icon, std::span<const TMessageBoxButton> Buttons) {
  if (!MessageBoxDisplayUsable()) return std::nullopt;
  const std::string caption = Windows1252ToUtf8(Caption);
  const std::string text = Windows1252ToUtf8(Text);
  std::vector<std::string> texts;
  // The button data keeps c_str() pointers into texts. Without the reserve, growth could move the
  // strings and leave earlier pointers dangling.
  texts.reserve(Buttons.size());
  std::vector<SDL_MessageBoxButtonData> buttons;
  for (const TMessageBoxButton& button : Buttons) {
    texts.push_back(Windows1252ToUtf8(button.Text));
    Uint32 flags = 0;
    if (button.ReturnDefault) flags |= SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
    if (button.EscapeDefault) flags |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
    buttons.push_back({flags, button.Id, texts.back().c_str()});
  }
  const SDL_MessageBoxData data = {
      IconFlag(Icon), nullptr, caption.c_str(), text.c_str(), static_cast<int>(buttons.size()),
      buttons.data(), nullptr};
  int pressed = -1;
  if (SDL_ShowMessageBox(&data, &pressed) < 0) return std::nullopt;
  // Closing the box without a button answers the Escape button, as Escape does.
  if (pressed < 0) {
    // A negative id is read as a closed box, so button ids should be zero or above. If no button
    // is marked EscapeDefault, the negative value goes back to the caller.
    for (const TMessageBoxButton& button : Buttons) {
      if (button.EscapeDefault) return button.Id;
    }
  }
  return pressed;
}

TMessageBoxAnswer ShowMessageBox(std::string_view Caption, std::string_view Text,
                                 TMessageBoxIcon Icon, TMessageBoxButtons Buttons) {
  if (const std::optional<TMessageBoxAnswer> answer = EnvironmentAnswer(Buttons)) {
    WriteToStandardError(Caption, Text);
    return *answer;
  }
  constexpr int kYes = static_cast<int>(TMessageBoxAnswer::Yes);
  constexpr int kNo = static_cast<int>(TMessageBoxAnswer::No);
  constexpr int kOk = static_cast<int>(TMessageBoxAnswer::Ok);
  // Return answers Yes and Escape answers No; the single OK button below takes both keys, so
  // closing that box gives Ok.
  const TMessageBoxButton yesNo[] = {{kYes, "Yes", true, false}, {kNo, "No", false, true}};
  const TMessageBoxButton ok[] = {{kOk, "OK", true, true}};
  const std::optional<int> pressed = Buttons == TMessageBoxButtons::YesNo
                                         ? ShowButtonBox(Caption, Text, Icon, yesNo)
                                         : ShowButtonBox(Caption, Text, Icon, ok);
  // Only ids known to be enumerators reach the cast below.
  if (!pressed || (*pressed != kYes && *pressed != kNo && *pressed != kOk)) {
    return TMessageBoxAnswer::NotShown;
  }
  return static_cast<TMessageBoxAnswer>(*pressed);
}

}  // namespace qorvex
