// The builder's Qt dialog for opening a set, as the user meets it: where it starts, what its
// name field and filter box hold, and what a typed name opens.
#include "builder/builder_dialogs.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <string>

#include "support/temp_dir.h"

namespace qorvex {
namespace {

struct OpenedDialog {
  QString nameField;
  QStringList filters;
  std::filesystem::path folder;
};

// Runs OpenSetFile; once its dialog is up, notes what it shows, types Typed into its name field
// and presses Open.
std::filesystem::path OpenTyping(const std::filesystem::path& folder, const QString& typed, OpenedDialog& seen) {
  QTimer::singleShot(0, [&typed, &seen] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
    if (name == nullptr) {
      dialog->reject();
      FAIL() << "no name field";
    }
    seen = {name->text(), dialog->nameFilters(), dialog->directory().absolutePath().toStdString()};
    QTest::keyClicks(name, typed);
    QMetaObject::invokeMethod(dialog, "accept");
    if (dialog->isVisible()) dialog->reject();  // refused: the test sees an empty answer
  });
  TQtBuilderDialogs dialogs;
  return dialogs.OpenSetFile(nullptr, folder);
}

// The name field starts empty with the sets' pattern in the filter box, so a typed name, with or
// without its extension, opens that set (a field holding "*.qtp" made the typed name a search
// for "*.qtpTrip": "File not found").
TEST(OpenSetDialog, StartsInTheFolderWithAnEmptyNameAndTheFilterInItsBox) {
  test::TempDir dir;
  test::WriteFileBytes(dir.path() / "Trip.qtp", "set");
  test::WriteFileBytes(dir.path() / "Trip", "not a set");
  for (const QString& typed : {QString("Trip"), QString("Trip.qtp")}) {
    OpenedDialog seen;
    const std::filesystem::path chosen = OpenTyping(dir.path(), typed, seen);
    EXPECT_EQ(seen.nameField, QString());
    EXPECT_EQ(seen.filters, QStringList{QString::fromLatin1(kOpenSetFilter.data(), kOpenSetFilter.size())});
    EXPECT_TRUE(std::filesystem::equivalent(seen.folder, dir.path()));
    ASSERT_FALSE(chosen.empty()) << typed.toStdString();
    EXPECT_TRUE(std::filesystem::equivalent(chosen, dir.path() / "Trip.qtp")) << chosen;
  }
}

}  // namespace
}  // namespace qorvex
