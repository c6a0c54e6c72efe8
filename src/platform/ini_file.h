#pragma once
// An INI file held in memory, in place of the platform's INI classes.
//
// Lines are kept as read, so saving changes only what was written: a written key replaces its
// value in place, a new key is appended to the end of its section, a new section to the end of
// the file. Section and key names compare without regard to case (Windows-1252 letters). The
// value of a key is the rest of its line after the first "=", blanks kept on both ends, because
// stored texts (language texts ending in a blank) must come back byte for byte; key names lose
// the blanks around them. Lines that are neither "[section]" nor "key=value" (comments, blank
// lines) are kept as they are. A repeated section or key: the first one is read and written.
// Lines end in CR LF when written; CR LF and LF are both read.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qorvex {

class IniFile {
 public:
  // Larger files are refused: INI files are small, and one from outside must not make the
  // program read gigabytes into memory.
  static constexpr std::uintmax_t kMaxFileBytes = 64u << 20;
  // Every line is held as its own record (some 70 bytes even when empty), so a file of bare line
  // breaks would cost far more memory than its size: files with more lines are refused too.
  static constexpr std::size_t kMaxLines = std::size_t{1} << 18;

  // Replaces the content with the file's; false (and an empty file) when it cannot be read, is
  // larger than kMaxFileBytes or has more than kMaxLines lines.
  bool Load(const std::filesystem::path& path);
  // Replaces the content with text.
  void Parse(std::string_view text);
  // The content as it would be saved.
  std::string Text() const;
  // Writes a temporary file beside path, flushes it and renames it over path; the old file
  // stays untouched on failure. False on failure.
  bool Save(const std::filesystem::path& path) const;

  bool SectionExists(std::string_view section) const;
  // The section names in file order, each once (the first spelling of a repeated one).
  std::vector<std::string> ReadSections() const;
  // The key names of the section in file order, each once; empty when there is no section.
  std::vector<std::string> ReadSection(std::string_view section) const;
  std::optional<std::string> Find(std::string_view section, std::string_view key) const;
  std::string ReadString(std::string_view section, std::string_view key,
                         std::string_view defaultValue) const;
  // CR and LF in value become blanks, so a value stays on its line.
  void WriteString(std::string_view section, std::string_view key, std::string_view value);

 private:
  struct Line {
    std::string text;  // the whole line for other lines; the key for entries
    std::string value;
    bool isEntry = false;
  };
  struct Section {
    std::string header;  // the header line as read; empty for lines before the first section
    std::string name;
    std::vector<Line> lines;
  };

  const Section* FindSection(std::string_view name) const;
  Section* FindSection(std::string_view name);

  std::vector<Section> sections_;
};

}  // namespace qorvex
