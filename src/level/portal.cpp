#include "level/portal.h"

#include "core/script_event.h"
#include "core/stream_reader.h"

namespace qorvex {
namespace {

// Corner offsets in units of (SizeX, SizeY, SizeZ), corner 1 first.
constexpr std::array<std::array<int, 3>, 8> kCornerSigns = {{{-1, -1, +1},
                                                             {+1, -1, +1},
                                                             {+1, -1, -1},
                                                             {-1, -1, -1},
                                                             {-1, +1, +1},
                                                             {+1, +1, +1},
                                                             {+1, +1, -1},
                                                             {-1, +1, -1}}};

// Corner triples (A, B, C), numbered from 1, of the six inward box planes.
constexpr std::array<std::array<int, 3>, 6> kBoxPlaneCorners = {
    {{4, 1, 5}, {1, 2, 6}, {2, 3, 7}, {3, 4, 8}, {5, 6, 7}, {3, 2, 1}}};

// Corners (numbered from 1) handed to CalculateFromPortal, by side.
constexpr std::array<int, 4> kSideBCorners = {7, 3, 5, 1};
constexpr std::array<int, 4> kSideACorners = {5, 1, 7, 3};

// The nine doubles of a record, in stored order; one list for reader and writer.
template <typename Portal>
auto StoredDoubles(Portal& P) {
  return std::array{&P.Position.x, &P.Position.y, &P.Position.z, &P.SizeX, &P.SizeY, &P.SizeZ,
                    &P.AngleX, &P.AngleY, &P.AngleZ};
}

}  // namespace

TLevel_Portal::TLevel_Portal() { ComputeCorners(); }

// Hand-written rather than a field table: the texts are uint16-count strings and version 1 ends
// before the script names, neither of which the table's field forms express.
bool TLevel_Portal::LoadFromStream(TStream& Stream) {
  TStreamReader reader(Stream);
  const int16_t version = reader.ReadInt16();
  const bool known = version == 1 || version == 2;
  if (known) {
    RoomAName = reader.ReadString16();
    RoomBName = reader.ReadString16();
    Name = reader.ReadString16();
    for (double* value : StoredDoubles(*this)) *value = reader.ReadDouble();
    Visible = reader.ReadUInt8();
    if (version == 2) {
      BeforeVisibleCheck = reader.ReadString16();
      BeforeCalcVisibleCheck = reader.ReadString16();
    }
  }
  ComputeCorners();
  return known;
}

void TLevel_Portal::SaveToStream(TStream& Stream) const {
  TStreamWriter writer(Stream);
  writer.WriteInt16(kRecordVersion);
  writer.WriteString16(RoomAName);
  writer.WriteString16(RoomBName);
  writer.WriteString16(Name);
  for (const double* value : StoredDoubles(*this)) writer.WriteDouble(*value);
  writer.WriteUInt8(Visible);
  writer.WriteString16(BeforeVisibleCheck);
  writer.WriteString16(BeforeCalcVisibleCheck);
}

void TLevel_Portal::ComputeCorners() {
  // The box's own axes, scaled by the half extents and turned once; each corner is Position
  // plus or minus each of them.
  const TVec3d unturned[3] = {{SizeX, 0, 0}, {0, SizeY, 0}, {0, 0, SizeZ}};
  TVec3d axes[3];
  for (int k = 0; k < 3; ++k) {
    TVec3d axis = Vec3dRotateDeg(unturned[k], {}, AngleX, true, false, false);
    axis = Vec3dRotateDeg(axis, {}, AngleY, false, true, false);
    axes[k] = Vec3dRotateDeg(axis, {}, AngleZ, false, false, true);
  }
  for (size_t i = 0; i < Corners.size(); ++i) {
    TVec3d corner = Position;
    for (int k = 0; k < 3; ++k) corner = Vec3dAdd(corner, Vec3dScale(axes[k], kCornerSigns[i][k]));
    Corners[i] = corner;
  }
  const TVec3d& c1 = Corners[0];
  const TVec3d& c4 = Corners[3];
  const TVec3d& c8 = Corners[7];
  Normal = Vec3dNormalize(Vec3dCross(Vec3dSub(c1, c4), Vec3dSub(c8, c4)));
  PlaneD = -Vec3dDot(Normal, c4);
}

void TLevel_Portal::BuildPlanes() {
  for (size_t p = 0; p < BoxPlanes.size(); ++p) {
    const TVec3d& a = Corners[kBoxPlaneCorners[p][0] - 1];
    const TVec3d& b = Corners[kBoxPlaneCorners[p][1] - 1];
    const TVec3d& c = Corners[kBoxPlaneCorners[p][2] - 1];
    const TVec3d n = Vec3dNormalize(Vec3dCross(Vec3dSub(a, b), Vec3dSub(c, b)));
    BoxPlanes[p] = Vec3dToVec4f(n, float(-Vec3dDot(n, b)));
  }
}

bool TLevel_Portal::FacesPoint(const TVec3d& P) const { return Vec3dDot(Normal, P) + PlaneD >= 0; }

bool TLevel_Portal::ContainsPoint(const TVec3d& P) const {
  for (const TVec4f& plane : BoxPlanes)
    if (PlaneDistance(Vec4fToVec4d(plane), P) < 0) return false;
  return true;
}

bool TLevel_Portal::CheckVisibility(bool RunScript, const TFrustum* Frustum) {
  CheckVisible = 1;
  if (RunScript) RunScriptEvent(this, BeforeCalcVisibleCheck);
  if (CheckVisible == 0) return false;
  return Frustum == nullptr || Frustum->AreCornersVisible(Corners);
}

bool TLevel_Portal::CheckVisibility(bool RunScript, const TRenderView& View) {
  return CheckVisibility(RunScript, View.Frustum);
}

void TLevel_Portal::NarrowFrustum(int Side, TFrustum* Frustum, const TVec3d& Eye) const {
  if (Frustum == nullptr || (Side != 0 && Side != 1)) return;
  const std::array<int, 4>& order = Side == 0 ? kSideBCorners : kSideACorners;
  Frustum->CalculateFromPortal(Eye, Corners[order[0] - 1], Corners[order[1] - 1],
                               Corners[order[2] - 1], Corners[order[3] - 1]);
}

void TLevel_Portal::NarrowFrustum(int Side, const TRenderView& View) const {
  NarrowFrustum(Side, View.Frustum, View.Position);
}

}  // namespace qorvex
