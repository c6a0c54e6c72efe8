/*
 * Runs a visit on top of the collision layer: it loads the map, moves and draws the player and the
 * bots, hangs gallery pictures and draws ingame menus into textures. LoadMap leads from unloading
 * the old level to the respawn in the new one. In a frame, MovePlayer lends the engine's current
 * actor and camera to one bot after another, so the player's collision handler judges their steps
 * too. The HUD and the host may be nil and are tested before use. Menus, gallery, picked picture
 * and path-node selection end with the level in UnloadLevel.
 */
#include "engine/engine_game.h"

#include <epoxy/gl.h>

#include <array>
#include <algorithm>
#include <cmath>
#include <numbers>
#include <string_view>
#include <vector>

#include "core/confined_file_name.h"
#include "core/engine_options.h"
#include "core/folders.h"
#include "core/frustum.h"
#include "core/gallery_texture_pool_entry.h"
#include "core/language_texts.h"
#include "core/log_line.h"
#include "core/random_generator.h"
#include "core/texture_engine.h"
#include "engine/camera.h"
#include "engine/collision_queries.h"
#include "engine/engine_actor.h"
#include "engine/engine_host.h"
#include "engine/engine_ki_actor.h"
#include "engine/engine_ki_list.h"
#include "engine/game_hud.h"
#include "engine/ingame_menus.h"
#include "engine/key_assignment.h"
#include "engine/picture_hanging.h"
#include "engine/q3_player.h"
#include "level/frame_to_texture_copy.h"
#include "level/level.h"
#include "level/light.h"
#include "level/map_message.h"
#include "level/path_node.h"
#include "level/path_node_table.h"
#include "level/plane.h"
#include "level/polygon.h"
#include "platform/disk_path.h"
#include "platform/gl_bitmap_2d.h"
#include "platform/gl_window_font.h"
#include "script/number_conversion.h"
#include "script/regional_settings.h"
#include "script/script_manager.h"
#include "sound/default_playlists.h"
#include "sound/game_music.h"
#include "sound/playlist_manager.h"
#include "sound/sound_engine.h"
#include "sound/stream_entry.h"
#include "sound/streams.h"

namespace qorvex {

namespace {

// Gives a flag its value back when the scope ends, also through an exception.
class TFlagRestorer {
 public:
  // saved_ reads the flag before the body overwrites it, so nested restorers of one flag unwind to
  // the value of the outermost scope.
  TFlagRestorer(bool& Flag, bool Value) : flag_(Flag), saved_(Flag) { Flag = Value; }
  ~TFlagRestorer() { flag_ = saved_; }
  TFlagRestorer(const TFlagRestorer&) = delete;
  TFlagRestorer& operator=(const TFlagRestorer&) = delete;

 private:
  bool& flag_;
  bool saved_;
};

// The lights a lit model uses at most (GL_LIGHT0 to GL_LIGHT7).
constexpr size_t kMaxModelLights = 8;
// A model's origin lies this far below the middle of its actor's height.
constexpr double kModelDrop = 0.2;
// Thirty model units make one level unit.
constexpr float kModelScale = 1.0f / 30.0f;
// The view ray's length for pointing at menus.
constexpr double kMenuPointReach = 20;
// The menu mouse position that hovers nothing.
constexpr double kNoMousePoint = -100;
constexpr char kMenuNotFound[] = "Menu not found";
constexpr char kLogRed[] = "RED";

// The texts GLU gives for the OpenGL error codes.
const char* GLErrorText(GLenum Code) {
  switch (Code) {
    case GL_NO_ERROR: return "no error";
    case GL_INVALID_ENUM: return "invalid enumerant";
    case GL_INVALID_VALUE: return "invalid value";
    case GL_INVALID_OPERATION: return "invalid operation";
    case GL_STACK_OVERFLOW: return "stack overflow";
    case GL_STACK_UNDERFLOW: return "stack underflow";
    case GL_OUT_OF_MEMORY: return "out of memory";
    case GL_INVALID_FRAMEBUFFER_OPERATION: return "invalid framebuffer operation";
    default: return "";
  }
}

// The system's number format: 18 significant digits, Digits decimals, with or without
// thousands separators.
std::string NumberText(double Value, int Digits, bool Thousands) {
  using namespace system_unit;
  return FloatToStrF(Value, Thousands ? ffNumber : ffFixed, 20, Digits, RegionalSettings());
}

// The path-node editor's key help: caption, capital and small letter.
constexpr std::array<std::array<const char*, 3>, 8> kEditorKeys = {{
    {"Add path node", "I", "i"},
    {"Connect 1 and 2", "O", "o"},
    {"Disconnect 1 and 2", "P", "p"},
    {"Delete selected", "L", "l"},
    {"Save path nodes", "K", "k"},
    {"Create table", "J", "j"},
    {"Clear ALL", "H", "h"},
    {"Leave editor mode", "M", "m"},
}};
// Gives the level's room states back when the scope ends, also through an exception.
class TRoomStatesRestorer {
 public:
  explicit TRoomStatesRestorer(TLevel& Level) : level_(Level) { Level.SaveRoomStates(); }
  ~TRoomStatesRestorer() { level_.RestoreRoomStates(); }
  TRoomStatesRestorer(const TRoomStatesRestorer&) = delete;
  TRoomStatesRestorer& operator=(const TRoomStatesRestorer&) = delete;

