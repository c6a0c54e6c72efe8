#pragma once
// TLevel_Sheet (type id 1002): a placed, rotatable rectangle, the free-standing walls and panels
// of a map. Its one plane child "Plane" gets its four corners from the position, a half width, a
// half height and three rotation angles (composite pattern, composite_object.h).
//
// The plane is child 0, reached by checked index: a record or a script may leave any node there,
// and then the operations that need a plane do nothing.
//
// Record part (after TLevel_Object's): int32 version (1), XRot, YRot, ZRot, Width, Height
// (doubles). Another version leaves the fields unchanged and fails the read. Reading does not
// rebuild: the plane record that follows keeps its stored corners.
#include <cstdint>
#include <memory>

#include "level/level_object.h"

namespace qorvex {

class TLevel_Plane;

class TLevel_Sheet : public TLevel_Object {
 public:
  static constexpr int32_t kRecordVersion = 1;

  // Type id 1002 and a white, textured split plane "Plane".
  TLevel_Sheet();
  std::unique_ptr<TLevel_RootObject> CreateLike() const override;
  using TLevel_RootObject::CreateLike;
  // The inherited Assign; from another sheet its rotations and sizes through the setters.
  void Assign(const TLevel_RootObject* Source, bool WithParent) override;
  void ReadData(TLevelRecordReader& Reader) override;
  void WriteData(TStreamWriter& Writer) const override;

  // With a colliding plane a new active oriented box at the position with sizes (W, H, 0) and
  // the angles; otherwise the collision object inactive. Never tests the children.
  void UpdateCollision() override;
  // The plane, then its outline while BoundsVisible is set. Render context current.
  void DoRender(double DeltaTime, double TotalTime) override;
  // Binds the pool of Code into every surface child (composite_object.h).
  void UpdateTextures(int Code) override;
  // Recomputes the plane's corners, turns them about the position, rebuilds a split plane's
  // pieces and refreshes the face planes.
  void ApplyPosition() override;
  // True when the segment crosses the polygon of all the plane's vertices.
  bool VectorCollide(const TVec3d& From, const TVec3d& To) override;
  // SetSheetXRot(XRot + AngleX), SetSheetYRot(YRot + AngleY), SetSheetZRot(ZRot + AngleZ).
  void AddRotation(double AngleX, double AngleY, double AngleZ) override;

  // Child 0 when it is a plane; a new plain plane "Plane" when the sheet has no child; nil when
  // child 0 is another class.
  virtual TLevel_Plane* GetPlane();
  // Store the value unchanged (a negative width flips the facing), then rebuild.
  virtual void SetSheetHeight(double Value);
  virtual void SetSheetWidth(double Value);
  virtual void SetSheetXRot(double Value);
  virtual void SetSheetYRot(double Value);
  virtual void SetSheetZRot(double Value);
  // The plane's outline. Render context current.
  virtual void DrawSheetOutline();
  // The plane's Color.
  virtual void SetSheetColor(const TVec4d& Color);

  double XRot = 0;
  double YRot = 0;
  double ZRot = 0;
  double Width = 0;
  double Height = 0;
};

}  // namespace qorvex
