// Reading a room tree of 10,000 planes (every array filled, typical names, texture names and
// tags) through LoadFromStream, side by side with a flat read of the same bytes with
// TStreamReader into plain arrays, without nodes; prints the ratio of the two times. The tree
// read builds a node per record, so it may cost more, but within a small factor (3).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "core/memory_stream.h"
#include "core/stream_reader.h"
#include "level/plane.h"
#include "level/root_object.h"
#include "time_reporter.h"

namespace {

using namespace qorvex;

constexpr int32_t kPlanes = 10000;

std::string RoomBytes() {
  TLevel_RootObject Room;
  Room.Name = "Room_Gallery";
  TLevel_RootObject* Geometry = TLevel_RootObject::Create(Room);
  Geometry->Name = "Geometry";
  for (int32_t i = 0; i < kPlanes; ++i) {
    auto* Plane = TLevel_RootObject::Create<TLevel_Plane>(*Geometry);
    Plane->Name = "Wall_" + std::to_string(i);
    const double X = i % 100, Z = double(i / 100);
    Plane->SetCorner1({X, 0, Z});
    Plane->SetCorner2({X, 3, Z});
    Plane->SetCorner3({X + 1, 3, Z});
    Plane->SetCorner4({X + 1, 0, Z});
    Plane->Normals.assign(4, TVec3f{0, 0, -1});
    Plane->Colors.assign(4, TVec4f{0.9f, 0.9f, 0.8f, 1});
    Plane->Texture1Name = "brick_red";
    Plane->Texture1Package = "Walls";
    Plane->LightmapName = "lm_" + std::to_string(i / 16);
    Plane->LightmapPackage = "Room_Gallery_Lightmaps";
    Plane->DoLightmap = true;
    Plane->TagOneI = i % 7 == 0 ? 1 : 0;  // every seventh plane a picture place
    Plane->TagOneS = "north";
    Plane->BeforeRenderScript = i % 50 == 0 ? "Gallery.Flicker" : "";
    Plane->CalcHesseNormal();
  }
  TMemoryStream Stream;
  Room.SaveToStream(Stream);
  return std::string(Stream.Bytes());
}

const std::string& Bytes() {
  static const std::string Cached = RoomBytes();
  return Cached;
}

// The stored layout, one letter a field: i int32, h int16, b byte, f single, d double,
// s string; V, F and C an int32 count of 3 doubles, 3 singles and 4 singles.
constexpr std::string_view kHeader = "isib";
constexpr std::string_view kSurface =
    "idddd" "ssssssss" "dddddd" "bbbbbb" "iii" "dddddddddddddddd" "d" "sb" "dddd" "iiii"
    "dddddddddddddddd" "bbbb" "bb" "idddds" "idddds" "bb" "bb" "bbbbbbbb" "sss" "bff" "bff";
constexpr std::string_view kPolygon =
    "iVFFFFFC" "b" "b" "bbfff" "fff" "hh" "b" "b" "b" "b" "d" "bbbbb" "b" "sssssssssss" "ss";

struct FlatRecords {
  std::vector<int32_t> Ints;
  std::vector<uint8_t> Bytes;
  std::vector<float> Singles;
  std::vector<double> Doubles;
  std::vector<std::string> Strings;
  void Clear() {
    Ints.clear(), Bytes.clear(), Singles.clear(), Doubles.clear(), Strings.clear();
  }
};

void ReadFields(TStreamReader& R, std::string_view Layout, FlatRecords& Out) {
  for (char Field : Layout) {
    switch (Field) {
      case 'i': Out.Ints.push_back(R.ReadInt32()); break;
      case 'h': Out.Ints.push_back(R.ReadInt16()); break;
      case 'b': Out.Bytes.push_back(R.ReadUInt8()); break;
      case 'f': Out.Singles.push_back(R.ReadSingle()); break;
      case 'd': Out.Doubles.push_back(R.ReadDouble()); break;
      case 's': Out.Strings.push_back(R.ReadString()); break;
      default: {
        const int32_t Count = R.ReadInt32();
        const int64_t Width = Field == 'V' ? 24 : Field == 'F' ? 12 : 16;
        if (Count < 0 || Count > R.BytesLeft() / Width) return;
        for (int32_t i = 0; i < Count; ++i) {
          if (Field == 'V') {
            for (int c = 0; c < 3; ++c) Out.Doubles.push_back(R.ReadDouble());
          } else {
            for (int c = 0; c < (Field == 'F' ? 3 : 4); ++c) Out.Singles.push_back(R.ReadSingle());
          }
        }
      }
    }
  }
}

void ReadFlatNode(TStreamReader& R, FlatRecords& Out) {
  ReadFields(R, kHeader, Out);
  if (Out.Ints.back() == 4) {  // the type id: a plane's class data
    ReadFields(R, kSurface, Out);
    ReadFields(R, kPolygon, Out);
  }
  R.ReadInt32();
  const int32_t Children = R.ReadInt32();
  for (int32_t i = 0; i < Children && !R.Overrun(); ++i) ReadFlatNode(R, Out);
}

void BM_LoadTree(benchmark::State& State) {
  TMemoryStream Stream(Bytes());
  for (auto _ : State) {
    Stream.SetPosition(0);
    auto Room = std::make_unique<TLevel_RootObject>();
    if (!Room->LoadFromStream(Stream) || Room->Children.ItemI(0)->Children.Count() != kPlanes) {
      State.SkipWithError("tree not read");
    }
    State.PauseTiming();
    Room.reset();
    FlushFreedNodes();
    State.ResumeTiming();
  }
  State.SetItemsProcessed(int64_t(State.iterations()) * kPlanes);
}

void BM_FlatRead(benchmark::State& State) {
  TMemoryStream Stream(Bytes());
  FlatRecords Out;
  for (auto _ : State) {
    Stream.SetPosition(0);
    Out.Clear();
    TStreamReader Reader(Stream);
    ReadFlatNode(Reader, Out);
    if (Reader.Overrun()) State.SkipWithError("flat read overran");
    benchmark::DoNotOptimize(Out.Doubles.data());
  }
  State.SetItemsProcessed(int64_t(State.iterations()) * kPlanes);
}

BENCHMARK(BM_LoadTree)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FlatRead)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  bench::InitializeComparing(&argc, argv);
  bench::TimeReporter Reporter;
  benchmark::RunSpecifiedBenchmarks(&Reporter);
  if (const auto Ratio = Reporter.Ratio("BM_LoadTree", "BM_FlatRead")) {
    std::printf("%d planes: tree / flat read time ratio %.2f (goal: at most 3)\n", kPlanes, *Ratio);
  }
  benchmark::Shutdown();
  return 0;
}
