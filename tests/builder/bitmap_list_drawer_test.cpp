// The picture strip: what it draws, its selection, keyboard, wheel and slider, removing, and
// comment editing, checked through its state, the package and pixels of its drawing.
#include "builder/bitmap_list_drawer.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>

#include "builder/picture_preview.h"
#include "strip_fixture.h"

namespace qorvex {
namespace {

using test::StripFixture;

constexpr QRgb kFrame = qRgb(40, 40, 40);
constexpr QRgb kSliderGray = qRgb(172, 172, 172);
constexpr QRgb kRed = qRgb(255, 0, 0);

class Strip : public testing::Test, public StripFixture {
 protected:
  // The gray line of the slider, away from its dot and number.
  int SliderLinePixels(const QImage& image) {
    const QRect slider = strip->SliderRect();
    return CountColour(image, QRect(slider.left() + 6, slider.top() + 10, slider.width() - 12, 1), kSliderGray, 10);
  }
};

TEST(BitmapList, SelectClampsAndKeepsOneSelectedEntry) {
  TBitmapList list;
  EXPECT_EQ(list.SelectedIndex(), -1);
  EXPECT_EQ(list.Get(0), nullptr);
  for (int i = 0; i < 3; ++i) list.Add(QByteArray("x"), i, i);
  for (const auto& [asked, selected] : {std::pair{1, 1}, std::pair{7, 2}, std::pair{-4, 0}, std::pair{2, 2}}) {
    list.Select(asked);
    EXPECT_EQ(list.SelectedIndex(), selected) << asked;
    int count = 0;
    for (int i = 0; i < list.Count(); ++i) count += list.Get(i)->Selected;
    EXPECT_EQ(count, 1);
  }
  list.Delete(2);
  EXPECT_EQ(list.SelectedIndex(), -1);
  EXPECT_EQ(list.Get(1)->Width, 1);
}

TEST(FitSizeCases, FitsIntoTheBoxKeepingTheAspectRatio) {
  struct Case { int w, h; QSize fitted; };
  for (const Case& c : {Case{640, 480, {267, 200}}, Case{1000, 100, {320, 32}}, Case{100, 50, {100, 50}},
                        Case{300, 400, {150, 200}}, Case{400, 210, {320, 168}}, Case{321, 300, {214, 200}}}) {
    EXPECT_EQ(FitSize(c.w, c.h, 320, 200), c.fitted) << c.w << "x" << c.h;
  }
}

TEST(Preview, TheLowerHalfIsTheMirroredPictureFadingInFromTheSeam) {
  QImage picture(64, 40, QImage::Format_RGB888);
  picture.fill(qRgb(200, 160, 120));
  const QImage preview = PreviewImage(picture, picture.size());
  ASSERT_EQ(preview.size(), QSize(64, 80));
  EXPECT_EQ(preview.pixel(10, 39), qRgb(200, 160, 120));
  EXPECT_EQ(preview.pixel(10, 40), qRgb(0, 0, 0));  // seam: factor 1 - 0.25^0 = 0
  const double factor = 1 - std::pow(0.25, 20 / 80.0);
  EXPECT_EQ(preview.pixel(10, 60), qRgb(static_cast<int>(200 * factor), static_cast<int>(160 * factor),
                                        static_cast<int>(120 * factor)));
  // A picture taller than 80 rows: the copy is black from row 80 on.
  QImage tall(100, 200, QImage::Format_RGB888);
  tall.fill(Qt::white);
  const QImage tallPreview = PreviewImage(tall, tall.size());
  ASSERT_EQ(tallPreview.size(), QSize(100, 400));
  const int faded = static_cast<int>(255 * (1 - std::pow(0.25, 79 / 80.0)));
  EXPECT_EQ(tallPreview.pixel(50, 200 + 79), qRgb(faded, faded, faded));
  EXPECT_EQ(tallPreview.pixel(50, 200 + 80), qRgb(0, 0, 0));
}

// A gallery stores power-of-two sides; the preview takes the shape of the source file, which is
// what the viewer hangs, and a picture without a stored size the square the viewer gives it.
TEST(Preview, TakesTheShapeOfTheSourceFileNotOfTheStoredSides) {
  struct Case { QSize stored, source, preview; };
  for (const Case& c : {Case{{512, 256}, {800, 200}, {320, 160}}, Case{{128, 128}, {160, 100}, {160, 200}},
                        Case{{256, 512}, {300, 1200}, {50, 400}}, Case{{512, 256}, {0, 0}, {200, 400}},
                        Case{{64, 128}, {0, 90}, {128, 256}}}) {
    QImage stored(c.stored, QImage::Format_RGB888);
    stored.fill(Qt::white);
    EXPECT_EQ(PreviewImage(stored, c.source).size(), c.preview) << c.source.width() << "x" << c.source.height();
  }
}

TEST_F(Strip, AnEmptySetShowsTheNoPictureBoxAndNoSlider) {
  EXPECT_EQ(strip->SetName, "unnamed");
  EXPECT_EQ(strip->Package.PoolName, "unnamed");
  EXPECT_FALSE(strip->Modified);
  EXPECT_FALSE(strip->Saved);
  const QImage image = Grab();
  EXPECT_EQ(image.pixel(400 - 140, 120), kFrame);
  EXPECT_EQ(image.pixel(400 + 139, 120), kFrame);
  EXPECT_EQ(image.pixel(400, 40), kFrame);
  EXPECT_GT(CountColour(image, QRect(300, 120, 200, 40), qRgb(128, 128, 128), 30), 10);  // the text
  EXPECT_EQ(SliderLinePixels(image), 0);
  EXPECT_GT(CountColour(image, QRect(300, 0, 200, 25), qRgb(255, 255, 255), 30), 10);  // set name
}

TEST_F(Strip, OnePictureDrawsNoSliderTwoDo) {
  AddPictures(1);
  EXPECT_EQ(strip->SelectedIndex(), 0);
  EXPECT_EQ(SliderLinePixels(Grab()), 0);
  AddPictures(1);
  EXPECT_GT(SliderLinePixels(Grab()), 50);
}

TEST_F(Strip, TheSelectedPreviewSitsOnTheBaselineFramedInRed) {
  AddPictures(3, 160, 100);
  strip->Previews.Select(1);
  const QImage image = Grab();
  const QRect hit = strip->Previews.Get(1)->HitRect;
  // Stored as 128 x 128, previewed in the source's 160 x 100: full size, centred, upper half
  // ending at the baseline 235.
  EXPECT_EQ(hit, QRect(400 - 80, 235 - 100, 160, 100));
  EXPECT_GT(CountColour(image, QRect(hit.left() - 1, 236, hit.width() + 2, 1), kRed, 60), 100);
  // Neighbours are smaller: factor 1 / (2 x 0.55).
  EXPECT_LT(strip->Previews.Get(0)->HitRect.width(), 160);
  EXPECT_EQ(strip->Previews.Get(0)->HitRect.bottom(), 234);
}

TEST_F(Strip, ABlankCommentShowsNoCommentAddedInRed) {
  AddPictures(1);
  ASSERT_TRUE(strip->Package.SetDescription(strip->Pictures.Get(0)->TextureName, "   "));
  strip->Pictures.Get(0)->Comment = "   ";
  EXPECT_GT(CountColour(Grab(), strip->CommentRect(), kRed, 60), 20);
  strip->Pictures.Get(0)->Comment = "A real comment";
  const QImage image = Grab();
  EXPECT_EQ(CountColour(image, strip->CommentRect(), kRed, 60), 0);
  EXPECT_GT(CountColour(image, strip->CommentRect(), qRgb(255, 255, 255), 30), 20);
}

TEST_F(Strip, WithManyPicturesOnlyTheSelectedAndNineEachSideAreDrawn) {
  AddPictures(25, 16, 16);
  strip->Previews.Select(12);
  Grab();
  for (int i = 0; i < 25; ++i) {
    EXPECT_EQ(strip->Previews.Get(i)->HitRect.isEmpty(), std::abs(i - 12) > 9) << i;
  }
  strip->Previews.Select(0);
  Grab();
  EXPECT_FALSE(strip->Previews.Get(9)->HitRect.isEmpty());
  EXPECT_TRUE(strip->Previews.Get(10)->HitRect.isEmpty());
}

TEST_F(Strip, KeysWheelAndSliderMoveTheSelection) {
  AddPictures(5, 16, 16);
  strip->Modified = false;
  strip->Previews.Select(0);
  struct Step { Qt::Key key; int selected; };
  for (const Step& step : {Step{Qt::Key_Right, 1}, Step{Qt::Key_D, 2}, Step{Qt::Key_Left, 1}, Step{Qt::Key_A, 0},
                           Step{Qt::Key_Left, 0}}) {
    QTest::keyClick(strip.get(), step.key);
    EXPECT_EQ(strip->SelectedIndex(), step.selected) << step.key;
  }
  QWheelEvent down(QPointF(400, 200), QPointF(400, 200), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                   Qt::NoScrollPhase, false);
  QCoreApplication::sendEvent(strip.get(), &down);
  EXPECT_EQ(strip->SelectedIndex(), 1);
  QWheelEvent up(QPointF(400, 200), QPointF(400, 200), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                 Qt::NoScrollPhase, false);
  QCoreApplication::sendEvent(strip.get(), &up);
  EXPECT_EQ(strip->SelectedIndex(), 0);
  // Dragging the slider to its right end selects the last picture.
  const QRect slider = strip->SliderRect();
  QTest::mousePress(strip.get(), Qt::LeftButton, {}, QPoint(slider.left() + 2, slider.center().y()));
  QTest::mouseMove(strip.get(), QPoint(slider.right(), slider.center().y()));
  EXPECT_EQ(strip->SelectedIndex(), 4);
  QTest::mouseRelease(strip.get(), Qt::LeftButton, {}, QPoint(slider.right(), slider.center().y()));
  // A click on a preview selects it.
  Grab();
  QTest::mouseClick(strip.get(), Qt::LeftButton, {}, strip->Previews.Get(2)->HitRect.center());
  EXPECT_EQ(strip->SelectedIndex(), 2);
  EXPECT_FALSE(strip->Modified);
}

TEST_F(Strip, RemovingKeepsTheIndexSoTheLastRemovedSelectsTheNewLast) {
  AddPictures(3, 16, 16);
  strip->Modified = false;
  strip->Previews.Select(2);
  QTest::keyClick(strip.get(), Qt::Key_Delete);
  EXPECT_TRUE(strip->Modified);
  ASSERT_EQ(strip->Pictures.Count(), 2);
  EXPECT_EQ(strip->SelectedIndex(), 1);
  EXPECT_EQ(strip->Package.TextureNames, (std::vector<std::string>{"Image1", "Image2"}));
  strip->Previews.Select(0);
  QTest::keyClick(strip.get(), Qt::Key_Minus, Qt::KeypadModifier);
  EXPECT_EQ(strip->Package.TextureNames, (std::vector<std::string>{"Image2"}));
  EXPECT_EQ(strip->Pictures.Get(0)->TextureName, "Image2");
  Grab();
  QTest::mouseClick(strip.get(), Qt::LeftButton, {}, strip->RemoveButtonRect().center());
  EXPECT_EQ(strip->Pictures.Count(), 0);
  EXPECT_EQ(strip->Previews.Count(), 0);
  EXPECT_TRUE(strip->Package.TextureNames.empty());
  QTest::keyClick(strip.get(), Qt::Key_Delete);  // nothing left: nothing happens
}

TEST_F(Strip, EnterWritesTheCommentEscapeKeepsIt) {
  AddPictures(2, 16, 16);
  strip->Modified = false;
  strip->Previews.Select(1);
  QTest::keyClick(strip.get(), Qt::Key_Space);
  ASSERT_TRUE(strip->Editing());
  QLineEdit* editor = strip->CommentEditor();
  EXPECT_TRUE(editor->isVisibleTo(strip.get()));
  QTest::keyClicks(editor, "Sunset at the lake");
  QTest::keyClick(editor, Qt::Key_Return);
  EXPECT_FALSE(strip->Editing());
  EXPECT_TRUE(strip->Modified);
  EXPECT_EQ(strip->Pictures.Get(1)->Comment, "Sunset at the lake");
  EXPECT_EQ(strip->Package.ReadComment("Image2"), "Sunset at the lake");
  EXPECT_EQ(strip->Package.ReadComment("Image1"), "");

  QTest::mouseClick(strip.get(), Qt::LeftButton, {}, strip->CommentRect().center());
  ASSERT_TRUE(strip->Editing());
  EXPECT_EQ(editor->text(), "Sunset at the lake");
  editor->setText("changed");
  QTest::keyClick(editor, Qt::Key_Escape);
  EXPECT_FALSE(strip->Editing());
  EXPECT_EQ(strip->Package.ReadComment("Image2"), "Sunset at the lake");
  EXPECT_EQ(strip->Pictures.Get(1)->Comment, "Sunset at the lake");

  // While editing, moving, removing and another edit do nothing; the cross cancels.
  strip->StartEditing();
  QTest::keyClick(strip.get(), Qt::Key_Left);
  QTest::keyClick(strip.get(), Qt::Key_Delete);
  EXPECT_EQ(strip->SelectedIndex(), 1);
  EXPECT_EQ(strip->Pictures.Count(), 2);
  QTest::mouseClick(strip.get(), Qt::LeftButton, {}, strip->EditCancelRect().center());
  EXPECT_FALSE(strip->Editing());
  // Comments with letters of Windows-1252 are stored as such.
  strip->StartEditing();
  editor->setText(QString::fromUtf8("Caf\xc3\xa9"));
  QTest::mouseClick(strip.get(), Qt::LeftButton, {}, strip->EditOkRect().center());
  EXPECT_EQ(strip->Package.ReadComment("Image2"), "Caf\xe9");
}

TEST_F(Strip, ReloadingReadsNamesCommentsSizesAndTheSetName) {
  AddPictures(2, 300, 200);
  ASSERT_TRUE(strip->Package.SetDescription("Image1", "first"));
  ASSERT_TRUE(strip->Package.SetPoolName("Trip"));
  ASSERT_TRUE(strip->Package.Compact());
  ASSERT_TRUE(strip->OpenSet(working));
  EXPECT_FALSE(strip->Modified);
  EXPECT_FALSE(strip->IsBusy());
  EXPECT_EQ(strip->SetName, "Trip");
  ASSERT_EQ(strip->Pictures.Count(), 2);
  EXPECT_EQ(strip->Pictures.Get(0)->Comment, "first");
  EXPECT_EQ(strip->Pictures.Get(1)->TextureName, "Image2");
  EXPECT_EQ(strip->Pictures.Get(1)->Width, 300);
  EXPECT_EQ(strip->Pictures.Get(1)->Height, 200);
  EXPECT_TRUE(strip->Pictures.Get(1)->Bitmap.isEmpty());  // freed once the preview exists
  // Stored as 256 x 256, previewed in the source's 300 x 200 over its mirror.
  EXPECT_EQ(strip->Previews.Get(1)->Width, 300);
  EXPECT_EQ(strip->Previews.Get(1)->Height, 400);
}

// An 800 x 200 picture (stored as 512 x 256) shows 4:1 and whole, as added and as reloaded: the
// picture's blue spans 320 x 80 above the baseline, its gradient from edge to edge.
TEST_F(Strip, AWidePictureShowsInItsOwnShapeNotInItsStoredOne) {
  AddPictures(1, 800, 200);
  for (const bool reloaded : {false, true}) {
    if (reloaded) {
      ASSERT_TRUE(strip->Package.Compact());
      ASSERT_TRUE(strip->OpenSet(working));
    }
    const QImage image = Grab();
    // The picture's blue is 90 throughout; the strip around it is black.
    const auto isPicture = [&image](int x, int y) { return std::abs(qBlue(image.pixel(x, y)) - 90) <= 12; };
    int left = 800, right = -1, top = 600;
    for (int x = 0; x < 800; ++x) {
      if (!isPicture(x, 220)) continue;
      left = std::min(left, x);
      right = std::max(right, x);
    }
    for (int y = 30; y < 235; ++y) {
      if (isPicture(400, y)) top = std::min(top, y);
    }
    EXPECT_NEAR(right - left + 1, 320, 2) << reloaded;
    EXPECT_NEAR(235 - top, 80, 2) << reloaded;
    // Whole: the red of the left edge, the full red of the right one, the green rising downwards.
    EXPECT_LT(qRed(image.pixel(left + 2, 220)), 20);
    EXPECT_GT(qRed(image.pixel(right - 2, 220)), 235);
    EXPECT_LT(qGreen(image.pixel(400, top + 2)), 30);
    EXPECT_GT(qGreen(image.pixel(400, 233)), 220);
  }
}

TEST_F(Strip, WhatThePackageRefusesTheStripDoesNotShow) {
  AddPictures(2, 16, 16);
  strip->Previews.Select(1);
  strip->Package.Close(false, false);  // as when its file can no longer be written
  QTest::keyClick(strip.get(), Qt::Key_Delete);
  EXPECT_EQ(strip->Pictures.Count(), 2);
  EXPECT_EQ(strip->Previews.Count(), 2);
  strip->StartEditing();
  strip->CommentEditor()->setText("lost");
  strip->FinishEditing(false);
  EXPECT_EQ(strip->Pictures.Get(1)->Comment, "");
}

TEST_F(Strip, ProgressCountsStepsAndShowsPercentages) {
  strip->BeginBusy(3);
  EXPECT_TRUE(strip->IsBusy());
  EXPECT_EQ(strip->ProgressDone(), 0);
  EXPECT_EQ(strip->PercentText(), "0%");
  strip->StepProgress();
  EXPECT_EQ(strip->PercentText(), "33%");
  strip->BeginBusy(2);  // nested: the total grows, done goes on
  strip->StepProgress();
  EXPECT_EQ(strip->PercentText(), "40%");
  const QImage busy = Grab();
  EXPECT_EQ(busy.pixel(400, 300 - 20 + 7) | 0xff000000, qRgb(247, 247, 247)) ;
  strip->EndBusy();
  EXPECT_TRUE(strip->IsBusy());
  strip->EndBusy();
  strip->EndBusy();  // never below 0
  EXPECT_FALSE(strip->IsBusy());
  EXPECT_EQ(strip->ProgressTotal(), 0);
}

}  // namespace
}  // namespace qorvex
