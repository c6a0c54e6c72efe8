/*
 * Builds the server's main window and keeps it in step with ServerHost. For most buttons data
 * makes a round trip: ReadControls copies the widgets into host_->Controls, a host method works on
 * them, and ShowControls writes the outcome back. In the other direction the host calls the hooks
 * set in the constructor. Qt's event loop also drives the network loop, through PumpNetwork, and
 * the tray icon can hide, restore and close the window. The widgets must exist before the host is
 * made and must outlive it.
 */
#include "serverui/main_form.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCursor>
#include <QFrame>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProxyStyle>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSocketNotifier>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTreeView>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <cstdio>
#include <iterator>

#include "net/net_loop.h"
#include "platform/main_thread_queue.h"
#include "platform/text_encoding.h"
#include "qtui/dialog_parts.h"
#include "qtui/picture_image.h"
#include "qtui/readable_palette.h"
#include "server/qorvex_server.h"
#include "serverui/qt_tray_backend.h"
#include "serverui/server_tray_menu.h"

namespace qorvex::server {

namespace {

constexpr int kBannerHeight = 40;
constexpr int kStatisticsWidth = 572;
constexpr int kStatisticsHeight = 300;
constexpr int kLevelPreviewSide = 128;
constexpr int kGalleryPreviewShown = 160;

QColor QtColour(TChartColour Colour) { return QColor(Colour.R, Colour.G, Colour.B); }

// Changes a copy of the widget's own font, so family and size stay as they were.
void MakeBold(QWidget* Widget) {
  QFont Font = Widget->font();
  Font.setBold(true);
  Widget->setFont(Font);
}

// "*" for each character of a password field (the style's own mark differs); a style, not a style
// sheet, so the field keeps the window's palette.
class StarPasswordStyle final : public QProxyStyle {
 public:
  int styleHint(StyleHint Hint, const QStyleOption* Option, const QWidget* Widget,
                QStyleHintReturn* Return) const override {
    if (Hint == SH_LineEdit_PasswordCharacter) return '*';
    return QProxyStyle::styleHint(Hint, Option, Widget, Return);
  }
};

void ShowPasswordAsStars(QLineEdit* Edit) {
  Edit->setEchoMode(QLineEdit::Password);
  auto* Style = new StarPasswordStyle;
  // setStyle does not take ownership, so the style is made a child of the field and is deleted
  // with it.
  Style->setParent(Edit);
  Edit->setStyle(Style);
}

// Changes one role, in all colour groups, in a copy of the widget's palette; the other roles keep
// their colours.
void SetColour(QWidget* Widget, QPalette::ColorRole Role, const QColor& Colour) {
  QPalette Palette = Widget->palette();
  Palette.setColor(Role, Colour);
  Widget->setPalette(Palette);
}

// The host's texts are Windows-1252 while Qt hands out UTF-8, so whatever is read from a widget is
// converted here. Texts on their way to a widget go through QtText.
std::string FromQt(const QString& Text) { return Utf8ToWindows1252(Text.toStdString()); }

QLineEdit* NamedEdit(const char* Name, QWidget* Parent) {
  auto* Edit = new QLineEdit(Parent);
  Edit->setObjectName(Name);
  return Edit;
}

QCheckBox* NamedCheckBox(const char* Name, const char* Caption, QWidget* Parent) {
  auto* Box = new QCheckBox(QtText(Caption), Parent);
  Box->setObjectName(Name);
  return Box;
}

QPushButton* NamedButton(const char* Name, const char* Caption, QWidget* Parent) {
  auto* Button = new QPushButton(QtText(Caption), Parent);
  Button->setObjectName(Name);
  return Button;
}

QTreeWidget* NamedList(const char* Name, const QStringList& Columns, QWidget* Parent) {
  auto* List = new QTreeWidget(Parent);
  List->setObjectName(Name);
  List->setHeaderLabels(Columns);
  List->setRootIsDecorated(false);
  // Several rows can be selected at once, and the kick and ban commands work on all of them.
  List->setSelectionMode(QAbstractItemView::ExtendedSelection);
  // Without this policy the list would not emit customContextMenuRequested, which Connect answers
  // with the matching menu.
  List->setContextMenuPolicy(Qt::CustomContextMenu);
  return List;
}

// Rows with a caption label in front of each field.
QGridLayout* FieldGrid(QWidget* Page, const std::vector<std::pair<const char*, QWidget*>>& Rows) {
  // Made without a parent: the caller hands the grid to its page with addLayout.
  auto* Grid = new QGridLayout;
  int Row = 0;
  for (const auto& [Caption, Field] : Rows) {
    Grid->addWidget(new QLabel(QtText(Caption), Page), Row, 0);
    Grid->addWidget(Field, Row, 1);
    ++Row;
  }
  return Grid;
}

void SetEdit(QLineEdit* Edit, const std::string& Text) {
  const QString Shown = QtText(Text);
  // setText moves the cursor to the end and drops the selection and the undo history. ShowControls
  // runs after each handler, so a field that already shows the text is left alone.
  if (Edit->text() != Shown) Edit->setText(Shown);
}

// A drop-down list whose open list shows each entry's file name beside its caption (the box
// shows the caption alone): two maps or galleries of one name stay apart.
QComboBox* NamedChoiceBox(const char* Name, QWidget* Parent) {
  auto* Box = new QComboBox(Parent);
  Box->setObjectName(Name);
  // Column 0 holds the caption, which is what the closed box shows, and column 1 the file name,
  // which only the open list shows.
  Box->setModel(new QStandardItemModel(0, 2, Box));
  auto* View = new QTreeView(Box);
  View->setHeaderHidden(true);
  View->setRootIsDecorated(false);
  View->setAllColumnsShowFocus(true);
  Box->setView(View);  // gives the view its model, which the sections need
  // A stretched last section would ignore its resize mode, and the file name column could not
  // shrink to its contents. The caption column takes the remaining width instead.
  View->header()->setStretchLastSection(false);
  View->header()->setSectionResizeMode(0, QHeaderView::Stretch);
  View->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
  return Box;
}

void FillChoices(QComboBox* Box, const TServerChoiceBox& Choices) {
  Box->clear();
  // The cast holds only for boxes made by NamedChoiceBox. Rows are appended to the model itself
  // because the box's own addItem would fill column 0 alone.
  auto* Model = static_cast<QStandardItemModel*>(Box->model());
  for (const TServerChoice& Choice : Choices.Items) {
    Model->appendRow({new QStandardItem(QtText(Choice.Caption)),
                      new QStandardItem(QtText(Choice.FileName))});
  }
  // Qt selects the first entry by itself when an empty box gets its first row, so the host's index
  // is set afterwards; -1 leaves nothing selected.
  Box->setCurrentIndex(Choices.ItemIndex);
}

// Rows of the visitor lists; marks draw a visited row red and struck through or lime.
void FillIDList(QTreeWidget* List, const std::vector<TServerIDRow>& Rows) {
  // The list is rebuilt from nothing, which drops its selection. Row n becomes top-level item n,
  // and TakeSelection relies on that.
  List->clear();
  for (const TServerIDRow& Row : Rows) {
    auto* Item = new QTreeWidgetItem(
        List, {QtText(Row.Number), QtText(Row.LastNick), QtText(Row.UniqueID), QtText(Row.Date)});
    // Unmarked rows keep the font and colours of the list; the code below only sees the two marked
    // kinds.
    if (Row.Mark == TVisitedRowMark::None) continue;
    const QColor Colour = Row.Mark == TVisitedRowMark::Banned ? QColor(Qt::red) : QColor(0, 255, 0);
    QFont Font = Item->font(0);
    Font.setStrikeOut(Row.Mark == TVisitedRowMark::Banned);
    for (int Column = 0; Column < List->columnCount(); ++Column) {
      Item->setForeground(Column, Colour);
      Item->setFont(Column, Font);
    }
  }
}

// Which rows of a visitor list are selected, into the rows' Selected flags.
void TakeSelection(QTreeWidget* List, std::vector<TServerIDRow>& Rows) {
  // Rows and items are matched by position alone, so Rows must not have changed since FillIDList
  // drew them. A row without an item counts as not selected.
  for (size_t Index = 0; Index < Rows.size(); ++Index) {
    const QTreeWidgetItem* Item = List->topLevelItem(static_cast<int>(Index));
    Rows[Index].Selected = Item != nullptr && Item->isSelected();
  }
}

// The serial of the connection an item of "Active Connections" shows.
uint64_t ConnectionSerialOf(const QTreeWidgetItem* Item) {
  // ShowConnections stores the serial in column 0 under UserRole; the visible texts are not used
  // to tell connections apart.
  return Item->data(0, Qt::UserRole).toULongLong();
}

// The title banner: the caption in sky blue on a dark gradient.
QPixmap BannerPicture(int Width) {
  QPixmap Banner(Width, kBannerHeight);
  QPainter Painter(&Banner);
  // Both ends share x 0, so the colour changes only from top to bottom, whatever the width.
  QLinearGradient Gradient(0, 0, 0, kBannerHeight);
  Gradient.setColorAt(0, QColor(20, 20, 60));
  Gradient.setColorAt(1, Qt::black);
  Painter.fillRect(Banner.rect(), Gradient);
  QFont Font = Painter.font();
  Font.setBold(true);
  Font.setPixelSize(22);
  Painter.setFont(Font);
  Painter.setPen(QtColour(kServerLabelColour));
  // Only the left edge moves, which indents the caption by 12 pixels.
  Painter.drawText(Banner.rect().adjusted(12, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft,
                   QtText(kServerHintCaption));
  return Banner;
}

}  // namespace

std::unique_ptr<QMessageBox> ScriptErrorBox(const std::string& Text, QWidget* Parent) {
  // The box is returned without being shown, and the caller decides when to run it. It also has a
  // parent, so the unique_ptr must let go of it before that parent is destroyed, or it would be
  // deleted twice.
  auto Box = std::make_unique<QMessageBox>(QMessageBox::Critical, QtText(kScriptErrorCaption),
                                           QtText(Text), QMessageBox::Ok, Parent);
  Box->setModal(true);
  return Box;
}

// The order of the steps matters. The pages come first because the host may log into them while it
// is being created; the tray follows the host, which it asks for state and logs to; the widgets
// are filled before Connect, so filling them runs no handlers; the network pump starts last.
TMainForm::TMainForm(TMainFormOptions Options) {
  setWindowTitle(QtText(kServerHintCaption));
  // CustomizeWindowHint turns off the default title bar buttons, so only the ones listed here
  // appear; a minimise button is not among them.
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint |
                 Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint);
  resize(kMainFormWidth, kMainFormHeight);
  setMinimumSize(kMainFormWidth, kMainFormHeight);
  setObjectName("MainForm");
  setWindowIcon(QIcon(QPixmap::fromImage(ImageOfPicture(ApplicationIcon()))));
  // exec() runs an event loop of its own until the box is closed. When the error comes from a
  // network handler, PumpNetwork is entered again in the meantime and has to cope with it.
  ShowScriptError = [this](const std::string& Text) { ScriptErrorBox(Text, this)->exec(); };

