#pragma once
// Language files: INI files "*.lng" in LanguagesFolder that replace the language texts.
//
//   [Language.About]  Author, Website, EMail, LanguageName, Comment, Version, and LanguageID:
//                     "*" (serves any language no other file serves) or a comma-separated list
//                     of Windows primary language numbers, decimal or hexadecimal ("$9", "0x9").
//   [Translation]     one key per language text (language_texts.h); a value replaces the text.
//
// Line breaks inside values are stored as kLineBreakMarker. Loading overlays: a key the file
// lacks keeps the text in force. Saving keeps what an existing file holds beyond the keys it
// writes. Paths are in the system's form. Main thread only.
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qorvex {

// Stands for CR LF inside a value.
inline constexpr std::string_view kLineBreakMarker = "%$#13$#10%";

// About texts of the last loaded file; empty at start.
extern std::string LanguageInfoAuthor;
extern std::string LanguageInfoWebsite;
extern std::string LanguageInfoEMail;
extern std::string LanguageInfoName;
extern std::string LanguageInfoComment;
extern std::string LanguageInfoVersion;

// The names (without folder) of the "*.lng" files in folder, the extension matched without regard
// to case, sub-folders skipped; in name order without regard to case, ties in byte order (the
// system lists a folder in no stable order).
std::vector<std::string> LanguageFileNames(std::string_view folder);

// A name that stays inside the languages folder: not empty, no "\" or "/", not "." or "..".
bool IsLanguageFileName(std::string_view name);

// The name (without folder) of the file in folder that serves languageId: the first file, in
// name order without regard to case, whose LanguageID lists it; else the last file with "*";
// else empty.
std::string FindLanguageFile(int32_t languageId, std::string_view folder);

struct TLanguageInfo {
  std::string Name;  // LanguageName, else the file name without folder and extension
  std::string Author;
  std::string Version;
};
TLanguageInfo ReadLanguageInfo(std::string_view fileName);

// Loads the file over the texts in force; a missing file clears the about texts only.
// Always true.
bool LoadLanguageFile(std::string_view fileName);

// Writes every text into the file (Version "1.3"), keeping the rest of an existing file.
// Failures are swallowed; the texts in memory end as they began, apart from empty about texts,
// which get their generated values.
void SaveLanguageFile(std::string_view fileName);

// Replaces, for each placeholder in order, every occurrence (exact case) in the text so far by
// its value, left to right without re-scanning the inserted text. Placeholders beyond the
// values are left alone.
std::string ReplacePlaceholders(std::string_view text, std::span<const std::string> placeholders,
                                std::span<const std::string> values);

}  // namespace qorvex
