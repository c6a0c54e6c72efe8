#pragma once
// TLevel_Circle (type id 1004): a disc or circular sector, the round floors and tables of a map
// and the caps of cylinders. Its polygon child "Circle_Polygon" gets a centre and N + 1 rim
// points from the position, a radius, a segment count, a swept angle and three rotation angles
// (composite pattern, composite_object.h), drawn as a triangle fan.
//
// The polygon is child 0, reached by checked index; when child 0 is another class the
// operations that need the polygon do nothing. The polygon's bounds and render events reach the
// circle through the polygon's current parent, never through a stored pointer.
//
// Record part (after TLevel_Object's): int32 version (1), Radius (double), Segments (int32),
// Angle, XRot, YRot, ZRot (doubles), Texture1Scale, Texture2Scale, LightmapScale (three doubles
// each). Another version leaves the fields unchanged and fails the read. Reading does not
// rebuild: the polygon record that follows keeps its stored vertices.
#include <cstdint>
#include <memory>

#include "level/level_object.h"

namespace qorvex {

class TLevel_Polygon;

class TLevel_Circle : public TLevel_Object {
 public:
  static constexpr int32_t kRecordVersion = 1;

  // Type id 1004 and the polygon, built for the defaults.
  TLevel_Circle();
  std::unique_ptr<TLevel_RootObject> CreateLike() const override;
  using TLevel_RootObject::CreateLike;
  // The inherited Assign; from another circle radius, segments, angle and rotations through the
  // setters. The three scales are not copied.
  void Assign(const TLevel_RootObject* Source, bool WithParent) override;
  void ReadData(TLevelRecordReader& Reader) override;
  void WriteData(TStreamWriter& Writer) const override;

  // A new disc posed at the position with radius and angles, in the polygon's plane, active
  // exactly when the polygon collides (never without a polygon); never tests the children.
  void UpdateCollision() override;
  // The polygon through the tree (its OnRender draws the fan), then while BoundsVisible is set
  // a line loop along its vertices. Render context current.
  void DoRender(double DeltaTime, double TotalTime) override;
  // Binds the pool of Code into every surface child; other object children pass it on.
  void UpdateTextures(int Code) override;
  // Recomputes the polygon's vertices, coordinates and colours and refreshes its plane.
  void ApplyPosition() override;
  // True as soon as a polygon child is hit.
  bool VectorCollide(const TVec3d& From, const TVec3d& To) override;
  // SetXRot(XRot + AngleX), SetYRot(YRot + AngleY), SetZRot(ZRot + AngleZ).
  void AddRotation(double AngleX, double AngleY, double AngleZ) override;

  // Child 0 when it is a polygon, with the two event handlers installed; a new polygon
  // "Circle_Polygon" when the circle has no child; nil when child 0 is another class.
  TLevel_Polygon* GetPolygon();

  // Each stores the value and rebuilds; Segments is kept in 1 to kMaxSegmentCount.
  void SetRadius(double Value);
  void SetSegments(int32_t Value);
  void SetAngle(double Value);
  void SetXRot(double Value);
  void SetYRot(double Value);
  void SetZRot(double Value);
  void SetLightmapScale(const TVec3d& Value);
  void SetTexture1Scale(const TVec3d& Value);
  void SetTexture2Scale(const TVec3d& Value);

  // The polygon's events. When the sender's parent is not a circle the bounds handler leaves
  // the computation to the polygon and the render handler still draws the fan.
  static void CircleBoundsHandler(TLevel_Polygon& Sender, bool& Continue);
  static void CircleRenderHandler(TLevel_Polygon& Sender, double DeltaTime, double TotalTime);

  double XRot = 0;
  double ZRot = 0;
  double Angle = 360;
  double Radius = 1;
  double YRot = 0;
  int32_t Segments = 16;
  TVec3d LightmapScale{1, 1, 0};
  TVec3d Texture1Scale{1, 1, 0};
  TVec3d Texture2Scale{1, 1, 0};

 private:
  static void InstallHandlers(TLevel_Polygon& Polygon);
};

}  // namespace qorvex
