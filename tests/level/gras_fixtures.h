// What the grass tests share: the engine values grass reads (saved and restored around each test,
// with bRenderGras on), the golden patch, a floor plane with a lightmap, and blade records.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "core/engine_options.h"
#include "core/random_generator.h"
#include "core/vector_math.h"
#include "level/gras.h"
#include "level/plane.h"

namespace qorvex::test {

class GrasEngineState {
 public:
  GrasEngineState() : Options_(EngineOptions), Random_(RandomGenerator) {
    EngineOptions.bRenderGras = true;
  }
  ~GrasEngineState() {
    EngineOptions = Options_;
    RandomGenerator = Random_;
  }
  GrasEngineState(const GrasEngineState&) = delete;
  GrasEngineState& operator=(const GrasEngineState&) = delete;

 private:
  TEngineOptions Options_;
  TRandomGenerator Random_;
};

// The 2 x 2 patch: bounds 0 to 2, spacing 1, the square (-1, -1) to (3, 3) as its area, the
// default seed and three texture variants: four candidates, all inside.
inline void MakeGoldenPatch(TLevel_Gras& Gras) {
  Gras.MinX = 0;
  Gras.MaxX = 2;
  Gras.MinZ = 0;
  Gras.MaxZ = 2;
  Gras.SpacingX = 1;
  Gras.SpacingZ = 1;
  Gras.Area = {{-1, -1}, {3, -1}, {3, 3}, {-1, 3}};
  Gras.Seed = 13030;
  Gras.TextureVariants = 3;
}

// A field of exactly one blade at (X, Z) of the field: bounds collapsed onto the point, no
// height or size jitter.
inline void MakeSingleBladeField(TLevel_Gras& Gras, float X, float Z) {
  Gras.MinX = Gras.MaxX = X;
  Gras.MinZ = Gras.MaxZ = Z;
  Gras.HeightJitter = 0;
  Gras.SizeJitter = 0;
  Gras.Area = {{X - 1, Z - 1}, {X + 1, Z - 1}, {X + 1, Z + 1}, {X - 1, Z + 1}};
}

// A horizontal floor plane from (0, Y, 0) to (Size, Y, Size): corner 1-4 along X, 1-2 along Z,
// lightmap coordinates 0 to 1 along both, LightmapName from Pool.
inline void MakeFloor(TLevel_Plane& Floor, double Size, double Y, TLevel_TexturePoolEntry* Pool,
                      const std::string& LightmapName) {
  Floor.SetCorner1({0, Y, 0});
  Floor.SetCorner2({0, Y, Size});
  Floor.SetCorner3({Size, Y, Size});
  Floor.SetCorner4({Size, Y, 0});
  Floor.SetLightmapCoord1({0, 0, 0});
  Floor.SetLightmapCoord2({0, 1, 0});
  Floor.SetLightmapCoord3({1, 1, 0});
  Floor.SetLightmapCoord4({1, 0, 0});
  Floor.BindLightmap(Pool);
  Floor.LightmapName = LightmapName;
}

}  // namespace qorvex::test
