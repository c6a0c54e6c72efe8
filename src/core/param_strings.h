#pragma once
// The command-line parameters and the switches the programs test.
//
// TParamStringsContainer keeps one record per parameter (its position, 1 for the first, and
// its text); the program's own path is not among them. Switches are found without regard to
// letter case unless CaseSensitive is set (nothing in the system sets it).
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace qorvex {

// Switches (each tested by the subsystem that owns its effect).
inline constexpr std::string_view kSwitchDeveloper = "-developer";
inline constexpr std::string_view kSwitchHardwareCursor = "-hardwarecursor";
inline constexpr std::string_view kSwitchSkipIntro = "-skipintro";
inline constexpr std::string_view kSwitchSaveLanguage = "-savelanguage";
inline constexpr std::string_view kSwitchDisableFullscreen = "-disablefullscreen";

struct TParamStringEntry {
  int32_t Index = 0;  // position on the command line, 1 for the first parameter
  std::string Text;
};

class TParamStringsContainer {
 public:
  // Reads the process's command line.
  TParamStringsContainer();
  // Takes the given parameters instead (the program's path not included).
  explicit TParamStringsContainer(const std::vector<std::string>& parameters);

  bool CaseSensitive = false;

  void ReadCommandLine();
  void Clear();
  // Index into Entries() of the first parameter equal to text, -1 when absent.
  int32_t IndexOfParam(std::string_view text) const;
  bool HasParam(std::string_view text) const { return IndexOfParam(text) >= 0; }
  const std::vector<TParamStringEntry>& Entries() const { return entries_; }

 private:
  void Fill(const std::vector<std::string>& parameters);

  std::vector<TParamStringEntry> entries_;
};

// The process-wide list, created at process start (process_startup.h).
extern std::unique_ptr<TParamStringsContainer> ParamStrings;

// Whether the process's command line holds Switch; false before the list exists.
bool HasSwitch(std::string_view Switch);

}  // namespace qorvex
