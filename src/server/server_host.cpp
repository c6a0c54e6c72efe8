/*
 * Runs one game server with its web administration, log and lists on behalf of a window that is
 * told of changes through optional callbacks. Creating the host builds the server, reads the
 * configuration and copies the settings into Controls; starting the server or applying options
 * copies Controls back into the settings. From then on a timer drives the work: a tick refreshes
 * the connection rows, takes the traffic counts, pings and lets the server close connections. Rows
 * are copies that outlive what they show, so actions on selected rows look up the live connection
 * or ID again. Closing goes through ending_: CloseQuery refuses until it is set, then saves and
 * stops.
 */
#include "server/server_host.h"

#include <filesystem>
#include <system_error>

#include "core/engine_error.h"
#include "core/folders.h"
#include "core/integer_rounding.h"
#include "core/local_clock.h"
#include "core/package_file_name_list.h"
#include "core/random_generator.h"
#include "level/level.h"
#include "level/map_message.h"
#include "net/game_player.h"
#include "net/unique_id.h"
#include "platform/disk_path.h"
#include "platform/processor_info.h"
#include "platform/text_encoding.h"
#include "script/date_time_text.h"
#include "script/regional_settings.h"
#include "server/qorvex_server.h"
#include "server/server_config.h"
#include "server/server_unique_id_list.h"
#include "server/web_admin_component.h"
#include "server/web_admin_pages.h"
#include "server/web_admin_password.h"

