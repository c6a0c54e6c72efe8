#pragma once
// TSmokeGenerator (type id 5050, script class "TLevel_Smoke"): a marker that emits textured,
// camera-facing smoke puffs which rise, drift, grow, fade in and out and die. It advances and
// draws its particles in its own DoRender, once per rendered frame: a generator that is not
// rendered does not advance.
//
// Slots. All particles live in one array of MaxParticles + 1 slots, allocated only by
// SetMaxParticles (construction, records, Assign) and never during a frame. MaxParticles is held
// to -1 .. 65535 (-1: no slot; 65536 slots are about 8 MB), since a map may claim any count.
//
// Time and chance. The simulation (UpdateParticles, EmitParticle, KillParticle) makes no GL call
// and sees time only through its (DeltaTime, TotalTime) arguments, in seconds; its random numbers
// come from the process-wide RandomGenerator unless SetRandomGenerator gives another.
//
// Record part (after the marker's), int32 version 1 or 2 (written 2), then
//   1  ParticleColor, StartAccModif (three doubles each), TexturePackage, TextureName (int32
//      count and bytes), SpreadModifiction, AccModifiction, MaxStartAlpha, MaxLifeTime,
//      MaxRiseRate, StartSize (doubles), MaxParticles, LiveCount (int32), CreateDTime (double),
//      ActiveState (byte), TagFloat (double)
//   2  then BeforeRenderScript, AfterRenderScript (strings), TagFloat2 (double), TagInt, TagInt2
//      (int32), TagVec, TagVec2 (three doubles each), TagBool, TagBool2 (bytes)
// After a version 1 or 2 part the generator restarts with all slots dead (SetMaxParticles), so
// the stored LiveCount is dropped. Another version reads nothing more and fails the read. The
// texture pool is not stored: the level binds it by TexturePackage after loading.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/vector_math.h"
#include "level/position_marker.h"

namespace qorvex {

class TRandomGenerator;
class TLevel_TexturePoolEntry;

// One particle slot; never stored. A dead slot has Alive false and LifeLeft -1.
struct TSmokeParticle {
  bool Alive = false;
  TVec3d Position{};
  TVec3d Velocity{};
  TVec3d Acceleration{};
  double LifeLeft = -1;  // seconds
  double LifeTime = 0;   // seconds
  double Alpha = 0;      // rises from 0 to StartAlpha over the life
  double StartAlpha = 0;
  double GrowthRate = 0;  // size per second
  double Size = 0;        // half the quad's edge
};

class TSmokeGenerator : public TLevel_PositionMarker {
  QORVEX_SCRIPT_CLASS("TLevel_Smoke", &TLevel_RootObject::StaticScriptClass())

 public:
  static constexpr int32_t kRecordVersion = 2;
  static constexpr int32_t kMaxParticlesLimit = 65535;
  static constexpr int kAtlasCellCount = 17;
  static constexpr int kDrawnAtlasCells = 16;

  // The marker's defaults, TypeID 5050, direction (0, 0.4, 0), green marker colour, the atlas,
  // 1001 dead slots and the defaults below.
  TSmokeGenerator();
  std::unique_ptr<TLevel_RootObject> CreateLike() const override;
  using TLevel_RootObject::CreateLike;
  // The marker's Assign; from another generator its settings, pool, scripts and tags, the slot
  // count through SetMaxParticles (so the copy starts with all slots dead).
  void Assign(const TLevel_RootObject* Source, bool WithParent) override;
  void ReadData(TLevelRecordReader& Reader) override;
  void WriteData(TStreamWriter& Writer) const override;
  // Fires BeforeRenderScript and renders the marker; while Shown: starts the emission clock at
  // the first frame, advances and draws the particles with blending on and depth writes off,
  // turns depth writes on again and fires AfterRenderScript. Blending stays on. Context current.
  void DoRender(double DeltaTime, double TotalTime) override;

  // MaxParticles := N held to -1 .. kMaxParticlesLimit; the old slots are freed before N + 1
  // dead slots are allocated; LiveCount := 0.
  void SetMaxParticles(int32_t N);
  // Pool := Entry (not owned); TexturePackage := its name, empty for nil.
  void SetTexturePool(TLevel_TexturePoolEntry* Entry);
  // The random source of EmitParticle (not owned; it must outlive the generator's use of it).
  void SetRandomGenerator(TRandomGenerator& Generator) { Random_ = &Generator; }

  // Gives slot Slot a new particle at the marker (nothing for a slot outside the array).
  void EmitParticle(size_t Slot);
  // Marks slot Slot dead and counts it off LiveCount (nothing for a slot outside the array).
  void KillParticle(size_t Slot);
  // One frame: emits into dead slots, paced by CreateDTime with a backlog of at most three
  // intervals, and moves, fades, grows and kills the live ones. No GL call.
  void UpdateParticles(double DeltaTime, double TotalTime);
  // Binds the texture and draws every live particle as one batch of billboard quads; nothing
  // when the pool cannot give the texture. Context current.
  void RenderParticles();
  // The quad of P, facing the camera axes; inside glBegin(GL_QUADS).
  void DrawParticle(const TSmokeParticle& P) const;
  // CameraRight and CameraUp from the current model-view matrix.
  void ReadCameraAxes();
  // The 4 x 4 grid of cells 0..15 row by row; cell 16 (0, 1, 0.25, 1.25) is never drawn.
  void BuildAtlas();

  // The alpha a particle is drawn with: Alpha scaled by the life fraction left, so the puff
  // fades in and out (0 at birth and death, StartAlpha / 4 at half its life).
  static double ParticleShownAlpha(const TSmokeParticle& P);
  // The atlas cell of P's age, 16 steps over its life, held to 0..15 (NaN ages give 0).
  static int ParticleAtlasCell(const TSmokeParticle& P);

  std::vector<TSmokeParticle> Particles;
  std::array<TVec4d, kAtlasCellCount> Atlas{};  // (u0, v0, u1, v1)
  // Not owned: the level's pool list keeps its entries for the level's life and frees its rooms
  // first.
  TLevel_TexturePoolEntry* TexturePool = nullptr;
  std::string TexturePackage;
  std::string TextureName;
  TVec3d StartAccModif{0, -0.01, 0};
  double SpreadModifiction = 0.05;
  double AccModifiction = 0.1;
  double MaxStartAlpha = 0.2;
  double MaxLifeTime = 5.0;
  double MaxRiseRate = 0.19;
  double StartSize = 0.2;
  int32_t MaxParticles = 1000;
  int32_t LiveCount = 0;
  double LastEmitTime = -1;  // -1: not started
  double CreateDTime = 0.01;
  TVec3d ParticleColor{1, 1, 1};
  bool ActiveState = true;
  std::string BeforeRenderScript;
  std::string AfterRenderScript;
  TVec3d CameraRight{};
  TVec3d CameraUp{};
  double TagFloat = 0;
  double TagFloat2 = 0;
  int32_t TagInt = 0;
  int32_t TagInt2 = 0;
  TVec3d TagVec{};
  TVec3d TagVec2{};
  bool TagBool = false;
  bool TagBool2 = false;

 private:
  // The generator's fields of record version Version, read or written through Field in order.
  template <class Generator, class Visitor>
  static void VisitFields(Generator& Self, Visitor& Field, int32_t Version);

  TRandomGenerator* Random_;
};

}  // namespace qorvex
