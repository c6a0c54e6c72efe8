/*
 * Parses INI text into an ordered list of sections, each an ordered list of lines, and builds the
 * saved text from the same records. Element 0 of sections_ holds the lines before the first
 * header, so name searches start at index 1 and Text writes no header for it. Parse creates that
 * element, and WriteString does so when the list is still empty. Lookups are linear scans that
 * stop at the first match.
 */
#include "platform/ini_file.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <utility>

#include "platform/replace_file.h"
#include "platform/text_encoding.h"

namespace qorvex {
namespace {

// The result is a view into the caller's characters and must not outlive them; a text of blanks
// alone gives an empty view.
std::string_view TrimBlanks(std::string_view text) {
  const auto isBlank = [](char c) { return c == ' ' || c == '\t'; };
  while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
  return text;
}

}  // namespace

bool IniFile::Load(const std::filesystem::path& path) {
  sections_.clear();
  std::error_code error;
  const std::uintmax_t size = std::filesystem::file_size(path, error);
  // The size is checked before any byte is read; a missing file arrives here through error instead
  // of as an exception.
  if (error || size > kMaxFileBytes) return false;
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return false;
  // A last line without a line break counts as well.
  const auto lines = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) +
                     (!text.empty() && text.back() != '\n' ? 1 : 0);
  // For example, "a\nb" counts as 2 lines, "a\n" as 1 and an empty file as 0.
  if (lines > kMaxLines) return false;
  Parse(text);
  return true;
}

void IniFile::Parse(std::string_view text) {
  sections_.clear();
  sections_.push_back(Section{});
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    // Without a further line break, end is npos: the line took the whole rest, and the empty view
    // ends the loop. A text ending in a line break gives no extra empty line.
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);

    const std::string_view trimmed = TrimBlanks(line);
    if (trimmed.size() >= 2 && trimmed.front() == '[' && trimmed.back() == ']') {
      // The line " [ Video ]" is stored with its header as read and the name "Video": searches use
      // the name, Text writes the header.
      sections_.push_back(Section{std::string(line),
                                  std::string(TrimBlanks(trimmed.substr(1, trimmed.size() - 2))),
                                  {}});
      continue;
    }
    // Searched in the untrimmed line, so the value keeps its blanks: "Key = a " gives the key
    // "Key" and the value " a ".
    const std::size_t equals = line.find('=');
    if (equals != std::string_view::npos && !trimmed.empty() && trimmed.front() != ';') {
      sections_.back().lines.push_back(Line{std::string(TrimBlanks(line.substr(0, equals))),
                                            std::string(line.substr(equals + 1)), true});
    } else {
      sections_.back().lines.push_back(Line{std::string(line), {}, false});
    }
  }
}

std::string IniFile::Text() const {
  std::string out;
  for (const Section& section : sections_) {
    if (&section != &sections_.front()) out += section.header + "\r\n";
    for (const Line& line : section.lines) {
      // Entries are rebuilt from key and value, so "Key = a" is saved as "Key= a"; other lines
      // come out as read.
      out += line.isEntry ? line.text + "=" + line.value : line.text;
      out += "\r\n";
    }
  }
  return out;
}

bool IniFile::Save(const std::filesystem::path& path) const { return ReplaceFileWith(path, Text()); }

const IniFile::Section* IniFile::FindSection(std::string_view name) const {
  for (std::size_t i = 1; i < sections_.size(); ++i) {
    if (SameText1252(sections_[i].name, name)) return &sections_[i];
  }
  return nullptr;
}

// Dropping const is allowed because the object is non-const here. The pointer leads into
// sections_, so adding a section may invalidate it.
IniFile::Section* IniFile::FindSection(std::string_view name) {
  return const_cast<Section*>(static_cast<const IniFile*>(this)->FindSection(name));
}

bool IniFile::SectionExists(std::string_view section) const {
  return FindSection(section) != nullptr;
}

std::vector<std::string> IniFile::ReadSections() const {
  std::vector<std::string> names;
  for (std::size_t i = 1; i < sections_.size(); ++i) {
    // A section is listed only if a search for its name ends at that very element, so "[A]"
    // followed by "[a]" gives just "A".
    if (FindSection(sections_[i].name) == &sections_[i]) names.push_back(sections_[i].name);
  }
  return names;
}

std::vector<std::string> IniFile::ReadSection(std::string_view section) const {
  std::vector<std::string> keys;
  const Section* found = FindSection(section);
  if (!found) return keys;
  for (const Line& line : found->lines) {
    if (!line.isEntry) continue;
    const bool repeated = std::any_of(keys.begin(), keys.end(),
                                      [&](const std::string& key) { return SameText1252(key, line.text); });
    if (!repeated) keys.push_back(line.text);
  }
  return keys;
}

std::optional<std::string> IniFile::Find(std::string_view section, std::string_view key) const {
  const Section* found = FindSection(section);
  if (!found) return std::nullopt;
  for (const Line& line : found->lines) {
    if (line.isEntry && SameText1252(line.text, key)) return line.value;
  }
  return std::nullopt;
}

std::string IniFile::ReadString(std::string_view section, std::string_view key,
                                std::string_view defaultValue) const {
  std::optional<std::string> value = Find(section, key);
  return value ? *value : std::string(defaultValue);
}

void IniFile::WriteString(std::string_view section, std::string_view key,
                          std::string_view valueText) {
  // One line per value: a line break in it would start new keys or sections.
  std::string value(valueText);
  std::replace_if(value.begin(), value.end(), [](char c) { return c == '\r' || c == '\n'; }, ' ');
  Section* target = FindSection(section);
  if (!target) {
    // The headerless element must come first, or the new section would land at index 0, which
    // FindSection skips.
    if (sections_.empty()) sections_.push_back(Section{});
    // A blank line before a new section, as the platform's INI writer leaves between sections.
    Section& last = sections_.back();
    const bool endsBlank = !last.lines.empty() && !last.lines.back().isEntry &&
                           TrimBlanks(last.lines.back().text).empty();
    // Content without any lines gets no blank line, so the new header becomes its first line.
    if ((sections_.size() > 1 || !last.lines.empty()) && !endsBlank) {
      last.lines.push_back(Line{});
    }
    sections_.push_back(Section{"[" + std::string(section) + "]", std::string(section), {}});
    // Taken only after push_back, which may move the sections and leave last dangling.
    target = &sections_.back();
  }
  for (Line& line : target->lines) {
    if (line.isEntry && SameText1252(line.text, key)) {
      line.value = std::move(value);
      return;
    }
  }
  // Append after the section's last entry, so trailing blank lines stay between sections.
  auto insertAt = target->lines.end();
  // With the lines "A=1", "", "" this steps back twice and inserts right after "A=1". A trailing
  // comment stops the walk, so the key then goes below it.
  while (insertAt != target->lines.begin() && !std::prev(insertAt)->isEntry &&
         TrimBlanks(std::prev(insertAt)->text).empty()) {
    --insertAt;
  }
  target->lines.insert(insertAt, Line{std::string(key), std::move(value), true});
}

}  // namespace qorvex
