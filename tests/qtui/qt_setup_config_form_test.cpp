// The Qt first-start storage dialog: its choice state, results and texts, shown modally through
// ShowSetupConfigForm.
#include "qtui/qt_setup_config_form.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <functional>

#include "support/qt_application.h"
#include "support/scoped_environment.h"

namespace qorvex {
namespace {

// Sets up the shared application before each test body, because Qt allows no widget without one.
class QtSetupConfigForm : public testing::Test {
 protected:
  void SetUp() override { test::QtTestApplication(); }
  TQtSetupConfigForm form;
};

TEST_F(QtSetupConfigForm, OkIsDisabledUntilAChoiceIsClicked) {
  TQtSetupConfigDialog dialog(form, "/home/user/.local/share/Qorvex Image Viewer/Config");
  EXPECT_EQ(dialog.windowTitle(), "Qorvex Image Viewer");
  EXPECT_FALSE(dialog.MyDocumentsChoice->isChecked());
  EXPECT_FALSE(dialog.ApplicationFolderChoice->isChecked());
  EXPECT_FALSE(dialog.OkButton->isEnabled());
  EXPECT_TRUE(dialog.MyDocumentsText->text().endsWith(" [/home/user/.local/share/Qorvex Image Viewer/Config]"));
  EXPECT_TRUE(dialog.MyDocumentsText->text().startsWith("the program will store the configuration"));
  EXPECT_EQ(dialog.size(), QSize(446, 287));
  dialog.show();
  dialog.OkButton->click();  // disabled: nothing happens
  EXPECT_TRUE(dialog.isVisible());
  // Clicking a choice enables OK, so the button that ignored the click above now closes the
  // dialog.
  dialog.ApplicationFolderChoice->click();
  EXPECT_TRUE(dialog.OkButton->isEnabled());
  QTest::mouseClick(dialog.OkButton, Qt::LeftButton);
  EXPECT_FALSE(dialog.isVisible());
  // The result is read after closing, so the dialog object has to keep it.
  EXPECT_EQ(dialog.Choice(), kFolderChoiceApplicationFolder);
}

TEST_F(QtSetupConfigForm, ASystemPathIsShownAsADiskPath) {
  TQtSetupConfigDialog dialog(form, "\\home\\user\\Caf\xe9\\Config");
  // \xe9 is é in Windows-1252; the label must show the letter itself, and slashes in place of the
  // backslashes.
  EXPECT_TRUE(dialog.MyDocumentsText->text().endsWith(QString::fromUtf8(" [/home/user/Caf\xc3\xa9/Config]")));
}

// Shows the dialog through ShowSetupConfigForm and answers it with act once it is up.
uint8_t ShowAndAnswer(const std::function<void(TQtSetupConfigDialog&)>& act) {
  test::ScopedEnvironment environment;
  // Keeps a folder choice set in the caller's environment out of the test.
  environment.Unset("QORVEX_FOLDER_CHOICE");
  InstallQtSetupConfigForm();
  // ShowSetupConfigForm returns only when the dialog is answered, so the answer is queued first.
  // The timer fires once an event loop runs, which is the dialog's own, and by then the dialog is
  // the active modal widget.
  QTimer::singleShot(0, [act] {
    // The dialog is created behind ShowSetupConfigForm and is reached here only through Qt; the
    // cast gives null if some other widget is modal.
    auto* dialog = dynamic_cast<TQtSetupConfigDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    act(*dialog);
  });
  const uint8_t result = ShowSetupConfigForm("/config");
  // The factory outlives this call, so it is cleared to keep the Qt dialog out of later tests.
  SetSetupConfigFormFactory(nullptr);
  return result;
}

TEST_F(QtSetupConfigForm, OkGivesTheChoiceCancelEscapeAndClosingGive255) {
  EXPECT_EQ(ShowAndAnswer([](TQtSetupConfigDialog& d) {
              d.MyDocumentsChoice->click();
              d.OkButton->click();
            }),
            kFolderChoiceMyDocuments);
  // The second choice replaces the first, so the result is the one clicked last.
  EXPECT_EQ(ShowAndAnswer([](TQtSetupConfigDialog& d) {
              d.MyDocumentsChoice->click();
              d.ApplicationFolderChoice->click();
              d.OkButton->click();
            }),
            kFolderChoiceApplicationFolder);
  // In this case and the two after it a choice is already made, yet leaving without OK must
  // discard it.
  EXPECT_EQ(ShowAndAnswer([](TQtSetupConfigDialog& d) {
              d.MyDocumentsChoice->click();
              d.CancelButton->click();
            }),
            kFolderChoiceCancelled);
  EXPECT_EQ(ShowAndAnswer([](TQtSetupConfigDialog& d) {
              d.ApplicationFolderChoice->click();
              QTest::keyClick(&d, Qt::Key_Escape);
            }),
            kFolderChoiceCancelled);
  EXPECT_EQ(ShowAndAnswer([](TQtSetupConfigDialog& d) {
              d.ApplicationFolderChoice->click();
              d.close();
            }),
            kFolderChoiceCancelled);
}

}  // namespace
}  // namespace qorvex
