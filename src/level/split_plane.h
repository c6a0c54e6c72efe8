#pragma once
// TLevel_SplitPlane (type id 5): a plane with rectangular openings (door and window gaps, holes
// in cube faces, sheets, cylinder sides).
//
// An opening is a rectangle in the plane's own coordinates, in world distances: V runs from
// corner 1 towards corner 2 (and corner 4 towards corner 3), U from the edge corner 1 - corner 2
// towards the edge corner 4 - corner 3. Rebuild cuts the plane into pieces, plain planes that
// cover it except for the openings, with the plane's surface settings and its texture
// coordinates carried on. While pieces exist the split plane draws and collides through them.
//
// Pieces are owned here, have no parent and are not in the scene tree. A piece's before-render
// script may rebuild the split plane while the piece draws, so replaced pieces are handed to
// FreeNodeLater and destroyed at the next FlushFreedNodes().
//
// Record part, after the polygon's: int32 version (1, written 1), int32 count (at most
// kMaxOpenings), the openings as four doubles each. Every read whose version could be read
// drops pieces and openings and ends with Rebuild; another version leaves no openings and fails.
#include <cstdint>
#include <memory>
#include <vector>

#include "level/plane.h"

namespace qorvex {

struct TSplitPlaneOpening {
  double OffsetU = 0;
  double OffsetV = 0;
  double OpeningWidth = 0;
  double OpeningHeight = 0;  // 0: up to the far edge, computed by Rebuild and kept
};

class TLevel_SplitPlane : public TLevel_Plane {
 public:
  static constexpr int32_t kRecordVersion = 1;
  // Rebuild tests every opening against every piece, at every read, binding and move.
  static constexpr int32_t kMaxOpenings = 256;

  TLevel_SplitPlane();
  ~TLevel_SplitPlane() override;
  std::unique_ptr<TLevel_RootObject> CreateLike() const override;
  using TLevel_RootObject::CreateLike;
  void ReadData(TLevelRecordReader& Reader) override;
  void WriteData(TStreamWriter& Writer) const override;

  // A new zero opening at the end of Openings.
  TSplitPlaneOpening& AddOpening();
  // Frees the pieces and cuts the plane again, opening by opening (an opening on no piece is
  // skipped). An opening of height 0 gets the height to the far edge of its piece.
  void Rebuild();
  // The split plane itself while there are no pieces; else the first piece holding the
  // opening's corner (U, V); nil when none does.
  TLevel_Plane* FindOpeningTarget(const TSplitPlaneOpening& Opening);
  // Whether the segment along Piece's normal through P, one unit each way, hits Piece.
  static bool PointOnPiece(const TLevel_Plane& Piece, const TVec3d& P);
  // Appends the four pieces of Target around Opening (U relative to Target's corner 1).
  void SplitPiece(const TLevel_Plane& Target, const TSplitPlaneOpening& Opening);

  // Without pieces the plane's DoRender; else each piece in order draws, given the reflection
  // texture (for its drawing only) and the outline flag, followed by its AfterRender.
  void DoRender(double DeltaTime, double TotalTime) override;
  // The inherited binding, then Rebuild when there is an opening.
  void BindTexture1(TLevel_TexturePoolEntry* Pool) override;
  void BindTexture2(TLevel_TexturePoolEntry* Pool) override;
  void BindLightmap(TLevel_TexturePoolEntry* Pool) override;
  void BindTexture3(TLevel_TexturePoolEntry* Pool) override;
  // Own, then every piece's.
  void SetIsVisible(bool Value) override;
  void CalcHesseNormal() override;
  // Without pieces the plane's test; else true as soon as a piece is hit.
  bool SegmentHitsPolygon(const TVec3d& From, const TVec3d& To,
                          TVec3d* Crossing = nullptr) const override;

  std::vector<TSplitPlaneOpening> Openings;
  std::vector<std::unique_ptr<TLevel_Plane>> Pieces;

 private:
  void FreePieces();
};

}  // namespace qorvex
