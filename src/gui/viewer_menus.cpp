/*
 * Chooses how the menus are made: by the installed factory, or as the plain base object once the
 * playlist packages are loaded.
 */
#include "gui/viewer_menus.h"

#include "gui/menus_main_window.h"
#include "sound/playlist_manager.h"

namespace qorvex {

namespace {

TViewerMenusFactory& InstalledFactory() {
  // Built on first use, so a factory can be installed even while other globals are still being
  // initialised.
  static TViewerMenusFactory Factory;
  return Factory;
}

}  // namespace

std::string TViewerMenus::GetSkinName() {
  const TMenusMainWindow* Main = RunningMenusMainWindow();
  return Main != nullptr ? Main->Config().SkinName : TGameHud::GetSkinName();
}

void SetViewerMenusFactory(TViewerMenusFactory Factory) { InstalledFactory() = std::move(Factory); }

std::unique_ptr<TViewerMenus> CreateViewerMenus(TOpenGLRenderWindow& Window, TEngineHost& Host) {
  if (InstalledFactory()) return InstalledFactory()(Window, Host);
  if (MenuSoundsPlaylists) LoadMenuSoundsPlaylists(*MenuSoundsPlaylists);
  if (GameMusicPlaylists) LoadGameMusicPlaylists(*GameMusicPlaylists);
  return std::make_unique<TViewerMenus>();
}

}  // namespace qorvex
