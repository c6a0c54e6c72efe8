// The viewer's menu manager as the main window starts it, on the current GL context: the
// bundled menu skin (the build's "Data\Textures\GUIMenu.qtp"), every page built, skin "skin1",
// the pages laid out over a render area of Width x Height. MenuRoots give its pages to the
// script units. The folder and render-area variables it sets are put back afterwards.
#pragma once

#include <cstdint>
#include <memory>

#include "gui/main_menu.h"
#include "gui/menu_manager.h"
#include "scriptbindings/binding_roots.h"
#include "support/scoped_values.h"

namespace qorvex::test {

class ShippedMenus {
 public:
  ShippedMenus(TEngineHost& Host, int32_t Width, int32_t Height);
  ~ShippedMenus();
  ShippedMenus(const ShippedMenus&) = delete;
  ShippedMenus& operator=(const ShippedMenus&) = delete;

  // Frees the manager when there is one and makes it again, as the constructor does.
  void Build();
  // Nil once freed.
  TQorvexMenuManager* Manager() const { return manager_.get(); }
  TDGL_Framework_GUIRootComponent& MenusRoot() const { return *manager_->MenusRoot; }
  TMenuManager_MainMenu& MainMenu() const { return *manager_->MainMenu; }
  // Destroys the manager with its pages and controls (the freed controls flushed).
  void Free() { manager_.reset(); }
  // The menu screen of render mode 2 as the main window draws it, then the freed controls
  // flushed as the main loop does once per pass.
  void Frame(double DeltaTime, double TotalTime);

 private:
  TEngineHost& host_;
  int32_t width_;
  int32_t height_;
  ScopedValues values_;
  std::unique_ptr<TQorvexMenuManager> manager_;
};

// Roots whose menu pages are those of Menus (nil once it is freed).
class MenuRoots : public TScriptBindingRoots {
 public:
  explicit MenuRoots(const ShippedMenus& Menus) : menus_(Menus) {}
  TDGL_Framework_GUIObject* MenuPageObject(TScriptMenuPage Page) const override {
    return menus_.Manager() ? menus_.Manager()->MenuPageObject(Page) : nullptr;
  }
  const TMenuManager_Base* MainMenuPage() const override {
    return menus_.Manager() ? menus_.Manager()->MainMenuPage() : nullptr;
  }

 private:
  const ShippedMenus& menus_;
};

}  // namespace qorvex::test
