#pragma once
// The facts an error report is built from, behind one interface so that tests can fix every
// value: clock, times, memory, processors, monitors, OpenGL, sound, versions, parameters and
// the engine's parts.
//
// TSystemReportFacts reads the running system. A fact that may fail raises (the report leaves
// the step that asked for it out); the system source raises only where its source does.
//
// The engine's parts come from a source the owner of the engine installs
// (SetEnginePartsSource); until one is installed no part exists.
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/system_information.h"

namespace qorvex {

// Addresses of the objects the report names; nullptr for one that does not exist.
struct TEngineParts {
  const void* MainEngine = nullptr;
  const void* MenuManager = nullptr;
  const void* SoundEngine = nullptr;
  const void* LevelData = nullptr;
  const void* MultiplayerClient = nullptr;
  const void* GameSounds = nullptr;
};

using TEnginePartsSource = std::function<TEngineParts()>;
// nil: no part exists.
void SetEnginePartsSource(TEnginePartsSource source);

// The four numbers of the program's version.
struct TProgramVersion {
  uint16_t Major = 0;
  uint16_t Minor = 0;
  uint16_t Release = 0;
  uint16_t Build = 0;
};

struct TGLStrings {
  std::string Vendor;
  std::string Renderer;
  std::string Version;
  std::string Extensions;  // blank-separated
};

// The OpenGL versions the report asks about, in order.
inline constexpr std::array<const char*, 8> kReportedGLVersions = {"1.0", "1.1", "1.2", "1.3",
                                                                   "1.4", "1.5", "2.0", "2.1"};

class TErrorReportFacts {
 public:
  virtual ~TErrorReportFacts() = default;

  // Date-times as TDateTime doubles.
  virtual double Now() = 0;
  virtual double ApplicationStart() = 0;
  virtual uint64_t MillisecondsSinceBoot() = 0;
  virtual std::string OperatingSystem() = 0;
  virtual int64_t PerformanceFrequency() = 0;
  virtual TMemoryStatus Memory() = 0;
  virtual int32_t ProcessorCount() = 0;
  virtual std::vector<TProcessorDescription> Processors() = 0;
  virtual std::vector<int32_t> ProcessMask() = 0;
  virtual std::vector<TMonitorInfo> Monitors() = 0;
  // Nothing when the version block cannot be read.
  virtual std::optional<TProgramVersion> ProgramVersion() = 0;
  // From 0, the program's path.
  virtual std::vector<std::string> Parameters() = 0;
  virtual TEngineParts EngineParts() = 0;
  // Whether the loaded OpenGL offers each of kReportedGLVersions.
  virtual std::array<bool, kReportedGLVersions.size()> GLVersions() = 0;
  // Nothing when the OpenGL string query is not available (no current context).
  virtual std::optional<TGLStrings> GLStrings() = 0;
  virtual bool SoundAvailable() = 0;
  virtual std::string SoundLibraryVersion() = 0;
};

class TSystemReportFacts : public TErrorReportFacts {
 public:
  double Now() override;
  double ApplicationStart() override;
  uint64_t MillisecondsSinceBoot() override;
  std::string OperatingSystem() override;
  int64_t PerformanceFrequency() override;
  TMemoryStatus Memory() override;
  int32_t ProcessorCount() override;
  std::vector<TProcessorDescription> Processors() override;
  std::vector<int32_t> ProcessMask() override;
  std::vector<TMonitorInfo> Monitors() override;
  std::optional<TProgramVersion> ProgramVersion() override;
  std::vector<std::string> Parameters() override;
  TEngineParts EngineParts() override;
  std::array<bool, kReportedGLVersions.size()> GLVersions() override;
  std::optional<TGLStrings> GLStrings() override;
  bool SoundAvailable() override;
  std::string SoundLibraryVersion() override;
};

}  // namespace qorvex
