#pragma once
// Pieces the programs' Qt windows share: Windows-1252 text as Qt's, the white title band over a
// navy line that heads the dialogs, and word-wrapped labels. Texts are Windows-1252.
#include <QString>
#include <string_view>

class QLabel;
class QVBoxLayout;
class QWidget;

namespace qorvex {

QString QtText(std::string_view text);
// Adds the bold title in a white band and the 2-pixel navy line under it to layout.
void AddTitleBand(QVBoxLayout* layout, QWidget* dialog, std::string_view title);
QLabel* WrappedLabel(std::string_view text, QWidget* parent);

}  // namespace qorvex
