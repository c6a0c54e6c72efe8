// The server window on the offscreen platform: its controls, the message panel, hosting with a
// test client (rows, kick, ban), the previews, the tray menu and hint, and closing with and
// without a tray.
#include "serverui/main_form.h"

#include <gtest/gtest.h>

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEventLoop>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <QTreeWidget>
#include <algorithm>
#include <filesystem>
#include <memory>

#include "core/engine_error.h"
#include "core/folders.h"
#include "core/random_generator.h"
#include "fake_tray_backend.h"
#include "level/level.h"
#include "level/map_package_writer.h"
#include "net/net_timer.h"
#include "net/unique_id.h"
#include "platform/disk_path.h"
#include "platform/ini_file.h"
#include "platform/main_thread_queue.h"
#include "qtui/picture_image.h"
#include "server/qorvex_server.h"
#include "serverui/server_tray_menu.h"
#include "support/client_simulator.h"
#include "support/map_fixture.h"
#include "support/net_poll.h"
#include "support/qt_contrast.h"
#include "support/qt_application.h"
#include "support/quartered_gallery.h"
#include "support/server_program_folder.h"
#include "support/temp_dir.h"

namespace qorvex::server {
namespace {

namespace fs = std::filesystem;

// The program folder with galleries of 12 pictures, of one 1024 x 256 picture and of none, and a
// map whose header is no header.
class MainFormTest : public ::testing::Test {
 protected:
  // The application object must exist before any widget is made, and the files must be on disk
  // before Create, because the window offers the maps and galleries that it finds then.
  MainFormTest() {
    test::QtTestApplication();
    const fs::path Galleries = Folder.Program() / "Galleries";
    test::WriteQuarteredGallery((Galleries / "Twelve.qtp").string(), "Twelve",
                                std::vector<test::PictureSize>(12, {8, 8}));
    test::WriteQuarteredGallery((Galleries / "Wide.qtp").string(), "Wide", {{1024, 256}});
    test::WriteQuarteredGallery((Galleries / "Empty.qtp").string(), "Empty", {});
    // Still offered in the map list, as an entry with an empty caption; its preview stays empty.
    test::WriteFileBytes(Folder.Program() / "Data/Maps/Broken.qMp", "no map at all");
  }
  ~MainFormTest() override { Form.reset(); }

  // The window; with a fake tray unless WithoutTray.
  void Create(bool WithoutTray = false) {
    TMainFormOptions Options{Folder.ProgramText(), "127.0.0.1", nullptr};
    if (!WithoutTray) {
      auto Fake = std::make_unique<test::FakeTrayBackend>();
      // Taken before the move, after which Fake is empty.
      Backend = Fake.get();
      Options.TrayBackend = std::move(Fake);
    }
    Form = std::make_unique<TMainForm>(std::move(Options));
    // Keeps the server on the loopback address; it has to be set before hosting starts.
    Form->Host().Server().SetListenAddress("127.0.0.1");
  }
  template <typename T>
  T* Child(const char* Name) {
    // Looks the control up by its object name and its type, so a control of another class counts
    // as missing. The failure is recorded with the name and null is returned.
    T* Found = Form->findChild<T*>(Name);
    EXPECT_NE(Found, nullptr) << Name;
    return Found;
  }
  // The combo-box entry whose caption starts with Caption.
  static int EntryOf(QComboBox* Box, const QString& Caption) {
    for (int Index = 0; Index < Box->count(); ++Index) {
      if (Box->itemText(Index).startsWith(Caption)) return Index;
    }
    // For a combo box -1 means no selection, so handing it on clears the choice.
    return -1;
  }
  // Port 0 takes any free port, and with both broadcasts off the server does not announce itself.
  // The map has to be chosen before the click, since a start without one is refused with a
  // message. The ASSERT returns from this helper only, so a calling test goes on after a failed
  // start.
  void StartHosting() {
    Form->ed_ServerPort->setText("0");
    Form->cb_BroadcastInternet->setChecked(false);
    Form->cb_BroadcastLAN->setChecked(false);
    Form->cb_GameMap->setCurrentIndex(EntryOf(Form->cb_GameMap, "Fixture Hall"));
    Form->cb_GameGallery->setCurrentIndex(EntryOf(Form->cb_GameGallery, "Pictures"));
    QTest::mouseClick(Form->sb_StartStopServer, Qt::LeftButton);
    ASSERT_TRUE(Form->Host().Server().Active()) << Form->mem_ServerLog->toPlainText().toStdString();
  }
  // Searches the text on the log page, so a line counts only once the window shows it.
  bool Logged(const char* Text) const {
    return Form->mem_ServerLog->toPlainText().contains(QString::fromUtf8(Text));
  }