namespace qorvex {

namespace {

// The engine error with this code goes to the window's ScriptError with its value alone; other
// codes become log lines.
constexpr int32_t kScriptRunTimeErrorCode = 52;
constexpr char kNoMapText[] = "You have to select a map";
constexpr char kNoGalleryText[] = "You have to select a gallery";
constexpr char kNoServerNameText[] = "You have to enter a server name";
constexpr char kNoWebPasswordText[] = "You have to enter a WebAdmin password";
constexpr char kServerStartFailedAdvice[] =
    "Please check if the desired port is not used by any other program!";
constexpr char kWebAdminFailedText[] =
    "Could not start the WebAdmin! Make sure that the desired port is not used by any other "
    "application!";
constexpr char kServerStopFailedText[] = "Could not stop the server";

std::string NowText() {
  return system_unit::DateTimeToStr(LocalNow(), system_unit::RegionalSettings());
}

// The disk path of a file in the configuration folder.
std::string ConfigFilePath(std::string_view Name) {
  return DiskPath(ConfigFolder + std::string(Name)).string();
}

// The entry of Box whose file name equals FileName without regard to case; -1 when none.
int IndexOfFileName(const TServerChoiceBox& Box, std::string_view FileName) {
  for (size_t Index = 0; Index < Box.Items.size(); ++Index) {
    if (SameText1252(Box.Items[Index].FileName, FileName)) return static_cast<int>(Index);
  }
  return -1;
}

}  // namespace

// The rows are copies with 1-based positions. The ID is kept as text, and banning or unbanning
// parses that text back to find the entry. Selections of earlier rows are not carried over.
std::vector<TServerIDRow> IDRowsOf(const TQorvexUniqueIDList& List) {
  std::vector<TServerIDRow> Rows;
  for (int Index = 0; Index < List.Count(); ++Index) {
    const TUniqueIDListEntry& Entry = *List.GetEntry(Index);
    Rows.push_back({std::to_string(Index + 1), Entry.LastNick, UniqueIDToText(Entry.ID),
                    UniqueIDListDateText(Entry.Date)});
  }
  return Rows;
}

// Text that is not a number gives the fallback port instead of making the start fail.
uint16_t WebAdminPortOf(std::string_view FieldText) {
  return static_cast<uint16_t>(ParseWireNumber(FieldText).value_or(kFallbackWebAdminPort));
}

// Modes without a name show as their number: 5 gives "Team1", while 4 (the gap in the table) gives
// "4" and 10 (past its end) gives "10".
std::string ConnectionListModeName(uint16_t Mode) {
  static constexpr const char* kNames[] = {"Connecting", "in Lobby", "Spectator", "Loading",
                                           nullptr,      "Team1",    "Team2",     "Team3",
                                           "Team4",      "Dead"};
  if (Mode < std::size(kNames) && kNames[Mode] != nullptr) return kNames[Mode];
  return std::to_string(Mode);
}

// A map in the program's folder wins over one of the same name in the user's folder. The user path
// is returned without a check, so a file missing from both shows up when the server tries to load
// it.
std::string ServerMapPath(const std::string& FileName) {
  const std::filesystem::path ProgramMap = DiskPath(MapsFolder + FileName);
  std::error_code Error;
  return (std::filesystem::is_regular_file(ProgramMap, Error) ? ProgramMap
                                                               : DiskPath(UserMapsFolder + FileName))
      .string();
}

// Index counts from 0 and is shown from 1. Until the connection has a player, the ID, nick and
// mode stay empty. Serial and Selected are not set here; RefreshConnectionList puts them in
// afterwards.
TServerConnectionRow ConnectionRowOf(const TQorvexServerConnection& Connection, int Index,
                                     int64_t Now) {
  TServerConnectionRow Row;
  Row.Position = std::to_string(Index + 1);
  if (const TQorvexGamePlayer* Player = Connection.Player) {
    Row.UniqueID = UniqueIDToText(Player->UniqueID);
    Row.PlayerID = std::to_string(Player->PlayerID);
    Row.Nickname = Player->Nick;
    Row.PlayerMode = ConnectionListModeName(Player->PlayerMode);
  }
  // While a pong is outstanding the time since the ping is shown, so the value of a silent client
  // keeps growing instead of standing at its last good ping. With a counter frequency of
  // 10,000,000, a ping sent 2,500,000 counts ago shows as 250 ms.
  const double Milliseconds =
      Connection.PongAwaited ? static_cast<double>(Now - Connection.PingCounter) /
                                   static_cast<double>(PerformanceCounterFrequency()) * 1000
                             : Connection.Ping;
  Row.Ping = std::to_string(RoundToInt64(Milliseconds)) + " ms";
  return Row;
}

ServerHost::ServerHost(TServerHostWindow Window, std::string ProgramFolderText,
                       std::string WebAdminAddress)
    : window_(std::move(Window)),
      programFolderText_(std::move(ProgramFolderText)),
      webAdminAddress_(std::move(WebAdminAddress)) {
  Create();
}

ServerHost::~ServerHost() { Destroy(); }

// The order matters: the folders are set before anything builds a path from them, the two error
// entries are in place before maps are read, and the server exists before the web administration
// and the timer that use it.
void ServerHost::Create() {
  Log("Log started at " + NowText());
  RandomGenerator.Randomize();
  const std::string Folder =
      programFolderText_.empty() ? GetProgramFolder() : AppendBackslash(programFolderText_);
  SetupFolderLocation(Folder);
  InitFolders(Folder);
  // Scripts of the server's maps are loaded, never run; a run-time error still gets its box.
  SetEngineErrorEntry([this](TObject*, int32_t Code, const std::string& Value,
                             const std::string& Text) {
    if (Code == kScriptRunTimeErrorCode) {
      if (window_.ScriptError) window_.ScriptError(Value);
    } else {
      Log("Error: " + Text + " " + Value);
    }
  });
  // The server reads map headers on this thread only (lists, map loading).
  SetMapMessageEntry([this](const std::string& Text, const std::string& Caption) {
    Log(Caption + ": " + Text);
  });

  Log("Log: Checking directories");
  std::error_code Error;
  // A folder that already exists is no error, and this overload reports failure through Error
  // instead of throwing, so the host still comes up.
  std::filesystem::create_directories(DiskPath(ConfigFolder), Error);
  SetControlsActive(false);

  Log("Log: Create server object");
  server_ = std::make_unique<TQorvexServer>();
  server_->OnLog = [this](TQorvexServer&, const std::string& Text) { Log(Text); };
  // Visits are not drawn while the host is hidden; SetVisible redraws when it is shown again.
  server_->OnVisit = [this](TQorvexServerConnection&) {
    if (visible_) RedrawStatistics();
  };
  // Changes this host announces itself are skipped, because Controls are then their source; see
  // AnnounceAppliedControls.
  server_->OnSettingsChanged = [this](TQorvexServer&, TServerSettingsChange Change) {
    if (!applyingControls_) SettingsChangedOutside(Change == TServerSettingsChange::MapAndGallery);
  };
  // The member is handed over by address before it is read; LoadLobbyServer later fills this same
  // object.
  server_->SetMasterServerAddress(&lobbyServer_);
  server_->LoadIDLists(ConfigFilePath(kServerIDsFileName));

  Log("Log: Scanning texture packages");
  server_->Level->PackageIndex->ScanFolder(TexturesFolder, true);

  Log("Log: Start server application");
  server_->BuildMapList();
  server_->BuildGalleryList();
  // The choices pair a shown name with a file name. Selections are matched by file name, so two
  // maps with the same shown name stay distinct.
  for (int Index = 0; Index < server_->MapList.Count(); ++Index) {
    const TMultiplayer_MapList_Entry& Map = *server_->MapList.GetEntry(Index);
    Controls.cb_GameMap.Items.push_back({Map.MapName, Map.FileName});
  }
  for (int Index = 0; Index < server_->GalleryList.Count(); ++Index) {
    const TMultiplayer_GalleryList_Entry& Gallery = *server_->GalleryList.GetEntry(Index);
    Controls.cb_GameGallery.Items.push_back(
        {Gallery.GalleryName + " (" + std::to_string(Gallery.PictureCount) + ")",
         Gallery.FileName});
  }

  webAdmin_ = std::make_unique<TWebAdminComponent>(*this, ProgramFolder);
  RegisterWebAdminPages(*webAdmin_, *this);
  traffic_ = TServerTraffic{};
  // A configuration that throws is logged and the host carries on with the settings as they then
  // stand. Both files share the block: if reading the lobby server throws, the server's
  // configuration is not read either.
  try {
    LoadLobbyServer();
    LoadConfig();
  } catch (const std::exception& Failure) {
    Log(std::string("Log: Could not read the configuration: ") + Failure.what());
  }
  // Must follow both the loading and the filling of the choice boxes: the map and gallery are
  // looked up among the items, and with empty boxes neither would be selected.
  SettingsToControls();

  // Enabled this late because a tick uses the server, the rows and the traffic without checking
  // that they exist.
  refreshTimer_.OnTimer = [this] { Tick(); };
  refreshTimer_.SetEnabled(true);
  HideMessage();
  ShowStatistics(TVisitChartKind::PerDay);
  RefreshIDLists();
}

// The timer goes first so that no tick reaches a freed server, and the two entries are cleared
// because they capture this host. The web administration, which refers to the host, closes before
// the server. The ID lists are saved while the server still holds them, and the log last so that
// it contains the closing lines. Those lines still reach LogLineAdded, so whatever that callback
// uses must outlive the host.
void ServerHost::Destroy() {
  refreshTimer_.SetEnabled(false);
  SetEngineErrorEntry(nullptr);
  SetMapMessageEntry(nullptr);
  Log("Log: Close Web Admin");
  webAdmin_.reset();
  Log("Log: Close server application");
  server_->SaveIDLists(ConfigFilePath(kServerIDsFileName));
  server_.reset();
  Log("Log stopped at " + NowText());
  log_.SaveToFile(ConfigFilePath(kServerLogFileName));
}

// The window receives the line as the log returned it, not the raw text.
void ServerHost::Log(const std::string& Text) {
  const std::string& Line = log_.Add(Text);
  if (window_.LogLineAdded) window_.LogLineAdded(Line);
}

// Messages pile up, one per line, until HideMessage, so two failures in one SaveConfig are both
// readable.
void ServerHost::ShowMessage(const std::string& Text) {
  message_ += Text + "\r\n";
  messageVisible_ = true;
  if (window_.MessageChanged) window_.MessageChanged();
}

void ServerHost::HideMessage() {
  message_.clear();
  messageVisible_ = false;
  if (window_.MessageChanged) window_.MessageChanged();
}

// Carries the password's hash; a password still in its field is not part of the result until
// StartWebAdmin has hashed it.
TWebAdminConfig ServerHost::WebAdminConfig() const {
  return {Controls.ed_WebAdminUser, webPasswordHash_, Controls.ed_WebAdminPort,
          Controls.cb_UseWebAdmin, webAdminAddress_};
}

// The web values are read into a copy and taken over on success, so a failed load leaves those
// controls alone. The server's settings are passed directly, without such a copy.
bool ServerHost::LoadConfig() {
  TWebAdminConfig WebAdmin = WebAdminConfig();
  if (!LoadServerConfig(ConfigFolder, server_->Settings, WebAdmin,
                        [this](const std::string& Line) { Log(Line); })) {
    return false;
  }
  Controls.ed_WebAdminUser = WebAdmin.UserName;
  webPasswordHash_ = WebAdmin.PasswordHash;
  Controls.ed_WebAdminPort = WebAdmin.Port;
  Controls.cb_UseWebAdmin = WebAdmin.Enabled;
  webAdminAddress_ = WebAdmin.Address;
  return true;
}

// Two failures are told apart and can occur together: the configuration file cannot be written, or
// it can but the key file for the passwords cannot. The result is true when neither happened.
bool ServerHost::SaveConfig() {
  TServerConfigUnsaved Unsaved;
  const bool Saved = SaveServerConfig(ConfigFolder, server_->Settings, WebAdminConfig(), &Unsaved);
  if (!Saved) {
    const std::string Text =
        "The settings were not saved: \"" + ConfigFilePath(kServerConfigFileName) +
        "\" cannot be written";
    Log("Log: " + Text);
    ShowMessage(Text);
  }
  if (!Unsaved.Passwords.empty()) {
    // Joins the names for the sentence: one name gives "A was not saved", two give "A and B were
    // not saved".
    std::string Passwords = Unsaved.Passwords[0];
    for (size_t Index = 1; Index < Unsaved.Passwords.size(); ++Index) {
      Passwords += " and " + Unsaved.Passwords[Index];
    }
    const std::string Text = "The key file \"" + Unsaved.KeyPath + "\" cannot be written (" +
                             Unsaved.KeyError + "): " + Passwords +
                             (Unsaved.Passwords.size() > 1 ? " were" : " was") +
                             " not saved, since a password is never written in the clear";
    Log("Log: " + Text);
    ShowMessage(Text);
  }
  return Saved && Unsaved.Passwords.empty();
}

bool ServerHost::LoadLobbyServer() {
  return ReadMasterServerFile(ConfigFilePath(kMasterServerFileName), lobbyServer_);
}

bool ServerHost::SaveLobbyServer() {
  return WriteMasterServerFile(ConfigFilePath(kMasterServerFileName), lobbyServer_);
}

void ServerHost::SettingsToControls() {
  Log("Log: Get server settings");
  ServerFieldsFromSettings();
  // Copied here and not in ServerFieldsFromSettings, so a settings change from outside leaves this
  // field as it was typed.
  Controls.ed_RemotePassword = server_->Settings.RemotePassword;
  MapAndGalleryFromSettings();
  Log("Log: Get server settings done");
}

void ServerHost::ServerFieldsFromSettings() {
  const TQorvexServerSettings& S = server_->Settings;
  Controls.ed_ServerName = S.ServerName;
  Controls.ed_ServerPort = std::to_string(S.ServerPort);
  Controls.ed_ServerPassword = S.Password;
  Controls.ed_MaxPlayers = std::to_string(S.MaxPlayers);
  Controls.ed_MaxConnections = std::to_string(S.MaxConnections);
  Controls.ed_ServerNews = S.News;
  Controls.cb_NickChangeable = S.UserCanChangeNick;
  Controls.cb_FilesDownloadable = S.FilesDownloadable;
  Controls.cb_BroadcastInternet = S.InternetServer;
  Controls.cb_BroadcastLAN = S.BroadcastServer;
}

// The setting holds the map as a path while the choices hold bare file names, hence
// CurrentMapFileName. A file that is not among the choices gives -1, no selection, and StartStop
// then asks for one.
void ServerHost::MapAndGalleryFromSettings() {
  const TQorvexServerSettings& S = server_->Settings;
  Controls.cb_GameMap.ItemIndex = IndexOfFileName(Controls.cb_GameMap, S.CurrentMapFileName());
  Controls.cb_GameGallery.ItemIndex = IndexOfFileName(Controls.cb_GameGallery, S.CurrentPictures);
}

// Rereads just the half that changed, so edits not yet applied in the other half survive.
void ServerHost::SettingsChangedOutside(bool MapAndGallery) {
  if (MapAndGallery) {
    MapAndGalleryFromSettings();
  } else {
    ServerFieldsFromSettings();
  }
  if (window_.ControlsRenewed) window_.ControlsRenewed();
}

// Calls Announce on the server with applyingControls_ raised. Without the flag, a settings event
// raised during the call would write the settings back over the controls being applied.
void ServerHost::AnnounceAppliedControls(void (TQorvexServer::*Announce)()) {
  applyingControls_ = true;
  (server_.get()->*Announce)();
  applyingControls_ = false;
}

// The flags pick the half to copy: (true, false) at the start takes everything, (false, false) the
// server fields without map and gallery, (true, true) map and gallery alone.
void ServerHost::ControlsToSettings(bool WithMapAndGallery, bool MapAndGalleryOnly) {
  Log("Log: Set server settings");
  TQorvexServerSettings& S = server_->Settings;
  if (!MapAndGalleryOnly) {
    S.ServerName = Controls.ed_ServerName.substr(0, kMaxServerNameChars);
    // A field that is not a number keeps the old setting: with MaxPlayers at 16 and "abc" typed,
    // 16 stays, though the field still shows "abc".
    S.ServerPort = ParseWireNumber(Controls.ed_ServerPort).value_or(S.ServerPort);
    S.MaxPlayers = ParseWireNumber(Controls.ed_MaxPlayers).value_or(S.MaxPlayers);
    S.MaxConnections = ParseWireNumber(Controls.ed_MaxConnections).value_or(S.MaxConnections);
    S.Password = Controls.ed_ServerPassword;
    S.UserCanChangeNick = Controls.cb_NickChangeable;
    S.FilesDownloadable = Controls.cb_FilesDownloadable;
    S.News = Controls.ed_ServerNews.substr(0, kMaxServerNewsChars);
    // An empty field keeps the present remote password, unlike the server password above, which an
    // empty field clears.
    if (!Controls.ed_RemotePassword.empty()) S.RemotePassword = Controls.ed_RemotePassword;
    S.InternetServer = Controls.cb_BroadcastInternet;
    S.BroadcastServer = Controls.cb_BroadcastLAN;
  }
  if (!WithMapAndGallery) return;
  // Without a selection the setting keeps its value, here and for the map below.
  if (const TServerChoice* Gallery = Controls.cb_GameGallery.Selected()) {
    S.CurrentPictures = Gallery->FileName;
  }
  if (const TServerChoice* Map = Controls.cb_GameMap.Selected()) {
    // As a disk path: the game server opens the map file with it.
    S.CurrentMap = ServerMapPath(Map->FileName);
  }
}

void ServerHost::StartStop() {
  if (server_->Active()) {
    Log("Log: stopping server");
    StopServer();
    Controls.sb_StartStopServer = kStartServerAgainCaption;
    return;
  }
  // The first missing entry is the one reported, and nothing is copied to the settings until all
  // three are there.
  if (!Controls.cb_GameMap.Selected()) return ShowMessage(kNoMapText);
  if (!Controls.cb_GameGallery.Selected()) return ShowMessage(kNoGalleryText);
  if (Controls.ed_ServerName.empty()) return ShowMessage(kNoServerNameText);
  StartServer();
}

// The controls become settings before Start, which reads none of the controls itself. If Start
// fails, the host stays in its stopped state with the reason both logged and shown.
void ServerHost::StartServer() {
  const auto Started = std::chrono::steady_clock::now();
  Log("Log: Starting server");
  ControlsToSettings(true, false);
  if (!server_->Start()) {
    Log("Log: FAILED TO START SERVER");
    // In the log too: a server run without a desktop shows no window.
    const std::string Text = StartFailureText();
    Log("Log: " + Text);
    ShowMessage(Text);
    return;
  }
  // The game server keeps running when the web administration cannot start; the failure is
  // reported and the start still counts as done.
  if (Controls.cb_UseWebAdmin) {
    Log("Log: Starting Web Admin");
    const TWebAdminStart Result = StartWebAdmin();
    if (Result != TWebAdminStart::Started) {
      Log("Log: Could not start WebAdmin!");
      ReportWebAdminFailure(Result);
    }
  }
  const auto Elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::steady_clock::now() - Started);
  Log("Log: Server started in " + ElapsedTimeText(Elapsed.count()));
  SetControlsActive(true);
  Controls.sb_StartStopServer = kStopServerCaption;
}

