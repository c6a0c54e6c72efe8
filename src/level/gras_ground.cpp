// The ground under a grass field: finding its plane by path and reading the lightmap colour
// under a blade.
#include <algorithm>
#include <cmath>

#include "core/integer_rounding.h"
#include "level/gras.h"
#include "level/plane.h"
#include "level/surface_textures.h"
#include "platform/dxt_decoder.h"

namespace qorvex {

namespace {

// The fallback whenever no ground colour can be read. As a multiplier it leaves a colour
// unchanged.
constexpr TVec3f kWhite{1, 1, 1};

// The texel index nearest to Coordinate (ties to even), held to 0 .. Size - 1; -1 when the
// coordinate is not finite.
int64_t TexelIndex(double Coordinate, int Size) {
  // Callers can tell -1 from a real index because the clamp below yields nothing under 0. Size
  // must be at least 1, or the clamp's bounds would cross; SampleGroundColor checks that first.
  if (!std::isfinite(Coordinate)) return -1;
  return std::clamp(RoundToInt64(Coordinate), int64_t{0}, int64_t{Size} - 1);
}

}  // namespace

// For "Hall->Floor->Tile" the first root named "Hall" is taken and ResolvePath gets "Floor->Tile".
// A later room of the same name is not tried. A path without a separator names no child and gives
// null, and so does a node that is not a TLevel_Plane.
TLevel_Plane* FindGroundPlane(TRoomRoots Rooms, std::string_view Path, std::string_view Separator) {
  if (Path.empty() || Separator.empty()) return nullptr;
  const size_t Split = Path.find(Separator);
  if (Split == std::string_view::npos) return nullptr;
  const std::string_view RoomName = Path.substr(0, Split);
  const auto Room = std::ranges::find_if(Rooms, [&](const TLevel_RootObject* Root) {
    return Root != nullptr && Root->Name == RoomName;
  });
  if (Room == Rooms.end()) return nullptr;
  return dynamic_cast<TLevel_Plane*>(ResolvePath(**Room, Path.substr(Split + Separator.size()), Separator));
}

TLevel_Polygon* ResolvePath(const TLevel_RootObject& Node, std::string_view Rest,
                            std::string_view Separator) {
  const TLevel_RootObject* At = &Node;
  // An empty separator is found at position 0 every time and would never shorten Rest, so the loop
  // is skipped and Rest counts as one name.
  for (size_t Split = Rest.find(Separator); !Separator.empty() && Split != std::string_view::npos;
       Split = Rest.find(Separator)) {
    At = At->Children.ItemN(Rest.substr(0, Split));
    if (At == nullptr) return nullptr;
    Rest.remove_prefix(Split + Separator.size());
  }
  return dynamic_cast<TLevel_Polygon*>(At->Children.ItemN(Rest));
}

Picture LoadGroundLightmap(const TLevel_Plane* Plane) {
  Picture Lightmap;
  if (Plane == nullptr || Plane->LightmapPool == nullptr ||
      !Plane->LightmapPool->HasTexture(Plane->LightmapName)) {
    return Lightmap;
  }
  const bool Decoded = PoolLoads([&] {
    Plane->LightmapPool->LoadPicture(Lightmap, Plane->LightmapName);
    return true;
  });
  // Drops whatever the failed load left in Lightmap, so the caller sees an empty picture.
  if (!Decoded) return {};
  // SampleGroundColor addresses single texels and answers white for block formats, so blocks are
  // unpacked here.
  if (IsBlockCompressed(Lightmap.format)) return DecompressDxt(Lightmap);
  return Lightmap;
}

TVec3f SampleGroundColor(const TLevel_Plane* Ground, const Picture& Lightmap, const TVec3d& Origin,
                         float X, float Z) {
  if (Ground == nullptr || Lightmap.empty() || Lightmap.width <= 0 || Lightmap.height <= 0) {
    return kWhite;
  }
  const TVec3d C1 = Ground->GetCorner1();
  const double EdgeX = Ground->GetCorner4().x - C1.x;
  const double EdgeZ = Ground->GetCorner2().z - C1.z;
  // Both edges are divisors below.
  if (EdgeX == 0 || EdgeZ == 0) return kWhite;
  const TVec3f L1 = Ground->GetLightmapCoord1();
  const TVec3f L2 = Ground->GetLightmapCoord2();
  const TVec3f L4 = Ground->GetLightmapCoord4();
  const double DX = Origin.x + X - C1.x;
  const double DZ = Origin.z + Z - C1.z;
  // Maps the blade's place along the edge to a lightmap texel. With C1.x 10, EdgeX 20 and a blade
  // at world x 15, DX / EdgeX is 0.25; lightmap coordinates 0 to 0.5 make that 0.125, which is
  // texel 16 of 128. A negative edge works too, since DX changes sign with it.
  const int64_t PX = TexelIndex((L1.x + DX / EdgeX * (L4.x - L1.x)) * Lightmap.width, Lightmap.width);
  const int64_t PY = TexelIndex((L1.y + DZ / EdgeZ * (L2.y - L1.y)) * Lightmap.height, Lightmap.height);
  if (PX < 0 || PY < 0) return kWhite;
  // Rows count from the picture's top, as the picture layer keeps them.
  const size_t Unit = FormatUnitBytes(Lightmap.format);
  const size_t At = (static_cast<size_t>(PY) * static_cast<size_t>(Lightmap.width) + static_cast<size_t>(PX)) * Unit;
  // The pixel data may be shorter than width and height promise, so the end of the texel is
  // checked before it is read.
  if (IsBlockCompressed(Lightmap.format) || At + Unit > Lightmap.pixels.size()) return kWhite;
  const uint8_t* Pixel = &Lightmap.pixels[At];
  const bool Grey = Lightmap.format == PixelFormat::Luminance8;
  return {Pixel[0] / 255.0f, Pixel[Grey ? 0 : 1] / 255.0f, Pixel[Grey ? 0 : 2] / 255.0f};
}

}  // namespace qorvex