  test::ServerProgramFolder Folder;
  // Not owned: the window holds the backend, so this pointer is valid while Form lives. It stays
  // null when the window is made without a tray.
  test::FakeTrayBackend* Backend = nullptr;
  std::unique_ptr<TMainForm> Form;
};

// Compares the window with fixed texts and sizes first, then starts and stops hosting to see which
// controls follow the server's state.
TEST_F(MainFormTest, WindowPagesAndControlsAsCreatedAndWhileHosting) {
  Create();
  EXPECT_EQ(Form->windowTitle(), "Qorvex Server");
  EXPECT_EQ(Form->size(), QSize(604, 477));
  EXPECT_EQ(Form->minimumSize(), QSize(604, 477));
  const Qt::WindowFlags Flags = Form->windowFlags();
  EXPECT_TRUE(Flags & Qt::WindowStaysOnTopHint);
  EXPECT_TRUE(Flags & Qt::WindowMaximizeButtonHint);
  EXPECT_FALSE(Flags & Qt::WindowMinimizeButtonHint);
  EXPECT_EQ(Form->windowType(), Qt::Tool) << "the tray reaches it: no taskbar entry";
  QStringList Pages;
  for (int Index = 0; Index < Form->pc_MainPages->count(); ++Index) {
    Pages << Form->pc_MainPages->tabText(Index);
  }
  EXPECT_EQ(Pages,
            (QStringList{"Server Options", "Remote Control", "Game Options", "Active Connections",
                         "Server Log", "Server Statistics", "Visitors and Banns"}));
  // Page 3, the active connections, exists from the start, but its tab is shown only while the
  // server runs.
  EXPECT_FALSE(Form->pc_MainPages->isTabVisible(3));
  EXPECT_EQ(Form->pc_MainPages->currentIndex(), 0);

  for (const char* Name : {"ed_ServerName", "ed_ServerPort", "ed_ServerPassword", "ed_MaxPlayers",
                           "ed_MaxConnections", "ed_ServerNews", "ed_RemotePassword",
                           "ed_WebAdminUser", "ed_WebAdminPassword", "ed_WebAdminPort"}) {
    Child<QLineEdit>(Name);
  }
  const std::pair<const char*, const char*> Buttons[] = {{"sb_StartStopServer", "Start Server"},
                                                         {"sb_ApplyServerOptions1", "Apply"},
                                                         {"sb_ApplyServerOptions2", "Apply"},
                                                         {"sb_ApplyRemoteControl", "Apply"},
                                                         {"sb_ApplyGameOptions", "Apply"},
                                                         {"sb_NextImage", "Next Image"},
                                                         {"sb_PrevImage", "Prev. Image"},
                                                         {"sb_ClearLog", "Clear"},
                                                         {"sb_StatPerDay", "Stat per day"},
                                                         {"sb_StatPerMonth", "Stat per month"},
                                                         {"sb_StatPerYear", "Stat per year"},
                                                         {"sb_RefreshIDs", "Refresh"},
                                                         {"sb_MessageOk", "Ok"}};
  for (const auto& [Name, Caption] : Buttons) {
    // Child has already recorded a missing button; the condition just keeps the loop from reading
    // null.
    if (QPushButton* Button = Child<QPushButton>(Name)) {
      EXPECT_EQ(Button->text(), Caption) << Name;
    }
  }
  const std::pair<const char*, const char*> Boxes[] = {
      {"cb_NickChangeable", "Nickname changeable"},
      {"cb_FilesDownloadable", "Files downloadable"},
      {"cb_BroadcastInternet", "Broadcast to Internet"},
      {"cb_BroadcastLAN", "Broadcast to LAN"},
      {"cb_UseWebAdmin", "Use WebAdmin"}};
  for (const auto& [Name, Caption] : Boxes) {
    if (QCheckBox* Box = Child<QCheckBox>(Name)) {
      EXPECT_EQ(Box->text(), Caption) << Name;
    }
  }
  for (const char* Name : {"cb_GameMap", "cb_GameGallery"}) Child<QComboBox>(Name);
  for (const char* Name :
       {"img_LevelPreview", "img_GalleryPreview", "lb_PreviewIndexStatus", "img_Statistics",
        "lb_MessageLabel", "lb_IncommingTraffic", "lb_OutgoingTraffic"}) {
    Child<QLabel>(Name);
  }
  for (const char* Name : {"mem_LevelDescription", "mem_ServerLog"}) {
    EXPECT_TRUE(Child<QPlainTextEdit>(Name)->isReadOnly()) << Name;
  }
  const std::pair<const char*, QStringList> Lists[] = {
      {"lv_ActiveConnections", {"#", "UniqueID", "PlayerID", "Nickname", "Player Mode", "Ping"}},
      {"lv_PlayersBanned", {"#", "Last nick name", "UniqueID", "Added"}},
      {"lv_PlayersVisited", {"#", "Last nick name", "UniqueID", "Last visit"}}};
  for (const auto& [Name, Columns] : Lists) {
    QTreeWidget* List = Child<QTreeWidget>(Name);
    // The headings are collected first, so one comparison covers their number, order and text.
    QStringList Shown;
    for (int Column = 0; Column < List->columnCount(); ++Column) {
      Shown << List->headerItem()->text(Column);
    }
    EXPECT_EQ(Shown, Columns) << Name;
  }
  EXPECT_EQ(Form->ed_WebAdminUser->text(), "admin");
  EXPECT_EQ(Form->ed_WebAdminPort->text(), "82");
  EXPECT_EQ(Form->ed_WebAdminPassword->text(), "");
  EXPECT_EQ(Form->ed_WebAdminPassword->echoMode(), QLineEdit::Password);
  // Asks the field's own style and passes the field along, which gives the character that this
  // field really draws and not the platform's default.
  EXPECT_EQ(Form->ed_WebAdminPassword->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter,
                                                          nullptr, Form->ed_WebAdminPassword),
            '*');
  EXPECT_EQ(Form->ed_ServerName->text(), "Another Qorvex Server");
  // Without a running server the Apply buttons are off; the loop after StartHosting expects all
  // four of them on.
  EXPECT_FALSE(Form->sb_ApplyServerOptions1->isEnabled());
  EXPECT_TRUE(Form->cb_BroadcastLAN->isEnabled());
  EXPECT_FALSE(Form->ed_ServerPort->isReadOnly());

