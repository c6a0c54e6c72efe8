#pragma once
// The menu manager's three fonts built on the current GL context, and the shared objects a page
// gets from them, as the manager sets up its main-menu page.
#include <gtest/gtest.h>

#include <memory>

#include "core/texture_pool_entry.h"
#include "gui/menu_manager_base.h"
#include "platform/gl_window_font.h"
#include "support/gl_test_context.h"

namespace qorvex::test {

struct MenuPageFonts {
  static std::unique_ptr<TGLWindowFont> Build(const char* Name, bool Bold) {
    auto Font = std::make_unique<TGLWindowFont>(CurrentGLContext());
    Font->Canvas().Font.Name = Name;
    Font->Canvas().Font.Size = 8;
    Font->Canvas().Font.Bold = Bold;
    EXPECT_TRUE(Font->BuildFont());
    return Font;
  }
  // The fonts, the skin pool, the current context and the root the page builds into.
  void Share(TMenuManager_Base& Page, TLevel_TexturePoolEntry& Pool, TDGL_Framework_GUIObject& Root) const {
    Page.CaptionFont = caption.get();
    Page.TextFont = text.get();
    Page.EditFont = edit.get();
    Page.SkinPool = &Pool;
    Page.DeviceContext = CurrentGLContext();
    Page.Root = &Root;
  }

  std::unique_ptr<TGLWindowFont> caption = Build("Arial", true);
  std::unique_ptr<TGLWindowFont> text = Build("Verdana", false);
  std::unique_ptr<TGLWindowFont> edit = Build("MS Sans Serif", false);
};

}  // namespace qorvex::test
