// webadmin_test_host: hosts the web administration and a game server for the browser tests
// (tests/web).
//
//   QORVEX_WEBADMIN_PASSWORD=<password> webadmin_test_host
//
// Works in temporary engine folders (the test support's) holding the built "WebAdmin.qWa" (from
// this program's folder), the galleries "Demo.qtp" and "Other.qtp" and the fixture map
// "Data\Maps\Fixture.qMp", which the game server hosts on 127.0.0.1 at a free port. The web
// administration serves every inner page on 127.0.0.1 at a free port, with the account "admin"
// and the password from the environment. Prints "port <n>", then reads commands from standard
// input, each answered by one line:
//   "advance <seconds>": moves the local clock and runs the maintenance; "ok".
//   "client <nick>": a loopback game client connects and logs in with Nick; "ok", else "failed".
//   "visits <yyyy-mm-dd> <count>": Count (0 to 100000) more visits on that day; "ok", else
//     "bad visits".
//   "quit" (or the end of the input) ends the program.
// Log lines go to the log that the pages show and to standard error.
#include <asio/io_context.hpp>
#include <asio/post.hpp>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <iostream>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "core/folders.h"
#include "core/local_clock.h"
#include "net/net_io_context.h"
#include "net/net_loop.h"
#include "platform/disk_path.h"
#include "script/date_time.h"
#include "server/qorvex_server.h"
#include "server/web_admin_component.h"
#include "server/web_admin_pages.h"
#include "support/client_simulator.h"
#include "support/engine_folders.h"
#include "support/map_fixture.h"
#include "support/quartered_gallery.h"
#include "support/scoped_values.h"
#include "support/server_pages_host.h"

namespace fs = std::filesystem;

namespace {

using namespace qorvex;

constexpr int kMaxVisitsPerCommand = 100000;

// The local clock: the start time, moved on only by "advance", so sessions lapse when a test
// says so.
double gHostNow = 0;
double HostClock() { return gHostNow; }

void Answer(const std::string& Text) {
  std::printf("%s\n", Text.c_str());
  std::fflush(stdout);
}

std::string_view ArgumentOf(std::string_view Line, std::string_view Command) {
  return Line.substr(Command.size());
}

bool ParseNumber(std::string_view Text, int& Value) {
  const auto [End, Error] = std::from_chars(Text.data(), Text.data() + Text.size(), Value);
  return Error == std::errc() && End == Text.data() + Text.size();
}

// "<yyyy-mm-dd> <count>" to the day and the count; false when either is not one.
bool ParseVisits(std::string_view Text, double& Day, int& Count) {
  const size_t Blank = Text.find(' ');
  if (Blank != 10 || Text[4] != '-' || Text[7] != '-') return false;
  int Year = 0, Month = 0, DayOfMonth = 0;
  if (!ParseNumber(Text.substr(0, 4), Year) || !ParseNumber(Text.substr(5, 2), Month) ||
      !ParseNumber(Text.substr(8, 2), DayOfMonth) || !ParseNumber(Text.substr(11), Count) ||
      Count < 0 || Count > kMaxVisitsPerCommand) {
    return false;
  }
  const std::optional<double> Date = system_unit::TryEncodeDate(Year, Month, DayOfMonth);
  if (!Date) return false;
  Day = *Date;
  return true;
}

class TTestHostCommands {
 public:
  TTestHostCommands(TWebAdminComponent& Admin, TQorvexServer& Server)
      : admin_(Admin), server_(Server) {}

  // False after "quit".
  bool Run(const std::string& Line) {
    if (Line.rfind("advance ", 0) == 0) {
      gHostNow += std::atof(Line.c_str() + 8) / 86400.0;
      THTTPServer& Server = admin_.HTTPServer();
      Server.IPList().Maintain();
      Server.UserDataBase().Maintain(Server.IPList().Count());
      Answer("ok");
    } else if (Line.rfind("client ", 0) == 0) {
      auto Client =
          std::make_unique<test::TClientSimulator>(static_cast<uint32_t>(clients_.size() + 1));
      const bool Joined = Client->Join(server_.BoundPort(), ArgumentOf(Line, "client "));
      clients_.push_back(std::move(Client));
      Answer(Joined ? "ok" : "failed");
    } else if (Line.rfind("visits ", 0) == 0) {
      double Day = 0;
      int Count = 0;
      if (!ParseVisits(ArgumentOf(Line, "visits "), Day, Count)) {
        Answer("bad visits");
        return true;
      }
      for (int Visit = 0; Visit < Count; ++Visit) server_.IDLists.DailyVisits.AddVisit(Day);
      Answer("ok");
    } else if (Line == "quit") {
      return false;
    } else {
      Answer("unknown command " + Line);
    }
    return true;
  }

