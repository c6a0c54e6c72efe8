#pragma once
// The text on the system clipboard, for pasting into edit fields.
//
// SDL's clipboard speaks UTF-8; the text is handed out as Windows-1252 bytes, "?" for characters
// 1252 lacks. Tests replace the source. Main thread only.
#include <functional>
#include <string>

namespace qorvex {

// Fills Text with the clipboard's text; false when there is none.
using TClipboardSource = std::function<bool(std::string& Text)>;

// The clipboard's text through the installed source (SDL's clipboard unless replaced); false
// when SDL video is not running or the clipboard holds no text.
bool GetClipboardText(std::string& Text);

// Installs Source in place of SDL's clipboard; an empty source restores SDL's.
void SetClipboardSource(TClipboardSource Source);

}  // namespace qorvex