// For a map, a missing file is named first, then the server's own reason, then a general text when
// that reason is empty. The other failures are reported as a problem with the TCP port.
std::string ServerHost::StartFailureText() const {
  const TServerStartFailure& Failure = server_->StartFailure();
  const TQorvexServerSettings& S = server_->Settings;
  if (Failure.Kind == TServerStartFailure::TKind::Map) {
    std::error_code Error;
    const std::string Why = !std::filesystem::exists(S.CurrentMap, Error) ? "the file does not exist"
                            : Failure.Reason.empty() ? "it is not a readable map"
                                                     : Failure.Reason;
    return "Could not start the server: the map \"" + S.CurrentMap + "\" cannot be loaded (" +
           Why + ").";
  }
  return "Could not start the server on TCP port " + std::to_string(S.ServerPort) + " (" +
         Failure.Reason + "). " + kServerStartFailedAdvice;
}

void ServerHost::StopServer() {
  // When the server does not stop, the web administration keeps running and the controls stay
  // active, matching a server that is still up.
  if (!server_->Stop()) {
    Log("Log: FAILED TO STOP SERVER");
    ShowMessage(kServerStopFailedText);
    return;
  }
  webAdmin_->Stop();
  Log("Log: Server stopped");
  SetControlsActive(false);
}

