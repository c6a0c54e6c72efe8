#pragma once
// In-game menus for the multiplayer layer's tests: a list of three menus (IDs 4, 9, 2) that
// records the states it is given, and recording menus that make it as the level's list.
#include <memory>
#include <string>
#include <vector>

#include "engine/ingame_menus.h"
#include "support/recording_viewer.h"

namespace qorvex::test {

// Three in-game menus (IDs 4, 9, 2) that record the states they are given.
class RecordingIngameMenus : public TIngameMenus {
 public:
  struct Menu : TIngameMenu {
    explicit Menu(int32_t Id) : id(Id) {}
    int32_t MenuID() const override { return id; }
    int32_t Width() const override { return 8; }
    int32_t Height() const override { return 8; }
    TVec4f BackgroundColor() const override { return {}; }
    void DoCreate() override {}
    void Render(double, double) override {}
    void DispatchMouseMove(double, double) override {}
    int32_t id;
  };
  RecordingIngameMenus() {
    for (const int32_t Id : {4, 9, 2}) menus.push_back(std::make_unique<Menu>(Id));
  }
  int32_t Count() const override { return static_cast<int32_t>(menus.size()); }
  TIngameMenu* Item(int32_t Index) const override {
    return Index >= 0 && Index < Count() ? menus[Index].get() : nullptr;
  }
  void ChangeMenuState(int32_t MenuID, int32_t S1, int32_t S2, int32_t S3, bool Notify) override {
    changes.push_back(std::to_string(MenuID) + ":" + std::to_string(S1) + "," +
                      std::to_string(S2) + "," + std::to_string(S3) + (Notify ? " notify" : ""));
  }

  std::vector<std::unique_ptr<Menu>> menus;
  std::vector<std::string> changes;
};

class MenusWithIngameList : public test::RecordingMenus {
 public:
  std::unique_ptr<TIngameMenus> CreateIngameMenuList() override {
    auto List = std::make_unique<RecordingIngameMenus>();
    list = List.get();
    return List;
  }
  RecordingIngameMenus* list = nullptr;
};

}  // namespace qorvex::test
