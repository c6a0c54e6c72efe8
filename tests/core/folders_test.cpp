/*
 * Checks how the program settles where its settings live, in the program folder or in the user's
 * folders, and which folder paths follow from that. SetupFolderLocation takes the choice from the
 * environment, the stored FolderConfig.ini or a dialog, and leaves it in the global
 * UseApplicationFolder; InitFolders then fills the global folder strings from that flag and the
 * program path. Because this state is global, the fixture resets it around each test and points
 * HOME and the XDG variables into a temporary tree. Expected paths use backslashes and end in one,
 * while the files themselves are reached through std::filesystem.
 */
#include "core/folders.h"

#include <gtest/gtest.h>

#include <optional>

#include "platform/disk_path.h"
#include "platform/setup_config_form.h"
#include "platform/text_encoding.h"
#include "support/scoped_environment.h"
#include "support/scripted_setup_config_form.h"
#include "support/temp_dir.h"

namespace qorvex {
namespace {

// A temporary HOME with XDG folders, a program folder and a scripted dialog.
class FoldersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(root.path() / "home" / "Pictures");
    std::filesystem::create_directories(root.path() / "prog");
    // Values inherited from the developer's session would change the results: XDG_DATA_HOME moves
    // the configuration away from where ConfigFile() looks, and QORVEX_FOLDER_CHOICE answers the
    // question before the dialog can.
    for (const char* name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_DOCUMENTS_DIR",
                             "QORVEX_FOLDER_CHOICE"}) {
      env.Unset(name);
    }
    env.Set("HOME", (root.path() / "home").string());
    env.Set("XDG_PICTURES_DIR", (root.path() / "home" / "Pictures").string());
    UseApplicationFolder = false;
  }
  void TearDown() override {
    // The scripted form was given a pointer to shownPaths, so the factory has to go before the
    // fixture and that vector are destroyed.
    SetSetupConfigFormFactory(nullptr);
    ReleaseFolders();
    UseApplicationFolder = false;
  }

  // Must run before SetupFolderLocation. 1 picks the application folder, 0 the user's folders;
  // nullopt stands for a dialog that cannot be shown.
  void Answer(std::optional<uint8_t> answer) {
    test::ScriptedSetupConfigForm::Install(answer, &shownPaths);
  }
  std::string System(const std::filesystem::path& path) { return SystemPath(path); }
  std::string WritableProgram() { return System(root.path() / "prog") + "\\"; }
  // Cannot be created, not even by root: a regular file stands where a folder would be.
  std::string UnwritableProgram() {
    test::WriteFileBytes(root.path() / "file.txt", "x");
    return System(root.path() / "file.txt" / "prog") + "\\";
  }
  // Holds only while XDG_DATA_HOME is unset, when the data folder defaults to .local/share under
  // HOME.
  std::filesystem::path ConfigFile() {
    return root.path() / "home/.local/share/Qorvex Image Viewer/Config/FolderConfig.ini";
  }
  void StoreConfig(const std::string& text) {
    std::filesystem::create_directories(ConfigFile().parent_path());
    test::WriteFileBytes(ConfigFile(), text);
  }

  test::TempDir root;
  test::ScopedEnvironment env;
  // Gets one entry for each time the dialog is shown, so its size tells how often the user was
  // asked.
  std::vector<std::string> shownPaths;
};

struct FirstStartCase {
  const char* name;
  std::optional<std::string> storedConfig;  // nothing: no FolderConfig.ini
  bool programWritable;
  // In rows that expect no question this is the opposite of the expected result, so a dialog shown
  // by mistake also changes the outcome.
  uint8_t answer;
  bool expectAsked;
  bool expectApplicationFolder;
};

class FirstStartTable : public FoldersTest, public ::testing::WithParamInterface<FirstStartCase> {};