  // The styling below finds its widgets with findChildren, which sees only those already built.
  BuildPages();
  // Black with sky-blue bold captions, by a palette: a style sheet on the window would hand the
  // controls' colours back to the desktop's theme, which drew drop-down lists black on black.
  UseReadablePalette(*this, DarkReadableColours(QtColour(kServerLabelColour)));
  setAutoFillBackground(true);
  // A child widget does not fill its own background unless told to. The tab pages all carry the
  // object name "Page" so that this loop can find them.
  for (QWidget* Page : findChildren<QWidget*>("Page")) Page->setAutoFillBackground(true);
  for (QWidget* Caption : findChildren<QLabel*>()) MakeBold(Caption);
  for (QWidget* Caption : findChildren<QCheckBox*>()) MakeBold(Caption);
  TServerHostWindow Hooks;
  // Lines arrive as Windows-1252 and are echoed as UTF-8. The flush makes each line appear at once
  // even when the output goes to a pipe or a file, where it would be buffered.
  Hooks.LogLineAdded = [this, Echo = Options.EchoLog](const std::string& Line) {
    if (Echo) {
      std::printf("%s\n", Windows1252ToUtf8(Line).c_str());
      std::fflush(stdout);
    }
    mem_ServerLog->appendPlainText(QtText(Line));
    // appendPlainText follows the text only if the view was already at its end; this moves to the
    // newest line each time.
    mem_ServerLog->verticalScrollBar()->setValue(mem_ServerLog->verticalScrollBar()->maximum());
  };
  Hooks.MessageChanged = [this] {
    if (host_) ShowMessagePanel();  // the host's creation hides the panel: shown below
  };
  Hooks.ScriptError = [this](const std::string& Text) { ShowScriptError(Text); };
  Hooks.CloseRequested = [this] { RequestClose(); };
  Hooks.StatisticsDrawn = [this](const TDynamicChart& Chart) { ShowStatistics(Chart); };
  Hooks.Refreshed = [this] { ShowRefresh(); };
  Hooks.ControlsRenewed = [this] { ShowRenewedControls(); };
  // host_ is assigned only after the ServerHost constructor has returned, so a hook called from
  // inside it still finds a null pointer.
  host_ = std::make_unique<ServerHost>(std::move(Hooks), std::move(Options.ProgramFolderText),
                                       std::move(Options.WebAdminAddress));
  CreateTray(std::move(Options.TrayBackend));

