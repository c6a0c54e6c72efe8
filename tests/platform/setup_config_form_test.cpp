/*
 * Checks how the choice of a configuration folder is obtained: from the form's checked item, from
 * a form supplied by the installed factory, or from QORVEX_FOLDER_CHOICE, which answers before a
 * form is shown. The fixture unsets the variable before each test and removes the factory
 * afterwards, so an answer set in one test does not leak into the next. The paths collected in
 * shownPaths tell a form that was shown from one that was bypassed. Separate tests cover the
 * conversion of command-line parameters and the SDL form when there is no display.
 */
#include "platform/setup_config_form.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/command_line.h"
#include "platform/sdl_setup_config_form.h"
#include "support/scoped_environment.h"
#include "support/scripted_setup_config_form.h"

namespace qorvex {
namespace {

class SetupConfigFormTest : public ::testing::Test {
 protected:
  void SetUp() override { env.Unset("QORVEX_FOLDER_CHOICE"); }
  void TearDown() override { SetSetupConfigFormFactory(nullptr); }
  // Installing again replaces the previous script. A nullopt answer plays a form that could not be
  // shown, which is a different outcome from kFolderChoiceCancelled.
  void Answer(std::optional<uint8_t> answer) {
    test::ScriptedSetupConfigForm::Install(answer, &shownPaths);
  }

  test::ScopedEnvironment env;
  std::vector<std::string> shownPaths;
};

TEST_F(SetupConfigFormTest, OkIsEnabledOnlyOnceAChoiceIsChecked) {
  test::ScriptedSetupConfigForm form(std::nullopt, &shownPaths);
  EXPECT_FALSE(form.HasChoice());
  EXPECT_EQ(form.Confirm(), std::nullopt);
  form.Check(42);  // not a choice
  EXPECT_FALSE(form.HasChoice());
  form.Check(kFolderChoiceApplicationFolder);
  EXPECT_TRUE(form.HasChoice());
  EXPECT_EQ(form.Confirm(), kFolderChoiceApplicationFolder);
  form.Check(kFolderChoiceMyDocuments);
  EXPECT_EQ(form.Confirm(), kFolderChoiceMyDocuments);
}

TEST_F(SetupConfigFormTest, FirstChoiceNamesTheConfigurationFolder) {
  EXPECT_EQ(TSetupConfigForm::MyDocumentsText("C:\\Cfg"),
            "the program will store the configuration and your picture sets in your personal "
            "folder, which is located in [C:\\Cfg]");
}

TEST_F(SetupConfigFormTest, InstalledDialogAnswers) {
  for (uint8_t answer :
       {kFolderChoiceMyDocuments, kFolderChoiceApplicationFolder, kFolderChoiceCancelled}) {
    Answer(answer);
    EXPECT_EQ(ShowSetupConfigForm("\\cfg"), answer);
  }
  // shownPaths is not cleared between the passes, so three showings must leave exactly three
  // entries.
  EXPECT_EQ(shownPaths, std::vector<std::string>(3, "\\cfg"));
}

TEST_F(SetupConfigFormTest, EnvironmentAnswersWithoutShowingAnything) {
  // The scripted form would answer Cancelled, so the results for "0" and "1" can come only from
  // the variable. For "cancel" both sources agree, and the empty shownPaths is what tells them
  // apart.
  Answer(kFolderChoiceCancelled);
  const std::pair<const char*, uint8_t> cases[] = {{"0", kFolderChoiceMyDocuments},
                                                   {"1", kFolderChoiceApplicationFolder},
                                                   {"cancel", kFolderChoiceCancelled}};
  for (const auto& [text, expected] : cases) {
    env.Set("QORVEX_FOLDER_CHOICE", text);
    EXPECT_EQ(ShowSetupConfigForm("\\cfg"), expected) << text;
  }
  EXPECT_TRUE(shownPaths.empty());
}

// Cancelled, with one line on standard error that says how to answer.
void ExpectCancelledWithOneLine() {
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(ShowSetupConfigForm("\\cfg"), kFolderChoiceCancelled);
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("QORVEX_FOLDER_CHOICE"), std::string::npos);
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1);
}

TEST_F(SetupConfigFormTest, BadEnvironmentValueCancelsWithOneLine) {
  env.Set("QORVEX_FOLDER_CHOICE", "2");
  ExpectCancelledWithOneLine();
}

TEST_F(SetupConfigFormTest, NoDisplayCancelsWithOneLine) {
  Answer(std::nullopt);
  ExpectCancelledWithOneLine();
}

TEST(CommandLineTest, GivenParametersAreWindows1252WithoutTheProgram) {
  // The bytes C3 BC are UTF-8 for one letter, which Windows-1252 holds in the single byte FC. The
  // program path in the first entry is dropped.
  const char* argv[] = {"/bin/QorvexViewer", "-SkipIntro", "M\xC3\xBCller"};
  SetCommandLine(3, argv);
  EXPECT_EQ(CommandLineParameters(), (std::vector<std::string>{"-SkipIntro", "M\xFCller"}));
}

}  // namespace
}  // namespace qorvex

namespace qorvex {
namespace {

TEST(SdlSetupConfigFormTest, WithoutADisplayItCannotBeShown) {
  test::ScopedEnvironment env;
  env.Unset("DISPLAY");
  env.Unset("WAYLAND_DISPLAY");
  // The offscreen driver needs no screen, so the refusal has to follow from the two unset display
  // variables.
  env.Set("SDL_VIDEODRIVER", "offscreen");
  TSdlSetupConfigForm form;
  EXPECT_EQ(form.ShowModal("\\cfg"), std::nullopt);
}

}  // namespace
}  // namespace qorvex
