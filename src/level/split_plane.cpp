/*
 * Cuts a four-cornered plane into plain planes that leave its openings free, then draws and
 * collides through them. Rebuild takes the openings in order and finds the plane or piece holding
 * each, which SplitPiece divides into four new pieces. PieceCorners does the geometry once in
 * world space and once per texture slot, with TEdgeMeasure carrying world distances into texture
 * space, so that the image runs on across the cuts. The pieces hold their own copies of bindings
 * and settings, so a changed binding cuts them anew.
 */
#include "level/split_plane.h"

#include <array>
#include <iterator>
#include <string>
#include <utility>

namespace qorvex {

namespace {

using TQuad = std::array<TVec3d, 4>;

// How a distance measured along an edge of the world corners is carried into one coordinate
// space: d / WorldLength x SpaceLength, 0 along an edge of world length 0. The world corners
// themselves use the distance as it is.
struct TEdgeMeasure {
  double WorldLength = 0;
  double SpaceLength = 0;
  bool Identity = true;

  double Of(double Distance) const {
    if (Identity) return Distance;
    // With a texture length of 2 on a world edge of 4, a distance of 1 becomes 1 / 4 x 2 = 0.5.
    return WorldLength == 0 ? 0 : Distance / WorldLength * SpaceLength;
  }
};

// The edges a split measures along: corner 1 -> 2, corner 4 -> 3 (V), corner 1 -> 4 (U, also
// across the opening), corner 2 -> 3 (U).
struct TSplitMeasures {
  TEdgeMeasure V12, V43, U14, U23;
};

TEdgeMeasure MeasureOf(const TVec3d& WorldFrom, const TVec3d& WorldTo, const TVec3d& SpaceFrom,
                       const TVec3d& SpaceTo) {
  return {Vec3dDistance(WorldFrom, WorldTo), Vec3dDistance(SpaceFrom, SpaceTo), false};
}

TSplitMeasures MeasuresOf(const TQuad& C, const TQuad& S) {
  // Opposite edges are measured apart, so a texture stretched more along one of them still meets
  // its corners.
  return {MeasureOf(C[0], C[1], S[0], S[1]), MeasureOf(C[3], C[2], S[3], S[2]),
          MeasureOf(C[0], C[3], S[0], S[3]), MeasureOf(C[1], C[2], S[1], S[2])};
}

// From + unit(To - From) x Distance; a zero-length direction leaves the point at From.
TVec3d Along(const TVec3d& From, const TVec3d& To, double Distance) {
  // Not capped at To: a distance of 5 along an edge of 4 ends 1 beyond it.
  return Vec3dAdd(From, Vec3dScale(Vec3dNormalize(Vec3dSub(To, From)), Distance));
}

// The corners of the four pieces around Opening, built on the corners C of the piece split.
std::array<TQuad, 4> PieceCorners(const TQuad& C, const TSplitMeasures& K, const TSplitPlaneOpening& Opening) {
  const double U = Opening.OffsetU, V = Opening.OffsetV;
  const double UW = U + Opening.OpeningWidth, VH = V + Opening.OpeningHeight;
  // A and B are the opening's lower and upper V on the two side edges. The H points between them
  // are the opening's corners, and the E points carry its two U values to the edges 2-3 and 1-4.
  const TVec3d A1 = Along(C[0], C[1], K.V12.Of(V)), A2 = Along(C[0], C[1], K.V12.Of(VH));
  const TVec3d B1 = Along(C[3], C[2], K.V43.Of(V)), B2 = Along(C[3], C[2], K.V43.Of(VH));
  const TVec3d H00 = Along(A1, B1, K.U14.Of(U)), H10 = Along(A1, B1, K.U14.Of(UW));
  const TVec3d H01 = Along(A2, B2, K.U14.Of(U)), H11 = Along(A2, B2, K.U14.Of(UW));
  const TVec3d E23a = Along(C[1], C[2], K.U23.Of(U)), E23b = Along(C[1], C[2], K.U23.Of(UW));
  const TVec3d E14a = Along(C[0], C[3], K.U14.Of(U)), E14b = Along(C[0], C[3], K.U14.Of(UW));
  // On a plane 10 long in U and 4 in V, an opening at U 2, V 1 of width 3 and height 2 leaves U
  // 0-2 and U 5-10 over the full V, and between them V 0-1 and V 3-4. Each piece keeps the plane's
  // corner order, so it can be split again in the same U and V directions. Where the opening
  // touches an edge, the piece there has no area but is still made.
  return {{{C[0], C[1], E23a, E14a}, {E14a, H00, H10, E14b}, {E14b, E23b, C[2], C[3]}, {H01, E23a, E23b, H11}}};
}

TQuad QuadOf(const std::vector<TVec3d>& Corners) { return {Corners[0], Corners[1], Corners[2], Corners[3]}; }

TQuad QuadOf(const std::vector<TVec3f>& Coords) {
  return {Vec3fToVec3d(Coords[0]), Vec3fToVec3d(Coords[1]), Vec3fToVec3d(Coords[2]), Vec3fToVec3d(Coords[3])};
}

// A texture slot as a piece takes it over from its target, in the order the pieces bind them.
struct TSlot {
  void (TLevel_SimpleObject::*Bind)(TLevel_TexturePoolEntry*);
  TLevel_TexturePoolEntry* TLevel_SimpleObject::*Pool;
  std::string TLevel_SimpleObject::*Name;
  std::vector<TVec3f> TLevel_Polygon::*Coords;
};

// SplitPiece takes coordinates, bindings and names from this table, so a slot without a row here
// would not have its coordinates cut to the pieces.
constexpr TSlot kSlots[] = {
    {&TLevel_SimpleObject::BindTexture1, &TLevel_SimpleObject::Texture1Pool, &TLevel_SimpleObject::Texture1Name,
     &TLevel_Polygon::TexCoords1},
    {&TLevel_SimpleObject::BindTexture2, &TLevel_SimpleObject::Texture2Pool, &TLevel_SimpleObject::Texture2Name,
     &TLevel_Polygon::TexCoords2},
    {&TLevel_SimpleObject::BindTexture3, &TLevel_SimpleObject::Texture3Pool, &TLevel_SimpleObject::Texture3Name,
     &TLevel_Polygon::TexCoords3},
    {&TLevel_SimpleObject::BindLightmap, &TLevel_SimpleObject::LightmapPool, &TLevel_SimpleObject::LightmapName,
     &TLevel_Polygon::LightmapCoords},
};

}  // namespace

TLevel_SplitPlane::TLevel_SplitPlane() { TypeID = 5; }

TLevel_SplitPlane::~TLevel_SplitPlane() = default;

std::unique_ptr<TLevel_RootObject> TLevel_SplitPlane::CreateLike() const {
  return std::make_unique<TLevel_SplitPlane>();
}

// Hand-written rather than a field table: the openings are dropped before reading and capped at
// kMaxOpenings, and the plane is rebuilt whatever the record held.
void TLevel_SplitPlane::ReadData(TLevelRecordReader& Reader) {
  TLevel_Plane::ReadData(Reader);
  int32_t Version = 0;
  if (!Reader.Read(Version)) return;
  FreePieces();
  Openings.clear();
  if (Version == kRecordVersion) {
    const int32_t Count = Reader.ReadCount(4 * sizeof(double));
    if (Count > kMaxOpenings) {
      Reader.Fail();
    } else {
      for (int32_t Index = 0; Index < Count; ++Index) {
        // The reference holds only until the next AddOpening, which may move the vector's storage.
        TSplitPlaneOpening& Opening = AddOpening();
        Reader.Read(Opening.OffsetU);
        Reader.Read(Opening.OffsetV);
        Reader.Read(Opening.OpeningWidth);
        Reader.Read(Opening.OpeningHeight);
      }
    }
  }
  Rebuild();
  if (Version != kRecordVersion) Reader.Fail();
}

void TLevel_SplitPlane::WriteData(TStreamWriter& Writer) const {
  TLevel_Plane::WriteData(Writer);
  Writer.WriteInt32(kRecordVersion);
  Writer.WriteInt32(static_cast<int32_t>(Openings.size()));
  for (const TSplitPlaneOpening& Opening : Openings) {
    Writer.WriteDouble(Opening.OffsetU);
    Writer.WriteDouble(Opening.OffsetV);
    Writer.WriteDouble(Opening.OpeningWidth);
    Writer.WriteDouble(Opening.OpeningHeight);
  }
}

TSplitPlaneOpening& TLevel_SplitPlane::AddOpening() { return Openings.emplace_back(); }

void TLevel_SplitPlane::FreePieces() {
  for (std::unique_ptr<TLevel_Plane>& Piece : Pieces) FreeNodeLater(std::move(Piece));
  Pieces.clear();
}

void TLevel_SplitPlane::Rebuild() {
  FreePieces();
  // The first opening turns the plane into 4 pieces, and each later one that finds a piece removes
  // 1 and adds 4: n such openings leave 3n + 1 pieces, 769 for the allowed 256. The order counts,
  // since a later opening is looked up among the pieces the earlier ones left.
  for (TSplitPlaneOpening& Opening : Openings) {
    TLevel_Plane* Target = FindOpeningTarget(Opening);
    if (Target == nullptr) continue;
    if (Opening.OpeningHeight == 0) {
      // An edge length of 4 and an OffsetV of 1 give 3. The result is stored in Openings, so
      // WriteData saves it and later rebuilds no longer derive it.
      Opening.OpeningHeight = Vec3dDistance(Target->GetCorner2(), Target->GetCorner1()) - Opening.OffsetV;
    }
    // U relative to the target's first corner, in a copy: the stored offset never changes.
    const float Shift = static_cast<float>(Vec3dDistance(Target->GetCorner1(), GetCorner1()));
    TSplitPlaneOpening Relative = Opening;
    Relative.OffsetU -= Shift;
    // Appends to Pieces and may move its storage. Target stays valid because it points to the
    // plane itself, but iterators must be taken only afterwards, as below.
    SplitPiece(*Target, Relative);
    if (Target == this) continue;
    for (auto Piece = Pieces.begin(); Piece != Pieces.end(); ++Piece) {
      if (Piece->get() != Target) continue;
      FreeNodeLater(std::move(*Piece));
      Pieces.erase(Piece);
      break;
    }
  }
}

TLevel_Plane* TLevel_SplitPlane::FindOpeningTarget(const TSplitPlaneOpening& Opening) {
  if (Pieces.empty()) return this;
  const TVec3d A = Along(GetCorner1(), GetCorner2(), Opening.OffsetV);
  const TVec3d B = Along(GetCorner4(), GetCorner3(), Opening.OffsetV);
  const TVec3d P = Along(A, B, Opening.OffsetU);
  for (const std::unique_ptr<TLevel_Plane>& Piece : Pieces) {
    if (PointOnPiece(*Piece, P)) return Piece.get();
  }
  return nullptr;
}

bool TLevel_SplitPlane::PointOnPiece(const TLevel_Plane& Piece, const TVec3d& P) {
  const TVec3d N = Piece.GetPlaneNormal(true);
  // The segment reaches to both sides, so rounding that lifts P slightly off the plane does not
  // lose the hit.
  return Piece.SegmentHitsPolygon(Vec3dAdd(P, N), Vec3dSub(P, N));
}

void TLevel_SplitPlane::SplitPiece(const TLevel_Plane& Target, const TSplitPlaneOpening& Opening) {
  const TQuad C = QuadOf(Target.Vertices);
  const std::array<TQuad, 4> World = PieceCorners(C, TSplitMeasures{}, Opening);
  std::array<std::array<TQuad, 4>, std::size(kSlots)> SlotCoords;
  for (size_t Slot = 0; Slot < std::size(kSlots); ++Slot) {
    const TQuad S = QuadOf(Target.*kSlots[Slot].Coords);
    SlotCoords[Slot] = PieceCorners(S, MeasuresOf(C, S), Opening);
  }
  for (size_t Index = 0; Index < World.size(); ++Index) {
    auto Piece = std::make_unique<TLevel_Plane>();
    // Target may be this split plane; the new piece is a plain plane, so it takes over no openings
    // and its bindings cause no rebuild.
    Piece->Assign(&Target, false);
    for (size_t Corner = 0; Corner < 4; ++Corner) Piece->Vertices[Corner] = World[Index][Corner];
    Piece->Color = Color;
    for (size_t Slot = 0; Slot < std::size(kSlots); ++Slot) {
      const TSlot& S = kSlots[Slot];
      (Piece.get()->*S.Bind)(Target.*S.Pool);
      Piece.get()->*S.Name = Target.*S.Name;
      std::vector<TVec3f>& Coords = Piece.get()->*S.Coords;
      for (size_t Corner = 0; Corner < 4; ++Corner) Coords[Corner] = Vec3dToVec3f(SlotCoords[Slot][Index][Corner]);
    }
    Piece->CalcHesseNormal();
    Pieces.push_back(std::move(Piece));
  }
}

void TLevel_SplitPlane::DoRender(double DeltaTime, double TotalTime) {
  if (Pieces.empty()) {
    TLevel_Plane::DoRender(DeltaTime, TotalTime);
    return;
  }
  // By index with the count read at every step: a piece's script may rebuild the plane, which
  // leaves the replaced piece alive until the next flush.
  for (size_t Index = 0; Index < Pieces.size(); ++Index) {
    TLevel_Plane* Piece = Pieces[Index].get();
    Piece->ReflectionTexture = ReflectionTexture;
    Piece->BoundsVisible = BoundsVisible;
    Piece->DoRender(DeltaTime, TotalTime);
    Piece->ReflectionTexture = 0;  // borrowed: a piece must never free it
    Piece->AfterRender();
  }
}

// The pieces took their binding from the plane when they were cut, so a new one reaches them by
// cutting again. The other three bindings follow the same rule.
void TLevel_SplitPlane::BindTexture1(TLevel_TexturePoolEntry* Pool) {
  TLevel_Plane::BindTexture1(Pool);
  if (!Openings.empty()) Rebuild();
}

void TLevel_SplitPlane::BindTexture2(TLevel_TexturePoolEntry* Pool) {
  TLevel_Plane::BindTexture2(Pool);
  if (!Openings.empty()) Rebuild();
}

void TLevel_SplitPlane::BindLightmap(TLevel_TexturePoolEntry* Pool) {
  TLevel_Plane::BindLightmap(Pool);
  if (!Openings.empty()) Rebuild();
}

void TLevel_SplitPlane::BindTexture3(TLevel_TexturePoolEntry* Pool) {
  TLevel_Plane::BindTexture3(Pool);
  if (!Openings.empty()) Rebuild();
}

void TLevel_SplitPlane::SetIsVisible(bool Value) {
  TLevel_Plane::SetIsVisible(Value);
  for (const std::unique_ptr<TLevel_Plane>& Piece : Pieces) Piece->SetIsVisible(Value);
}

void TLevel_SplitPlane::CalcHesseNormal() {
  TLevel_Plane::CalcHesseNormal();
  for (const std::unique_ptr<TLevel_Plane>& Piece : Pieces) Piece->CalcHesseNormal();
}

bool TLevel_SplitPlane::SegmentHitsPolygon(const TVec3d& From, const TVec3d& To, TVec3d* Crossing) const {
  if (Pieces.empty()) return TLevel_Plane::SegmentHitsPolygon(From, To, Crossing);
  for (const std::unique_ptr<TLevel_Plane>& Piece : Pieces) {
    // A segment through an opening misses every piece and yields false. The pieces lie in one
    // plane, so the first hit serves as well as a later one, also for Crossing.
    if (Piece->SegmentHitsPolygon(From, To, Crossing)) return true;
  }
  return false;
}

}  // namespace qorvex