 private:
  TLevel& level_;
};

TVec3f ColourOf(const TVec3d& Colour) {
  return {float(Colour.x), float(Colour.y), float(Colour.z)};
}

}  // namespace

TQorvexEngine_Game::TQorvexEngine_Game()
    : ingameMenus_(std::make_unique<TIngameMenus>()),
      playerModel_(std::make_unique<TQ3Player>()),
      gallery_(std::make_unique<TLevel_GalleryTexturePoolEntry>()),
      playerSounds_(std::make_unique<TQorSound_PlaylistManager>()),
      bots_(std::make_unique<TEngine_KI_List>()) {
  // menus_ is read when a line arrives, not now, so a HUD set later by SetMenus gets the chat and
  // a nil one is skipped.
  bots_->OnChatLine = [this](const std::string& Text, const std::string& Sender,
                             const std::string& Colour) {
    if (menus_ != nullptr) menus_->AddChatLine(Text, Sender, Colour);
  };
  // The level's menu data goes into whichever list ingameMenus_ holds at loading time, also after
  // SetMenus has exchanged it.
  Level().OnIngameMenus = [this](TLevel*, TStream& Stream) {
    ingameMenus_->LoadFromStream(Stream);
  };
}

void TQorvexEngine_Game::SetMenus(TGameHud* Menus) {
  menus_ = Menus;
  if (Menus == nullptr) return;
  // The menu looked at belongs to the list that the next line destroys. Because that list is
  // replaced with its contents, the HUD has to be set before a map is loaded; a nil HUD keeps the
  // present list.
  LookedAtMenu = nullptr;
  ingameMenus_ = Menus->CreateIngameMenuList();
}

TQorvexEngine_Game::~TQorvexEngine_Game() {
  // This must run here: once this destructor has ended, a virtual UnloadLevel would no longer
  // reach this class, and the bots, gallery and menus it clears would be gone.
  if (LevelIsLoaded) UnloadLevel(true);
  // The level lives on in the base until its own destructor, so it must not keep a handler that
  // captures this layer.
  Level().OnIngameMenus = nullptr;
}

void TQorvexEngine_Game::SetPlayerPosition(const TVec3d& Position, const TVec3d& Direction,
                                           bool ResetView) {
  // With the check off, CollideCamera returns at once, so a jump across the level is not judged as
  // a step through its walls.
  const TFlagRestorer NoCollision(DoCollisionCheck, false);
  TEngine_Actor& Body = Actor();
  Body.Position = Position;
  Body.ViewDirection = Direction;
  TDGL_Framework_Camera& View = Camera();
  View.SetPosition(Position);
  View.SetRotation(Direction);
  View.ResetCalcPosition();
  // Falling speed ends on a reset or outside interactive mode; otherwise a player moved in mid-air
  // keeps falling. The horizontal speed is left alone, which is why LoadMap clears the whole
  // vector itself.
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
    // Without a start place the player goes to the origin with zero angles, whatever the failed
    // call may have written into the two variables.
    Position = {};
    Rotation = {};
  }
  SetPlayerPosition(Position, Rotation, true);
}

