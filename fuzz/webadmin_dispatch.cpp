// Feeds arbitrary bytes through the HTTP parser and the web administration's handlers and inner
// pages, with a host over a game server (not hosting) that holds banned IDs, daily visits and
// a log. The first byte's bit 0 logs the client in first (a session whose cookie and form
// token are the seeds' fixed texts); the rest is the stream of requests. Checks: every request
// gets one whole answer with a status line, and the password never shows in an answer or a log
// line unless the request's own head or user name carries it (a page name is shown back, escaped;
// an unknown user name is logged) or a setting the pages show holds it (a request may set the
// game password, the server name or the news to that text). The inner pages run over a game server that is not hosting, in
// fixture folders holding maps and galleries (and files of both kinds beside them): the map and
// the gallery only ever change to files inside the four folders, and the settings stay within
// what every viewer reads.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <variant>

#include "../tests/support/map_fixture.h"
#include "../tests/support/quartered_gallery.h"
#include "../tests/support/server_pages_host.h"
#include "core/local_clock.h"
#include "core/safe_names.h"
#include "fuzz_input.h"
#include "fuzz_temp_folder.h"
#include "net/net_loop.h"
#include "net/unique_id.h"
#include "server/http_form.h"
#include "server/qorvex_server.h"
#include "server/web_admin_component.h"
#include "server/web_admin_pages.h"
#include "type_folders.h"

