#pragma once
// The questions and file dialogs of the builder window, behind one interface so that tests
// answer them without anyone at the screen. TQtBuilderDialogs shows Qt's modal dialogs.
//
// File names are disk paths (UTF-8); set names are Windows-1252 text.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class QFileDialog;
class QWidget;

namespace qorvex {

inline constexpr char kSetExtension[] = ".qtp";
inline constexpr std::string_view kSaveQuestionText = "Do you want to save the changes you've made?";
inline constexpr std::string_view kSaveQuestionCaption = "Picture set has been modified";
inline constexpr std::string_view kOpenSetFilter = "Picture Set (*.qtp)";
inline constexpr std::string_view kSaveSetFilter = "Picture set (*.qtp)";
inline constexpr std::string_view kRenameCaption = "Rename Picture Set";
inline constexpr std::string_view kRenamePrompt = "Please enter the new name of this picture set";

enum class TSaveAnswer { Yes, No, Cancel };

class TBuilderDialogs {
 public:
  virtual ~TBuilderDialogs() = default;

  // The save question (Yes, No, Cancel).
  virtual TSaveAnswer AskSaveChanges(QWidget* owner) = 0;
  // A set to open, starting in folder with the pattern "*.qtp"; empty when cancelled.
  virtual std::filesystem::path OpenSetFile(QWidget* owner, const std::filesystem::path& folder) = 0;
  // A file to save the set to, starting in folder with the file name proposed (the set's name);
  // empty when cancelled.
  virtual std::filesystem::path SaveSetFile(QWidget* owner, const std::filesystem::path& folder,
                                            const std::filesystem::path& proposed) = 0;
  // Existing picture files, several at once, starting in folder; none when cancelled.
  virtual std::vector<std::filesystem::path> OpenPictureFiles(QWidget* owner, const std::filesystem::path& folder) = 0;
  // The new name of the set, starting with current; nothing when cancelled.
  virtual std::optional<std::string> AskSetName(QWidget* owner, const std::string& current) = 0;
  // Tells the user that something failed.
  virtual void ShowError(QWidget* owner, const std::string& text) = 0;
};

// The dialog that OpenSetFile shows: in folder, the sets' pattern in its filter box and the name
// field empty, so that a name typed there is the name looked for (".qtp" is added to a name
// without an extension).
std::unique_ptr<QFileDialog> MakeOpenSetDialog(QWidget* owner, const std::filesystem::path& folder);

class TQtBuilderDialogs : public TBuilderDialogs {
 public:
  TSaveAnswer AskSaveChanges(QWidget* owner) override;
  std::filesystem::path OpenSetFile(QWidget* owner, const std::filesystem::path& folder) override;
  std::filesystem::path SaveSetFile(QWidget* owner, const std::filesystem::path& folder,
                                    const std::filesystem::path& proposed) override;
  std::vector<std::filesystem::path> OpenPictureFiles(QWidget* owner, const std::filesystem::path& folder) override;
  std::optional<std::string> AskSetName(QWidget* owner, const std::string& current) override;
  void ShowError(QWidget* owner, const std::string& text) override;
};

}  // namespace qorvex
