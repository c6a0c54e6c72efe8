// webadmin_test_host: hosts the web administration for the browser tests (tests/web).
//
//   QORVEX_WEBADMIN_PASSWORD=<password> webadmin_test_host
//
// Serves on 127.0.0.1 at a free port from a temporary program folder holding the built
// "WebAdmin.qWa" (from this program's folder), with the account "admin" and the password from the
// environment. Prints "port <n>", then reads commands from standard input, each answered by
// "ok": "advance <seconds>" moves the local clock and runs the maintenance; "quit" (or the end of
// the input) ends the program. Log lines go to standard error.
#include <asio/io_context.hpp>
#include <asio/post.hpp>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <thread>

#include "core/local_clock.h"
#include "net/net_io_context.h"
#include "net/net_loop.h"
#include "platform/disk_path.h"
#include "server/web_admin_component.h"

namespace fs = std::filesystem;

namespace {

using namespace qorvex;

class TStandardErrorHost : public TWebAdminHost {
 public:
  void Log(const std::string& Text) override { std::fprintf(stderr, "log %s\n", Text.c_str()); }
};

// The local clock: the start time, moved on only by "advance", so sessions lapse when a test
// says so.
double gHostNow = 0;
double HostClock() { return gHostNow; }

void Answer(const std::string& Text) {
  std::printf("%s\n", Text.c_str());
  std::fflush(stdout);
}

void RunCommand(TWebAdminComponent& Admin, const std::string& Line) {
  if (Line.rfind("advance ", 0) == 0) {
    gHostNow += std::atof(Line.c_str() + 8) / 86400.0;
    THTTPServer& Server = Admin.HTTPServer();
    Server.IPList().Maintain();
    Server.UserDataBase().Maintain(Server.IPList().Count());
    Answer("ok");
  } else if (Line == "quit") {
    StopNetwork();
  } else {
    Answer("unknown command " + Line);
  }
}

}  // namespace

int main() {
  const char* Password = std::getenv("QORVEX_WEBADMIN_PASSWORD");
  if (!Password || !*Password) {
    std::fprintf(stderr, "webadmin_test_host: set QORVEX_WEBADMIN_PASSWORD\n");
    return 2;
  }
  const fs::path Program = fs::canonical(fs::path("/proc/self/exe")).parent_path();
  const fs::path Package = Program / "Data/WebAdmin/WebAdmin.qWa";
  std::string Template = (fs::temp_directory_path() / "qorvex-webadmin-XXXXXX").string();
  if (!::mkdtemp(Template.data())) return 1;
  const fs::path Folder = Template;
  std::error_code Error;
  fs::create_directories(Folder / "Data/WebAdmin", Error);
  fs::copy_file(Package, Folder / "Data/WebAdmin/WebAdmin.qWa", Error);
  if (Error) {
    std::fprintf(stderr, "webadmin_test_host: cannot copy %s: %s\n", Package.c_str(),
                 Error.message().c_str());
    fs::remove_all(Folder, Error);
    return 1;
  }
  gHostNow = LocalNow();
  SetLocalClock(&HostClock);

  int Result = 0;
  {
    TStandardErrorHost Host;
    TWebAdminComponent Admin(Host, SystemPath(Folder) + "\\");
    if (!Admin.PackageOpened() ||
        !Admin.Start(0, "admin", HashWebAdminPassword(Password), "127.0.0.1")) {
      Result = 1;
    } else {
      Answer("port " + std::to_string(Admin.HTTPServer().ServerPort()));
      std::thread Reader([&Admin] {
        std::string Line;
        while (std::getline(std::cin, Line)) {
          asio::post(NetIoContext(), [&Admin, Line] { RunCommand(Admin, Line); });
          if (Line == "quit") return;
        }
        asio::post(NetIoContext(), [] { StopNetwork(); });
      });
      RunNetwork();
      Reader.join();
    }
  }
  SetLocalClock(nullptr);
  fs::remove_all(Folder, Error);
  return Result;
}