TEST_P(FirstStartTable, SettlesTheChoiceAndStoresIt) {
  const FirstStartCase& c = GetParam();
  if (c.storedConfig) StoreConfig(*c.storedConfig);
  Answer(c.answer);
  SetupFolderLocation(c.programWritable ? WritableProgram() : UnwritableProgram());
  EXPECT_EQ(shownPaths.size(), c.expectAsked ? 1u : 0u);
  if (c.expectAsked) {
    EXPECT_EQ(shownPaths[0], GetUserConfigFolder());
  }
  EXPECT_EQ(UseApplicationFolder, c.expectApplicationFolder);
  EXPECT_EQ(ReadFolderConfig(), c.expectApplicationFolder ? 1 : 0);
  // Lower case makes the search independent of how the key is spelled in the file. The text is
  // checked as well as the parsed value because a choice that was merely read is written back too:
  // a stored "usepathlocation=$1" is read as 1 and must afterwards stand as "usepathlocation=1".
  const std::string stored = LowerCase1252(test::ReadFileBytes(ConfigFile()));
  EXPECT_NE(stored.find(c.expectApplicationFolder ? "usepathlocation=1" : "usepathlocation=0"),
            std::string::npos)
      << stored;
}

// Only 0 and 1 count as a stored choice; 2, -1 and "yes" are treated like a missing file. Without
// a valid choice, an unwritable program folder settles on 0 without asking, since the application
// folder could not be used. A stored 1 is kept even when the program folder is unwritable.
INSTANTIATE_TEST_SUITE_P(
    Cases, FirstStartTable,
    ::testing::Values(
        FirstStartCase{"NoChoiceAnswerApplication", std::nullopt, true, 1, true, true},
        FirstStartCase{"NoChoiceAnswerMyDocuments", std::nullopt, true, 0, true, false},
        FirstStartCase{"NoChoiceUnwritable", std::nullopt, false, 1, false, false},
        FirstStartCase{"EmptyFile", "", true, 1, true, true},
        FirstStartCase{"StoredTwoAsksAgain", "[PathConfig]\nUsePathLocation=2\n", true, 1, true,
                       true},
        FirstStartCase{"StoredMinusOneAsks", "[PathConfig]\nUsePathLocation=-1\n", true, 0, true,
                       false},
        FirstStartCase{"StoredGarbageAsks", "[PathConfig]\nUsePathLocation=yes\n", true, 1, true,
                       true},
        FirstStartCase{"StoredTwoUnwritable", "[PathConfig]\nUsePathLocation=2\n", false, 1,
                       false, false},
        FirstStartCase{"StoredZero", "[PathConfig]\r\nUsePathLocation=0\r\n", true, 1, false,
                       false},
        FirstStartCase{"StoredOne", "[PathConfig]\nUsePathLocation=1\n", true, 0, false, true},
        FirstStartCase{"StoredOneAnyCase", "[pathconfig]\nusepathlocation=$1\n", false, 0, false,
                       true}),
    [](const ::testing::TestParamInfo<FirstStartCase>& param) { return param.param.name; });

TEST_F(FoldersTest, NextStartDoesNotAsk) {
  Answer(kFolderChoiceApplicationFolder);
  SetupFolderLocation(WritableProgram());
  // Imitates a new process: the flag can become true again only through what the first call
  // stored.
  UseApplicationFolder = false;
  SetupFolderLocation(WritableProgram());
  EXPECT_EQ(shownPaths.size(), 1u);
  EXPECT_TRUE(UseApplicationFolder);
}

TEST_F(FoldersTest, CancelEndsTheProgramAndStoresNothing) {
  // The threadsafe style runs the test binary again for the child process instead of continuing
  // from a plain fork.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  Answer(kFolderChoiceCancelled);
  EXPECT_EXIT(SetupFolderLocation(WritableProgram()), ::testing::ExitedWithCode(1), "");
  EXPECT_FALSE(std::filesystem::exists(ConfigFile()));
}

TEST_F(FoldersTest, NoDisplayAndNoAnswerEndsWithOneLine) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  Answer(std::nullopt);
  // The pattern is matched against stderr, so the message has to name the variable that lets a
  // start without a display succeed.
  EXPECT_EXIT(SetupFolderLocation(WritableProgram()), ::testing::ExitedWithCode(1),
              "QORVEX_FOLDER_CHOICE");
}

TEST_F(FoldersTest, EnvironmentAnswersTheFirstStart) {
  // A cancelled dialog would end the process, so getting past SetupFolderLocation already shows
  // that the environment is consulted first.
  Answer(kFolderChoiceCancelled);
  env.Set("QORVEX_FOLDER_CHOICE", "1");
  SetupFolderLocation(WritableProgram());
  EXPECT_TRUE(shownPaths.empty());
  EXPECT_TRUE(UseApplicationFolder);
  EXPECT_EQ(ReadFolderConfig(), 1);
}

