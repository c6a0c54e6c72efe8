#include "shipped_demo_map.h"

#include "core/folders.h"
#include "support/tool_run.h"

namespace qorvex::test {

ShippedDemoMap::ShippedDemoMap(const std::string& MapFile) {
  Values.Save(TexturesFolder, UserTexturesFolder);
  TexturesFolder = ShippedPath("Data/Textures") + "/";
  UserTexturesFolder = EmptyUserFolder.path().string() + "/";
  Level.PackageIndex->ScanFolder(TexturesFolder, true);
  Level.UseRenderLists = 1;
  Loaded = Level.LoadFromFile(ShippedPath("Data/Maps/" + MapFile));
}

}  // namespace qorvex::test
