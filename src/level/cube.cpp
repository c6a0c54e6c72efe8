/*
 * Keeps six child faces in step with one box's position, half extents and angles. The size, angle,
 * wireframe and facing setters store a value and go through ApplyPosition, which recomputes the
 * corners from the sign table. Collision is a separate path: UpdateCollision chooses the cube's
 * shape from the faces' flags and openings, and BuildFaceCollision adds a box per face when that
 * shape tests its children. UpdateCount gates both the texture push and the rebuild, so a bracket
 * of changes costs one pass in EndUpdate.
 */
#include "level/cube.h"

#include <algorithm>
#include <cmath>

#include "core/stream_reader.h"
#include "level/composite_object.h"
#include "level/plane.h"
#include "level/simple_object.h"
#include "level/split_plane.h"

namespace qorvex {

namespace {

constexpr int32_t kMinFaceGridSize = 5;

// Per face: collision box sizes and centre offset before rotation, as signs of W, H, D.
struct TFaceBox {
  TVec3d Size;
  TVec3d Offset;
};
// Half extents 2, 3, 4 give the Right face a box of half sizes 0, 3, 4 centred 2 along X from the
// position: flat along the face's normal and filling the face otherwise. The rows follow the child
// order.
constexpr TFaceBox kFaceBoxes[kBoxFaceCount] = {
    {{1, 1, 0}, {0, 0, -1}},  // Back
    {{0, 1, 1}, {1, 0, 0}},   // Right
    {{1, 1, 0}, {0, 0, 1}},   // Front
    {{0, 1, 1}, {-1, 0, 0}},  // Left
    {{1, 0, 1}, {0, 1, 0}},   // Top
    {{1, 0, 1}, {0, -1, 0}},  // Bottom
};

TVec3d Scaled(const TVec3d& Signs, const TVec3d& Half) {
  return {Signs.x * Half.x, Signs.y * Half.y, Signs.z * Half.z};
}

// A new active oriented box, corners and planes computed.
std::unique_ptr<TQorvex_Collision_OOB> PosedBox(const TVec3d& Sizes, const TVec3d& Angles,
                                                const TVec3d& Centre) {
  auto Box = std::make_unique<TQorvex_Collision_OOB>();
  // The corners are derived from the pose, so the pose has to be set first. Callers pass half
  // extents as Sizes.
  Box->SetPoseVec(Sizes, Angles, Centre);
  Box->UpdateCorners();
  Box->Active = true;
  Box->TestChildren = false;
  return Box;
}

}  // namespace

TLevel_Cube::TLevel_Cube() {
  TypeID = 1001;
  for (const char* FaceName : kBoxFaceNames) {
    TLevel_RootObject::Create<TLevel_SplitPlane>(*this)->Name = FaceName;
  }
  // Taken from a real face, so the cube starts with the value its faces already hold.
  FaceGridSize = Face<TLevel_SimpleObject>(0)->GridSizeU;
}

std::unique_ptr<TLevel_RootObject> TLevel_Cube::CreateLike() const {
  return std::make_unique<TLevel_Cube>();
}

void TLevel_Cube::Assign(const TLevel_RootObject* Source, bool WithParent) {
  TLevel_Object::Assign(Source, WithParent);
  const auto* Cube = dynamic_cast<const TLevel_Cube*>(Source);
  if (Cube == nullptr) return;
  // Outside an update bracket every setter here except SetFaceGridSize rebuilds the faces, and the
  // last call leaves them built from the complete set of copied values.
  SetWidth(Cube->Width);
  SetHeight(Cube->Height);
  SetDepth(Cube->Depth);
  SetXRot(Cube->XRot);
  SetYRot(Cube->YRot);
  SetZRot(Cube->ZRot);
  SetFaceGridSize(Cube->FaceGridSize);
  SetWireframeFaces(Cube->WireframeFaces);
  SetFacesOutward(Cube->FacesOutward);
}

// Hand-written rather than a field table: the texts are uint16-count strings and the sizes are
// taken as absolute values, neither of which the table's field forms express.
void TLevel_Cube::ReadData(TLevelRecordReader& Reader) {
  TLevel_Object::ReadData(Reader);
  if (Reader.Failed()) return;
  int32_t Version = 0;
  if (!Reader.Read(Version)) return;
  if (Version != 1 && Version != 2) {
    Reader.Fail();
    return;
  }
  // The fields are written directly because the setters would rebuild the faces, so the absolute
  // value is taken here as well: a stored -2 becomes 2.
  if (Reader.Read(Width)) Width = std::fabs(Width);
  if (Reader.Read(Height)) Height = std::fabs(Height);
  if (Reader.Read(Depth)) Depth = std::fabs(Depth);
  Reader.Read(XRot);
  Reader.Read(YRot);
  Reader.Read(ZRot);
  Reader.Read(WireframeFaces);
  Reader.Read(FacesOutward);
  // A version 1 record ends here, and the four texts keep the values they had.
  if (Version < 2) return;
  for (std::string* Text : {&ReservedText1, &ReservedText2, &BeforeRenderScript, &AfterRenderScript}) {
    if (Reader.Failed()) return;
    *Text = Reader.Data().ReadString16();
  }
}

// The order of both lists must match ReadData, which reads the values by position alone.
void TLevel_Cube::WriteData(TStreamWriter& Writer) const {
  TLevel_Object::WriteData(Writer);
  Writer.WriteInt32(kRecordVersion);
  for (double Value : {Width, Height, Depth, XRot, YRot, ZRot}) Writer.WriteDouble(Value);
  WriteBool(Writer, WireframeFaces);
  WriteBool(Writer, FacesOutward);
  for (const std::string* Text : {&ReservedText1, &ReservedText2, &BeforeRenderScript, &AfterRenderScript}) {
    Writer.WriteString16(*Text);
  }
}

int TLevel_Cube::GetCollisionMode() const {
  bool AnyColliding = false;
  bool AllSolid = true;
  for (int Index = 0; Index < kBoxFaceCount; ++Index) {
    const auto* Surface = Face<TLevel_SimpleObject>(Index);
    const bool Colliding = Surface != nullptr && Surface->DoCollision;
    AnyColliding = AnyColliding || Colliding;
    const auto* Split = dynamic_cast<const TLevel_SplitPlane*>(Surface);
    // A face that is not a split plane has no openings to check and counts as solid when it
    // collides.
    if (!Colliding || (Split != nullptr && !Split->Openings.empty())) AllSolid = false;
  }
  if (!AnyColliding) return 2;
  // A single box also fills the interior, so it stands in for the faces only when they look
  // outward and none is open or switched off. An outward cube with one opening gives 1.
  if (!FacesOutward || !AllSolid) return 1;
  return 0;
}

void TLevel_Cube::UpdateCollision() {
  switch (GetCollisionMode()) {
    case 0:
      Collision = PosedBox({Width, Height, Depth}, {XRot, YRot, ZRot}, Position);
      break;
    case 1:
      // Only mode 0 replaces the collision object. The other modes keep the old one with its old
      // pose and change just its flags; TestChildren is what makes the collision walk call
      // BuildFaceCollision.
      Collision->Active = false;
      Collision->TestChildren = true;
      break;
    default:
      Collision->Active = false;
      Collision->TestChildren = false;
      break;
  }
}

void TLevel_Cube::BuildFaceCollision() {
  const TVec3d Half{Width, Height, Depth};
  const TVec3d Angles{XRot, YRot, ZRot};
  for (int Index = 0; Index < kBoxFaceCount; ++Index) {
    auto* Surface = Face<TLevel_SimpleObject>(Index);
    if (Surface == nullptr) continue;
    if (!Surface->DoCollision) {
      // Switches off a box left from a time when the face still collided.
      Surface->Collision->Active = false;
      Surface->Collision->TestChildren = false;
      continue;
    }
    const TFaceBox& Box = kFaceBoxes[Index];
    // The offset is turned about the cube's position and the box gets the same angles, so it stays
    // on the turned face.
    const TVec3d Centre =
        RotateXYZ(Vec3dAdd(Position, Scaled(Box.Offset, Half)), Position, XRot, YRot, ZRot);
    Surface->Collision = PosedBox(Scaled(Box.Size, Half), Angles, Centre);
  }
}

void TLevel_Cube::UpdateTextures(int Code) {
  // A change made inside a bracket is not queued; EndUpdate makes up for it by pushing all pools.
  if (UpdateCount > 0) return;
  for (int Index = 0; Index < kBoxFaceCount; ++Index) {
    if (auto* Surface = Face<TLevel_SimpleObject>(Index)) BindSurfacePools(*Surface, *this, Code);
  }
}

void TLevel_Cube::ApplyPosition() {
  if (UpdateCount > 0) return;
  // Despite their names these are half extents: a Width of 2 spans 4 units.
  const TVec3d Half{Width, Height, Depth};
  for (int Index = 0; Index < kBoxFaceCount; ++Index) {
    auto* Plane = Face<TLevel_Plane>(Index);
    if (Plane == nullptr) continue;
    for (int Corner = 0; Corner < 4; ++Corner) {
      // Corners start from the unturned table each time, so repeated rotations do not accumulate
      // rounding errors.
      Plane->Vertices[static_cast<size_t>(Corner)] = BoxFaceCorner(Position, Half, Index, Corner, FacesOutward);
    }
    Plane->Textured = !WireframeFaces;
    for (int Corner = 0; Corner < 4; ++Corner) {
      TVec3d& Vertex = Plane->Vertices[static_cast<size_t>(Corner)];
      Vertex = RotateXYZ(Vertex, Position, XRot, YRot, ZRot);
    }
    SetSurfaceRotation(*Plane, XRot, YRot, ZRot, Position);
    if (auto* Split = dynamic_cast<TLevel_SplitPlane*>(Plane)) Split->Rebuild();
  }
  // Runs last because the planes depend on the turned corners.
  UpdateFacePlanes();
}

bool TLevel_Cube::IsInFrustum(const TFrustum* Frustum) const {
  if (Frustum == nullptr) return true;
  // Turned any way, the box stays inside the cube of its half diagonal.
  const auto Reach = static_cast<float>(std::sqrt(Width * Width + Height * Height + Depth * Depth));
  // Half extents 2, 3 and 6 give a reach of 7 on each axis.
  return Frustum->IsBoxVisible(Position, Reach, Reach, Reach);
}

// Tests the face polygons, not the collision objects. A segment lying wholly inside the box
// crosses no face and gives false.
bool TLevel_Cube::VectorCollide(const TVec3d& From, const TVec3d& To) {
  for (int Index = 0; Index < kBoxFaceCount; ++Index) {
    const auto* Polygon = Face<TLevel_Polygon>(Index);
    if (Polygon != nullptr && Polygon->SegmentHitsPolygon(From, To)) return true;
  }
  return false;
}

void TLevel_Cube::AddRotation(double AngleX, double AngleY, double AngleZ) {
  // Angles are summed per axis and not wrapped: 350 plus 20 is stored as 370. Outside a bracket
  // this rebuilds three times.
  SetXRot(XRot + AngleX);
  SetYRot(YRot + AngleY);
  SetZRot(ZRot + AngleZ);
}

bool TLevel_Cube::IsPointInCube(const TVec3d& Point) const {
  // Back, Left, Front, Right, Top, Bottom.
  for (int Index : {0, 3, 2, 1, 4, 5}) {
    const auto* Polygon = Face<TLevel_Polygon>(Index);
    if (Polygon == nullptr) return false;
    // With inward normals and half extents of 2 around the origin, a point at Z 1 is 3 from Back
    // and 1 from Front; at Z 3 Front gives -1 and the point is outside.
    if (!(Polygon->DistanceFromPlane(Point) >= 0)) return false;  // NaN is outside
  }
  return true;
}

void TLevel_Cube::SetWidth(double Value) {
  Width = std::fabs(Value);
  ApplyPosition();
}

void TLevel_Cube::SetHeight(double Value) {
  Height = std::fabs(Value);
  ApplyPosition();
}

void TLevel_Cube::SetDepth(double Value) {
  Depth = std::fabs(Value);
  ApplyPosition();
}

void TLevel_Cube::SetXRot(double Value) {
  XRot = Value;
  ApplyPosition();
}

void TLevel_Cube::SetYRot(double Value) {
  YRot = Value;
  ApplyPosition();
}

void TLevel_Cube::SetZRot(double Value) {
  ZRot = Value;
  ApplyPosition();
}

void TLevel_Cube::SetWireframeFaces(bool Value) {
  WireframeFaces = Value;
  ApplyPosition();
}

void TLevel_Cube::SetFacesOutward(bool Value) {
  FacesOutward = Value;
  ApplyPosition();
}

void TLevel_Cube::SetFaceGridSize(int32_t Value) {
  FaceGridSize = std::max(Value, kMinFaceGridSize);
  for (int Index = 0; Index < kBoxFaceCount; ++Index) {
    if (auto* Plane = Face<TLevel_Plane>(Index)) {
      Plane->GridSizeU = FaceGridSize;
      Plane->GridSizeV = FaceGridSize;
    }
  }
}

// The cube keeps no colour of its own, so a face added later does not receive this one.
void TLevel_Cube::SetFacesColor(const TVec4d& Color) {
  for (int Index = 0; Index < kBoxFaceCount; ++Index) {
    if (auto* Plane = Face<TLevel_Plane>(Index)) Plane->Color = Color;
  }
}

void TLevel_Cube::EndUpdate() {
  // Nested brackets only count down: from 2 this leaves 1 and returns. A call without an open
  // bracket stays at 0 and still does the full push and rebuild.
  UpdateCount = std::max(UpdateCount - 1, 0);
  if (UpdateCount != 0) return;
  UpdateTextures(-1);
  ApplyPosition();
}

}  // namespace qorvex
