/*
 * Builds the viewer's real menus over the shipped textures for a test and draws them frame by
 * frame, with the global folder and viewport variables changed only for the object's lifetime.
 */
#include "support/gl_shipped_menus.h"

#include <filesystem>

#include "core/engine_options.h"
#include "core/folders.h"
#include "gui/gui_lifetime.h"
#include "platform/disk_path.h"
#include "platform/gl_texture_support.h"
#include "support/tool_run.h"

namespace qorvex::test {

ShippedMenus::ShippedMenus(TEngineHost& Host, int32_t Width, int32_t Height)
    : host_(Host), width_(Width), height_(Height) {
  // Must come before the assignments below, so that values_ holds the old values to put back.
  values_.Save(TexturesFolder, iViewPortWidth, iViewPortHeight);
  TexturesFolder = SystemPath(std::filesystem::path(ShippedPath("Data/Textures"))) + "\\";
  iViewPortWidth = Width;
  iViewPortHeight = Height;
  Build();
}

void ShippedMenus::Build() {
  // Frees the old manager first, so two never exist at once.
  manager_.reset();
  manager_ = std::make_unique<TQorvexMenuManager>(CurrentGLContext(), host_);
  manager_->LoadSkin();
  manager_->BuildPages();
  manager_->SetSkin("skin1");
  manager_->UpdateLayout();
  // The cursor outside the render area, so it covers nothing a test reads.
  manager_->CursorX = width_;
  manager_->CursorY = height_;
}

ShippedMenus::~ShippedMenus() { Free(); }

// Needs a manager: not to be called between Free and Build.
void ShippedMenus::Frame(double DeltaTime, double TotalTime) {
  manager_->RenderMenus(DeltaTime, TotalTime, true);
  manager_->FlushFreedControls();
}

}  // namespace qorvex::test
