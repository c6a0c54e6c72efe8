/*
 * Collects facts about the machine and the process by pairing thin readers, which fetch text from
 * /proc, /etc or a system call, with parsers that work on that text alone. A missing file becomes
 * an empty string, which the parsers turn into no value or an empty list, so failures need no
 * separate path. The parsers share the line splitter, the "key: value" splitter and the number
 * reader, and pass views into the caller's text, copying only what they return. No state is kept
 * between calls.
 */
#include "platform/system_information.h"

#include <SDL.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/sysinfo.h>
#include <sys/utsname.h>
#include <time.h>
#include <unistd.h>

#include <charconv>
#include <cmath>
#include <fstream>
#include <sstream>

#include "platform/display_modes.h"

namespace qorvex {
namespace {

// The user address space of a process when nothing limits it: 47 bits on 64-bit Linux
// (without an explicit request for the 5-level range), 3 GiB for a 32-bit process.
constexpr uint64_t kUserAddressSpace =
    sizeof(void*) == 8 ? (uint64_t{1} << 47) : (uint64_t{3} << 30);

std::string ReadTextFile(const char* path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return {};
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string_view TrimBlanks(std::string_view text) {
  const auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(" \t\r\n");
  return text.substr(first, last - first + 1);
}

// The last line is visited even without a newline, and a final newline adds no empty line after
// it. Visit cannot stop the loop, so callers that want the first match must ignore later ones
// themselves.
template <typename Visit>
void ForEachLine(std::string_view text, Visit visit) {
  while (!text.empty()) {
    const auto end = text.find('\n');
    visit(text.substr(0, end));
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
}

// Reads a number at the very start and ignores what follows, so "6.8.0" as int gives 6. from_chars
// skips no leading blanks, so callers trim first where blanks can occur. A value too large for
// Number gives nothing.
template <typename Number>
std::optional<Number> LeadingNumber(std::string_view text) {
  Number value{};
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end == text.data()) return std::nullopt;
  return value;
}

// "key<blanks>: value" -> key and value, both trimmed; nothing without a colon.
std::optional<std::pair<std::string_view, std::string_view>> SplitField(std::string_view line) {
  const auto colon = line.find(':');
  if (colon == std::string_view::npos) return std::nullopt;
  return std::pair{TrimBlanks(line.substr(0, colon)), TrimBlanks(line.substr(colon + 1))};
}

}  // namespace

std::string OperatingSystemText(std::string_view osRelease, std::string_view kernelRelease) {
  std::string name;
  ForEachLine(osRelease, [&](std::string_view line) {
    constexpr std::string_view kKey = "PRETTY_NAME=";
    if (!line.starts_with(kKey)) return;
    std::string_view value = TrimBlanks(line.substr(kKey.size()));
    // The size check keeps a single quote character from matching itself as both ends.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front()) {
      value = value.substr(1, value.size() - 2);
    }
    // Each match overwrites the one before, so the last PRETTY_NAME line wins.
    name = value;
  });
  if (name.empty()) name = "Linux";
  const auto major = LeadingNumber<int>(kernelRelease);
  const auto dot = kernelRelease.find('.');
  if (major && dot != std::string_view::npos) {
    // "6.8.0-41-generic" gives major 6, then minor 8 from the text after the first dot, and
    // appends " 6.8". If either number is missing, nothing is appended.
    if (const auto minor = LeadingNumber<int>(kernelRelease.substr(dot + 1))) {
      name += " " + std::to_string(*major) + "." + std::to_string(*minor);
    }
  }
  return name;
}

std::string OperatingSystemText() {
  std::string osRelease = ReadTextFile("/etc/os-release");
  if (osRelease.empty()) osRelease = ReadTextFile("/usr/lib/os-release");
  utsname system{};
  const std::string kernel = ::uname(&system) == 0 ? system.release : "";
  return OperatingSystemText(osRelease, kernel);
}

std::optional<uint64_t> KilobyteField(std::string_view text, std::string_view key) {
  std::optional<uint64_t> bytes;
  ForEachLine(text, [&](std::string_view line) {
    const auto field = SplitField(line);
    // Once a value is stored, later lines with the same key are skipped; a line whose number
    // cannot be read leaves the next one a chance.
    if (!field || field->first != key || bytes) return;
    // The bound keeps the multiplication by 1024 from wrapping around.
    if (const auto kilobytes = LeadingNumber<uint64_t>(field->second);
        kilobytes && *kilobytes <= UINT64_MAX / 1024) {
      bytes = *kilobytes * 1024;
    }
  });
  return bytes;
}

TMemoryStatus ReadMemoryStatus() {
  TMemoryStatus status;
  struct sysinfo info {};
  if (::sysinfo(&info) == 0) {
    // The sysinfo counts are in units of mem_unit bytes; a zero unit is taken as plain bytes.
    const uint64_t unit = info.mem_unit ? info.mem_unit : 1;
    status.PhysicalTotal = uint64_t{info.totalram} * unit;
    status.PhysicalFree = uint64_t{info.freeram} * unit;
    status.PagefileTotal = uint64_t{info.totalswap} * unit;
    status.PagefileFree = uint64_t{info.freeswap} * unit;
  }
  // Available memory counts the caches the kernel gives back on demand; free memory does not.
  if (const auto available = KilobyteField(ReadTextFile("/proc/meminfo"), "MemAvailable")) {
    // This replaces the sysinfo figure set above, which stays when the field is absent.
    status.PhysicalFree = *available;
  }
  rlimit limit{};
  status.VirtualTotal = ::getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY
                            ? static_cast<uint64_t>(limit.rlim_cur)
                            : kUserAddressSpace;
  const uint64_t used = KilobyteField(ReadTextFile("/proc/self/status"), "VmSize").value_or(0);
  // The subtraction is unsigned, so use at or above the limit must be caught here or it would wrap
  // to a huge number. An unreadable VmSize counts as 0 and reports the whole space as free.
  status.VirtualFree = used < status.VirtualTotal ? status.VirtualTotal - used : 0;
  return status;
}

std::vector<TProcessorDescription> ParseCpuInfo(std::string_view cpuInfo) {
  struct Block {
    std::optional<std::string> name, vendor, family, model, stepping, mhz;
  };
  std::vector<Block> blocks;
  ForEachLine(cpuInfo, [&](std::string_view line) {
    const auto field = SplitField(line);
    if (!field) return;
    const auto& [key, value] = *field;
    // A "processor" line opens a new block, and the fields after it belong to that block until the
    // next one. Fields before the first such line have no owner and are dropped.
    if (key == "processor") {
      blocks.emplace_back();
      return;
    }
    if (blocks.empty()) return;
    Block& block = blocks.back();
    const std::pair<std::string_view, std::optional<std::string>*> keys[] = {
        {"model name", &block.name}, {"vendor_id", &block.vendor},  {"cpu family", &block.family},
        {"model", &block.model},     {"stepping", &block.stepping}, {"cpu MHz", &block.mhz}};
    for (const auto& [name, slot] : keys) {
      // The whole key is compared, so "model" does not pick up "model name". The first non-empty
      // value in a block is kept.
      if (key == name && !slot->has_value() && !value.empty()) *slot = std::string(value);
    }
  });
  std::vector<TProcessorDescription> processors;
  for (const Block& block : blocks) {
    TProcessorDescription processor;
    processor.Name = block.name;
    processor.Vendor = block.vendor;
    // The identifier is all or nothing: one missing part leaves it empty.
    if (block.family && block.model && block.stepping) {
      processor.Identifier =
          "family " + *block.family + " model " + *block.model + " stepping " + *block.stepping;
    }
    if (block.mhz) {
      // from_chars for doubles ignores the locale, so "2400.000" reads the same everywhere.
      if (const auto mhz = LeadingNumber<double>(*block.mhz);
          mhz && std::isfinite(*mhz) && *mhz >= 0 && *mhz < 1e9) {
        // The range check above keeps llround within int64_t; 2399.998 becomes 2400.
        processor.MHz = std::llround(*mhz);
      }
    }
    processors.push_back(std::move(processor));
  }
  return processors;
}

std::vector<TProcessorDescription> ReadProcessors() {
  return ParseCpuInfo(ReadTextFile("/proc/cpuinfo"));
}

std::vector<int32_t> ProcessProcessorMask() {
  std::vector<int32_t> processors;
  cpu_set_t set;
  CPU_ZERO(&set);
  // Pid 0 means the caller. The call also fails when the kernel's mask does not fit into
  // cpu_set_t, and the list is then empty.
  if (::sched_getaffinity(0, sizeof(set), &set) != 0) return processors;
  for (int32_t cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
    if (CPU_ISSET(cpu, &set)) processors.push_back(cpu);
  }
  return processors;
}

// CLOCK_BOOTTIME also counts the time the machine was suspended, which CLOCK_MONOTONIC leaves out.
uint64_t MillisecondsSinceBoot() {
  timespec now{};
  if (::clock_gettime(CLOCK_BOOTTIME, &now) != 0) return 0;
  return static_cast<uint64_t>(now.tv_sec) * 1000 + static_cast<uint64_t>(now.tv_nsec) / 1'000'000;
}

std::optional<uint64_t> ProcessStartAfterBoot(std::string_view procSelfStat,
                                              int64_t ticksPerSecond) {
  // The command name in parentheses may hold blanks and parentheses: fields count from the last
  // ")". The start time is field 22; the state after the name is field 3.
  const auto close = procSelfStat.rfind(')');
  if (close == std::string_view::npos || ticksPerSecond <= 0) return std::nullopt;
  std::string_view rest = procSelfStat.substr(close + 1);
  // Drops fields 3 to 21, 19 in all, so that rest begins at field 22. Each pass removes one field
  // and leaves its following blank for the next trim; text that ends early gives nothing.
  for (int field = 3; field < 22; ++field) {
    rest = TrimBlanks(rest);
    const auto blank = rest.find(' ');
    if (blank == std::string_view::npos) return std::nullopt;
    rest.remove_prefix(blank);
  }
  const auto ticks = LeadingNumber<uint64_t>(TrimBlanks(rest));
  // The check keeps the multiplication by 1000 in range. Multiplying before dividing keeps the
  // fraction of a second: 12345 ticks at 100 per second give 123450 ms.
  if (!ticks || *ticks > UINT64_MAX / 1000) return std::nullopt;
  return *ticks * 1000 / static_cast<uint64_t>(ticksPerSecond);
}

std::optional<uint64_t> ProcessStartAfterBoot() {
  // If sysconf fails it returns -1, which the parser rejects along with zero.
  return ProcessStartAfterBoot(ReadTextFile("/proc/self/stat"), ::sysconf(_SC_CLK_TCK));
}

std::vector<TMonitorInfo> ListMonitors() {
  std::vector<TMonitorInfo> monitors;
  if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return monitors;
  const int count = SDL_GetNumVideoDisplays();
  // A failed count is negative, so the loop does not run and the list stays empty.
  for (int display = 0; display < count; ++display) {
    TMonitorInfo monitor;
    SDL_Rect bounds{};
    if (SDL_GetDisplayBounds(display, &bounds) == 0) {
      // The depth is 0 for now and is filled in from the desktop mode below.
      monitor = {bounds.w, bounds.h, 0, bounds.x, bounds.y, display == 0};
    }
    // Set again outside the branch so that display 0 is marked even when its bounds could not be
    // read.
    monitor.Primary = display == 0;
    SDL_DisplayMode mode{};
    if (SDL_GetDesktopDisplayMode(display, &mode) == 0) {
      monitor.BitsPerPixel = SystemBitsPerPixel(mode);
    }
    // A display whose queries failed is still listed with zeros, so list positions match SDL's
    // display numbers.
    monitors.push_back(monitor);
  }
  return monitors;
}

}  // namespace qorvex
