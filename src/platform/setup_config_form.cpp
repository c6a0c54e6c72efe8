/*
 * Decides how the folder question gets answered: by the environment variable, else by the
 * installed form, else by the SDL one. Whatever happens on the way, the caller receives one of the
 * three kFolderChoice values.
 */
#include "platform/setup_config_form.h"

#include <cstdio>
#include <cstdlib>

#include "platform/sdl_setup_config_form.h"

namespace qorvex {
namespace {

// A static inside a function is built on first use, so a factory can be installed even during
// static initialisation.
SetupConfigFormFactory& InstalledFactory() {
  static SetupConfigFormFactory factory;
  return factory;
}

void ReportLine(const char* line) { std::fprintf(stderr, "%s\n", line); }

}  // namespace

std::string TSetupConfigForm::MyDocumentsText(const std::string& configPath) {
  return std::string(kSetupConfigMyDocumentsText) + " [" + configPath + "]";
}

// Any other value is ignored and the earlier choice stays; there is no way back to unchecked.
void TSetupConfigForm::Check(uint8_t choice) {
  if (choice == kFolderChoiceMyDocuments || choice == kFolderChoiceApplicationFolder) {
    checked_ = choice;
  }
}

void SetSetupConfigFormFactory(SetupConfigFormFactory factory) {
  InstalledFactory() = std::move(factory);
}

uint8_t ShowSetupConfigForm(const std::string& configPath) {
  if (const char* answer = std::getenv("QORVEX_FOLDER_CHOICE")) {
    const std::string_view text(answer);
    if (text == "0") return kFolderChoiceMyDocuments;
    if (text == "1") return kFolderChoiceApplicationFolder;
    // A variable that is set but empty also ends up here: it is reported and counts as cancel.
    if (text != "cancel") {
      ReportLine("QORVEX_FOLDER_CHOICE must be 0, 1 or cancel; treating it as cancel");
    }
    return kFolderChoiceCancelled;
  }
  std::unique_ptr<TSetupConfigForm> form =
      InstalledFactory() ? InstalledFactory()() : std::make_unique<TSdlSetupConfigForm>();
  const std::optional<uint8_t> choice = form->ShowModal(configPath);
  if (!choice) {
    ReportLine(
        "Cannot ask where to store the configuration (no display); set QORVEX_FOLDER_CHOICE "
        "to 0 (user folders), 1 (application folder) or cancel");
    return kFolderChoiceCancelled;
  }
  // A form may return any byte; an unknown one, say 7, becomes cancelled.
  return *choice == kFolderChoiceMyDocuments || *choice == kFolderChoiceApplicationFolder
             ? *choice
             : kFolderChoiceCancelled;
}

}  // namespace qorvex
