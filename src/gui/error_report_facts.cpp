/*
 * Answers an error report's questions by asking the platform, sound and OpenGL layers at each
 * call; the class itself holds no data. The one piece of shared state is the installed
 * engine-parts source, which SetEnginePartsSource replaces and EngineParts calls. The two OpenGL
 * queries need a current context and without one give "none offered" or nothing instead of calling
 * into OpenGL.
 */
#include "gui/error_report_facts.h"

#include <epoxy/gl.h>

#include "core/engine_options.h"
#include "core/local_clock.h"
#include "platform/command_line.h"
#include "platform/gl_texture_support.h"
#include "platform/processor_info.h"
#include "platform/program_folder.h"
#include "platform/text_encoding.h"
#include "sound/sound_settings.h"

// The build names the program's version (the project's version).
#ifndef QORVEX_VERSION_MAJOR
#error "QORVEX_VERSION_MAJOR, _MINOR, _PATCH and _TWEAK come from the build"
#endif

namespace qorvex {
namespace {

// A function-local static is built on first use, so a source installed during another file's
// static initialisation still finds a constructed object.
TEnginePartsSource& InstalledEngineParts() {
  static TEnginePartsSource source;
  return source;
}

// glGetString returns null when the query fails, and building a std::string from null is
// undefined, so null becomes an empty text.
std::string GLText(GLenum name) {
  const auto* text = reinterpret_cast<const char*>(glGetString(name));
  return text ? text : "";
}

}  // namespace

void SetEnginePartsSource(TEnginePartsSource source) { InstalledEngineParts() = std::move(source); }

double TSystemReportFacts::Now() { return LocalNow(); }

double TSystemReportFacts::ApplicationStart() {
  const uint64_t sinceBoot = qorvex::MillisecondsSinceBoot();
  const std::optional<uint64_t> startAfterBoot = ProcessStartAfterBoot();
  // The subtraction is unsigned: a start later than the boot count would wrap to a huge running
  // time. In that case, or when the start is unknown, the running time is 0 and the result is
  // simply the present time. With 500000 ms since boot and a start at 140000, the program has run
  // 360000 ms, so the result lies six minutes before now.
  const uint64_t running =
      startAfterBoot && *startAfterBoot <= sinceBoot ? sinceBoot - *startAfterBoot : 0;
  return LocalNow() - static_cast<double>(running) / kMillisecondsPerDay;
}

// The qualified name reaches the namespace's function; unqualified, the call would find this
// method and recurse without end.
uint64_t TSystemReportFacts::MillisecondsSinceBoot() { return qorvex::MillisecondsSinceBoot(); }

std::string TSystemReportFacts::OperatingSystem() { return OperatingSystemText(); }

int64_t TSystemReportFacts::PerformanceFrequency() {
  // Stored at process start; read again when the start-up has not run.
  return qorvex::PerformanceFrequency > 0 ? qorvex::PerformanceFrequency
                                          : PerformanceCounterFrequency();
}

TMemoryStatus TSystemReportFacts::Memory() { return ReadMemoryStatus(); }

int32_t TSystemReportFacts::ProcessorCount() { return GetProcessorCount(); }

std::vector<TProcessorDescription> TSystemReportFacts::Processors() { return ReadProcessors(); }

std::vector<int32_t> TSystemReportFacts::ProcessMask() { return ProcessProcessorMask(); }

std::vector<TMonitorInfo> TSystemReportFacts::Monitors() { return ListMonitors(); }

std::optional<TProgramVersion> TSystemReportFacts::ProgramVersion() {
  // Brace initialisation refuses narrowing, so a version number above 65535 stops the build
  // instead of wrapping.
  return TProgramVersion{QORVEX_VERSION_MAJOR, QORVEX_VERSION_MINOR, QORVEX_VERSION_PATCH,
                         QORVEX_VERSION_TWEAK};
}

std::vector<std::string> TSystemReportFacts::Parameters() {
  // The program's path as the system shows it ("/" separators), in the report's Windows-1252.
  std::vector<std::string> parameters{Utf8ToWindows1252(ProgramFilePath().string())};
  for (std::string& parameter : CommandLineParameters()) parameters.push_back(std::move(parameter));
  return parameters;
}

TEngineParts TSystemReportFacts::EngineParts() {
  const TEnginePartsSource& source = InstalledEngineParts();
  // Calling an empty std::function throws, so with no source installed the parts are all null
  // instead.
  return source ? source() : TEngineParts{};
}

std::array<bool, kReportedGLVersions.size()> TSystemReportFacts::GLVersions() {
  std::array<bool, kReportedGLVersions.size()> offered{};
  if (!IsGLContextCurrent()) return offered;
  const int version = epoxy_gl_version();  // major * 10 + minor
  // These entries pair by position with kReportedGLVersions. The array size is shared, but a
  // changed order there must be repeated here by hand.
  constexpr std::array<int, kReportedGLVersions.size()> kVersions = {10, 11, 12, 13,
                                                                     14, 15, 20, 21};
  // Each version counts as offered when the context's is at least as high: 15 sets the first six
  // entries and leaves 2.0 and 2.1 false, while 46 sets all eight.
  for (std::size_t i = 0; i < kVersions.size(); ++i) offered[i] = version >= kVersions[i];
  return offered;
}

std::optional<TGLStrings> TSystemReportFacts::GLStrings() {
  if (!IsGLContextCurrent()) return std::nullopt;
  return TGLStrings{GLText(GL_VENDOR), GLText(GL_RENDERER), GLText(GL_VERSION),
                    GLText(GL_EXTENSIONS)};
}

bool TSystemReportFacts::SoundAvailable() { return SoundLibraryAvailable(); }

std::string TSystemReportFacts::SoundLibraryVersion() { return qorvex::SoundLibraryVersion(); }

}  // namespace qorvex