  StartHosting();
  EXPECT_EQ(Form->sb_StartStopServer->text(), "Stop server");
  EXPECT_TRUE(Form->pc_MainPages->isTabVisible(3));
  for (QPushButton* Apply : {Form->sb_ApplyServerOptions1, Form->sb_ApplyServerOptions2,
                             Form->sb_ApplyRemoteControl, Form->sb_ApplyGameOptions}) {
    EXPECT_TRUE(Apply->isEnabled());
  }
  EXPECT_FALSE(Form->cb_BroadcastInternet->isEnabled());
  EXPECT_FALSE(Form->cb_BroadcastLAN->isEnabled());
  EXPECT_TRUE(Form->ed_ServerPort->isReadOnly());
  // A read-only field is not drawn as disabled by itself, so the grey text is what tells the user
  // that the port is fixed while the server listens.
  EXPECT_EQ(Form->ed_ServerPort->palette().color(QPalette::Text), QColor(128, 128, 128));
  // The hint names the map by its file, Demo.qMp, and not by the caption Fixture Hall that the
  // combo box shows.
  EXPECT_EQ(Form->Tray().Hint(), "Qorrvex Server [active] [Demo.qMp] [0 playing]");
  QTest::mouseClick(Form->sb_StartStopServer, Qt::LeftButton);
  EXPECT_FALSE(Form->Host().Server().Active());
  // After a stop the caption has a small s in "server", unlike the "Start Server" that the window
  // opens with.
  EXPECT_EQ(Form->sb_StartStopServer->text(), "Start server");
  EXPECT_EQ(Form->Tray().Hint(), "Qorrvex Server [inactive]");
}

TEST_F(MainFormTest, SettingsChangedFromOutsideShowInTheFieldsAndApplyKeepsThem) {
  Create();
  StartHosting();
  Form->ed_WebAdminUser->setText("typed");  // an edit not applied yet
  TQorvexServer& Server = Form->Host().Server();
  // As the web administration and admin clients change them.
  Server.Settings.ServerName = "Renamed outside";
  Server.Settings.MaxPlayers = 3;
  // The opposite of what the box shows, so the box has to change whatever its first state was.
  Server.Settings.UserCanChangeNick = !Form->cb_NickChangeable->isChecked();
  // The settings above are written directly; this call announces the change to the window.
  Server.SettingsChanged();
  EXPECT_EQ(Form->ed_ServerName->text(), "Renamed outside");
  EXPECT_EQ(Form->ed_MaxPlayers->text(), "3");
  EXPECT_EQ(Form->cb_NickChangeable->isChecked(), Server.Settings.UserCanChangeNick);
  EXPECT_EQ(Form->ed_WebAdminUser->text(), "typed");
  // Apply writes the fields back into the settings. Had the fields kept their old texts, this
  // click would undo the change made from outside.
  QTest::mouseClick(Form->sb_ApplyServerOptions1, Qt::LeftButton);
  EXPECT_EQ(Server.Settings.ServerName, "Renamed outside");
  EXPECT_EQ(Server.Settings.MaxPlayers, 3);

  Server.Settings.CurrentPictures = "Twelve.qtp";
  Server.ChangeMap();
  // A gallery's entry is its name with the number of its pictures, so "Twelve.qtp" is found as
  // "Twelve (12)".
  EXPECT_EQ(Form->cb_GameGallery->currentIndex(), EntryOf(Form->cb_GameGallery, "Twelve (12)"));
  // Just the total is compared, because the picture that a gallery opens with is not fixed.
  EXPECT_TRUE(Form->lb_PreviewIndexStatus->text().endsWith(" of 12"));
  // The game page has to pass the same test: applying it must not bring back the gallery chosen
  // before.
  QTest::mouseClick(Form->sb_ApplyGameOptions, Qt::LeftButton);
  EXPECT_EQ(Server.Settings.CurrentPictures, "Twelve.qtp");
}

TEST_F(MainFormTest, MessagePanelShowsEveryMessageUntilOk) {
  Create();
  EXPECT_TRUE(Form->MessagePanel->isHidden());
  // With no map selected the click below produces a message instead of a running server.
  Form->cb_GameMap->setCurrentIndex(-1);
  QTest::mouseClick(Form->sb_StartStopServer, Qt::LeftButton);  // no map
  Form->Host().ShowMessage("Second line");
  EXPECT_FALSE(Form->MessagePanel->isHidden());
  // A message that arrives while the panel is open goes on a new line after the first, so neither
  // is lost.
  EXPECT_EQ(Form->lb_MessageLabel->text(), "You have to select a map\r\nSecond line");
  QTest::mouseClick(Form->sb_MessageOk, Qt::LeftButton);
  EXPECT_TRUE(Form->MessagePanel->isHidden());
  EXPECT_EQ(Form->lb_MessageLabel->text(), "");
  // Ok has to empty the host's text as well as the label, or the next message would be added to
  // those already read.
  EXPECT_EQ(Form->Host().Message(), "");
}

TEST_F(MainFormTest, LogLinesEndTheMemoAndClearEmptiesIt) {
  Create();
  const QStringList Lines = Form->mem_ServerLog->toPlainText().split('\n');
  // One line in the memo for each line of the host, which includes those logged while the window
  // was being made.
  ASSERT_EQ(static_cast<size_t>(Lines.size()), Form->Host().LogLines()->Lines().size());
  EXPECT_TRUE(Lines.back().endsWith("] Log: Get server settings done"))
      << Lines.back().toStdString();
  Form->Host().Log("one more");
  EXPECT_TRUE(Form->mem_ServerLog->toPlainText().endsWith("] one more"));
  const QScrollBar* Bar = Form->mem_ServerLog->verticalScrollBar();
  // The view has to follow the end, so that the newest line can be seen without scrolling.
  EXPECT_EQ(Bar->value(), Bar->maximum());
  QTest::mouseClick(Form->sb_ClearLog, Qt::LeftButton);
  EXPECT_EQ(Form->mem_ServerLog->toPlainText(), "");
  EXPECT_TRUE(Form->Host().LogLines()->Lines().empty());
}

// The chart of each button, as the host fills it, fills the image at the image's size.
TEST_F(MainFormTest, StatisticsButtonsDrawTheirChartIntoTheImage) {
  Create();
  const std::pair<QPushButton*, TVisitChartKind> Buttons[] = {
      {Form->sb_StatPerMonth, TVisitChartKind::PerMonth},
      {Form->sb_StatPerYear, TVisitChartKind::PerYear},
      {Form->sb_StatPerDay, TVisitChartKind::PerDay}};
  for (const auto& [Button, Kind] : Buttons) {
    QTest::mouseClick(Button, Qt::LeftButton);
    EXPECT_EQ(Form->Host().StatisticsKind(), Kind);
    // The pixmap has the platform's format and the rendered chart has its own. Both are converted
    // to RGB888, so the comparison is about pixels alone.
    const QImage Shown =
        Form->img_Statistics->pixmap().toImage().convertToFormat(QImage::Format_RGB888);
    ASSERT_EQ(Shown.size(), Form->img_Statistics->size());
    const QImage Expected =
        ImageOfPicture(Form->Host().StatisticsChart().Render(Shown.width(), Shown.height()));
    EXPECT_TRUE(Shown == Expected.convertToFormat(QImage::Format_RGB888)) << static_cast<int>(Kind);
    // Two blank images would also be equal, so a count of the chart's blue pixels shows that
    // something was drawn.
    int SkyBlue = 0;
    for (int Y = 0; Y < Shown.height(); ++Y) {
      for (int X = 0; X < Shown.width(); ++X)
        SkyBlue += Shown.pixelColor(X, Y) == QColor(166, 202, 240) ? 1 : 0;
    }
    EXPECT_GT(SkyBlue, 100) << "title, labels and bar outlines";
  }
}

TEST_F(MainFormTest, HostingShowsAClientsRowKicksAndBans) {
  Create();
  StartHosting();
  TQorvexServer& Server = Form->Host().Server();
  test::TClientSimulator Kicked(1), Banned(2);
  ASSERT_TRUE(Kicked.Join(Server.BoundPort(), "Kim"));
  ASSERT_TRUE(Banned.Join(Server.BoundPort(), "Ben"));
  // Called directly instead of waiting for the host's timer; it brings the rows and the traffic
  // labels up to date.
  Form->Host().Tick();
  QTreeWidget* List = Form->lv_ActiveConnections;
  ASSERT_EQ(List->topLevelItemCount(), 2);
  const QTreeWidgetItem* Row = List->topLevelItem(0);
  EXPECT_EQ(Row->text(0), "1");
  // Unique ID and player number are compared with what the client itself holds, so the row has to
  // describe this very connection.
  EXPECT_EQ(Row->text(1).toStdString(), UniqueIDToText(Kicked.ID));
  EXPECT_EQ(Row->text(2).toStdString(), std::to_string(Kicked.PlayerID));
  EXPECT_EQ(Row->text(3), "Kim");
  EXPECT_EQ(Row->text(4), "in Lobby");
  // The ping depends on the run, so just its unit is checked.
  EXPECT_TRUE(Row->text(5).endsWith(" ms")) << Row->text(5).toStdString();
  EXPECT_TRUE(Form->lb_IncommingTraffic->text().startsWith("Incomming traffic: "));
  EXPECT_TRUE(Form->lb_IncommingTraffic->text().endsWith(" KB/sec"));

  List->topLevelItem(0)->setSelected(true);
  Form->KickSelected();
  // The client learns of the kick through the network, which has to be polled until the closed
  // connection arrives.
  ASSERT_TRUE(test::PollNetworkUntil([&] { return !Kicked.Connected(); }));
  // The second client has moved up to row 0, so the next selection takes him.
  ASSERT_EQ(List->topLevelItemCount(), 1);
  EXPECT_EQ(List->topLevelItem(0)->text(3), "Ben");

  List->topLevelItem(0)->setSelected(true);
  Form->BanSelected();
  // The connection's row goes at once, without another Tick, while the page with the banned
  // players waits for its button.
  EXPECT_EQ(List->topLevelItemCount(), 0);
  EXPECT_EQ(Form->lv_PlayersBanned->topLevelItemCount(), 0) << "shown after Refresh";
  QTest::mouseClick(Form->sb_RefreshIDs, Qt::LeftButton);
  ASSERT_EQ(Form->lv_PlayersBanned->topLevelItemCount(), 1);
  EXPECT_EQ(Form->lv_PlayersBanned->topLevelItem(0)->text(2).toStdString(),
            UniqueIDToText(Banned.ID));
  QTreeWidget* Visited = Form->lv_PlayersVisited;
  ASSERT_EQ(Visited->topLevelItemCount(), 2);
  for (int Index = 0; Index < 2; ++Index) {
    const QTreeWidgetItem* Item = Visited->topLevelItem(Index);
    // The order of the visitors is not assumed: the banned one is recognised by the unique ID.
    const bool IsBanned = Item->text(2).toStdString() == UniqueIDToText(Banned.ID);
    // A banned player stays among the visitors, but is struck out and red.
    EXPECT_EQ(Item->font(1).strikeOut(), IsBanned) << Index;
    EXPECT_EQ(Item->foreground(1).color(), IsBanned ? QColor(Qt::red) : QColor(Qt::black)) << Index;
  }
}

// The admin clicks a row, the one-second refresh runs (here while the player above leaves), and
// the menu's choice acts on the clicked player, wherever the row has moved.
TEST_F(MainFormTest, ConnectionSelectionSurvivesTheRefreshAndTheBanActsOnIt) {
  Create();
  // The click below aims at a row's rectangle, which needs a window that is shown and has laid out
  // its list.
  Form->show();
  StartHosting();
  // Possible only after StartHosting, since the tab of this page is hidden before.
  Form->pc_MainPages->setCurrentIndex(3);
  TQorvexServer& Server = Form->Host().Server();
  // Held by pointer so that this client can leave in the middle of the test, while the other two
  // stay until its end.
  auto Leaving = std::make_unique<test::TClientSimulator>(1);
  test::TClientSimulator Banned(2), Staying(3);
  ASSERT_TRUE(Leaving->Join(Server.BoundPort(), "Lea"));
  ASSERT_TRUE(Banned.Join(Server.BoundPort(), "Ben"));
  ASSERT_TRUE(Staying.Join(Server.BoundPort(), "Sam"));
  Form->Host().Tick();
  QTreeWidget* List = Form->lv_ActiveConnections;
  ASSERT_EQ(List->topLevelItemCount(), 3);
  // Row rectangles are given in the viewport's coordinates, so the click has to go to the viewport
  // and not to the list.
  QTest::mouseClick(List->viewport(), Qt::LeftButton, {},
                    List->visualItemRect(List->topLevelItem(1)).center());
  ASSERT_TRUE(List->topLevelItem(1)->isSelected());

  Leaving.reset();
  // The server has to notice the closed connection first; until then a tick would still show three
  // rows.
  ASSERT_TRUE(test::PollNetworkUntil([&] { return Server.ConnectionListCount() == 2; }));
  Form->Host().Tick();
  // A second refresh, in which nobody leaves, must keep the selection as well.
  Form->Host().Tick();
  ASSERT_EQ(List->topLevelItemCount(), 2);
  // Ben has moved from row 1 to row 0 and is numbered anew. The selection must go with him and not
  // stay at the position, where Sam is now.
  EXPECT_EQ(List->topLevelItem(0)->text(0), "1");
  EXPECT_EQ(List->topLevelItem(0)->text(3), "Ben");
  EXPECT_TRUE(List->topLevelItem(0)->isSelected());
  EXPECT_FALSE(List->topLevelItem(1)->isSelected());

  // Sent by hand in place of a right click; the handler sets which actions are enabled.
  emit List->customContextMenuRequested(List->visualItemRect(List->topLevelItem(0)).center());
  QAction* Ban = Form->ConnectionMenu->actions()[1];
  EXPECT_TRUE(Ban->isEnabled());
  Form->ConnectionMenu->hide();
  // One more refresh between opening the menu and choosing from it, as happens when the admin
  // takes a moment.
  Form->Host().Tick();
  Ban->trigger();
  EXPECT_TRUE(Logged(("Log: Adding \"" + UniqueIDToText(Banned.ID) + "\" to bann list").c_str()));
  EXPECT_TRUE(Logged("Log: Closing connection Ben@127.0.0.1; reason: bann"));
  EXPECT_TRUE(Server.IDLists.IsBanned(Banned.ID));
  // Sam now stands where Ben was clicked, so a ban by row number would have hit him.
  EXPECT_FALSE(Server.IDLists.IsBanned(Staying.ID));
  ASSERT_TRUE(test::PollNetworkUntil([&] { return !Banned.Connected(); }));
  EXPECT_TRUE(Staying.Connected());
  ASSERT_EQ(List->topLevelItemCount(), 1);
  EXPECT_EQ(List->topLevelItem(0)->text(3), "Sam");
  EXPECT_FALSE(List->topLevelItem(0)->isSelected());
}

// Under a theme that leaves every colour black: the fields, the drop-down list and the buttons
// stay readable, and the editable port field looks like the other fields (label colour on the
// same base), not disabled; while hosting it shows its grey.
TEST_F(MainFormTest, ControlsStayReadableAndThePortFieldLooksEditable) {
  // Has to be in force before Create, so that the controls are made under it.
  const test::ScopedBlackTheme Theme;
  Create();
  Form->show();
  QApplication::processEvents();
  const auto Inner = [](QWidget* Control) {
    // Cuts off 4 pixels of frame on three sides and 24 on the right, where a combo box has its
    // arrow. A control of 100 x 24 gives an area of 72 x 16 from (4, 4), in which text and
    // background are left.
    return Control->grab(Control->rect().adjusted(4, 4, -24, -4)).toImage();
  };
  const test::TTextContrast Name = test::TextContrastIn(Inner(Form->ed_ServerName));
  const test::TTextContrast Port = test::TextContrastIn(Inner(Form->ed_ServerPort));
  EXPECT_GE(Name.Ratio, 4.5);
  EXPECT_GE(Port.Ratio, 4.5);
  // Equal backgrounds show that the port field does not look disabled beside the name field.
  EXPECT_EQ(Port.Background, Name.Background);
  EXPECT_EQ(Port.Text, QColor(kServerLabelColour.R, kServerLabelColour.G, kServerLabelColour.B));
  EXPECT_GE(test::TextContrastIn(Inner(Form->sb_StartStopServer)).Ratio, 4.5);
  Form->pc_MainPages->setCurrentIndex(1);
  // The password field starts empty, so it needs some characters before a text colour can be
  // measured.
  Form->ed_WebAdminPassword->setText("secret");
  const test::TTextContrast WebPassword = test::TextContrastIn(Inner(Form->ed_WebAdminPassword));
  EXPECT_GE(WebPassword.Ratio, 4.5);
  EXPECT_EQ(WebPassword.Background, Name.Background);

  Form->pc_MainPages->setCurrentIndex(2);
  Form->cb_GameMap->setCurrentIndex(EntryOf(Form->cb_GameMap, "Fixture Hall"));
  QApplication::processEvents();
  EXPECT_GE(test::TextContrastIn(Inner(Form->cb_GameMap)).Ratio, 4.5);
  // The open list is a view of its own, so its colours can differ from those of the closed box and
  // are measured separately.
  Form->cb_GameMap->showPopup();
  QApplication::processEvents();
  const test::TTextContrast List =
      test::TextContrastIn(Form->cb_GameMap->view()->viewport()->grab().toImage());
  Form->cb_GameMap->hidePopup();
  EXPECT_GE(List.Ratio, 4.5) << List.Text.name().toStdString() << " on "
                             << List.Background.name().toStdString();

  Form->pc_MainPages->setCurrentIndex(0);
  StartHosting();
  QApplication::processEvents();
  const test::TTextContrast Hosting = test::TextContrastIn(Inner(Form->ed_ServerPort));
  EXPECT_EQ(Hosting.Text, QColor(128, 128, 128));
  // The grey stands out less than the label colour, so a lower bound is asked here than the 4.5
  // above.
  EXPECT_GE(Hosting.Ratio, 3.0);
  // Ends the window while Theme still exists. The fixture would do so only after the test body,
  // when the theme is already gone.
  Form.reset();
}

TEST_F(MainFormTest, VisitorMenusOfferBanOnVisitedAndUnbanOnBanned) {
  Create();
  TQorvexServerUniqueIDList& Lists = Form->Host().Server().IDLists;
  // The visits are entered straight into the server's lists, so no client has to connect.
  Lists.AddVisit(TUniqueID{{1, 2, 3, 4}}, "Ann");
  Lists.AddVisit(TUniqueID{{5, 6, 7, 8}}, "Bob");
  // The lists on the page do not follow the server by themselves here; this call fills them.
  Form->RefreshIDLists();
  // Both lists share one menu. A request from the visitors enables its first action, the ban, and
  // disables the second, the unban; a request from the banned players does the opposite.
  emit Form->lv_PlayersVisited->customContextMenuRequested(QPoint(1, 1));
  EXPECT_TRUE(Form->IDMenu->actions()[0]->isEnabled());
  EXPECT_FALSE(Form->IDMenu->actions()[1]->isEnabled());
  Form->IDMenu->hide();
  // Selected after the menu was opened: the action takes the row that is selected when it is
  // triggered.
  Form->lv_PlayersVisited->topLevelItem(1)->setSelected(true);
  Form->IDMenu->actions()[0]->trigger();
  // The menu's ban refreshes the lists itself, so no click on the Refresh button is needed here.
  ASSERT_EQ(Form->lv_PlayersBanned->topLevelItemCount(), 1);
  EXPECT_EQ(Form->lv_PlayersBanned->topLevelItem(0)->text(1), "Bob");
  EXPECT_TRUE(Form->lv_PlayersVisited->topLevelItem(1)->font(0).strikeOut());

  emit Form->lv_PlayersBanned->customContextMenuRequested(QPoint(1, 1));
  EXPECT_FALSE(Form->IDMenu->actions()[0]->isEnabled());
  EXPECT_TRUE(Form->IDMenu->actions()[1]->isEnabled());
  Form->IDMenu->hide();
  Form->lv_PlayersBanned->topLevelItem(0)->setSelected(true);
  Form->IDMenu->actions()[1]->trigger();
  EXPECT_EQ(Form->lv_PlayersBanned->topLevelItemCount(), 0);
  // Bob is still among the visitors after the unban, now without the line through his name.
  EXPECT_FALSE(Form->lv_PlayersVisited->topLevelItem(1)->font(0).strikeOut());
}

TEST_F(MainFormTest, MapPreviewShowsTheHeaderAndTheFirstPicture) {
  Create();
  Form->cb_GameMap->setCurrentIndex(EntryOf(Form->cb_GameMap, "Fixture Hall"));
  // Name with the number of frames, then the author, an empty line and the description, all taken
  // from the map's header.
  EXPECT_EQ(Form->mem_LevelDescription->toPlainText(),
            "Fixture Hall [4 frames]\nAuthor: Fixture\n\nTwo rooms and a door");
  const QImage Preview = Form->img_LevelPreview->pixmap().toImage();
  ASSERT_EQ(Preview.size(), QSize(2, 2));
  EXPECT_EQ(Preview.pixelColor(1, 1), QColor(200, 100, 50));
  // The broken map has no caption to search for, so it is found by file name among the host's
  // choices. These stand in the same order as the entries of the box, so the distance from the
  // first one is the index to select.
  const std::vector<TServerChoice>& Maps = Form->Host().Controls.cb_GameMap.Items;
  const auto Broken = std::find_if(Maps.begin(), Maps.end(), [](const TServerChoice& Map) {
    return Map.FileName == "Broken.qMp";
  });
  ASSERT_NE(Broken, Maps.end());
  Form->cb_GameMap->setCurrentIndex(static_cast<int>(Broken - Maps.begin()));
  // A map without a readable header must clear the text and picture that the map before it has
  // left.
  EXPECT_EQ(Form->mem_LevelDescription->toPlainText(), "");
  EXPECT_TRUE(Form->img_LevelPreview->pixmap().isNull());
}

// A second "Fixture Hall" and the intro: the intro is not offered, and the open list shows each
// entry's file name beside the unchanged caption.
TEST_F(MainFormTest, MapsOfOneNameShowTheirFileNamesAndTheIntroIsLeftOut) {
  const fs::path Maps = Folder.Program() / "Data/Maps";
  test::WriteFixtureMap((Maps / "Copy.qMp").string());
  // The folder now holds the files Demo, Copy, Broken and this one, but three rows are expected
  // below.
  TLevel Intro;
  test::BuildFixtureLevel(Intro);
  Intro.Name = "Intro";
  Intro.LevelType = -1;
  ASSERT_TRUE(SaveMapPackage(Intro, {}, (Maps / "XIntro.qMp").string()));
  Create();
  Form->show();
  Form->pc_MainPages->setCurrentIndex(2);
  QComboBox* Box = Form->cb_GameMap;
  QStringList Rows;
  for (int Index = 0; Index < Box->count(); ++Index) {
    // itemText reads the caption column alone; the file name lies in the model's second column.
    Rows << Box->itemText(Index) + "|" + Box->model()->index(Index, 1).data().toString();
  }
  // Sorted because the order of two maps with the same name is not fixed. '|' comes after the
  // letters, so the entry without a caption ends up last.
  Rows.sort();
  EXPECT_EQ(Rows, (QStringList{"Fixture Hall|Copy.qMp", "Fixture Hall|Demo.qMp", "|Broken.qMp"}));

  Box->setCurrentIndex(EntryOf(Box, "Fixture Hall"));
  // The closed box shows the plain name; the file names belong to the open list.
  EXPECT_EQ(Box->currentText(), "Fixture Hall");
  Box->showPopup();
  QApplication::processEvents();
  // Two columns need a tree view, as a plain list view would show just one.
  const auto* View = qobject_cast<const QTreeView*>(Box->view());
  ASSERT_NE(View, nullptr);
  EXPECT_FALSE(View->isColumnHidden(1));
  const QRect Name = View->visualRect(Box->model()->index(1, 0));
  const QRect File = View->visualRect(Box->model()->index(1, 1));
  EXPECT_GT(File.width(), View->fontMetrics().horizontalAdvance("Demo.qMp"));
  EXPECT_GE(File.left(), Name.right()) << "beside the name";
  // The file column has to end within the visible width, or its names would be cut off.
  EXPECT_LE(File.right(), View->viewport()->width());
  Box->hidePopup();
}

TEST_F(MainFormTest, GalleryPreviewStepsWrapsAndLimitsTheSize) {
  Create();
  // Fixes the picture that the gallery opens with, so that each run takes the same steps.
  RandomGenerator.SetSeed(7);
  Form->cb_GameGallery->setCurrentIndex(EntryOf(Form->cb_GameGallery, "Twelve (12)"));
  ASSERT_TRUE(Form->lb_PreviewIndexStatus->text().endsWith(" of 12"));
  // From picture 1 it takes 11 steps to reach picture 12, so 12 rounds are enough from any start.
  // The limit also ends the loop if the button does not step at all.
  for (int Step = 0; Step < 12 && Form->lb_PreviewIndexStatus->text() != "Image 12 of 12"; ++Step) {
    QTest::mouseClick(Form->sb_NextImage, Qt::LeftButton);
  }
  ASSERT_EQ(Form->lb_PreviewIndexStatus->text(), "Image 12 of 12");
  // Two steps from the last picture: 12 wraps to 1, and the next is 2.
  QTest::mouseClick(Form->sb_NextImage, Qt::LeftButton);
  QTest::mouseClick(Form->sb_NextImage, Qt::LeftButton);
  EXPECT_EQ(Form->lb_PreviewIndexStatus->text(), "Image 2 of 12");
  QTest::mouseClick(Form->sb_PrevImage, Qt::LeftButton);
  EXPECT_EQ(Form->lb_PreviewIndexStatus->text(), "Image 1 of 12");
  // Backwards it wraps too, from 1 to 12.
  QTest::mouseClick(Form->sb_PrevImage, Qt::LeftButton);
  EXPECT_EQ(Form->lb_PreviewIndexStatus->text(), "Image 12 of 12");
  // A quartered picture: its top-left quarter in the shown picture's top-left corner.
  const QImage Small = Form->img_GalleryPreview->pixmap().toImage();
  ASSERT_EQ(Small.size(), QSize(8, 8));
  // Pixel (1, 1) lies in the top-left 4 x 4 pixels of the 8 x 8 picture, whose quarter has the
  // number 0.
  EXPECT_EQ(test::QuarterOf({static_cast<uint8_t>(Small.pixelColor(1, 1).red()),
                             static_cast<uint8_t>(Small.pixelColor(1, 1).green()),
                             static_cast<uint8_t>(Small.pixelColor(1, 1).blue()), 255}),
            0);

  Form->cb_GameGallery->setCurrentIndex(EntryOf(Form->cb_GameGallery, "Wide (1)"));
  EXPECT_EQ(Form->lb_PreviewIndexStatus->text(), "Image 1 of 1");
  const QImage Wide = Form->img_GalleryPreview->pixmap().toImage();
  // The longer side goes from 1024 to 512, so the height is halved as well, from 256 to 128.
  EXPECT_EQ(Wide.size(), QSize(512, 128));

  Form->cb_GameGallery->setCurrentIndex(EntryOf(Form->cb_GameGallery, "Empty (0)"));
  EXPECT_EQ(Form->lb_PreviewIndexStatus->text(), "");
  EXPECT_TRUE(Form->img_GalleryPreview->pixmap().isNull());
  // An empty gallery has no picture to wrap to, so both buttons must leave the label empty.
  QTest::mouseClick(Form->sb_NextImage, Qt::LeftButton);
  QTest::mouseClick(Form->sb_PrevImage, Qt::LeftButton);
  EXPECT_EQ(Form->lb_PreviewIndexStatus->text(), "");
}

// Pictures are made smaller but never larger, and keep their proportions in whole pixels. 1000 x
// 999 gives 999 * 512 / 1000 = 511.488, shown as 511. 16384 x 1 would give a height of 0.03, which
// is held at 1, and 512 x 300 stays as it is.
TEST(GalleryPreviewSize, LongerSideAtMost512) {
  struct Case {
    int Width, Height, ShownWidth, ShownHeight;
  };
  for (const Case& C : {Case{1024, 256, 512, 128}, Case{256, 1024, 128, 512},
                        Case{512, 300, 512, 300}, Case{1000, 999, 512, 511}, Case{3000, 7, 512, 1},
                        Case{16384, 1, 512, 1}, Case{600, 600, 512, 512}}) {
    const TPreviewSize Size = GalleryPreviewSize(C.Width, C.Height);
    EXPECT_EQ(Size.Width, C.ShownWidth) << C.Width << "x" << C.Height;
    EXPECT_EQ(Size.Height, C.ShownHeight) << C.Width << "x" << C.Height;
  }
}

// The window's own loop runs the network loop's handlers and the main-thread queue's tasks.
TEST_F(MainFormTest, QtsLoopPumpsTheNetworkAndTheMainThreadQueue) {
  Create();
  bool Ticked = false, Ran = false;
  TNetTimer Timer(std::chrono::milliseconds(1));
  Timer.OnTimer = [&] { Ticked = true; };
  Timer.SetEnabled(true);
  // Neither this task nor the timer is polled by the test. qWaitFor just runs Qt's events, so both
  // can happen only if the window passes them on.
  MainThreadQueue::Process().Post([&] { Ran = true; });
  EXPECT_TRUE(QTest::qWaitFor([&] { return Ticked && Ran; }, 10000));
}

// A network handler that runs a loop of its own (as a modal box does) leaves the network loop's
// descriptor ready until it returns: that loop still sleeps between its events instead of
// spinning on the descriptor, and the network runs again afterwards.
TEST_F(MainFormTest, ALoopInsideANetworkHandlerDoesNotSpinOnTheNetwork) {
  Create();
  int Passes = 0;
  QObject Counter;
  // Qt sends aboutToBlock each time its loop is about to wait, so Passes counts the rounds of the
  // loop.
  QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock,
                   &Counter, [&] { ++Passes; });
  TNetTimer Busy(std::chrono::milliseconds(1));  // always ready again during the inner loop
  Busy.SetEnabled(true);
  // -1 means that the inner loop has not ended yet; the wait below looks for a count of 0 or more.
  int InnerPasses = -1;
  bool Ticked = false;
  TNetTimer Modal(std::chrono::milliseconds(1));
  Modal.OnTimer = [&] {
    // Switched off first, so the timer does not fire again after this one inner loop.
    Modal.SetEnabled(false);
    QEventLoop Inner;
    // Ends the inner loop after 200 ms, while the network handler around it is still on the stack.
    QTimer::singleShot(200, &Inner, &QEventLoop::quit);
    // Starts the count anew, so that the rounds of the outer loop before this point do not go into
    // InnerPasses.
    Passes = 0;
    Inner.exec();
    InnerPasses = Passes;
  };
  Modal.SetEnabled(true);
  ASSERT_TRUE(QTest::qWaitFor([&] { return InnerPasses >= 0; }, 10000));
  // A spinning loop passes many thousand times in 200 ms; a sleeping one a few times.
  EXPECT_LT(InnerPasses, 100);
  // Busy had no handler until now. Giving it one here shows that network handlers run again once
  // the inner loop is over.
  Busy.OnTimer = [&] { Ticked = true; };
  EXPECT_TRUE(QTest::qWaitFor([&] { return Ticked; }, 10000));
}

