// Reading portal lists of 1,000 to 100,000 portals through TLevel_PortalList, side by side with
// reading the same bytes field by field with TStreamReader alone; prints the ratio of the two
// times per list. Lists of named portals and lists of records of an unknown version (every
// portal then gets a generated name) both have to stay flat as the count grows: reading is
// linear. The heap keeps its thresholds as in the viewer, which loads levels with them: with
// glibc's defaults a list of 100,000 portals returns its tens of megabytes to the system when
// it is freed and faults them in again at the next load.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <utility>

#include "core/memory_stream.h"
#include "core/stream_reader.h"
#include "level/portal_list.h"
#include "platform/heap_thresholds.h"
#include "time_reporter.h"

namespace {

using namespace qorvex;

enum ListKind { kNamed = 0, kUnknownVersion = 1 };

std::string ListBytes(ListKind Kind, int32_t Count) {
  TMemoryStream stream;
  TStreamWriter writer(stream);
  writer.WriteInt16(TLevel_PortalList::kListVersion);
  writer.WriteInt32(Count);
  TLevel_Portal portal;
  portal.RoomAName = "Hall";
  portal.RoomBName = "Gallery";
  portal.BeforeCalcVisibleCheck = "Doors.Check";
  for (int32_t i = 0; i < Count; ++i) {
    if (Kind == kUnknownVersion) {
      writer.WriteInt16(3);
      continue;
    }
    portal.Name = "Portal" + std::to_string(i + 1);
    portal.Position = {double(i), 0, 0};
    portal.SaveToStream(stream);
  }
  return std::string(stream.Bytes());
}

const std::string& Bytes(ListKind Kind, int32_t Count) {
  static std::map<std::pair<ListKind, int32_t>, std::string> cache;
  auto& bytes = cache[{Kind, Count}];
  if (bytes.empty()) bytes = ListBytes(Kind, Count);
  return bytes;
}

void BM_PortalList(benchmark::State& state) {
  const auto kind = ListKind(state.range(0));
  const auto count = int32_t(state.range(1));
  TMemoryStream stream(Bytes(kind, count));
  TLevel_PortalList list(TPortalOwnership::Owning);
  for (auto _ : state) {
    stream.SetPosition(0);
    list.LoadFromStream(stream);
    if (list.Count() != count) state.SkipWithError("wrong portal count");
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * count);
}

// The same fields read into locals: what reading costs without building portals.
void BM_FieldByField(benchmark::State& state) {
  const auto kind = ListKind(state.range(0));
  const auto count = int32_t(state.range(1));
  TMemoryStream stream(Bytes(kind, count));
  for (auto _ : state) {
    stream.SetPosition(0);
    TStreamReader reader(stream);
    reader.ReadInt16();
    const int32_t stored = reader.ReadInt32();
    for (int32_t i = 0; i < stored; ++i) {
      if (reader.ReadInt16() != 2) continue;
      std::string names[3] = {reader.ReadString16(), reader.ReadString16(), reader.ReadString16()};
      double values[9];
      for (double& value : values) value = reader.ReadDouble();
      const uint8_t visible = reader.ReadUInt8();
      std::string scripts[2] = {reader.ReadString16(), reader.ReadString16()};
      benchmark::DoNotOptimize(names);
      benchmark::DoNotOptimize(values);
      benchmark::DoNotOptimize(visible);
      benchmark::DoNotOptimize(scripts);
    }
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * count);
}

void Lists(benchmark::internal::Benchmark* bench) {
  for (int kind : {kNamed, kUnknownVersion})
    for (int count : {1000, 10000, 100000}) bench->Args({kind, count});
}

BENCHMARK(BM_PortalList)->Apply(Lists)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FieldByField)->Apply(Lists)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  qorvex::KeepHeapAcrossFrames();
  bench::InitializeComparing(&argc, argv);
  bench::TimeReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  for (int kind : {kNamed, kUnknownVersion}) {
    for (int count : {1000, 10000, 100000}) {
      const std::string args = "/" + std::to_string(kind) + "/" + std::to_string(count);
      if (const auto ratio = reporter.Ratio("BM_PortalList" + args, "BM_FieldByField" + args))
        std::printf("%s, %6d portals: list / field-by-field time ratio %.2f\n",
                    kind == kNamed ? "named          " : "unknown version", count, *ratio);
    }
  }
  benchmark::Shutdown();
  return 0;
}
