/*
 * Shows the storage question in a Qt window and returns the answer. ShowModal runs a dialog that
 * passes radio clicks to the form's Check, and the form's HasChoice decides whether OK is enabled.
 * OK leads to Confirm, which stores the choice and closes the window; when it closes otherwise,
 * the initial cancelled value remains.
 */
#include "qtui/qt_setup_config_form.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QVBoxLayout>

#include "platform/disk_path.h"
#include "platform/text_encoding.h"
#include "qtui/dialog_parts.h"

namespace qorvex {

// The dialog keeps a reference to form, which must therefore outlive it.
TQtSetupConfigDialog::TQtSetupConfigDialog(TSetupConfigForm& form, const std::string& configPath, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint),
      form_(form) {
  setWindowTitle(QtText(kSetupConfigCaption));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 8);

  AddTitleBand(layout, this, kSetupConfigTitle);

  auto* body = new QVBoxLayout();
  body->setContentsMargins(10, 4, 10, 0);
  auto* welcome = new QHBoxLayout();
  auto* icon = new QLabel(this);
  icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(32, 32));
  welcome->addWidget(icon, 0, Qt::AlignTop);
  welcome->addWidget(WrappedLabel(kSetupConfigWelcome, this), 1);
  body->addLayout(welcome);

  // Both radio buttons have this panel as parent, which is what makes Qt treat them as exclusive.
  auto* panel = new QFrame(this);
  panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  auto* choices = new QVBoxLayout(panel);
  MyDocumentsChoice = new QRadioButton(QtText(kSetupConfigMyDocuments), panel);
  choices->addWidget(MyDocumentsChoice);
  // Converted back to Windows-1252 because WrappedLabel expects its text in that encoding.
  const std::string shownPath = Utf8ToWindows1252(DiskPath(configPath).string());
  MyDocumentsText = WrappedLabel(TSetupConfigForm::MyDocumentsText(shownPath), panel);
  choices->addWidget(MyDocumentsText);
  ApplicationFolderChoice = new QRadioButton(QtText(kSetupConfigApplicationFolder), panel);
  choices->addWidget(ApplicationFolderChoice);
  choices->addWidget(WrappedLabel(kSetupConfigApplicationFolderText, panel));
  body->addWidget(panel);

  auto* buttons = new QHBoxLayout();
  buttons->addStretch(1);
  CancelButton = new QPushButton(QtText(kSetupConfigCancel), this);
  OkButton = new QPushButton(QtText(kSetupConfigOk), this);
  OkButton->setDefault(true);
  buttons->addWidget(CancelButton);
  buttons->addWidget(OkButton);
  body->addLayout(buttons);
  layout->addLayout(body);

  // The connections below copy this lambda, which captures only the dialog pointer, so it still
  // works after the constructor returns.
  const auto check = [this](uint8_t choice) {
    form_.Check(choice);
    OkButton->setEnabled(form_.HasChoice());
  };
  QObject::connect(MyDocumentsChoice, &QRadioButton::clicked, this, [check] { check(kFolderChoiceMyDocuments); });
  QObject::connect(ApplicationFolderChoice, &QRadioButton::clicked, this,
                   [check] { check(kFolderChoiceApplicationFolder); });
  QObject::connect(OkButton, &QPushButton::clicked, this, [this] { Confirm(); });
  QObject::connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
  // Sets the state before the first click, from what the form already holds.
  OkButton->setEnabled(form_.HasChoice());
  setFixedSize(446, 287);
}

void TQtSetupConfigDialog::Confirm() {
  const std::optional<uint8_t> choice = form_.Confirm();
  // Without a choice from the form the dialog stays open.
  if (!choice) return;
  choice_ = *choice;
  accept();
}

std::optional<uint8_t> TQtSetupConfigForm::ShowModal(const std::string& configPath) {
  // Widgets need a QApplication; the cast also gives null for a plain QCoreApplication.
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return std::nullopt;
  TQtSetupConfigDialog dialog(*this, configPath);
  // The result of exec is not needed, since Choice already tells a confirmed answer from a
  // cancelled one.
  dialog.exec();
  return dialog.Choice();
}

void InstallQtSetupConfigForm() {
  SetSetupConfigFormFactory([] { return std::make_unique<TQtSetupConfigForm>(); });
}

}  // namespace qorvex