  ShowControls();
  // The boxes are not connected yet, so choosing an entry here triggers nothing; MapChosen and
  // GalleryChosen are therefore called by hand to draw the first previews.
  FillChoices(cb_GameMap, host_->Controls.cb_GameMap);
  FillChoices(cb_GameGallery, host_->Controls.cb_GameGallery);
  MapChosen();
  GalleryChosen();
  ShowMessagePanel();
  pc_MainPages->setCurrentIndex(0);
  ShowIDLists();
  Connect();
  // There may be no primary screen, and then the position is left to the system. Otherwise, with a
  // screen centre of (960, 520) and a window centre of (300, 200), the window's corner goes to
  // (660, 320).
  if (const QScreen* Screen = QGuiApplication::primaryScreen()) {
    move(Screen->availableGeometry().center() - rect().center());
  }
  // Handlers run by the pump can reach ShowRefresh, which needs host_, tray_ and the finished
  // widgets.
  StartNetworkPump();
}

TMainForm::~TMainForm() {
  // The host logs while it is destroyed: the widgets must still be there.
  host_.reset();
  // tray_ holds a bare pointer to trayBackend_, so it goes first, while the backend still exists.
  tray_.reset();
}

void TMainForm::BuildPages() {
  auto* Layout = new QVBoxLayout(this);
  Layout->setContentsMargins(0, 0, 0, 0);
  auto* Banner = new QLabel(this);
  Banner->setObjectName("img_Title");
  Banner->setPixmap(BannerPicture(kMainFormWidth));
  Layout->addWidget(Banner);
  auto* Stack = new QWidget(this);
  auto* StackLayout = new QGridLayout(Stack);
  StackLayout->setContentsMargins(4, 4, 4, 4);
  pc_MainPages = new QTabWidget(Stack);
  pc_MainPages->setObjectName("pc_MainPages");
  // The order of the tabs is fixed by use: the constructor opens index 0, and ShowControls shows
  // or hides "Active Connections" by its index 3. A tab inserted before it shifts that number.
  pc_MainPages->addTab(BuildServerOptions(), "Server Options");
  pc_MainPages->addTab(BuildRemoteControl(), "Remote Control");
  pc_MainPages->addTab(BuildGameOptions(), "Game Options");
  pc_MainPages->addTab(BuildActiveConnections(), "Active Connections");
  pc_MainPages->addTab(BuildServerLog(), "Server Log");
  pc_MainPages->addTab(BuildStatistics(), "Server Statistics");
  pc_MainPages->addTab(BuildVisitors(), "Visitors and Banns");
  StackLayout->addWidget(pc_MainPages, 0, 0);
  // The panel is placed in the same grid cell as the tabs, so it floats centred over them instead
  // of taking space of its own.
  BuildMessagePanel(Stack);
  StackLayout->addWidget(MessagePanel, 0, 0, Qt::AlignCenter);
  // The stretch gives all extra height to the tabs; the banner keeps its own.
  Layout->addWidget(Stack, 1);
  // Empty for now: PopupMenu fills it anew each time the tray asks for it.
  TrayMenu = new QMenu(this);
}

QWidget* TMainForm::BuildServerOptions() {
  // Made without a parent, since addTab takes the page over; the fields below belong to the page
  // and go with it.
  auto* Page = new QWidget;
  Page->setObjectName("Page");
  ed_ServerName = NamedEdit("ed_ServerName", Page);
  ed_ServerPort = NamedEdit("ed_ServerPort", Page);
  ed_ServerPassword = NamedEdit("ed_ServerPassword", Page);
  ed_MaxPlayers = NamedEdit("ed_MaxPlayers", Page);
  ed_MaxConnections = NamedEdit("ed_MaxConnections", Page);
  ed_ServerNews = NamedEdit("ed_ServerNews", Page);
  auto* Layout = new QVBoxLayout(Page);
  Layout->addLayout(FieldGrid(Page, {{"Server name", ed_ServerName},
                                     {"Server port", ed_ServerPort},
                                     {"Game password", ed_ServerPassword},
                                     {"Max. players", ed_MaxPlayers},
                                     {"Max. connections", ed_MaxConnections},
                                     {"Server news", ed_ServerNews}}));
  cb_NickChangeable = NamedCheckBox("cb_NickChangeable", "Nickname changeable", Page);
  cb_FilesDownloadable = NamedCheckBox("cb_FilesDownloadable", "Files downloadable", Page);
  cb_BroadcastInternet = NamedCheckBox("cb_BroadcastInternet", "Broadcast to Internet", Page);
  cb_BroadcastLAN = NamedCheckBox("cb_BroadcastLAN", "Broadcast to LAN", Page);
  for (QCheckBox* Box :
       {cb_NickChangeable, cb_FilesDownloadable, cb_BroadcastInternet, cb_BroadcastLAN}) {
    Layout->addWidget(Box);
  }
  auto* Buttons = new QHBoxLayout;
  // Only a starting caption: ShowControls replaces it with the host's text.
  sb_StartStopServer = NamedButton("sb_StartStopServer", kStartServerCaption.data(), Page);
  // Both Apply buttons of this page, and the one on the remote control page, are connected to the
  // same host method, which works on the whole of Controls.
  sb_ApplyServerOptions1 = NamedButton("sb_ApplyServerOptions1", "Apply", Page);
  sb_ApplyServerOptions2 = NamedButton("sb_ApplyServerOptions2", "Apply", Page);
  Buttons->addWidget(sb_StartStopServer);
  Buttons->addWidget(sb_ApplyServerOptions1);
  Buttons->addWidget(sb_ApplyServerOptions2);
  Layout->addLayout(Buttons);
  Layout->addStretch();
  return Page;
}

QWidget* TMainForm::BuildRemoteControl() {
  auto* Page = new QWidget;
  Page->setObjectName("Page");
  ed_RemotePassword = NamedEdit("ed_RemotePassword", Page);
  cb_UseWebAdmin = NamedCheckBox("cb_UseWebAdmin", "Use WebAdmin", Page);
  ed_WebAdminUser = NamedEdit("ed_WebAdminUser", Page);
  ed_WebAdminPassword = NamedEdit("ed_WebAdminPassword", Page);
  // This changes the display only: text() still returns what was typed, and that is what
  // ReadControls copies.
  ShowPasswordAsStars(ed_WebAdminPassword);
  ed_WebAdminPort = NamedEdit("ed_WebAdminPort", Page);
  auto* Layout = new QVBoxLayout(Page);
  Layout->addLayout(FieldGrid(Page, {{"Remote password", ed_RemotePassword}}));
  Layout->addWidget(cb_UseWebAdmin);
  Layout->addLayout(FieldGrid(Page, {{"WebAdmin user", ed_WebAdminUser},
                                     {"WebAdmin password", ed_WebAdminPassword},
                                     {"WebAdmin port", ed_WebAdminPort}}));
  sb_ApplyRemoteControl = NamedButton("sb_ApplyRemoteControl", "Apply", Page);
  Layout->addWidget(sb_ApplyRemoteControl, 0, Qt::AlignLeft);
  Layout->addStretch();
  return Page;
}

QWidget* TMainForm::BuildGameOptions() {
  auto* Page = new QWidget;
  Page->setObjectName("Page");
  auto* Layout = new QGridLayout(Page);
  cb_GameMap = NamedChoiceBox("cb_GameMap", Page);
  img_LevelPreview = new QLabel(Page);
  img_LevelPreview->setObjectName("img_LevelPreview");
  img_LevelPreview->setFixedSize(kLevelPreviewSide, kLevelPreviewSide);
  // The label stretches a map picture of any size to its fixed 128 by 128 square.
  img_LevelPreview->setScaledContents(true);
  mem_LevelDescription = new QPlainTextEdit(Page);
  mem_LevelDescription->setObjectName("mem_LevelDescription");
  mem_LevelDescription->setReadOnly(true);
  cb_GameGallery = NamedChoiceBox("cb_GameGallery", Page);
  img_GalleryPreview = new QLabel(Page);
  img_GalleryPreview->setObjectName("img_GalleryPreview");
  img_GalleryPreview->setFixedSize(kGalleryPreviewShown, kGalleryPreviewShown);
  // Unlike the map preview, this label does not scale: ShowGalleryPreview hands it a picture of
  // the final size, and a smaller one is centred in the square.
  img_GalleryPreview->setAlignment(Qt::AlignCenter);
  sb_NextImage = NamedButton("sb_NextImage", "Next Image", Page);
  sb_PrevImage = NamedButton("sb_PrevImage", "Prev. Image", Page);
  lb_PreviewIndexStatus = new QLabel(Page);
  lb_PreviewIndexStatus->setObjectName("lb_PreviewIndexStatus");
  sb_ApplyGameOptions = NamedButton("sb_ApplyGameOptions", "Apply", Page);
  Layout->addWidget(cb_GameMap, 0, 0, 1, 2);
  Layout->addWidget(img_LevelPreview, 1, 0);
  Layout->addWidget(mem_LevelDescription, 1, 1);
  Layout->addWidget(cb_GameGallery, 2, 0, 1, 2);
  // Spans rows 3 to 5, beside the two buttons and the status text.
  Layout->addWidget(img_GalleryPreview, 3, 0, 3, 1);
  Layout->addWidget(sb_PrevImage, 3, 1);
  Layout->addWidget(sb_NextImage, 4, 1);
  Layout->addWidget(lb_PreviewIndexStatus, 5, 1);
  Layout->addWidget(sb_ApplyGameOptions, 6, 0);
  return Page;
}

QWidget* TMainForm::BuildActiveConnections() {
  auto* Page = new QWidget;
  Page->setObjectName("Page");
  auto* Layout = new QVBoxLayout(Page);
  // The columns must stay in the order of Texts in ShowConnections, which fills them by position.
  lv_ActiveConnections =
      NamedList("lv_ActiveConnections",
                {"#", "UniqueID", "PlayerID", "Nickname", "Player Mode", "Ping"}, Page);
  // The two traffic captions are placeholders until ShowRefresh writes the counters behind them.
  lb_IncommingTraffic = new QLabel("Incomming traffic: ", Page);
  lb_IncommingTraffic->setObjectName("lb_IncommingTraffic");
  lb_OutgoingTraffic = new QLabel("Outgoing traffic: ", Page);
  lb_OutgoingTraffic->setObjectName("lb_OutgoingTraffic");
  Layout->addWidget(lv_ActiveConnections, 1);
  Layout->addWidget(lb_IncommingTraffic);
  Layout->addWidget(lb_OutgoingTraffic);
  // The actions work on the selected rows; Connect disables them before the menu opens when
  // nothing is selected.
  ConnectionMenu = new QMenu(this);
  ConnectionMenu->addAction("Kick selected players", this, [this] { KickSelected(); });
  ConnectionMenu->addAction("Bann selected players", this, [this] { BanSelected(); });
  return Page;
}

QWidget* TMainForm::BuildServerLog() {
  auto* Page = new QWidget;
  Page->setObjectName("Page");
  auto* Layout = new QVBoxLayout(Page);
  // Filled by the LogLineAdded hook, possibly while the host is still being created, so it has to
  // exist before then.
  mem_ServerLog = new QPlainTextEdit(Page);
  mem_ServerLog->setObjectName("mem_ServerLog");
  mem_ServerLog->setReadOnly(true);
  sb_ClearLog = NamedButton("sb_ClearLog", "Clear", Page);
  Layout->addWidget(mem_ServerLog, 1);
  Layout->addWidget(sb_ClearLog, 0, Qt::AlignLeft);
  return Page;
}

QWidget* TMainForm::BuildStatistics() {
  auto* Page = new QWidget;
  Page->setObjectName("Page");
  auto* Layout = new QVBoxLayout(Page);
  img_Statistics = new QLabel(Page);
  img_Statistics->setObjectName("img_Statistics");
  // The size is fixed because ShowStatistics draws the chart at the label's current width and
  // height, here 572 by 300.
  img_Statistics->setFixedSize(kStatisticsWidth, kStatisticsHeight);
  Layout->addWidget(img_Statistics);
  auto* Buttons = new QHBoxLayout;
  sb_StatPerDay = NamedButton("sb_StatPerDay", "Stat per day", Page);
  sb_StatPerMonth = NamedButton("sb_StatPerMonth", "Stat per month", Page);
  sb_StatPerYear = NamedButton("sb_StatPerYear", "Stat per year", Page);
  for (QPushButton* Button : {sb_StatPerDay, sb_StatPerMonth, sb_StatPerYear})
    Buttons->addWidget(Button);
  Layout->addLayout(Buttons);
  Layout->addStretch();
  return Page;
}

QWidget* TMainForm::BuildVisitors() {
  auto* Page = new QWidget;
  Page->setObjectName("Page");
  auto* Layout = new QVBoxLayout(Page);
  // In both lists the columns follow the order in which FillIDList writes number, nick, ID and
  // date.
  lv_PlayersBanned =
      NamedList("lv_PlayersBanned", {"#", "Last nick name", "UniqueID", "Added"}, Page);
  lv_PlayersVisited =
      NamedList("lv_PlayersVisited", {"#", "Last nick name", "UniqueID", "Last visit"}, Page);
  Layout->addWidget(new QLabel("Banned Players", Page));
  Layout->addWidget(lv_PlayersBanned, 1);
  Layout->addWidget(new QLabel("Players, which has connected to the server", Page));
  Layout->addWidget(lv_PlayersVisited, 1);
  sb_RefreshIDs = NamedButton("sb_RefreshIDs", "Refresh", Page);
  Layout->addWidget(sb_RefreshIDs, 0, Qt::AlignLeft);
  // Connect enables these actions by their position, 0 for banning and 1 for lifting a ban, so a
  // new action belongs after them.
  IDMenu = new QMenu(this);
  IDMenu->addAction("Bann ID", this, [this] { BanSelectedIDs(); });
  IDMenu->addAction("Un-bann ID", this, [this] { UnbanSelectedIDs(); });
  return Page;
}

void TMainForm::BuildMessagePanel(QWidget* Parent) {
  MessagePanel = new QFrame(Parent);
  MessagePanel->setObjectName("MessagePanel");
  MessagePanel->setFrameStyle(QFrame::Box | QFrame::Plain);  // in WindowText: gray
  MessagePanel->setAutoFillBackground(true);
  SetColour(MessagePanel, QPalette::WindowText, Qt::gray);
  auto* Layout = new QVBoxLayout(MessagePanel);
  lb_MessageLabel = new QLabel(MessagePanel);
  lb_MessageLabel->setObjectName("lb_MessageLabel");
  lb_MessageLabel->setAlignment(Qt::AlignCenter);
  lb_MessageLabel->setWordWrap(true);
  // The label would otherwise inherit the gray text colour just given to the panel.
  SetColour(lb_MessageLabel, QPalette::WindowText, Qt::red);
  sb_MessageOk = NamedButton("sb_MessageOk", "Ok", MessagePanel);
  Layout->addWidget(lb_MessageLabel);
  Layout->addWidget(sb_MessageOk, 0, Qt::AlignHCenter);
}

void TMainForm::Connect() {
  // Wraps a host method in RunHandler, so it works on what the widgets hold now and its effects
  // are shown afterwards. The click's lambda captures Method by value because this local helper is
  // gone by the time a button is pressed.
  const auto Handler = [this](QPushButton* Button, void (ServerHost::*Method)()) {
    connect(Button, &QPushButton::clicked, this,
            [this, Method] { RunHandler([this, Method] { (host_.get()->*Method)(); }); });
  };
  // Not connected through Handler, because StartStop must also renew the tray hint.
  connect(sb_StartStopServer, &QPushButton::clicked, this, [this] { StartStop(); });
  for (QPushButton* Apply :
       {sb_ApplyServerOptions1, sb_ApplyServerOptions2, sb_ApplyRemoteControl}) {
    Handler(Apply, &ServerHost::ApplyServerOptions);
  }
  Handler(sb_ApplyGameOptions, &ServerHost::ApplyGameOptions);
  connect(sb_MessageOk, &QPushButton::clicked, this, [this] { host_->HideMessage(); });
  connect(cb_GameMap, &QComboBox::currentIndexChanged, this, [this] { MapChosen(); });
  connect(cb_GameGallery, &QComboBox::currentIndexChanged, this, [this] { GalleryChosen(); });
  connect(sb_NextImage, &QPushButton::clicked, this, [this] { NextImage(); });
  connect(sb_PrevImage, &QPushButton::clicked, this, [this] { PrevImage(); });
  // The text is held twice, by the host and by the widget, so both are cleared.
  connect(sb_ClearLog, &QPushButton::clicked, this, [this] {
    host_->ClearLog();
    mem_ServerLog->clear();
  });
  const std::pair<QPushButton*, TVisitChartKind> Stats[] = {
      {sb_StatPerDay, TVisitChartKind::PerDay},
      {sb_StatPerMonth, TVisitChartKind::PerMonth},
      {sb_StatPerYear, TVisitChartKind::PerYear}};
  for (const auto& [Button, Kind] : Stats) {
    const TVisitChartKind ChartKind = Kind;  // clang cannot capture a structured binding
    connect(Button, &QPushButton::clicked, this,
            [this, ChartKind] { host_->ShowStatistics(ChartKind); });
  }
  connect(sb_RefreshIDs, &QPushButton::clicked, this, [this] { RefreshIDLists(); });
  // The selection goes into the rows' Selected flags at once: the next ShowConnections sets the
  // items from those flags and would otherwise undo a click.
  connect(lv_ActiveConnections, &QTreeWidget::itemSelectionChanged, this,
          [this] { TakeConnectionSelection(); });
  connect(lv_ActiveConnections, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& At) {
            const bool Selection = !lv_ActiveConnections->selectedItems().isEmpty();
            for (QAction* Action : ConnectionMenu->actions()) Action->setEnabled(Selection);
            // The position is given relative to the viewport, not to the list with its header, so
            // the viewport has to translate it to the screen.
            ConnectionMenu->popup(lv_ActiveConnections->viewport()->mapToGlobal(At));
          });
  for (QTreeWidget* List : {lv_PlayersVisited, lv_PlayersBanned}) {
    connect(List, &QWidget::customContextMenuRequested, this, [this, List](const QPoint& At) {
      // One menu serves both lists: only visitors can be banned from it, and only banned IDs
      // released.
      IDMenu->actions()[0]->setEnabled(List == lv_PlayersVisited);
      IDMenu->actions()[1]->setEnabled(List == lv_PlayersBanned);
      IDMenu->popup(List->viewport()->mapToGlobal(At));
    });
  }
  // Qt emits this signal when the desktop session is ending, a way out that need not pass through
  // closeEvent.
  connect(qApp, &QGuiApplication::commitDataRequest, this, [this] { host_->EndSession(); });
}

