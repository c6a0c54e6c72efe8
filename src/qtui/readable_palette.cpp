#include "qtui/readable_palette.h"

#include <QApplication>
#include <QComboBox>
#include <QStyledItemDelegate>
#include <QWidget>
#include <utility>

namespace qorvex {
namespace {

// From A toward B by Part (0 to 1).
QColor Blend(const QColor& A, const QColor& B, double Part) {
  const auto Mix = [Part](int X, int Y) { return static_cast<int>(X + (Y - X) * Part + 0.5); };
  return QColor(Mix(A.red(), B.red()), Mix(A.green(), B.green()), Mix(A.blue(), B.blue()));
}

}  // namespace

TReadableColours DarkReadableColours(QColor Text) {
  return {Text, QColor(16, 20, 28), Qt::black};
}

TReadableColours LightReadableColours() {
  return {Qt::black, Qt::white, QColor(240, 240, 240)};
}

QPalette ReadablePalette(const TReadableColours& Colours) {
  const QColor& Text = Colours.Text;
  const QColor& Back = Colours.Background;
  const QColor Button = Blend(Back, Text, 0.15);
  // Disabled texts stay legible, a third of the way to the background.
  const QColor Faded = Blend(Back, Text, 0.65);
  QPalette Palette;
  for (const QPalette::ColorGroup Group :
       {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
    const bool Disabled = Group == QPalette::Disabled;
    const QColor& Shown = Disabled ? Faded : Text;
    const std::pair<QPalette::ColorRole, QColor> Roles[] = {
        {QPalette::Window, Back},
        {QPalette::WindowText, Shown},
        {QPalette::Base, Colours.Base},
        {QPalette::AlternateBase, Blend(Colours.Base, Text, 0.08)},
        {QPalette::Text, Shown},
        {QPalette::PlaceholderText, Faded},
        {QPalette::Button, Button},
        {QPalette::ButtonText, Shown},
        {QPalette::BrightText, Text},
        {QPalette::Light, Blend(Button, Text, 0.4)},
        {QPalette::Midlight, Blend(Button, Text, 0.2)},
        {QPalette::Mid, Blend(Back, Text, 0.3)},
        {QPalette::Dark, Blend(Back, Text, 0.25)},
        {QPalette::Shadow, Blend(Back, Qt::black, 0.5)},
        {QPalette::Highlight, Disabled ? Faded : Text},
        {QPalette::HighlightedText, Colours.Base},
        {QPalette::Link, Shown},
        {QPalette::LinkVisited, Shown},
        {QPalette::ToolTipBase, Colours.Base},
        {QPalette::ToolTipText, Text},
    };
    for (const auto& [Role, Colour] : Roles) Palette.setColor(Group, Role, Colour);
  }
  return Palette;
}

void UseReadablePalette(QWidget& Window, const TReadableColours& Colours) {
  const QPalette Palette = ReadablePalette(Colours);
  Window.setPalette(Palette);
  for (QWidget* Child : Window.findChildren<QWidget*>()) {
    if (Child->isWindow()) Child->setPalette(Palette);
  }
  // A drop-down list's own delegate draws its entries as menu items in the application's menu
  // palette, which no window palette reaches: a plain one draws them in the list's palette.
  for (QComboBox* Box : Window.findChildren<QComboBox*>()) {
    Box->setItemDelegate(new QStyledItemDelegate(Box));
  }
}

void UseReadableApplicationPalette() {
  const QPalette Palette = ReadablePalette(LightReadableColours());
  QApplication::setPalette(Palette);
  // A platform theme gives some classes palettes of their own, which the application's does not
  // replace.
  for (const char* ClassName :
       {"QAbstractButton", "QAbstractItemView", "QCheckBox", "QComboBox", "QComboMenuItem",
        "QGroupBox", "QHeaderView", "QLabel", "QLineEdit", "QMenu", "QMenuBar", "QMessageBoxLabel",
        "QPlainTextEdit", "QRadioButton", "QTabBar", "QTextControl", "QTextEdit", "QToolButton"}) {
    QApplication::setPalette(Palette, ClassName);
  }
}

}  // namespace qorvex
