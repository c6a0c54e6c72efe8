#include "support/gl_shipped_menus.h"

#include <filesystem>

#include "core/engine_options.h"
#include "core/folders.h"
#include "gui/gui_lifetime.h"
#include "platform/disk_path.h"
#include "platform/gl_texture_support.h"
#include "support/tool_run.h"

namespace qorvex::test {

ShippedMenus::ShippedMenus(TEngineHost& Host, int32_t Width, int32_t Height) {
  values_.Save(TexturesFolder, UserTexturesFolder, UseApplicationFolder, iViewPortWidth, iViewPortHeight);
  TexturesFolder = SystemPath(std::filesystem::path(ShippedPath("Data/Textures"))) + "\\";
  UseApplicationFolder = true;
  iViewPortWidth = Width;
  iViewPortHeight = Height;
  manager_ = std::make_unique<TQorvexMenuManager>(CurrentGLContext(), Host);
  manager_->LoadSkin();
  manager_->BuildPages();
  manager_->SetSkin("skin1");
  manager_->UpdateLayout();
  // The cursor outside the render area, so it covers nothing a test reads.
  manager_->CursorX = Width;
  manager_->CursorY = Height;
}

ShippedMenus::~ShippedMenus() { Free(); }

void ShippedMenus::Frame(double DeltaTime, double TotalTime) {
  manager_->RenderMenus(DeltaTime, TotalTime, true);
  manager_->FlushFreedControls();
}

}  // namespace qorvex::test