// A newly typed password replaces the stored hash; with an empty field the hash from the
// configuration or an earlier start is used. Having neither gives NoPassword, so the web
// administration does not start without one.
ServerHost::TWebAdminStart ServerHost::StartWebAdmin() {
  try {
    if (!Controls.ed_WebAdminPassword.empty()) {
      webPasswordHash_ = HashWebAdminPassword(Controls.ed_WebAdminPassword);
      // The field is wiped whether hashing succeeds or throws, so the clear text does not stay in
      // the controls. When it throws, the earlier hash is kept.
      WipeText(Controls.ed_WebAdminPassword);
    }
  } catch (const std::runtime_error&) {
    WipeText(Controls.ed_WebAdminPassword);
    return TWebAdminStart::Failed;
  }
  if (webPasswordHash_.empty()) return TWebAdminStart::NoPassword;
  return webAdmin_->Start(WebAdminPortOf(Controls.ed_WebAdminPort), Controls.ed_WebAdminUser, webPasswordHash_, webAdminAddress_)
             ? TWebAdminStart::Started
             : TWebAdminStart::Failed;
}

void ServerHost::ReportWebAdminFailure(TWebAdminStart Result) {
  ShowMessage(Result == TWebAdminStart::NoPassword ? kNoWebPasswordText : kWebAdminFailedText);
}

