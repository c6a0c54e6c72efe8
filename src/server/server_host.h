#pragma once
// ServerHost: the server window's non-visual half. It owns the game server, the web
// administration (created, started only with hosting), the log, the traffic texts, the
// statistics chart, the message panel's text and the master server's address of
// "lobbyserver.txt"; it keeps the values of the window's controls in TServerControls and does
// what the window's buttons, menus and one-second timer ask. The Qt window draws, binds its
// widgets to Controls and adds the tray icon and the tool-window style; tests drive it headless.
//
// Life: the constructor runs the window's creation (folders, server, ID lists, texture
// packages, lists, web administration, "lobbyserver.txt" and "server_config.ini", controls,
// statistics and ID rows) and installs the program's script-error and map-message entries; the
// destructor runs the window's destruction (web administration, "ServerIDs.qBl", the log's
// last line and "server.log"). "server_config.ini" and "lobbyserver.txt" are written only when
// the program ends (CloseQuery with the ending flag set). Every error while saving at the end
// is ignored. Main thread only; one ServerHost per process (the entries are process-wide).
//
// Outside changes: the web administration and admin clients change the game server's settings
// while hosting. The host then brings the controls of what changed up to date (the server
// fields, or the map and gallery selection) and tells the window, so that a later Apply or start
// hands on the values in effect instead of older ones. The game password field is among them
// (both change it); the remote and web password fields are left alone: nothing outside changes
// them. Nothing is logged for this: "Log: Get server settings" stays the reading at creation.
//
// Secrets: the web password is kept only as its hash; a typed password replaces it at start or
// Apply (the field's text is wiped then), an empty field keeps it. The game and remote passwords
// are the settings' own (see server_config.h for their form on disk); an empty remote password
// field keeps the current one, since an empty one would grant every player the admin type.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "net/master_server_address.h"
#include "net/net_timer.h"
#include "server/dynamic_chart.h"
#include "server/server_config.h"
#include "server/server_host_controls.h"
#include "server/server_host_rows.h"
#include "server/server_host_traffic.h"
#include "server/server_log.h"
#include "server/visit_charts.h"
#include "server/web_admin_host.h"

namespace qorvex {

class TQorvexServer;
class TQorvexServerConnection;
class TWebAdminComponent;
class TNetConnection;

inline constexpr char kServerHintCaption[] = "Qorvex Server";
inline constexpr char kScriptErrorCaption[] = "RunTime Error in Script";
inline constexpr int kStatisticsYearCount = 4;
inline constexpr std::size_t kMaxServerNameChars = 128;
inline constexpr std::size_t kMaxServerNewsChars = 140;
// The web port when its field is no number.
inline constexpr uint16_t kFallbackWebAdminPort = 90;

// The web administration's port of its field: 90 when the text is no number within 0..65535.
uint16_t WebAdminPortOf(std::string_view FieldText);
// The disk path of the map FileName: the program map folder's file when it exists, else the
// user map folder's.
std::string ServerMapPath(const std::string& FileName);

// What the window adds to ServerHost: each is optional.
struct TServerHostWindow {
  // A line was added to the log (the memo appends it and scrolls to its end).
  std::function<void(const std::string& Line)> LogLineAdded;
  // The message panel's text changed; shown while MessageVisible.
  std::function<void()> MessageChanged;
  // A script run-time error: the modal box titled kScriptErrorCaption with the text and OK.
  std::function<void(const std::string& Text)> ScriptError;
  // The program ends: the window closes (CloseQuery then allows it).
  std::function<void()> CloseRequested;
  // The statistics chart was filled anew: the window draws it at the image's size.
  std::function<void(const TDynamicChart& Chart)> StatisticsDrawn;
  // The one-second refresh ran (rows, traffic and hint to show).
  std::function<void()> Refreshed;
  // The game server's settings changed from outside (web administration, admin client): the
  // window shows the server fields and the map and gallery selection of Controls anew.
  std::function<void()> ControlsRenewed;
};

class ServerHost final : public TWebAdminHost {
 public:
  // ProgramFolderText: the program folder in the system's path form ending with "\" (empty:
  // the running program's). WebAdminAddress: where the web administration listens until
  // "server_config.ini" names an address ("HTTPAddress"; empty: every IPv4 address; tests
  // 127.0.0.1).
  explicit ServerHost(TServerHostWindow Window = {}, std::string ProgramFolderText = {},
                      std::string WebAdminAddress = {});
  ~ServerHost() override;
  ServerHost(const ServerHost&) = delete;
  ServerHost& operator=(const ServerHost&) = delete;

  // "[" time "] " + Text through LogSafeText, appended to the log.
  void Log(const std::string& Text) override;
  // Appends Text and a line break to the message panel and shows it; "Ok" is HideMessage.
  void ShowMessage(const std::string& Text);
  void HideMessage();

  // "server_config.ini" of ConfigFolder: read when present; written with the folder made. A
  // file or password that cannot be saved gets a log line and a message naming the file and
  // why; false then.
  bool LoadConfig();
  bool SaveConfig();
  // "lobbyserver.txt" of ConfigFolder.
  bool LoadLobbyServer();
  bool SaveLobbyServer();
  void SettingsToControls();
  void ControlsToSettings(bool WithMapAndGallery, bool MapAndGalleryOnly);

