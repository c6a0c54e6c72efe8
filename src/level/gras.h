#pragma once
// TLevel_Gras (type id 6): a field of camera-facing, wind-swayed blades scattered reproducibly
// over an outline, coloured by the lightmap of the floor they stand on.
//
// Generate grows the blades from the settings and Seed through the process-wide RandomGenerator
// (five draws a blade); the same settings, area and ground always give the same blades. Blade
// positions are relative to Origin, so moving the field keeps them. Generation is bounded: it
// grows nothing for a spacing that is not positive, for more than kMaxGrasCandidates grid points
// or for more than kMaxGrasAreaTests grid points times outline points, and a loop step that no
// longer moves a single-precision coordinate ends that loop. Each row tests the outline once.
//
// Each frame BuildBladeQuads sorts the blades farthest first and turns every blade into one
// textured, coloured quad (none for a blade faded out or with a value that is not finite);
// DoRender sends those quads as one GL_QUADS batch. Both do nothing while bRenderGras is off.
//
// Record part (after the surface's): int16 version 1, Origin (3 doubles), the settings from
// BaseHeight to TextureVariants in declaration order (singles, DoFade as a byte, Seed and
// TextureVariants as int32), int32 H = number of Area points - 1, then H + 1 pairs of singles
// (x, z). Blades are not stored. Reading frees the blades once the version could be read; another
// version reads nothing more and fails; an area count that is negative or beyond the bytes left
// leaves the area empty and fails.
#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "core/vector_math.h"
#include "level/simple_object.h"
#include "platform/picture.h"

namespace qorvex {

class TLevel_Plane;
class TLevel_Polygon;

// The root nodes of a level's rooms, in level order.
using TRoomRoots = std::span<TLevel_RootObject* const>;

// Upper bounds of one generation (grid points, and grid points times outline points).
inline constexpr double kMaxGrasCandidates = 1 << 16;
inline constexpr double kMaxGrasAreaTests = 1 << 24;

// One blade: root relative to the field's Origin, left texture coordinate of its picture, size
// factor and the ground colour under it.
struct TGrasBlade {
  float X = 0, Y = 0, Z = 0;
  float TexOffset = 0;
  float SizeFactor = 1;
  float ColorR = 1, ColorG = 1, ColorB = 1;
};

// A corner of a blade quad as sent to OpenGL: texture coordinate (S, T) and world position.
struct TGrasCorner {
  double S = 0, T = 0;
  TVec3d Position;
};

// One blade ready to draw: its colour with alpha and its four corners in drawing order.
struct TGrasQuad {
  TVec4d Color;
  std::array<TGrasCorner, 4> Corners;
};

class TLevel_Gras : public TLevel_SimpleObject {
 public:
  static constexpr int16_t kRecordVersion = 1;

  // Type id 6; blended with codes 4 and 5, no face culling; the defaults of SetGrasDefaults.
  TLevel_Gras();
  std::unique_ptr<TLevel_RootObject> CreateLike() const override;
  using TLevel_RootObject::CreateLike;
  // The inherited Assign; from another field Area, Origin and every setting from BaseHeight to
  // TextureVariants. Blades are not copied.
  void Assign(const TLevel_RootObject* Source, bool WithParent) override;
  void ReadData(TLevelRecordReader& Reader) override;
  void WriteData(TStreamWriter& Writer) const override;
  // Grass never collides: the shape stays as it is.
  void UpdateCollision() override {}

  // Origin (0, 0, 0), bounds -40 to 40, fade from 40 to 50, blades 2 x 1.5 with a light sway,
  // spacing 2, seed 13030, three texture variants.
  void SetGrasDefaults();

  // Frees the blades and grows new ones from the settings (nothing while bRenderGras is off; the
  // old blades stay then). The ground plane is found by GroundPath among Rooms
  // (FindGroundPlane); its lightmap colours the blades, white without one.
  void Generate(TRoomRoots Rooms, std::string_view GroundPath, std::string_view Separator);

  // Orders Blades by the distance of their roots from (Camera.x, BaseHeight, Camera.z), farthest
  // first; roots at a NaN distance count as the farthest. Nothing while bRenderGras is off.
  void SortBlades(const TVec3d& Camera);
  // The per-frame blade pass: SortBlades, then Quads := one quad per drawn blade, in order.
  // Camera and View (pitch, yaw, roll in degrees) are the camera's; TotalTime drives the sway.
  void BuildBladeQuads(const TVec3d& Camera, const TVec3d& View, double TotalTime,
                       std::vector<TGrasQuad>& Quads);

  // While visible and bRenderGras is on: the surface's DoRender, texture 1 on unit 0 when
  // DoTexture1 and a pool are set, then the blade quads blended over the frame without depth
  // writes. Afterwards face culling is on, blending and 2D texturing are off, depth writes on.
  // Render context current.
  void DoRender(double DeltaTime, double TotalTime) override;

  TVec3d Origin;
  float BaseHeight = 0;
  float MinX = 0, MaxX = 0;
  float MinZ = 0, MaxZ = 0;
  float FadeEnd = 0;
  float FadeStart = 0;
  bool DoFade = false;
  float BladeHalfWidth = 0;
  float BladeHeight = 0;
  float BladeTexHeight = 0;
  float WindSpeed = 0;
  float WindStrength = 0;
  float SpacingX = 0, SpacingZ = 0;
  float SizeJitter = 0;
  float HeightJitter = 0;
  int32_t Seed = 0;
  int32_t TextureVariants = 0;  // below 1 is used as 1 and kept as stored
  std::vector<TGrasBlade> Blades;
  std::vector<TVec2f> Area;  // (x, z) relative to Origin; fewer than 3 points hold nothing

 private:
  // TextureVariants as generation and drawing use it: at least 1.
  int32_t UsedTextureVariants() const;
  // Whether the candidate grid and its outline tests stay within the generation bounds.
  bool GenerationBounded() const;

  // Kept between frames to reuse their memory: DoRender's quads, SortBlades' keys and blades.
  std::vector<TGrasQuad> FrameQuads_;
  std::vector<uint64_t> SortKeys_;
  std::vector<TGrasBlade> SortedBlades_;
};

// The ground plane named by Path: the text before the first Separator names a room's root
// (first match in Rooms), the rest the path below it (ResolvePath). Nil when Path is empty or
// holds no Separator, when the room or a node is missing, or when the node is no plane.
TLevel_Plane* FindGroundPlane(TRoomRoots Rooms, std::string_view Path, std::string_view Separator);
// Follows Rest through the children of Node by name, one Separator-delimited step at a time; the
// last node when it is a polygon, else nil.
TLevel_Polygon* ResolvePath(const TLevel_RootObject& Node, std::string_view Rest,
                            std::string_view Separator);
// The decoded lightmap picture of Plane; empty when there is no plane, no lightmap pool, the
// pool lacks the texture or its picture cannot be read or decoded.
Picture LoadGroundLightmap(const TLevel_Plane* Plane);
// The lightmap colour (0 to 1) under the field point (X, Z) of a field at Origin; white without
// a plane or lightmap, for a ground edge of length 0, a texel coordinate that is not finite or a
// picture still block-compressed.
TVec3f SampleGroundColor(const TLevel_Plane* Ground, const Picture& Lightmap, const TVec3d& Origin,
                         float X, float Z);

}  // namespace qorvex