// Applies the server fields without map and gallery, then brings the web administration in line
// with its checkbox. The settings are written before the announcement, so the server acts on the
// new values.
void ServerHost::ApplyServerOptions() {
  if (!Controls.ApplyEnabled()) return;
  if (Controls.ed_ServerName.empty()) return ShowMessage(kNoServerNameText);
  ControlsToSettings(false, false);
  Log("Log: Apply Changed Server settings");
  AnnounceAppliedControls(&TQorvexServer::SettingsChanged);
  if (!Controls.cb_UseWebAdmin) {
    Log("Log: Stopping web admin");
    webAdmin_->Stop();
    return;
  }
  Log("Log: Starting WebAdmin ...");
  const TWebAdminStart Result = StartWebAdmin();
  if (Result == TWebAdminStart::Started) {
    Log("Log: WebAdmin started");
  } else {
    Log("Log: Could not start WebAdmin");
    ReportWebAdminFailure(Result);
  }
}

// Needs no check of the server name, since just the map and gallery are copied.
void ServerHost::ApplyGameOptions() {
  if (!Controls.ApplyEnabled()) return;
  ControlsToSettings(true, true);
  Log("Log: Apply change map");
  AnnounceAppliedControls(&TQorvexServer::ChangeMap);
}

void ServerHost::SetControlsActive(bool Active) { Controls.Active = Active; }