void TQorvexEngine_Game::LoadMap(const std::string& FileName) {
  // The skin name has to be set before LoadPlayerModel builds the model's file name from it.
  if (menus_ != nullptr) Actor().SetSkinName(menus_->GetSkinName());
  if (Host() != nullptr) {
    Host()->RenderOneFrame();
    Host()->ProcessMessages();
  }
  UnloadLevel(true);
  // An empty name is a plain unload: the old level is gone and no new one is started.
  if (FileName.empty()) return;
  if (menus_ != nullptr) menus_->SetProgress(Qor_Text_Engine_Level_LoadingLevel, 0);
  LoadPlayerModel();
  // The gallery is tested first, and a damaged one keeps the level from being loaded at all. By
  // now the old level is already unloaded; a caller who wants to keep it asks RefusesVisit
  // beforehand.
  if (RefuseDamagedGallery(GalleryFileName) || !LoadLevel(FileName)) {
    // Nothing to play: the menus stay.
    if (menus_ != nullptr) menus_->HideProgress();
    return;
  }
  PrepareLevel();
  DoMouseCapture = true;
  // SetPlayerPosition clears the vertical part alone, so the sideways and forward speed of the
  // previous visit must go here.
  Actor().MoveVector = {};
  CenterMouse();
  // Comes after LoadLevel because the start position is looked up in the new level.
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
    // GameSpeed is a percentage and 0 counts as normal speed. Running at 200 gives 0.3 / 2 = 0.15
    // seconds between steps, walking at 50 gives 0.6 / 0.5 = 1.2 seconds.
    const double Speed = GameSpeed == 0 ? 1.0 : double(GameSpeed) / 100.0;
    const double Interval = (Body.Run ? 0.3 : 0.6) / Speed;
    if (Total - LastStepTime > Interval) {
      LastStepTime = Total;
      const std::string Material = Body.WalkOnMaterial;
      TQorSound_StreamEntry* Stream = nullptr;
      // At most the stream of the present floor material is kept: its name gets a stream, the
      // other names of the list lose theirs. A material outside the list removes them all and
      // leaves Stream nil.
      for (const std::string_view Name : kStepSoundOrder) {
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
  // The listener follows the camera also while the player stands or is in the air.
  Sound.SetListener(View.Position, View.Angle);
}

bool TQorvexEngine_Game::PickPicture(double /*Delta*/, double /*Total*/) {
  const TDGL_Framework_Camera& View = Camera();
  const TVec3d Eye = View.Position;
  const TVec3d End = Vec3dAdd(Eye, Vec3dScale(ViewDirectionOf(View.Angle), kPickDistance));
  // Remembered before the reset below, so that the end of the search can tell a change from the
  // same picture seen again.
  TLevel_Plane* const Old = PickedPicture.Get();
  // A picked place that a script freed reads nil already; losing it is a change all the same,
  // or the picture information would keep showing its comment.
  const bool OldFreed = Old == nullptr && picturePicked_;
  PickedPicture = nullptr;
  for (const TNodeRef<TLevel_Plane>& Place : PicturePlaces) {
    if (!Place) continue;
    const double Distance = Place->DistanceFromPlane(Eye);
    // The eye must be on the positive side of the plane and nearer than kPickDistance, and the
    // view ray of that length must cross the polygon. The first match in list order wins, even if
    // a later place is nearer.
    if (Distance > 0 && Distance < kPickDistance && Place->SegmentHitsPolygon(Eye, End)) {
      PickedPicture = Place.Get();
      break;
    }
  }
  picturePicked_ = static_cast<bool>(PickedPicture);
  PictureChanged = PickedPicture.Get() != Old || OldFreed;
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
    // Other codes go down the chain to the base, which also has the text for unknown codes.
    default: TQorvexEngine_Collision::GetErrorText(Code, Value, Text); break;
  }
}

void TQorvexEngine_Game::BindLevelScripts() {
  // Compiling blocks the thread, so a frame is drawn at once to bring the new caption onto the
  // screen before the work starts.
  auto Announce = [this](const std::string& Caption) {
    if (menus_ != nullptr) menus_->SetProgressCaption(Caption);
    if (Host() != nullptr) Host()->RenderOneFrame();
  };
  Announce(Qor_Text_Engine_Level_CompilingScripts);
  TQorvexEngine_Collision::BindLevelScripts();
  Announce(Qor_Text_Engine_Level_LoadingLevel);
}

void TQorvexEngine_Game::ActivateLevel() {
  // The inherited step comes first: it builds the collision shapes and connects the level's sound
  // emitters before the menus, pictures and bots are set up.
  TQorvexEngine_Collision::ActivateLevel();
  for (int32_t Index = 0; Index < ingameMenus_->Count(); ++Index) {
    if (TIngameMenu* Menu = ingameMenus_->Item(Index)) Menu->DoCreate();
  }
  ingameMenus_->SwitchToSkin(kIngameMenuSkin);
  // Takes its pictures from the gallery that ApplyLevelSettings opens, so that step must have run
  // before this one.
  HangGallery(GallerySeed);
  bots_->ReloadChat();
  const std::string Sounds =
      FirstDiskFile(SoundsFolder, UserSoundsFolder, default_playlists::kPlayerSoundsPackage);
  // When neither folder has the package, playerSounds_ simply keeps what it held.
  if (!Sounds.empty()) playerSounds_->LoadFromFile(Sounds);
  LastStepTime = 0;
}

bool TQorvexEngine_Game::RefusesVisit(const std::string& FileName, const std::string& GalleryName) {
  // Same order as in LoadMap, and the level is not tested after a damaged gallery, so the user
  // gets one message rather than two.
  return RefuseDamagedGallery(GalleryName) || RefusesLevel(FileName);
}

bool TQorvexEngine_Game::RefuseDamagedGallery(const std::string& Name) {
  const std::string Path = GalleryPath(Name);
  // A missing gallery or a name that leaves the folders is not damage: the visit goes on, and
  // ApplyLevelSettings opens no file for it.
  if (Path.empty()) return false;
  const std::string File = DiskPath(Path).string();
  const std::string Fault = PackageFileFault(File);
  if (Fault.empty()) return false;
  LogLine("Gallery \"" + ShownPath(Path) + "\" is not hung: " + Fault);
  ShowMapMessage(FileMessageText("The gallery can not be hung, " + Fault, File), kGalleryErrorCaption);
  return true;
}

std::string TQorvexEngine_Game::GalleryPath(const std::string& Name) {
  // A gallery of a category lies in a sub-folder; no name may lead out of the two folders.
  if (!IsConfinedFileName(Name)) return {};
  return FirstDiskFile(GalleriesFolder, UserGalleriesFolder, Name);
}

void TQorvexEngine_Game::ApplyLevelSettings() {
  TQorvexEngine_Collision::ApplyLevelSettings();
  const std::string Path = GalleryPath(GalleryFileName);
  if (!Path.empty()) {
    gallery_->OpenFile(DiskPath(Path).string(), fmShareDenyNone);
    gallery_->Quality = EngineOptions.sPicTextureScale;
  }
  // Scripts learn the settings through global variables. These are written after the gallery was
  // opened, so that the picture count is that of the new file.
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
  // Goes first because it takes the selection marks off nodes that belong to the level about to be
  // reset.
  ClearPathNodeSelection();
  TQorvexEngine_Collision::UnloadLevel(FreeTextures);
  gallery_->Close(false, true);
  ingameMenus_->Clear();
  menuTextures_.Clear();
  // Pointed into the menu list just cleared.
  LookedAtMenu = nullptr;
  PickedPicture = nullptr;
  // Otherwise the nil picture together with a set flag would look to PickPicture like a place
  // freed by a script, and it would report a change.
  picturePicked_ = false;
  if (menus_ != nullptr) menus_->SetText(std::nullopt);
}

void TQorvexEngine_Game::ProcessFrame(double Delta, double Total) {
  // A fall limit of 0 means none. With a limit of -50, a player at height -50.5 is put back to a
  // start place before the inherited step, so the rest of the frame already works from there.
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
    PlayNextGameSong(&SoundEngine());
    // Both assigned keys are released, so holding one down skips a single song and not one per
    // frame.
    ReleaseKey(KeysOf(TKeyAction::NextSong).Key1);
    ReleaseKey(KeysOf(TKeyAction::NextSong).Key2);
  }
  if (EngineOptions.bPathEditorMode) EditPathNodes();
}