void TMainForm::CreateTray(std::unique_ptr<TTrayBackend> Backend) {
  // A backend given in the options wins. Qt's own is made only where a tray exists; otherwise the
  // pointer stays null.
  if (!Backend && IsTrayAvailable()) {
    auto QtBackend = std::make_unique<TQtTrayBackend>();
    // tray_ is read when a message arrives, not here: it is created further down, from this very
    // backend.
    QtBackend->OnMessage = [this](TTrayMessage Message, int X, int Y, TShiftState Shift) {
      tray_->HandleTrayMessage(Message, X, Y, Shift);
    };
    Backend = std::move(QtBackend);
  }
  trayBackend_ = std::move(Backend);
  TTrayIconOwner& Owner = *this;
  tray_ = std::make_unique<TTrayIcon>(trayBackend_.get(), Owner);
  // Popup items and kServerTrayItems share their indexes, separators included. RunTrayCommand and
  // OnPopup both look commands up by that index, so no entry may be left out here; entries are
  // hidden instead.
  for (size_t Index = 0; Index < kServerTrayItems.size(); ++Index) {
    trayPopup_.Items.push_back({kServerTrayItems[Index].Caption, true,
                                [this, Index] { RunTrayCommand(static_cast<int>(Index)); }});
  }
  // Visibility is worked out anew for each popup, since the window and the server change state in
  // between.
  trayPopup_.OnPopup = [this] {
    for (size_t Index = 0; Index < kServerTrayItems.size(); ++Index) {
      trayPopup_.Items[Index].Visible =
          TrayItemVisible(kServerTrayItems[Index].Command, isVisible(), host_->Server().Active());
    }
  };
  tray_->SetPopupMenu(&trayPopup_);
  // The button is not looked at: releasing any of them over the icon opens the menu.
  tray_->OnMouseUp = [](TTrayIcon& Sender, TMouseButton, TShiftState, int, int) {
    Sender.ShowPopup();
  };
  tray_->OnMouseMove = [this](TTrayIcon&, TShiftState, int, int) { RenewHint(); };
  tray_->SetHint(kServerHintCaption);
  // When the icon cannot be shown, the exception skips setWindowFlag, so the window keeps its
  // taskbar entry and stays reachable; the failure is only logged.
  try {
    tray_->SetVisible(true);
    // The tray reaches the window now: no taskbar entry.
    setWindowFlag(Qt::Tool, true);
  } catch (const ETrayIconError& Failure) {
    host_->Log(Failure.what());
  }
}

