#include "engine/engine_game.h"

#include <array>
#include <cmath>
#include <string_view>
#include <vector>

#include "core/engine_options.h"
#include "core/folders.h"
#include "core/gallery_texture_pool_entry.h"
#include "core/language_texts.h"
#include "core/random_generator.h"
#include "engine/camera.h"
#include "engine/collision_queries.h"
#include "engine/engine_actor.h"
#include "engine/engine_host.h"
#include "engine/key_assignment.h"
#include "engine/q3_player.h"
#include "engine/viewer_menus.h"
#include "level/level.h"
#include "level/node_walk.h"
#include "level/plane.h"
#include "platform/disk_path.h"
#include "script/script_manager.h"
#include "sound/default_playlists.h"
#include "sound/playlist_manager.h"
#include "sound/sound_engine.h"
#include "sound/stream_entry.h"
#include "sound/streams.h"

namespace qorvex {

namespace {

// Step-sound playlists in the order the step is decided in.
constexpr std::array<std::string_view, 5> kStepSounds = {
    default_playlists::kStepWood, default_playlists::kStepMetal, default_playlists::kStepWater,
    default_playlists::kStepGras, default_playlists::kStepDefault};

// Gives a flag its value back when the scope ends, also through an exception.
class TFlagRestorer {
 public:
  TFlagRestorer(bool& Flag, bool Value) : flag_(Flag), saved_(Flag) { Flag = Value; }
  ~TFlagRestorer() { flag_ = saved_; }
  TFlagRestorer(const TFlagRestorer&) = delete;
  TFlagRestorer& operator=(const TFlagRestorer&) = delete;

