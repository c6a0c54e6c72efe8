#pragma once
// TLevel_Plane (type id 4): a polygon with four corners (Vertices[0] to [3], corner 1 to 4),
// the building block of walls, floors, cube faces and the gallery's picture places (TagOneI 1).
//
// Invariant: every per-vertex array holds at least four entries, so the corner and coordinate
// accessors may index entries 0 to 3. A new plane has four of each; after a read or an Assign
// a missing corner repeats the last one present (the origin when there is none, so a stored
// triangle stays that triangle) and the other arrays are padded with zero vectors, the colours
// with white. Longer arrays are kept: the drawing fan and the segment test use every vertex.
//
// The record is the polygon's; Textured is neither stored nor copied. Setting a corner
// recomputes nothing: owners call CalcHesseNormal (and UpdateBoundingBox) after a change, and
// SegmentHitsPolygon tests the stored plane until they do.
#include <memory>

#include "level/polygon.h"

namespace qorvex {

class TLevel_Plane : public TLevel_Polygon {
 public:
  // Four zero corners and normals, white colours, and in each coordinate set the corners
  // (0, 0, 0), (0, 1, 0), (1, 1, 0), (1, 0, 0).
  TLevel_Plane();
  std::unique_ptr<TLevel_RootObject> CreateLike() const override;
  using TLevel_RootObject::CreateLike;

  // The polygon's DoRender, then Render(GL_TRIANGLE_FAN, Textured, -1, -1).
  void DoRender(double DeltaTime, double TotalTime) override;
  // DoRender without the Render when Seen is given and DrawMissesView(*Seen).
  void DoRenderSeen(double DeltaTime, double TotalTime, const TFrustum* Seen);

  // Planes collide through the surface tests and their owners: the shape is switched off.
  void UpdateCollision() override;
  // BoundingCorners := the four corners (no event, no rotation).
  void UpdateBoundingBox() override;
  // The segment test against the stored plane (Normal, HesseDeterminate).
  bool SegmentHitsPolygon(const TVec3d& From, const TVec3d& To,
                          TVec3d* Crossing = nullptr) const override;

  TVec3d GetCorner1() const { return Vertices[0]; }
  TVec3d GetCorner2() const { return Vertices[1]; }
  TVec3d GetCorner3() const { return Vertices[2]; }
  TVec3d GetCorner4() const { return Vertices[3]; }
  void SetCorner1(const TVec3d& V) { Vertices[0] = V; }
  void SetCorner2(const TVec3d& V) { Vertices[1] = V; }
  void SetCorner3(const TVec3d& V) { Vertices[2] = V; }
  void SetCorner4(const TVec3d& V) { Vertices[3] = V; }

  TVec3f GetTexture1Coord1() const { return TexCoords1[0]; }
  TVec3f GetTexture1Coord2() const { return TexCoords1[1]; }
  TVec3f GetTexture1Coord3() const { return TexCoords1[2]; }
  TVec3f GetTexture1Coord4() const { return TexCoords1[3]; }
  void SetTexture1Coord1(const TVec3f& V) { TexCoords1[0] = V; }
  void SetTexture1Coord2(const TVec3f& V) { TexCoords1[1] = V; }
  void SetTexture1Coord3(const TVec3f& V) { TexCoords1[2] = V; }
  void SetTexture1Coord4(const TVec3f& V) { TexCoords1[3] = V; }

  TVec3f GetTexture2Coord1() const { return TexCoords2[0]; }
  TVec3f GetTexture2Coord2() const { return TexCoords2[1]; }
  TVec3f GetTexture2Coord3() const { return TexCoords2[2]; }
  TVec3f GetTexture2Coord4() const { return TexCoords2[3]; }
  void SetTexture2Coord1(const TVec3f& V) { TexCoords2[0] = V; }
  void SetTexture2Coord2(const TVec3f& V) { TexCoords2[1] = V; }
  void SetTexture2Coord3(const TVec3f& V) { TexCoords2[2] = V; }
  void SetTexture2Coord4(const TVec3f& V) { TexCoords2[3] = V; }

  TVec3f GetLightmapCoord1() const { return LightmapCoords[0]; }
  TVec3f GetLightmapCoord2() const { return LightmapCoords[1]; }
  TVec3f GetLightmapCoord3() const { return LightmapCoords[2]; }
  TVec3f GetLightmapCoord4() const { return LightmapCoords[3]; }
  void SetLightmapCoord1(const TVec3f& V) { LightmapCoords[0] = V; }
  void SetLightmapCoord2(const TVec3f& V) { LightmapCoords[1] = V; }
  void SetLightmapCoord3(const TVec3f& V) { LightmapCoords[2] = V; }
  void SetLightmapCoord4(const TVec3f& V) { LightmapCoords[3] = V; }

  TVec3f GetTexture3Coord1() const { return TexCoords3[0]; }
  TVec3f GetTexture3Coord2() const { return TexCoords3[1]; }
  TVec3f GetTexture3Coord3() const { return TexCoords3[2]; }
  TVec3f GetTexture3Coord4() const { return TexCoords3[3]; }
  void SetTexture3Coord1(const TVec3f& V) { TexCoords3[0] = V; }
  void SetTexture3Coord2(const TVec3f& V) { TexCoords3[1] = V; }
  void SetTexture3Coord3(const TVec3f& V) { TexCoords3[2] = V; }
  void SetTexture3Coord4(const TVec3f& V) { TexCoords3[3] = V; }

  // (corner 2 - corner 1) x (corner 4 - corner 1), normalized when asked (a collapsed plane
  // gives the zero vector either way). It points as Normal does for a flat, convex plane.
  TVec3d GetPlaneNormal(bool Normalize) const;
  // Whether Polygon's segment test hits the diagonal corner 1 - corner 3 of Plane, or else the
  // diagonal corner 2 - corner 4.
  static bool IntersectPlaneDiagonals(const TLevel_Plane& Plane, const TLevel_Polygon& Polygon);

  bool Textured = true;  // false draws the outline; not stored, not copied

 protected:
  void CompleteArrays() override;
};

}  // namespace qorvex