TEST_F(MainFormTest, TrayMenuFollowsTheStateAndItsCommandsRun) {
  Create();
  Form->show();
  ASSERT_TRUE(Form->Tray().Visible());
  EXPECT_EQ(Backend->Last.Tip, "Qorvex Server");
  Form->Tray().HandleTrayMessage(TTrayMessage::RightUp, 5, 6, 0);  // mouse up: the menu
  QStringList Items;
  // Separators have no text, so they appear as empty strings in the list.
  for (QAction* Action : Form->TrayMenu->actions()) Items << Action->text();
  EXPECT_EQ(Items, (QStringList{"Minimize", "", "Start server", "", "Shut down"}));
  Form->TrayMenu->hide();
  // Triggered directly, after the menu is hidden, so no click has to find the entry on the screen.
  Form->TrayMenu->actions()[0]->trigger();  // "Minimize"
  EXPECT_FALSE(Form->isVisible());
  // The left button opens the same menu. Its first entry depends on whether the window is visible,
  // so it now reads "Restore".
  Form->Tray().HandleTrayMessage(TTrayMessage::LeftUp, 5, 6, 0);
  EXPECT_EQ(Form->TrayMenu->actions()[0]->text(), "Restore");
  Form->TrayMenu->hide();
  Form->TrayMenu->actions()[0]->trigger();
  EXPECT_TRUE(Form->isVisible());
  // On a window that is already visible the double click must not act as a switch and hide it.
  Form->Tray().HandleTrayMessage(TTrayMessage::LeftDoubleClick, 0, 0, 0);  // RestoreOn
  EXPECT_TRUE(Form->isVisible());
}

