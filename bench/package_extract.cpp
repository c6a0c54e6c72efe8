// Extracting a large compressed entry through TFileEngine versus inflating the same stored
// bytes with zlib directly; prints the ratio of the two times (1.0 = no overhead). Both sides
// write into memory made ready before the timing. Beside it, the same pair with new memory
// for every extraction (as ReadFileAsString pays: allocation and the pages' first touch).
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdio>
#include <memory>
#include <string>

#include "core/file_engine.h"
#include "core/memory_stream.h"
#include "support/temp_dir.h"
#include "time_reporter.h"

namespace {

using namespace qorvex;

// 32 << 20 is 33,554,432 bytes, which still fits the int in which the shift is done.
constexpr size_t kContentSize = 32 << 20;

// Builds the package once and keeps, beside it, a copy of the compressed bytes of its one entry,
// so that the engine and bare zlib inflate identical input.
struct Fixture {
  // A folder of its own, so that runs side by side do not share the package file.
  test::TempDir dir;
  std::string path;
  std::string content;
  std::string stored;

  Fixture() {
    path = dir.file("package.qtp");
    content.resize(kContentSize);
    // The fixed seed gives the same content, and so the same work for inflate, on each run. The
    // multiplication wraps at 32 bits, and only the top byte of the state is used, as the low bits
    // of such a generator repeat after short periods. Sixteen letters make the content
    // compressible but not trivial. The first step takes 12345 to 1655067934, whose top byte 98
    // gives 98 % 16 = 2, the letter 'c'.
    uint32_t state = 12345;
    for (char& c : content) {
      state = state * 134775813u + 1;
      c = static_cast<char>('a' + (state >> 24) % 16);
    }
    TFileEngine engine;
    if (!engine.CreatePackage(path)) throw std::runtime_error("cannot create " + path);
    TMemoryStream source(content);
    engine.RootFolder->AddFileFromStream(&source, "big", 0.0, ccMax);
    engine.Compact();
    // Looked up after Compact, so that the offset and size used below are those of the package as
    // Compact leaves it.
    const TFileListEntry* entry = engine.RootFolder->FindFile("big");
    TMemoryStream whole;
    whole.LoadFromFile(path);
    // Cuts the entry's stored bytes out of the package file by offset and length. They are copied
    // into a string because whole is gone when the constructor ends.
    stored = std::string(whole.Bytes().substr(static_cast<size_t>(entry->DataOffset),
                                              static_cast<size_t>(entry->StoredSize)));
  }
};

// Built by the first benchmark that asks for it, before its timing loop starts. If the constructor
// throws, the exception reaches that caller and the next call tries again.
Fixture& Shared() {
  static Fixture fixture;
  return fixture;
}

void BM_EngineExtract(benchmark::State& state) {
  Fixture& fixture = Shared();
  TFileEngine engine;
  engine.OpenPackageFile(fixture.path);
  // Sized before the timing as the reference's buffer is.
  TMemoryStream dest;
  dest.SetSize(kContentSize);
  for (auto _ : state) {
    // Goes back to the start so that each pass overwrites the same 32 MB instead of carrying on
    // behind the previous result and growing the stream.
    dest.SetPosition(0);
    if (!engine.RootFolder->ExtractFileByName("big", &dest)) state.SkipWithError("extraction failed");
    benchmark::DoNotOptimize(dest.Memory());
  }
  // Counts inflated bytes, not stored ones, so the throughput compares directly with the zlib
  // benchmarks.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kContentSize));
}

void BM_ZlibInflate(benchmark::State& state) {
  Fixture& fixture = Shared();
  // Filling the string with zeros touches its pages here, outside the timing.
  std::string out(kContentSize, '\0');
  for (auto _ : state) {
    // zlib reads the capacity of the buffer from length and writes the inflated size back into it,
    // so it is set anew on each pass.
    uLongf length = static_cast<uLongf>(out.size());
    if (uncompress(reinterpret_cast<Bytef*>(out.data()), &length, reinterpret_cast<const Bytef*>(fixture.stored.data()),
                   static_cast<uLong>(fixture.stored.size())) != Z_OK) {
      state.SkipWithError("inflate failed");
    }
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kContentSize));
}

// The stream starts empty in each pass, so its growth and its release at the end of the pass are
// both timed.
void BM_EngineExtractNewStream(benchmark::State& state) {
  Fixture& fixture = Shared();
  TFileEngine engine;
  engine.OpenPackageFile(fixture.path);
  for (auto _ : state) {
    TMemoryStream dest;
    if (!engine.RootFolder->ExtractFileByName("big", &dest)) state.SkipWithError("extraction failed");
    benchmark::DoNotOptimize(dest.Memory());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kContentSize));
}

void BM_ZlibInflateNewBuffer(benchmark::State& state) {
  Fixture& fixture = Shared();
  for (auto _ : state) {
    // The for_overwrite form leaves the bytes uninitialised. A plain make_unique would zero all 32
    // MB first and add a pass over the memory to the reference time. The buffer is freed within
    // the timed pass, like the stream on the engine's side.
    auto out = std::make_unique_for_overwrite<Bytef[]>(kContentSize);
    uLongf length = kContentSize;
    if (uncompress(out.get(), &length, reinterpret_cast<const Bytef*>(fixture.stored.data()),
                   static_cast<uLong>(fixture.stored.size())) != Z_OK) {
      state.SkipWithError("inflate failed");
    }
    benchmark::DoNotOptimize(out.get());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kContentSize));
}

BENCHMARK(BM_EngineExtract)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZlibInflate)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EngineExtractNewStream)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZlibInflateNewBuffer)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  bench::InitializeComparing(&argc, argv);
  bench::TimeReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  // Engine time is divided by zlib time, so 1.05 means 5 % overhead. Without a value, for instance
  // when a filter leaves out one of the pair, the line is not printed.
  if (const auto ratio = reporter.Ratio("BM_EngineExtract", "BM_ZlibInflate"))
    std::printf("extract / zlib inflate time ratio: %.3f\n", *ratio);
  if (const auto ratio = reporter.Ratio("BM_EngineExtractNewStream", "BM_ZlibInflateNewBuffer"))
    std::printf("into new memory: extract / zlib inflate time ratio: %.3f\n", *ratio);
  benchmark::Shutdown();
  return 0;
}