void TMainForm::StartNetworkPump() {
  // The network loop offers one descriptor that becomes readable when it has work, which lets Qt
  // wait for the network and for window events together.
  networkWait_ = new QSocketNotifier(NetworkWaitDescriptor(), QSocketNotifier::Read, this);
  connect(networkWait_, &QSocketNotifier::activated, this, &TMainForm::PumpNetwork);
  // A send that completed at once or a task posted by the window's own handlers does not make the
  // descriptor readable: they run before Qt sleeps.
  pumpBeforeSleep_ = connect(QAbstractEventDispatcher::instance(),
                             &QAbstractEventDispatcher::aboutToBlock, this, &TMainForm::PumpNetwork);
}

void TMainForm::PumpNetwork() {
  // pollingNetwork_ is set only while PollNetwork is on the stack, so finding it set means this
  // call is nested inside a network handler.
  if (pollingNetwork_) {
    // A network handler that runs a loop of its own (a modal box) brings Qt back here, where the
    // network loop cannot run: the descriptor, readable until it can, is not watched meanwhile,
    // or Qt would spin on it.
    networkWait_->setEnabled(false);
  } else {
    pollingNetwork_ = true;
    PollNetwork();
    pollingNetwork_ = false;
    // Turns the watch back on after a nested call switched it off. Once StopNetworkPump has
    // disconnected, the connection tests false and the watch stays off, even if that happened
    // inside the PollNetwork call just above.
    networkWait_->setEnabled(static_cast<bool>(pumpBeforeSleep_));
  }
  // Runs in both cases, so work queued for the main thread goes on while a modal box is open.
  MainThreadQueue::Process().Drain();
}

