#pragma once
// server::TMainForm: the QorvexServer window. It only shows ServerHost, which does the work
// headless: its widgets carry the names and texts of TServerControls, are copied into the host
// before each handler and back after it, and the host's hooks (log lines, message panel,
// statistics, script errors, closing, the one-second refresh) redraw what changed.
//
// The window also owns the tray icon (with its backend: Qt's tray when the desktop has one, a
// test's fake, or none) and the network pump, which polls the network loop (the host's one-second
// timer and every socket) and drains the main-thread queue whenever the loop's descriptor turns
// readable (a socket notifier) and each time before Qt's loop sleeps (for what the window's own
// handlers started). Between events the program sleeps: no timer polls.
//
// Closing: without the ending flag the close box hides the window while the tray icon is shown,
// and runs "Shut down" without one (a hidden window could not be reached again). "Shut down",
// the admin shutdown, a termination signal and the session manager's commit request end the
// program: the window closes, and destroying it destroys the host, which writes its files.
#include <QWidget>
#include <functional>
#include <memory>
#include <string>

#include "server/server_host.h"
#include "serverui/server_previews.h"
#include "serverui/tray_icon.h"

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QMessageBox;
class QPlainTextEdit;
class QPushButton;
class QSocketNotifier;
class QTabWidget;
class QTreeWidget;

namespace qorvex::server {

inline constexpr int kMainFormWidth = 604;
inline constexpr int kMainFormHeight = 477;

// The modal box of a script run-time error: caption kScriptErrorCaption, the text, OK.
std::unique_ptr<QMessageBox> ScriptErrorBox(const std::string& Text, QWidget* Parent);

struct TMainFormOptions {
  // As ServerHost takes them (tests: temporary folders, 127.0.0.1).
  std::string ProgramFolderText;
  std::string WebAdminAddress;
  // The tray's backend; nil: Qt's tray when the desktop has one, else none.
  std::unique_ptr<TTrayBackend> TrayBackend;
  // Each log line also to standard output (the program: a terminal or service manager keeps
  // the log while it runs).
  bool EchoLog = false;
};

class TMainForm : public QWidget, private TTrayIconOwner {
 public:
  explicit TMainForm(TMainFormOptions Options = {});
  ~TMainForm() override;

  ServerHost& Host() { return *host_; }
  TTrayIcon& Tray() { return *tray_; }
  // Shows a script error; the modal box by default (tests replace it).
  std::function<void(const std::string& Text)> ShowScriptError;

  // The handlers of the buttons and menus, as a click runs them.
  void StartStop();
  void ShutDown();
  // Draws a random picture of the newly chosen gallery.
  void GalleryChosen();
  void MapChosen();
  void NextImage();
  void PrevImage();
  // The context menus of the lists, enabled for the list that asks.
  void KickSelected();
  void BanSelected();
  void BanSelectedIDs();
  void UnbanSelectedIDs();
  void RefreshIDLists();
  // The tray menu's commands.
  void RunTrayCommand(int ItemIndex);
  // The one-second refresh's view: connections, traffic and the hint.
  void ShowRefresh();

  // Widgets by their names.
  QTabWidget* pc_MainPages;
  QFrame* MessagePanel;
  QLabel* lb_MessageLabel;
  QPushButton* sb_MessageOk;
  QLineEdit *ed_ServerName, *ed_ServerPort, *ed_ServerPassword, *ed_MaxPlayers, *ed_MaxConnections,
      *ed_ServerNews;
  QCheckBox *cb_NickChangeable, *cb_FilesDownloadable, *cb_BroadcastInternet, *cb_BroadcastLAN;
  QPushButton *sb_StartStopServer, *sb_ApplyServerOptions1, *sb_ApplyServerOptions2;
  QLineEdit *ed_RemotePassword, *ed_WebAdminUser, *ed_WebAdminPassword, *ed_WebAdminPort;
  QCheckBox* cb_UseWebAdmin;
  QPushButton* sb_ApplyRemoteControl;
  QComboBox *cb_GameMap, *cb_GameGallery;
  QLabel *img_LevelPreview, *img_GalleryPreview, *lb_PreviewIndexStatus;
  QPlainTextEdit* mem_LevelDescription;
  QPushButton *sb_NextImage, *sb_PrevImage, *sb_ApplyGameOptions;
  QTreeWidget* lv_ActiveConnections;
  QLabel *lb_IncommingTraffic, *lb_OutgoingTraffic;
  QMenu* ConnectionMenu;
  QPlainTextEdit* mem_ServerLog;
  QPushButton* sb_ClearLog;
  QLabel* img_Statistics;
  QPushButton *sb_StatPerDay, *sb_StatPerMonth, *sb_StatPerYear;
  QTreeWidget *lv_PlayersBanned, *lv_PlayersVisited;
  QMenu* IDMenu;
  QPushButton* sb_RefreshIDs;
  // The tray menu as last popped up.
  QMenu* TrayMenu;

 protected:
  void closeEvent(QCloseEvent* Event) override;
  void changeEvent(QEvent* Event) override;

 private:
  // TTrayIconOwner
  void MinimizeApplication() override;
  void RestoreApplication() override;
  void PopupMenu(TTrayPopupMenu& Menu, int X, int Y) override;
  Picture ApplicationIcon() const override;

  void BuildPages();
  QWidget* BuildServerOptions();
  QWidget* BuildRemoteControl();
  QWidget* BuildGameOptions();
  QWidget* BuildActiveConnections();
  QWidget* BuildServerLog();
  QWidget* BuildStatistics();
  QWidget* BuildVisitors();
  void BuildMessagePanel(QWidget* Parent);
  void Connect();
  void CreateTray(std::unique_ptr<TTrayBackend> Backend);
  void StartNetworkPump();
  void PumpNetwork();
  void StopNetworkPump();
  // The widgets' values into Host().Controls, and back with the controls' state.
  void ReadControls();
  void ShowControls();
  // The "Server Options" fields of Host().Controls (also after an outside change).
  void ShowServerFields();
  // An outside change: the server fields and the map and gallery selection anew.
  void ShowRenewedControls();
  // Runs a host handler between ReadControls and ShowControls.
  void RunHandler(const std::function<void()>& Handler);
  void ShowMessagePanel();
  void ShowConnections();
  // The list's selection into the rows' Selected flags, by connection (kept as the admin
  // changes it, so the one-second refresh shows it again).
  void TakeConnectionSelection();
  void ShowIDLists();
  void ShowStatistics(const TDynamicChart& Chart);
  void ShowMapPreview();
  void ShowGalleryPreview();
  void RenewHint();
  void RequestClose();

  std::unique_ptr<ServerHost> host_;
  std::unique_ptr<TTrayBackend> trayBackend_;
  std::unique_ptr<TTrayIcon> tray_;
  TTrayPopupMenu trayPopup_;
  TGalleryPreview galleryPreview_;
  QSocketNotifier* networkWait_ = nullptr;
  QMetaObject::Connection pumpBeforeSleep_;  // disconnected once the pump stopped
  bool pollingNetwork_ = false;
};

}  // namespace qorvex::server