// The rows are refreshed before CheckConnections, which may free connections, so until the next
// tick a row can name a connection that is gone. IsRowOf is made for that.
void ServerHost::Tick() {
  if (server_->Active()) {
    RefreshConnectionList();
  } else {
    connectionRows_.clear();
    rowConnections_.clear();
  }
  // The server's counters are zeroed right after being read, so the traffic is given the bytes
  // since the previous tick, not a running total.
  traffic_.Update(static_cast<int64_t>(server_->BytesReceived),
                  static_cast<int64_t>(server_->BytesSent));
  server_->BytesReceived = 0;
  server_->BytesSent = 0;
  server_->PingAll();
  server_->CheckConnections();
  server_->BlackList.Purge();
  // The request is cleared so that it acts once. ending_ has to be set before CloseRequested, or
  // CloseQuery would refuse, and the tick ends without a Refreshed for a window that was just
  // asked to close.
  if (server_->ShutDown) {
    server_->ShutDown = false;
    ending_ = true;
    if (server_->Active()) StartStop();
    if (window_.CloseRequested) window_.CloseRequested();
    return;
  }
  if (window_.Refreshed) window_.Refreshed();
}

// The address alone is not enough: a new connection can be allocated where a freed one was. Two
// sockets match when neither owner orders before the other, which holds for the same shared object
// and works without dereferencing the row's pointer. Connections without a socket all match in
// this part, leaving the address to decide.
bool ServerHost::IsRowOf(const TRowConnection& Row,
                         const TQorvexServerConnection& Connection) const {
  return Row.Connection == &Connection && !Row.Socket.owner_before(Connection.Socket) &&
         !Connection.Socket.owner_before(Row.Socket);
}