namespace qorvex::fuzz_target::webadmin_dispatch {

namespace {

using namespace qorvex;

constexpr const char* kDispatchPassword = "Fuzz-Password-9";
// Fixed tokens the seeds carry, 43 characters like real ones.
const std::string kDispatchCookie(43, 'S');
const std::string kDispatchFormToken(43, 'F');
// Whether the request being handled names the password in its head or its user name (then an
// answer or a log line may show it back).
bool DispatchHeadHasPassword = false;

bool HoldsDispatchPassword(const std::string& Text) {
  return Text.find(kDispatchPassword) != std::string::npos;
}

// The settings the pages show, as a request may have set them.
bool ShownSettingsHoldPassword(const TQorvexServerSettings& Settings) {
  return HoldsDispatchPassword(Settings.Password) || HoldsDispatchPassword(Settings.ServerName) ||
         HoldsDispatchPassword(Settings.News);
}

void RequireLogLineWithoutPassword(const std::string& Line) {
  if (!DispatchHeadHasPassword && HoldsDispatchPassword(Line)) std::abort();
}

TQorvexServer& DispatchGameServer() {
  static TQorvexServer Server;
  static const bool Filled = [] {
    TUniqueID ID;
    for (uint32_t Number = 1; Number <= 3; ++Number) {
      MakeUniqueID(Number, 0x5A5A5A, 0x123456, ID);
      Server.IDLists.Banned.AddOrTouch(ID, "<b>banned");
    }
    Server.IDLists.DailyVisits.AddVisit(LocalNow());
    return true;
  }();
  (void)Filled;
  return Server;
}

namespace fs = std::filesystem;

std::string DispatchMapFile;
constexpr const char* kDispatchGallery = "Start.qtp";

bool IsDispatchFolderFile(const std::string& Folder, const std::string& Name) {
  return IsConfinedRelativeName(Name) && fs::is_regular_file(DiskPath(Folder + Name));
}

// The map and gallery are the fixture's or files of the four folders; the settings within what
// every viewer reads.
void RequireSettingsInside(const TQorvexServerSettings& Settings) {
  const std::string& Map = Settings.CurrentMap;
  bool MapInside = Map == DispatchMapFile;
  for (const std::string* Folder : {&MapsFolder, &UserMapsFolder}) {
    const std::string Start = (DiskPath(*Folder) / "").string();
    MapInside = MapInside || (Map.rfind(Start, 0) == 0 &&
                              IsBareFileName(std::string_view(Map).substr(Start.size())) &&
                              fs::is_regular_file(Map));
  }
  const std::string& Gallery = Settings.CurrentPictures;
  if (!MapInside ||
      !(Gallery == kDispatchGallery || IsDispatchFolderFile(GalleriesFolder, Gallery) ||
        IsDispatchFolderFile(UserGalleriesFolder, Gallery)) ||
      !std::isfinite(Settings.GroundForce) || !(Settings.GameSpeed >= 1) ||
      Settings.GameSpeed > 10000 || Settings.MaxPlayers < 0 || Settings.MaxPlayers > 128 ||
      Settings.MaxConnections < 0 || Settings.MaxConnections > 128 ||
      Settings.Password.size() > kMaxGamePasswordBytes || Settings.ServerName.size() > 128 ||
      Settings.News.size() > 140) {
    std::abort();
  }
}

const std::string& DispatchPasswordHash() {
  static const std::string Hash = HashWebAdminPassword(kDispatchPassword);
  return Hash;
}

void RequireWholeAnswer(const std::string& Response) {
  if (Response.rfind("HTTP/1.1 ", 0) != 0 || Response.find("\r\n\r\n") == std::string::npos ||
      (!DispatchHeadHasPassword && HoldsDispatchPassword(Response))) {
    std::abort();
  }
}

}  // namespace

// Maps and galleries in both folders of each, and one of each kind beside them.
int Initialize(int* /*argc*/, char*** /*argv*/) {
  const fs::path Root = fuzz::MakeFuzzTempFolder("fuzz_webadmin_dispatch");
  if (Root.empty()) return 1;
  fuzz::PlaceTypeFolders(Root);
  for (const std::string* Folder : {&MapsFolder, &UserMapsFolder, &GalleriesFolder,
                                    &UserGalleriesFolder}) {
    fs::create_directories(DiskPath(*Folder + "sub"));
  }
  DispatchMapFile = DiskPath(MapsFolder + "Fixture.qMp").string();
  for (const std::string& Map : {DispatchMapFile, DiskPath(UserMapsFolder + "User.qMp").string(),
                                 (Root / "Outside.qMp").string()}) {
    test::WriteFixtureMap(Map);
  }
  for (const std::string& Gallery :
       {DiskPath(GalleriesFolder + "sub\\g.qtp").string(),
        DiskPath(UserGalleriesFolder + "Mine.qtp").string(), (Root / "Outside.qtp").string()}) {
    test::WriteQuarteredGallery(Gallery, "Gallery", {{8, 8}});
  }
  return 0;
}

int TestOneInput(const uint8_t* Data, size_t Size) {
  fuzz::TFuzzInput Input(Data, Size);
  const bool LoggedIn = (Input.Byte() & 1) != 0;
  // One component for every input (its worker thread is costly to start); the accounts and
  // sessions are set up afresh.
  static test::TServerPagesHost Host(DispatchGameServer());
  static TWebAdminComponent Admin(Host, "/nonexistent/",
                                  [](const std::string&, const std::string& Clear) {
                                    return Clear == kDispatchPassword;
                                  });
  static const bool Registered = [] {
    Host.Logged = RequireLogLineWithoutPassword;
    RegisterWebAdminPages(Admin, Host);
    return true;
  }();
  (void)Registered;
  // The console page shows the log: it starts each input with one line.
  Host.ClearLog();
  Host.Log("<script>line</script>");
  TQorvexServer& Server = DispatchGameServer();
  TQorvexServerSettings& Settings = Server.Settings;
  Settings.SetDefaults();
  Settings.CurrentMap = DispatchMapFile;
  Settings.CurrentPictures = kDispatchGallery;
  TUserDataBase& Users = Admin.UserDataBase();
  Users.Clear();
  Users.AddUser("admin", "admin", kAdministratorRights, DispatchPasswordHash());
  Admin.HTTPServer().IPList().Clear();
  TRegisteredIPListEntry& Session = Admin.HTTPServer().IPList().StartSession("10.0.0.1");
  Session.SessionToken = kDispatchCookie;
  Session.FormToken = kDispatchFormToken;
  if (LoggedIn) {
    Session.UserName = "admin";
    Session.Rights = kAdministratorRights;
    Users.FindUser("admin")->Login("10.0.0.1");
  }

  THTTPParser Parser;
  Parser.Append(Input.Bytes(Size));
  while (true) {
    THTTPParseStep Step = Parser.Next();
    const THTTPRequest* Request = std::get_if<THTTPRequest>(&Step);
    if (!Request) break;
    DispatchHeadHasPassword = HoldsDispatchPassword(Request->Head) ||
                              HoldsDispatchPassword(DecodeFormValue(Request->Head)) ||
                              HoldsDispatchPassword(GetFormField(Request->PostedData, "username")) ||
                              ShownSettingsHoldPassword(Settings);
    std::string Response;
    Admin.HTTPServer().HandleRequest(*Request, "10.0.0.1",
                                     [&Response](std::string Answer) { Response = std::move(Answer); });
    // A login waits for the worker.
    const auto Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (Response.empty() && std::chrono::steady_clock::now() < Deadline) {
      WaitNetwork(std::chrono::milliseconds(10));
      std::this_thread::yield();
    }
    DispatchHeadHasPassword = DispatchHeadHasPassword || ShownSettingsHoldPassword(Settings);
    RequireWholeAnswer(Response);
    RequireSettingsInside(Settings);
  }
  // A change announced by a page would load the map when due.
  Server.MapChangeTimer.SetEnabled(false);
  return 0;
}

}  // namespace qorvex::fuzz_target::webadmin_dispatch