// What a key does depends on the selection: two nodes can be linked or unlinked, one can be
// deleted, and with none the nodes are saved or the route table is built or cleared. Picks fill A
// before B, and B moves up when A is deselected. If a script frees A while B is selected, no
// branch applies until the next pick.
void TQorvexEngine_Game::EditPathNodes() {
  TLevel& Level = this->Level();
  TLevel_PathNodeTable& Table = *Level.PathNodeTable;
  // True once per press: the key is released.
  const auto Take = [](int32_t Key) {
    if (!IsKeyPressed(Key, 0)) return false;
    ReleaseKey(Key);
    return true;
  };
  const auto Mark = [](TLevel_PathNode* Node, bool Selected) {
    if (Node != nullptr) Node->BoundsVisible = Selected ? 1 : 0;
  };
  TLevel_PathNode* const A = PathNodeA.Get();
  TLevel_PathNode* const B = PathNodeB.Get();

  if (KeyStates[kKeyMouseLeft] != 0) {
    ReleaseKey(kKeyMouseLeft);  // one pick per click
    TLevel_PathNode* const Picked = PickPathNode();
    // A click that meets no node leaves the selection as it is.
    if (Picked == nullptr) return;
    if (Picked == A) {
      Mark(A, false);
      // With nodes 1 and 2 selected, a click on 1 leaves 2 as the first and no second.
      PathNodeA = B;
      PathNodeB = nullptr;
    } else if (Picked == B) {
      Mark(B, false);
      PathNodeB = nullptr;
    } else {
      // A is taken already, so the pick becomes the second node and a former second one loses its
      // mark. With 1 and 2 selected, a click on 3 gives 1 and 3.
      if (A != nullptr) {
        Mark(B, false);
        PathNodeB = Picked;
      } else {
        PathNodeA = Picked;
      }
      Mark(Picked, true);
    }
    return;
  }

  if (A != nullptr && B != nullptr) {
    if (Take(kKeyLink)) {
      A->Links.Add(B);
    } else if (Take(kKeyUnlink)) {
      A->Links.Remove(B);
    } else {
      return;
    }
    ClearPathNodeSelection();
    // The stored routes were found over the old links and are dropped whenever the links or nodes
    // change here.
    Table.Clear();
  } else if (A != nullptr) {
    if (!Take(kKeyDelete)) return;
    // The selection lets go before the node is freed; the local A still names it for the deletion.
    ClearPathNodeSelection();
    // The freed node leaves every Links list by itself.
    Level.PathNodes->Children.DeleteO(A, true);
    Table.Clear();
  } else if (B == nullptr) {
    if (Take(kKeySave)) {
      if (!Level.SavePathNodes(DiskPath(Level.FileName).string()) && menus_ != nullptr) {
        menus_->AddLog("The path nodes could not be saved into " + ShownPath(Level.FileName), kLogRed);
      }
    } else if (Take(kKeyBuildRoute)) {
      const TLevel_ObjectList& Nodes = Level.PathNodes->Children;
      for (int32_t Index = 0; Index < Nodes.Count(); ++Index) {
        auto* Node = dynamic_cast<TLevel_PathNode*>(Nodes.ItemI(Index));
        // One key press builds the routes of one node, the first without an entry, so repeated
        // presses complete the table bit by bit and no single frame carries the whole work.
        if (Node != nullptr && !Table.ContainsSource(Node)) {
          Table.BuildRoutesFrom(Node, Level.PathNodes.get());
          break;
        }
      }
    } else if (Take(kKeyClearTable)) {
      Table.Clear();
    }
  }
}

std::string TQorvexEngine_Game::FormatNumber(int32_t Width, double Value) {
  std::string Text = NumberText(Value, 2, true);
  // Padding goes in front and longer texts are not cut. With comma and point as separators, 1234.5
  // in width 9 becomes "1,234.50" with one space before it; width 0 means no padding.
  if (Width > 0 && Text.size() < static_cast<size_t>(Width)) {
    Text.insert(0, static_cast<size_t>(Width) - Text.size(), ' ');
  }
  return Text;
}

std::string TQorvexEngine_Game::ColorToText(const TVec3f& Colour) {
  // Channels run from 0 to 1 and are shown as 0 to 255: (1, 0.2, 0) reads "R:255 G:51 B:0".
  return "R:" + NumberText(Colour.x * 255.0, 0, true) +
         " G:" + NumberText(Colour.y * 255.0, 0, true) +
         " B:" + NumberText(Colour.z * 255.0, 0, true);
}

void TQorvexEngine_Game::DrawDebugOverlay(double Total, double Delta) {
  const bool Editor = EngineOptions.bPathEditorMode;
  if (menus_ != nullptr && (Editor || EngineOptions.bShowDebugInfo)) {
    std::vector<TDebugRow>& Rows = menus_->DebugRows;
    Rows.clear();
    if (Editor) {
      for (const auto& Key : kEditorKeys) Rows.push_back({Key[0], Key[1], Key[2], std::nullopt});
    } else {
      const double G = Delta * 1000;
      // Delta is in seconds: 0.02 gives G = 20 ms and F = 50 frames a second. A zero delta counts
      // as 1000 frames instead of dividing by zero.
      const double F = G == 0 ? 1000 : 1000 / G;
      FrameTimeMs = G;
      FrameRate = F;
      const auto Count = [&Rows](const char* Caption, int32_t Value) {
        Rows.push_back({Caption, system_unit::IntToStr(Value), "", std::nullopt});
      };
      const auto Time = [&Rows, F](const char* Caption, double Ms) {
        // Shows a part's time, the rate it alone would allow and its share of the frame. At F =
        // 50, a part of 5 ms would allow 200 FPS and takes 50 / 200 = 25%. A time of zero leaves
        // the cells empty, as it has no rate.
        if (Ms > 0) {
          Rows.push_back({Caption, FormatNumber(0, Ms) + " ms",
                          FormatNumber(0, 1000 / Ms) + " FPS  (" +
                              FormatNumber(0, F / (1000 / Ms) * 100) + "%)",
                          std::nullopt});
        } else {
          Rows.push_back({Caption, "", "", std::nullopt});
        }
      };
      const TVec3f& C = Actor().Color;
      Rows.push_back({"FPS", Host() != nullptr ? Host()->FrameRateText() : "", "", std::nullopt});
      Rows.push_back({"Position Color", ColorToText(C), "", TVec4f{C.x, C.y, C.z, 1}});
      // Vertices of the frame times the frame rate, in millions: 30,000 at 50 frames a second are
      // 1.50.
      Rows.push_back({"Rendered vertexes", system_unit::IntToStr(RenderedVertexCount),
                      FormatNumber(9, RenderedVertexCount * F / 1000000) + " MVert/sec",
                      std::nullopt});
      Count("Texture switches", TextureSwitchCount);
      Count("Collision detection", CollisionTestCount);
      Count("Render passes", RenderPassCount);
      Count("Scripts executed", ScriptsExecutedCount);
      Time("Texture search time", TextureLookupTimeMs);
      Time("Render delta time", RenderTimeMs);
      Time("Smoke delta time", SmokeTimeMs);
      Time("Total delta time", FrameTimeMs);
      Time("Collision delta time", CollisionTimeMs);
      Time("Script delta time", ScriptTimeMs);
      Rows.push_back({"GL delta time", FormatNumber(0, G) + " ms", FormatNumber(0, F) + " FPS",
                      std::nullopt});
      Rows.push_back({"Loaded Texture size",
                      NumberText(iLoadedTextureMemory / 1024.0 / 1024.0, 2, false) + " MB", "",
                      std::nullopt});
      TQorSound_SoundEngine& Sound = SoundEngine();
      Rows.push_back({"Active sound streams", system_unit::IntToStr(Sound.GetChannelsPlaying()),
                      "", std::nullopt});
      Rows.push_back({"Sound CPU Usage", NumberText(Sound.GetCPUUsage(), 2, false) + "%", "",
                      std::nullopt});
      // Reading the error also clears it, so each error flag is shown once and code that asks
      // later in the frame does not see it again.
      const GLenum Error = glGetError();
      Rows.push_back({"glErrors", std::to_string(Error), GLErrorText(Error), std::nullopt});
    }
    menus_->BeginOverlay(Delta, Total);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    menus_->RenderDebugWindow();
    menus_->EndOverlay();
    // The overlay's 2D projection stays behind it; whatever the frame draws next is in 3D.
    if (Host() != nullptr) Host()->SetupProjection(-1, -1);
  }
  // Runs also while the overlay is hidden, so that the numbers stay those of one frame when it is
  // switched on.
  ResetFrameStatistics();
}

