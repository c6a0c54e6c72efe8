/*
 * Derives the corners of one plane child from a position, two half sizes and three angles. The
 * setters, and through them Assign and AddRotation, end in ApplyPosition, which starts again from
 * the stored values instead of turning the present corners, so rounding errors do not build up.
 * UpdateCollision builds its box from the same fields, while VectorCollide tests the plane's
 * actual vertices.
 */
#include "level/sheet.h"

#include "core/collision_shapes.h"
#include "core/vector_math.h"
#include "level/composite_object.h"
#include "level/plane.h"
#include "level/record_fields.h"
#include "level/split_plane.h"

namespace qorvex {

namespace {

// The sheet's stored fields after its version, in record order.
template <class Sheet, class Visitor>
void VisitSheetFields(Sheet& Self, Visitor& Field) {
  // Sheet is a template parameter so that reading a mutable sheet and writing a const one share
  // this order. Changing it changes the stored format.
  for (auto* Value : {&Self.XRot, &Self.YRot, &Self.ZRot, &Self.Width, &Self.Height}) Field(*Value);
}

}  // namespace

TLevel_Sheet::TLevel_Sheet() {
  TypeID = 1002;
  // Created first, so it becomes child 0, where GetPlane looks for it.
  auto* Plane = TLevel_RootObject::Create<TLevel_SplitPlane>(*this);
  Plane->Name = "Plane";
  Plane->Color = {1, 1, 1, 1};
  Plane->Textured = true;
}

std::unique_ptr<TLevel_RootObject> TLevel_Sheet::CreateLike() const {
  return std::make_unique<TLevel_Sheet>();
}

void TLevel_Sheet::Assign(const TLevel_RootObject* Source, bool WithParent) {
  TLevel_Object::Assign(Source, WithParent);
  const auto* Sheet = dynamic_cast<const TLevel_Sheet*>(Source);
  if (Sheet == nullptr) return;
  // Each setter rebuilds at once, so the first four rebuilds mix old and new values. Only the one
  // after the height sees all five.
  SetSheetXRot(Sheet->XRot);
  SetSheetYRot(Sheet->YRot);
  SetSheetZRot(Sheet->ZRot);
  SetSheetWidth(Sheet->Width);
  SetSheetHeight(Sheet->Height);
}

void TLevel_Sheet::ReadData(TLevelRecordReader& Reader) {
  TLevel_Object::ReadData(Reader);
  if (Reader.Failed()) return;
  if (!Reader.ReadVersion(kRecordVersion)) return;
  TRecordFieldReader Field(Reader);
  VisitSheetFields(*this, Field);
}

void TLevel_Sheet::WriteData(TStreamWriter& Writer) const {
  TLevel_Object::WriteData(Writer);
  Writer.WriteInt32(kRecordVersion);
  TRecordFieldWriter Field(Writer);
  VisitSheetFields(*this, Field);
}

void TLevel_Sheet::UpdateCollision() {
  // GetPlane may add a plane here when the sheet has no child.
  const TLevel_Plane* Plane = GetPlane();
  if (Plane != nullptr && Plane->DoCollision) {
    auto Box = std::make_unique<TQorvex_Collision_OOB>();
    Box->SetPoseVec({Width, Height, 0}, {XRot, YRot, ZRot}, Position);
    Box->UpdateCorners();
    Box->Active = true;
    Collision = std::move(Box);
  } else {
    // The previous shape object stays in place and is merely switched off.
    Collision->Active = false;
  }
  // Set after the branch because Collision may point to a new box by now.
  Collision->TestChildren = false;
}

void TLevel_Sheet::UpdateTextures(int Code) {
  for (int Index = 0; Index < Children.Count(); ++Index) {
    // Children that are not surfaces are skipped.
    if (auto* Surface = dynamic_cast<TLevel_SimpleObject*>(Children.ItemI(Index))) {
      BindSurfacePools(*Surface, *this, Code);
    }
  }
}

void TLevel_Sheet::ApplyPosition() {
  TLevel_Plane* Plane = GetPlane();
  if (Plane == nullptr) return;
  const TVec3d& P = Position;
  // Width and Height reach out from the centre: position (10, 5, 0) with width 2 and height 1
  // gives (8, 6), (8, 4), (12, 4), (12, 6), a rectangle 4 by 2.
  const TVec3d Corners[4] = {{P.x - Width, P.y + Height, P.z},
                             {P.x - Width, P.y - Height, P.z},
                             {P.x + Width, P.y - Height, P.z},
                             {P.x + Width, P.y + Height, P.z}};
  for (size_t Corner = 0; Corner < 4; ++Corner) {
    Plane->Vertices[Corner] = RotateXYZ(Corners[Corner], P, XRot, YRot, ZRot);
  }
  SetSurfaceRotation(*Plane, XRot, YRot, ZRot, P);
  // Must follow the corner loop, since the pieces are rebuilt from the new corners.
  if (auto* Split = dynamic_cast<TLevel_SplitPlane*>(Plane)) Split->Rebuild();
  UpdateFacePlanes();
}

bool TLevel_Sheet::VectorCollide(const TVec3d& From, const TVec3d& To) {
  const TLevel_Plane* Plane = GetPlane();
  // Independent of DoCollision and of the collision box, so a plane that does not collide can
  // still be hit here.
  return Plane != nullptr && SegmentIntersectsPolygon(Plane->Vertices, {From, To},
                                                          static_cast<int32_t>(Plane->Vertices.size()));
}

void TLevel_Sheet::AddRotation(double AngleX, double AngleY, double AngleZ) {
  // Angles add up without wrapping: 350 plus 20 is stored as 370. Going through the virtual
  // setters lets a derived class see each change.
  SetSheetXRot(XRot + AngleX);
  SetSheetYRot(YRot + AngleY);
  SetSheetZRot(ZRot + AngleZ);
}

TLevel_Plane* TLevel_Sheet::GetPlane() {
  // The new plane has no corners from this sheet until ApplyPosition runs; when ApplyPosition
  // itself made the call, it fills them next.
  if (Children.Count() == 0) TLevel_RootObject::Create<TLevel_Plane>(*this)->Name = "Plane";
  return dynamic_cast<TLevel_Plane*>(Children.ItemI(0));
}

void TLevel_Sheet::SetSheetHeight(double Value) {
  Height = Value;
  ApplyPosition();
}

void TLevel_Sheet::SetSheetWidth(double Value) {
  Width = Value;
  ApplyPosition();
}

void TLevel_Sheet::SetSheetXRot(double Value) {
  XRot = Value;
  ApplyPosition();
}

void TLevel_Sheet::SetSheetYRot(double Value) {
  YRot = Value;
  ApplyPosition();
}

void TLevel_Sheet::SetSheetZRot(double Value) {
  ZRot = Value;
  ApplyPosition();
}

void TLevel_Sheet::SetSheetColor(const TVec4d& Color) {
  // Colour does not affect the geometry, so no rebuild follows.
  if (TLevel_Plane* Plane = GetPlane()) Plane->Color = Color;
}

}  // namespace qorvex
