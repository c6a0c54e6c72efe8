/*
 * Hands out clipboard text through a replaceable source, using SDL while none is installed.
 */
#include "platform/clipboard.h"

#include <SDL.h>

#include <memory>
#include <utility>

#include "platform/text_encoding.h"

namespace qorvex {

namespace {

TClipboardSource& InstalledSource() {
  static TClipboardSource Source;
  return Source;
}

bool SdlClipboardText(std::string& Text) {
  if (SDL_WasInit(SDL_INIT_VIDEO) == 0 || SDL_HasClipboardText() != SDL_TRUE) return false;
  // SDL allocates this text, so it must be released with SDL_free, on the early return too.
  const std::unique_ptr<char, decltype(&SDL_free)> Utf8(SDL_GetClipboardText(), SDL_free);
  // SDL reports a failed read as an empty string.
  if (Utf8 == nullptr || *Utf8 == '\0') return false;
  Text = Utf8ToWindows1252(Utf8.get());
  return true;
}

}  // namespace

bool GetClipboardText(std::string& Text) {
  const TClipboardSource& Source = InstalledSource();
  return Source ? Source(Text) : SdlClipboardText(Text);
}

void SetClipboardSource(TClipboardSource Source) { InstalledSource() = std::move(Source); }

}  // namespace qorvex
