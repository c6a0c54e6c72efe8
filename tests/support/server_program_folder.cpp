/*
 * Lays out a small server installation under a temporary root, with the environment pointing into
 * it. Root is declared before the two savers, so it is destroyed last, after the globals and
 * variables are back.
 */
#include "support/server_program_folder.h"

#include "core/folders.h"
#include "platform/disk_path.h"
#include "support/map_fixture.h"
#include "support/package_fixture.h"
#include "support/quartered_gallery.h"

namespace qorvex::test {

ServerProgramFolder::ServerProgramFolder() {
  // Saved before any other step, so changes made from here on are undone.
  saved_.Save(UseApplicationFolder, ProgramFolder, TexturesFolder, MapsFolder, UserMapsFolder,
              ConfigFolder, DataConfigFolder, GalleriesFolder, UserGalleriesFolder);
  // Gives each per-user location its own folder below Root, in place of the real user's.
  for (const char* Name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_PICTURES_DIR"}) {
    std::filesystem::create_directories(Root.path() / Name);
    environment_.Set(Name, (Root.path() / Name).string());
  }
  environment_.Set("QORVEX_FOLDER_CHOICE", "1");
  for (const char* Folder : {"Data/Maps", "Data/Textures", "Data/WebAdmin", "Galleries"}) {
    std::filesystem::create_directories(Program() / Folder);
  }
  WriteFixtureMap((Program() / "Data/Maps/Demo.qMp").string());
  WriteQuarteredGallery((Program() / "Galleries/Set.qtp").string(), "Pictures", {{8, 8}, {8, 8}});
  WriteFileBytes(Program() / "Data/WebAdmin/WebAdmin.qWa",
                 BuildPackage({{"data\\js", "tabpane.js", "x", 0}}));
}

std::string ServerProgramFolder::ProgramText() const { return SystemPath(Program()) + "\\"; }

}  // namespace qorvex::test
