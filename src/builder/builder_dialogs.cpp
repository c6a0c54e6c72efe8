/*
 * Answers the builder's questions with modal Qt dialogs and turns the results into plain C++
 * values. A cancelled dialog comes back as an empty path, an empty list, no value or
 * TSaveAnswer::Cancel, so callers need no Qt result codes. Paths and texts are converted on the
 * way in and out.
 */
#include "builder/builder_dialogs.h"

#include <QFileDialog>
#include <QImageReader>
#include <QInputDialog>
#include <QMessageBox>

#include "platform/text_encoding.h"
#include "qtui/dialog_parts.h"

namespace qorvex {

namespace {

// QString::fromStdString decodes UTF-8, so both helpers rely on narrow path strings being UTF-8.
QString PathText(const std::filesystem::path& path) { return QString::fromStdString(path.string()); }
std::filesystem::path PathOf(const QString& text) { return std::filesystem::path(text.toStdString()); }

// "Pictures (*.bmp *.jpg ...)" from the formats the installed readers offer.
QString PictureFilter() {
  QStringList patterns;
  for (const QByteArray& format : QImageReader::supportedImageFormats()) patterns << "*." + QString::fromLatin1(format);
  return "Pictures (" + patterns.join(' ') + ");;All files (*)";
}

}  // namespace

TSaveAnswer TQtBuilderDialogs::AskSaveChanges(QWidget* owner) {
  const QMessageBox::StandardButton answer =
      QMessageBox::question(owner, QtText(kSaveQuestionCaption), QtText(kSaveQuestionText),
                            QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes);
  if (answer == QMessageBox::Yes) return TSaveAnswer::Yes;
  if (answer == QMessageBox::No) return TSaveAnswer::No;
  // Escape or closing the box also ends here, so leaving the question unanswered does not discard
  // changes.
  return TSaveAnswer::Cancel;
}

std::unique_ptr<QFileDialog> MakeOpenSetDialog(QWidget* owner, const std::filesystem::path& folder) {
  auto dialog = std::make_unique<QFileDialog>(owner, QString(), PathText(folder), QtText(kOpenSetFilter));
  dialog->setFileMode(QFileDialog::ExistingFile);
  dialog->setAcceptMode(QFileDialog::AcceptOpen);
  // The + 1 skips the dot, giving "qtp".
  dialog->setDefaultSuffix(QString::fromLatin1(kSetExtension + 1));
  return dialog;
}

std::filesystem::path TQtBuilderDialogs::OpenSetFile(QWidget* owner, const std::filesystem::path& folder) {
  // Although owner is the Qt parent, the unique_ptr deletes the dialog on return, so dialogs do
  // not pile up under the window.
  const std::unique_ptr<QFileDialog> dialog = MakeOpenSetDialog(owner, folder);
  if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty()) return {};
  return PathOf(dialog->selectedFiles().constFirst());
}

std::filesystem::path TQtBuilderDialogs::SaveSetFile(QWidget* owner, const std::filesystem::path& folder,
                                                     const std::filesystem::path& proposed) {
  // Cancelling gives a null string, which becomes an empty path.
  return PathOf(QFileDialog::getSaveFileName(owner, QString(), PathText(folder / proposed), QtText(kSaveSetFilter)));
}

std::vector<std::filesystem::path> TQtBuilderDialogs::OpenPictureFiles(QWidget* owner,
                                                                       const std::filesystem::path& folder) {
  std::vector<std::filesystem::path> files;
  for (const QString& file : QFileDialog::getOpenFileNames(owner, QString(), PathText(folder), PictureFilter())) {
    files.push_back(PathOf(file));
  }
  return files;
}

std::optional<std::string> TQtBuilderDialogs::AskSetName(QWidget* owner, const std::string& current) {
  bool ok = false;
  const QString name =
      QInputDialog::getText(owner, QtText(kRenameCaption), QtText(kRenamePrompt), QLineEdit::Normal, QtText(current), &ok);
  // Kept apart from an empty name, which the user may confirm with OK.
  if (!ok) return std::nullopt;
  // Qt hands the text over as UTF-8, while set names are held in Windows-1252.
  return Utf8ToWindows1252(name.toStdString());
}

void TQtBuilderDialogs::ShowError(QWidget* owner, const std::string& text) {
  QMessageBox::critical(owner, QCoreApplication::applicationName(), QtText(text));
}

}  // namespace qorvex