// Updates the rows in place instead of rebuilding them, so they keep their order, serial and
// selection. Of connections A, B and C with serials 7, 8 and 9, when A leaves, B's row moves to
// position 1 but keeps serial 8. rowConnections_ and connectionRows_ run in parallel and must be
// changed together.
void ServerHost::RefreshConnectionList() {
  const int Count = server_->ConnectionListCount();
  // The row of each listed connection, -1 for none.
  std::vector<int> RowOfConnection(static_cast<size_t>(Count), -1);
  // Backwards, so that erasing a row does not shift those still to be visited.
  for (size_t Row = rowConnections_.size(); Row-- > 0;) {
    bool Listed = false;
    for (int Index = 0; Index < Count && !Listed; ++Index) {
      Listed = IsRowOf(rowConnections_[Row], *server_->GetConnection(Index));
    }
    if (!Listed) {
      rowConnections_.erase(rowConnections_.begin() + static_cast<std::ptrdiff_t>(Row));
      connectionRows_.erase(connectionRows_.begin() + static_cast<std::ptrdiff_t>(Row));
    }
  }
  const int64_t Now = PerformanceCounter();
  for (int Index = 0; Index < Count; ++Index) {
    const TQorvexServerConnection& Connection = *server_->GetConnection(Index);
    size_t Row = 0;
    while (Row < rowConnections_.size() && !IsRowOf(rowConnections_[Row], Connection)) ++Row;
    if (Row == rowConnections_.size()) {
      rowConnections_.push_back({nextSerial_++, &Connection, Connection.Socket});
      connectionRows_.emplace_back();
    }
    // ConnectionRowOf returns a fresh row, so the selection is saved across the assignment and the
    // serial put back.
    const bool Selected = connectionRows_[Row].Selected;
    connectionRows_[Row] = ConnectionRowOf(Connection, Index, Now);
    connectionRows_[Row].Serial = rowConnections_[Row].Serial;
    connectionRows_[Row].Selected = Selected;
  }
}

// Lists open connections only and numbers them without gaps: if the second of three is closed, the
// others get positions 1 and 2. The rows are made anew, without serials or selection.
std::vector<TServerConnectionRow> ConnectionRowsOf(const TQorvexServer& Server) {
  std::vector<TServerConnectionRow> Rows;
  const int64_t Now = PerformanceCounter();
  for (int Index = 0; Index < Server.ConnectionListCount(); ++Index) {
    const TQorvexServerConnection& Connection = *Server.GetConnection(Index);
    if (Connection.Connected()) {
      Rows.push_back(ConnectionRowOf(Connection, static_cast<int>(Rows.size()), Now));
    }
  }
  return Rows;
}

std::vector<TServerConnectionRow> ServerHost::ConnectionRows() const {
  return ConnectionRowsOf(*server_);
}

// Calls Act with the player of each selected row and removes the rows for which it succeeds; a
// refused one stays, still selected. The connection is searched among the server's present ones
// because the row's own pointer may be stale. After an erase Row stays put, since the next row has
// moved into its place.
void ServerHost::ActOnSelectedPlayers(const std::function<bool(uint16_t PlayerID)>& Act) {
  bool AnySucceeded = false;
  for (size_t Row = 0; Row < connectionRows_.size();) {
    const TQorvexServerConnection* Connection = nullptr;
    for (int Index = 0; Index < server_->ConnectionListCount() && !Connection; ++Index) {
      const TQorvexServerConnection* Candidate = server_->GetConnection(Index);
      if (IsRowOf(rowConnections_[Row], *Candidate)) Connection = Candidate;
    }
    if (connectionRows_[Row].Selected && Connection && Connection->Player &&
        Act(Connection->Player->PlayerID)) {
      AnySucceeded = true;
      connectionRows_.erase(connectionRows_.begin() + static_cast<std::ptrdiff_t>(Row));
      rowConnections_.erase(rowConnections_.begin() + static_cast<std::ptrdiff_t>(Row));
    } else {
      ++Row;
    }
  }
  // Left until the loop is done because it can free connections, and run at once so that the
  // effect does not wait for the next tick.
  if (AnySucceeded) server_->CheckConnections();
}

void ServerHost::KickSelectedPlayers() {
  ActOnSelectedPlayers([this](uint16_t PlayerID) { return server_->KickPlayer(PlayerID); });
}

