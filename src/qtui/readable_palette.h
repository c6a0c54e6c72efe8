#pragma once
// Palettes that keep Qt's controls readable whatever the desktop provides. Without a platform
// theme (Xvfb without a window manager, many server desktops) or with a dark one, Qt's controls
// take colours that the windows' own colours do not match: drop-down lists drew black text on
// black, a field in the label colour sat on a white base and looked disabled. These palettes set
// every role of every colour group from three colours, so no role is left to the theme.
//
// A palette does not reach windows of their own: UseReadablePalette sets it on the menus and
// popups a window holds; the application palette covers dialogs (message boxes, the first-start
// dialog).
#include <QColor>
#include <QPalette>

class QWidget;

namespace qorvex {

struct TReadableColours {
  QColor Text;        // of fields, lists, buttons and window texts
  QColor Base;        // behind the text of fields and lists
  QColor Background;  // of windows; buttons are drawn a little toward Text from it
};

// Dark: the label colour of the server window on black (its fields in that colour, the port's
// grey while hosting, stay readable). Light: black on white, for the builder and the dialogs.
TReadableColours DarkReadableColours(QColor Text);
TReadableColours LightReadableColours();

QPalette ReadablePalette(const TReadableColours& Colours);
// The palette on Window and on the windows among its children (menus, popups), and a plain item
// delegate for its drop-down lists (their own draws the open list in the application's menu
// palette, which no window palette reaches): call it once they are made.
void UseReadablePalette(QWidget& Window, const TReadableColours& Colours);
// The application's palette: light.
void UseReadableApplicationPalette();

}  // namespace qorvex
