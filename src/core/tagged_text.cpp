/*
 * Cuts values out of tagged text, cleans values before they go between tags, and loads and saves
 * whole files of such lines. Extraction comes down to CutTaggedText, which moves a view forward
 * past the opening tag. Cleaning turns line breaks into blanks because the file reader splits at
 * them.
 */
#include "core/tagged_text.h"

#include <fstream>
#include <iterator>

#include "core/atomic_file.h"
#include "core/stream.h"
#include "core/text_trim.h"

namespace qorvex {

std::string ExtractTaggedValue(std::string_view Line, std::string_view OpenTag,
                               std::string_view CloseTag) {
  // Line is this function's own copy of the view, so the cut does not move the caller's.
  return CutTaggedText(Line, OpenTag, CloseTag);
}

std::string CutTaggedText(std::string_view& Text, std::string_view OpenTag,
                          std::string_view CloseTag) {
  const std::size_t Open = Text.find(OpenTag);
  if (Open == std::string_view::npos) return {};
  // The view now starts at the value and still holds the closing tag. With tags [ and ], the text
  // [a][b] gives a and leaves a][b], and the next call gives b.
  Text.remove_prefix(Open + OpenTag.size());
  return Trim(Text.substr(0, Text.find(CloseTag)));
}

std::string TaggedTextValue(std::string_view Value, std::initializer_list<std::string_view> Tags) {
  std::string Result(Value);
  for (char& C : Result) {
    if (C == '\r' || C == '\n') C = ' ';
  }
  // Passes repeat until one removes nothing. With tags [y] and [x], the value [[x]y] becomes [y]
  // only after [y] was searched for, so a second pass has to remove it.
  for (bool Removed = true; Removed;) {
    Removed = false;
    for (const std::string_view Tag : Tags) {
      // An empty tag is found at any position and erases nothing, so the inner loop would never
      // end.
      if (Tag.empty()) continue;
      for (std::size_t At = Result.find(Tag); At != std::string::npos; At = Result.find(Tag, At)) {
        Result.erase(At, Tag.size());
        Removed = true;
      }
    }
  }
  return Trim(Result);
}

std::optional<std::vector<std::string>> ReadTaggedTextFile(const std::filesystem::path& Path) {
  std::error_code Error;
  if (!std::filesystem::is_regular_file(Path, Error)) return std::nullopt;
  const std::uintmax_t Size = std::filesystem::file_size(Path, Error);
  if (Error || Size > kMaxTaggedTextFileBytes) return std::nullopt;
  std::ifstream In(Path, std::ios::binary);
  if (!In) return std::nullopt;
  std::string Text;
  Text.reserve(static_cast<std::size_t>(Size));
  // Read at most one byte past the limit, in case the file grew since its size was taken.
  std::istreambuf_iterator<char> It(In);
  for (std::istreambuf_iterator<char> End; It != End && Text.size() <= kMaxTaggedTextFileBytes;
       ++It) {
    Text += *It;
  }
  if (In.bad() || Text.size() > kMaxTaggedTextFileBytes) return std::nullopt;

  std::vector<std::string> Lines;
  std::string_view Rest(Text);
  while (!Rest.empty()) {
    const std::size_t End = Rest.find('\n');
    std::string_view Line = Rest.substr(0, End);
    // The last line may lack a break. End + 1 would then wrap to 0 and the same line would be read
    // forever.
    Rest = End == std::string_view::npos ? std::string_view{} : Rest.substr(End + 1);
    if (!Line.empty() && Line.back() == '\r') Line.remove_suffix(1);
    Lines.emplace_back(Line);
  }
  return Lines;
}

bool WriteTaggedTextFile(const std::filesystem::path& Path, const std::vector<std::string>& Lines) {
  std::string Text;
  for (const std::string& Line : Lines) Text += Line + "\r\n";
  try {
    TAtomicFile File(Path.string());
    File.Stream().WriteBuffer(Text.data(), static_cast<int64_t>(Text.size()));
    File.Commit();
    return true;
  } catch (const EStreamError&) {
    return false;
  }
}

}  // namespace qorvex
