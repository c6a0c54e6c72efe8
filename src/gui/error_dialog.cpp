/*
 * Collects facts about the failure, the program and the machine into one flat list of text lines,
 * which the log file, the report file, the message box and standard error all draw on. Each block
 * is appended by its own helper, opens with an empty line and shows its nesting by indentation
 * alone. BuildReport clears and refills the list, so it has to run before anything is saved or
 * shown. File helpers signal failure by an empty name instead of raising, which lets the callers
 * try another folder or change the text shown.
 */
#include "gui/error_dialog.h"

#include <cxxabi.h>
#include <fmt/format.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <typeinfo>

#include "core/atomic_file.h"
#include "core/folders.h"
#include "core/local_clock.h"
#include "platform/disk_path.h"
#include "platform/message_box.h"
#include "platform/text_encoding.h"
#include "script/date_time_text.h"
#include "script/number_conversion.h"
#include "script/regional_settings.h"
#include "script/system_routines.h"

namespace qorvex {
namespace {

using ReportLines = std::vector<std::string>;

constexpr std::string_view kReportTitle = "Qorvex Image Viewer";
constexpr std::string_view kUnknown = "[unknown]";
// Serves both as the heading AddOpenGLFeatures writes and as the marker DialogText searches for.
// The heading must stay a line of its own, equal to this text, or the message box would show the
// whole report.
constexpr std::string_view kOpenGLBlockTitle = "OpenGL Features";
// The short day and month names come from the regional settings that ReportDateTime passes along.
constexpr std::string_view kReportDateTimeFormat = "ddd, dd. mmm yyyy, hh:nn:ss";
// Enough numbered names for any day; past them the log is not written rather than overwriting.
constexpr int kMaxNumberedNames = 10'000;

// The demangler allocates its result with malloc, so it is copied into a string and then released
// with free, which accepts null. When demangling fails, the raw type name is returned.
std::string DemangledName(const char* name) {
  int status = 0;
  char* demangled = abi::__cxa_demangle(name, nullptr, nullptr, &status);
  std::string text = status == 0 && demangled ? demangled : name;
  std::free(demangled);
  return text;
}

struct TExceptionText {
  std::string Type;
  std::string Message;
};

// Rethrowing is how the object behind an exception_ptr is reached. Catching by reference lets
// typeid yield the dynamic type, so a std::runtime_error is not reported as std::exception.
// Anything not derived from std::exception has no text to read and becomes "unknown". The pointer
// must not be null; BuildReport calls this only when it holds an exception.
TExceptionText DescribeException(const std::exception_ptr& exception) {
  try {
    std::rethrow_exception(exception);
  } catch (const std::exception& error) {
    return {DemangledName(typeid(error).name()), error.what()};
  } catch (...) {
    return {"unknown", ""};
  }
}

// Eight hexadecimal digits are the minimum, not a limit: 0x1A2B is written as 0x00001A2B, while a
// longer 64-bit address keeps all its digits.
std::string Address(const void* object) {
  if (!object) return "nil";
  return fmt::format("0x{:08X}", reinterpret_cast<uintptr_t>(object));
}

// Divides by 1024 twice, so 1,572,864 bytes are 1.5 MB, shown with two decimals.
std::string Megabytes(uint64_t bytes) {
  return system_unit::FloatToStrF(static_cast<long double>(bytes) / (1024.0L * 1024.0L),
                                  system_unit::ffNumber, 18, 2, system_unit::RegionalSettings()) +
         " MB";
}

std::string ReportDateTime(double dateTime) {
  return system_unit::FormatDateTime(kReportDateTimeFormat, dateTime,
                                     system_unit::RegionalSettings());
}

// Half a day gives 43,200,000. The range is tested before the cast because converting a double
// that does not fit into uint64_t is undefined; a NaN fails the comparison too and gives 0.
uint64_t DaysToMilliseconds(double days) {
  const double milliseconds = std::round(days * kMillisecondsPerDay);
  // Negative (a clock set back) and absurd spans count as none.
  return milliseconds > 0 && milliseconds < 1e18 ? static_cast<uint64_t>(milliseconds) : 0;
}

std::string YesNo(bool value) { return value ? "Yes" : "No"; }

// Runs a step into its own lines and keeps them only when it ends without raising.
template <typename Step>
void AddGuarded(ReportLines& lines, Step step) {
  ReportLines stepLines;
  try {
    step(stepLines);
  } catch (...) {
    return;
  }
  lines.insert(lines.end(), stepLines.begin(), stepLines.end());
}

void AddVersions(TErrorReportFacts& facts, ReportLines& lines) {
  lines.insert(lines.end(),
               {"", "Versions:", fmt::format("  Engine version: {}", kReportEngineVersion),
                std::string("  Script version: ") + system_unit::ScriptLanguageVersion(),
                fmt::format("  Protocol version: {}", kReportProtocolVersion)});
  // Without a program version only this line is left out; the rest of the block stays.
  if (const std::optional<TProgramVersion> version = facts.ProgramVersion()) {
    lines.push_back(fmt::format("  App version: {}.{}.{}.{}", version->Major, version->Minor,
                                version->Release, version->Build));
  }
}

void AddParameters(TErrorReportFacts& facts, ReportLines& lines) {
  lines.insert(lines.end(), {"", "Parameters:"});
  const std::vector<std::string> parameters = facts.Parameters();
  for (std::size_t i = 0; i < parameters.size(); ++i) {
    lines.push_back(fmt::format("  ({}): ", i) + parameters[i]);
  }
}

void AddEngineParts(TErrorReportFacts& facts, ReportLines& lines) {
  const TEngineParts parts = facts.EngineParts();
  lines.insert(lines.end(), {"", "Engine Variables:", "  Main Engine: " + Address(parts.MainEngine),
                             "  Menu Manager: " + Address(parts.MenuManager)});
  // The two lines above are written in either case, with "nil" for a null pointer. The remaining
  // parts are listed only when there is a main engine.
  if (!parts.MainEngine) return;
  lines.insert(lines.end(), {"  Sound Engine: " + Address(parts.SoundEngine),
                             "  Level Data: " + Address(parts.LevelData),
                             "  Multiplayer Client: " + Address(parts.MultiplayerClient),
                             "  Game Sounds: " + Address(parts.GameSounds)});
}

void AddMemory(TErrorReportFacts& facts, ReportLines& lines) {
  const TMemoryStatus memory = facts.Memory();
  lines.insert(lines.end(), {"  Memory:", "    Physical Total: " + Megabytes(memory.PhysicalTotal),
                             "    Physical Free:  " + Megabytes(memory.PhysicalFree),
                             "    Pagefile Total: " + Megabytes(memory.PagefileTotal),
                             "    Pagefile Free:  " + Megabytes(memory.PagefileFree),
                             "    Virtual Total:  " + Megabytes(memory.VirtualTotal),
                             "    Virutal Free:   " + Megabytes(memory.VirtualFree)});
}

void AddProcessors(TErrorReportFacts& facts, ReportLines& lines) {
  lines.push_back("  System:");
  lines.push_back(fmt::format("    Processor(s): {}", facts.ProcessorCount()));
  const std::vector<TProcessorDescription> processors = facts.Processors();
  for (std::size_t i = 0; i < processors.size(); ++i) {
    const TProcessorDescription& processor = processors[i];
    const std::string prefix = fmt::format("      [{}]: ", i + 1);
    // The indent is as wide as the prefix, 11 characters for "[1]: " with its six leading blanks,
    // so the fields below line up with "Name" also when the number has two digits.
    const std::string indent(prefix.size(), ' ');
    lines.push_back(prefix + "Name: " + processor.Name.value_or(std::string(kUnknown)));
    lines.push_back(indent + "Identifier: " + processor.Identifier.value_or(std::string(kUnknown)));
    lines.push_back(
        indent + "Speed: " +
        (processor.MHz ? fmt::format("{} MHz", *processor.MHz) : std::string(kUnknown)));
    lines.push_back(indent + "Vendor: " + processor.Vendor.value_or(std::string(kUnknown)));
  }
  std::string mask = "    Process Mask: ";
  // The processors are joined on a single line, for example "CPU0 CPU1 ", with a blank after each.
  for (const int32_t cpu : facts.ProcessMask()) mask += fmt::format("CPU{} ", cpu);
  lines.push_back(mask);
}

void AddTimes(TErrorReportFacts& facts, ReportLines& lines) {
  // The clock is read once, so that the current time, the boot time and both running times refer
  // to the same moment.
  const double now = facts.Now();
  const uint64_t sinceBoot = facts.MillisecondsSinceBoot();
  const double start = facts.ApplicationStart();
  // Date-times count in days, so milliseconds are divided by the length of a day before they are
  // subtracted: 43,200,000 ms since boot puts the boot time 0.5 days before now.
  lines.insert(
      lines.end(),
      {"    Current Time: " + ReportDateTime(now),
       "    Boot Time: " +
           ReportDateTime(now - static_cast<double>(sinceBoot) / kMillisecondsPerDay),
       "    Running Time: " + FormatReportDuration(sinceBoot),
       "    Application start: " + ReportDateTime(start),
       "    Application running: " + FormatReportDuration(DaysToMilliseconds(now - start))});
}

void AddMonitors(TErrorReportFacts& facts, ReportLines& lines) {
  const std::vector<TMonitorInfo> monitors = facts.Monitors();
  lines.push_back(fmt::format("    Monitors: {}", monitors.size()));
  for (std::size_t i = 0; i < monitors.size(); ++i) {
    const TMonitorInfo& monitor = monitors[i];
    lines.push_back(fmt::format("      [{}]: {}x{}x{} (pos: {} - {} ; Primary: {})", i,
                                monitor.Width, monitor.Height, monitor.BitsPerPixel, monitor.Left,
                                monitor.Top, monitor.Primary ? "True" : "False"));
  }
}

// These steps append straight to the report instead of going through AddGuarded. If one raises,
// the lines already added remain and BuildReport stops collecting.
void AddSystem(TErrorReportFacts& facts, ReportLines& lines) {
  lines.insert(lines.end(),
               {"", "System variables", "  " + facts.OperatingSystem(),
                fmt::format("  Performance counter: {}", facts.PerformanceFrequency())});
  AddMemory(facts, lines);
  AddProcessors(facts, lines);
  AddTimes(facts, lines);
  AddMonitors(facts, lines);
}

void AddOpenGLFeatures(TErrorReportFacts& facts, ReportLines& lines) {
  lines.insert(lines.end(), {"", std::string(kOpenGLBlockTitle)});
  // The answers are matched to kReportedGLVersions by index, so both must keep the same order and
  // offered needs an entry for each reported version.
  const auto offered = facts.GLVersions();
  for (std::size_t i = 0; i < kReportedGLVersions.size(); ++i) {
    lines.push_back(std::string("  OpenGL ") + kReportedGLVersions[i] + ": " + YesNo(offered[i]));
  }
  // No GLU library is used.
  for (const char* version : {"1.1", "1.2", "1.3"}) {
    lines.push_back(std::string("  GLU ") + version + ": No");
  }
}

void AddSound(TErrorReportFacts& facts, ReportLines& lines) {
  const bool available = facts.SoundAvailable();
  lines.insert(lines.end(), {"", "Sound Engine", "  Available: " + YesNo(available)});
  // The library is asked for its version only when sound is available.
  if (available) lines.push_back("  Sound library: " + facts.SoundLibraryVersion());
}

void AddGraphicCard(TErrorReportFacts& facts, ReportLines& lines) {
  const std::optional<TGLStrings> strings = facts.GLStrings();
  // Without OpenGL strings the whole block is dropped, its heading included.
  if (!strings) return;
  lines.insert(lines.end(), {"", "Graphic card", "  Vendor: " + strings->Vendor,
                             "  Renderer: " + strings->Renderer, "  Version: " + strings->Version,
                             "", "Extensions"});
  // Each blank becomes a line break; the blank that usually ends the string leaves no line.
  std::string_view extensions = strings->Extensions;
  // "A B " yields "A" and "B", after which nothing is left and the loop ends. Two blanks in a row
  // would yield an empty line. Without a closing blank, substr takes the rest and the break ends
  // the loop before npos + 1 could wrap to 0.
  while (!extensions.empty()) {
    const auto blank = extensions.find(' ');
    lines.emplace_back(extensions.substr(0, blank));
    if (blank == std::string_view::npos) break;
    extensions.remove_prefix(blank + 1);
  }
}

// "<folder><prefix> yy-mm-dd.txt", or with " (n)" for the smallest n from 1 whose file does
// not exist; empty when none is free.
std::string FreeFileName(const std::string& folder, std::string_view prefix, double now) {
  const std::string base =
      std::string(prefix) + " " +
      system_unit::FormatDateTime("yy-mm-dd", now, system_unit::RegionalSettings());
  std::error_code error;
  for (int n = 0; n <= kMaxNumberedNames; ++n) {
    const std::string name = n == 0 ? base + ".txt" : fmt::format("{} ({}).txt", base, n);
    const bool exists = std::filesystem::exists(DiskPath(folder + name), error);
    // A file that is merely missing does not set the error. It is set when the state cannot be
    // determined, and then no name is treated as free.
    if (error) return {};
    if (!exists) return name;
  }
  return {};
}

// Writes lines into folder under a free name; the name (without folder), empty on failure.
std::string SaveLines(const ReportLines& lines, const std::string& folder, std::string_view prefix,
                      double now) {
  try {
    const std::string name = FreeFileName(folder, prefix, now);
    if (name.empty()) return {};
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    // The text is complete in memory before the file is opened, and Commit comes last, so an
    // exception while writing skips it. The handler below turns any such failure into an empty
    // name.
    TAtomicFile file(DiskPath(folder + name).string());
    file.Stream().WriteBuffer(text.data(), static_cast<int64_t>(text.size()));
    file.Commit();
    return name;
  } catch (...) {
    return {};
  }
}

// The folder variables once the start-up set them; before that the folders they will name.
std::string ProgramFolderForLog() {
  return ProgramFolder.empty() ? GetProgramFolder() : ProgramFolder;
}
std::string ConfigFolderForLog() {
  return ConfigFolder.empty() ? AppendBackslash(GetUserConfigFolder()) : ConfigFolder;
}

std::string CreatedConfigFolder() {
  const std::string folder = ConfigFolderForLog();
  std::error_code error;
  // A folder that already exists is not an error. A real failure is not reported here; it shows up
  // when SaveLines cannot write into the folder.
  std::filesystem::create_directories(DiskPath(folder), error);
  return folder;
}

// Lines end in a plain LF here, for the message box and standard error, unlike the CR LF that
// SaveLines writes to files.
std::string JoinLines(ReportLines::const_iterator first, ReportLines::const_iterator last) {
  std::string text;
  for (auto line = first; line != last; ++line) text += *line + "\n";
  return text;
}

}  // namespace

// Parts of a second are dropped. For example 2,941,445,000 ms are 34 days and 3,845 seconds, which
// gives "1 months, 4 days, 01:04:05"; exactly 60 days give "2 months, 00:00:00", with no days
// part.
std::string FormatReportDuration(uint64_t milliseconds) {
  const uint64_t seconds = milliseconds / 1000;
  const uint64_t days = seconds / 86'400;
  std::string text;
  if (days / 30 != 0) text += fmt::format("{} months, ", days / 30);
  if (days % 30 != 0) text += fmt::format("{} days, ", days % 30);
  return text +
         fmt::format("{:02}:{:02}:{:02}", seconds / 3600 % 24, seconds / 60 % 60, seconds % 60);
}

// The reference is bound to the object ownFacts_ holds, so ownFacts_ has to stay declared before
// facts_: members are initialised in order of declaration.
TErrorDialog::TErrorDialog()
    : ownFacts_(std::make_unique<TSystemReportFacts>()), facts_(*ownFacts_) {}

TErrorDialog::TErrorDialog(TErrorReportFacts& Facts) : facts_(Facts) {}

TErrorDialog::~TErrorDialog() = default;

void TErrorDialog::BuildReport(std::exception_ptr E) {
  lines_.clear();
  // Cleared so that DialogText cannot point to the log of an earlier report.
  errorLogName_.clear();
  lines_.push_back(std::string(kReportTitle) + (E ? " - Error Report" : " - Report"));
  try {
    lines_.push_back(
        system_unit::FormatDateTime("ddddd tt", facts_.Now(), system_unit::RegionalSettings()));
    if (E) {
      const TExceptionText error = DescribeException(E);
      lines_.insert(lines_.end(),
                    {"", "Occured error:", "  Type: " + error.Type, "  Message: " + error.Message});
    }
    // Guarded steps lose only their own block when they raise, and the report goes on. The
    // unguarded ones write directly into lines_, and an exception from them ends the collecting in
    // the handler below.
    AddGuarded(lines_, [this](ReportLines& lines) { AddVersions(facts_, lines); });
    AddParameters(facts_, lines_);
    AddGuarded(lines_, [this](ReportLines& lines) { AddEngineParts(facts_, lines); });
    AddSystem(facts_, lines_);
    AddOpenGLFeatures(facts_, lines_);
    AddSound(facts_, lines_);
    AddGuarded(lines_, [this](ReportLines& lines) { AddGraphicCard(facts_, lines); });
  } catch (...) {
    // A fact source that fails where it should not ends the report here; what was built is kept.
  }
  // Stands after the try block so that a report cut short is still saved.
  if (E) errorLogName_ = SaveErrorLog();
}

std::string TErrorDialog::SaveErrorLog() {
  double now = 0;
  try {
    now = facts_.Now();
  } catch (...) {
    // The time is needed for the file name, so the local clock stands in when the fact source
    // fails.
    now = LocalNow();
  }
  // An installed program's folder is read-only: the log then goes where the user's files are.
  std::string folder = ProgramFolderForLog();
  std::string name = SaveLines(lines_, folder, "ErrorLog", now);
  // An empty name covers every kind of failure, from an unwritable folder to no free number, and
  // each leads to one more attempt in the configuration folder.
  if (name.empty()) {
    folder = CreatedConfigFolder();
    name = SaveLines(lines_, folder, "ErrorLog", now);
  }
  return name.empty() ? std::string() : DiskPath(folder + name).string();
}

void TErrorDialog::SaveReport(std::string& FileName) {
  // All three results are emptied first, so a failed attempt does not leave the name or path of an
  // earlier report behind.
  FileName.clear();
  reportPath_.clear();
  reportFolder_.clear();
  try {
    const std::string Folder = CreatedConfigFolder();
    // Set before the file is written, so the menus can name the folder even when saving fails.
    reportFolder_ = ShownPath(Folder);
    // The size test keeps a folder that is just "/" from becoming empty.
    if (reportFolder_.size() > 1 && reportFolder_.back() == '/') reportFolder_.pop_back();
    FileName = SaveLines(lines_, Folder, "Report", facts_.Now());
    if (!FileName.empty()) reportPath_ = ShownPath(Folder + FileName);
  } catch (...) {
  }
}

std::string TErrorDialog::DialogText() const {
  if (errorLogName_.empty()) {
    return "The error log could not be written. The program ends now.\n\nError details:\n" +
           JoinLines(lines_.begin(), lines_.end());
  }
  auto end = lines_.begin();
  while (end != lines_.end() && *end != kOpenGLBlockTitle) ++end;
  // The empty line before the block's title goes with it.
  if (end != lines_.end() && end != lines_.begin()) --end;
  return "An error log with the whole report was written to\n" + Utf8ToWindows1252(errorLogName_) +
         "\nThe program ends now.\n\nError details:\n" + JoinLines(lines_.begin(), end);
}

void TErrorDialog::ShowModal() {
  const TMessageBoxAnswer answer = ShowMessageBox(kErrorDialogCaption, DialogText(),
                                                  TMessageBoxIcon::Error, TMessageBoxButtons::Ok);
  // Any other answer means the box was shown, and nothing more is printed.
  if (answer != TMessageBoxAnswer::NotShown) return;
  // Takes all the lines rather than DialogText, which may stop before the OpenGL block. They are
  // converted to UTF-8 for standard error.
  const std::string report = JoinLines(lines_.begin(), lines_.end());
  std::fprintf(stderr, "%s\n%s", Windows1252ToUtf8(kErrorDialogCaption).c_str(),
               Windows1252ToUtf8(report).c_str());
}

}  // namespace qorvex
