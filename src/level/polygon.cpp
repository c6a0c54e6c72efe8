/*
 * Moves a polygon's geometry and reflection settings between objects and versioned records, and
 * derives the Hesse plane and a bounding rectangle from the vertices. One template lists the
 * record's fields for both directions, so reading and writing cannot drift apart in order. A read
 * completes the arrays, then rebuilds rectangle and plane; Assign stops after completing the
 * arrays and leaves both derived values as they were. The distance, side and clip-plane queries
 * use the stored normal, so CalcHesseNormal must have run since the vertices last changed.
 */
#include "level/polygon.h"

#include <algorithm>

#include "level/composite_object.h"
#include "level/record_fields.h"

namespace qorvex {

namespace {

// Where the bounding rectangle starts before the first vertex widens it.
constexpr double kBoundlessExtent = 9.9E291;

// The polygon's record part after its version, one line a row of the record table; each row
// is present from its first version on. Shared by reading and writing.
template <class TPolygon, class TFields>
void PolygonRecord(TPolygon& P, TFields& Field, int32_t Version) {
  Field(P.Vertices);
  if (Version >= 3) Field(P.Normals);
  Field(P.TexCoords1), Field(P.TexCoords2), Field(P.LightmapCoords), Field(P.TexCoords3);
  if (Version >= 12) Field(P.Colors);
  if (Version >= 2) Field(P.ReflectionType);
  if (Version >= 3) Field(P.UseNormalArray);
  if (Version >= 4) Field(P.UseAfterReflectClip), Field(P.UseBeforeReflectClip), Field(P.MirrorMatrixScale);
  if (Version >= 5) Field(P.MirrorMatrixTranslate);
  if (Version >= 6) Field(P.ReflectionTexWidth), Field(P.ReflectionTexHeight);
  if (Version >= 7) Field(P.DoScaleReflection);
  if (Version >= 8) Field(P.UseCalReflectMatrix);
  if (Version >= 9) Field(P.InverseClipPlane);
  // Rows follow the byte layout, not the version numbers: 14 and 16 stand before 10. Moving a row
  // would misread existing records.
  if (Version >= 14) Field(P.TwoSidedReflection);
  if (Version >= 16) Field(P.ReflectClipOffset);
  if (Version >= 10) {
    Field(P.ReflectGenFlags), Field(P.ReflectGenSMode), Field(P.ReflectGenTMode);
    Field(P.ReflectGenRMode), Field(P.ReflectGenQMode);
  }
  if (Version >= 11) Field(P.SoundMaterialType);
  if (Version >= 13) {
    Field(P.BeforeTexture1Script), Field(P.AfterTexture1Script), Field(P.BeforeHeightMapScript);
    Field(P.AfterHeightMapScript), Field(P.BeforeNormalMapScript), Field(P.AfterNormalMapScript);
    Field(P.BeforeReflectionScript), Field(P.AfterReflectionScript), Field(P.Texture2Script);
    Field(P.BeforeLightmapScript), Field(P.AfterLightmapScript);
  }
  if (Version >= 15) Field(P.BeforeMirrorScript), Field(P.AfterMirrorScript);
}

// P turned about Centre by -AngleZ about Z, then -AngleY about Y, then -AngleX about X: the
// inverse of RotateXYZ. A zero angle leaves P untouched for that axis.
TVec3d UnrotateZYX(const TVec3d& P, const TVec3d& Centre, double AngleX, double AngleY,
                   double AngleZ) {
  // Rotations about different axes do not commute, so the turns are undone in reverse order, Z
  // first.
  TVec3d Turned = P;
  if (AngleZ != 0) Turned = Vec3dRotateDeg(Turned, Centre, -AngleZ, false, false, true);
  if (AngleY != 0) Turned = Vec3dRotateDeg(Turned, Centre, -AngleY, false, true, false);
  if (AngleX != 0) Turned = Vec3dRotateDeg(Turned, Centre, -AngleX, true, false, false);
  return Turned;
}

}  // namespace

TLevel_Polygon::TLevel_Polygon() { TypeID = 3; }

TLevel_Polygon::~TLevel_Polygon() { FreeReflectionTextures(); }

std::unique_ptr<TLevel_RootObject> TLevel_Polygon::CreateLike() const {
  return std::make_unique<TLevel_Polygon>();
}

void TLevel_Polygon::Assign(const TLevel_RootObject* Source, bool WithParent) {
  TLevel_SimpleObject::Assign(Source, WithParent);
  const auto* P = dynamic_cast<const TLevel_Polygon*>(Source);
  // A source that is no polygon has still passed through the inherited Assign; the polygon's own
  // fields keep their values.
  if (P == nullptr) return;
  TexCoords1 = P->TexCoords1;
  Normals = P->Normals;
  Vertices = P->Vertices;
  TexCoords3 = P->TexCoords3;
  LightmapCoords = P->LightmapCoords;
  TexCoords2 = P->TexCoords2;
  Colors = P->Colors;
  ReflectionType = P->ReflectionType;
  UseAfterReflectClip = P->UseAfterReflectClip;
  UseBeforeReflectClip = P->UseBeforeReflectClip;
  UseNormalArray = P->UseNormalArray;
  MirrorMatrixScale = P->MirrorMatrixScale;
  MirrorMatrixTranslate = P->MirrorMatrixTranslate;
  ReflectionTexWidth = P->ReflectionTexWidth;
  ReflectionTexHeight = P->ReflectionTexHeight;
  DoScaleReflection = P->DoScaleReflection;
  UseCalReflectMatrix = P->UseCalReflectMatrix;
  InverseClipPlane = P->InverseClipPlane;
  TwoSidedReflection = P->TwoSidedReflection;
  ReflectClipOffset = P->ReflectClipOffset;
  CompleteArrays();
}

void TLevel_Polygon::ReadData(TLevelRecordReader& Reader) {
  TLevel_SimpleObject::ReadData(Reader);
  int32_t Version = 0;
  if (!Reader.Read(Version)) return;
  // Records below version 3, 7 and 11 respectively lack these fields, so they are reset first in
  // case the object was used before. Other fields that an old record lacks keep the object's
  // present value, unless handled below.
  UseNormalArray = false;
  DoScaleReflection = true;
  SoundMaterialType = 0;
  const bool Known = Version >= 1 && Version <= kRecordVersion;
  if (Known) {
    if (Version == 1) ReflectionType = 0;
    TRecordFieldReader Fields(Reader);
    PolygonRecord(*this, Fields, Version);
    // Sized by the vertices just read, so this must follow PolygonRecord: a version 2 record with
    // five vertices gets five zero normals and five white colours.
    if (Version < 3) Normals.assign(Vertices.size(), TVec3f{});
    if (Version < 12) Colors.assign(Vertices.size(), TVec4f{1, 1, 1, 1});
  }
  // This comes before the rectangle because TLevel_Plane's UpdateBoundingBox indexes four vertices
  // unchecked.
  CompleteArrays();
  UpdateBoundingBox();
  CalcHesseNormal();
  // The layout of an unknown version cannot be read, so the vertices already held are used for the
  // derived values before the read is marked as failed.
  if (!Known) Reader.Fail();
}

void TLevel_Polygon::WriteData(TStreamWriter& Writer) const {
  WriteDataOfVersion(Writer, kRecordVersion);
}

void TLevel_Polygon::WriteDataOfVersion(TStreamWriter& Writer, int32_t Version) const {
  // The inherited part does not depend on Version. Rows newer than Version are left out: at 11 the
  // colours and scripts are lost, and reading back gives white.
  TLevel_SimpleObject::WriteData(Writer);
  Writer.WriteInt32(Version);
  TRecordFieldWriter Fields(Writer);
  PolygonRecord(*this, Fields, Version);
}

void TLevel_Polygon::SetReflectionType(uint8_t Value) {
  ReflectionType = Value;
  if (Value == 0) SetIsVisible(true);
}

void TLevel_Polygon::CalcHesseNormal() {
  // With too few vertices the previous plane stays in place.
  if (Vertices.size() < 3) return;
  const TVec3d& A = Vertices[0];
  // Vertices (0, 2, 0), (0, 2, 1), (1, 2, 0) give the normal (0, 1, 0) and the constant -2; the
  // point (5, 3, 7) then lies at distance 3 - 2 = 1.
  Normal = Vec3dNormalize(Vec3dCross(Vec3dSub(Vertices[1], A), Vec3dSub(Vertices[2], A)));
  // + 0.0 turns the -0 of a zero normal into 0.
  HesseDeterminate = -Vec3dDot(Normal, A) + 0.0;
}

void TLevel_Polygon::UpdateBoundingBox() {
  bool Continue = true;
  if (OnUpdateBoundingBox) OnUpdateBoundingBox(*this, Continue);
  if (!Continue) return;
  double MinX = kBoundlessExtent, MinZ = kBoundlessExtent;
  double MaxX = -kBoundlessExtent, MaxZ = -kBoundlessExtent;
  for (const TVec3d& P : Vertices) {
    const TVec3d W = UnrotateZYX(P, RotationCentre, RotationX, RotationY, RotationZ);
    MinX = std::min(MinX, W.x);
    MaxX = std::max(MaxX, W.x);
    MinZ = std::min(MinZ, W.z);
    MaxZ = std::max(MaxZ, W.z);
  }
  const TVec3d& C = RotationCentre;
  // The vertices' own heights are dropped. Without rotation and with C.y = 0, vertices (1, 5, 2),
  // (4, 9, 2), (4, 5, 8) give the corners (1, 0, 2), (1, 0, 8), (4, 0, 8), (4, 0, 2).
  const TVec3d Local[4] = {{MinX, C.y, MinZ}, {MinX, C.y, MaxZ}, {MaxX, C.y, MaxZ},
                           {MaxX, C.y, MinZ}};
  for (size_t Corner = 0; Corner < BoundingCorners.size(); ++Corner) {
    BoundingCorners[Corner] = RotateXYZ(Local[Corner], C, RotationX, RotationY, RotationZ);
  }
}

bool TLevel_Polygon::SegmentHitsPolygon(const TVec3d& From, const TVec3d& To,
                                        TVec3d* Crossing) const {
  // Only the vertices are passed, so the result does not depend on the stored plane, unlike in
  // TLevel_Plane's override.
  return SegmentIntersectsPolygon(Vertices, {From, To}, static_cast<int32_t>(Vertices.size()),
                                  Crossing);
}

TVec4d TLevel_Polygon::GetInversedClipPlane() const {
  const TVec3d M = Vec3dScale(Normal, -1);
  const TVec3d First = Vertices.empty() ? TVec3d{} : Vertices[0];
  // The constant is worked out from the first vertex, not taken from HesseDeterminate: normal (0,
  // 1, 0) and first vertex (0, 2, 0) give (0, -1, 0, 2).
  return Vec3dToVec4d(M, -Vec3dDot(M, First));
}

double TLevel_Polygon::DistanceFromPlane(const TVec3d& P) const {
  return Vec3dDot(Normal, P) + HesseDeterminate;
}

bool TLevel_Polygon::SegmentCrossesPlane(const TVec3d& P0, const TVec3d& P1) const {
  const double E0 = DistanceFromPlane(P0);
  const double E1 = DistanceFromPlane(P1);
  // Exact comparison without a tolerance; touching counts here, while SegmentHitsPolygon ignores
  // an end on the plane.
  if (E0 == 0 || E1 == 0) return true;
  // Distances 1 and -3 cross, 1 and 3 do not. Comparing signs avoids a product, which could
  // underflow to zero for tiny distances such as 1e-200 and -1e-200.
  return (E0 < 0 && E1 > 0) || (E0 > 0 && E1 < 0);
}

}  // namespace qorvex
