// The readable palettes on pixels: a window of the usual controls is grabbed under a theme that
// would draw everything black on black, with the dark and the light palette, and each control's
// text must stand out from its background.
#include "qtui/readable_palette.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <functional>
#include <initializer_list>

#include "support/qt_application.h"
#include "support/qt_contrast.h"

namespace qorvex {
namespace {

// A window with the controls under test, filled with sample text so that there is something to
// measure. Window is the parent of the controls and deletes them, so the raw pointers are valid
// only as long as this object lives.
struct ControlWindow {
  ControlWindow() {
    auto* Layout = new QVBoxLayout(&Window);
    Edit = new QLineEdit("16784", &Window);
    Combo = new QComboBox(&Window);
    Combo->addItems({"Demo Map", "Second Map"});
    Button = new QPushButton("Start Server", &Window);
    Disabled = new QPushButton("Apply", &Window);
    Disabled->setEnabled(false);
    List = new QTreeWidget(&Window);
    List->setHeaderLabels({"Nickname"});
    // The item adds itself to List, which then owns it.
    new QTreeWidgetItem(List, {"Visitor"});
    Memo = new QPlainTextEdit("[12:00:00] Log: Server started", &Window);
    // Has Window as its parent but stays out of the layout, since a menu opens as a window of its
    // own.
    Menu = new QMenu(&Window);
    Menu->addAction("Kick selected players");
    for (QWidget* Control :
         std::initializer_list<QWidget*>{Edit, Combo, Button, Disabled, List, Memo}) {
      Layout->addWidget(Control);
    }
    Window.resize(300, 400);
  }
  QWidget Window;
  QLineEdit* Edit;
  QComboBox* Combo;
  QPushButton *Button, *Disabled;
  QTreeWidget* List;
  QPlainTextEdit* Memo;
  QMenu* Menu;
};

// The area of a control where its text is, inside its frame.
QRect Inner(const QWidget* Control) { return Control->rect().adjusted(4, 4, -4, -4); }

// Each control's grab and the least contrast its text must have.
struct ControlShot {
  const char* Name;
  // Gives the image of the text area; controls that pop up have to be opened and closed inside it.
  std::function<QImage(ControlWindow&)> Grab;
  double Least;
};

const ControlShot kShots[] = {
    {"field", [](ControlWindow& W) { return W.Edit->grab(Inner(W.Edit)).toImage(); }, 4.5},
    {"drop-down", [](ControlWindow& W) {
       // Cuts 24 more pixels off the right, where the arrow is, so that the text is what gets
       // measured.
       return W.Combo->grab(Inner(W.Combo).adjusted(0, 0, -24, 0)).toImage();
     }, 4.5},
    {"drop-down list", [](ControlWindow& W) {
       W.Combo->showPopup();
       // Lets the popup handle its show and layout events before it is grabbed.
       QApplication::processEvents();
       QImage Shot = W.Combo->view()->viewport()->grab().toImage();
       // Closed only after the image is taken, and before returning, so that it does not stay open
       // during the later shots.
       W.Combo->hidePopup();
       return Shot;
     }, 4.5},
    {"button", [](ControlWindow& W) { return W.Button->grab(Inner(W.Button)).toImage(); }, 4.5},
    {"disabled button",
     [](ControlWindow& W) { return W.Disabled->grab(Inner(W.Disabled)).toImage(); }, 3},
    {"list", [](ControlWindow& W) { return W.List->viewport()->grab().toImage(); }, 4.5},
    {"memo", [](ControlWindow& W) { return W.Memo->viewport()->grab().toImage(); }, 4.5},
    {"menu", [](ControlWindow& W) {
       W.Menu->popup(QPoint(0, 0));
       QApplication::processEvents();
       QImage Shot = W.Menu->grab(Inner(W.Menu)).toImage();
       W.Menu->hide();
       return Shot;
     }, 4.5},
};

// The parameter picks the palette: true for dark, false for light.
class ReadablePaletteTest : public testing::TestWithParam<bool> {
 protected:
  void SetUp() override { test::QtTestApplication(); }
};

TEST_P(ReadablePaletteTest, EveryControlsTextStandsOutUnderABlackTheme) {
  // Stands before the window, so that the controls are built under the black theme and are gone
  // before it ends.
  const test::ScopedBlackTheme Theme;
  ControlWindow W;
  const TReadableColours Colours = GetParam() ? DarkReadableColours(QColor(135, 206, 250))
                                              : LightReadableColours();
  // Applied to a finished window, so the palette has to reach children that already exist, the
  // drop-down list and the menu among them.
  UseReadablePalette(W.Window, Colours);
  W.Window.show();
  QApplication::processEvents();
  for (const ControlShot& Shot : kShots) {
    const test::TTextContrast Contrast = test::TextContrastIn(Shot.Grab(W));
    // The loop goes on after a failure, so one run names each control that is hard to read, with
    // the two colours found.
    EXPECT_GE(Contrast.Ratio, Shot.Least)
        << Shot.Name << ": text " << Contrast.Text.name().toStdString() << " on "
        << Contrast.Background.name().toStdString();
  }
}

INSTANTIATE_TEST_SUITE_P(DarkAndLight, ReadablePaletteTest, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& Info) {
                           return Info.param ? "Dark" : "Light";
                         });

// The fault the palette mends, measured the same way: without it the drop-down list is drawn
// black on black.
TEST(ReadablePaletteFault, WithoutItTheBlackThemeHidesTheDropDownList) {
  test::QtTestApplication();
  const test::ScopedBlackTheme Theme;
  ControlWindow W;
  W.Window.show();
  QApplication::processEvents();
  // Index 2 is the drop-down list in kShots, so a row put in before it changes what is measured. A
  // ratio of 1 means equal colours, so text below 1.5 can hardly be seen.
  EXPECT_LT(test::TextContrastIn(kShots[2].Grab(W)).Ratio, 1.5);
}

TEST(ReadablePaletteApplication, TheApplicationPaletteIsTheLightOne) {
  test::QtTestApplication();
  // The theme is in force during the check, so the white base cannot come from it.
  const test::ScopedBlackTheme Theme;
  UseReadableApplicationPalette();
  EXPECT_EQ(QApplication::palette().color(QPalette::Active, QPalette::Text), QColor(Qt::black));
  EXPECT_EQ(QApplication::palette().color(QPalette::Active, QPalette::Base), QColor(Qt::white));
}

}  // namespace
}  // namespace qorvex
