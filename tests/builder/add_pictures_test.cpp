// Adding pictures to the strip: sizes stored, batch order, cancelling, unreadable and hostile
// files, the file list of a batch and the quality question.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDropEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QMimeData>
#include <QUrl>

#include "builder/picture_file_list.h"
#include "builder/quality_form.h"
#include "platform/resample_filter.h"
#include "core/file_engine.h"
#include "qt_application.h"
#include "strip_fixture.h"
#include "support/tool_run.h"

namespace qorvex {
namespace {

using test::StripFixture;
using test::TempDir;
using test::WriteFileBytes;
using test::WritePictureFile;

// The strip, its working package and the temporary folder come from StripFixture, and each test
// gets fresh ones because gtest builds a new fixture object per test.
class AddPictures : public testing::Test, public StripFixture {
 protected:
  // Decodes the stored picture itself, so the tests measure the pixels in the package and not the
  // size noted beside them. The length is passed explicitly because JPEG data contains zero bytes.
  QSize StoredSize(const std::string& name) {
    std::string data;
    strip->Package.GetTextureFolder(name)->ReadFileAsString("DATA", data);
    return QImage::fromData(QByteArray(data.data(), static_cast<qsizetype>(data.size())), "JPG").size();
  }
};

TEST_F(AddPictures, EachSideBecomesItsOwnPowerOfTwoUpTo512AndTheSourceSizeIsKept) {
  struct Case { int width, height; QSize stored; };
  // Each side is treated alone: 300 and 200 both go to 256, the nearest power of two, 768 and 1000
  // stop at the limit of 512, and 1 is raised to 2. The last row shows that the proportions do not
  // matter: 20000 x 4 becomes 512 x 4.
  const Case cases[] = {{768, 1000, {512, 512}}, {300, 200, {256, 256}}, {1, 1, {2, 2}}, {20000, 4, {512, 4}}};
  int number = 0;
  for (const Case& c : cases) {
    const std::filesystem::path file = dir.path() / ("picture" + std::to_string(++number) + ".png");
    WritePictureFile(file, c.width, c.height);
    for (int mode : {kResizeModeResample, kResizeModeStretch}) {
      TBitmapListEntry* entry = strip->AddPictureFile(file, mode, kFilterLanczos3);
      ASSERT_NE(entry, nullptr) << c.width << "x" << c.height;
      EXPECT_EQ(StoredSize(entry->TextureName), c.stored) << c.width << "x" << c.height << " mode " << mode;
      // Package and entry keep the size of the source, so the 300 x 200 picture is stored as 256 x
      // 256 but still reports 300 x 200.
      EXPECT_EQ(strip->Package.GetImageDimension(entry->TextureName), (TPoint{c.width, c.height}));
      EXPECT_EQ(entry->Width, c.width);
      EXPECT_EQ(entry->Height, c.height);
    }
  }
  EXPECT_TRUE(strip->Modified);
  // Four sizes times two modes; each call adds a picture of its own even though the file is the
  // same.
  EXPECT_EQ(strip->Pictures.Count(), 8);
  EXPECT_EQ(strip->Previews.Count(), 8);

  // The package holds exactly the builder's layout, pictures "Image1" on, no comments.
  ASSERT_TRUE(strip->Package.Compact());
  TempDir scratch;
  // The listing comes from a separate program and the sizes below from a second file engine, so
  // both look at the file on disk and not at what the strip holds in memory.
  const test::ToolResult listed = test::RunTool("qpack", {"list", working}, scratch);
  ASSERT_EQ(listed.exitCode, 0) << listed.err;
  std::string expected = "ENTRYNAME\t7\t7\t0\n";
  TFileEngine disk;
  ASSERT_TRUE(disk.OpenPackageFile(working));
  for (int i = 1; i <= 8; ++i) {
    const std::string folder = "textures\\Image" + std::to_string(i);
    const TFolderListEntry* pictureFolder = disk.FindFolderByPath(folder);
    ASSERT_NE(pictureFolder, nullptr) << folder;
    // The JPEG sizes depend on the encoder, so they are read back from the package; the other
    // entries have fixed sizes and are written out. The whole listing is compared, so an extra or
    // misplaced entry fails the test.
    const auto* data = pictureFolder->FindFile("DATA");
    expected += folder + "\\DATA\t" + std::to_string(data->ContentSize) + "\t" + std::to_string(data->StoredSize) + "\t3\n" +
                folder + "\\EXTENSION\t4\t4\t0\n" + folder + "\\IMAGEDIMENSION\t8\t8\t0\n";
  }
  EXPECT_EQ(listed.out, expected);
}

TEST_F(AddPictures, AFolderAddsItsPicturesInPathOrderAndCountsOtherFilesInTheProgress) {
  const std::filesystem::path folder = dir.path() / "drop";
  std::filesystem::create_directories(folder / "b sub");
  WritePictureFile(folder / "C.png", 10, 10);
  WritePictureFile(folder / "a.jpg", 20, 10);
  WritePictureFile(folder / "b sub" / "x.bmp", 30, 10);
  WriteFileBytes(folder / "notes.txt", "not a picture");
  WritePictureFile(folder / "Zebra.png", 40, 10);
  int total = -1;
  int quality = 0;
  // The batch asks once for all its pictures and offers the resample mode with the Lanczos filter
  // as its starting choice.
  strip->OnSelectQuality = [&](int& mode, int& filter) {
    ++quality;
    EXPECT_EQ(mode, kResizeModeResample);
    EXPECT_EQ(filter, kFilterLanczos3);
    mode = kResizeModeStretch;
  };
  // Runs inside the batch, on the first wait for the worker.
  QMetaObject::invokeMethod(strip.get(), [&] { total = strip->ProgressTotal(); }, Qt::QueuedConnection);
  QMimeData data;
  data.setUrls({QUrl::fromLocalFile(QString::fromStdString(folder.string()))});
  QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(strip.get(), &enter);
  EXPECT_TRUE(enter.isAccepted());
  QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  // The event is sent, not posted, and returns only when the batch is done, which is why the
  // results can be checked directly afterwards.
  QCoreApplication::sendEvent(strip.get(), &drop);
  EXPECT_EQ(quality, 1);
  // Four pictures and "notes.txt": the progress counts each file found, while only the pictures
  // reach the strip.
  EXPECT_EQ(total, 5);
  ASSERT_EQ(strip->Pictures.Count(), 4);
  // a.jpg, b sub/x.bmp, C.png, Zebra.png: by full path without regard to case.
  for (int i = 0; i < 4; ++i) {
    // Each picture has its own width, which identifies it: 20 is a.jpg, 30 is x.bmp, 10 is C.png
    // and 40 is Zebra.png. A plain code-unit order would have put C.png and Zebra.png first.
    EXPECT_EQ(strip->Pictures.Get(i)->Width, std::vector<int>({20, 30, 10, 40})[static_cast<size_t>(i)]) << i;
    EXPECT_EQ(strip->Pictures.Get(i)->TextureName, "Image" + std::to_string(i + 1));
  }
  EXPECT_FALSE(strip->IsBusy());
}

TEST_F(AddPictures, CancelStopsAfterThePictureInWorkAndKeepsWhatWasAdded) {
  const std::filesystem::path folder = dir.path() / "many";
  std::filesystem::create_directory(folder);
  for (int i = 0; i < 4; ++i) WritePictureFile(folder / ("p" + std::to_string(i) + ".png"), 16, 16);
  strip->Redraw();
  // "Cancel" on the progress panel, clicked while the first picture is in work.
  const QPoint cancel = strip->CancelButtonRect().center();
  // Posted and not sent: the click waits in the queue until the batch processes events, whereas a
  // sent one would arrive before the batch had begun. Qt takes ownership of a posted event, so
  // nothing deletes it here.
  QCoreApplication::postEvent(strip.get(), new QMouseEvent(QEvent::MouseButtonRelease, cancel, strip->mapToGlobal(cancel),
                                                           Qt::LeftButton, Qt::NoButton, Qt::NoModifier));
  // The return value is the number of pictures added, here the one that was already in work when
  // the click came.
  EXPECT_EQ(strip->AddPictureFiles({folder}, kResizeModeStretch, kFilterTriangle), 1);
  EXPECT_EQ(strip->Pictures.Count(), 1);
  EXPECT_EQ(strip->Package.TextureNames, (std::vector<std::string>{"Image1"}));
  EXPECT_FALSE(strip->IsBusy());
  // The request must not outlive its batch, or it could cut short the following one, which has to
  // add all four pictures.
  EXPECT_FALSE(strip->CancelRequested);
  // The next batch starts afresh.
  EXPECT_EQ(strip->AddPictureFiles({folder}, kResizeModeStretch, kFilterTriangle), 4);
}

TEST_F(AddPictures, UnreadableAndHostileFilesAddNothingAndTheBatchGoesOn) {
  const std::filesystem::path folder = dir.path() / "mixed";
  std::filesystem::create_directory(folder);
  WritePictureFile(folder / "good1.png", 8, 8);
  // Written only to obtain the bytes of a valid JPEG. It is removed again so that the folder holds
  // just the shortened copy made below.
  WritePictureFile(folder / "whole.jpg", 64, 64);
  const std::string jpeg = test::ReadFileBytes(folder / "whole.jpg");
  std::filesystem::remove(folder / "whole.jpg");
  // A BMP header claiming 60000 x 60000 pixels of 24 bits (10 GB) with no pixels behind it.
  std::string bmp = "BM" + std::string(12, '\0');
  // Writes the value with its lowest byte first, as BMP headers store it: 60000 is 0xEA60 and
  // becomes 60 EA 00 00.
  const auto put32 = [](std::string& bytes, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[at + static_cast<size_t>(i)] = static_cast<char>(value >> (8 * i));
  };
  bmp += std::string(40, '\0');
  // The fields of a BMP header: the pixels begin at 54, which is 14 bytes of file header plus 40
  // of info header, then come the size of the info header, width, height, one plane and 24 bits
  // per pixel.
  put32(bmp, 10, 54);
  put32(bmp, 14, 40);
  put32(bmp, 18, 60000);
  put32(bmp, 22, 60000);
  bmp[26] = 1;
  bmp[28] = 24;
  struct Row { const char* name; std::string bytes; };
  const Row rows[] = {
      {"huge.bmp", bmp},
      {"truncated.jpg", jpeg.substr(0, jpeg.size() / 3)},
      {"empty.png", ""},
      {"text.png", "just some text"},
  };
  for (const Row& row : rows) WriteFileBytes(folder / row.name, row.bytes);
  // The name sorts behind all the bad files, so this picture is added only if the batch has
  // survived each of them.
  WritePictureFile(folder / "zgood2.png", 8, 8);
  EXPECT_EQ(strip->AddPictureFiles({folder}, kResizeModeResample, kFilterMitchell), 2);
  // A truncated JPEG may decode as far as it goes; everything else is skipped.
  EXPECT_EQ(strip->Package.TextureNames, (std::vector<std::string>{"Image1", "Image2"}));
  // The full JPEG is 64 wide, so a width of 8 shows that the second entry is the good picture.
  EXPECT_EQ(strip->Pictures.Get(1)->Width, 8);
}

TEST_F(AddPictures, ABatchStartedWhileAnotherWaitsKeepsStripAndPackageAlike) {
  const std::filesystem::path first = dir.path() / "first";
  const std::filesystem::path second = dir.path() / "second";
  for (const auto& folder : {first, second}) std::filesystem::create_directory(folder);
  // Widths of 10 to 12 here and 20 to 21 in the second folder make each picture recognisable, so
  // an entry paired with another picture's texture would show up.
  for (int i = 0; i < 3; ++i) WritePictureFile(first / ("p" + std::to_string(i) + ".png"), 10 + i, 8);
  for (int i = 0; i < 2; ++i) WritePictureFile(second / ("q" + std::to_string(i) + ".png"), 20 + i, 8);
  int nested = -1;
  // Dropped while the first batch waits for its first worker (adding is cancellable, so allowed).
  QMetaObject::invokeMethod(
      strip.get(), [&] { nested = strip->AddPictureFiles({second}, kResizeModeStretch, kFilterBell); },
      Qt::QueuedConnection);
  EXPECT_EQ(strip->AddPictureFiles({first}, kResizeModeStretch, kFilterBell), 3);
  EXPECT_EQ(nested, 2);
  ASSERT_EQ(strip->Pictures.Count(), 5);
  ASSERT_EQ(strip->Package.TextureCount(), 5);
  for (int i = 0; i < 5; ++i) {
    const TBitmapListEntry* entry = strip->Pictures.Get(i);
    // The order between the two batches is left open. What counts is that entry i of the strip and
    // texture i of the package belong to the same picture, by name and by size.
    EXPECT_EQ(entry->TextureName, strip->Package.TextureNames[static_cast<size_t>(i)]) << i;
    EXPECT_EQ(strip->Package.GetImageDimension(entry->TextureName), (TPoint{entry->Width, entry->Height})) << i;
  }
  EXPECT_FALSE(strip->IsBusy());
}

// A refused write must leave no trace in the strip: no entry returned, none in the list, and the
// strip not marked as modified.
TEST_F(AddPictures, AWriteFailureAddsNoEntry) {
  WritePictureFile(dir.path() / "one.png", 8, 8);
  strip->Package.Close(false, true);  // as after opening a file that is no package
  EXPECT_EQ(strip->AddPictureFile(dir.path() / "one.png", kResizeModeStretch, kFilterBell), nullptr);
  EXPECT_EQ(strip->Pictures.Count(), 0);
  EXPECT_FALSE(strip->Modified);
}

TEST(PictureFileList, SortedWithoutRegardToCaseDuplicatesOnlyWhenEqual) {
  TempDir dir;
  // Needs a file system that tells case apart, where "a.jpg" and "A.jpg" are two files and "c" and
  // "C" two folders. The content is no picture at all, so the list goes by name.
  for (const char* name : {"b.jpg", "a.jpg", "A.jpg", "c/d.jpg", "C/e.jpg", "C/f/g.jpg"}) {
    std::filesystem::create_directories((dir.path() / name).parent_path());
    WriteFileBytes(dir.path() / name, "x");
  }
  // The folder "C" and the two single files are named on their own and found again through the
  // parent folder; the missing path adds nothing and stops nothing.
  const std::vector<std::filesystem::path> files =
      ListPictureFiles({dir.path() / "C", dir.path() / "b.jpg", dir.path(), dir.path() / "missing", dir.path() / "a.jpg"});
  std::vector<std::string> relative;
  // Relative paths make the result independent of where the temporary folder lies.
  for (const auto& file : files) relative.push_back(file.lexically_relative(dir.path()).string());
  // "A.jpg" and "a.jpg" fold equal and keep code-unit order; "C/..." found twice is listed once.
  EXPECT_EQ(relative, (std::vector<std::string>{"A.jpg", "a.jpg", "b.jpg", "c/d.jpg", "C/e.jpg", "C/f/g.jpg"}));
}

TEST(PictureFileList, AFolderLinkedFromInsideItselfIsSearchedOnce) {
  TempDir dir;
  std::filesystem::create_directories(dir.path() / "set" / "inner");
  WriteFileBytes(dir.path() / "set" / "one.png", "x");
  WriteFileBytes(dir.path() / "set" / "inner" / "two.png", "x");
  // The link leads back to the folder being searched, so following it blindly would give
  // set/inner/back/inner/back without end.
  std::filesystem::create_directory_symlink(dir.path() / "set", dir.path() / "set" / "inner" / "back");
  std::filesystem::create_symlink(dir.path() / "set" / "one.png", dir.path() / "set" / "link.png");
  const std::vector<std::filesystem::path> files = ListPictureFiles({dir.path() / "set"});
  std::vector<std::string> relative;
  for (const auto& file : files) relative.push_back(file.lexically_relative(dir.path()).string());
  // Only folders are recognised as already visited. The file link stays in the list under its own
  // name, next to the file it points to.
  EXPECT_EQ(relative, (std::vector<std::string>{"set/inner/two.png", "set/link.png", "set/one.png"}));
}

TEST_F(AddPictures, NamesDifferingOnlyInCaseAreBothAdded) {
  WritePictureFile(dir.path() / "a.png", 8, 8);
  WritePictureFile(dir.path() / "A.png", 16, 8);
  // Three paths but two files: the repeated "a.png" is dropped, while "A.png" counts as a file of
  // its own.
  EXPECT_EQ(strip->AddPictureFiles({dir.path() / "a.png", dir.path() / "A.png", dir.path() / "a.png"},
                                   kResizeModeStretch, kFilterBell),
            2);
  // The strip follows the sorted order and not the order given: "A.png", 16 wide, comes first
  // because upper case precedes lower case among names that are otherwise equal.
  EXPECT_EQ(strip->Pictures.Get(0)->Width, 16);
  EXPECT_EQ(strip->Pictures.Get(1)->Width, 8);
}

// The question and the remembered answer live outside any object and would carry over from one
// test to the next, so they are reset before and after each one.
class QualityQuestionTest : public testing::Test {
 protected:
  void SetUp() override { ForgetQualitySelection(); }
  void TearDown() override {
    // The question a test installs refers to that test's local variables, so it has to be removed
    // before anything can call it again.
    SetQualityQuestion(nullptr);
    ForgetQualitySelection();
  }
};

TEST_F(QualityQuestionTest, RememberMySelectionStopsTheQuestionForTheRestOfTheRun) {
  int asked = 0;
  std::vector<std::pair<int, int>> startValues;
  TQualityAnswer answer{kResizeModeStretch, kFilterBell, false};
  // Captures by reference, so assigning a new value to answer changes what the next question
  // returns.
  SetQualityQuestion([&](int mode, int filter) {
    ++asked;
    startValues.emplace_back(mode, filter);
    return answer;
  });
  int mode = 0, filter = 5;
  SelectPictureQuality(mode, filter, nullptr);
  EXPECT_EQ(std::pair(mode, filter), std::pair(kResizeModeStretch, kFilterBell));
  answer = {kResizeModeResample, kFilterHermite, true};
  SelectPictureQuality(mode, filter, nullptr);
  EXPECT_EQ(asked, 2);
  // The second question starts from what the first answer left in mode and filter, because the
  // same two variables are passed again.
  EXPECT_EQ(startValues[1], std::pair(kResizeModeStretch, kFilterBell));
  // Other values are put in on purpose: the remembered selection has to overwrite them, and the
  // count of questions has to stay at 2 through three more calls.
  mode = 1;
  filter = 4;
  for (int i = 0; i < 3; ++i) SelectPictureQuality(mode, filter, nullptr);
  EXPECT_EQ(asked, 2);
  EXPECT_EQ(std::pair(mode, filter), std::pair(kResizeModeResample, kFilterHermite));
}

TEST(QualityForm, ItemsMapToFilterNumbersBothWaysAndTheListFollowsTheChoice) {
  // Indexed by the position in the list: item 0 stands for filter 2 and item 2 for filter 6. Both
  // directions are checked, so neither mapping can change alone.
  const int filters[] = {2, 1, 6, 3, 4, 5};
  for (int item = 0; item < 6; ++item) {
    EXPECT_EQ(FilterOfItem(item), filters[item]);
    EXPECT_EQ(ItemOfFilter(filters[item]), item);
  }
  // A number that belongs to no filter selects the last item instead of leaving the list without a
  // choice.
  for (int unknown : {0, 7, -1, 100}) EXPECT_EQ(ItemOfFilter(unknown), 5);

  // In stretch mode the list is disabled but still shows the filter it was given, so that choice
  // is there when resampling is switched on.
  TQualityForm form(nullptr, kResizeModeStretch, kFilterMitchell);
  EXPECT_EQ(form.windowTitle(), "Select picture quality");
  EXPECT_TRUE(form.ResizeChoice->isChecked());
  EXPECT_FALSE(form.FilterList->isEnabled());
  EXPECT_EQ(form.FilterList->currentText(), "Mitchell filter");
  EXPECT_EQ(form.Mode(), kResizeModeStretch);
  form.ResampleChoice->click();
  EXPECT_TRUE(form.FilterList->isEnabled());
  // Item 0 is filter 2 by the table above, which is the Hermite filter expected below.
  form.FilterList->setCurrentIndex(0);
  EXPECT_EQ(form.Mode(), kResizeModeResample);
  EXPECT_EQ(form.Filter(), kFilterHermite);
  EXPECT_FALSE(form.Remember());
  EXPECT_EQ(form.RememberChoice->toolTip(),
            "If you check this option, your selection will be saved until you close this program");
  // Only "Ok" closes it.
  form.show();
  // QDialog calls reject when Escape is pressed, so this stands for the user trying to leave
  // without an answer.
  form.reject();
  EXPECT_TRUE(form.isVisible());
  form.OkButton->click();
  EXPECT_FALSE(form.isVisible());
  EXPECT_EQ(form.result(), QDialog::Accepted);
  // The unknown filter 99 falls back to item 5, whose text is the Lanczos entry.
  EXPECT_EQ(TQualityForm(nullptr, 0, 99).FilterList->currentText(), "Lanczos filter (slow)");
}

}  // namespace
}  // namespace qorvex
