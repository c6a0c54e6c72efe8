// The map list: 2,000 map packages listed through the list thread, its rows and end reaching the
// main thread through the main-thread queue drained as the frame loop drains it (once per pass of a 1 ms frame),
// against reading the same headers in a loop on one thread. The program prints the time ratio
// (thread and queue / one thread); the goal is at most 1.2.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "core/memory_stream.h"
#include "gui/list_scan.h"
#include "level/level.h"
#include "platform/disk_path.h"
#include "platform/file_search.h"
#include "support/package_fixture.h"
#include "support/temp_dir.h"
#include "time_reporter.h"

namespace qorvex {
namespace {

constexpr int kMaps = 2000;

// The maps folder, written once: map i is named "Map i" with a description.
class TMapFolder {
 public:
  TMapFolder() {
    std::filesystem::create_directories(Dir.path() / "maps");
    for (int Index = 0; Index < kMaps; ++Index) {
      TLevel Level;
      Level.Name = "Map " + std::to_string(Index);
      Level.Author = "Bench";
      Level.Description = "A map of the benchmark, number " + std::to_string(Index);
      Level.LevelParams[2] = Index;
      TMemoryStream Stream;
      Level.WriteHeader(Stream);
      const std::string Package = test::BuildPackage({{"mapinfo", "DATA", std::string(Stream.Bytes()), 3}});
      test::WriteFileBytes(Dir.path() / "maps" / ("map" + std::to_string(Index) + ".qMp"), Package);
    }
    Folders = {SystemPath(Dir.path() / "maps") + '\\', SystemPath(Dir.path() / "user") + '\\'};
  }
  test::TempDir Dir;
  TListFolders Folders;
};

const TMapFolder& Maps() {
  static const TMapFolder Folder;
  return Folder;
}

void BM_ListThroughThreadAndQueue(benchmark::State& State) {
  const TListFolders Folders = Maps().Folders;
  for (auto _ : State) {
    MainThreadQueue Queue;
    size_t Rows = 0;
    bool Finished = false;
    TLevelListScan Scan(
        Queue, [&Rows](const TLevelListRow&) { ++Rows; }, [&Finished] { Finished = true; },
        [&Folders](TLevelListLoadingThread::THandOver HandOver, TListLoadingThread::TDone Done) {
          return std::make_unique<TLevelListLoadingThread>(Folders, std::move(HandOver), std::move(Done));
        });
    Scan.Refresh();
    while (!Finished) {
      Queue.Drain();
      // A frame of the loop; spinning would take the core the list thread runs on.
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (Rows != kMaps) State.SkipWithError("rows missing");
  }
}
BENCHMARK(BM_ListThroughThreadAndQueue)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ReadHeadersInALoop(benchmark::State& State) {
  const TListFolders Folders = Maps().Folders;
  for (auto _ : State) {
    std::vector<TLevelListRow> Rows;
    for (const std::string& File : FindFilesByExtension(Folders.Program, ".qMp", true, false, true)) {
      TLevel Level;
      Level.LoadHeader(DiskPath(File).string());
      if (Level.LevelType == 0) {
        Rows.push_back({Level.Name, Level.Author, std::to_string(Level.LevelParams[2]), File, Level.Description});
      }
    }
    if (Rows.size() != kMaps) State.SkipWithError("rows missing");
    benchmark::DoNotOptimize(Rows);
  }
}
BENCHMARK(BM_ReadHeadersInALoop)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace qorvex

int main(int argc, char** argv) {
  qorvex::bench::InitializeComparing(&argc, argv);
  qorvex::Maps();
  qorvex::bench::TimeReporter Reporter;
  benchmark::RunSpecifiedBenchmarks(&Reporter);
  const auto Ratio = Reporter.Ratio("BM_ListThroughThreadAndQueue/real_time", "BM_ReadHeadersInALoop/real_time");
  if (Ratio) {
    std::printf("%d maps: thread and queue / one thread time ratio %.2f (goal: at most 1.2)\n", qorvex::kMaps, *Ratio);
  } else {
    std::printf("%d maps: ratio not measured\n", qorvex::kMaps);
  }
  benchmark::Shutdown();
  return 0;
}
