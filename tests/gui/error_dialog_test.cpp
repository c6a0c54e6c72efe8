/*
 * Checks the text report that TErrorDialog builds from a source of facts, and the places it goes
 * to: log file, saved report, dialog text and standard error. FixedReportFacts gives constant
 * answers, so a report can be compared line by line with the blocks below, joined in report order.
 * Small subclasses change or fail a single fact to show which part of the report drops out. The
 * fixture points the global ProgramFolder and ConfigFolder into a temporary folder before a dialog
 * is made and puts them back afterwards.
 */
#include "gui/error_dialog.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/folders.h"
#include "gui/fixed_report_facts.h"
#include "platform/disk_path.h"
#include "platform/message_box.h"
#include "script/date_time.h"
#include "support/scoped_environment.h"
#include "support/temp_dir.h"

namespace qorvex {
namespace {

using test::FailingFact;
using test::FakeAddress;
using test::FixedReportFacts;
using Lines = std::vector<std::string>;

// The golden report, block by block.
const Lines kTitleError = {"Qorvex Image Viewer - Error Report", "3/2/08 2:05:09 PM"};
// Heads a report built from a null exception_ptr. The date line is the same as in the error
// report.
const Lines kTitleReport = {"Qorvex Image Viewer - Report", "3/2/08 2:05:09 PM"};
// Each block after the title starts with its own empty line, so a block can be left out without
// disturbing the spacing of its neighbours.
const Lines kErrorSection = {"", "Occured error:", "  Type: std::runtime_error",
                             "  Message: Access violation"};
const Lines kVersions = {"",
                         "Versions:",
                         "  Engine version: 1053",
                         "  Script version: 0.96",
                         "  Protocol version: 10",
                         "  App version: 1.3.0.0"};
const Lines kParameters = {"", "Parameters:", "  (0): /opt/qorvex/QorvexViewer",
                           "  (1): -skipintro"};
// Addresses are padded to eight hexadecimal digits, as in 0x00ABCDEF, but longer ones are not cut:
// 0x123456789A keeps its ten. A null pointer reads "nil".
const Lines kEngineVariables = {"",
                                "Engine Variables:",
                                "  Main Engine: 0x12345678",
                                "  Menu Manager: 0x00ABCDEF",
                                "  Sound Engine: nil",
                                "  Level Data: 0x00001000",
                                "  Multiplayer Client: nil",
                                "  Game Sounds: 0x123456789A"};
// The times agree with one another: 28 Feb 10:00:03 plus 3 days 04:05:06 is 2 Mar 14:05:09, as
// 2008 has a 29 February, and 13:03:06 plus 01:02:03 is 14:05:09 too. Change them only together.
// The second processor stands for one without readable details.
const Lines kSystem = {"",
                       "System variables",
                       "  Debian GNU/Linux 12 (bookworm) 6.1",
                       "  Performance counter: 1000000000",
                       "  Memory:",
                       "    Physical Total: 16,384.00 MB",
                       "    Physical Free:  1,536.00 MB",
                       "    Pagefile Total: 2,048.00 MB",
                       "    Pagefile Free:  1.50 MB",
                       "    Virtual Total:  134,217,728.00 MB",
                       "    Virutal Free:   134,216,704.00 MB",
                       "  System:",
                       "    Processor(s): 2",
                       "      [1]: Name: Test CPU @ 2.40GHz",
                       "           Identifier: family 6 model 85 stepping 7",
                       "           Speed: 2400 MHz",
                       "           Vendor: GenuineIntel",
                       "      [2]: Name: [unknown]",
                       "           Identifier: [unknown]",
                       "           Speed: [unknown]",
                       "           Vendor: [unknown]",
                       "    Process Mask: CPU0 CPU1 ",
                       "    Current Time: Sun, 02. Mar 2008, 14:05:09",
                       "    Boot Time: Thu, 28. Feb 2008, 10:00:03",
                       "    Running Time: 3 days, 04:05:06",
                       "    Application start: Sun, 02. Mar 2008, 13:03:06",
                       "    Application running: 01:02:03",
                       "    Monitors: 2",
                       "      [0]: 1920x1080x32 (pos: 0 - 0 ; Primary: True)",
                       "      [1]: 1280x1024x32 (pos: 1920 - 0 ; Primary: False)"};
// Follows from the version "1.5 Test" in the graphic card block: versions up to 1.5 read Yes and
// later ones No.
const Lines kOpenGLFeatures = {"",
                               "OpenGL Features",
                               "  OpenGL 1.0: Yes",
                               "  OpenGL 1.1: Yes",
                               "  OpenGL 1.2: Yes",
                               "  OpenGL 1.3: Yes",
                               "  OpenGL 1.4: Yes",
                               "  OpenGL 1.5: Yes",
                               "  OpenGL 2.0: No",
                               "  OpenGL 2.1: No",
                               "  GLU 1.1: No",
                               "  GLU 1.2: No",
                               "  GLU 1.3: No"};
const Lines kSound = {"", "Sound Engine", "  Available: Yes",
                      "  Sound library: OpenAL 1.1 ALSOFT 1.23.0 (OpenAL Soft)"};
// The extensions belong to this block although an empty line precedes them. When the GL strings
// cannot be read, both parts are missing from the report.
const Lines kGraphicCard = {
    "", "Graphic card", "  Vendor: Qorvex Test", "  Renderer: Software", "  Version: 1.5 Test",
    "", "Extensions",   "GL_ARB_multitexture",   "GL_EXT_texture3D"};

// Dereferences each pointer, so none may be null. GuardedStepTest, which marks a missing block
// with null, does its own joining for that reason.
Lines Joined(std::initializer_list<const Lines*> blocks) {
  Lines lines;
  for (const Lines* block : blocks) lines.insert(lines.end(), block->begin(), block->end());
  return lines;
}

// The files end each line with CR LF, the last one included, while the dialog text and standard
// error use a plain line feed.
std::string FileText(const Lines& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

// Makes the exception without throwing it. Its type and message are the ones kErrorSection
// expects.
std::exception_ptr AccessViolation() {
  return std::make_exception_ptr(std::runtime_error("Access violation"));
}

// Program and configuration folders in a temporary folder; the report never leaves it.
class ErrorDialogTest : public ::testing::Test {
 protected:
  // The old folders are copied in the initialiser list, before the body overwrites the globals.
  // Only the program folder is created here.
  ErrorDialogTest() : savedProgram_(ProgramFolder), savedConfig_(ConfigFolder) {
    std::filesystem::create_directories(programDir());
    ProgramFolder = AppendBackslash(SystemPath(programDir()));
    ConfigFolder = AppendBackslash(SystemPath(configDir()));
  }
  // The body runs before the members are destroyed, so the globals no longer point into the
  // temporary folder when temp goes.
  ~ErrorDialogTest() override {
    ProgramFolder = savedProgram_;
    ConfigFolder = savedConfig_;
  }
  std::filesystem::path programDir() const { return temp.path() / "Program"; }
  // Not created beforehand: saving creates it.
  std::filesystem::path configDir() const { return temp.path() / "Config" / "Qorvex"; }

  test::TempDir temp;
  FixedReportFacts facts;

 private:
  std::string savedProgram_;
  std::string savedConfig_;
};

TEST_F(ErrorDialogTest, ReportWithAnExceptionEqualsTheGoldenText) {
  TErrorDialog dialog(facts);
  dialog.BuildReport(AccessViolation());
  EXPECT_EQ(dialog.Lines(),
            Joined({&kTitleError, &kErrorSection, &kVersions, &kParameters, &kEngineVariables,
                    &kSystem, &kOpenGLFeatures, &kSound, &kGraphicCard}));
}

TEST_F(ErrorDialogTest, ReportOnRequestHasNoErrorSectionAndWritesNoLog) {
  TErrorDialog dialog(facts);
  dialog.BuildReport(nullptr);
  EXPECT_EQ(dialog.Lines(), Joined({&kTitleReport, &kVersions, &kParameters, &kEngineVariables,
                                    &kSystem, &kOpenGLFeatures, &kSound, &kGraphicCard}));
  EXPECT_TRUE(dialog.ErrorLogName().empty());
  EXPECT_TRUE(std::filesystem::is_empty(programDir()));
}

TEST_F(ErrorDialogTest, WithoutAnEngineOnlyMainEngineAndMenuManagerAreNamed) {
  class NoEngine : public FixedReportFacts {
    // The main engine is null but the two parts after it are not. The third address must still not
    // appear, because a null engine ends the list after the menu manager.
    TEngineParts EngineParts() override { return {nullptr, FakeAddress(0x10), FakeAddress(0x20)}; }
  } noEngine;
  TErrorDialog dialog(noEngine);
  dialog.BuildReport(nullptr);
  const Lines& lines = dialog.Lines();
  const auto title = std::find(lines.begin(), lines.end(), "Engine Variables:");
  ASSERT_NE(title, lines.end());
  // Four lines from the title on: the title, the two named parts and the empty line that opens the
  // next block, which proves that no other part was listed.
  EXPECT_EQ(Lines(title, title + 4),
            (Lines{"Engine Variables:", "  Main Engine: nil", "  Menu Manager: 0x00000010", ""}));
}

TEST_F(ErrorDialogTest, ExceptionTypeIsTheDemangledDynamicTypeOrUnknown) {
  struct Case {
    std::exception_ptr exception;
    Lines section;
  };
  // The first exception must be named by its own class, not by a base it could be caught as. The
  // second is an int, which has no what(), so its type is unknown and its message is empty.
  const Case cases[] = {
      {std::make_exception_ptr(std::out_of_range("index 7")),
       {"", "Occured error:", "  Type: std::out_of_range", "  Message: index 7"}},
      {std::make_exception_ptr(42), {"", "Occured error:", "  Type: unknown", "  Message: "}},
  };
  for (const Case& c : cases) {
    TErrorDialog dialog(facts);
    dialog.BuildReport(c.exception);
    // Ensures that the range below exists: two title lines plus the four of the error section make
    // six.
    ASSERT_GE(dialog.Lines().size(), 6u);
    EXPECT_EQ(Lines(dialog.Lines().begin() + 2, dialog.Lines().begin() + 6), c.section);
  }
}

TEST(ReportDurationTest, MonthsOfThirtyDaysThenDaysThenTime) {
  constexpr uint64_t kDay = 86'400'000;
  // 40 days are one month of 30 days and 10 days. Parts that are zero are left out, so 30 days
  // show no day count, but the time is written even for 0. Milliseconds are cut off, not rounded:
  // 999 of them after 23:59:59 do not start a new day. The last case is 65 days and 5 hours, that
  // is 2 * 30 + 5 days.
  const std::pair<uint64_t, const char*> cases[] = {
      {40 * kDay, "1 months, 10 days, 00:00:00"},
      {30 * kDay, "1 months, 00:00:00"},
      {kDay, "1 days, 00:00:00"},
      {(23 * 3600 + 59 * 60 + 59) * 1000 + 999, "23:59:59"},
      {0, "00:00:00"},
      {(65 * 24 + 5) * 3600 * 1000ull, "2 months, 5 days, 05:00:00"},
  };
  for (const auto& [milliseconds, text] : cases) {
    EXPECT_EQ(FormatReportDuration(milliseconds), text) << milliseconds;
  }
}

class GuardedStepTest : public ErrorDialogTest,
                        public ::testing::WithParamInterface<FailingFact> {};

TEST_P(GuardedStepTest, StepThatRaisesIsLeftOutAndTheLogIsStillSaved) {
  facts.failing = GetParam();
  // A null pointer marks the block whose fact raises. At most one of the three is null in a run,
  // and the loop below skips it while the blocks after it are still expected.
  const Lines* versions = GetParam() == FailingFact::ProgramVersion ? nullptr : &kVersions;
  const Lines* engine = GetParam() == FailingFact::EngineParts ? nullptr : &kEngineVariables;
  const Lines* graphicCard = GetParam() == FailingFact::GLStrings ? nullptr : &kGraphicCard;
  Lines expected;
  for (const Lines* block : {&kTitleError, &kErrorSection, versions, &kParameters, engine, &kSystem,
                             &kOpenGLFeatures, &kSound, graphicCard}) {
    if (block) expected.insert(expected.end(), block->begin(), block->end());
  }
  TErrorDialog dialog(facts);
  dialog.BuildReport(AccessViolation());
  EXPECT_EQ(dialog.Lines(), expected);
  // The file name carries the date as year, month and day, so 3/2/08 in the title becomes
  // 08-03-02.
  EXPECT_EQ(test::ReadFileBytes(programDir() / "ErrorLog 08-03-02.txt"), FileText(expected));
}

INSTANTIATE_TEST_SUITE_P(Steps, GuardedStepTest,
                         ::testing::Values(FailingFact::ProgramVersion, FailingFact::EngineParts,
                                           FailingFact::GLStrings));

TEST_F(ErrorDialogTest, FactFailingOutsideTheGuardedStepsEndsTheReportButTheLogIsSaved) {
  class NoMemory : public FixedReportFacts {
    // Memory is not read in a guarded step. The exception therefore ends the report after the last
    // line already added, the performance counter, and the log holds that shortened text.
    TMemoryStatus Memory() override { throw std::runtime_error("no memory figures"); }
  } noMemory;
  TErrorDialog dialog(noMemory);
  dialog.BuildReport(AccessViolation());
  ASSERT_FALSE(dialog.Lines().empty());
  EXPECT_EQ(dialog.Lines().back(), "  Performance counter: 1000000000");
  EXPECT_EQ(test::ReadFileBytes(programDir() / "ErrorLog 08-03-02.txt"), FileText(dialog.Lines()));
}

TEST_F(ErrorDialogTest, ThreeCrashesOnOneDayGiveThreeNumberedLogs) {
  // Each round uses a new dialog, so the number can only come from the files already in the
  // folder.
  for (int crash = 0; crash < 3; ++crash) {
    TErrorDialog dialog(facts);
    dialog.BuildReport(AccessViolation());
  }
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(programDir())) {
    names.push_back(entry.path().filename().string());
  }
  // A directory is listed in no set order. After sorting, the numbered names come first, because a
  // space sorts before a full stop.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names,
            (std::vector<std::string>{"ErrorLog 08-03-02 (1).txt", "ErrorLog 08-03-02 (2).txt",
                                      "ErrorLog 08-03-02.txt"}));
  // The configuration folder is only the second choice for logs and must not be created while the
  // program folder can be written.
  EXPECT_FALSE(std::filesystem::exists(configDir()));
}

TEST_F(ErrorDialogTest, LogHoldsTheWholeReportAndTheDialogNamesIt) {
  TErrorDialog dialog(facts);
  dialog.BuildReport(AccessViolation());
  const std::filesystem::path log = programDir() / "ErrorLog 08-03-02.txt";
  EXPECT_EQ(dialog.ErrorLogName(), log.string());
  EXPECT_EQ(test::ReadFileBytes(log), FileText(dialog.Lines()));
  // The box carries the report up to its OpenGL block.
  const std::string text = dialog.DialogText();
  EXPECT_NE(text.find("written to\n" + log.string() + "\n"), std::string::npos);
  EXPECT_NE(text.find("Error details:\nQorvex Image Viewer - Error Report\n"), std::string::npos);
  EXPECT_NE(text.find("(pos: 1920 - 0 ; Primary: False)\n"), std::string::npos);
  // The box text stops after the monitor list, the end of the system block, so neither this
  // heading nor the sound block after it may appear.
  EXPECT_EQ(text.find("OpenGL Features"), std::string::npos);
  EXPECT_EQ(text.find("Sound library"), std::string::npos);
}

TEST_F(ErrorDialogTest, SaveReportNamesTheFileInTheConfigurationFolderItCreated) {
  TErrorDialog dialog(facts);
  dialog.BuildReport(nullptr);
  // The earlier content shows that SaveReport overwrites the argument. It returns the bare file
  // name, and the second call counts up instead of replacing the first file.
  std::string name = "stale";
  dialog.SaveReport(name);
  EXPECT_EQ(name, "Report 08-03-02.txt");
  EXPECT_EQ(test::ReadFileBytes(configDir() / name), FileText(dialog.Lines()));
  dialog.SaveReport(name);
  EXPECT_EQ(name, "Report 08-03-02 (1).txt");
  EXPECT_TRUE(std::filesystem::is_empty(programDir()));
}

TEST_F(ErrorDialogTest, SaveReportGivesAnEmptyNameWhenNothingCanBeWritten) {
  // The configuration "folder" is a file: it can be neither created nor written.
  test::WriteFileBytes(temp.path() / "Config", "not a folder");
  TErrorDialog dialog(facts);
  dialog.BuildReport(nullptr);
  std::string name = "stale";
  dialog.SaveReport(name);
  // The failure is reported through the emptied name alone, and no exception leaves SaveReport.
  EXPECT_EQ(name, "");
}

TEST_F(ErrorDialogTest, ReadOnlyProgramFolderSendsTheLogToTheConfigurationFolder) {
  // File permissions do not stop root, so the log would land in the program folder and the
  // fallback would not be tried.
  if (::geteuid() == 0) GTEST_SKIP() << "root writes into read-only folders";
  std::filesystem::permissions(
      programDir(), std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  TErrorDialog dialog(facts);
  dialog.BuildReport(AccessViolation());
  // Write permission is given back before any check, so the folder is locked only while the report
  // is built and can be removed afterwards.
  std::filesystem::permissions(programDir(), std::filesystem::perms::owner_all);
  const std::filesystem::path log = configDir() / "ErrorLog 08-03-02.txt";
  EXPECT_EQ(dialog.ErrorLogName(), log.string());
  EXPECT_EQ(test::ReadFileBytes(log), FileText(dialog.Lines()));
  EXPECT_TRUE(std::filesystem::is_empty(programDir()));
}

TEST_F(ErrorDialogTest, UnshownDialogWritesTheWholeReportToStandardError) {
  test::ScopedEnvironment env;
  env.Unset("QORVEX_MESSAGE_BOX");
  // With a usable display ShowModal would open a real box and wait for a click, and nothing would
  // reach standard error.
  if (MessageBoxDisplayUsable()) GTEST_SKIP() << "a display is in use in this process";
  TErrorDialog dialog(facts);
  dialog.BuildReport(AccessViolation());
  ::testing::internal::CaptureStderr();
  dialog.ShowModal();  // no SDL video in this process: not shown
  const std::string err = ::testing::internal::GetCapturedStderr();
  std::string report;
  for (const std::string& line : dialog.Lines()) report += line + "\n";
  EXPECT_EQ(err, std::string(kErrorDialogCaption) + "\n" + report);
}

TEST(SystemReportFactsTest, InstalledEnginePartsAreReported) {
  // The two variables only supply distinct addresses; their values are not read.
  const int engine = 0;
  const int menus = 0;
  SetEnginePartsSource([&] { return TEngineParts{&engine, &menus}; });
  TSystemReportFacts facts;
  const TEngineParts parts = facts.EngineParts();
  // The source captures the local variables by reference, so it has to be taken out before they
  // go. The parts fetched earlier are a copy and keep their addresses, while a new query returns
  // null.
  SetEnginePartsSource(nullptr);
  EXPECT_EQ(parts.MainEngine, &engine);
  EXPECT_EQ(parts.MenuManager, &menus);
  EXPECT_EQ(parts.LevelData, nullptr);
  EXPECT_EQ(facts.EngineParts().MainEngine, nullptr);
}

}  // namespace
}  // namespace qorvex
