#include "level/gras.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "core/engine_options.h"
#include "core/random_generator.h"
#include "level/record_fields.h"

namespace qorvex {

namespace {

// Origin and the settings from BaseHeight to TextureVariants, in record order: the one list that
// reading, writing and Assign walk.
template <class TVisit>
void GrasSettings(TVisit&& Visit) {
  Visit(&TLevel_Gras::Origin);
  Visit(&TLevel_Gras::BaseHeight);
  Visit(&TLevel_Gras::MinX);
  Visit(&TLevel_Gras::MaxX);
  Visit(&TLevel_Gras::MinZ);
  Visit(&TLevel_Gras::MaxZ);
  Visit(&TLevel_Gras::FadeEnd);
  Visit(&TLevel_Gras::FadeStart);
  Visit(&TLevel_Gras::DoFade);
  Visit(&TLevel_Gras::BladeHalfWidth);
  Visit(&TLevel_Gras::BladeHeight);
  Visit(&TLevel_Gras::BladeTexHeight);
  Visit(&TLevel_Gras::WindSpeed);
  Visit(&TLevel_Gras::WindStrength);
  Visit(&TLevel_Gras::SpacingX);
  Visit(&TLevel_Gras::SpacingZ);
  Visit(&TLevel_Gras::SizeJitter);
  Visit(&TLevel_Gras::HeightJitter);
  Visit(&TLevel_Gras::Seed);
  Visit(&TLevel_Gras::TextureVariants);
}

constexpr int64_t kAreaPointBytes = 2 * sizeof(float);
// A candidate moves at most this fraction of the spacing from its grid point.
constexpr double kScatter = 0.45;

// Grid points along one axis as the generation loop visits them, estimated in double precision.
double CandidatesAlong(float Min, float Max, float Spacing) {
  return std::fmax(1.0, (double(Max) - Min) / Spacing + 1);
}

// Crossings := where the edges of Area cross the row z = Z, by PointInPolygon2f's rule: the
// candidate (x, Z) lies inside when an odd number of them exceed x. One pass over the outline
// serves a whole row.
void RowCrossings(const std::vector<TVec2f>& Area, double Z, std::vector<double>& Crossings) {
  Crossings.clear();
  for (size_t I = 0, J = Area.size() - 1; I < Area.size(); J = I++) {
    double X = 0;
    if (PolygonEdgeCrossesRow(Area[I], Area[J], Z, X)) Crossings.push_back(X);
  }
}

// A random real in -1 <= r < 1.
double SignedFraction() { return 2 * RandomGenerator.NextFraction() - 1; }

}  // namespace

TLevel_Gras::TLevel_Gras() {
  TypeID = 6;
  DoBlending = true;
  BlendFunc1 = 4;
  BlendFunc2 = 5;
  DoCullFace = false;
  SetGrasDefaults();
}

std::unique_ptr<TLevel_RootObject> TLevel_Gras::CreateLike() const {
  return std::make_unique<TLevel_Gras>();
}

void TLevel_Gras::SetGrasDefaults() {
  Origin = {};
  BaseHeight = 0;
  MinX = -40;
  MaxX = 40;
  MinZ = -40;
  MaxZ = 40;
  FadeEnd = 50;
  FadeStart = 40;
  DoFade = true;
  BladeHalfWidth = 1.0f;
  BladeHeight = 1.5f;
  BladeTexHeight = 1.0f;
  WindSpeed = 1.0f;
  WindStrength = 0.2f;
  SpacingX = 2.0f;
  SpacingZ = 2.0f;
  SizeJitter = 0.5f;
  HeightJitter = 0.1f;
  Seed = 13030;
  TextureVariants = 3;
}

void TLevel_Gras::Assign(const TLevel_RootObject* Source, bool WithParent) {
  TLevel_SimpleObject::Assign(Source, WithParent);
  const auto* Gras = dynamic_cast<const TLevel_Gras*>(Source);
  if (Gras == nullptr) return;
  Area = Gras->Area;
  GrasSettings([&](auto Member) { this->*Member = Gras->*Member; });
}

void TLevel_Gras::ReadData(TLevelRecordReader& Reader) {
  TLevel_SimpleObject::ReadData(Reader);
  if (Reader.Failed()) return;
  int16_t Version = 0;
  if (!Reader.Read(Version)) return;
  Blades = {};
  if (Version != kRecordVersion) {
    Reader.Fail();
    return;
  }
  TRecordFieldReader Fields(Reader);
  GrasSettings([&](auto Member) { Fields(this->*Member); });
  int32_t LastIndex = 0;
  if (!Reader.Read(LastIndex) || !Reader.CheckCount(int64_t{LastIndex} + 1, kAreaPointBytes)) {
    Area = {};
    return;
  }
  const int64_t Count = int64_t{LastIndex} + 1;
  std::vector<TVec2f> Points(static_cast<size_t>(Count));
  for (TVec2f& Point : Points) Fields(Point.x), Fields(Point.y);
  Area = std::move(Points);
}

void TLevel_Gras::WriteData(TStreamWriter& Writer) const {
  TLevel_SimpleObject::WriteData(Writer);
  Writer.WriteInt16(kRecordVersion);
  TRecordFieldWriter Fields(Writer);
  GrasSettings([&](auto Member) { Fields(this->*Member); });
  Writer.WriteInt32(static_cast<int32_t>(Area.size()) - 1);
  for (const TVec2f& Point : Area) Fields(Point.x), Fields(Point.y);
}

int32_t TLevel_Gras::UsedTextureVariants() const { return std::max(TextureVariants, int32_t{1}); }

bool TLevel_Gras::GenerationBounded() const {
  if (!(SpacingX > 0) || !(SpacingZ > 0)) return false;
  const double Candidates =
      CandidatesAlong(MinX, MaxX, SpacingX) * CandidatesAlong(MinZ, MaxZ, SpacingZ);
  if (!std::isfinite(Candidates) || Candidates > kMaxGrasCandidates) return false;
  return Candidates * static_cast<double>(Area.size()) <= kMaxGrasAreaTests;
}

void TLevel_Gras::Generate(TRoomRoots Rooms, std::string_view GroundPath,
                           std::string_view Separator) {
  if (!EngineOptions.bRenderGras) return;
  Blades = {};
  RandomGenerator.SetSeed(static_cast<uint32_t>(Seed));
  if (!GenerationBounded()) return;
  const TLevel_Plane* Ground = FindGroundPlane(Rooms, GroundPath, Separator);
  const Picture Lightmap = LoadGroundLightmap(Ground);
  const auto Variants = static_cast<uint32_t>(UsedTextureVariants());

  // Both loops test after the step, so MinX >= MaxX still visits x = MinX. The coordinates are
  // singles like the bounds: a step too small to change one ends its loop.
  std::vector<double> Crossings;
  float Z = MinZ;
  do {
    RowCrossings(Area, Z, Crossings);
    float X = MinX;
    do {
      size_t Beyond = 0;  // PointInPolygon2f(Area, {X, Z}) holds when this is odd
      for (const double Crossing : Crossings) Beyond += X < Crossing ? 1 : 0;
      if (Beyond % 2 == 1) {
        TGrasBlade Blade;
        Blade.X = ClampSingle(static_cast<float>(X + SignedFraction() * SpacingX * kScatter), MinX, MaxX);
        Blade.Z = ClampSingle(static_cast<float>(Z + SignedFraction() * SpacingZ * kScatter), MinZ, MaxZ);
        Blade.Y = static_cast<float>((RandomGenerator.NextFraction() - 0.5) * HeightJitter + BaseHeight);
        Blade.TexOffset = static_cast<float>(double(RandomGenerator.NextBelow(Variants)) / Variants);
        Blade.SizeFactor = static_cast<float>((RandomGenerator.NextFraction() - 0.5) * SizeJitter + 1);
        const TVec3f GroundColor = SampleGroundColor(Ground, Lightmap, Origin, Blade.X, Blade.Z);
        Blade.ColorR = GroundColor.x;
        Blade.ColorG = GroundColor.y;
        Blade.ColorB = GroundColor.z;
        Blades.push_back(Blade);
      }
      const float NextX = X + SpacingX;
      if (!(NextX > X)) break;
      X = NextX;
    } while (X < MaxX);
    const float NextZ = Z + SpacingZ;
    if (!(NextZ > Z)) break;
    Z = NextZ;
  } while (Z < MaxZ);
}

}  // namespace qorvex