TEST_F(MainFormTest, WithATrayTheCloseBoxHidesAndShutDownWritesTheFiles) {
  Create();
  Form->show();
  // With a tray the close box just hides the window: the icon stays and the host is not ending.
  Form->close();
  EXPECT_FALSE(Form->isVisible());
  EXPECT_TRUE(Form->Tray().Visible());
  EXPECT_FALSE(Form->Host().Ending());
  Form->Tray().Restore();
  StartHosting();
  // Has to stop a running server by itself; nobody clicked the stop button.
  Form->ShutDown();
  EXPECT_TRUE(Logged("Log: Shutting Down ..."));
  EXPECT_FALSE(Form->Host().Server().Active());
  QApplication::processEvents();  // the queued close
  EXPECT_FALSE(Form->isVisible());
  // The window is ended before the files are looked for, so that files written as late as its end
  // are found too.
  Form.reset();
  const fs::path Config = DiskPath(ConfigFolder);
  for (const char* File : {"server_config.ini", "lobbyserver.txt", "ServerIDs.qBl", "server.log"}) {
    EXPECT_TRUE(fs::exists(Config / File)) << File;
  }
}

TEST_F(MainFormTest, FieldsTypedBeforeStartingSurviveShutDownWithTheirPasswordsProtected) {
  Create();
  const std::pair<const char*, QString> Typed[] = {{"ed_ServerName", "Gallery Night"},
                                                   {"ed_ServerPort", "17001"},
                                                   {"ed_ServerPassword", "OpenSesame"},
                                                   {"ed_ServerNews", "Welcome, visitors"},
                                                   {"ed_RemotePassword", "AdminWord"}};
  for (const auto& [Name, Text] : Typed) {
    QLineEdit* Edit = Child<QLineEdit>(Name);
    // The first key typed then replaces the default text instead of adding to it.
    Edit->selectAll();
    // Typed as keys and not set by setText, so the field sends the signals of an edit made by a
    // user.
    QTest::keyClicks(Edit, Text);
  }
  Form->cb_GameMap->setCurrentIndex(EntryOf(Form->cb_GameMap, "Fixture Hall"));
  // The server never ran and no Apply button was pressed, so it is the shutdown that must carry
  // the fields into the settings file.
  Form->ShutDown();
  QApplication::processEvents();  // the queued close
  Form.reset();

  IniFile Config;
  ASSERT_TRUE(Config.Load(DiskPath(ConfigFolder) / "server_config.ini"));
  EXPECT_EQ(Config.Find("ServerSettings", "ServerName"), "Gallery Night");
  EXPECT_EQ(Config.Find("ServerSettings", "ServerPort"), "17001");
  EXPECT_EQ(Config.Find("ServerSettings", "MOTD1"), "Welcome, visitors");
  EXPECT_EQ(Config.Find("GameSettings", "CurrentMap").value_or(""), "Demo.qMp");
  // The whole text of the file is searched, so a password in clear would be found under any key.
  const std::string Text = Config.Text();
  EXPECT_EQ(Text.find("OpenSesame"), std::string::npos) << Text;
  EXPECT_EQ(Text.find("AdminWord"), std::string::npos) << Text;
  // The entry must exist all the same: the password is kept in another form, not left out.
  EXPECT_FALSE(Config.Find("GameSettings", "Password").value_or("").empty());

  // A second window reads the file that the first one wrote. Its fields have to show the typed
  // texts again, passwords included, so the stored form must be reversible.
  Create();
  for (const auto& [Name, Shown] : Typed) EXPECT_EQ(Child<QLineEdit>(Name)->text(), Shown) << Name;
  EXPECT_EQ(Form->cb_GameMap->currentText(), "Fixture Hall");
}