// The flag is set by hand, as InitFolders does not need SetupFolderLocation to have run.
// Configuration, screenshots and script data move beside the program in this mode, while the User
// folders stay in the user's data and picture folders.
TEST_F(FoldersTest, ApplicationFolderModeFolders) {
  UseApplicationFolder = true;
  const std::string p = WritableProgram();
  const std::string u = System(root.path() / "home/.local/share/Qorvex Image Viewer") + "\\";
  const std::string m = System(root.path() / "home/Pictures/My Picture Sets") + "\\";
  InitFolders(p);
  const std::pair<const std::string*, std::string> expected[] = {
      {&ProgramFolder, p},
      {&ShadersFolder, p + "Data\\Shaders\\"},
      {&WeaponsFolder, p + "Data\\Weapons\\"},
      {&FontsFolder, p + "Data\\Fonts\\"},
      {&LanguagesFolder, p + "Data\\Languages\\"},
      {&BotsFolder, p + "Data\\Bots\\"},
      {&TexturesFolder, p + "Data\\Textures\\"},
      {&UserTexturesFolder, u + "Textures\\"},
      {&MapsFolder, p + "Data\\Maps\\"},
      {&UserMapsFolder, u + "Maps\\"},
      {&ModelsFolder, p + "Data\\Models\\"},
      {&UserModelsFolder, u + "Models\\"},
      {&DataConfigFolder, p + "Data\\Config\\"},
      {&ConfigFolder, p + "Data\\Config\\"},
      {&GalleriesFolder, p + "Galleries\\"},
      {&UserGalleriesFolder, m},
      {&SoundsFolder, p + "Data\\Sounds\\"},
      {&UserSoundsFolder, u + "Sounds\\"},
      {&ScreenShotsFolder, p + "ScreenShots\\"},
      {&ScriptDataFolder, p + "Data\\ScriptData\\"},
  };
  for (const auto& [variable, value] : expected) EXPECT_EQ(*variable, value);
}

TEST_F(FoldersTest, UserFolderModeFolders) {
  const std::string p = WritableProgram();
  InitFolders(p);
  // A copy, because the second InitFolders below assigns the global again. The two gallery folders
  // must come out the same in both modes.
  const std::string userGalleries = UserGalleriesFolder;
  EXPECT_EQ(ConfigFolder, System(root.path() / "home/.local/share/Qorvex Image Viewer/Config") +
                              "\\");
  EXPECT_EQ(ScreenShotsFolder,
            System(root.path() / "home/Pictures/My Picture Sets/ScreenShots") + "\\");
  EXPECT_EQ(GalleriesFolder, p + "Galleries\\");
  EXPECT_EQ(ScriptDataFolder,
            System(root.path() / "home/.local/share/Qorvex Image Viewer/ScriptData") + "\\");
  UseApplicationFolder = true;
  InitFolders(p);
  EXPECT_EQ(UserGalleriesFolder, userGalleries);
  EXPECT_EQ(GalleriesFolder, p + "Galleries\\");
}

// The picture sets go to the pictures folder first, then to documents, then to the home folder;
// "My Picture Sets" is appended to whichever is found.
TEST_F(FoldersTest, PictureSetsFallBackToDocuments) {
  env.Unset("XDG_PICTURES_DIR");
  env.Set("XDG_DOCUMENTS_DIR", (root.path() / "home" / "Docs").string());
  InitFolders(WritableProgram());
  EXPECT_EQ(UserGalleriesFolder, System(root.path() / "home/Docs/My Picture Sets") + "\\");
}

// With neither a pictures nor a documents folder the picture sets live in the home folder.
TEST_F(FoldersTest, PictureSetsFallBackToHome) {
  env.Unset("XDG_PICTURES_DIR");
  // The fallback applies in both modes, but screenshots follow the picture sets only in user
  // folder mode.
  for (bool applicationFolder : {false, true}) {
    UseApplicationFolder = applicationFolder;
    InitFolders(WritableProgram());
    const std::string m = System(root.path() / "home/My Picture Sets") + "\\";
    EXPECT_EQ(UserGalleriesFolder, m);
    EXPECT_EQ(ScreenShotsFolder,
              applicationFolder ? WritableProgram() + "ScreenShots\\" : m + "ScreenShots\\");
  }
}

