// Smoke generators without GL: the particle simulation under chosen times and a seeded random
// source, the atlas, the record of both versions, the slot clamp and Assign.
#include "level/smoke_generator.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>
#include <typeinfo>

#include "core/random_generator.h"
#include "core/texture_pool_entry.h"
#include "level/node_factory.h"
#include "support/allocation_tracker.h"
#include "support/record_bytes.h"
#include "polygon_records.h"
#include "support/vector_expect.h"

namespace qorvex {
namespace {

using test::ExpectNear;
using test::LoadNode;
using test::RecordBytes;
using test::SaveNode;

// Exact in binary, so that emission times sum without rounding.
constexpr double kInterval = 1.0 / 128;
constexpr uint32_t kSeed = 12345;

bool AllSlotsDead(const TSmokeGenerator& Smoke) {
  for (const TSmokeParticle& P : Smoke.Particles) {
    if (P.Alive || P.LifeLeft != -1) return false;
  }
  return true;
}

// Every stored field differs from its default.
void FillStoredFields(TSmokeGenerator& Smoke) {
  Smoke.Name = "smoke";
  Smoke.SetPosition({1, 2, 3});
  Smoke.ParticleColor = {0.5, 0.25, 0.75};
  Smoke.StartAccModif = {0.1, 0.2, 0.3};
  Smoke.TexturePackage = "Effects";
  Smoke.TextureName = "puff";
  Smoke.SpreadModifiction = 1.5;
  Smoke.AccModifiction = 2.5;
  Smoke.MaxStartAlpha = 0.75;
  Smoke.MaxLifeTime = 7;
  Smoke.MaxRiseRate = 0.5;
  Smoke.StartSize = 0.125;
  Smoke.SetMaxParticles(9);
  Smoke.CreateDTime = 0.25;
  Smoke.ActiveState = false;
  Smoke.TagFloat = 1.25;
  Smoke.BeforeRenderScript = "Smoke.Before";
  Smoke.AfterRenderScript = "Smoke.After";
  Smoke.TagFloat2 = 2.25;
  Smoke.TagInt = -4;
  Smoke.TagInt2 = 8;
  Smoke.TagVec = {4, 5, 6};
  Smoke.TagVec2 = {-1, -2, -3};
  Smoke.TagBool = true;
  Smoke.TagBool2 = true;
}

// A generator drawing from its own seeded sequence, emitting every kInterval seconds, its
// emission clock started at time 0 as its first rendered frame would start it.
class SmokeSimulation : public ::testing::Test {
 protected:
  SmokeSimulation() {
    Smoke.SetRandomGenerator(Random);
    Smoke.CreateDTime = kInterval;
    Smoke.LastEmitTime = 0;
  }
  ~SmokeSimulation() override { FlushFreedNodes(); }

