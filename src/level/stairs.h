#pragma once
// TLevel_Stairs (type id 1003): a straight flight of box steps. Its children are the step cubes
// "Step 0", "Step 1", … that it creates from StepCount and places from the step sizes and three
// rotation angles (composite pattern, composite_object.h); each step collides on its own.
//
// A flight read from a record keeps its stored step cubes (BuiltStepCount := StepCount), and a
// record or a script may leave any node among the children: every operation walks the children
// by index and skips those that are not cubes. StepCount is kept in 2 to kMaxSegmentCount
// wherever it is stored, so a count from a file never creates more than that many cubes.
//
// Record part (after TLevel_Object's): int32 version (1), StepCount (int32), StepHeight,
// StepWidth, StepDepth, XRot, YRot, ZRot (doubles). Another version leaves the fields unchanged
// and fails the read.
#include <cstdint>
#include <memory>

#include "level/level_object.h"

namespace qorvex {

class TLevel_Stairs : public TLevel_Object {
 public:
  static constexpr int32_t kRecordVersion = 1;
  static constexpr int32_t kMinStepCount = 2;

  // Type id 1003 and the default flight of eight steps, placed.
  TLevel_Stairs();
  std::unique_ptr<TLevel_RootObject> CreateLike() const override;
  using TLevel_RootObject::CreateLike;
  // The inherited Assign; from another flight its count (kept in range), sizes and rotations,
  // then ApplyPosition.
  void Assign(const TLevel_RootObject* Source, bool WithParent) override;
  void ReadData(TLevelRecordReader& Reader) override;
  void WriteData(TStreamWriter& Writer) const override;

  // Inactive, testing the children: each step collides by its own classification.
  void UpdateCollision() override;
  // The steps, then their outlines while BoundsVisible is set. Render context current.
  void DoRender(double DeltaTime, double TotalTime) override;
  // DrawBoundingBox of every cube child.
  void DrawStepOutlines();
  // Hands the pool of Code to every object child through its pool setters.
  void UpdateTextures(int Code) override;
  // RebuildSteps when BuiltStepCount differs from StepCount, then sizes, turns and places every
  // cube child by its index: step i has half depth (N - i) * StepDepth, sits 2 i StepHeight
  // higher and i StepDepth further along +Z than the flight's position, turned about it; only
  // step 0 shows its Bottom face.
  void ApplyPosition() override;
  // True as soon as a cube child is hit.
  bool VectorCollide(const TVec3d& From, const TVec3d& To) override;
  // SetXRot(XRot + AngleX), SetYRot(YRot + AngleY), SetZRot(ZRot + AngleZ).
  void AddRotation(double AngleX, double AngleY, double AngleZ) override;
  // The flight places and turns its own steps.
  bool PlacesOwnChildren() const override { return true; }

  // Stores Value kept in kMinStepCount to kMaxSegmentCount, then ApplyPosition.
  void SetStepCount(int32_t Value);
  // Each stores the value, then ApplyPosition.
  void SetStepHeight(double Value);
  void SetStepWidth(double Value);
  void SetStepDepth(double Value);
  void SetXRot(double Value);
  void SetYRot(double Value);
  void SetZRot(double Value);
  // Frees every child and creates StepCount new cubes "Step 0", … (solid, outward), then hands
  // them the pools.
  void RebuildSteps();

  int32_t StepCount = 8;
  double StepHeight = 0.05;  // half height of each step
  double StepDepth = 0.07;   // depth unit of the flight
  double StepWidth = 0.5;    // half width of each step
  int32_t BuiltStepCount = 0;  // not stored
  double XRot = 0;
  double YRot = 0;
  double ZRot = 0;
};

}  // namespace qorvex
