// TLevel_Portal: a thin box joining two rooms, the opening through which one room sees the other.
//
// Geometry, in doubles: Corners[i - 1] holds corner i of the table below, each turned about
// Position by AngleX about x, then AngleY about y, then AngleZ about z:
//   1 (-x,-y,+z)  2 (+x,-y,+z)  3 (+x,-y,-z)  4 (-x,-y,-z)
//   5 (-x,+y,+z)  6 (+x,+y,+z)  7 (+x,+y,-z)  8 (-x,+y,-z)     (x, y, z = SizeX, SizeY, SizeZ)
// Normal/PlaneD is the facing plane, the box's -x face with its normal pointing away from the box
// (room B lies on that side); BoxPlanes are the six faces with normals pointing into the box,
// stored as singles and built only by BuildPlanes (they do not follow a moved portal). A box
// with a size of 0 gets zero normals (never NaN) and so contains or faces every point.
//
// Stream form (little-endian), one portal record:
//   int16 version (1 or 2) | RoomAName | RoomBName | Name | Position: 3 doubles | SizeX | SizeY |
//   SizeZ | AngleX | AngleY | AngleZ (doubles) | Visible: byte |
//   v2: BeforeVisibleCheck | BeforeCalcVisibleCheck
// Names and script names are portal strings: uint16 count and the bytes (Windows-1252). A record
// of another version, or one whose version word is cut short, keeps the defaults and nothing
// more of it is read.
//
// Visibility without an engine: when no frustum is given (a view without one in tools, the
// server and tests), CheckVisibility counts the portal as in view and NarrowFrustum does nothing.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "core/frustum.h"
#include "core/render_view.h"
#include "core/script_object.h"
#include "core/stream.h"
#include "core/tobject.h"
#include "core/vector_math.h"

namespace qorvex {

class TLevel_Portal : public TObject, public TScriptObject {
  QORVEX_SCRIPT_CLASS("TLevel_Portal", nullptr)

 public:
  // Record version that SaveToStream writes.
  static constexpr int16_t kRecordVersion = 2;

  // A portal of size (0.00001, 1, 1) at the origin, open, unnamed, its corners computed.
  TLevel_Portal();

  // Indexes into the level's rooms, -1 when no room has the name; 0 until the level links them.
  int32_t RoomAIndex = 0;
  int32_t RoomBIndex = 0;
  std::string RoomAName;
  std::string RoomBName;
  std::string Name;
  std::array<TVec3d, 8> Corners{};
  TVec3d Position{};
  double SizeX = 0.00001;
  double SizeY = 1.0;
  double SizeZ = 1.0;
  double AngleX = 0;
  double AngleY = 0;
  double AngleZ = 0;
  TVec3d Normal{};
  double PlaneD = 0;
  // Set when the traversal passed through the portal in the current frame.
  uint8_t Visited = 0;
  // Result slot of the BeforeCalcVisibleCheck script: 0 closes the portal for the check.
  uint8_t CheckVisible = 0;
  std::string BeforeVisibleCheck;
  std::string BeforeCalcVisibleCheck;
  std::array<TVec4f, 6> BoxPlanes{};
  // 1 = open.
  uint8_t Visible = 1;

  // Reads one record and computes the corners. True when the version was 1 or 2, so that the
  // names came from the record; false leaves the fields as they were.
  bool LoadFromStream(TStream& Stream);
  // Writes a version-2 record; raises EStreamError for a name longer than 65535 bytes.
  void SaveToStream(TStream& Stream) const;

  // Corners, Normal and PlaneD from Position, sizes and angles.
  void ComputeCorners();
  // The six BoxPlanes from the current corners.
  void BuildPlanes();

  // P lies on the side the facing plane points to (or on the plane).
  bool FacesPoint(const TVec3d& P) const;
  // P lies inside the box or on one of its faces.
  bool ContainsPoint(const TVec3d& P) const;

  // CheckVisible := 1; with RunScript the BeforeCalcVisibleCheck script runs (sender: the
  // portal) and may clear it. False when it was cleared, otherwise whether any corner can be
  // inside Frustum (true without a frustum).
  bool CheckVisibility(bool RunScript, const TFrustum* Frustum);
  // The same against the view's frustum.
  bool CheckVisibility(bool RunScript, const TRenderView& View);

  // Rebuilds Frustum as the pyramid from Eye through the opening: Side 0 looks into room B,
  // Side 1 into room A; other sides and a nil frustum change nothing.
  void NarrowFrustum(int Side, TFrustum* Frustum, const TVec3d& Eye) const;
  // The same for the view's frustum from the view's position.
  void NarrowFrustum(int Side, const TRenderView& View) const;
};

}  // namespace qorvex
