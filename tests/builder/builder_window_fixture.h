#pragma once
// The builder window on Qt's offscreen platform with a scripted dialog provider: a new window per
// test in a temporary home folder (its picture-set folder inside), the quality question answered
// with the choice offered.
#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "builder/builder_dialogs.h"
#include "builder/main_form.h"
#include "builder/quality_form.h"
#include "core/folders.h"
#include "qt_application.h"
#include "support/scoped_environment.h"
#include "support/temp_dir.h"

namespace qorvex::test {

// Answers from queues; records what was asked.
class ScriptedDialogs : public TBuilderDialogs {
 public:
  TSaveAnswer AskSaveChanges(QWidget*) override {
    ++saveQuestions;
    return Next(saveAnswers, TSaveAnswer::Cancel);
  }
  std::filesystem::path OpenSetFile(QWidget*, const std::filesystem::path& folder) override {
    openFolders.push_back(folder);
    return Next(openFiles, std::filesystem::path());
  }
  std::filesystem::path SaveSetFile(QWidget*, const std::filesystem::path& folder,
                                    const std::filesystem::path& proposed) override {
    saveFolders.push_back(folder);
    proposedNames.push_back(proposed);
    return Next(saveFiles, std::filesystem::path());
  }
  std::vector<std::filesystem::path> OpenPictureFiles(QWidget*, const std::filesystem::path& folder) override {
    pictureFolders.push_back(folder);
    return Next(pictureFiles, std::vector<std::filesystem::path>());
  }
  std::optional<std::string> AskSetName(QWidget*, const std::string& current) override {
    shownNames.push_back(current);
    return Next(setNames, std::optional<std::string>());
  }
  void ShowError(QWidget*, const std::string& text) override { errors.push_back(text); }

  std::deque<TSaveAnswer> saveAnswers;
  std::deque<std::filesystem::path> openFiles, saveFiles;
  std::deque<std::vector<std::filesystem::path>> pictureFiles;
  std::deque<std::optional<std::string>> setNames;
  int saveQuestions = 0;
  std::vector<std::filesystem::path> openFolders, saveFolders, proposedNames, pictureFolders;
  std::vector<std::string> shownNames, errors;

 private:
  template <typename T>
  static T Next(std::deque<T>& queue, T fallback) {
    if (queue.empty()) return fallback;
    T value = std::move(queue.front());
    queue.pop_front();
    return value;
  }
};

class BuilderWindow : public testing::Test {
 protected:
  void SetUp() override {
    environment.Set("HOME", home.path().string());
    environment.Set("XDG_DATA_HOME", (home.path() / "data").string());
    environment.Set("XDG_CONFIG_HOME", (home.path() / "config").string());
    environment.Set("XDG_PICTURES_DIR", (home.path() / "Pictures").string());
    environment.Set("QORVEX_FOLDER_CHOICE", "0");
    ForgetQualitySelection();
    SetQualityQuestion([](int mode, int filter) { return TQualityAnswer{mode, filter, false}; });
    auto scripted = std::make_unique<ScriptedDialogs>();
    dialogs = scripted.get();
    window = std::make_unique<TMainForm>(std::move(scripted));
    strip = window->Strip();
  }
  void TearDown() override {
    window.reset();
    SetQualityQuestion(nullptr);
    ReleaseFolders();
  }

  // Adds count small pictures through "Add pictures ...".
  void AddPictures(int count) {
    std::vector<std::filesystem::path> files;
    for (int i = 0; i < count; ++i) {
      files.push_back(NewPictureFile());
      WritePictureFile(files.back(), 40 + i, 30);
    }
    AddPictureFiles(files);
  }
  // Adds the picture files through "Add pictures ...", as the open dialog would pick them.
  void AddPictureFiles(const std::vector<std::filesystem::path>& files) {
    dialogs->pictureFiles.push_back(files);
    window->AddPictures();
  }
  // A new name for a picture file in a folder of the fixture's own ("p<n>.png").
  std::filesystem::path NewPictureFile() { return files_.path() / ("p" + std::to_string(added_++) + ".png"); }
  bool Close() {
    window->show();
    return window->close();
  }

  TempDir home;
  test::ScopedEnvironment environment;
  ScriptedDialogs* dialogs = nullptr;
  std::unique_ptr<TMainForm> window;
  TBitmapListDrawer* strip = nullptr;

 private:
  TempDir files_;
  int added_ = 0;
};

}  // namespace qorvex::test
