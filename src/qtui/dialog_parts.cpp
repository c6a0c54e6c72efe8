/*
 * Builds the widgets that dialogs share, passing each text through QtText, which converts it by
 * way of UTF-8.
 */
#include "qtui/dialog_parts.h"

#include <QFrame>
#include <QLabel>
#include <QVBoxLayout>

#include "platform/text_encoding.h"

namespace qorvex {

QString QtText(std::string_view text) { return QString::fromStdString(Windows1252ToUtf8(text)); }

void AddTitleBand(QVBoxLayout* layout, QWidget* dialog, std::string_view title) {
  auto* band = new QLabel(QtText(title), dialog);
  // Starting from the label's own font changes the weight alone and keeps its family and size.
  QFont bold = band->font();
  bold.setBold(true);
  band->setFont(bold);
  band->setStyleSheet("background: white; color: black; padding: 8px 0px;");
  layout->addWidget(band);
  auto* line = new QFrame(dialog);
  line->setFixedHeight(2);
  line->setStyleSheet("background: navy;");
  layout->addWidget(line);
}

QLabel* WrappedLabel(std::string_view text, QWidget* parent) {
  auto* label = new QLabel(QtText(text), parent);
  label->setWordWrap(true);
  return label;
}

}  // namespace qorvex
