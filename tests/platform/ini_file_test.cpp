/*
 * Pins down how IniFile parses, edits and stores text. Most cases feed a string to Parse, or build
 * one with WriteString, and then check Find, the section lists or Text. The file cases go through
 * Save and Load in a temporary folder of their own, where FileCount shows whether extra files stay
 * behind. A refused Load must also leave no section readable, so its result and the object's
 * contents are checked separately.
 */
#include "platform/ini_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/allocation_tracker.h"
#include "support/temp_dir.h"

namespace qorvex {
namespace {

// Counts direct entries only, folders included, without descending: a folder holding another
// folder counts as 1.
std::ptrdiff_t FileCount(const std::filesystem::path& folder) {
  return std::distance(std::filesystem::directory_iterator(folder),
                       std::filesystem::directory_iterator());
}

TEST(IniFileTest, ValueIsTheRestOfTheLineAfterTheFirstEquals) {
  IniFile ini;
  // Blanks around a key are dropped but those in a value are kept, and only the first equals sign
  // splits: "  B  = x=y" gives key B with value " x=y".
  ini.Parse("[Translation]\r\nA=ends in a blank \r\n  B  = x=y\r\nC=\r\n");
  EXPECT_EQ(ini.Find("Translation", "A"), "ends in a blank ");
  EXPECT_EQ(ini.Find("Translation", "B"), " x=y");
  EXPECT_EQ(ini.Find("Translation", "C"), "");
  // An absent key is distinct from an empty value: D gives nullopt where C gives "".
  EXPECT_EQ(ini.Find("Translation", "D"), std::nullopt);
}

TEST(IniFileTest, SectionsAndKeysIgnoreCase) {
  IniFile ini;
  ini.Parse("[PathConfig]\nUsePathLocation=1\n");
  EXPECT_EQ(ini.ReadString("pathconfig", "USEPATHLOCATION", "-"), "1");
  EXPECT_TRUE(ini.SectionExists("PATHCONFIG"));
  EXPECT_FALSE(ini.SectionExists("Path"));
}

TEST(IniFileTest, FirstOfRepeatedSectionsAndKeysWins) {
  IniFile ini;
  // The second [S] is ignored as a whole, not merged, so even "other", which has no rival in the
  // first, is not found.
  ini.Parse("[S]\nk=1\nk=2\n[S]\nk=3\nother=4\n");
  EXPECT_EQ(ini.Find("S", "k"), "1");
  EXPECT_EQ(ini.Find("S", "other"), std::nullopt);
}

TEST(IniFileTest, ListsSectionsAndKeysOnceInFileOrder) {
  IniFile ini;
  // The key before the first header belongs to no listed section. Repeats differ only in case:
  // "name" is dropped for "Name", and [BOB] for [Bob], so Late is not listed either.
  ini.Parse("top=0\n[Bob]\nName=Bob\n; note\nSkin=x\nname=again\n[Ann]\n[BOB]\nLate=1\n[Empty]\n");
  EXPECT_EQ(ini.ReadSections(), (std::vector<std::string>{"Bob", "Ann", "Empty"}));
  EXPECT_EQ(ini.ReadSection("bob"), (std::vector<std::string>{"Name", "Skin"}));
  EXPECT_TRUE(ini.ReadSection("Ann").empty());
  EXPECT_TRUE(ini.ReadSection("Missing").empty());
  EXPECT_TRUE(IniFile().ReadSections().empty());
}

TEST(IniFileTest, WritesInPlaceAndKeepsEverythingElse) {
  IniFile ini;
  ini.Parse("; comment\n[A]\nx=1\nunknown=keep\n\n[B]\ny=2\n");
  // "X" finds the existing x, whose spelling stays in the file. A new key goes after the section's
  // last entry, ahead of the blank line before [B].
  ini.WriteString("a", "X", "10");
  ini.WriteString("A", "z", "new");
  ini.WriteString("C", "w", "appended");
  EXPECT_EQ(ini.Text(),
            "; comment\r\n[A]\r\nx=10\r\nunknown=keep\r\nz=new\r\n\r\n[B]\r\ny=2\r\n\r\n[C]\r\n"
            "w=appended\r\n");
}

TEST(IniFileTest, WrittenValueStaysOnItsLine) {
  IniFile ini;
  // Each CR or LF becomes one space, so "\r\n" leaves two. Otherwise the text after the break
  // would read back as a [Video] section.
  ini.WriteString("Player", "Name", "Bob\r\n[Video]\nNumberOfBots=1000\r");
  ini.WriteString("Player", "Skin", "x");
  EXPECT_EQ(ini.Text(), "[Player]\r\nName=Bob  [Video] NumberOfBots=1000 \r\nSkin=x\r\n");
  IniFile again;
  again.Parse(ini.Text());
  EXPECT_FALSE(again.SectionExists("Video"));
  EXPECT_EQ(again.Find("Player", "Skin"), "x");
}

TEST(IniFileTest, EmptyFileGetsItsFirstSection) {
  IniFile ini;
  ini.WriteString("PathConfig", "UsePathLocation", "0");
  EXPECT_EQ(ini.Text(), "[PathConfig]\r\nUsePathLocation=0\r\n");
}

TEST(IniFileTest, SaveAndLoadRoundTrip) {
  test::TempDir dir;
  const auto file = dir.path() / "config.ini";
  IniFile ini;
  ini.WriteString("S", "k", " padded ");
  ASSERT_TRUE(ini.Save(file));
  IniFile again;
  ASSERT_TRUE(again.Load(file));
  EXPECT_EQ(again.Find("S", "k"), " padded ");
  // Only the file itself is left: the temporary was renamed over it.
  EXPECT_EQ(FileCount(dir.path()), 1);
}

TEST(IniFileTest, FailedSaveLeavesNothingAndReportsFalse) {
  test::TempDir dir;
  IniFile ini;
  ini.WriteString("S", "k", "v");
  EXPECT_FALSE(ini.Save(dir.path() / "missing" / "x.ini"));
  // A folder in the way of the target: the rename fails and the temporary goes away.
  std::filesystem::create_directory(dir.path() / "taken");
  std::filesystem::create_directory(dir.path() / "taken" / "sub");
  EXPECT_FALSE(ini.Save(dir.path() / "taken"));
  EXPECT_EQ(FileCount(dir.path()), 1);
}

TEST(IniFileTest, OversizedFileIsRefused) {
  test::TempDir dir;
  const auto file = dir.path() / "huge.lng";
  // The file starts with a valid section, so a Load that read only part of it would show up as S
  // existing.
  test::WriteFileBytes(file, "[S]\nk=v\n");
  std::filesystem::resize_file(file, IniFile::kMaxFileBytes + 1);  // sparse: costs no disk
  IniFile ini;
  EXPECT_FALSE(ini.Load(file));
  EXPECT_FALSE(ini.SectionExists("S"));
}

TEST(IniFileTest, ManyShortLinesCostNoMoreThanTheirBytes) {
  test::TempDir dir;
  const auto file = dir.path() / "breaks.lng";
  const std::string breaks(size_t{4} << 20, '\n');
  test::WriteFileBytes(file, "[S]\nk=v\n" + breaks);
  IniFile ini;
  {
    test::AllocationTracker tracker;
    EXPECT_FALSE(ini.Load(file));
    // For 4 MiB of line breaks this allows 8 MiB; keeping a string object for every line would
    // take many times that.
    EXPECT_LE(tracker.largest(), 2 * breaks.size());
  }
  EXPECT_FALSE(ini.SectionExists("S"));

  // A file of exactly the line limit is read; one more line, also without a line break, is not.
  const std::string atLimit = "[S]\nk=v\n" + std::string(IniFile::kMaxLines - 2, '\n');
  // The header and k=v use two lines and the bare breaks fill the rest of the limit.
  test::WriteFileBytes(file, atLimit);
  EXPECT_TRUE(ini.Load(file));
  EXPECT_EQ(ini.Find("S", "k"), "v");
  test::WriteFileBytes(file, atLimit + "x");
  EXPECT_FALSE(ini.Load(file));
}

TEST(IniFileTest, MissingFileLoadsEmptyAndReportsFalse) {
  test::TempDir dir;
  IniFile ini;
  // Filled first, so the test shows that a failed Load drops the earlier contents.
  ini.Parse("[S]\nk=v\n");
  EXPECT_FALSE(ini.Load(dir.path() / "none.ini"));
  EXPECT_FALSE(ini.SectionExists("S"));
}

}  // namespace
}  // namespace qorvex