void TQorvexEngine_Game::ClearPathNodeSelection() {
  for (TNodeRef<TLevel_PathNode>* Selection : {&PathNodeA, &PathNodeB}) {
    // The reference reads nil once its node has been freed, so a mark is taken off living nodes
    // only.
    if (*Selection) (*Selection)->BoundsVisible = 0;
    *Selection = nullptr;
  }
}

void TQorvexEngine_Game::FreePathNodes() {
  // Before the nodes are freed, because the marks are written into them.
  ClearPathNodeSelection();
  Level().PathNodes->Children.Clear(true);
}

void TQorvexEngine_Game::MovePlayer(double Delta, double Total) {
  TQorvexEngine_Collision::MovePlayer(Delta, Total);
  // Chosen after the inherited step, from the movement that step left in the actor.
  SetPlayerAnimation(ChooseAnimation(Actor()));
  // Bots collide also while the player's own collision check is switched off; the player has been
  // moved already and is not affected.
  const TFlagRestorer BotsCollide(DoCollisionCheck, true);
  TVec3d Colour;
  GatherLights(Actor().Position, Colour);
  Actor().Color = ColourOf(Colour);

  TEngine_KI_List& Bots = *bots_;
  // No bot stays current after the step, also when one raises.
  struct TCurrentBotReset {
    TEngine_KI_List& List;
    ~TCurrentBotReset() { List.CurrentBot = nullptr; }
  } const Reset{Bots};
  TLevel& Level = this->Level();
  for (int32_t Index = 0; Index < Bots.Count(); ++Index) {
    TEngine_KI_Actor& Bot = *Bots.GetBot(Index);
    Bots.CurrentBot = &Bot;
    TLevelRoom* const Room = Level.GetRoomOfPoint(Bot.Position);
    TDGL_Framework_Camera& View = *Bot.Camera;
    // The bot's camera is first set to the bot's place without a handler, so that this is not
    // judged as a move.
    View.OnMove = nullptr;
    View.SetPosition(Bot.Position);
    View.SetRotation(Bot.ViewDirection);
    View.MoveVector = Bot.MoveVector;
    View.ResetCalcPosition();
    // From here the player's handler judges the bot's camera. CollideCamera asks for the current
    // actor, so UseActor must make that the bot before MoveBot moves it.
    View.OnMove = PlayerCamera().OnMove;
    UseActor(Bot, View);
    try {
      MoveBot(Bot, Delta, Total);
    } catch (...) {
      // An exception must not leave the engine with the bot as its current actor and camera.
      UsePlayerActor();
      throw;
    }
    UsePlayerActor();
    // The light list is refilled every frame, also while the room is not seen, so that it never
    // keeps a light a script freed meanwhile; the colour comes from a visible room only.
    if (Room == nullptr) {
      Bot.Lights.clear();
    } else {
      GatherLights(Bot.Position, Colour, Room, &Bot.Lights);
      // While the room is not seen the bot keeps its last colour.
      if (Room->LevelRoomState == kRoomVisible) Bot.Color = ColourOf(Colour);
    }
    Bot.Model->SetAnimation(ChooseAnimation(Bot), false);
  }
}

void TQorvexEngine_Game::MoveBot(TEngine_KI_Actor& Bot, double Delta, double Total) {
  TLevel& Level = this->Level();
  // The bot's camera, since MovePlayer has made it the current one.
  TDGL_Framework_Camera& View = Camera();
  {
    // The rooms the bot sees, for the collision tests of its step.
    const TRoomStatesRestorer States(Level);
    // The states start at unseen and the bot's own view marks the rooms it sees. CollideCamera
    // skips rooms in state 0, so with the player's visibility a bot elsewhere could walk through
    // walls. The restorer gives the player's states back at the end of the block.
    Level.SetRoomStates(0);
    TMatrix4f Projection{};
    // The view volume uses the projection set in OpenGL, so the render context must be current
    // here.
    glGetFloatv(GL_PROJECTION_MATRIX, Projection.data());
    TFrustum Sight;
    Sight.CalculateFromMatrices(Projection, CameraViewMatrix(View.Position, View.Angle));
    Level.CalcVisibleRooms(Level.GetRoomOfPoint(Bot.Position), Sight, Bot.Position);

    // A slow frame moves the bot by 0.1 seconds at most: after a pause of 0.5 seconds it takes one
    // short step, not a long one that might jump over a wall.
    const double Dt = std::min(Delta, 0.1);
    TVec3d V = View.MoveVector;
    if (DoCollisionCheck) {
      V.z -= double(Gravitation) * Dt;
      // Stored before the lift because CollideCamera reads and changes the actor's vertical speed,
      // not the local copy V.
      Bot.MoveVector = V;
      {
        const TFlagRestorer Lifting(IsLiftingCamera, true);
        // Lift counts downwards as positive, hence the sign: a speed of -2 over 0.1 seconds asks
        // for 0.2 down. Refused while falling means the bot stands on something, so its vertical
        // speed ends.
        if (!View.Lift(-V.z * Dt) && V.z < 0) {
          Bot.InAir = false;
          Bot.MoveVector = {V.x, V.y, 0};
        }
      }
    }
    // Runs after gravity, so the bot decides with its new vertical speed and InAir state; its
    // wishes are read back from Displacement and MoveVector.
    Bot.Update(Level, &PlayerActor(), Total, Dt);
    const TVec3d D = Bot.Displacement;
    V = Bot.MoveVector;
    {
      const TFlagRestorer Moving(IsMovingCamera, true);
      // The two directions are tried one after the other, and a refused one loses just its own
      // speed. A bot walking slantwise into a wall therefore slides along it instead of stopping.
      if (D.x != 0 && !View.Move(!DoCollisionCheck, D.x * Dt)) V.x = 0;
      if (D.y != 0 && !View.Slide(D.y * Dt)) V.y = 0;
    }
    View.Angle = {View.Angle.x, View.Angle.y, 0};
    // The camera holds the place that was really reached, while the actor may still stand where a
    // refused move put it for the test.
    Bot.Position = View.Position;
    Bot.MoveVector = V;
  }
  // The bounds may still be those of the last tried position.
  Bot.CalculateBoundsCube();
}