 private:
  bool& flag_;
  bool saved_;
};

// Folder + Name when that file exists, else Fallback + Name when that one does; empty otherwise.
std::string FirstExisting(const std::string& Folder, const std::string& Fallback,
                          std::string_view Name) {
  for (const std::string* Base : {&Folder, &Fallback}) {
    std::string Path = *Base + std::string(Name);
    if (IsDiskFile(Path)) return Path;
  }
  return {};
}

// A file name without a folder part: what a server or a script may name as a gallery.
bool IsPlainFileName(std::string_view Name) {
  return !Name.empty() && Name != "." && Name != ".." &&
         Name.find_first_of("\\/:") == std::string_view::npos;
}

// From + F (To - From).
TVec3d Toward(const TVec3d& From, const TVec3d& To, double F) {
  return Vec3dAdd(From, Vec3dScale(Vec3dSub(To, From), F));
}

// A proportion usable as a divisor.
bool IsPositive(double Value) { return std::isfinite(Value) && Value > 0; }

}  // namespace

TQorvexEngine_Game::TQorvexEngine_Game()
    : playerModel_(std::make_unique<TQ3Player>()),
      gallery_(std::make_unique<TLevel_GalleryTexturePoolEntry>()),
      playerSounds_(std::make_unique<TQorSound_PlaylistManager>()) {}

TQorvexEngine_Game::~TQorvexEngine_Game() {
  if (LevelIsLoaded) UnloadLevel(true);
}

void TQorvexEngine_Game::SetPlayerPosition(const TVec3d& Position, const TVec3d& Direction,
                                           bool ResetView) {
  const TFlagRestorer NoCollision(DoCollisionCheck, false);
  TEngine_Actor& Body = Actor();
  Body.Position = Position;
  Body.ViewDirection = Direction;
  TDGL_Framework_Camera& View = Camera();
  View.SetPosition(Position);
  View.SetRotation(Direction);
  View.ResetCalcPosition();
  if (ResetView || !InteractiveMode) Body.MoveVector.z = 0;
}

bool TQorvexEngine_Game::SetPlayerAnimation(int16_t Animation) {
  return playerModel_->SetAnimation(Animation, false);
}

void TQorvexEngine_Game::SelectWeapon(int32_t /*Index*/) {
  playerModel_->Upper->AttachModel(kWeaponTag, nullptr);
}

void TQorvexEngine_Game::RespawnToPosition(int32_t StartId) {
  RandomGenerator.Randomize();
  TVec3d Position;
  TVec3d Rotation;
  if (!Level().GetStartPosition(StartId, Position, Actor().Height, Rotation)) {
    Position = {};
    Rotation = {};
  }
  SetPlayerPosition(Position, Rotation, true);
}

void TQorvexEngine_Game::LoadMap(const std::string& FileName) {
  if (menus_ != nullptr) Actor().SetSkinName(menus_->GetSkinName());
  if (Host() != nullptr) {
    Host()->RenderOneFrame();
    Host()->ProcessMessages();
  }
  UnloadLevel(true);
  if (FileName.empty()) return;
  if (menus_ != nullptr) menus_->SetProgress(Qor_Text_Engine_Level_LoadingLevel, 0);
  LoadPlayerModel();
  if (!LoadLevel(FileName)) {
    // Nothing to play: the menus stay.
    if (menus_ != nullptr) menus_->HideProgress();
    return;
  }
  PrepareLevel();
  DoMouseCapture = true;
  Actor().MoveVector = {};
  CenterMouse();
  RespawnToPosition(-2);
  if (menus_ != nullptr) menus_->HideProgress();
  if (Host() != nullptr) {
    Host()->ResetTimer();
    Host()->SetRenderMode(4);
  }
}

void TQorvexEngine_Game::UpdateSounds(double /*Delta*/, double Total) {
  const TEngine_Actor& Body = Actor();
  TQorSound_SoundEngine& Sound = SoundEngine();
  const TDGL_Framework_Camera& View = Camera();
  const bool Walking = Body.MoveForward || Body.MoveBackward || Body.StrafeLeft || Body.StrafeRight;
  if (Walking && !Body.InAir) {
    const double Speed = GameSpeed == 0 ? 1.0 : double(GameSpeed) / 100.0;
    const double Interval = (Body.Run ? 0.3 : 0.6) / Speed;
    if (Total - LastStepTime > Interval) {
      LastStepTime = Total;
      const std::string Material = Body.WalkOnMaterial;
      TQorSound_StreamEntry* Stream = nullptr;
      for (const std::string_view Name : kStepSounds) {
        if (Name == Material) {
          playerSounds_->CreateStream(&Sound, Name);
          Stream = Sound.Streams->FindByName(Name);
          if (Stream != nullptr) Stream->Set3DMode(0);
        } else {
          playerSounds_->RemoveStream(&Sound, Name);
        }
      }
      playerSounds_->Play(&Sound, Material, "");
      if (Stream != nullptr) {
        Stream->SetPosition(View.Position);
        Stream->Update3DPosition();
      }
    }
  }
  Sound.SetListener(View.Position, View.Angle);
}

bool TQorvexEngine_Game::PickPicture(double /*Delta*/, double /*Total*/) {
  const TDGL_Framework_Camera& View = Camera();
  const TVec3d Eye = View.Position;
  const TVec3d End = Vec3dAdd(Eye, Vec3dScale(ViewDirectionOf(View.Angle), kPickDistance));
  TLevel_Plane* const Old = PickedPicture.Get();
  PickedPicture = nullptr;
  for (const TNodeRef<TLevel_Plane>& Place : PicturePlaces) {
    if (!Place) continue;
    const double Distance = Place->DistanceFromPlane(Eye);
    if (Distance > 0 && Distance < kPickDistance && Place->SegmentHitsPolygon(Eye, End)) {
      PickedPicture = Place.Get();
      break;
    }
  }
  PictureChanged = PickedPicture.Get() != Old;
  return PictureChanged;
}

void TQorvexEngine_Game::GetErrorText(int32_t Code, const std::string& Value, std::string& Text) {
  using namespace EngineErrorCode;
  switch (Code) {
    case kWeaponDBFileNotFound: Text = Qor_Text_Errors_WeaponDBFileNotFound; break;
    case kWeaponEffectTexturesNotFound:
      Text = Qor_Text_Errors_WeaponEffectTexturesNotFound;
      break;
    case kSkinFileNotFound: Text = Qor_Text_Errors_SkinFileNotFound; break;
    default: TQorvexEngine_Collision::GetErrorText(Code, Value, Text); break;
  }
}

void TQorvexEngine_Game::BindLevelScripts() {
  auto Announce = [this](const std::string& Caption) {
    if (menus_ != nullptr) menus_->SetProgressCaption(Caption);
    if (Host() != nullptr) Host()->RenderOneFrame();
  };
  Announce(Qor_Text_Engine_Level_CompilingScripts);
  TQorvexEngine_Collision::BindLevelScripts();
  Announce(Qor_Text_Engine_Level_LoadingLevel);
}

void TQorvexEngine_Game::ActivateLevel() {
  TQorvexEngine_Collision::ActivateLevel();
  HangGallery(GallerySeed);
  const std::string Sounds =
      FirstExisting(SoundsFolder, UserSoundsFolder, default_playlists::kPlayerSoundsPackage);
  if (!Sounds.empty()) playerSounds_->LoadFromFile(Sounds);
  LastStepTime = 0;
}

std::string TQorvexEngine_Game::GalleryPath() const {
  if (!IsPlainFileName(GalleryFileName)) return {};
  return FirstExisting(GalleriesFolder, UserGalleriesFolder, GalleryFileName);
}

void TQorvexEngine_Game::ApplyLevelSettings() {
  TQorvexEngine_Collision::ApplyLevelSettings();
  const std::string Path = GalleryPath();
  if (!Path.empty()) {
    gallery_->OpenFile(DiskPath(Path).string(), fmShareDenyNone);
    gallery_->Quality = EngineOptions.sPicTextureScale;
  }
  if (!ScriptManager) return;
  TQorScript_GlobalVariables& Variables = ScriptManager->Variables;
  Variables.SetBoolean("Game.Settings.UseShaders", EngineOptions.iUseShaders == 1 ? 1 : 0);
  // The gallery object always exists, also when no file was opened.
  Variables.SetBoolean("Game.Settings.HasGallery", 1);
  Variables.SetInteger("Game.Settings.NumGalleryPictures", gallery_->TextureCount());
  Variables.SetInteger("Game.Settings.GalleryRandSeed", GallerySeed);
  Variables.SetString("Game.Settings.GalleryFileName", GalleryFileName);
}

void TQorvexEngine_Game::UnloadLevel(bool FreeTextures) {
  TQorvexEngine_Collision::UnloadLevel(FreeTextures);
  gallery_->Close(false, true);
  PickedPicture = nullptr;
  if (menus_ != nullptr) menus_->SetText(std::nullopt);
}

void TQorvexEngine_Game::ProcessFrame(double Delta, double Total) {
  const int32_t FallHeight = Level().LevelParams[3];
  if (FallHeight != 0 && FallHeight > Actor().Position.y) RespawnToPosition(-2);
  TQorvexEngine_Collision::ProcessFrame(Delta, Total);
  UpdateSounds(Delta, Total);
  PickPicture(Delta, Total);
}

void TQorvexEngine_Game::ProcessInput(double Delta, double Total) {
  TQorvexEngine_Collision::ProcessInput(Delta, Total);
  if (!InteractiveMode) return;
  if (IsKeyPressed(TKeyAction::NextSong)) {
    TQorSound_PlaylistManager* Music =
        EngineOptions.bUseCustomPlayList ? GameMusicPlaylists.get() : MenuSoundsPlaylists.get();
    if (Music != nullptr) {
      const TQorSound_PlayList* List = Music->FindByName(default_playlists::kGameMusic);
      Music->PlayNext(&SoundEngine(), default_playlists::kGameMusic,
                      List != nullptr && List->RandomOrder);
    }
    ReleaseKey(KeysOf(TKeyAction::NextSong).Key1);
    ReleaseKey(KeysOf(TKeyAction::NextSong).Key2);
  }
}

void TQorvexEngine_Game::MovePlayer(double Delta, double Total) {
  TQorvexEngine_Collision::MovePlayer(Delta, Total);
  SetPlayerAnimation(ChooseAnimation(Actor()));
  const TFlagRestorer BotsCollide(DoCollisionCheck, true);
  TVec3d Colour;
  GatherLights(Actor().Position, Colour);
  Actor().Color = {float(Colour.x), float(Colour.y), float(Colour.z)};
}

void TQorvexEngine_Game::LoadPlayerModel() {
  playerModel_ = std::make_unique<TQ3Player>();
  playerModel_->SetTextureQuality(EngineOptions.sModelTextureScale);
  const std::string Name = Actor().SkinName + kPlayerModelExtension;
  const std::string File = FirstExisting(ModelsFolder, UserModelsFolder, Name);
  if (File.empty()) {
    DoError(EngineErrorCode::kSkinFileNotFound, ModelsFolder + Name);
    return;
  }
  playerModel_->LoadFromPackage(File, kPlayerModelSkin);
  playerModel_->SetAnimation(kAnimLegsIdle, false);
  playerModel_->Upper->AttachModel(kWeaponTag, nullptr);
}

void TQorvexEngine_Game::HangGallery(int32_t Seed) {
  // Seed 0 or more: an arrangement of its own that no other draw can shift.
  TRandomGenerator Seeded(static_cast<uint32_t>(Seed));
  TRandomGenerator& Draws = Seed >= 0 ? Seeded : RandomGenerator;

  std::vector<TNodeRef<TLevel_Plane>> Places;
  for (const std::unique_ptr<TLevelRoom>& Room : Level().Rooms) {
    ForEachNode(*Room->Root, [&Places](TLevel_RootObject& Node) {
      auto* Plane = dynamic_cast<TLevel_Plane*>(&Node);
      if (Plane != nullptr && Plane->TagOneI == kPicturePlaceTag) Places.emplace_back(Plane);
    });
  }
  std::vector<std::string> Names = gallery_->TextureNames;
  const size_t Count = std::min(Places.size(), Names.size());
  for (size_t i = 0; i < Count; ++i) {
    const size_t Drawn = Draws.NextBelow(static_cast<uint32_t>(Names.size()));
    const std::string Name = Names[Drawn];
    Names.erase(Names.begin() + static_cast<std::ptrdiff_t>(Drawn));
    // A progress handler may have run a script that freed the place.
    if (!Places[i]) continue;
    HangPicture(*Places[i], Name);
    gallery_->LoadTexture(Name, false);
    ++ProgressCount;
    if (OnProgress) {
      bool Continue = true;
      OnProgress(this, gallery_->PoolName, Name, ProgressCount, -ProgressTotal, Continue);
    }
  }
}

void TQorvexEngine_Game::HangPicture(TLevel_Plane& Place, const std::string& Name) {
  PicturePlaces.emplace_back(&Place);
  TLevel_GalleryTexturePoolEntry& Pictures = *gallery_;
  Place.PictureDescription = Pictures.GetDescription(Name);
  Place.BindTexture1(&Pictures);
  Place.DoTexture1 = true;
  Place.Texture1Name = Name;
  Place.Tex1GenFlags = 1;

  // The picture's pixel size; a missing or empty one counts as square.
  double W = 2;
  double H = 2;
  if (Pictures.IsOpen) {
    const TPoint Size = Pictures.GetImageDimension(Name);
    if (Size.X > 0 && Size.Y > 0) {
      W = Size.X;
      H = Size.Y;
    }
  }
  // The fractions of the place's two edge pairs the picture keeps: A along C1-C4 and C2-C3,
  // L along C1-C2 and C4-C3. A place without usable proportions keeps its size.
  double A = 1;
  double L = 1;
  const double X = Place.TagOneV.x;
  const double Y = Place.TagOneV.y;
  if (IsPositive(X) && IsPositive(Y)) {
    if (H < W) {
      L = (H / W) * (X / Y);
      if (L > 1) {
        L = 1;
        A = (W / H) * (Y / X);
      }
    } else {
      A = (W / H) * (Y / X);
      if (A > 1) {
        L = (H / W) * (X / Y);
        A = 1;
      }
    }
  }

  // Each corner moves toward its partner on the edge, so the edge keeps the fraction, centred.
  const double M = (1 + A) / 2;
  const double O = (1 + L) / 2;
  std::vector<TVec3d>& C = Place.Vertices;
  auto Shrink = [](TVec3d& P, TVec3d& Q, double F) {
    const TVec3d OldP = P;
    P = Toward(Q, P, F);
    Q = Toward(OldP, Q, F);
  };
  Shrink(C[0], C[3], M);
  Shrink(C[1], C[2], M);
  Shrink(C[0], C[1], O);
  Shrink(C[3], C[2], O);
  Place.UpdateBoundingBox();

  std::vector<TVec3f>& T = Place.LightmapCoords;
  const float V = static_cast<float>(Vec3fDistance(T[0], T[3]) * (1 - M));
  const float U = static_cast<float>(Vec3fDistance(T[0], T[1]) * (1 - O));
  T[0] = Vec3fAdd(T[0], {V, U, 0});
  T[1] = Vec3fAdd(T[1], {V, -U, 0});
  T[2] = Vec3fAdd(T[2], {-V, -U, 0});
  T[3] = Vec3fAdd(T[3], {-V, U, 0});
}

int16_t TQorvexEngine_Game::ChooseAnimation(const TEngine_Actor& Actor) {
  if (Actor.InAir) return kAnimLegsJump;
  const double Forward = Actor.MoveVector.x;  // negative is forwards
  const int16_t Moving = Actor.Run ? kAnimLegsRun : kAnimLegsWalk;
  if (Forward < 0) return Moving;
  if (Forward > 0) return kAnimLegsBack;
  return Actor.MoveVector.y != 0 ? Moving : kAnimLegsIdle;
}

}  // namespace qorvex