// Without $HOME the account's home folder counts: no folder is relative to the working
// directory.
TEST_F(FoldersTest, WithoutHomeNoFolderIsRelative) {
  env.Unset("HOME");
  env.Unset("XDG_PICTURES_DIR");
  // Asked after HOME is unset, so this is the home folder from the account entry. An account may
  // have none, and then there is nothing to compare with.
  const std::filesystem::path home = SpecialFolderPath(SpecialFolder::UserHome);
  if (home.empty()) GTEST_SKIP() << "the account has no home folder";
  InitFolders(WritableProgram());
  EXPECT_EQ(UserGalleriesFolder, System(home / "My Picture Sets") + "\\");
  // These folders are built from the user's home here, so an empty home would leave them relative;
  // those under the program path are absolute anyway.
  for (const std::string* folder :
       {&UserTexturesFolder, &UserMapsFolder, &UserModelsFolder, &ConfigFolder,
        &UserGalleriesFolder, &UserSoundsFolder, &ScreenShotsFolder, &ScriptDataFolder}) {
    EXPECT_TRUE(DiskPath(*folder).is_absolute()) << *folder;
  }
  EXPECT_TRUE(DiskPath(GetUserConfigFolder()).is_absolute()) << GetUserConfigFolder();
}

// The check works by creating a probe file in the folder and deleting it. It accepts the path with
// or without a trailing backslash, and a probe left from an earlier run must neither make it fail
// nor survive it.
TEST_F(FoldersTest, IsFolderWritableLeavesNoFileBehind) {
  const std::filesystem::path probe = root.path() / "prog" / "pleasedeleteme.dat";
  EXPECT_TRUE(IsFolderWritable(System(root.path() / "prog")));
  EXPECT_FALSE(std::filesystem::exists(probe));
  test::WriteFileBytes(probe, "left over");
  EXPECT_TRUE(IsFolderWritable(WritableProgram()));
  EXPECT_FALSE(std::filesystem::exists(probe));
  EXPECT_FALSE(IsFolderWritable(UnwritableProgram()));
  // A link of that name is removed, never followed: its target keeps its content.
  test::WriteFileBytes(root.path() / "precious.txt", "keep");
  std::filesystem::create_symlink(root.path() / "precious.txt", probe);
  EXPECT_TRUE(IsFolderWritable(WritableProgram()));
  // is_symlink looks at the link itself, whereas exists would follow it to precious.txt.
  EXPECT_FALSE(std::filesystem::is_symlink(probe));
  EXPECT_EQ(test::ReadFileBytes(root.path() / "precious.txt"), "keep");
}

TEST_F(FoldersTest, ConfigFailuresAreQuiet) {
  // -1 means that no choice could be read, which keeps it apart from the valid answers 0 and 1.
  EXPECT_EQ(ReadFolderConfig(), -1);  // no folder
  std::filesystem::create_directories(ConfigFile().parent_path());
  EXPECT_EQ(ReadFolderConfig(), -1);  // folder, no file
  // The configuration folder cannot be made: writing is ignored, reading gives -1.
  test::WriteFileBytes(root.path() / "blocked", "x");
  // XDG_DATA_HOME takes precedence over the default under HOME, so the configuration path now runs
  // through a regular file.
  env.Set("XDG_DATA_HOME", (root.path() / "blocked").string());
  WriteFolderConfig(1);
  EXPECT_EQ(ReadFolderConfig(), -1);
}

// Only the value changes, from 2 to 0; the comment, the other section and the order survive. The
// whole file is written out again, so each "\n" comes back as "\r\n", even on untouched lines.
TEST_F(FoldersTest, WritingKeepsTheRestOfTheFile) {
  StoreConfig("; mine\n[Other]\nx=1\n[PathConfig]\nUsePathLocation=2\n");
  WriteFolderConfig(0);
  EXPECT_EQ(test::ReadFileBytes(ConfigFile()),
            "; mine\r\n[Other]\r\nx=1\r\n[PathConfig]\r\nUsePathLocation=0\r\n");
}

// Only a backslash counts as a closing separator: "a/" still gets one and becomes "a/\".
TEST(AppendBackslashTest, AddsOnlyWhenNeeded) {
  EXPECT_EQ(AppendBackslash(""), "");
  EXPECT_EQ(AppendBackslash("a"), "a\\");
  EXPECT_EQ(AppendBackslash("a\\"), "a\\");
  EXPECT_EQ(AppendBackslash("a/"), "a/\\");
}

}  // namespace
}  // namespace qorvex
