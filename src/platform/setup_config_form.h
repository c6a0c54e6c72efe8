#pragma once
// The first-start dialog that asks where configuration and picture sets are stored.
//
// TSetupConfigForm holds the dialog's texts and its choice state: neither choice is checked at
// first, "Ok" is enabled exactly when one is (HasChoice), "Ok" confirms only then, "Cancel"
// (and closing) cancels. Each program supplies the window: the viewer draws it in an SDL window
// of its own (sdl_setup_config_form.h), the server and the gallery builder add Qt ones with
// their windows, tests use a scripted one. ShowSetupConfigForm picks the installed kind.
//
// The environment variable QORVEX_FOLDER_CHOICE ("0", "1" or "cancel") answers without
// showing anything, so that tests, CI and machines without a display never block. When the
// dialog cannot be shown and nothing answers, the result is "cancelled" with one line on
// standard error.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace qorvex {

// Results of ShowSetupConfigForm.
inline constexpr uint8_t kFolderChoiceMyDocuments = 0;
inline constexpr uint8_t kFolderChoiceApplicationFolder = 1;
inline constexpr uint8_t kFolderChoiceCancelled = 255;

// Texts of the dialog (Windows-1252).
inline constexpr std::string_view kSetupConfigCaption = "Qorvex Image Viewer";
inline constexpr std::string_view kSetupConfigTitle = "   Qorvex Image Viewer - Basic Configuration";
inline constexpr std::string_view kSetupConfigWelcome =
    "Welcome to the Qorvex Image Viewer. This is your first startup of this program. Before you "
    "can really start, you have to select the path, Qorvex Image Viewer has access to. This "
    "option allows you to setup, in which folder the Qorvex Image Viewer should store its "
    "configuration";
inline constexpr std::string_view kSetupConfigMyDocuments = "My documents folder";
inline constexpr std::string_view kSetupConfigMyDocumentsText =
    "the program will store the configuration and your picture sets in your personal folder, "
    "which is located in";
inline constexpr std::string_view kSetupConfigApplicationFolder = "Application folder";
inline constexpr std::string_view kSetupConfigApplicationFolderText =
    "the program will store the configuration and your picture sets in the program directory.";
inline constexpr std::string_view kSetupConfigCancel = "Cancel";
inline constexpr std::string_view kSetupConfigOk = "Ok";

class TSetupConfigForm {
 public:
  virtual ~TSetupConfigForm() = default;

  // Shows the dialog modally. The first choice's text is followed by " [" + configPath + "]".
  // Returns kFolderChoice*, or nothing when the dialog cannot be shown (no display).
  virtual std::optional<uint8_t> ShowModal(const std::string& configPath) = 0;

  // The text under the first choice, with the folder appended.
  static std::string MyDocumentsText(const std::string& configPath);

  // Choice state, as the radio buttons and the two buttons drive it.
  void Check(uint8_t choice);
  bool HasChoice() const { return checked_.has_value(); }
  // "Ok": the checked choice; nothing while none is checked (the button is disabled then).
  std::optional<uint8_t> Confirm() const { return checked_; }

 private:
  std::optional<uint8_t> checked_;
};

using SetupConfigFormFactory = std::function<std::unique_ptr<TSetupConfigForm>()>;

// Installs the dialog a program shows; nil restores the viewer's TSdlSetupConfigForm.
void SetSetupConfigFormFactory(SetupConfigFormFactory factory);

// 0 for "My documents folder", 1 for "Application folder", 255 when cancelled or closed.
// configPath is in the system's path form.
uint8_t ShowSetupConfigForm(const std::string& configPath);

}  // namespace qorvex
