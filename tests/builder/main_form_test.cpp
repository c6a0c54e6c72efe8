// The builder window: start and end, the commands with their questions (answered by a scripted
// dialog provider), saving, failed saves and the menu enabling rules.
#include "builder/main_form.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <regex>

#include "builder/quality_form.h"
#include "builder/working_file.h"
#include "builder_window_fixture.h"
#include "core/folders.h"
#include "qt_application.h"
#include "support/damaged_files.h"
#include "support/temp_dir.h"

namespace qorvex {
namespace {

using test::BuilderWindow;
using test::TempDir;

// Drives the builder window through the commands a user would give, with the answers to its
// dialogs queued beforehand. A test fills the queues, runs a command, and then checks the strip's
// state, what the dialogs recorded, and the files on disk. The tests follow a set from its
// temporary working file, through the first save that moves it to a file of the user's choice, to
// later saves that compact that file in place. The working file name is tested apart from the
// window.
TEST_F(BuilderWindow, StartsWithAnEmptyUnnamedSetInItsWorkingFileWhichGoesWithTheWindow) {
  EXPECT_EQ(window->windowTitle(), "Qorvex Picture Packer");
  EXPECT_EQ(QCoreApplication::applicationName(), "Qorvex Picture Packer");
  EXPECT_EQ(window->minimumSize(), QSize(540, 400));
  const std::filesystem::path folder = home.path() / "Pictures" / "My Picture Sets";
  // Appending an empty name adds a trailing separator, and paths with and without one compare
  // unequal. The parent path of the working file has none.
  EXPECT_EQ(window->PictureSetFolder(), folder / "");
  // A copy of the path, because it is needed again after the window is destroyed.
  const std::filesystem::path working = window->WorkingFile();
  EXPECT_EQ(working.parent_path(), folder);
  EXPECT_TRUE(std::regex_match(working.filename().string(), std::regex("tmp[0-9A-F]{16}\\.dat")));
  EXPECT_TRUE(std::filesystem::exists(working));
  EXPECT_EQ(strip->SetName, "unnamed");
  EXPECT_EQ(strip->Package.FileName, working.string());
  EXPECT_FALSE(strip->Modified);
  EXPECT_FALSE(strip->Saved);
  EXPECT_EQ(window->ResizeMode, 0);
  EXPECT_EQ(window->ResizeFilter, 5);
  // The storage choice was settled and stored.
  EXPECT_EQ(ReadFolderConfig(), 0);
  window.reset();
  EXPECT_FALSE(std::filesystem::exists(working));
}

TEST(WorkingFileName, DaysAndMillisecondsInHexAndTheNextFreeNameWhenTaken) {
  TempDir dir;
  // 2 March 2008 14:05:09.042 is day 39509, millisecond 50709042 of the day.
  const double now = 39509 + 50709042.0 / 86400000.0;
  // The name is two groups of eight hex digits: day 39509 is 00009A55 and millisecond 50709042 is
  // 0305C232.
  EXPECT_EQ(WorkingFileName(dir.path(), now), dir.path() / "tmp00009A550305C232.dat");
  const std::filesystem::path first = CreateWorkingFile(dir.path() / "new", now);
  EXPECT_EQ(first, dir.path() / "new" / "tmp00009A550305C232.dat");
  test::WriteFileBytes(first, "another builder's set");
  // The same moment gives a taken name, so the number is counted up by one, from C232 to C233, and
  // the existing file is left alone.
  const std::filesystem::path second = CreateWorkingFile(dir.path() / "new", now);
  EXPECT_EQ(second, dir.path() / "new" / "tmp00009A550305C233.dat");
  EXPECT_EQ(test::ReadFileBytes(first), "another builder's set");
}

TEST_F(BuilderWindow, SavingANewUnnamedSetNamesItForTheFileAndTheViewerReadsIt) {
  AddPictures(2);
  ASSERT_EQ(strip->Pictures.Count(), 2);
  strip->Previews.Select(1);
  strip->StartEditing();
  strip->CommentEditor()->setText("The second one");
  // With false the typed text is kept, as the viewer's list at the end confirms.
  strip->FinishEditing(false);
  EXPECT_TRUE(strip->Modified);
  // The wrong extension is deliberate: it is replaced, so the set ends up in Holiday.qtp.
  const std::filesystem::path target = home.path() / "Holiday.set";
  dialogs->saveFiles.push_back(target);
  ASSERT_TRUE(window->SaveSet());
  ASSERT_EQ(dialogs->saveFolders.size(), 1u);
  EXPECT_EQ(dialogs->saveFolders[0], window->PictureSetFolder());
  const std::filesystem::path saved = home.path() / "Holiday.qtp";
  EXPECT_EQ(strip->Package.FileName, saved.string());
  // The set still had its default name, so saving took the file's name without the extension.
  EXPECT_EQ(strip->SetName, "Holiday");
  EXPECT_TRUE(strip->Saved);
  EXPECT_FALSE(strip->Modified);
  EXPECT_TRUE(dialogs->errors.empty());

  // Edits now go into the saved file; the working file stays until the window goes.
  const std::filesystem::path working = window->WorkingFile();
  EXPECT_TRUE(std::filesystem::exists(working));
  window.reset();
  EXPECT_FALSE(std::filesystem::exists(working));

  TLevel_GalleryTexturePoolEntry viewer;
  ASSERT_TRUE(viewer.OpenFile(saved.string()));
  EXPECT_EQ(viewer.PoolName, "Holiday");
  EXPECT_EQ(viewer.TextureNames, (std::vector<std::string>{"Image1", "Image2"}));
  EXPECT_EQ(viewer.Descriptions, (std::vector<std::string>{"Image1=", "Image2=The second one"}));
  EXPECT_EQ(viewer.GetImageDimension("Image1"), (TPoint{40, 30}));
  EXPECT_EQ(viewer.GetImageDimension("Image2"), (TPoint{41, 30}));
}

TEST_F(BuilderWindow, TheAddDialogStartsInThePicturesFolderAndTheSaveDialogProposesTheSetsName) {
  AddPictures(1);
  ASSERT_EQ(dialogs->pictureFolders.size(), 1u);
  EXPECT_EQ(dialogs->pictureFolders[0], home.path() / "Pictures");
  // Nothing is queued in saveFiles, which the scripted dialog treats as a cancel, but it still
  // records the name it was offered.
  window->SaveSet();  // cancelled
  ASSERT_EQ(dialogs->proposedNames.size(), 1u);
  EXPECT_EQ(dialogs->proposedNames[0], std::filesystem::path("unnamed.qtp"));
  // The set's name holds é as the single byte E9, while the proposed file name must hold the
  // Unicode character. The slash would split the name into folder and file, so it becomes an
  // underscore.
  dialogs->setNames.push_back(std::string("Rome/Paris \xE9t\xE9"));
  window->RenameSet();
  window->SaveSet();
  ASSERT_EQ(dialogs->proposedNames.size(), 2u);
  EXPECT_EQ(dialogs->proposedNames[1], std::filesystem::path("Rome_Paris \u00E9t\u00E9.qtp"));
}

// Copies of a saved set as a user ends up with them: each open says what could not be read,
// naming the file; a set that opens at all is read-only, so nothing is added and no save
// writes it (the file stays as it was); the sound set opens as before.
TEST_F(BuilderWindow, ADamagedSetIsReportedAndNeverSavedWithFewerPictures) {
  AddPictures(4);
  const std::filesystem::path sound = home.path() / "Four.qtp";
  dialogs->saveFiles.push_back(sound);
  ASSERT_TRUE(window->SaveSet());
  const std::vector<std::string> names = strip->Package.TextureNames;
  ASSERT_EQ(names.size(), 4u);
  const std::string last = "textures\\" + names.back() + "\\DATA";
  const std::string second = "textures\\" + names[1] + "\\DATA";
  // The damage is aimed at the data of the last and of the second picture, which is why both paths
  // are passed along with the bytes of the sound file.
  for (const test::DamagedCopy& copy : test::DamagedCopies(test::ReadFileBytes(sound), last, second)) {
    SCOPED_TRACE(copy.name);
    const std::filesystem::path file = home.path() / (copy.name + ".qtp");
    test::WriteFileBytes(file, copy.bytes);
    // Emptied for each copy, so that the count of one below belongs to this open alone.
    dialogs->errors.clear();
    dialogs->openFiles.push_back(file);
    window->OpenSet();
    ASSERT_EQ(dialogs->errors.size(), 1u);
    const std::string& error = dialogs->errors[0];
    EXPECT_NE(error.find("\"" + file.string() + "\""), std::string::npos) << error;
    // These two copies have nothing recognisable as a package, so no set opens at all. The others
    // open with what can still be read.
    const bool noPackage = copy.name == "random" || copy.name == "empty";
    EXPECT_EQ(strip->Package.IsOpen, !noPackage);
    if (noPackage) {
      EXPECT_NE(error.find("could not be opened: it is not a package"), std::string::npos) << error;
    } else {
      EXPECT_NE(error.find("is damaged and is opened read-only"), std::string::npos) << error;
      EXPECT_TRUE(strip->Package.ReadOnly);
      // The state of the actions is brought up to date by this call, so it has to come before the
      // checks.
      window->UpdateMenus();
      EXPECT_FALSE(window->SaveAction->isEnabled());
      EXPECT_FALSE(window->AddPicturesAction->isEnabled());
      EXPECT_FALSE(window->RemovePictureAction->isEnabled());
    }
    if (copy.name == "corruptCompressed") {
      // Damage inside one picture's data is pinned to that picture, which the message must name.
      EXPECT_EQ(strip->UnreadablePictures, std::vector<std::string>{names[1]});
      EXPECT_NE(error.find("these pictures could not be read: \"" + names[1] + "\""), std::string::npos) << error;
    }
    // The count before the attempts, since a damaged set may show fewer than four pictures.
    // Adding, removing and saving must all leave it and the file's bytes as they are.
    const int shown = strip->Pictures.Count();
    AddPictures(1);
    window->RemovePicture();
    EXPECT_EQ(strip->Pictures.Count(), shown);
    EXPECT_FALSE(window->SaveSet());
    EXPECT_EQ(test::ReadFileBytes(file), copy.bytes);
  }
  dialogs->errors.clear();
  dialogs->openFiles.push_back(sound);
  window->OpenSet();
  EXPECT_TRUE(dialogs->errors.empty());
  // The read-only state and the list of unreadable pictures belong to the set that was open before
  // and must not carry over to a sound one.
  EXPECT_FALSE(strip->Package.ReadOnly);
  EXPECT_EQ(strip->Pictures.Count(), 4);
  EXPECT_TRUE(strip->UnreadablePictures.empty());
  AddPictures(1);
  EXPECT_EQ(strip->Pictures.Count(), 5);
  EXPECT_TRUE(window->SaveSet());
}

TEST_F(BuilderWindow, ARenamedSetKeepsItsNameWhenSaved) {
  dialogs->setNames.push_back(std::string("Rome 2008"));
  window->RenameSet();
  EXPECT_EQ(dialogs->shownNames, (std::vector<std::string>{"unnamed"}));
  EXPECT_EQ(strip->SetName, "Rome 2008");
  EXPECT_TRUE(strip->Modified);
  dialogs->saveFiles.push_back(home.path() / "trip.qtp");
  ASSERT_TRUE(window->SaveSet());
  // The name the user gave wins over the file name: the set is in trip.qtp but stays "Rome 2008".
  EXPECT_EQ(strip->Package.PoolName, "Rome 2008");
  // A cancelled rename changes nothing.
  window->RenameSet();
  EXPECT_EQ(strip->SetName, "Rome 2008");
  EXPECT_FALSE(strip->Modified);
}

TEST_F(BuilderWindow, SavingAnOpenedSetAsksForNoFileAndCompactsIt) {
  AddPictures(3);
  const std::filesystem::path saved = home.path() / "set.qtp";
  dialogs->saveFiles.push_back(saved);
  ASSERT_TRUE(window->SaveSet());
  window->NewSet();
  EXPECT_EQ(strip->Pictures.Count(), 0);
  dialogs->openFiles.push_back(saved);
  window->OpenSet();
  // The dialog starts in the folder for picture sets, although this set was saved elsewhere.
  EXPECT_EQ(dialogs->openFolders.back(), window->PictureSetFolder());
  EXPECT_TRUE(strip->Saved);
  EXPECT_FALSE(strip->Modified);
  ASSERT_EQ(strip->Pictures.Count(), 3);
  const auto before = std::filesystem::file_size(saved);
  window->RemovePicture();
  EXPECT_TRUE(strip->Modified);
  // Removing a picture takes it out of the set but not out of the file; the space is given back by
  // the compaction in SaveSet.
  EXPECT_EQ(std::filesystem::file_size(saved), before);
  ASSERT_TRUE(window->SaveSet());
  EXPECT_EQ(dialogs->saveFolders.size(), 1u);  // only the first save asked
  EXPECT_LT(std::filesystem::file_size(saved), before);
  EXPECT_FALSE(strip->Modified);
}

TEST_F(BuilderWindow, CancelInTheSaveQuestionKeepsWindowAndSet) {
  AddPictures(1);
  // One answer for each of the three commands that would drop the changes: Close, New and Open.
  dialogs->saveAnswers = {TSaveAnswer::Cancel, TSaveAnswer::Cancel, TSaveAnswer::Cancel};
  EXPECT_FALSE(Close());
  EXPECT_TRUE(window->isVisible());
  window->NewSet();
  dialogs->openFiles.push_back(home.path() / "other.qtp");
  window->OpenSet();
  EXPECT_EQ(dialogs->saveQuestions, 3);
  // No open dialog was shown, so the save question comes first and its Cancel ends the command,
  // even with a file queued.
  EXPECT_TRUE(dialogs->openFolders.empty());
  EXPECT_EQ(strip->Pictures.Count(), 1);
  EXPECT_TRUE(strip->Modified);
  // No throws the changes away.
  dialogs->saveAnswers = {TSaveAnswer::No};
  EXPECT_TRUE(Close());
}

TEST_F(BuilderWindow, AFailedSaveKeepsTheSetOpenAndModifiedAndStopsTheCommandThatAskedForIt) {
  AddPictures(2);
  const std::string working = strip->Package.FileName;
  dialogs->saveFiles.push_back(home.path() / "missing folder" / "set.qtp");
  EXPECT_FALSE(window->SaveSet());
  ASSERT_EQ(dialogs->errors.size(), 1u);
  EXPECT_NE(dialogs->errors[0].find("could not be saved"), std::string::npos);
  EXPECT_TRUE(strip->Modified);
  EXPECT_FALSE(strip->Saved);
  // The set moves to the new file only when saving succeeds. After a failure it is still in its
  // working file and can be edited.
  EXPECT_EQ(strip->Package.FileName, working);
  EXPECT_TRUE(strip->Package.IsWritable());
  // Saving an unnamed set names it for the file. When the save fails that name must not stick,
  // neither in the package nor in the window, or the next attempt would treat it as the user's
  // own.
  EXPECT_EQ(strip->Package.PoolName, "unnamed");
  EXPECT_EQ(strip->SetName, "unnamed");

  // Yes, then the save fails or its dialog is cancelled: New, Open and Close stop.
  dialogs->saveAnswers = {TSaveAnswer::Yes, TSaveAnswer::Yes, TSaveAnswer::Yes};
  // One file for three saves: New takes it and fails on the missing folder, then Open and Close
  // find the queue empty, which counts as a cancelled dialog.
  dialogs->saveFiles = {home.path() / "missing folder" / "a.qtp"};
  window->NewSet();
  window->OpenSet();
  EXPECT_FALSE(Close());
  EXPECT_EQ(dialogs->saveQuestions, 3);
  EXPECT_TRUE(dialogs->openFolders.empty());
  EXPECT_EQ(strip->Pictures.Count(), 2);
  EXPECT_TRUE(strip->Modified);
  // Then a save that works lets Close go on.
  dialogs->saveAnswers = {TSaveAnswer::Yes};
  dialogs->saveFiles = {home.path() / "good.qtp"};
  EXPECT_TRUE(Close());
  EXPECT_TRUE(std::filesystem::exists(home.path() / "good.qtp"));
}

TEST_F(BuilderWindow, AFailedCompactionOfAnOpenedSetKeepsItModified) {
  AddPictures(1);
  const std::filesystem::path folder = home.path() / "sets";
  std::filesystem::create_directory(folder);
  dialogs->saveFiles.push_back(folder / "set.qtp");
  ASSERT_TRUE(window->SaveSet());
  window->RemovePicture();
  // The folder vanishes: compaction cannot write its temporary file beside the set.
  std::filesystem::remove_all(folder);
  EXPECT_FALSE(window->SaveSet());
  EXPECT_TRUE(strip->Modified);
  // Saved tells that the set has a file of its own, which a failed compaction does not change.
  // Modified tells that there are changes still to be written.
  EXPECT_TRUE(strip->Saved);
  EXPECT_EQ(dialogs->errors.size(), 1u);
  EXPECT_EQ(strip->Pictures.Count(), 0);
}

TEST_F(BuilderWindow, ClosingWhileAddingIsRefusedAndTheMenusFollowTheState) {
  window->UpdateMenus();
  EXPECT_FALSE(window->RemovePictureAction->isEnabled());
  EXPECT_FALSE(window->EditCommentAction->isEnabled());
  EXPECT_TRUE(window->AddPicturesAction->isEnabled());
  EXPECT_TRUE(window->SaveAction->isEnabled());
  bool closed = true;
  // The starting values are the opposite of what is expected below, so a probe that did not run
  // cannot pass for a good result.
  bool removeEnabled = false, editEnabled = true, newEnabled = true, addEnabled = false;
  // Runs inside the batch, once the first picture is in.
  int step = 0;
  // Posts itself again until the first picture is in, then does its checks once. It is a
  // std::function so that it can refer to itself, and it must outlive the queued calls, which hold
  // while AddPictures runs.
  std::function<void()> probe = [&] {
    if (strip->Pictures.Count() == 0) {
      QMetaObject::invokeMethod(window.get(), probe, Qt::QueuedConnection);
      return;
    }
    ++step;
    // Shown first, so that the later visibility check can tell a refused close from a window that
    // was hidden anyway.
    window->show();
    closed = window->close();
    window->UpdateMenus();
    removeEnabled = window->RemovePictureAction->isEnabled();
    editEnabled = window->EditCommentAction->isEnabled();
    newEnabled = window->NewAction->isEnabled();
    addEnabled = window->AddPicturesAction->isEnabled();
  };
  // Queued before the batch starts, because AddPictures returns when the batch is over. The probe
  // gets its turn when events are handled in between.
  QMetaObject::invokeMethod(window.get(), probe, Qt::QueuedConnection);
  AddPictures(3);
  EXPECT_EQ(step, 1);
  EXPECT_FALSE(closed);
  EXPECT_TRUE(removeEnabled);
  EXPECT_FALSE(editEnabled);
  EXPECT_FALSE(newEnabled);
  // More pictures may be added while a batch is running, whereas New and comment editing have to
  // wait.
  EXPECT_TRUE(addEnabled);
  EXPECT_TRUE(window->isVisible());
  EXPECT_EQ(strip->Pictures.Count(), 3);
  window->UpdateMenus();
  EXPECT_TRUE(window->RemovePictureAction->isEnabled());
  EXPECT_TRUE(window->EditCommentAction->isEnabled());
}

TEST_F(BuilderWindow, OpeningAFileThatIsNoPackageLeavesItUntouchedAndAddsNothing) {
  const std::filesystem::path notes = home.path() / "notes.qtp";
  test::WriteFileBytes(notes, "plain text, not a package");
  dialogs->openFiles.push_back(notes);
  window->OpenSet();
  // The empty set from the start is gone too: after a failed open no package is open, so adding
  // and saving do nothing until New creates one.
  EXPECT_FALSE(strip->Package.IsOpen);
  EXPECT_EQ(strip->Pictures.Count(), 0);
  AddPictures(1);
  EXPECT_EQ(strip->Pictures.Count(), 0);
  EXPECT_FALSE(window->SaveSet());
  EXPECT_EQ(test::ReadFileBytes(notes), "plain text, not a package");
  window->NewSet();
  EXPECT_TRUE(strip->Package.IsWritable());
  AddPictures(1);
  EXPECT_EQ(strip->Pictures.Count(), 1);
}

TEST_F(BuilderWindow, TheQualityChoiceIsKeptForTheNextBatch) {
  std::vector<std::pair<int, int>> asked;
  // Stands in for the quality question and records the values it is offered. The first batch is
  // offered the defaults 0 and 5, the second the 1 and 3 answered before.
  SetQualityQuestion([&](int mode, int filter) {
    asked.emplace_back(mode, filter);
    return TQualityAnswer{1, 3, false};
  });
  AddPictures(1);
  AddPictures(1);
  EXPECT_EQ(asked, (std::vector<std::pair<int, int>>{{0, 5}, {1, 3}}));
  EXPECT_EQ(window->ResizeMode, 1);
  EXPECT_EQ(window->ResizeFilter, 3);
}

}  // namespace
}  // namespace qorvex