void TQorvexEngine_Game::CheckActorCollision(const TVec3d& OldPosition, TVec3d& /*NewPosition*/,
                                             bool& Allowed) {
  TEngine_Actor& Body = Actor();
  // While a bot is the current actor nothing is tested here, so bots do not block each other; they
  // stop the player alone.
  if (&Body != &PlayerActor()) return;
  for (int32_t Index = 0; Index < bots_->Count(); ++Index) {
    const TEngine_KI_Actor& Bot = *bots_->GetBot(Index);
    if (!Bot.Active || !Bot.CollideShape(*Body.CollisionBox)) continue;
    // Touching: refused unless the actor touched the bot already where it came from.
    const TVec3d Now = Body.Position;
    // The actor is put back to where it came from for a second test and then returned. If it
    // touched the bot there already, the move is let through, or the two would stay locked
    // together. The bounds follow both changes because the shape is computed from the position.
    Body.Position = OldPosition;
    Body.CalculateBoundsCube();
    const bool Touched = Bot.CollideShape(*Body.CollisionBox);
    Body.Position = Now;
    Body.CalculateBoundsCube();
    if (!Touched) {
      Allowed = false;
      return;
    }
  }
}

void TQorvexEngine_Game::RenderActors(TObject* /*Sender*/, TLevelRoom* Room, double /*Delta*/,
                                      double Total, bool Mirrored) {
  const bool Reflection = Room != nullptr;
  // Models are drawn with front faces culled, the level with back faces. A mirrored view turns the
  // winding round, so both settings swap, and the last line sets the level's again.
  glCullFace(Mirrored ? GL_BACK : GL_FRONT);
  if (EngineOptions.bReflectPlayers && Reflection) {
    glDisable(GL_BLEND);
    bots_->RenderAll(Total);
    // The player's own model is drawn in a mirrored picture alone; in the direct view the camera
    // sits at the actor's eyes.
    if (Mirrored) {
      const TVec3f& C = Actor().Color;
      DrawPlayerModel(*playerModel_, Camera().Position, &Lights, Total, {C.x, C.y, C.z, 1},
                      Actor().ViewDirection);
    }
  } else if (!Reflection) {
    glDisable(GL_BLEND);
    bots_->RenderAll(Total);
  }
  glCullFace(Mirrored ? GL_FRONT : GL_BACK);
}

void TQorvexEngine_Game::RemoveActors() {
  TQorvexEngine_Collision::RemoveActors();
  bots_->Clear();
}

void TQorvexEngine_Game::CreateMenuTextures() {
  if (!GlobalTextures) return;
  GLint Largest = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &Largest);
  // The card's limit is capped at kMaxMenuTextureSide and raised to 2, so the clamps below have a
  // valid range even if OpenGL leaves Largest at 0.
  const int32_t Limit = std::clamp<int32_t>(Largest, 2, kMaxMenuTextureSide);
  for (const std::unique_ptr<TLevelRoom>& Room : Level().Rooms) {
    const TLevel_ObjectList& Surfaces = Room->MenuElements->Children;
    for (int Index = 0; Index < Surfaces.Count(); ++Index) {
      const auto* Surface = dynamic_cast<const TLevel_SimpleObject*>(Surfaces.ItemI(Index));
      if (Surface == nullptr) continue;
      // A surface whose menu does not exist still gets a texture, in the default size, on which
      // RenderMenuObject can show its message.
      const TIngameMenu* Menu = ingameMenus_->ItemByID(Surface->TagTwoI);
      const int32_t W = Menu != nullptr ? Menu->Width() : EngineOptions.iDefMenuTexWidth;
      const int32_t H = Menu != nullptr ? Menu->Height() : EngineOptions.iDefMenuTexHeight;
      GlobalTextures->AddEmptyTexture(kMenuTexturePrefix + std::to_string(Surface->TagTwoI),
                                      std::clamp(W, 2, Limit), std::clamp(H, 2, Limit));
    }
  }
}

