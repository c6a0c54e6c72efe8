#pragma once
// The first-start storage question as a Qt dialog, for the programs with Qt windows (server,
// gallery builder). TQtSetupConfigDialog is the window with the layout and texts of
// TSetupConfigForm; TQtSetupConfigForm shows it modally for ShowSetupConfigForm.
// InstallQtSetupConfigForm makes it the dialog the program shows.
#include <QDialog>
#include <optional>
#include <string>

#include "platform/setup_config_form.h"

class QLabel;
class QPushButton;
class QRadioButton;

namespace qorvex {

class TQtSetupConfigDialog : public QDialog {
 public:
  // configPath in the system's path form; shown as a disk path.
  TQtSetupConfigDialog(TSetupConfigForm& form, const std::string& configPath, QWidget* parent = nullptr);

  // kFolderChoice* after the dialog closed: the confirmed choice, else cancelled.
  uint8_t Choice() const { return choice_; }

  QRadioButton* MyDocumentsChoice;
  QRadioButton* ApplicationFolderChoice;
  QLabel* MyDocumentsText;
  QPushButton* OkButton;
  QPushButton* CancelButton;

 private:
  void Confirm();

  TSetupConfigForm& form_;
  uint8_t choice_ = kFolderChoiceCancelled;
};

class TQtSetupConfigForm : public TSetupConfigForm {
 public:
  // Nothing when no Qt application runs.
  std::optional<uint8_t> ShowModal(const std::string& configPath) override;
};

void InstallQtSetupConfigForm();

}  // namespace qorvex
