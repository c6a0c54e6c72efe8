// The folder browser of the unit "Classes" over a script folder with escapes planted in it.
#include "scriptbindings/classes/folder_browser.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <string>

#include "classes_script_fixture.h"
#include "script_files_fixture.h"
#include "scriptbindings/classes/script_files.h"
#include "scriptbindings/classes/script_owned_objects.h"
#include "support/temp_dir.h"

namespace qorvex::test {
namespace {

using script_classes::TFolderBrowser;

// The names a script's FindFirst / FindNext loop meets, joined by "|".
const char* const kListBody =
    " B := B.Create;\r\n S := '';\r\n Found := B.FindFirst(Search, Attr);\r\n"
    " while Found do begin\r\n  if S <> '' then S := S + '|';\r\n  S := S + B.FileName;\r\n"
    "  Found := B.FindNext;\r\n end;\r\n"
    " P.SetText(S);\r\n B.Free;";

// Runs the browser through compiled scripts, so listing, order and freeing are checked as a script
// sees them.
class FolderBrowserScript : public ClassesScript {
 protected:
  // The switch is set through ScriptFileSandbox(), not on a member of the fixture, so it is put
  // back here however the test ends.
  ~FolderBrowserScript() override { ScriptFileSandbox().ForceFallback(false); }

  // The search is pasted into a Pascal literal, so it must hold no single quote; backslashes need
  // no doubling there.
  std::string List(const std::string& search, int attr) {
    const std::string vars =
        "  B: TFolderBrowser; S, Search: string; Attr: integer; Found: boolean;";
    const std::string body =
        " Search := '" + search + "';\r\n Attr := " + std::to_string(attr) + ";\r\n" + kListBody;
    // ASSERT_TRUE would not compile here, as it returns no value from a function that returns a
    // string.
    EXPECT_TRUE(RunMain(vars, body)) << testing::PrintToString(Harness.CompileMessages());
    EXPECT_EQ(Harness.RunTimeError(), "");
    return ProbeText();
  }

