#pragma once
// A player model that records what the records ask of it, installed as the model factory for
// one test and removed again afterwards.
#include <memory>
#include <string>
#include <vector>

#include "net/game_player_model.h"

namespace qorvex::test {

class RecordingPlayerModel : public TGamePlayerModel {
 public:
  explicit RecordingPlayerModel(std::vector<std::string>& Log) : log_(Log) {}
  bool LoadFromPackage(const std::string& FileName, const std::string& SkinName) override {
    log_.push_back("load " + FileName + " " + SkinName);
    return true;
  }
  bool SetAnimation(int Anim, bool Force) override {
    log_.push_back("animation " + std::to_string(Anim) + (Force ? " forced" : ""));
    return true;
  }
  void ClearWeapon() override { log_.push_back("no weapon"); }

 private:
  std::vector<std::string>& log_;
};

class ScopedRecordingModels {
 public:
  ScopedRecordingModels() {
    SetGamePlayerModelFactory([this] { return std::make_unique<RecordingPlayerModel>(Log); });
  }
  ~ScopedRecordingModels() { SetGamePlayerModelFactory(nullptr); }
  ScopedRecordingModels(const ScopedRecordingModels&) = delete;
  ScopedRecordingModels& operator=(const ScopedRecordingModels&) = delete;

  std::vector<std::string> Log;  // the calls of every model made, in order
};

}  // namespace qorvex::test