// Draws the menu into the frame buffer in its own pixel size, copies the result into Texture and
// clears the frame again. The steps are: set up 2D, find the point looked at, draw or keep the old
// picture, send the mouse position, copy, go back to 3D. It must therefore run before the visible
// scene is drawn.
void TQorvexEngine_Game::RenderMenuObject(TLevel_SimpleObject& Object, int32_t MenuID,
                                          TglBitmap2D& Texture, double Delta, double Total) {
  TIngameMenu* const Menu = ingameMenus_->ItemByID(MenuID);
  const int32_t W = Menu != nullptr ? Menu->Width() : EngineOptions.iDefMenuTexWidth;
  const int32_t H = Menu != nullptr ? Menu->Height() : EngineOptions.iDefMenuTexHeight;
  const TVec4f Clear = Menu != nullptr ? Menu->BackgroundColor() : TVec4f{0, 0, 0, 0};

  glPushMatrix();
  glClearColor(Clear.x, Clear.y, Clear.z, Clear.w);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glViewport(0, 0, W, H);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  // One unit is one menu pixel, with the origin at the top left and y downwards.
  glOrtho(0, W, H, 0, 1, -1);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glDisable(GL_LIGHTING);
  glDisable(GL_CULL_FACE);
  glDisable(GL_TEXTURE_2D);
  glDisable(GL_DEPTH_TEST);

  // Pointing: where the view ray meets the surface, in menu pixels.
  const TDGL_Framework_Camera& View = Camera();
  const TVec3d Eye = View.Position;
  const TVec3d Far = Vec3dAdd(Eye, Vec3dScale(ViewDirectionOf(View.Angle), kMenuPointReach));
  const auto* Surface = dynamic_cast<const TLevel_Polygon*>(&Object);
  TVec3d Hit;
  // TagOneF is the greatest distance at which the menu reacts. The surface must also be a polygon
  // with at least four corners, since corners 0, 1 and 3 are used below.
  const bool Pointed = Vec3dDistance(Object.RotationCentre, Eye) < Object.TagOneF && Surface != nullptr &&
                       Surface->Vertices.size() >= 4 && Surface->SegmentHitsPolygon(Eye, Far, &Hit);
  double U = 0;
  double V = 0;
  if (Pointed) {
    const std::vector<TVec3d>& C = Surface->Vertices;
    // Corner 0 is the menu's origin, the edge to corner 3 its width and the edge to corner 1 its
    // height. A hit 0.5 along a width of 2 on a menu 512 pixels wide gives U = 512 * 0.25 = 128.
    const double A = Vec3dDistance(C[0], C[3]);
    const double B = Vec3dDistance(C[0], C[1]);
    TVec3d Q = Vec3dSub(Hit, C[0]);
    // Takes the surface's rotation back about Z, then Y, then X, so that the hit can be measured
    // along the x and y axes.
    Q = Vec3dRotateDeg(Q, {}, -Object.RotationZ, false, false, true);
    Q = Vec3dRotateDeg(Q, {}, -Object.RotationY, false, true, false);
    Q = Vec3dRotateDeg(Q, {}, -Object.RotationX, true, false, false);
    // A degenerate edge gives 0 instead of a division by zero.
    U = A > 0 ? W * std::min(1.0, std::max(0.0, std::fabs(Q.x) / A)) : 0;
    V = B > 0 ? H * std::min(1.0, std::max(0.0, std::fabs(Q.y) / B)) : 0;
  }

  // The texture keeps its picture while everything that decides it stays the same; the menu's
  // own part is taken after its Render, with what Render changed itself.
  const bool Keepable = Menu != nullptr && AppendMenuPassState(*Menu, Texture, Pointed, Total);
  const bool Kept = Keepable && menuTextures_.Keeps(Texture, menuPassState_);
  bool Remembered = false;
  if (Kept) {
    // Render is skipped, so what it would have left behind is put back from the remembered pass.
    menuTextures_.RestoreLeftState(Texture);
  } else if (Menu != nullptr) {
    Menu->Render(Delta, Total);
    Remembered = AppendMenuPassState(*Menu, Texture, Pointed, Total);
  } else if (TGLWindowFont* Font = menus_ != nullptr ? menus_->MenuTextFont() : nullptr) {
    Font->Color = {1, 0, 0, 1};
    Font->TextOut(kMenuNotFound, 1, 44);
    Font->TextOut("ID = " + std::to_string(MenuID), 1, 64);
  }

  if (Pointed) {
    // Sent after the drawing, so a hover effect shows in a later pass.
    if (Menu != nullptr) Menu->DispatchMouseMove(U, V);
    LookedAtMenu = Menu;
    MenuPoint = {U, V};
    if (menus_ != nullptr) {
      menus_->DrawCursor(static_cast<int32_t>(std::lround(U)),
                         static_cast<int32_t>(std::lround(V)));
    }
  } else if (Menu != nullptr) {
    // Sent whenever the view is elsewhere, so that no menu item stays hovered after the player
    // looks away.
    Menu->DispatchMouseMove(kNoMousePoint, kNoMousePoint);
  }

  if (!Kept) {
    if (Remembered)
      menuTextures_.Remember(Texture, menuPassState_);
    else
      menuTextures_.Forget(Texture);
  }
  Texture.Bind();
  // The copy is cut to the texture, which CreateMenuTextures may have made smaller than the menu.
  if (!Kept) CopyFrameToTexture(std::min(W, Texture.Width()), std::min(H, Texture.Height()));
  // The menu's picture must not remain in the frame, also when no copy was made.
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glLoadIdentity();
  if (Host() != nullptr) Host()->SetupProjection(-1, -1);
  glPopMatrix();
}

// Writes what decides the menu's picture into menuPassState_ as one string of bytes, which
// RenderMenuObject compares with that of the remembered pass. False means the picture can not be
// kept and is drawn anew.
bool TQorvexEngine_Game::AppendMenuPassState(const TIngameMenu& Menu, const TglBitmap2D& Texture, bool Pointed,
                                             double Total) {
  // The cursor over a looked-at menu is drawn every frame.
  if (Pointed && menus_ != nullptr) return false;
  std::string& State = menuPassState_;
  State.clear();
  const auto Append = [&State](const auto& Value) {
    // Bytes are compared, so values added here must be plain ones without padding or owned memory
    // behind a pointer.
    State.append(reinterpret_cast<const char*>(&Value), sizeof(Value));
  };
  Append(&Menu);
  Append(Menu.Width());
  Append(Menu.Height());
  Append(Menu.BackgroundColor());
  Append(Texture.Serial());
  Append(Texture.Changes());
  Append(Texture.ID());
  Append(Texture.Width());
  Append(Texture.Height());
  Append(menus_);
  return Menu.AppendDrawnState(Total, State);
}

void TQorvexEngine_Game::BeforeRenderLevel(double /*Delta*/, double /*Total*/) {
  // A menu counts as looked at only if RenderMenuObject finds it pointed at again after this.
  LookedAtMenu = nullptr;
}