void ServerHost::BanSelectedPlayers() {
  ActOnSelectedPlayers([this](uint16_t PlayerID) { return server_->BanPlayer(PlayerID); });
}

// The marks come last because they are written into the visited rows built here.
void ServerHost::RefreshIDLists() {
  visitedRows_ = IDRowsOf(server_->IDLists.Visited);
  FillBannedRows();
  MarkVisitedRows();
}

void ServerHost::FillBannedRows() { bannedRows_ = IDRowsOf(server_->IDLists.Banned); }

// Being banned takes precedence, so a banned player who is still connected is marked Banned. The
// mark is reset first, so a lifted ban or a departed player loses it. Selections are left alone.
void ServerHost::MarkVisitedRows() {
  for (TServerIDRow& Row : visitedRows_) {
    TUniqueID ID;
    Row.Mark = TVisitedRowMark::None;
    if (!TextToUniqueID(Row.UniqueID, ID)) continue;
    if (server_->IDLists.IsBanned(ID)) {
      Row.Mark = TVisitedRowMark::Banned;
    } else if (server_->Players.IndexOfUniqueID(ID) >= 0) {
      Row.Mark = TVisitedRowMark::Connected;
    }
  }
}

// Rows name their entries by ID, not by index: the visited list changes at every admission.
void ServerHost::BanSelectedIDs() {
  TQorvexServerUniqueIDList& Lists = server_->IDLists;
  for (const TServerIDRow& Row : visitedRows_) {
    TUniqueID ID;
    if (!Row.Selected || !TextToUniqueID(Row.UniqueID, ID)) continue;
    // The list's nick is preferred as the row may be older; an ID that has left the visited list
    // is banned under the row's nick.
    const TUniqueIDListEntry* Entry = Lists.Visited.GetEntry(Lists.Visited.IndexOf(ID));
    Lists.Banned.AddOrTouch(ID, Entry ? Entry->LastNick : Row.LastNick);
  }
  // The banned rows are rebuilt, while the visited ones just get new marks and so keep their
  // selection.
  FillBannedRows();
  MarkVisitedRows();
}

// The index is looked up for each ID at the moment of deletion, since earlier deletions move the
// entries. The rows are copies and stay valid throughout the loop.
void ServerHost::UnbanSelectedIDs() {
  TQorvexUniqueIDList& Banned = server_->IDLists.Banned;
  for (size_t Row = bannedRows_.size(); Row-- > 0;) {
    TUniqueID ID;
    if (bannedRows_[Row].Selected && TextToUniqueID(bannedRows_[Row].UniqueID, ID)) {
      Banned.Delete(Banned.IndexOf(ID));
    }
  }
  FillBannedRows();
  MarkVisitedRows();
}

void ServerHost::ShowStatistics(TVisitChartKind Kind) {
  statisticsKind_ = Kind;
  RedrawStatistics();
}

// Fills the chart anew from the daily visits for the kind last chosen with ShowStatistics, ending
// at today's local date.
void ServerHost::RedrawStatistics() {
  chart_.Colours = kServerChartColours;
  FillVisitChart(chart_, statisticsKind_, LocalNow(), kStatisticsYearCount,
                 server_->IDLists.DailyVisits);
  if (window_.StatisticsDrawn) window_.StatisticsDrawn(chart_);
}

// Redrawing on show brings in the visits that OnVisit skipped while hidden.
void ServerHost::SetVisible(bool Visible) {
  visible_ = Visible;
  if (Visible) RedrawStatistics();
}

// Does at once what a tick does for the server's ShutDown flag. The server is stopped before the
// window is asked to close.
void ServerHost::ShutDown() {
  Log("Log: Shutting Down ...");
  ending_ = true;
  if (server_->Active()) StartStop();
  if (window_.CloseRequested) window_.CloseRequested();
}

// Does not stop the server itself; CloseQuery does so when the window asks whether it may close.
void ServerHost::EndSession() {
  ending_ = true;
  if (window_.CloseRequested) window_.CloseRequested();
}

// False means the window may not close yet. Once ending, a failed save or stop is reported but
// does not hold up the close. The saved server settings are those last applied, while the web
// administration's values are taken from the controls as they stand.
bool ServerHost::CloseQuery() {
  if (!ending_) return false;
  SaveConfig();
  if (server_->Active()) StopServer();
  SaveLobbyServer();
  return true;
}

}  // namespace qorvex