  ScriptFolderFixture folder;
};

// The attributes add kinds to the plain files instead of selecting them: faDirectory still lists
// a.txt, next to in and sub. Searches that climb out or use a wildcard as folder give an empty
// list, not a run-time error.
TEST_F(FolderBrowserScript, ListsOnlyWhatTheAttributesAndTheFolderAllow) {
  const struct {
    const char* search;
    int attr;
    bool fallback;
    const char* names;
  } cases[] = {
      {"*.*", 0, false, "a.txt"},
      {"*.*", script_classes::faDirectory, false, "a.txt|in|sub"},
      {"*.*", script_classes::faHidden, false, ".hidden|a.txt"},
      {"*.*", 0x3F, false, ".hidden|a.txt|in|sub"},
      {"*.*", 0x3F, true, ".hidden|a.txt|sub"},  // the fallback lists no link
      {"A*.TXT", 0, false, "a.txt"},
      {"sub\\*.txt", 0, false, "b.txt"},
      {"in/*", 0, false, "b.txt"},
      {"in/*", 0, true, ""},
      {"nosuch\\*.*", 0x3F, false, ""},
      {"..\\*.*", 0x3F, false, ""},
      {"out\\*.*", 0x3F, false, ""},
      {"sub\\up2\\*.*", 0x3F, false, ""},
      {"*\\*.*", 0x3F, false, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << c.search << " attr " << c.attr << " fallback " << c.fallback);
    // Set for every row, or a row with the fallback on would carry over into the next.
    ScriptFileSandbox().ForceFallback(c.fallback);
    EXPECT_EQ(List(c.search, c.attr), c.names);
  }
  EXPECT_EQ(List(folder.MapName(), 0), "Gallery 1.qMp");
  // Each listing frees its browser at the end of the script, so no bytes may stay charged.
  EXPECT_EQ(ScriptOwnedObjects().UsedBytes(), 0u);
}

// Plain byte order would give A|C|a|b. Ignoring case puts both a's first, and the tie goes to A
// (65) before a (97). The pattern ? keeps b.txt out.
TEST_F(FolderBrowserScript, OrderIgnoresCaseWithTiesInByteOrder) {
  for (const char* name : {"b", "a", "C", "A"}) WriteFileBytes(folder.R() / "sub" / name, "");
  EXPECT_EQ(List("sub\\?", 0), "A|a|b|C");
}

// The four leading zeros are time, size, attributes and date with no entry, the name between them
// being empty. The second FindFirst replaces the hidden search, hence a.txt and then the end. A
// failed FindFirst leaves size 0 and no name, which gives the last 0.
TEST_F(FolderBrowserScript, RestartFreeAndInformationWithoutEntry) {
  ASSERT_TRUE(RunMain("  B: TFolderBrowser; S: string;",
                      " B := B.Create;\r\n"
                      " S := IntToStr(B.FileTime) + IntToStr(B.FileSize) + IntToStr(B.FileAttr) +"
                      " B.FileName + FloatToStr(B.FileDate);\r\n"
                      " if B.FindNext then S := S + 'next';\r\n"
                      " if B.FindFirst('*.*', faHidden) and B.FindFirst('*.*', 0) then S := S + "
                      "'|' + B.FileName;\r\n"
                      " if B.FindNext then S := S + '|more' else S := S + '|end';\r\n"
                      " if B.FindFirst('none', 0) then S := S + '|found' else S := S + '|' + "
                      "IntToStr(B.FileSize) + B.FileName;\r\n"
                      " B.FindClose;\r\n B.FindClose;\r\n"
                      " if B.FindFirst('*.*', 0) then B.Free;\r\n P.SetText(S);"));
  EXPECT_EQ(Harness.RunTimeError(), "");
  EXPECT_EQ(ProbeText(), "0000|a.txt|end|0");
  // The last Free comes while a search is still open, and must leave neither object nor bytes
  // behind.
  EXPECT_EQ(ScriptOwnedObjects().Count(), 0u);
  EXPECT_EQ(ScriptOwnedObjects().UsedBytes(), 0u);
}

class FolderBrowserTimes : public testing::Test {
 protected:
  FolderBrowserTimes() {
    if (const char* tz = std::getenv("TZ")) savedTz = tz;
    // Five hours behind UTC without daylight saving, so a result computed in UTC would miss the
    // expected local time.
    setenv("TZ", "EST5", 1);
    tzset();
  }
  ~FolderBrowserTimes() override {
    if (savedTz.empty()) {
      unsetenv("TZ");
    } else {
      setenv("TZ", savedTz.c_str(), 1);
    }
    tzset();
    // No script frees the browsers made by Find, so they are released here, before the folder
    // member is destroyed.
    ScriptOwnedObjects().ReleaseUnowned();
  }
  void SetLocalTime(const char* name, int year, int month, int day, int hour, int minute,
                    int second) {
    std::tm local{};
    local.tm_year = year - 1900;
    local.tm_mon = month - 1;
    local.tm_mday = day;
    local.tm_hour = hour;
    local.tm_min = minute;
    local.tm_sec = second;
    // A negative value lets mktime work out daylight saving itself.
    local.tm_isdst = -1;
    const timespec times[2] = {{mktime(&local), 0}, {mktime(&local), 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, (folder.R() / name).c_str(), times, 0), 0);
  }
  // Every call makes a new browser, so its values come from the file as it is now; the reference
  // holds until the release in the destructor.
  TFolderBrowser& Find(const char* name) {
    TFolderBrowser& browser = ScriptOwnedObjects().Make<TFolderBrowser>();
    EXPECT_TRUE(browser.FindFirst(name, 0));
    return browser;
  }
  std::string savedTz;
  ScriptFolderFixture folder;
};

TEST_F(FolderBrowserTimes, PackedTimeDateAndSize) {
  SetLocalTime("a.txt", 2008, 3, 2, 14, 5, 10);
  // Years count from 1980, so 2008 is 28, and seconds are stored halved, so 10 becomes 5.
  EXPECT_EQ(Find("a.txt").FileTime(),
            (28 << 25) | (3 << 21) | (2 << 16) | (14 << 11) | (5 << 5) | 5);
  EXPECT_EQ(Find("a.txt").FileAttr(), script_classes::faArchive);
  SetLocalTime("a.txt", 1979, 6, 1, 10, 0, 0);
  // 1979 lies before the first year of the format and becomes midnight on 1 January 1980.
  EXPECT_EQ(Find("a.txt").FileTime(), (1 << 21) | (1 << 16));
  SetLocalTime("a.txt", 2024, 7, 9, 12, 0, 0);
  const double date = Find("a.txt").FileDate();
  // Noon is half a day; in UTC it would be 17:00, about 0.71.
  EXPECT_NEAR(date - std::floor(date), 0.5, 0.005);
  EXPECT_NEAR(date, 45482.5, 0.01);

  // Mode 0444 yields the read-only attribute, yet the descriptor that creates the file can still
  // write.
  const int fd = open((folder.R() / "big").c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0444);
  ASSERT_GE(fd, 0);
  // 3 GiB exceeds the largest 32-bit signed value, where FileSize must stop; extending the file
  // writes no data.
  ASSERT_EQ(ftruncate(fd, int64_t{3} << 30), 0);
  close(fd);
  EXPECT_EQ(Find("big").FileSize(), 0x7FFFFFFF);
  EXPECT_EQ(Find("big").FileAttr(), script_classes::faArchive | script_classes::faReadOnly);
}

TEST(FolderBrowserPackedTime, ClampsToTheFormatsRange) {
  const char* saved = std::getenv("TZ");
  const std::string savedTz = saved == nullptr ? "" : saved;
  setenv("TZ", "UTC0", 1);
  tzset();
  EXPECT_EQ(script_classes::PackedFileTime(0), (1 << 21) | (1 << 16));
  // These seconds reach past the year 2600, so every field stops at its maximum: 2107 (1980 +
  // 127), 31 December, 23:59:58. The top year sets the sign bit, hence the unsigned comparison.
  EXPECT_EQ(static_cast<uint32_t>(script_classes::PackedFileTime(int64_t{5} << 32)),
            (127u << 25) | (12u << 21) | (31u << 16) | (23u << 11) | (59u << 5) | 29u);
  // Day 0 is 30 December 1899, which puts 1 January 1970 at 25569.
  EXPECT_DOUBLE_EQ(script_classes::LocalDateTime(0), 25569.0);
  if (savedTz.empty()) {
    unsetenv("TZ");
  } else {
    setenv("TZ", savedTz.c_str(), 1);
  }
  tzset();
}

}  // namespace
}  // namespace qorvex::test