 private:
  TWebAdminComponent& admin_;
  TQorvexServer& server_;
  std::vector<std::unique_ptr<test::TClientSimulator>> clients_;
};

// Lines of standard input, read on a thread of their own and taken on the main thread.
class TCommandQueue {
 public:
  void Push(std::string Line) {
    {
      const std::lock_guard Lock(mutex_);
      lines_.push_back(std::move(Line));
    }
    // Wakes the main thread's wait.
    asio::post(NetIoContext(), [] {});
  }
  bool Take(std::string& Line) {
    const std::lock_guard Lock(mutex_);
    if (lines_.empty()) return false;
    Line = std::move(lines_.front());
    lines_.pop_front();
    return true;
  }

 private:
  std::mutex mutex_;
  std::deque<std::string> lines_;
};

bool StartGameServer(TQorvexServer& Server, const test::EngineFolders& Folders) {
  const fs::path Map = Folders.Root() / "Data" / "Maps" / "Fixture.qMp";
  fs::create_directories(Map.parent_path());
  fs::create_directories(Folders.Root() / "User" / "Maps");
  MapsFolder = SystemPath(Map.parent_path()) + "\\";
  UserMapsFolder = SystemPath(Folders.Root() / "User" / "Maps") + "\\";
  test::WriteFixtureMap(Map.string());
  // Two galleries to choose between on the map page.
  for (const char* Gallery : {"Demo.qtp", "Other.qtp"}) {
    test::WriteQuarteredGallery((Folders.Galleries() / Gallery).string(), Gallery, {{8, 8}});
  }
  Server.Settings.ServerPort = 0;
  Server.Settings.CurrentMap = Map.string();
  Server.Settings.CurrentPictures = "Demo.qtp";
  Server.Settings.MaxConnections = 32;
  Server.Settings.BroadcastServer = false;
  Server.Settings.InternetServer = false;
  Server.SetListenAddress("127.0.0.1");
  return Server.Start();
}

}  // namespace

int main() {
  const char* Password = std::getenv("QORVEX_WEBADMIN_PASSWORD");
  if (!Password || !*Password) {
    std::fprintf(stderr, "webadmin_test_host: set QORVEX_WEBADMIN_PASSWORD\n");
    return 2;
  }
  const fs::path Package =
      fs::canonical(fs::path("/proc/self/exe")).parent_path() / "Data/WebAdmin/WebAdmin.qWa";
  const test::EngineFolders Folders;
  test::ScopedValues SavedFolders;
  SavedFolders.Save(MapsFolder, UserMapsFolder);
  std::error_code Error;
  fs::create_directories(Folders.Root() / "Data/WebAdmin", Error);
  fs::copy_file(Package, Folders.Root() / "Data/WebAdmin/WebAdmin.qWa", Error);
  if (Error) {
    std::fprintf(stderr, "webadmin_test_host: cannot copy %s: %s\n", Package.c_str(),
                 Error.message().c_str());
    return 1;
  }
  gHostNow = LocalNow();
  SetLocalClock(&HostClock);

  int Result = 0;
  {
    TQorvexServer Server;
    test::TServerPagesHost Host(Server);
    Host.Logged = [](const std::string& Text) {
      std::fprintf(stderr, "log %s\n", Text.c_str());
    };
    Server.OnLog = [&Host](TQorvexServer&, const std::string& Text) { Host.Log(Text); };
    TWebAdminComponent Admin(Host, SystemPath(Folders.Root()) + "\\");
    RegisterWebAdminPages(Admin, Host);
    if (!StartGameServer(Server, Folders) || !Admin.PackageOpened() ||
        !Admin.Start(0, "admin", HashWebAdminPassword(Password), "127.0.0.1")) {
      Result = 1;
    } else {
      Answer("port " + std::to_string(Admin.HTTPServer().ServerPort()));
      TCommandQueue Queue;
      std::thread Reader([&Queue] {
        std::string Line;
        while (std::getline(std::cin, Line) && Line != "quit") Queue.Push(Line);
        Queue.Push("quit");
      });
      // Commands run here, outside the loop's handlers, so that they may wait on the loop.
      TTestHostCommands Commands(Admin, Server);
      bool Running = true;
      while (Running) {
        WaitNetwork(std::chrono::milliseconds(1000));
        std::string Line;
        while (Running && Queue.Take(Line)) Running = Commands.Run(Line);
      }
      Reader.join();
    }
    Server.Stop();
  }
  SetLocalClock(nullptr);
  return Result;
}
