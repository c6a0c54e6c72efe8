/*
 * Keeps a grass child in step with a rectangular field and starts blade growth for a whole level.
 * Both size setters end in ApplyPosition, which fetches the child through GetGras and writes the
 * field's place and extent into it. Reading and writing share one field visitor and bypass the
 * setters. GenerateGrass walks the room trees and hands each grass object's ground path to its
 * child, so the paths have to be read before it runs.
 */
#include "level/gras_object.h"

#include <epoxy/gl.h>

#include <string_view>
#include <vector>

#include "level/composite_object.h"
#include "level/record_fields.h"

namespace qorvex {

namespace {

constexpr std::string_view kGroundPathSeparator = "->";

// The gras object's stored fields after its version, in record order.
template <class GrasObject, class Visitor>
void VisitGrasObjectFields(GrasObject& Self, Visitor& Field) {
  // One visitor serves both ReadData and WriteData, so the order of these calls is the stored
  // layout. Adding, removing or moving a field makes existing records unreadable unless the
  // version changes with it.
  Field(Self.HalfWidth);
  Field(Self.HalfDepth);
  Field(Self.GroundPath);
}

}  // namespace

TLevel_GrasObject::TLevel_GrasObject() {
  TypeID = 1006;
  // The child has to exist before the setters run: they reach GetGras through ApplyPosition, and
  // with no child present it would add one of its own.
  TLevel_Gras* Gras = TLevel_RootObject::Create<TLevel_Gras>(*this);
  Gras->Name = "GrasRender";
  Gras->Color = {1, 1, 1, 1};
  SetHalfWidth(1.0);
  SetHalfDepth(1.0);
}

std::unique_ptr<TLevel_RootObject> TLevel_GrasObject::CreateLike() const {
  return std::make_unique<TLevel_GrasObject>();
}

void TLevel_GrasObject::Assign(const TLevel_RootObject* Source, bool WithParent) {
  TLevel_Object::Assign(Source, WithParent);
  const auto* Object = dynamic_cast<const TLevel_GrasObject*>(Source);
  if (Object == nullptr) return;
  // The setters, unlike plain field copies, also pass the new extent on to this object's grass
  // child.
  SetHalfWidth(Object->HalfWidth);
  SetHalfDepth(Object->HalfDepth);
}

void TLevel_GrasObject::ReadData(TLevelRecordReader& Reader) {
  TLevel_Object::ReadData(Reader);
  if (Reader.Failed()) return;
  if (!Reader.ReadVersion(kRecordVersion)) return;
  TRecordFieldReader Field(Reader);
  VisitGrasObjectFields(*this, Field);
  // A ground path the record did not hold is empty, not the one before.
  if (Reader.Failed()) GroundPath.clear();
}

void TLevel_GrasObject::WriteData(TStreamWriter& Writer) const {
  TLevel_Object::WriteData(Writer);
  Writer.WriteInt16(kRecordVersion);
  TRecordFieldWriter Field(Writer);
  VisitGrasObjectFields(*this, Field);
}

void TLevel_GrasObject::UpdateCollision() {
  Collision->Active = false;
  Collision->TestChildren = false;
}

void TLevel_GrasObject::DoRender(double DeltaTime, double TotalTime) {
  TLevel_Object::DoRender(DeltaTime, TotalTime);
  if (BoundsVisible == 0) return;
  const TVec3d& P = Position;
  glColor4d(0, 1, 0, 1);
  glDisable(GL_TEXTURE_2D);
  glDisable(GL_BLEND);
  // Without culling the flat quad shows from below as well as from above.
  glDisable(GL_CULL_FACE);
  glBegin(GL_QUADS);
  glVertex3d(P.x - HalfWidth, P.y, P.z - HalfDepth);
  glVertex3d(P.x - HalfWidth, P.y, P.z + HalfDepth);
  glVertex3d(P.x + HalfWidth, P.y, P.z + HalfDepth);
  glVertex3d(P.x + HalfWidth, P.y, P.z - HalfDepth);
  glEnd();
}

void TLevel_GrasObject::UpdateTextures(int Code) {
  for (int Index = 0; Index < Children.Count(); ++Index) {
    if (auto* Surface = dynamic_cast<TLevel_SimpleObject*>(Children.ItemI(Index))) {
      BindSurfacePools(*Surface, *this, Code);
    }
  }
}

void TLevel_GrasObject::ApplyPosition() {
  TLevel_Object::ApplyPosition();
  TLevel_Gras* Gras = GetGras();
  if (Gras == nullptr) return;
  Gras->Origin = Position;
  // The bounds are relative to Origin: a field at x 10 with HalfWidth 2 gets -2 and 2, and so
  // covers x 8 to 12. No blades are grown here.
  Gras->MinX = static_cast<float>(-HalfWidth);
  Gras->MaxX = static_cast<float>(HalfWidth);
  Gras->MinZ = static_cast<float>(-HalfDepth);
  Gras->MaxZ = static_cast<float>(HalfDepth);
}

bool TLevel_GrasObject::IsInFrustum(const TFrustum* Frustum) const {
  if (Frustum == nullptr) return true;
  // The box has no height, so how tall the blades are plays no part in the test.
  return Frustum->IsBoxVisible(Position, static_cast<float>(HalfWidth), 0,
                               static_cast<float>(HalfDepth));
}

bool TLevel_GrasObject::VectorCollide(const TVec3d& /*From*/, const TVec3d& /*To*/) {
  return false;
}

// This getter can change the tree, because an object without children gains one. Callers must
// still check for null, since child 0 may be of another class.
TLevel_Gras* TLevel_GrasObject::GetGras() {
  if (Children.Count() == 0) TLevel_RootObject::Create<TLevel_Gras>(*this)->Name = "GrasRender";
  return dynamic_cast<TLevel_Gras*>(Children.ItemI(0));
}

void TLevel_GrasObject::SetHalfDepth(double Value) {
  HalfDepth = Value;
  ApplyPosition();
}

void TLevel_GrasObject::SetHalfWidth(double Value) {
  HalfWidth = Value;
  ApplyPosition();
}

void TLevel_GrasObject::SetGrasColor(const TVec4d& Color) {
  if (TLevel_Gras* Gras = GetGras()) Gras->Color = Color;
}

void GenerateGrass(TRoomRoots Rooms) {
  // Depth first without recursion. Only GetGras changes a tree here, and only below a grass
  // object, so the pending nodes stay valid.
  std::vector<TLevel_RootObject*> Pending;
  for (TLevel_RootObject* Root : Rooms) {
    if (Root != nullptr) Pending.push_back(Root);
    // The stack is emptied before the next root is pushed, which keeps the rooms in order.
    while (!Pending.empty()) {
      TLevel_RootObject* Node = Pending.back();
      Pending.pop_back();
      if (auto* Object = dynamic_cast<TLevel_GrasObject*>(Node)) {
        if (TLevel_Gras* Gras = Object->GetGras()) {
          Gras->Generate(Rooms, Object->GroundPath, kGroundPathSeparator);
        }
        continue;
      }
      // Pushed last to first, so that child 0 is popped first: children A, B, C go on as C, B, A
      // and are visited as A, B, C.
      for (int Index = Node->Children.Count(); Index-- > 0;) {
        Pending.push_back(Node->Children.ItemI(Index));
      }
    }
  }
}

}  // namespace qorvex
