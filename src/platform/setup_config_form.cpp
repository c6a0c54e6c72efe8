#include "platform/setup_config_form.h"

#include <cstdio>
#include <cstdlib>

#include "platform/disk_path.h"
#include "platform/message_box.h"
#include "platform/text_encoding.h"

namespace qorvex {
namespace {

SetupConfigFormFactory& InstalledFactory() {
  static SetupConfigFormFactory factory;
  return factory;
}

void ReportLine(const char* line) { std::fprintf(stderr, "%s\n", line); }

}  // namespace

std::string TSetupConfigForm::MyDocumentsText(const std::string& configPath) {
  return std::string(kSetupConfigMyDocumentsText) + " [" + configPath + "]";
}

void TSetupConfigForm::Check(uint8_t choice) {
  if (choice == kFolderChoiceMyDocuments || choice == kFolderChoiceApplicationFolder) {
    checked_ = choice;
  }
}

std::optional<uint8_t> MessageBoxSetupConfigForm::ShowModal(const std::string& configPath) {
  // A message box has no radio buttons: each choice is a button that checks and confirms.
  const std::string shownPath = DiskPath(configPath).string();
  const std::string message =
      std::string(kSetupConfigTitle.substr(3)) + "\n\n" + std::string(kSetupConfigWelcome) +
      "\n\n" + std::string(kSetupConfigMyDocuments) + ": " +
      MyDocumentsText(Utf8ToWindows1252(shownPath)) + "\n\n" +
      std::string(kSetupConfigApplicationFolder) + ": " +
      std::string(kSetupConfigApplicationFolderText);
  const TMessageBoxButton buttons[] = {
      {kFolderChoiceMyDocuments, std::string(kSetupConfigMyDocuments), false, false},
      {kFolderChoiceApplicationFolder, std::string(kSetupConfigApplicationFolder), false, false},
      {kFolderChoiceCancelled, std::string(kSetupConfigCancel), false, true},
  };
  const std::optional<int> pressed =
      ShowButtonBox(kSetupConfigCaption, message, TMessageBoxIcon::Warning, buttons);
  if (!pressed) return std::nullopt;
  Check(static_cast<uint8_t>(*pressed));
  const std::optional<uint8_t> choice = Confirm();
  return choice ? *choice : kFolderChoiceCancelled;
}

void SetSetupConfigFormFactory(SetupConfigFormFactory factory) {
  InstalledFactory() = std::move(factory);
}

uint8_t ShowSetupConfigForm(const std::string& configPath) {
  if (const char* answer = std::getenv("QORVEX_FOLDER_CHOICE")) {
    const std::string_view text(answer);
    if (text == "0") return kFolderChoiceMyDocuments;
    if (text == "1") return kFolderChoiceApplicationFolder;
    if (text != "cancel") {
      ReportLine("QORVEX_FOLDER_CHOICE must be 0, 1 or cancel; treating it as cancel");
    }
    return kFolderChoiceCancelled;
  }
  std::unique_ptr<TSetupConfigForm> form =
      InstalledFactory() ? InstalledFactory()() : std::make_unique<MessageBoxSetupConfigForm>();
  const std::optional<uint8_t> choice = form->ShowModal(configPath);
  if (!choice) {
    ReportLine(
        "Cannot ask where to store the configuration (no display); set QORVEX_FOLDER_CHOICE "
        "to 0 (user folders), 1 (application folder) or cancel");
    return kFolderChoiceCancelled;
  }
  return *choice == kFolderChoiceMyDocuments || *choice == kFolderChoiceApplicationFolder
             ? *choice
             : kFolderChoiceCancelled;
}

}  // namespace qorvex
