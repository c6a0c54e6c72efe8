#pragma once
// TLevel_PositionMarker (type id 5000): a point with a direction and a number. Plain markers
// are the start places (numbered by MarkerID); lights, lens flares, sound emitters, smoke
// generators and path nodes derive from it and set their own type id in their constructors,
// so only a node whose TypeID is exactly 5000 is a start place.
//
// Record part (after the root's empty part): int32 version 1, Position, Direction (three
// doubles each), int32 MarkerID. Another version leaves the fields unchanged and fails the
// read; a stored direction (0, 0, 0) reads as (0, 0, 1).
//
// The marker's icon, a small textured cube with a line along the direction, is drawn only
// while the path-node overlay draws (DrawingPathNodeOverlay) and an icon pool is set.
#include <cstdint>
#include <memory>
#include <string>

#include "core/vector_math.h"
#include "level/cube.h"
#include "level/root_object.h"

namespace qorvex {

class TLevel_TexturePoolEntry;

class TLevel_PositionMarker : public TLevel_RootObject {
 public:
  static constexpr int32_t kRecordVersion = 1;

  // TypeID 5000, direction (0, 0, 1), Shown, red marker colour, the icon cube (half extents
  // 0.1, faces outward and filled).
  TLevel_PositionMarker();
  ~TLevel_PositionMarker() override;
  std::unique_ptr<TLevel_RootObject> CreateLike() const override;
  using TLevel_RootObject::CreateLike;
  // The inherited Assign; from another marker its position, direction, id, icon pool and icon
  // name (not Shown nor MarkerColor).
  void Assign(const TLevel_RootObject* Source, bool WithParent) override;
  void ReadData(TLevelRecordReader& Reader) override;
  void WriteData(TStreamWriter& Writer) const override;
  // The children, then (overlay and pool only) the icon cube at Position, its outline while
  // BoundsVisible is set and a line 3 wide in MarkerColor from Position along half the
  // direction; leaves the line width 1 and 2D texturing off. Render context current.
  void DoRender(double DeltaTime, double TotalTime) override;

  // SetPosition(Position + Delta).
  void MoveBy(const TVec3d& Delta) override;
  // Position about Center, Direction about the origin, X then Y then Z (zero angles skipped).
  void RotateAbout(const TVec3d& Center, double AngleX, double AngleY, double AngleZ) override;

  void SetPosition(const TVec3d& Value) { Position = Value; }
  void SetDirection(const TVec3d& Value) { Direction = Value; }
  void SetMarkerID(int32_t Value) { MarkerID = Value; }
  // Sets the pool, then re-binds the current icon name with it.
  void SetEditorTexturePool(TLevel_TexturePoolEntry* Pool);
  // Every icon face gets the name, a binding from EditorTexturePool and DoTexture1 on.
  void SetEditorTextureName(const std::string& TextureName);

  TVec3d Position{};
  TVec3d Direction{0, 0, 1};
  int32_t MarkerID = 0;
  // Not owned: the level's pool list keeps its entries for the level's life and frees its
  // rooms and path nodes first.
  TLevel_TexturePoolEntry* EditorTexturePool = nullptr;
  std::string EditorTextureName;
  std::unique_ptr<TLevel_Cube> IconCube;
  uint8_t Shown = 1;
  TVec4d MarkerColor{1, 0, 0, 1};
};

}  // namespace qorvex