  // The start/stop button and the tray's "Start server" and "Stop server".
  void StartStop();
  void StartServer();
  void StopServer();
  // "Apply" on "Server Options" (both buttons) and on "Remote Control".
  void ApplyServerOptions();
  // "Apply" on "Game Options".
  void ApplyGameOptions();

  // The one-second refresh (the host's own timer calls it; tests call it directly).
  void Tick();

  // The connection list's context menu: acts on the selected rows.
  void KickSelectedPlayers();
  void BanSelectedPlayers();
  // "Visitors and Banns": "Bann ID" on the selected visited rows, "Un-bann ID" on the selected
  // banned rows, "Refresh".
  void BanSelectedIDs();
  void UnbanSelectedIDs();
  void RefreshIDLists();

  // The statistics buttons (and the first page at creation).
  void ShowStatistics(TVisitChartKind Kind);
  // The window was hidden or shown ("Minimize", "Restore"); restoring redraws the statistics.
  void SetVisible(bool Visible);

  // "Shut down" in the tray menu; the admin shutdown runs it too (Tick).
  void ShutDown();
  // The session ends: the program ends too.
  void EndSession();
  // The window is closing: with the ending flag set saves the configuration, stops hosting and
  // saves "lobbyserver.txt" (each error ignored) and returns true (close); without it false
  // (the window only hides).
  bool CloseQuery();

  // TWebAdminHost
  TQorvexServer* GameServer() override { return server_.get(); }
  const TServerLog* LogLines() const override { return &log_; }
  void ClearLog() override { log_.Clear(); }
  const TServerTraffic* Traffic() const override { return &traffic_; }
  std::vector<TServerConnectionRow> ConnectionRows() const override;

  TQorvexServer& Server() { return *server_; }
  TWebAdminComponent& WebAdmin() { return *webAdmin_; }
  TServerControls Controls;
  const std::string& Message() const { return message_; }
  bool MessageVisible() const { return messageVisible_; }
  bool Ending() const { return ending_; }
  TVisitChartKind StatisticsKind() const { return statisticsKind_; }
  const TDynamicChart& StatisticsChart() const { return chart_; }
  const TMasterServerAddress& LobbyServer() const { return lobbyServer_; }
  // The rows of "Active Connections"; the window sets Selected.
  std::vector<TServerConnectionRow>& ActiveConnections() { return connectionRows_; }
  std::vector<TServerIDRow>& VisitedRows() { return visitedRows_; }
  std::vector<TServerIDRow>& BannedRows() { return bannedRows_; }

 private:
  // A row's connection, known by the control block of its socket (which a weak reference keeps
  // from being reused) or, without a socket, by its address while it is listed.
  struct TRowConnection {
    uint64_t Serial = 0;
    const TQorvexServerConnection* Connection = nullptr;
    std::weak_ptr<TNetConnection> Socket;
  };
  enum class TWebAdminStart { Started, NoPassword, Failed };

  void Create();
  void Destroy();
  // The WebAdmin section as the fields and the listen address hold it.
  TWebAdminConfig WebAdminConfig() const;
  // Controls from the settings: the "Server Options" fields (name, port, game password, counts,
  // news, check boxes); the map and gallery entries the settings name (none when not listed).
  void ServerFieldsFromSettings();
  void MapAndGalleryFromSettings();
  // OnSettingsChanged of the game server: a change by any other path than the window's Apply.
  void SettingsChangedOutside(bool MapAndGallery);
  // Runs the game server's announcement of the window's own Apply (SettingsChanged, ChangeMap).
  void AnnounceAppliedControls(void (TQorvexServer::*Announce)());
  void SetControlsActive(bool Active);
  // The message of a failed start: the map that cannot be loaded, or the port and the reason.
  std::string StartFailureText() const;
  TWebAdminStart StartWebAdmin();
  void ReportWebAdminFailure(TWebAdminStart Result);
  void RefreshConnectionList();
  bool IsRowOf(const TRowConnection& Row, const TQorvexServerConnection& Connection) const;
  // The selected connection rows that have a player, each removed when Act succeeds.
  void ActOnSelectedPlayers(const std::function<bool(uint16_t PlayerID)>& Act);
  void FillBannedRows();
  void MarkVisitedRows();
  void RedrawStatistics();

  TServerHostWindow window_;
  std::string programFolderText_;
  std::string webAdminAddress_;
  TServerLog log_;
  TServerTraffic traffic_;
  std::string message_;
  bool messageVisible_ = false;
  bool ending_ = false;
  bool visible_ = true;
  bool applyingControls_ = false;  // while AnnounceAppliedControls runs
  TVisitChartKind statisticsKind_ = TVisitChartKind::PerDay;
  TDynamicChart chart_;
  TMasterServerAddress lobbyServer_;
  std::string webPasswordHash_;
  std::vector<TServerConnectionRow> connectionRows_;
  std::vector<TRowConnection> rowConnections_;  // in step with connectionRows_
  uint64_t nextSerial_ = 1;
  std::vector<TServerIDRow> visitedRows_;
  std::vector<TServerIDRow> bannedRows_;
  std::unique_ptr<TQorvexServer> server_;
  std::unique_ptr<TWebAdminComponent> webAdmin_;
  TNetTimer refreshTimer_{std::chrono::milliseconds(1000)};
};

}  // namespace qorvex
