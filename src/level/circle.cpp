/*
 * Builds a flat disc, or a slice of one, as a single child polygon with a centre vertex followed
 * by rim vertices, and supplies its collision disc, bounding corners and map record. The fields
 * are the master copy: the setters store a value and call ApplyPosition, which regenerates the
 * polygon from them. Reading a record fills the fields directly, so the geometry follows with the
 * next ApplyPosition.
 */
#include "level/circle.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "core/collision_shapes.h"
#include "level/composite_object.h"
#include "level/polygon.h"
#include "level/record_fields.h"

namespace qorvex {

namespace {

// At least one, because ApplyPosition divides by the count; the upper bound limits how many
// vertices a map record can ask for.
int32_t ClampedSegments(int32_t Value) { return std::clamp(Value, int32_t{1}, kMaxSegmentCount); }

TVec3f ScaledCoord(double U, double V, const TVec3d& Scale) {
  return {static_cast<float>(U * Scale.x), static_cast<float>(V * Scale.y),
          static_cast<float>(Scale.z)};
}

// The circle's stored fields after its version, in record order.
template <class Circle, class Visitor>
void VisitCircleFields(Circle& Self, Visitor& Field) {
  // Reader and writer both walk this list, so adding or moving a field changes the stored layout
  // on both sides at once.
  Field(Self.Radius);
  Field(Self.Segments);
  for (auto* Value : {&Self.Angle, &Self.XRot, &Self.YRot, &Self.ZRot}) Field(*Value);
  for (auto* Scale : {&Self.Texture1Scale, &Self.Texture2Scale, &Self.LightmapScale}) Field(*Scale);
}

}  // namespace

TLevel_Circle::TLevel_Circle() {
  TypeID = 1004;
  GetPolygon();
  ApplyPosition();
}

std::unique_ptr<TLevel_RootObject> TLevel_Circle::CreateLike() const {
  return std::make_unique<TLevel_Circle>();
}

void TLevel_Circle::Assign(const TLevel_RootObject* Source, bool WithParent) {
  TLevel_Object::Assign(Source, WithParent);
  const auto* Circle = dynamic_cast<const TLevel_Circle*>(Source);
  // A source of another type contributes only what the base class copies.
  if (Circle == nullptr) return;
  SetRadius(Circle->Radius);
  SetSegments(Circle->Segments);
  SetAngle(Circle->Angle);
  SetXRot(Circle->XRot);
  SetYRot(Circle->YRot);
  SetZRot(Circle->ZRot);
}

void TLevel_Circle::ReadData(TLevelRecordReader& Reader) {
  TLevel_Object::ReadData(Reader);
  if (Reader.Failed()) return;
  if (!Reader.ReadVersion(kRecordVersion)) return;
  // A segment count read from the record is clamped; one the record did not reach is kept.
  const bool SegmentsStored = Reader.Data().BytesLeft() >= int64_t{sizeof(Radius) + sizeof(Segments)};
  TRecordFieldReader Field(Reader);
  VisitCircleFields(*this, Field);
  // The reader writes straight into the member, past the clamp in SetSegments.
  if (SegmentsStored) Segments = ClampedSegments(Segments);
}

void TLevel_Circle::WriteData(TStreamWriter& Writer) const {
  TLevel_Object::WriteData(Writer);
  Writer.WriteInt32(kRecordVersion);
  TRecordFieldWriter Field(Writer);
  VisitCircleFields(*this, Field);
}

void TLevel_Circle::UpdateCollision() {
  auto Disc = std::make_unique<TQorvex_Collision_Circle>();
  Disc->SetPoseVec({Radius, 0, 0}, {XRot, YRot, ZRot}, Position);
  const TLevel_Polygon* Polygon = GetPolygon();
  if (Polygon != nullptr) {
    // The plane is copied, not shared, so this has to run again after the polygon's plane changes.
    Disc->DiscNormal = Polygon->Normal;
    Disc->DiscOffset = Polygon->HesseDeterminate;
  }
  // Without a polygon there is no plane to test against, so the disc stays inactive.
  Disc->Active = Polygon != nullptr && Polygon->DoCollision;
  Disc->TestChildren = false;
  Collision = std::move(Disc);
}

void TLevel_Circle::UpdateTextures(int Code) {
  for (int Index = 0; Index < Children.Count(); ++Index) {
    TLevel_RootObject* Child = Children.ItemI(Index);
    if (auto* Surface = dynamic_cast<TLevel_SimpleObject*>(Child)) {
      // Direct surfaces are bound with this circle as the owner; other level objects get the code
      // and update themselves.
      BindSurfacePools(*Surface, *this, Code);
    } else if (auto* Object = dynamic_cast<TLevel_Object*>(Child)) {
      Object->UpdateTextures(Code);
    }
  }
}

void TLevel_Circle::ApplyPosition() {
  TLevel_Polygon* Polygon = GetPolygon();
  if (Polygon == nullptr) return;
  // The centre plus one rim point more than there are segments: 8 segments need 10 vertices. At
  // 360 degrees the last rim point falls on the first and closes the disc; a smaller angle leaves
  // an open slice.
  const auto Count = static_cast<size_t>(Segments) + 2;
  Polygon->Vertices.resize(Count);
  Polygon->Normals.resize(Count);
  Polygon->TexCoords1.resize(Count);
  Polygon->TexCoords2.resize(Count);
  Polygon->LightmapCoords.resize(Count);
  Polygon->TexCoords3.resize(Count);
  // Assigned rather than resized, so each rebuild resets the colours to white.
  Polygon->Colors.assign(Count, TVec4f{1, 1, 1, 1});
  const TVec3d& P = Position;
  Polygon->Vertices[0] = P;
  Polygon->TexCoords1[0] = ScaledCoord(0.5, 0.5, Texture1Scale);
  Polygon->TexCoords2[0] = ScaledCoord(0.5, 0.5, Texture2Scale);
  Polygon->LightmapCoords[0] = ScaledCoord(0.5, 0.5, LightmapScale);
  for (int32_t Step = 0; Step <= Segments; ++Step) {
    // Degrees to radians. With Angle 360 and 8 segments, step 2 is 90 degrees: C is 0 and S is 1,
    // so the point lies Radius along +Z with U 0.5 and V 1. Step 0 starts at -X, because the
    // cosine is negated.
    const double A = Angle / Segments * Step * std::numbers::pi / 180;
    const double C = -std::cos(A);
    const double S = std::sin(A);
    const auto Index = static_cast<size_t>(Step) + 1;
    // The turn is about the centre, which is why vertex 0 needs none.
    Polygon->Vertices[Index] =
        RotateXYZ({P.x + Radius * C, P.y, P.z + Radius * S}, P, XRot, YRot, ZRot);
    // Maps -1..1 to 0..1, so the rim touches the edges of the unscaled texture square.
    const double U = 0.5 * C + 0.5;
    const double V = 0.5 * S + 0.5;
    Polygon->TexCoords1[Index] = ScaledCoord(U, V, Texture1Scale);
    Polygon->TexCoords2[Index] = ScaledCoord(U, V, Texture2Scale);
    Polygon->LightmapCoords[Index] = ScaledCoord(U, V, LightmapScale);
  }
  SetSurfaceRotation(*Polygon, XRot, YRot, ZRot, P);
  // Comes last, as the planes depend on the new vertices.
  UpdateFacePlanes();
}

bool TLevel_Circle::VectorCollide(const TVec3d& From, const TVec3d& To) {
  for (int Index = 0; Index < Children.Count(); ++Index) {
    const auto* Polygon = dynamic_cast<const TLevel_Polygon*>(Children.ItemI(Index));
    if (Polygon != nullptr && Polygon->SegmentHitsPolygon(From, To)) return true;
  }
  return false;
}

// Angles are added per axis, not composed as rotations, and the polygon is rebuilt after each of
// the three.
void TLevel_Circle::AddRotation(double AngleX, double AngleY, double AngleZ) {
  SetXRot(XRot + AngleX);
  SetYRot(YRot + AngleY);
  SetZRot(ZRot + AngleZ);
}

TLevel_Polygon* TLevel_Circle::GetPolygon() {
  // Recreates the polygon if the child list was emptied, so callers get null only when the first
  // child is of another type.
  if (Children.Count() == 0) TLevel_RootObject::Create<TLevel_Polygon>(*this)->Name = "Circle_Polygon";
  auto* Polygon = dynamic_cast<TLevel_Polygon*>(Children.ItemI(0));
  // Set on each fetch, so a first child that was not created here gets the handlers too.
  if (Polygon != nullptr) InstallHandlers(*Polygon);
  return Polygon;
}

void TLevel_Circle::InstallHandlers(TLevel_Polygon& Polygon) {
  Polygon.OnUpdateBoundingBox = &CircleBoundsHandler;
  Polygon.OnRender = &CircleRenderHandler;
}

void TLevel_Circle::CircleBoundsHandler(TLevel_Polygon& Sender, bool& Continue) {
  const auto* Circle = dynamic_cast<const TLevel_Circle*>(Sender.Parent());
  if (Circle == nullptr) return;
  // Cleared only once the parent proves to be a circle; otherwise the flag and the corners stay as
  // they came.
  Continue = false;
  const TVec3d& P = Circle->Position;
  const double R = Circle->Radius;
  // The square around the full circle, even when Angle covers only a slice. Turned like the
  // vertices, it stays in the disc's plane.
  const TVec3d Offsets[4] = {{-R, 0, -R}, {-R, 0, R}, {R, 0, R}, {R, 0, -R}};
  for (size_t Corner = 0; Corner < 4; ++Corner) {
    Sender.BoundingCorners[Corner] =
        RotateXYZ(Vec3dAdd(P, Offsets[Corner]), P, Circle->XRot, Circle->YRot, Circle->ZRot);
  }
}

void TLevel_Circle::SetRadius(double Value) {
  Radius = Value;
  ApplyPosition();
}

void TLevel_Circle::SetSegments(int32_t Value) {
  Segments = ClampedSegments(Value);
  ApplyPosition();
}

void TLevel_Circle::SetAngle(double Value) {
  Angle = Value;
  ApplyPosition();
}

void TLevel_Circle::SetXRot(double Value) {
  XRot = Value;
  ApplyPosition();
}

void TLevel_Circle::SetYRot(double Value) {
  YRot = Value;
  ApplyPosition();
}

void TLevel_Circle::SetZRot(double Value) {
  ZRot = Value;
  ApplyPosition();
}

void TLevel_Circle::SetLightmapScale(const TVec3d& Value) {
  // The scales are multiplied into the stored coordinates, so a new one takes effect only through
  // a rebuild.
  LightmapScale = Value;
  ApplyPosition();
}

void TLevel_Circle::SetTexture1Scale(const TVec3d& Value) {
  Texture1Scale = Value;
  ApplyPosition();
}

void TLevel_Circle::SetTexture2Scale(const TVec3d& Value) {
  Texture2Scale = Value;
  ApplyPosition();
}

}  // namespace qorvex
