#include "engine/engine_actor.h"

#include <array>
#include <cmath>
#include <optional>

#include "level/bounds_cube.h"
#include "level/plane.h"

namespace qorvex {

namespace {

// Polygons farther than this from the cube's centre are never tested further.
constexpr double kMaxPlaneDistance = 1.2;

// The cube's half height for a body of full height Height, and how far its centre lies below
// the eye point (0.05 below the top of the head, 0.2 less tall at either end).
double HalfHeight(double Height) { return Height / 2 - 0.2; }
double CentreBelowEye(double Height) { return Height / 2 - 0.25; }

// Where the segment A-B meets the plane of Plane; none when it misses the plane or lies in it
// (the distances of both ends are equal: the division below would be by zero).
std::optional<TVec3d> PlaneCrossing(const TLevel_Polygon& Plane, const TVec3d& A,
                                    const TVec3d& B) {
  if (!Plane.SegmentCrossesPlane(A, B)) return std::nullopt;
  const double DistanceA = Plane.DistanceFromPlane(A);
  const double DistanceB = Plane.DistanceFromPlane(B);
  if (DistanceA == DistanceB) return std::nullopt;
  return Vec3dAdd(A, Vec3dScale(Vec3dSub(B, A), DistanceA / (DistanceA - DistanceB)));
}

bool DiagonalHitsDisc(const TLevel_Polygon& Disc, const TVec3d& A, const TVec3d& B,
                      const TVec3d& DiscCentre, double DiscRadius) {
  const std::optional<TVec3d> Crossing = PlaneCrossing(Disc, A, B);
  return Crossing && Vec3dDistance(*Crossing, DiscCentre) < DiscRadius;
}

}  // namespace

TEngine_Actor::TEngine_Actor()
    : BoundsCube(std::make_unique<TLevel_BoundsCube>()),
      CollisionBox(std::make_unique<TQorvex_Collision_OOB>()) {
  BoundsCube->GetTop()->DoCollision = false;
  BoundsCube->GetBottom()->DoCollision = false;
  CollisionBox->Active = true;
}

TEngine_Actor::~TEngine_Actor() = default;

void TEngine_Actor::CalculateBoundsCube() {
  BoundsCube->Position = Vec3dSub(Position, {0, CentreBelowEye(Height), 0});
  // Rebuilds the faces about the new centre with their planes.
  BoundsCube->SetYRot(0);
  // The box-box test reads Centre, the box-disc test the corners posed about Position.
  CollisionBox->Position = BoundsCube->Position;
  CollisionBox->SetCenter(BoundsCube->Position);
  CollisionBox->UpdateCorners();
}

void TEngine_Actor::SetBoundsCubeSize() {
  BoundsCube->SetWidth(Width);
  BoundsCube->SetHeight(HalfHeight(Height));
  BoundsCube->SetDepth(Depth);
  CollisionBox->SetPose(Position, Width, HalfHeight(Height), Depth, 0, 0, 0);
}

void TEngine_Actor::SetWidth(double Value) {
  Width = Value;
  SetBoundsCubeSize();
}

void TEngine_Actor::SetHeight(double Value) {
  Height = Value;
  SetBoundsCubeSize();
}

void TEngine_Actor::SetDepth(double Value) {
  Depth = Value;
  SetBoundsCubeSize();
}

void TEngine_Actor::Translate(double X, double Y, double Z) {
  Position = Vec3dAdd(Position, {X, Y, Z});
}

void TEngine_Actor::Rotate(double X, double Y, double Z) {
  ViewDirection = Vec3dAdd(ViewDirection, {X, Y, Z});
}

void TEngine_Actor::SetSkinName(const std::string& Name) { SkinName = Name; }

bool TEngine_Actor::CollideShape(const TQorvex_Collision_Base& Shape) const {
  return CollisionBox->Collide(Shape);
}

bool TEngine_Actor::CollidePolygon(const TLevel_Polygon& Object, bool IsDisc,
                                   const TVec3d& DiscCentre, double DiscRadius) const {
  // Step 1: near enough to the polygon's plane.
  if (!(std::fabs(Object.DistanceFromPlane(BoundsCube->Position)) <= kMaxPlaneDistance))
    return false;

  // Step 2: a side face's first diagonal reaches the plane.
  const std::array<const TLevel_Plane*, 4> Sides = {BoundsCube->GetFront(), BoundsCube->GetBack(),
                                                    BoundsCube->GetLeft(), BoundsCube->GetRight()};
  bool Reached = false;
  for (const TLevel_Plane* Face : Sides)
    if (Face != nullptr && Object.SegmentCrossesPlane(Face->GetCorner1(), Face->GetCorner3())) {
      Reached = true;
      break;
    }
  if (!Reached) return false;

  // Step 3: the diagonals of every colliding face against the disc or the plane's area.
  const auto* Plane = dynamic_cast<const TLevel_Plane*>(&Object);
  if (!IsDisc && Plane == nullptr) return false;
  const std::array<const TLevel_Plane*, 6> Faces = {
      BoundsCube->GetBack(), BoundsCube->GetRight(), BoundsCube->GetFront(),
      BoundsCube->GetLeft(), BoundsCube->GetTop(),   BoundsCube->GetBottom()};
  for (const TLevel_Plane* Face : Faces) {
    if (Face == nullptr || !Face->DoCollision) continue;
    if (IsDisc) {
      if (DiagonalHitsDisc(Object, Face->GetCorner1(), Face->GetCorner3(), DiscCentre,
                           DiscRadius) ||
          DiagonalHitsDisc(Object, Face->GetCorner2(), Face->GetCorner4(), DiscCentre,
                           DiscRadius))
        return true;
    } else if (Plane->SegmentHitsPolygon(Face->GetCorner3(), Face->GetCorner1()) ||
               Plane->SegmentHitsPolygon(Face->GetCorner4(), Face->GetCorner2())) {
      return true;
    }
  }
  // Step 4.
  return false;
}

}  // namespace qorvex
