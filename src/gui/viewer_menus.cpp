#include "gui/viewer_menus.h"

#include "sound/playlist_manager.h"

namespace qorvex {

namespace {

TViewerMenusFactory& InstalledFactory() {
  static TViewerMenusFactory Factory;
  return Factory;
}

}  // namespace

void SetViewerMenusFactory(TViewerMenusFactory Factory) { InstalledFactory() = std::move(Factory); }

std::unique_ptr<TViewerMenus> CreateViewerMenus(TOpenGLRenderWindow& Window, TEngineHost& Host) {
  if (InstalledFactory()) return InstalledFactory()(Window, Host);
  if (MenuSoundsPlaylists) LoadMenuSoundsPlaylists(*MenuSoundsPlaylists);
  if (GameMusicPlaylists) LoadGameMusicPlaylists(*GameMusicPlaylists);
  return std::make_unique<TViewerMenus>();
}

}  // namespace qorvex
