// TSmokeGenerator: construction, records, Assign and the particle simulation (no GL here; the
// drawing is in smoke_generator_render.cpp).
#include "level/smoke_generator.h"

#include <algorithm>

#include "core/random_generator.h"
#include "core/texture_pool_entry.h"
#include "level/record_fields.h"

namespace qorvex {

namespace {

constexpr int32_t kFirstRecordVersion = 1;
constexpr double kAtlasStep = 1.0 / 4;
// At most this many emission intervals are made up after a pause.
constexpr double kEmissionBacklog = 3;

}  // namespace

TSmokeGenerator::TSmokeGenerator() : Random_(&RandomGenerator) {
  TypeID = 5050;
  Direction = {0, 0.4, 0};
  MarkerColor = {0, 1, 0, 1};
  BuildAtlas();
  // The default MaxParticles allocates nothing by itself; without this call there would be no slot
  // to emit into.
  SetMaxParticles(1000);
}

std::unique_ptr<TLevel_RootObject> TSmokeGenerator::CreateLike() const {
  return std::make_unique<TSmokeGenerator>();
}

void TSmokeGenerator::Assign(const TLevel_RootObject* Source, bool WithParent) {
  TLevel_PositionMarker::Assign(Source, WithParent);
  const auto* Smoke = dynamic_cast<const TSmokeGenerator*>(Source);
  if (Smoke == nullptr) return;
  ParticleColor = Smoke->ParticleColor;
  StartAccModif = Smoke->StartAccModif;
  // Sets TexturePackage from the pool's name, which is why that field has no line of its own here.
  SetTexturePool(Smoke->TexturePool);
  TextureName = Smoke->TextureName;
  SpreadModifiction = Smoke->SpreadModifiction;
  AccModifiction = Smoke->AccModifiction;
  MaxStartAlpha = Smoke->MaxStartAlpha;
  MaxLifeTime = Smoke->MaxLifeTime;
  MaxRiseRate = Smoke->MaxRiseRate;
  StartSize = Smoke->StartSize;
  // Goes through the setter so that array and count agree; the source's particles and emission
  // clock are not copied.
  SetMaxParticles(Smoke->MaxParticles);
  CreateDTime = Smoke->CreateDTime;
  ActiveState = Smoke->ActiveState;
  TagFloat = Smoke->TagFloat;
  TagFloat2 = Smoke->TagFloat2;
  TagInt = Smoke->TagInt;
  TagInt2 = Smoke->TagInt2;
  TagVec = Smoke->TagVec;
  TagVec2 = Smoke->TagVec2;
  TagBool = Smoke->TagBool;
  TagBool2 = Smoke->TagBool2;
  BeforeRenderScript = Smoke->BeforeRenderScript;
  AfterRenderScript = Smoke->AfterRenderScript;
}

// Self is const when writing and mutable when reading, so one list fixes the stream order for
// both. Later fields belong at the end, behind a check on a new version.
template <class Generator, class Visitor>
void TSmokeGenerator::VisitFields(Generator& Self, Visitor& Field, int32_t Version) {
  Field(Self.ParticleColor);
  Field(Self.StartAccModif);
  Field(Self.TexturePackage);
  Field(Self.TextureName);
  Field(Self.SpreadModifiction);
  Field(Self.AccModifiction);
  Field(Self.MaxStartAlpha);
  Field(Self.MaxLifeTime);
  Field(Self.MaxRiseRate);
  Field(Self.StartSize);
  Field(Self.MaxParticles);
  Field(Self.LiveCount);
  Field(Self.CreateDTime);
  Field(Self.ActiveState);
  Field(Self.TagFloat);
  // A version 1 record ends here and leaves the fields below as they were.
  if (Version < 2) return;
  Field(Self.BeforeRenderScript);
  Field(Self.AfterRenderScript);
  Field(Self.TagFloat2);
  Field(Self.TagInt);
  Field(Self.TagInt2);
  Field(Self.TagVec);
  Field(Self.TagVec2);
  Field(Self.TagBool);
  Field(Self.TagBool2);
}

void TSmokeGenerator::ReadData(TLevelRecordReader& Reader) {
  TLevel_PositionMarker::ReadData(Reader);
  if (Reader.Failed()) return;
  int32_t Version = 0;
  if (!Reader.Read(Version) || Version < kFirstRecordVersion || Version > kRecordVersion) {
    Reader.Fail();
    return;
  }
  TRecordFieldReader Field(Reader);
  VisitFields(*this, Field, Version);
  // The count just read is unchecked and the array still has its former size. This call clamps the
  // one, reallocates the other and resets the stored LiveCount.
  SetMaxParticles(MaxParticles);
}

void TSmokeGenerator::WriteData(TStreamWriter& Writer) const {
  TLevel_PositionMarker::WriteData(Writer);
  Writer.WriteInt32(kRecordVersion);
  TRecordFieldWriter Field(Writer);
  VisitFields(*this, Field, kRecordVersion);
}

// Emptying the array first matters for more than memory: resize alone would keep old particles
// alive while LiveCount says 0. The lower bound of -1 keeps the size from going negative, so -5
// gives no slots and 1000 gives 1001.
void TSmokeGenerator::SetMaxParticles(int32_t N) {
  Particles = {};  // freed before the new array is allocated
  MaxParticles = std::clamp(N, -1, kMaxParticlesLimit);
  Particles.resize(static_cast<size_t>(MaxParticles + 1));
  LiveCount = 0;
}

void TSmokeGenerator::SetTexturePool(TLevel_TexturePoolEntry* Entry) {
  TexturePool = Entry;
  TexturePackage = Entry != nullptr ? Entry->PoolName : std::string();
}

void TSmokeGenerator::BuildAtlas() {
  double U = 0;
  double V = 0;
  for (TVec4d& Cell : Atlas) {
    Cell = {U, V, U + kAtlasStep, V + kAtlasStep};
    U += kAtlasStep;
    // A row ends when the next cell would pass the right edge: four cells per row.
    if (U + kAtlasStep > 1) {
      U = 0;
      V += kAtlasStep;
    }
  }
}

// The slot must be dead, because LiveCount rises without a look at Alive. Every field of the slot
// is overwritten, so nothing of its former particle remains. The random draws run alpha, velocity,
// position, growth; another order would change the result for a given random sequence.
void TSmokeGenerator::EmitParticle(size_t Slot) {
  if (Slot >= Particles.size()) return;
  TSmokeParticle& P = Particles[Slot];
  const auto Centred = [this] { return Random_->NextFraction() - 0.5; };
  P.Alive = true;
  P.LifeLeft = P.LifeTime = MaxLifeTime;
  P.Alpha = P.StartAlpha = Random_->NextFraction() * MaxStartAlpha;
  // Each component's random number is drawn in x, y, z order.
  const double VX = Centred(), VY = Centred(), VZ = Centred();
  // A fraction of 0.75 for x becomes 0.25, and with AccModifiction 0.1 adds 0.025 to the x of
  // Direction.
  P.Velocity = Vec3dAdd(Direction, Vec3dScale({VX, VY, VZ}, AccModifiction));
  P.Acceleration = StartAccModif;
  const double PX = Centred(), PY = Centred(), PZ = Centred();
  P.Position = Vec3dAdd(Position, Vec3dScale({PX, PY, PZ}, SpreadModifiction));
  P.Size = StartSize;
  P.GrowthRate = Random_->NextFraction() * MaxRiseRate;
  ++LiveCount;
}

// The slot must be live, since the count drops on each call. The other fields keep their old
// values until EmitParticle reuses the slot.
void TSmokeGenerator::KillParticle(size_t Slot) {
  if (Slot >= Particles.size()) return;
  Particles[Slot].Alive = false;
  Particles[Slot].LifeLeft = -1;
  --LiveCount;
}

void TSmokeGenerator::UpdateParticles(double DeltaTime, double TotalTime) {
  const double Backlog = kEmissionBacklog * CreateDTime;
  for (size_t Slot = 0; Slot < Particles.size(); ++Slot) {
    // While no slot is dead the clock stands still, so this limit also applies when slots free up
    // again. With CreateDTime 0.01, a clock one second behind is moved to 0.03 before now, and
    // about three slots are filled instead of a hundred.
    if (TotalTime - LastEmitTime > Backlog) LastEmitTime = TotalTime - Backlog;
    TSmokeParticle& P = Particles[Slot];
    if (!P.Alive) {
      if (!ActiveState) {
        LastEmitTime = TotalTime;  // so that switching on again makes no burst
      } else if (TotalTime - LastEmitTime >= CreateDTime) {
        EmitParticle(Slot);
        // Advances by one interval, not to the present, so time left over counts for the next dead
        // slot in this pass or a later frame.
        LastEmitTime += CreateDTime;
      }
    }
    // A particle emitted just above passes on and is aged and moved by this whole frame.
    if (!P.Alive) continue;
    P.LifeLeft -= DeltaTime;
    // Written so that a NaN life (a script may set MaxLifeTime to NaN) dies too.
    if (!(P.LifeLeft > 0)) {
      // The loop has passed this slot's emission step, so it is refilled in the next frame at the
      // earliest.
      KillParticle(Slot);
      continue;
    }
    // Velocity changes first and the position then uses the new value; swapping the two lines
    // would alter every path.
    P.Velocity = Vec3dAdd(P.Velocity, Vec3dScale(P.Acceleration, DeltaTime));
    P.Position = Vec3dAdd(P.Position, Vec3dScale(P.Velocity, DeltaTime));
    P.Alpha = (P.LifeTime - P.LifeLeft) / P.LifeTime * P.StartAlpha;
    P.Size += P.GrowthRate * DeltaTime;
    if (P.Alpha <= 0) P.LifeLeft = 0;  // an invisible puff dies in the next frame
  }
}

// With StartAlpha 0.2 and 2.5 of 5 seconds left, Alpha is 0.1 and the shown value 0.05.
double TSmokeGenerator::ParticleShownAlpha(const TSmokeParticle& P) {
  return P.Alpha * P.LifeLeft / P.LifeTime;
}

int TSmokeGenerator::ParticleAtlasCell(const TSmokeParticle& P) {
  const double Step = (P.LifeTime - P.LifeLeft) / P.LifeTime * kDrawnAtlasCells;
  if (!(Step >= 0)) return 0;  // NaN (an infinite life) or a negative age
  // Tested before the cast, since converting a double outside the range of int is undefined. An
  // age of 1 second in a life of 5 gives 3.2, hence cell 3.
  if (Step >= kDrawnAtlasCells - 1) return kDrawnAtlasCells - 1;
  return static_cast<int>(Step);
}

}  // namespace qorvex