  TRandomGenerator Random{kSeed};
  TSmokeGenerator Smoke;
};

TEST_F(SmokeSimulation, APauseEmitsThreeParticlesAndCatchesUp) {
  Smoke.UpdateParticles(0, 0);
  EXPECT_EQ(Smoke.LiveCount, 0);
  Smoke.UpdateParticles(1, 1);
  EXPECT_EQ(Smoke.LiveCount, 3);
  for (size_t Slot = 0; Slot < 3; ++Slot) EXPECT_TRUE(Smoke.Particles[Slot].Alive) << Slot;
  EXPECT_FALSE(Smoke.Particles[3].Alive);
  EXPECT_EQ(Smoke.LastEmitTime, 1.0);
  // From then on one interval gives one particle.
  Smoke.UpdateParticles(kInterval, 1 + kInterval);
  EXPECT_EQ(Smoke.LiveCount, 4);
  EXPECT_EQ(Smoke.LastEmitTime, 1 + kInterval);
}

TEST_F(SmokeSimulation, TwoSlotsLimitAPauseToTwoParticles) {
  Smoke.SetMaxParticles(1);
  ASSERT_EQ(Smoke.Particles.size(), 2u);
  Smoke.UpdateParticles(1, 1);
  EXPECT_EQ(Smoke.LiveCount, 2);
  EXPECT_TRUE(Smoke.Particles[0].Alive && Smoke.Particles[1].Alive);
}

TEST_F(SmokeSimulation, InactiveGeneratorEmitsNothingAndMakesNoBurstWhenSwitchedOn) {
  Smoke.ActiveState = false;
  double Time = 0;
  for (int Frame = 1; Frame <= 200; ++Frame) {
    Time = Frame * kInterval;
    Smoke.UpdateParticles(kInterval, Time);
    ASSERT_EQ(Smoke.LiveCount, 0) << Frame;
  }
  EXPECT_TRUE(AllSlotsDead(Smoke));
  EXPECT_EQ(Smoke.LastEmitTime, Time);
  Smoke.ActiveState = true;
  Smoke.UpdateParticles(kInterval, Time + kInterval);
  EXPECT_EQ(Smoke.LiveCount, 1);
}

TEST_F(SmokeSimulation, LiveParticlesKeepFlyingWhenSwitchedOff) {
  Smoke.UpdateParticles(1, 1);
  ASSERT_EQ(Smoke.LiveCount, 3);
  Smoke.ActiveState = false;
  const double LifeLeft = Smoke.Particles[0].LifeLeft;
  Smoke.UpdateParticles(0.5, 1.5);
  EXPECT_EQ(Smoke.LiveCount, 3);
  EXPECT_EQ(Smoke.Particles[0].LifeLeft, LifeLeft - 0.5);
}

TEST_F(SmokeSimulation, EmissionDrawsItsRandomNumbersInOrder) {
  FillStoredFields(Smoke);
  Smoke.EmitParticle(2);
  TRandomGenerator Expected{kSeed};
  const auto Next = [&] { return Expected.NextFraction(); };
  const double Alpha = Next() * 0.75;
  const double VX = Next(), VY = Next(), VZ = Next();
  const double PX = Next(), PY = Next(), PZ = Next();
  const double Growth = Next() * 0.5;
  const TSmokeParticle& P = Smoke.Particles[2];
  EXPECT_TRUE(P.Alive);
  EXPECT_EQ(P.LifeLeft, 7);
  EXPECT_EQ(P.LifeTime, 7);
  EXPECT_EQ(P.Alpha, Alpha);
  EXPECT_EQ(P.StartAlpha, Alpha);
  ExpectNear(P.Velocity, {(VX - 0.5) * 2.5, 0.4 + (VY - 0.5) * 2.5, (VZ - 0.5) * 2.5}, "velocity");
  ExpectNear(P.Acceleration, {0.1, 0.2, 0.3}, "acceleration");
  ExpectNear(P.Position, {1 + (PX - 0.5) * 1.5, 2 + (PY - 0.5) * 1.5, 3 + (PZ - 0.5) * 1.5},
             "position");
  EXPECT_EQ(P.Size, 0.125);
  EXPECT_EQ(P.GrowthRate, Growth);
  EXPECT_EQ(Smoke.LiveCount, 1);
  EXPECT_EQ(Random.Seed(), Expected.Seed());
}

TEST_F(SmokeSimulation, AFrameMovesGrowsAndFadesInALiveParticle) {
  Smoke.ActiveState = false;
  Smoke.MaxLifeTime = 4;
  Smoke.EmitParticle(0);
  const TSmokeParticle Born = Smoke.Particles[0];
  Smoke.UpdateParticles(0.5, 0.5);
  const TSmokeParticle& P = Smoke.Particles[0];
  const TVec3d Velocity = Vec3dAdd(Born.Velocity, Vec3dScale(Born.Acceleration, 0.5));
  ExpectNear(P.Velocity, Velocity, "velocity");
  ExpectNear(P.Position, Vec3dAdd(Born.Position, Vec3dScale(Velocity, 0.5)), "position");
  EXPECT_DOUBLE_EQ(P.Size, Born.Size + Born.GrowthRate * 0.5);
  EXPECT_DOUBLE_EQ(P.Alpha, Born.StartAlpha / 8);
  EXPECT_EQ(P.LifeLeft, 3.5);
}

// Shown alpha over one particle's life of 4 s: (age / life) x (life left / life) x start alpha.
struct TAlphaCase {
  double Age;
  double ShareOfStartAlpha;
};

class SmokeShownAlpha : public SmokeSimulation, public ::testing::WithParamInterface<TAlphaCase> {};

TEST_P(SmokeShownAlpha, FadesInAndOut) {
  Smoke.MaxLifeTime = 4;
  Smoke.MaxStartAlpha = 1;
  Smoke.SetMaxParticles(0);
  Smoke.UpdateParticles(GetParam().Age, kInterval);  // emits, and the particle ages at once
  const TSmokeParticle& P = Smoke.Particles[0];
  ASSERT_TRUE(P.Alive);
  EXPECT_NEAR(TSmokeGenerator::ParticleShownAlpha(P), GetParam().ShareOfStartAlpha * P.StartAlpha,
              1e-12);
}

INSTANTIATE_TEST_SUITE_P(Ages, SmokeShownAlpha,
                         ::testing::Values(TAlphaCase{0, 0}, TAlphaCase{1, 3.0 / 16},
                                           TAlphaCase{2, 1.0 / 4}, TAlphaCase{3, 3.0 / 16},
                                           TAlphaCase{4 - 1.0 / 1024, (4 * 1024 - 1) / 16777216.0}));

TEST_F(SmokeSimulation, AParticleDiesOnceItsLifeHasPassed) {
  Smoke.ActiveState = false;
  Smoke.MaxLifeTime = 4;
  Smoke.EmitParticle(0);
  for (int Second = 1; Second <= 3; ++Second) {
    Smoke.UpdateParticles(1, Second);
    ASSERT_TRUE(Smoke.Particles[0].Alive) << Second;
  }
  Smoke.UpdateParticles(1, 4);
  EXPECT_FALSE(Smoke.Particles[0].Alive);
  EXPECT_EQ(Smoke.Particles[0].LifeLeft, -1);
  EXPECT_EQ(Smoke.LiveCount, 0);
}

TEST_F(SmokeSimulation, AnInvisibleParticleDiesInTheNextFrame) {
  Smoke.MaxStartAlpha = 0;
  Smoke.SetMaxParticles(0);
  Smoke.UpdateParticles(kInterval, kInterval);
  ASSERT_TRUE(Smoke.Particles[0].Alive);
  EXPECT_EQ(Smoke.Particles[0].LifeLeft, 0);
  Smoke.ActiveState = false;
  Smoke.UpdateParticles(1.0 / 1024, kInterval + 1.0 / 1024);
  EXPECT_FALSE(Smoke.Particles[0].Alive);
  EXPECT_EQ(Smoke.LiveCount, 0);
}

TEST_F(SmokeSimulation, AParticleOfNaNLifeIsKilledInItsFirstUpdate) {
  Smoke.MaxLifeTime = std::numeric_limits<double>::quiet_NaN();
  Smoke.SetMaxParticles(0);
  for (int Frame = 1; Frame <= 3; ++Frame) {
    Smoke.UpdateParticles(kInterval, Frame * kInterval);
    EXPECT_EQ(Smoke.LiveCount, 0) << Frame;
    EXPECT_TRUE(AllSlotsDead(Smoke)) << Frame;
  }
  // The slot is free: a sound life is emitted into it again.
  Smoke.MaxLifeTime = 5;
  Smoke.UpdateParticles(kInterval, 4 * kInterval);
  EXPECT_EQ(Smoke.LiveCount, 1);
  EXPECT_TRUE(Smoke.Particles[0].Alive);
}

// The atlas cell of a particle of the given life at the given age.
struct TCellCase {
  double LifeTime;
  double Age;
  int Cell;
};

class SmokeAtlasCell : public SmokeSimulation, public ::testing::WithParamInterface<TCellCase> {};

TEST_P(SmokeAtlasCell, StepsThroughSixteenCells) {
  Smoke.MaxLifeTime = GetParam().LifeTime;
  Smoke.EmitParticle(0);
  TSmokeParticle& P = Smoke.Particles[0];
  P.LifeLeft -= GetParam().Age;
  EXPECT_EQ(TSmokeGenerator::ParticleAtlasCell(P), GetParam().Cell);
}

INSTANTIATE_TEST_SUITE_P(
    Ages, SmokeAtlasCell,
    ::testing::Values(TCellCase{5, 0, 0}, TCellCase{5, 0.3125, 1}, TCellCase{5, 2.5, 8},
                      TCellCase{5, 4.99, 15},
                      TCellCase{std::numeric_limits<double>::infinity(), 1, 0}));

TEST(SmokeAtlas, FourByFourGridRowByRowAndAnUndrawnSeventeenthCell) {
  const TSmokeGenerator Smoke;
  for (int Cell = 0; Cell < 16; ++Cell) {
    SCOPED_TRACE(Cell);
    const TVec4d& C = Smoke.Atlas[static_cast<size_t>(Cell)];
    EXPECT_EQ(C.x, (Cell % 4) * 0.25);
    EXPECT_EQ(C.y, (Cell / 4) * 0.25);
    EXPECT_EQ(C.z, C.x + 0.25);
    EXPECT_EQ(C.w, C.y + 0.25);
  }
  const TVec4d& Last = Smoke.Atlas[16];
  EXPECT_EQ(Last.x, 0);
  EXPECT_EQ(Last.y, 1);
  EXPECT_EQ(Last.z, 0.25);
  EXPECT_EQ(Last.w, 1.25);
}

TEST(SmokeGenerator, NewGeneratorHasItsIdsAndDefaults) {
  TLevel_RootObject Root;
  auto* Smoke = dynamic_cast<TSmokeGenerator*>(CreateNodeOfType(5050, Root));
  ASSERT_NE(Smoke, nullptr);
  EXPECT_EQ(Smoke->TypeID, 5050);
  EXPECT_STREQ(Smoke->ScriptClass().Name, "TLevel_Smoke");
  ExpectNear(Smoke->Direction, {0, 0.4, 0}, "direction");
  EXPECT_EQ(Smoke->MarkerColor.y, 1);
  EXPECT_EQ(Smoke->MarkerColor.x, 0);
  EXPECT_EQ(Smoke->MaxParticles, 1000);
  EXPECT_EQ(Smoke->Particles.size(), 1001u);
  EXPECT_TRUE(AllSlotsDead(*Smoke));
  EXPECT_EQ(Smoke->LiveCount, 0);
  EXPECT_EQ(Smoke->LastEmitTime, -1);
  EXPECT_EQ(Smoke->CreateDTime, 0.01);
  EXPECT_TRUE(Smoke->ActiveState);
  ExpectNear(Smoke->StartAccModif, {0, -0.01, 0}, "acceleration");
  const std::unique_ptr<TLevel_RootObject> Like = Smoke->CreateLike();
  const TLevel_RootObject& LikeNode = *Like;
  EXPECT_EQ(typeid(LikeNode), typeid(TSmokeGenerator));
  FlushFreedNodes();
}

void AppendVec(RecordBytes& B, const TVec3d& V) { B.Double(V.x).Double(V.y).Double(V.z); }

// The generator's part of the given version, from the record table; LiveCount as given.
std::string SmokePart(const TSmokeGenerator& S, int32_t Version, int32_t LiveCount,
                      int32_t MaxParticles) {
  RecordBytes B;
  B.Int32(Version);
  AppendVec(B, S.ParticleColor);
  AppendVec(B, S.StartAccModif);
  B.String(S.TexturePackage).String(S.TextureName);
  for (double Value : {S.SpreadModifiction, S.AccModifiction, S.MaxStartAlpha, S.MaxLifeTime,
                       S.MaxRiseRate, S.StartSize}) {
    B.Double(Value);
  }
  B.Int32(MaxParticles).Int32(LiveCount).Double(S.CreateDTime);
  B.Int8(S.ActiveState ? 1 : 0).Double(S.TagFloat);
  if (Version >= 2) {
    B.String(S.BeforeRenderScript).String(S.AfterRenderScript).Double(S.TagFloat2);
    B.Int32(S.TagInt).Int32(S.TagInt2);
    AppendVec(B, S.TagVec);
    AppendVec(B, S.TagVec2);
    B.Int8(S.TagBool ? 1 : 0).Int8(S.TagBool2 ? 1 : 0);
  }
  return B.Bytes();
}

// Header, marker part at S's position, then Part and an empty child list.
std::string SmokeNodeRecord(const TSmokeGenerator& S, const std::string& Part) {
  RecordBytes B;
  B.Int32(2).String(S.Name).Int32(5050).Int8(1);
  B.Int32(1);
  AppendVec(B, S.Position);
  AppendVec(B, S.Direction);
  B.Int32(S.MarkerID).Raw(Part).Int32(2).Int32(0);
  return B.Bytes();
}

void ExpectVersion1Fields(const TSmokeGenerator& Read, const TSmokeGenerator& Source) {
  ExpectNear(Read.ParticleColor, Source.ParticleColor, "colour");
  ExpectNear(Read.StartAccModif, Source.StartAccModif, "acceleration");
  EXPECT_EQ(Read.TexturePackage, Source.TexturePackage);
  EXPECT_EQ(Read.TextureName, Source.TextureName);
  EXPECT_EQ(Read.SpreadModifiction, Source.SpreadModifiction);
  EXPECT_EQ(Read.AccModifiction, Source.AccModifiction);
  EXPECT_EQ(Read.MaxStartAlpha, Source.MaxStartAlpha);
  EXPECT_EQ(Read.MaxLifeTime, Source.MaxLifeTime);
  EXPECT_EQ(Read.MaxRiseRate, Source.MaxRiseRate);
  EXPECT_EQ(Read.StartSize, Source.StartSize);
  EXPECT_EQ(Read.MaxParticles, Source.MaxParticles);
  EXPECT_EQ(Read.CreateDTime, Source.CreateDTime);
  EXPECT_EQ(Read.ActiveState, Source.ActiveState);
  EXPECT_EQ(Read.TagFloat, Source.TagFloat);
}

void ExpectVersion2Fields(const TSmokeGenerator& Read, const TSmokeGenerator& Source) {
  EXPECT_EQ(Read.BeforeRenderScript, Source.BeforeRenderScript);
  EXPECT_EQ(Read.AfterRenderScript, Source.AfterRenderScript);
  EXPECT_EQ(Read.TagFloat2, Source.TagFloat2);
  EXPECT_EQ(Read.TagInt, Source.TagInt);
  EXPECT_EQ(Read.TagInt2, Source.TagInt2);
  ExpectNear(Read.TagVec, Source.TagVec, "tag vector");
  ExpectNear(Read.TagVec2, Source.TagVec2, "second tag vector");
  EXPECT_EQ(Read.TagBool, Source.TagBool);
  EXPECT_EQ(Read.TagBool2, Source.TagBool2);
}

class SmokeRecord : public ::testing::Test {
 protected:
  ~SmokeRecord() override { FlushFreedNodes(); }
};

TEST_F(SmokeRecord, Version2RoundTripsEveryStoredField) {
  TSmokeGenerator Source;
  FillStoredFields(Source);
  Source.SetMaxParticles(9);
  Source.EmitParticle(0);
  Source.EmitParticle(1);
  const std::string Bytes = SaveNode(Source);
  EXPECT_EQ(Bytes, SmokeNodeRecord(Source, SmokePart(Source, 2, 2, 9)));
  TSmokeGenerator Read;
  ASSERT_TRUE(LoadNode(Read, Bytes));
  ExpectVersion1Fields(Read, Source);
  ExpectVersion2Fields(Read, Source);
  ExpectNear(Read.Position, {1, 2, 3}, "position");
  EXPECT_EQ(SaveNode(Read), SmokeNodeRecord(Source, SmokePart(Source, 2, 0, 9)));
}

TEST_F(SmokeRecord, Version1LeavesScriptsAndLaterTagsAsTheyWere) {
  TSmokeGenerator Source;
  FillStoredFields(Source);
  TSmokeGenerator Read;
  Read.BeforeRenderScript = "Kept.Before";
  Read.TagInt2 = 77;
  Read.TagBool2 = true;
  ASSERT_TRUE(LoadNode(Read, SmokeNodeRecord(Source, SmokePart(Source, 1, 0, 9))));
  ExpectVersion1Fields(Read, Source);
  EXPECT_EQ(Read.BeforeRenderScript, "Kept.Before");
  EXPECT_EQ(Read.AfterRenderScript, "");
  EXPECT_EQ(Read.TagFloat2, 0);
  EXPECT_EQ(Read.TagInt2, 77);
  EXPECT_TRUE(Read.TagBool2);
  EXPECT_FALSE(Read.TagBool);
}

TEST_F(SmokeRecord, OtherVersionOrCutVersionReadsNothingMoreAndFails) {
  TSmokeGenerator Source;
  FillStoredFields(Source);
  // The marker's record ends 8 bytes (the empty child list) before an empty part's record.
  const size_t PartStart = SmokeNodeRecord(Source, "").size() - 8;
  const std::string CutVersion = SmokeNodeRecord(Source, SmokePart(Source, 2, 0, 9)).substr(0, PartStart + 2);
  for (const std::string& Bytes : {SmokeNodeRecord(Source, SmokePart(Source, 3, 0, 9)),
                                   SmokeNodeRecord(Source, SmokePart(Source, 0, 0, 9)), CutVersion}) {
    TSmokeGenerator Read;
    Read.EmitParticle(4);
    EXPECT_FALSE(LoadNode(Read, Bytes));
    EXPECT_EQ(Read.TextureName, "");
    EXPECT_EQ(Read.MaxParticles, 1000);
    EXPECT_EQ(Read.ParticleColor.x, 1);
    EXPECT_EQ(Read.LiveCount, 1);  // not restarted either
  }
}

TEST_F(SmokeRecord, ReadingRestartsWithEverySlotDead) {
  TSmokeGenerator Source;
  FillStoredFields(Source);
  TSmokeGenerator Read;
  Read.SetMaxParticles(9);
  Read.EmitParticle(3);
  Read.LastEmitTime = 2;
  ASSERT_TRUE(LoadNode(Read, SmokeNodeRecord(Source, SmokePart(Source, 2, 7, 9))));
  EXPECT_EQ(Read.LiveCount, 0);
  EXPECT_EQ(Read.Particles.size(), 10u);
  EXPECT_TRUE(AllSlotsDead(Read));
}

// A slot count from the map is held to -1 .. 65535 before anything is allocated.
struct TClampCase {
  int32_t Stored;
  int32_t Held;
};

class SmokeSlotClamp : public SmokeRecord, public ::testing::WithParamInterface<TClampCase> {};

TEST_P(SmokeSlotClamp, RecordAllocatesNoMoreThanTheHeldSlots) {
  TSmokeGenerator Source;
  FillStoredFields(Source);
  const std::string Bytes = SmokeNodeRecord(Source, SmokePart(Source, 2, 0, GetParam().Stored));
  TSmokeGenerator Read;
  size_t Largest = 0;
  {
    test::AllocationTracker Tracker;
    ASSERT_TRUE(LoadNode(Read, Bytes));
    Largest = Tracker.largest();
  }
  EXPECT_EQ(Read.MaxParticles, GetParam().Held);
  EXPECT_EQ(Read.Particles.size(), static_cast<size_t>(GetParam().Held + 1));
  EXPECT_LE(Largest, std::max<size_t>(Read.Particles.size() * sizeof(TSmokeParticle), 4096));
  EXPECT_EQ(SaveNode(Read), SmokeNodeRecord(Source, SmokePart(Source, 2, 0, GetParam().Held)));
}

INSTANTIATE_TEST_SUITE_P(Counts, SmokeSlotClamp,
                         ::testing::Values(TClampCase{std::numeric_limits<int32_t>::max(), 65535},
                                           TClampCase{65536, 65535}, TClampCase{65535, 65535},
                                           TClampCase{-1, -1}, TClampCase{-5, -1},
                                           TClampCase{std::numeric_limits<int32_t>::min(), -1}));

TEST(SmokeGenerator, NoSlotsMeansNoParticles) {
  TSmokeGenerator Smoke;
  Smoke.SetMaxParticles(-1);
  EXPECT_TRUE(Smoke.Particles.empty());
  Smoke.LastEmitTime = 0;
  Smoke.UpdateParticles(1, 1);
  EXPECT_EQ(Smoke.LiveCount, 0);
}

TEST(SmokeGenerator, AssignCopiesTheSettingsAndRestartsTheSlots) {
  TLevel_TexturePoolEntry Pool;
  Pool.PoolName = "Effects";
  TSmokeGenerator Source;
  FillStoredFields(Source);
  Source.SetTexturePool(&Pool);
  Source.LastEmitTime = 3;
  TSmokeGenerator Copy;
  Copy.SetMaxParticles(2);
  Copy.EmitParticle(1);
  Copy.Assign(&Source, false);
  ExpectVersion1Fields(Copy, Source);
  ExpectVersion2Fields(Copy, Source);
  ExpectNear(Copy.Position, {1, 2, 3}, "position");
  EXPECT_EQ(Copy.TexturePool, &Pool);
  EXPECT_EQ(Copy.Particles.size(), 10u);
  EXPECT_TRUE(AllSlotsDead(Copy));
  EXPECT_EQ(Copy.LiveCount, 0);
  EXPECT_EQ(Copy.LastEmitTime, -1);

  // From a plain marker only the marker's part.
  TLevel_PositionMarker Marker;
  Marker.SetMarkerID(6);
  Copy.Assign(&Marker, false);
  EXPECT_EQ(Copy.MarkerID, 6);
  EXPECT_EQ(Copy.TextureName, "puff");
}

TEST(SmokeGenerator, TexturePoolGivesOrEmptiesThePackageName) {
  TLevel_TexturePoolEntry Pool;
  Pool.PoolName = "Effects";
  TSmokeGenerator Smoke;
  Smoke.SetTexturePool(&Pool);
  EXPECT_EQ(Smoke.TexturePackage, "Effects");
  Smoke.SetTexturePool(nullptr);
  EXPECT_EQ(Smoke.TexturePool, nullptr);
  EXPECT_EQ(Smoke.TexturePackage, "");
}

}  // namespace
}  // namespace qorvex