void TQorvexEngine_Game::DrawPlayerModel(TQ3Player& Model, const TVec3d& Position,
                                         const std::vector<TLevel_Light*>* LightList,
                                         double Time, const TVec4f& Colour,
                                         const TVec3d& Rotation) {
  // The player's model is lit even without a list of its own, by the layer's lights. Another model
  // without a list is drawn flat in Colour, which a lit model ignores.
  const bool Lit = &Model == playerModel_.get() || LightList != nullptr;
  const std::vector<TLevel_Light*>& Used = LightList != nullptr ? *LightList : Lights;
  const size_t Count = Lit ? std::min(Used.size(), kMaxModelLights) : 0;
  if (Lit) {
    // The lights' settings, their switches, lighting and the material come back when done.
    glPushAttrib(GL_LIGHTING_BIT);
    // ApplyGLLight takes the light's enum and enables it.
    for (size_t Index = 0; Index < Count; ++Index) {
      Used[Index]->ApplyGLLight(GL_LIGHT0 + static_cast<GLenum>(Index));
    }
    glEnable(GL_LIGHTING);
    // The scaling further down also changes the length of the normals; unless they are normalized
    // again the light comes out wrong.
    glEnable(GL_NORMALIZE);
    // The skin is lit in the colour white: with GL's default material (ambient 0.2, diffuse 0.8)
    // a face turned from the lights would keep 4 % of its skin, a black figure.
    glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
    glEnable(GL_COLOR_MATERIAL);
    glColor4f(1, 1, 1, 1);
  } else {
    glColor4f(Colour.x, Colour.y, Colour.z, Colour.w);
  }
  glDisable(GL_BLEND);
  glPushMatrix();
  // Position is at eye height. With a Height of 1.8 and the eye at 1.8, the origin comes to 1.8 -
  // 0.9 - 0.2 = 0.7.
  glTranslated(Position.x, Position.y - Actor().Height / 2 - kModelDrop, Position.z);
  // The model's z axis points up, the level's y axis does; the next turn is then about the model's
  // own upright axis.
  glRotated(-90, 1, 0, 0);
  glRotated(90 - Rotation.y, 0, 0, 1);
  // Looking up or down becomes a value from -1 to 1: an angle of 30 degrees gives -0.5.
  Model.Yaw = float(-std::sin(Rotation.x * std::numbers::pi / 180));
  glScalef(kModelScale, kModelScale, kModelScale);
  Model.Render(Time);
  glPopMatrix();
  if (Lit) {
    // Normalizing is not part of GL_LIGHTING_BIT, so glPopAttrib would leave it on.
    glDisable(GL_NORMALIZE);
    glPopAttrib();
  }
}

void TQorvexEngine_Game::DrawBot(TEngine_KI_Actor* Bot, double Time) {
  if (Bot == nullptr) return;
  const TLevelRoom* Room = Level().GetRoomOfPoint(Bot->Position);
  // A bot in an unseen room is skipped; one outside of all rooms is drawn, as nothing tells
  // whether it can be seen.
  if (Room != nullptr && Room->LevelRoomState == 0) return;
  const TVec3f& C = Bot->Color;
  DrawPlayerModel(*Bot->Model, Bot->Position, &Bot->Lights, Time, {C.x, C.y, C.z, 1},
                  Bot->ViewDirection);
}

void TQorvexEngine_Game::LoadPlayerModel() {
  // A fresh object drops all parts of the former skin. It stays in place when the file is missing,
  // so code that uses playerModel_ without a test finds an empty model rather than nil.
  playerModel_ = std::make_unique<TQ3Player>();
  playerModel_->SetTextureQuality(EngineOptions.sModelTextureScale);
  const std::string Name = Actor().SkinName + kPlayerModelExtension;
  const std::string File = FirstDiskFile(ModelsFolder, UserModelsFolder, Name);
  if (File.empty()) {
    DoFileError(EngineErrorCode::kSkinFileNotFound, ModelsFolder + Name);
    return;
  }
  playerModel_->LoadFromPackage(File, kPlayerModelSkin);
  playerModel_->SetAnimation(kAnimLegsIdle, false);
  playerModel_->Upper->AttachModel(kWeaponTag, nullptr);
}

void TQorvexEngine_Game::HangGallery(int32_t Seed) {
  // Seed 0 or more: an arrangement of its own that no other draw can shift.
  TRandomGenerator Seeded(static_cast<uint32_t>(Seed));
  // A negative seed draws from the shared generator, so the arrangement differs between visits;
  // the cast value in Seeded is then not used.
  TRandomGenerator& Draws = Seed >= 0 ? Seeded : RandomGenerator;
  ArrangePictures(ListPicturePlaces(Level()), gallery_->TextureNames, Draws,
                  [this](TLevel_Plane& Place, const std::string& Name) {
                    const std::string Fault = LoadGalleryPicture(*gallery_, Name);
                    if (Fault.empty()) {
                      HangPicture(Place, Name);
                    } else {
                      // No gap without a word: looking at the place tells which picture is missing.
                      PicturePlaces.emplace_back(&Place);
                      Place.PictureDescription = Fault;
                    }
                    // A picture that failed to load counts as well, so the progress still reaches
                    // its total.
                    ++ProgressCount;
                    if (OnProgress) {
                      bool Continue = true;
                      OnProgress(this, gallery_->PoolName, Name, ProgressCount, -ProgressTotal, Continue);
                    }
                  });
}

void TQorvexEngine_Game::HangPicture(TLevel_Plane& Place, const std::string& Name) {
  // The entry lets PickPicture find the place when the player looks at it.
  PicturePlaces.emplace_back(&Place);
  FitPictureOnPlace(Place, *gallery_, Name);
}

int16_t TQorvexEngine_Game::ChooseAnimation(const TEngine_Actor& Actor) {
  // The order decides: the jump beats any walking, forwards or backwards beats sideways. Moving
  // back and sideways at once shows the backward walk, purely sideways the walk or run.
  if (Actor.InAir) return kAnimLegsJump;
  const double Forward = Actor.MoveVector.x;  // negative is forwards
  const int16_t Moving = Actor.Run ? kAnimLegsRun : kAnimLegsWalk;
  if (Forward < 0) return Moving;
  if (Forward > 0) return kAnimLegsBack;
  return Actor.MoveVector.y != 0 ? Moving : kAnimLegsIdle;
}

}  // namespace qorvex
