/*
 * Supplies the error report with facts that are the same on every machine and at every run, so
 * that a report can be compared as text. Each override returns constants, and three of them first
 * pass through RaiseIf, which throws when the public field failing names that fact. A test sets
 * the field before the report is built; one fact at most can fail at a time.
 */
#pragma once
// A report fact source for tests: every fact fixed (a Sunday, 2 March 2008, 14:05:09); one of the
// guarded facts may raise.
#include <array>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "gui/error_report_facts.h"
#include "script/date_time.h"

namespace qorvex::test {

enum class FailingFact { None, ProgramVersion, EngineParts, GLStrings };

// The result points to no object and must not be dereferenced.
inline const void* FakeAddress(uintptr_t address) { return reinterpret_cast<const void*>(address); }

// Every fact fixed; one of the guarded ones may raise.
class FixedReportFacts : public TErrorReportFacts {
 public:
  FailingFact failing = FailingFact::None;

  double Now() override {
    return system_unit::EncodeDate(2008, 3, 2) + system_unit::EncodeTime(14, 5, 9, 0);
  }
  // One hour, two minutes and three seconds before Now, which gives 13:03:06 on the same day.
  double ApplicationStart() override { return Now() - system_unit::EncodeTime(1, 2, 3, 0); }
  // 3 days, 4 hours, 5 minutes and 6 seconds: 76 hours are 273,600 s, plus 306 s makes 273,906 s,
  // or 273,906,000 ms.
  uint64_t MillisecondsSinceBoot() override { return ((3 * 24 + 4) * 3600 + 5 * 60 + 6) * 1000ull; }
  std::string OperatingSystem() override { return "Debian GNU/Linux 12 (bookworm) 6.1"; }
  int64_t PerformanceFrequency() override { return 1'000'000'000; }
  TMemoryStatus Memory() override {
    // In order: 16 GiB, 1.5 GiB, 2 GiB, 1.5 MiB, 128 TiB, and 128 TiB less 1 GiB. The ull suffix
    // keeps the shifts in 64 bits.
    return {16ull << 30,   1536ull << 20, 2ull << 30,
            1536ull << 10, 1ull << 47,    (1ull << 47) - (1ull << 30)};
  }
  int32_t ProcessorCount() override { return 2; }
  std::vector<TProcessorDescription> Processors() override {
    // The second entry is left at its defaults, a processor about which nothing is known, while
    // the number of entries still equals ProcessorCount.
    return {{"Test CPU @ 2.40GHz", "family 6 model 85 stepping 7", 2400, "GenuineIntel"}, {}};
  }
  std::vector<int32_t> ProcessMask() override { return {0, 1}; }
  std::vector<TMonitorInfo> Monitors() override {
    return {{1920, 1080, 32, 0, 0, true}, {1280, 1024, 32, 1920, 0, false}};
  }
  std::optional<TProgramVersion> ProgramVersion() override {
    RaiseIf(FailingFact::ProgramVersion);
    return TProgramVersion{1, 3, 0, 0};
  }
  std::vector<std::string> Parameters() override {
    return {"/opt/qorvex/QorvexViewer", "-skipintro"};
  }
  TEngineParts EngineParts() override {
    RaiseIf(FailingFact::EngineParts);
    // Null parts are mixed with addresses of different lengths; the last one needs more than 32
    // bits, so this header expects 64-bit pointers.
    return {FakeAddress(0x12345678),  FakeAddress(0xABCDEF), nullptr, FakeAddress(0x1000), nullptr,
            FakeAddress(0x123456789A)};
  }
  std::array<bool, kReportedGLVersions.size()> GLVersions() override {
    // The length comes from kReportedGLVersions: surplus values would not compile, but missing
    // ones would silently become false.
    return {true, true, true, true, true, true, false, false};
  }
  std::optional<TGLStrings> GLStrings() override {
    RaiseIf(FailingFact::GLStrings);
    // The extension list ends in a space, so splitting it at spaces meets an empty last piece.
    return TGLStrings{"Qorvex Test", "Software", "1.5 Test",
                      "GL_ARB_multitexture GL_EXT_texture3D "};
  }
  bool SoundAvailable() override { return true; }
  std::string SoundLibraryVersion() override { return "OpenAL 1.1 ALSOFT 1.23.0 (OpenAL Soft)"; }

 private:
  void RaiseIf(FailingFact fact) const {
    if (failing == fact) throw std::runtime_error("fact not readable");
  }
};

}  // namespace qorvex::test