TEST_F(MainFormTest, WithoutATrayTheCloseBoxShutsDownAndScriptErrorsGetTheirBox) {
  Create(true);
  EXPECT_FALSE(Form->Tray().Visible());
  // The null handle goes with the logged line about the icon: without a backend the window works
  // on and has no tray to reach it by.
  EXPECT_EQ(Form->Tray().Handle(), nullptr);
  EXPECT_TRUE(Logged("Cannot Create System Shell Notification Icon"));
  EXPECT_EQ(Form->windowType(), Qt::Window) << "the taskbar entry stays";

  std::vector<std::string> Shown;
  // Replaced so that the text is collected; the usual modal box would hold up the test until
  // someone closed it.
  Form->ShowScriptError = [&](const std::string& Text) { Shown.push_back(Text); };
  // Raised through the engine's general error call, to show that the window has hooked itself in
  // there.
  EngineError(nullptr, 52, "line 3: boom", "Script RunTime Error");
  EXPECT_EQ(Shown, std::vector<std::string>{"line 3: boom"});
  // Built but never run, so its title, text and button can be read without anyone answering it.
  const std::unique_ptr<QMessageBox> Box = ScriptErrorBox("line 3: boom", Form.get());
  EXPECT_EQ(Box->windowTitle(), "RunTime Error in Script");
  EXPECT_EQ(Box->text(), "line 3: boom");
  EXPECT_EQ(Box->standardButtons(), QMessageBox::Ok);
  EXPECT_TRUE(Box->isModal());

  Form->show();
  Form->close();
  // A hidden window could not be brought back without a tray, so here closing it begins the
  // shutdown, where the test with a tray expects Ending to stay false.
  EXPECT_TRUE(Form->Host().Ending());
  QApplication::processEvents();
  EXPECT_FALSE(Form->isVisible());
}

}  // namespace
}  // namespace qorvex::server
