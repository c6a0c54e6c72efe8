#pragma once
// The demo map that the build writes into build/bin/Data, loaded as the engine loads a map: the
// texture folder is the shipped one (the user folder an empty one), the package index is filled
// from it, UseRenderLists is set and the map file is read. Linking rooms and portals and building
// the render lists are left to the test (they run once per load). The folders are put back when
// the object goes.
#include <string>

#include "level/level.h"
#include "support/scoped_values.h"
#include "support/temp_dir.h"

namespace qorvex::test {

class ShippedDemoMap {
 public:
  // MapFile: a file of Data/Maps, e.g. "DemoMap.qMp".
  explicit ShippedDemoMap(const std::string& MapFile);

  ScopedValues Values;
  TempDir EmptyUserFolder;
  TLevel Level;
  bool Loaded = false;
};

}  // namespace qorvex::test
