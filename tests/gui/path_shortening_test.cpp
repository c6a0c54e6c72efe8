// Fitting paths into a label's width and the open dialog's file masks, without GL: the measure is
// 6 pixels per character.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "gui/file_masks.h"
#include "gui/path_shortening.h"

namespace qorvex {
namespace {

double SixPerCharacter(std::string_view Text) { return 6.0 * static_cast<double>(Text.size()); }

// Every text ShortenPath measures, in order: with a width of 0 these are all its steps but the
// last, which is never measured (nothing is left to shorten).
std::vector<std::string> Steps(std::string_view Path, char Separator) {
  std::vector<std::string> Measured;
  ShortenPath(
      Path, Separator,
      [&Measured](std::string_view Text) {
        Measured.emplace_back(Text);
        return SixPerCharacter(Text);
      },
      0);
  return Measured;
}

struct StepsCase {
  const char* Path;
  char Separator;
  std::vector<std::string> Expected;
};

TEST(ShortenPathTest, LeadingFoldersGiveWayOneByOneThenTheDriveThenAllButTheLastPart) {
  const StepsCase Cases[] = {
      {"C:\\aa\\bb\\cc\\x",
       '\\',
       {"C:\\aa\\bb\\cc\\x", "C:\\...\\bb\\cc\\x", "C:\\...\\cc\\x", "C:\\...\\x", "...\\x"}},
      {"/aa/bb/cc/x", '/', {"/aa/bb/cc/x", "/.../bb/cc/x", "/.../cc/x", "/.../x", ".../x"}},
      // A leading dot-folder is a folder like any other: one folder per step.
      {"\\.a\\b\\c\\x", '\\', {"\\.a\\b\\c\\x", "\\...\\b\\c\\x", "\\...\\c\\x", "\\...\\x", "...\\x"}},
      {"/home/.config/x", '/', {"/home/.config/x", "/.../.config/x", "/.../x", ".../x"}},
      // Without separator there is nothing to shorten and nothing to measure.
      {"name", '/', {}},
  };
  for (const StepsCase& Case : Cases) {
    SCOPED_TRACE(Case.Path);
    EXPECT_EQ(Steps(Case.Path, Case.Separator), Case.Expected);
  }
}

TEST(ShortenPathTest, StopsAtTheFirstStepThatFits) {
  struct WidthCase {
    const char* Path;
    char Separator;
    double MaxWidth;
    const char* Expected;
  };
  const WidthCase Cases[] = {
      {"C:\\aa\\bb\\cc\\x", '\\', 78, "C:\\aa\\bb\\cc\\x"},  // fits as it is
      {"C:\\aa\\bb\\cc\\x", '\\', 77, "C:\\...\\cc\\x"},     // the first step is wider still
      {"C:\\aa\\bb\\cc\\x", '\\', 48, "C:\\...\\x"},
      {"C:\\aa\\bb\\cc\\x", '\\', 47, "...\\x"},
      {"C:\\aa\\bb\\cc\\x", '\\', 30, "...\\x"},
      {"C:\\aa\\bb\\cc\\x", '\\', 29, "x"},
      {"C:\\aa\\bb\\cc\\x", '\\', 0, "x"},  // cannot be shortened further
      {"/aa/bb/cc/x", '/', 54, "/.../cc/x"},
      {"/aa/bb/cc/x", '/', 36, "/.../x"},
      {"/aa/bb/cc/x", '/', 35, ".../x"},
      {"/", '/', 0, ""},
      // A "." separator lets the marker pass for folders; the step bound ends at the last part.
      {"....a....b", '.', 0, "b"},
  };
  for (const WidthCase& Case : Cases) {
    SCOPED_TRACE(std::string(Case.Path) + " in " + std::to_string(Case.MaxWidth));
    EXPECT_EQ(ShortenPath(Case.Path, Case.Separator, SixPerCharacter, Case.MaxWidth), Case.Expected);
  }
}

TEST(DropFirstFolderTest, ReplacesTheFirstFolderByTheMarker) {
  const std::pair<const char*, const char*> Cases[] = {
      {"\\", ""},
      {"\\a\\b\\", "\\...\\b\\"},
      {"\\...\\b\\", "\\...\\"},
      {"a\\", "...\\"},
      {"...\\", ""},
      {"\\.git\\x\\", "\\...\\x\\"},
      // Only the exact marker is taken off: "....\" is a folder name.
      {"....\\x\\", "...\\x\\"},
      {"", ""},
  };
  for (const auto& [Dir, Expected] : Cases) {
    SCOPED_TRACE(Dir);
    EXPECT_EQ(DropFirstFolder(Dir, '\\'), Expected);
  }
}

TEST(FileMasksTest, AnyNonBlankMaskMatchesTheWholeNameWithoutRegardToCase) {
  const std::vector<std::string> Audio = {"*.mp3", "*.WAV"};
  struct MaskCase {
    const char* Name;
    std::vector<std::string> Masks;
    bool Expected;
  };
  const MaskCase Cases[] = {
      {"x.MP3", Audio, true},
      {"y.wav", Audio, true},
      {"z.ogg", Audio, false},
      {"x.mp3.bak", Audio, false},
      {"anything", {}, true},
      // Blank masks are skipped, not taken as "everything".
      {"anything", {"", " "}, false},
      {"a.mp3", {"", "*.mp3"}, true},
      {"\xC4RGER.TXT", {"\xE4rger.*"}, true},  // Windows-1252 letters fold too
      {"ab", {"a?"}, true},
      {"a", {"a?"}, false},
      {"[x].mp3", {"[x]*"}, true},  // no set syntax
  };
  for (const MaskCase& Case : Cases) {
    SCOPED_TRACE(std::string(Case.Name).substr(0, 20));
    EXPECT_EQ(MatchesFileMasks(Case.Name, Case.Masks), Case.Expected);
  }
  // Many stars against a long name that fails at its end: no backtracking blow-up.
  const std::string LongName(2000, 'a');
  std::string ManyStars(500, '*');
  ManyStars += 'b';
  EXPECT_FALSE(MatchesFileMasks(LongName, {ManyStars}));
}

}  // namespace
}  // namespace qorvex
