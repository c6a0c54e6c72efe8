// The server window at rest, in Qt's own loop on the offscreen platform: not hosting, and hosting
// with nobody connected, without announcing and with the LAN advertiser listening (on a port of
// the system's choice; the master server is never asked). Over 10 s it reports how often the
// window's thread woke (its context switches: each sleep it leaves is one), how often the
// process's threads woke all together, and the process's CPU share in per cent of one core.
// Goal: a few dozen wake-ups a second at most, under 0.5 % of a core. What remains are the
// host's one-second timer and what Qt itself keeps (a line edit's blinking cursor).
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEventLoop>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "server/qorvex_server.h"
#include "serverui/main_form.h"
#include "support/qt_application.h"
#include "support/server_program_folder.h"

namespace {

using namespace qorvex;

constexpr std::chrono::seconds kMeasured{10};

double Seconds(const timeval& Time) {
  return static_cast<double>(Time.tv_sec) + static_cast<double>(Time.tv_usec) / 1e6;
}

// Context switches of the calling thread.
int64_t ThreadSwitches() {
  rusage Usage{};
  getrusage(RUSAGE_THREAD, &Usage);
  return Usage.ru_nvcsw + Usage.ru_nivcsw;
}

// Context switches of every thread of the process, from its task entries.
int64_t ProcessSwitches() {
  int64_t Switches = 0;
  for (const auto& Task : std::filesystem::directory_iterator("/proc/self/task")) {
    std::ifstream Status(Task.path() / "status");
    std::string Key;
    int64_t Value = 0;
    while (Status >> Key) {
      if (Key == "voluntary_ctxt_switches:" || Key == "nonvoluntary_ctxt_switches:") {
        if (Status >> Value) Switches += Value;
      }
    }
  }
  return Switches;
}

double ProcessCpuSeconds() {
  rusage Usage{};
  getrusage(RUSAGE_SELF, &Usage);
  return Seconds(Usage.ru_utime) + Seconds(Usage.ru_stime);
}

// The index of the entry whose caption starts with Caption; -1 when none does.
int EntryOf(const QComboBox* Box, const QString& Caption) {
  for (int Index = 0; Index < Box->count(); ++Index) {
    if (Box->itemText(Index).startsWith(Caption)) return Index;
  }
  return -1;
}

enum class TRest { NotHosting, Hosting, HostingOnTheLan };

void RunAtRest(benchmark::State& State, TRest Rest) {
  test::QtTestApplication();
  for (auto _ : State) {
    test::ServerProgramFolder Folder;
    auto Form = std::make_unique<server::TMainForm>(
        server::TMainFormOptions{Folder.ProgramText(), "127.0.0.1", nullptr});
    Form->Host().Server().SetListenAddress("127.0.0.1");
    if (Rest != TRest::NotHosting) {
      Form->Host().Server().SetAdvertiserPort(0);
      Form->ed_ServerPort->setText("0");
      Form->cb_BroadcastInternet->setChecked(false);
      Form->cb_BroadcastLAN->setChecked(Rest == TRest::HostingOnTheLan);
      Form->cb_GameMap->setCurrentIndex(EntryOf(Form->cb_GameMap, "Fixture Hall"));
      Form->cb_GameGallery->setCurrentIndex(EntryOf(Form->cb_GameGallery, "Pictures"));
      Form->sb_StartStopServer->click();
      if (!Form->Host().Server().Active()) {
        State.SkipWithError("the server did not start");
        break;
      }
    }
    Form->show();
    // What the start left to do (painting, the first refresh) is done before the count begins.
    QEventLoop Settle;
    QTimer::singleShot(1000, &Settle, &QEventLoop::quit);
    Settle.exec();

    QEventLoop Resting;
    QTimer::singleShot(std::chrono::milliseconds(kMeasured), &Resting, &QEventLoop::quit);
    const auto Begin = std::chrono::steady_clock::now();
    const int64_t ThreadBegin = ThreadSwitches();
    const int64_t ProcessBegin = ProcessSwitches();
    const double CpuBegin = ProcessCpuSeconds();
    Resting.exec();
    const double CpuSeconds = ProcessCpuSeconds() - CpuBegin;
    const int64_t ProcessWakes = ProcessSwitches() - ProcessBegin;
    const int64_t ThreadWakes = ThreadSwitches() - ThreadBegin;
    const double Wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - Begin).count();

    State.counters["wakeups/s"] = static_cast<double>(ThreadWakes) / Wall;
    State.counters["process_wakeups/s"] = static_cast<double>(ProcessWakes) / Wall;
    State.counters["cpu_%"] = 100 * CpuSeconds / Wall;
    Form.reset();
  }
}

void BM_ServerRestNotHosting(benchmark::State& State) { RunAtRest(State, TRest::NotHosting); }
void BM_ServerRestHosting(benchmark::State& State) { RunAtRest(State, TRest::Hosting); }
void BM_ServerRestHostingOnTheLan(benchmark::State& State) {
  RunAtRest(State, TRest::HostingOnTheLan);
}
BENCHMARK(BM_ServerRestNotHosting)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_ServerRestHosting)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_ServerRestHostingOnTheLan)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