void TMainForm::StopNetworkPump() {
  // Besides ending the calls before Qt sleeps, this makes pumpBeforeSleep_ false, which
  // PumpNetwork checks before it watches the descriptor again.
  disconnect(pumpBeforeSleep_);
  networkWait_->setEnabled(false);
}

// The first half of the round trip. Texts are copied without any parsing or checking, port and
// player counts included; the numbers are the host's concern.
void TMainForm::ReadControls() {
  TServerControls& C = host_->Controls;
  C.ed_ServerName = FromQt(ed_ServerName->text());
  C.ed_ServerPort = FromQt(ed_ServerPort->text());
  C.ed_ServerPassword = FromQt(ed_ServerPassword->text());
  C.ed_MaxPlayers = FromQt(ed_MaxPlayers->text());
  C.ed_MaxConnections = FromQt(ed_MaxConnections->text());
  C.ed_ServerNews = FromQt(ed_ServerNews->text());
  C.cb_NickChangeable = cb_NickChangeable->isChecked();
  C.cb_FilesDownloadable = cb_FilesDownloadable->isChecked();
  C.cb_BroadcastInternet = cb_BroadcastInternet->isChecked();
  C.cb_BroadcastLAN = cb_BroadcastLAN->isChecked();
  C.ed_RemotePassword = FromQt(ed_RemotePassword->text());
  C.cb_UseWebAdmin = cb_UseWebAdmin->isChecked();
  C.ed_WebAdminUser = FromQt(ed_WebAdminUser->text());
  C.ed_WebAdminPassword = FromQt(ed_WebAdminPassword->text());
  C.ed_WebAdminPort = FromQt(ed_WebAdminPort->text());
  // Only the index is taken, since the entries came from the host in the first place; it is -1
  // when nothing is chosen.
  C.cb_GameMap.ItemIndex = cb_GameMap->currentIndex();
  C.cb_GameGallery.ItemIndex = cb_GameGallery->currentIndex();
}

// The part shared by ShowControls, which shows these fields with all others, and
// ShowRenewedControls, which must not touch the rest.
void TMainForm::ShowServerFields() {
  const TServerControls& C = host_->Controls;
  SetEdit(ed_ServerName, C.ed_ServerName);
  SetEdit(ed_ServerPort, C.ed_ServerPort);
  SetEdit(ed_ServerPassword, C.ed_ServerPassword);
  SetEdit(ed_MaxPlayers, C.ed_MaxPlayers);
  SetEdit(ed_MaxConnections, C.ed_MaxConnections);
  SetEdit(ed_ServerNews, C.ed_ServerNews);
  cb_NickChangeable->setChecked(C.cb_NickChangeable);
  cb_FilesDownloadable->setChecked(C.cb_FilesDownloadable);
  cb_BroadcastInternet->setChecked(C.cb_BroadcastInternet);
  cb_BroadcastLAN->setChecked(C.cb_BroadcastLAN);
}

void TMainForm::ShowRenewedControls() {
  // Only these: the other widgets may hold edits not yet read into Controls.
  ShowServerFields();
  // A changed index redraws its preview (MapChosen, GalleryChosen).
  cb_GameMap->setCurrentIndex(host_->Controls.cb_GameMap.ItemIndex);
  cb_GameGallery->setCurrentIndex(host_->Controls.cb_GameGallery.ItemIndex);
}

// The second half of the round trip. Besides the values it renews what depends on the server's
// state: the button caption, the tab's visibility and which controls can be used. The map and
// gallery indexes are not written here; ShowRenewedControls does that.
void TMainForm::ShowControls() {
  const TServerControls& C = host_->Controls;
  ShowServerFields();
  sb_StartStopServer->setText(QtText(C.sb_StartStopServer));
  SetEdit(ed_RemotePassword, C.ed_RemotePassword);
  cb_UseWebAdmin->setChecked(C.cb_UseWebAdmin);
  SetEdit(ed_WebAdminUser, C.ed_WebAdminUser);
  SetEdit(ed_WebAdminPassword, C.ed_WebAdminPassword);
  SetEdit(ed_WebAdminPort, C.ed_WebAdminPort);
  // Index 3 is "Active Connections", counted in the order in which BuildPages adds the tabs.
  pc_MainPages->setTabVisible(3, C.ActiveConnectionsVisible());
  for (QPushButton* Apply : {sb_ApplyServerOptions1, sb_ApplyServerOptions2, sb_ApplyRemoteControl,
                             sb_ApplyGameOptions}) {
    Apply->setEnabled(C.ApplyEnabled());
  }
  cb_BroadcastInternet->setEnabled(C.BroadcastEnabled());
  cb_BroadcastLAN->setEnabled(C.BroadcastEnabled());
  // Read-only instead of disabled, so the port can still be selected and copied; the text colour
  // comes from the host as well.
  ed_ServerPort->setReadOnly(C.PortReadOnly());
  SetColour(ed_ServerPort, QPalette::Text, QtColour(C.PortColour()));
}

