#pragma once
// What the machine and the process look like, for diagnostic reports: operating system,
// memory, processors, the process's processor mask, time since boot and monitors.
//
// Linux sources: /etc/os-release and uname; sysinfo and /proc/meminfo; the address-space limit
// and /proc/self/status; /proc/cpuinfo; sched_getaffinity; CLOCK_BOOTTIME and /proc/self/stat;
// SDL's displays. Every reader answers something (zeros, nothing or empty lists) when its
// source is missing, never raises. The text parsers are separate so they can be tested on
// fixed texts.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qorvex {

// PRETTY_NAME of os-release (quotes removed), "Linux" when it has none, followed by " " and
// major.minor of the kernel release when that starts with two numbers.
std::string OperatingSystemText(std::string_view osRelease, std::string_view kernelRelease);
std::string OperatingSystemText();

// Bytes.
struct TMemoryStatus {
  uint64_t PhysicalTotal = 0;
  uint64_t PhysicalFree = 0;
  uint64_t PagefileTotal = 0;  // swap
  uint64_t PagefileFree = 0;
  uint64_t VirtualTotal = 0;  // the address-space limit, the user address space when unlimited
  uint64_t VirtualFree = 0;   // VirtualTotal less the process's address-space use
};

// A "Key:   123 kB" line of /proc/meminfo or /proc/self/status, in bytes.
std::optional<uint64_t> KilobyteField(std::string_view text, std::string_view key);
TMemoryStatus ReadMemoryStatus();

// One processor of /proc/cpuinfo; a missing value stays empty.
struct TProcessorDescription {
  std::optional<std::string> Name;        // "model name"
  std::optional<std::string> Identifier;  // "family F model M stepping S"
  std::optional<int64_t> MHz;             // "cpu MHz", rounded to whole MHz
  std::optional<std::string> Vendor;      // "vendor_id"
};

// One description per "processor" block.
std::vector<TProcessorDescription> ParseCpuInfo(std::string_view cpuInfo);
std::vector<TProcessorDescription> ReadProcessors();

// The numbers of the processors the process may run on, ascending.
std::vector<int32_t> ProcessProcessorMask();

// Milliseconds since the machine started.
uint64_t MillisecondsSinceBoot();
// Milliseconds from the machine's start to the process's start; nothing when unreadable.
std::optional<uint64_t> ProcessStartAfterBoot(std::string_view procSelfStat,
                                              int64_t ticksPerSecond);
std::optional<uint64_t> ProcessStartAfterBoot();

struct TMonitorInfo {
  int32_t Width = 0;
  int32_t Height = 0;
  int32_t BitsPerPixel = 0;
  int32_t Left = 0;
  int32_t Top = 0;
  bool Primary = false;  // display 0
};

// SDL's displays; empty while SDL video is not running.
std::vector<TMonitorInfo> ListMonitors();

}  // namespace qorvex
