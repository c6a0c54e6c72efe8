/*
 * Keeps a four-cornered polygon's arrays long enough to index by corner. The constructor and
 * CompleteArrays give each per-vertex array at least four entries, and the bounding box, the
 * normal and the diagonal test then read corners without a size check. The segment test combines
 * all vertices with the stored plane.
 */
#include "level/plane.h"

namespace qorvex {

namespace {

constexpr size_t kCorners = 4;
constexpr TVec3f kCornerCoords[kCorners] = {{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}};
constexpr TVec4f kWhite{1, 1, 1, 1};

template <class T>
void PadToCorners(std::vector<T>& Array, const T& Filler) {
  if (Array.size() < kCorners) Array.resize(kCorners, Filler);
}

}  // namespace

TLevel_Plane::TLevel_Plane() {
  TypeID = 4;
  Vertices.assign(kCorners, TVec3d{});
  Normals.assign(kCorners, TVec3f{});
  Colors.assign(kCorners, kWhite);
  for (auto* Set : {&TexCoords1, &TexCoords2, &LightmapCoords, &TexCoords3}) {
    Set->assign(std::begin(kCornerCoords), std::end(kCornerCoords));
  }
}

std::unique_ptr<TLevel_RootObject> TLevel_Plane::CreateLike() const {
  return std::make_unique<TLevel_Plane>();
}

void TLevel_Plane::CompleteArrays() {
  // Three vertices A, B, C become A, B, C, C, so the fan's second triangle A, C, C has no area.
  PadToCorners(Vertices, Vertices.empty() ? TVec3d{} : Vertices.back());
  for (auto* Set : {&Normals, &TexCoords1, &TexCoords2, &LightmapCoords, &TexCoords3}) {
    PadToCorners(*Set, TVec3f{});
  }
  PadToCorners(Colors, kWhite);
}

void TLevel_Plane::UpdateCollision() {
  Collision->Active = false;
  Collision->TestChildren = false;
}

void TLevel_Plane::UpdateBoundingBox() {
  for (size_t Corner = 0; Corner < kCorners; ++Corner) BoundingCorners[Corner] = Vertices[Corner];
}

bool TLevel_Plane::SegmentHitsPolygon(const TVec3d& From, const TVec3d& To,
                                      TVec3d* Crossing) const {
  return SegmentIntersectsPolygonPlane(Vertices, {From, To},
                                       Vec3dToVec4d(Normal, HesseDeterminate),
                                       static_cast<int32_t>(Vertices.size()), Crossing);
}

TVec3d TLevel_Plane::GetPlaneNormal(bool Normalize) const {
  // Corner 3 plays no part. Corners at the constructor's default coordinates would give (0, 1, 0)
  // x (1, 0, 0) = (0, 0, -1).
  const TVec3d N = Vec3dCross(Vec3dSub(Vertices[1], Vertices[0]), Vec3dSub(Vertices[3], Vertices[0]));
  return Normalize ? Vec3dNormalize(N) : N;
}

bool TLevel_Plane::IntersectPlaneDiagonals(const TLevel_Plane& Plane,
                                           const TLevel_Polygon& Polygon) {
  // Only Plane's diagonals are probed, so swapping the two arguments can change the answer.
  return Polygon.SegmentHitsPolygon(Plane.GetCorner1(), Plane.GetCorner3()) ||
         Polygon.SegmentHitsPolygon(Plane.GetCorner2(), Plane.GetCorner4());
}

}  // namespace qorvex