// Both halves are needed around the handler. Without ReadControls the host would work on old
// values, and ShowControls would then write those over what the operator has just typed.
void TMainForm::RunHandler(const std::function<void()>& Handler) {
  ReadControls();
  Handler();
  ShowControls();
}

void TMainForm::StartStop() {
  RunHandler([this] { host_->StartStop(); });
  // The hint depends on whether the server is active, which the call above may have changed.
  RenewHint();
}

void TMainForm::ShutDown() {
  RunHandler([this] { host_->ShutDown(); });
}

void TMainForm::ShowMessagePanel() {
  lb_MessageLabel->setText(QtText(host_->Message()).trimmed());
  MessagePanel->setVisible(host_->MessageVisible());
  // The panel shares its place with the tabs and must be on top of them to be seen and clicked.
  if (host_->MessageVisible()) MessagePanel->raise();
}

void TMainForm::ShowRefresh() {
  ShowConnections();
  // The pointer is used without a test, so this may run only while the host has traffic counters.
  const TServerTraffic& Traffic = *host_->Traffic();
  lb_IncommingTraffic->setText(QtText("Incomming traffic: " + Traffic.ReceivedText));
  lb_OutgoingTraffic->setText(QtText("Outgoing traffic: " + Traffic.SentText));
  RenewHint();
}

// The items are renewed in place, each known by its connection's serial: rebuilding the list
// each second would drop the admin's selection (and the current row and the scroll position)
// between a click and the context menu's choice.
void TMainForm::ShowConnections() {
  const std::vector<TServerConnectionRow>& Rows = host_->ActiveConnections();
  // Moving, removing and selecting items would emit itemSelectionChanged, and
  // TakeConnectionSelection would overwrite the flags from a half-updated list.
  const QSignalBlocker Quiet(lv_ActiveConnections);  // the rows' Selected flags are the source
  const int Count = static_cast<int>(Rows.size());
  for (int Index = 0; Index < Count; ++Index) {
    const TServerConnectionRow& Row = Rows[static_cast<size_t>(Index)];
    QTreeWidgetItem* Item = lv_ActiveConnections->topLevelItem(Index);
    // For example, the items have serials 7, 8, 9 and the rows are now 7, 9. At index 1 the item
    // is 8, so 9 is found at index 2 and moved up, giving 7, 9, 8; the loop at the end then
    // deletes 8.
    if (Item == nullptr || ConnectionSerialOf(Item) != Row.Serial) {
      // Rows only leave or join at the end: the row's item is further down, or it is new.
      int Found = Index + 1;
      while (Found < lv_ActiveConnections->topLevelItemCount() &&
             ConnectionSerialOf(lv_ActiveConnections->topLevelItem(Found)) != Row.Serial) {
        ++Found;
      }
      // A search that ran to the end leaves Found equal to the item count, which means the
      // connection has no item yet.
      Item = Found < lv_ActiveConnections->topLevelItemCount()
                 ? lv_ActiveConnections->takeTopLevelItem(Found)
                 : new QTreeWidgetItem;
      lv_ActiveConnections->insertTopLevelItem(Index, Item);
      // Needed for a new item; one that was moved already carries this serial.
      Item->setData(0, Qt::UserRole, QVariant::fromValue<qulonglong>(Row.Serial));
    }
    const QString Texts[] = {QtText(Row.Position), QtText(Row.UniqueID), QtText(Row.PlayerID),
                             QtText(Row.Nickname), QtText(Row.PlayerMode), QtText(Row.Ping)};
    for (int Column = 0; Column < static_cast<int>(std::size(Texts)); ++Column) {
      // Most texts stay the same between two refreshes, and skipping those avoids needless
      // redrawing.
      if (Item->text(Column) != Texts[Column]) Item->setText(Column, Texts[Column]);
    }
    // Done after the insertion, because an item outside a list cannot be selected and one taken
    // out has lost its selection.
    Item->setSelected(Row.Selected);
  }
  // Each row has its item in front by now, so whatever follows belongs to connections that are
  // gone. takeTopLevelItem passes ownership to the caller, hence the delete.
  while (lv_ActiveConnections->topLevelItemCount() > Count) {
    delete lv_ActiveConnections->takeTopLevelItem(Count);
  }
}

void TMainForm::TakeConnectionSelection() {
  for (TServerConnectionRow& Row : host_->ActiveConnections()) {
    // Reset first, so a row that matches none of the selected items ends up unselected. Matching
    // by serial stays right even if rows and items are not at the same positions.
    Row.Selected = false;
    for (const QTreeWidgetItem* Item : lv_ActiveConnections->selectedItems()) {
      Row.Selected = Row.Selected || ConnectionSerialOf(Item) == Row.Serial;
    }
  }
}

void TMainForm::KickSelected() {
  // The host acts on the Selected flags, so they are brought up to date before the call; the list
  // is shown again afterwards because the call may change the rows.
  TakeConnectionSelection();
  host_->KickSelectedPlayers();
  ShowConnections();
}

void TMainForm::BanSelected() {
  TakeConnectionSelection();
  host_->BanSelectedPlayers();
  ShowConnections();
}

// Both lists are drawn again together, since a ban shows up in both: as a row of the banned list
// and as a mark on the visitor's row.
void TMainForm::ShowIDLists() {
  FillIDList(lv_PlayersVisited, host_->VisitedRows());
  FillIDList(lv_PlayersBanned, host_->BannedRows());
}

void TMainForm::BanSelectedIDs() {
  // The flags must be taken before the host acts and before ShowIDLists rebuilds the lists, which
  // loses the selection.
  TakeSelection(lv_PlayersVisited, host_->VisitedRows());
  host_->BanSelectedIDs();
  ShowIDLists();
}

void TMainForm::UnbanSelectedIDs() {
  // Here the selection comes from the banned list; what is selected among the visitors plays no
  // part.
  TakeSelection(lv_PlayersBanned, host_->BannedRows());
  host_->UnbanSelectedIDs();
  ShowIDLists();
}

void TMainForm::RefreshIDLists() {
  host_->RefreshIDLists();
  ShowIDLists();
}

void TMainForm::ShowStatistics(const TDynamicChart& Chart) {
  // Drawn at exactly the label's size, so the picture is shown without scaling.
  img_Statistics->setPixmap(QPixmap::fromImage(
      ImageOfPicture(Chart.Render(img_Statistics->width(), img_Statistics->height()))));
}

