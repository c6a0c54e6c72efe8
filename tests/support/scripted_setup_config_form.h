#pragma once
// A first-start dialog for tests: answers with a fixed result (nothing = it cannot be shown,
// as without a display) and records the configuration paths it was shown with.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/setup_config_form.h"

namespace qorvex::test {

class ScriptedSetupConfigForm : public TSetupConfigForm {
 public:
  ScriptedSetupConfigForm(std::optional<uint8_t> answer, std::vector<std::string>* shownPaths)
      : answer_(answer), shownPaths_(shownPaths) {}
  std::optional<uint8_t> ShowModal(const std::string& configPath) override {
    shownPaths_->push_back(configPath);
    return answer_;
  }

  // Installs the dialog for ShowSetupConfigForm; shownPaths must outlive the installation.
  static void Install(std::optional<uint8_t> answer, std::vector<std::string>* shownPaths) {
    SetSetupConfigFormFactory([answer, shownPaths] {
      return std::make_unique<ScriptedSetupConfigForm>(answer, shownPaths);
    });
  }

 private:
  std::optional<uint8_t> answer_;
  std::vector<std::string>* shownPaths_;
};

}  // namespace qorvex::test
