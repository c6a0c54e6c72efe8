/*
 * Keeps a marker's stored fields and its editor icon in step, and draws the icon. Setting the pool
 * or the name pushes both to the icon cube's faces at once, while the position reaches the cube
 * only during drawing, so moving a marker leaves the cube alone until then. Neither pool nor name
 * is written to the record, so a loaded marker draws no icon until a pool is set.
 */
#include "level/position_marker.h"

#include <epoxy/gl.h>

#include "core/engine_options.h"
#include "level/composite_object.h"
#include "level/record_fields.h"
#include "level/simple_object.h"

namespace qorvex {

namespace {

constexpr double kIconHalfExtent = 0.1;
constexpr double kDirectionLineLength = 0.5;

}  // namespace

TLevel_PositionMarker::TLevel_PositionMarker() : IconCube(std::make_unique<TLevel_Cube>()) {
  TypeID = 5000;
  IconCube->BeginUpdate();
  IconCube->SetWidth(kIconHalfExtent);
  IconCube->SetHeight(kIconHalfExtent);
  IconCube->SetDepth(kIconHalfExtent);
  IconCube->SetWireframeFaces(false);
  IconCube->SetFacesOutward(true);
  IconCube->EndUpdate();
}

TLevel_PositionMarker::~TLevel_PositionMarker() = default;

std::unique_ptr<TLevel_RootObject> TLevel_PositionMarker::CreateLike() const {
  return std::make_unique<TLevel_PositionMarker>();
}

void TLevel_PositionMarker::Assign(const TLevel_RootObject* Source, bool WithParent) {
  TLevel_RootObject::Assign(Source, WithParent);
  const auto* Marker = dynamic_cast<const TLevel_PositionMarker*>(Source);
  // The inherited part stays applied even when the source is no marker.
  if (Marker == nullptr) return;
  SetPosition(Marker->Position);
  SetDirection(Marker->Direction);
  SetMarkerID(Marker->MarkerID);
  // This first binds the old name to the new pool; the next call replaces the name and binds
  // again.
  SetEditorTexturePool(Marker->EditorTexturePool);
  SetEditorTextureName(Marker->EditorTextureName);
}

void TLevel_PositionMarker::ReadData(TLevelRecordReader& Reader) {
  TLevel_RootObject::ReadData(Reader);
  if (Reader.Failed()) return;
  int32_t Version = 0;
  if (!Reader.Read(Version)) return;
  if (Version != kRecordVersion) {
    Reader.Fail();
    return;
  }
  TRecordFieldReader Field(Reader);
  // Vectors are read one double at a time, so a record cut short after Direction.x keeps the old y
  // and z.
  Field(Position);
  Field(Direction);
  Field(MarkerID);
  if (Direction.x == 0 && Direction.y == 0 && Direction.z == 0) Direction = {0, 0, 1};
}

void TLevel_PositionMarker::WriteData(TStreamWriter& Writer) const {
  TLevel_RootObject::WriteData(Writer);
  Writer.WriteInt32(kRecordVersion);
  TRecordFieldWriter Field(Writer);
  Field(Position);
  Field(Direction);
  Field(MarkerID);
}

void TLevel_PositionMarker::MoveBy(const TVec3d& Delta) {
  SetPosition(Vec3dAdd(Position, Delta));
}

void TLevel_PositionMarker::RotateAbout(const TVec3d& Center, double AngleX, double AngleY,
                                        double AngleZ) {
  SetPosition(RotateXYZ(Position, Center, AngleX, AngleY, AngleZ));
  // A direction has no place, so turning it about Center would add an offset to it.
  SetDirection(RotateXYZ(Direction, {}, AngleX, AngleY, AngleZ));
}

void TLevel_PositionMarker::SetEditorTexturePool(TLevel_TexturePoolEntry* Pool) {
  EditorTexturePool = Pool;
  // Passing the member to its own setter leaves the name as it is and renews only the bindings.
  SetEditorTextureName(EditorTextureName);
}

void TLevel_PositionMarker::SetEditorTextureName(const std::string& TextureName) {
  EditorTextureName = TextureName;
  for (int Index = 0; Index < IconCube->Children.Count(); ++Index) {
    auto* Face = dynamic_cast<TLevel_SimpleObject*>(IconCube->Children.ItemI(Index));
    if (Face == nullptr) continue;
    Face->Texture1Name = TextureName;
    Face->BindTexture1(EditorTexturePool);
    Face->DoTexture1 = true;
  }
}

void TLevel_PositionMarker::DoRender(double DeltaTime, double TotalTime) {
  TLevel_RootObject::DoRender(DeltaTime, TotalTime);
  if (!DrawingPathNodeOverlay || EditorTexturePool == nullptr) return;
  IconCube->SetPosition(Position);
  IconCube->DoRender(DeltaTime, TotalTime);
  if (BoundsVisible != 0) IconCube->DrawBoundingBox();
  const TVec3d Tip = Vec3dAdd(Position, Vec3dScale(Direction, kDirectionLineLength));
  // With texturing left on, the line's colour would be mixed with a texel.
  glDisable(GL_TEXTURE_2D);
  glLineWidth(3.0f);
  glColor4d(MarkerColor.x, MarkerColor.y, MarkerColor.z, MarkerColor.w);
  glBegin(GL_LINES);
  glVertex3d(Position.x, Position.y, Position.z);
  glVertex3d(Tip.x, Tip.y, Tip.z);
  glEnd();
  glLineWidth(1.0f);
}

}  // namespace qorvex