void TMainForm::MapChosen() {
  // The index is stored first because ShowMapPreview asks Controls, not the box, which map is
  // selected.
  host_->Controls.cb_GameMap.ItemIndex = cb_GameMap->currentIndex();
  ShowMapPreview();
}

void TMainForm::ShowMapPreview() {
  const TServerChoice* Map = host_->Controls.cb_GameMap.Selected();
  // With no map selected the preview is an empty one, which clears the description and the picture
  // of the map shown before.
  const TMapPreview Preview = Map ? LoadMapPreview(ServerMapPath(Map->FileName)) : TMapPreview{};
  mem_LevelDescription->setPlainText(QtText(Preview.Text));
  img_LevelPreview->setPixmap(QPixmap::fromImage(ImageOfPicture(Preview.FirstPicture)));
}

void TMainForm::GalleryChosen() {
  host_->Controls.cb_GameGallery.ItemIndex = cb_GameGallery->currentIndex();
  const TServerChoice* Gallery = host_->Controls.cb_GameGallery.Selected();
  // An empty name stands for no gallery; the call is still made, so the preview does not keep the
  // gallery chosen before.
  galleryPreview_.Choose(Gallery ? Gallery->FileName : std::string());
  ShowGalleryPreview();
}

void TMainForm::NextImage() {
  // The position within the gallery is kept by galleryPreview_; the window only draws what it
  // reports.
  galleryPreview_.Next();
  ShowGalleryPreview();
}

void TMainForm::PrevImage() {
  galleryPreview_.Prev();
  ShowGalleryPreview();
}

void TMainForm::ShowGalleryPreview() {
  lb_PreviewIndexStatus->setText(QtText(galleryPreview_.StatusText()));
  const QImage Image = ImageOfPicture(galleryPreview_.Shown());
  // Without a picture the label is cleared, or it would go on showing the previous one under a new
  // status text.
  if (Image.isNull()) {
    img_GalleryPreview->clear();
    return;
  }
  // galleryPreview_ has already worked out both sides, so the scaling below takes them as they are
  // and ignores the aspect ratio.
  const TPreviewSize Size = galleryPreview_.ShownSize();
  img_GalleryPreview->setPixmap(QPixmap::fromImage(
      Image.scaled(Size.Width, Size.Height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)));
}

// Runs after a start or stop, on each refresh and when the mouse moves over the icon, so the hint
// is current when it is read. tray_ must exist.
void TMainForm::RenewHint() {
  const TQorvexServer& Server = host_->Server();
  tray_->SetHint(
      ServerTrayHint(Server.Active(), Server.Settings.CurrentMapFileName(), Server.InGameCount()));
}

void TMainForm::RunTrayCommand(int ItemIndex) {
  switch (kServerTrayItems[static_cast<size_t>(ItemIndex)].Command) {
    case TServerTrayCommand::Restore:
      tray_->Restore();
      break;
    case TServerTrayCommand::Minimize:
      tray_->Minimize();
      break;
    // Both entries call the same switch: the host decides from its own state whether to start or
    // stop.
    case TServerTrayCommand::StartServer:
    case TServerTrayCommand::StopServer:
      StartStop();
      break;
    case TServerTrayCommand::ShutDown:
      ShutDown();
      break;
    case TServerTrayCommand::Separator:
      break;
  }
}

void TMainForm::MinimizeApplication() {
  // Hidden, not minimised, so nothing of the window is left on the screen; the tray menu tells the
  // two states apart by isVisible().
  hide();
  host_->SetVisible(false);
}

void TMainForm::RestoreApplication() {
  // showNormal also ends a minimised state, which show alone would keep; the next two calls bring
  // the window in front of others and give it the focus.
  showNormal();
  raise();
  activateWindow();
  host_->SetVisible(true);
}

void TMainForm::PopupMenu(TTrayPopupMenu& Menu, int X, int Y) {
  // Rebuilt for each popup, so items whose visibility changed since the last one appear or vanish.
  TrayMenu->clear();
  for (const TTrayMenuItem& Item : Menu.Items) {
    if (!Item.Visible) continue;
    if (Item.Caption == "-") {
      TrayMenu->addSeparator();
    } else {
      TrayMenu->addAction(QtText(Item.Caption), this, Item.OnClick);
    }
  }
  // popup returns at once while the menu stays open, so the menu has to be a member and not a
  // local object.
  TrayMenu->popup(QPoint(X, Y));
}

// A sky-blue tile with a dark centre.
Picture TMainForm::ApplicationIcon() const {
  constexpr int kSide = 16;
  Picture Icon{kSide, kSide, PixelFormat::Rgb8, {}};
  for (int Y = 0; Y < kSide; ++Y) {
    for (int X = 0; X < kSide; ++X) {
      // The border is 3 pixels wide: with a side of 16, X and Y from 3 to 12 form the dark 10 by
      // 10 centre.
      const bool Border = X < 3 || Y < 3 || X >= kSide - 3 || Y >= kSide - 3;
      const TChartColour C = Border ? kServerLabelColour : TChartColour{0, 0, 0};
      // Pixels are appended row by row, three bytes each, which gives the 768 bytes of a 16 by 16
      // Rgb8 picture.
      Icon.pixels.insert(Icon.pixels.end(), {C.R, C.G, C.B});
    }
  }
  return Icon;
}

void TMainForm::RequestClose() {
  // Queued: the request may come from inside a close event or a handler of the host.
  QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
}

void TMainForm::closeEvent(QCloseEvent* Event) {
  // Comes first, because ControlsToSettings below works on Controls, not on the widgets.
  ReadControls();
  // The program ends: what the operator typed (and has not applied or started with) is saved
  // with the rest, as the web administration's fields are; the passwords in their protected form.
  if (host_->Ending()) host_->ControlsToSettings(true, false);
  if (host_->CloseQuery()) {
    // Stopped before leaving, so Qt calls no more network handlers while the program winds down.
    StopNetworkPump();
    Event->accept();
    // Asked for outright instead of being left to Qt's rule about the last closed window.
    QCoreApplication::quit();
    return;
  }
  // The host refused: the window stays and the close button means something milder. With a tray
  // icon the window goes there; without one it could not be brought back, so the operator is taken
  // through ShutDown instead.
  Event->ignore();
  if (tray_->Visible()) {
    tray_->Minimize();
  } else {
    ShutDown();
  }
}

void TMainForm::changeEvent(QEvent* Event) {
  QWidget::changeEvent(Event);
  // Change events already arrive while the constructor runs, before tray_ exists, hence the test
  // of the pointer. Without a visible icon the window stays minimised in the ordinary way, since
  // hiding it would leave no way back.
  if (Event->type() == QEvent::WindowStateChange && isMinimized() && tray_ && tray_->Visible()) {
    tray_->Minimize();
  }
}

}  // namespace qorvex::server
