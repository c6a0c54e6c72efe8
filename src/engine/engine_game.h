#pragma once
// TQorvexEngine_Game: the single-player layer of the engine chain. It turns a loaded level into a
// gallery visit: it opens the gallery package of the visit and hangs its pictures on the level's
// picture places (planes with TagOneI 1, whose TagOneV X and Y give the place's proportions),
// each shrunk to its picture's proportions; it keeps the player's visible model and step sounds,
// knows the picture the player looks at, and loads a map with all of this in order (LoadMap).
//
// Picture arrangement: HangGallery draws the pictures for the places in scene order. With a seed
// of 0 or more the draws come from a generator of their own, so the same seed, map and gallery
// give the same arrangement on every machine, whatever else drew before; with -1 they come from
// the process-wide generator.
//
// Per map: LoadMap unloads the old level and loads the model and the level; ApplyLevelSettings
// opens the gallery; ActivateLevel hangs it and loads the step sounds; UnloadLevel closes the
// gallery and forgets the picked picture.
//
// Bots: every frame MovePlayer moves each bot after the player, with the bot's actor and camera
// in the engine's place, collision and gravity on (also while the player flies); the player
// cannot walk into an active bot. The bots are drawn in the normal pass; the own model only in
// mirrors (bReflectPlayers).
//
// Ownership: owns the player model, the gallery, the step-sound playlists, the bot list and the
// in-game menu list; the menus (the progress dialog, the picture information, the chat) are
// borrowed and may be nil. Main thread only; loading needs the render context current.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/vector_math.h"
#include "engine/engine_collision.h"
#include "engine/menu_texture_keeper.h"
#include "level/node_ref.h"
#include "net/game_player_model.h"
#include "sound/default_playlists.h"

namespace qorvex {

class TEngine_Actor;
class TEngine_KI_Actor;
class TEngine_KI_List;
class TIngameMenu;
class TIngameMenus;
class TglBitmap2D;
class TLevel_SimpleObject;
class TLevel_Light;
class TLevel_PathNode;
class TLevel_GalleryTexturePoolEntry;
class TLevel_Plane;
class TQ3Player;
class TQorSound_PlaylistManager;
class TGameHud;

class TQorvexEngine_Game : public TQorvexEngine_Collision {
 public:
  static constexpr char kDefaultGalleryFileName[] = "test.qtp";
  static constexpr const char* kPlayerModelExtension = kModelPackageExtension;
  static constexpr const char* kPlayerModelSkin = kModelSkinName;
  static constexpr char kWeaponTag[] = "tag_weapon";
  // Pictures are picked from their front within this distance.
  static constexpr double kPickDistance = 3.0;
  // Largest side of a menu texture.
  static constexpr int32_t kMaxMenuTextureSide = 4096;
  // The menus' skin while a level runs.
  static constexpr char kIngameMenuSkin[] = "skin2";
  // The path-node editor's keys (virtual-key codes).
  static constexpr int32_t kKeyLink = 79;       // O
  static constexpr int32_t kKeyUnlink = 80;     // P
  static constexpr int32_t kKeyDelete = 76;     // L
  static constexpr int32_t kKeySave = 75;       // K
  static constexpr int32_t kKeyBuildRoute = 74; // J
  static constexpr int32_t kKeyClearTable = 72; // H
  // Step-sound playlists in the order a step is decided in.
  static constexpr std::array<std::string_view, 5> kStepSoundOrder = {
      default_playlists::kStepWood, default_playlists::kStepMetal, default_playlists::kStepWater,
      default_playlists::kStepGras, default_playlists::kStepDefault};

  TQorvexEngine_Game();
  // Unloads a loaded level (the base destructor can only run the base's unloading).
  ~TQorvexEngine_Game() override;

  // Virtual operations in slot order, after the collision layer's.
  // Places the player without collision tests; the camera jumps there (no eye smoothing). With
  // ResetView or without InteractiveMode the vertical speed becomes 0.
  virtual void SetPlayerPosition(const TVec3d& Position, const TVec3d& Direction, bool ResetView);
  // SetAnimation(Animation, False) of the player model.
  virtual bool SetPlayerAnimation(int16_t Animation);
  // Nothing hangs on the model's "tag_weapon" afterwards.
  virtual void SelectWeapon(int32_t Index);
  virtual void FireWeapon(int32_t /*Kind*/, const TVec3d& /*Position*/,
                          const TVec3d& /*Direction*/, const TVec3d& /*Normal*/) {}
  // The start place StartId (-2 a random one, -1 the first), the origin when there is none;
  // the generator is seeded from the clock first.
  virtual void RespawnToPosition(int32_t StartId);
  // Unloads the level, then (unless FileName is empty) loads the player model and the map and
  // puts the player at a random start place. A map that does not load leaves no level: the
  // progress dialog is hidden and the host stays in its render mode.
  virtual void LoadMap(const std::string& FileName);
  // Whether a visit of the map FileName with the gallery GalleryName (named as GalleryFileName)
  // would be refused, found without ending the running one: true after the message that says
  // why (a damaged gallery, a missing, damaged or refused map).
  bool RefusesVisit(const std::string& FileName, const std::string& GalleryName);
  // Step sounds of the walking player and the sound listener at the camera; the render window's
  // unscaled times.
  virtual void UpdateSounds(double Delta, double Total);
  // PickedPicture := the picture place in front of the camera within kPickDistance, seen from its
  // front; true (and PictureChanged) when that changed, also when the place picked before was
  // freed since.
  virtual bool PickPicture(double Delta, double Total);

  // Codes 15 to 17, else the inherited texts.
  void GetErrorText(int32_t Code, const std::string& Value, std::string& Text) override;
  // The progress dialog tells what happens: compiling the scripts, then loading the level.
  void BindLevelScripts() override;
  // The inherited step; the gallery hung (HangGallery(GallerySeed)); the step sounds loaded.
  void ActivateLevel() override;
  // The inherited step; the gallery opened; the "Game.Settings." script variables.
  void ApplyLevelSettings() override;
  // The inherited step; the gallery closed; no picture picked or shown.
  void UnloadLevel(bool FreeTextures) override;
  // Below the level's fall height: a respawn first; after the frame the step sounds and the
  // picture picking.
  void ProcessFrame(double Delta, double Total) override;
  // The inherited step; the NextSong keys advance the game music, once per press; with
  // bPathEditorMode the path-node editor's keys (EditPathNodes).
  void ProcessInput(double Delta, double Total) override;
  // The inherited step; the model's animation and the actor's colour from the lights around it.
  // Bots always move with collision tests, so DoCollisionCheck is on during their part of the
  // step and gets its value back at the end.
  void MovePlayer(double Delta, double Total) override;
  // Refuses a move of the player into an active bot; one that leaves a bot it already overlaps
  // is allowed. Bots' moves are not tested against bots.
  void CheckActorCollision(const TVec3d& OldPosition, TVec3d& NewPosition, bool& Allowed) override;
  // The bots in the normal pass; with bReflectPlayers in reflections too, and in mirrored ones
  // the own model. The culled face is the opposite one afterwards.
  void RenderActors(TObject* Sender, TLevelRoom* Room, double Delta, double Total,
                    bool Mirrored) override;
  // The bots freed.
  void RemoveActors() override;
  // A texture "MENU_" + ID for every menu surface, of its menu's size (each side kept within 2
  // and kMaxMenuTextureSide and the GL's largest texture), else iDefMenuTexWidth x Height.
  void CreateMenuTextures() override;
  // Draws the surface's menu (or "Menu not found") into Texture and moves the menu's mouse to
  // where the view ray meets the surface within its TagOneF, (-100, -100) otherwise. A texture
  // whose pass state (AppendMenuPassState) is the one it was last drawn with keeps its picture:
  // the menu is neither drawn nor copied, the GL state its drawing left is put back, and the
  // mouse moves and clears happen as always.
  void RenderMenuObject(TLevel_SimpleObject& Object, int32_t MenuID, TglBitmap2D& Texture,
                        double Delta, double Total) override;
  // LookedAtMenu forgotten (once per frame, before the menu surfaces are drawn).
  void BeforeRenderLevel(double Delta, double Total) override;
  // Into menuPassState_: what decides the picture of Menu's pass into Texture (the sizes, the
  // clear colour, the texture, the menus) and Menu's drawn state at Total; false when the pass
  // has none and is drawn every frame: the menu has none, or Pointed, the menus' cursor is drawn.
  bool AppendMenuPassState(const TIngameMenu& Menu, const TglBitmap2D& Texture, bool Pointed, double Total);

  // One step of Bot while it is the engine's actor (MovePlayer): what it sees, gravity, its
  // decisions and its move. Delta and Total are MovePlayer's.
  void MoveBot(TEngine_KI_Actor& Bot, double Delta, double Total);
  // Draws a player model at Position (the eye point) turned by Rotation (view angles). The own
  // model and a model with Lights are lit by at most the first 8 lights, its material white
  // (colour material), and leave the lighting state as they found it; others get Colour.
  void DrawPlayerModel(TQ3Player& Model, const TVec3d& Position,
                       const std::vector<TLevel_Light*>* Lights, double Time,
                       const TVec4f& Colour, const TVec3d& Rotation);
  // The developer's path-node editor, one action per frame: a left click selects the node in
  // view as A, then as B (clicking A again makes B the new A, clicking B deselects it); with A
  // and B, O links A to B and P unlinks them; with A only, L deletes A; with nothing selected,
  // K saves the nodes and the route table into the map file, J builds the routes of the next
  // node the table lacks and H clears the table. Used keys are released.
  void EditPathNodes();
  // Both selections cleared (their selected flags too).
  void ClearPathNodeSelection();
  // The editor's U key: every path node freed, the selections that point into them cleared.
  void FreePathNodes();
  // The developer overlays, once per frame: the editor's key help in bPathEditorMode, else with
  // bShowDebugInfo the frame statistics, in the menus' debug window, after which the host's
  // projection is set again. The per-frame statistics are reset afterwards in every case.
  void DrawDebugOverlay(double Total, double Delta);
  // Value with two decimals and thousands separators, blanks in front up to Width characters.
  static std::string FormatNumber(int32_t Width, double Value);
  // "R:" red x 255 " G:" green x 255 " B:" blue x 255, whole numbers with thousands separators.
  static std::string ColorToText(const TVec3f& Colour);
  // A bot's render event: nothing while its room is not visible this frame.
  void DrawBot(TEngine_KI_Actor* Bot, double Time);

  // A new player model of the actor's skin (error 17 when its package is missing: the model
  // stays empty).
  void LoadPlayerModel();
  // Hangs the gallery's pictures on the level's picture places (see the header comment and
  // engine/picture_hanging.h); a picture that does not load leaves its place as the map made it,
  // listed, with the text naming the picture and the gallery as its description.
  void HangGallery(int32_t Seed);
  // True, with a log line and the gallery's message naming its file, when the gallery Name (as
  // GalleryFileName) is no package or a damaged one: the visit does not start. False without a
  // gallery file.
  bool RefuseDamagedGallery(const std::string& Name);
  // Lists the place and shows picture Name on it, shrunk to the picture's proportions
  // (FitPictureOnPlace). HangGallery calls it only for a picture that loaded.
  void HangPicture(TLevel_Plane& Place, const std::string& Name);
  // The legs animation for the actor's motion: 18 in the air; forward 14 (15 running), backward
  // 16, sideways 14 or 15, standing 22.
  static int16_t ChooseAnimation(const TEngine_Actor& Actor);

  TQ3Player& PlayerModel() const { return *playerModel_; }
  TLevel_GalleryTexturePoolEntry& Gallery() const { return *gallery_; }
  TQorSound_PlaylistManager& PlayerSounds() const { return *playerSounds_; }
  TEngine_KI_List& Bots() const { return *bots_; }
  TGameHud* Menus() const { return menus_; }
  // Borrowed; the owner sets it (no level loaded then) and clears it before freeing the menus.
  // The in-game menu list becomes the one the menus create.
  virtual void SetMenus(TGameHud* Menus);
  TIngameMenus& IngameMenus() const { return *ingameMenus_; }

  // The gallery package's path below its gallery folder: a file name, or with the sub-folders of
  // its category; a name that would lead out of the gallery folders opens nothing.
  std::string GalleryFileName = kDefaultGalleryFileName;
  // Seed of the picture arrangement; -1: the process-wide generator as it is.
  int32_t GallerySeed = -1;
  // The picture place in view; reads nil once a script frees it.
  TNodeRef<TLevel_Plane> PickedPicture;
  // PickedPicture changed in the last PickPicture; the main window clears it.
  bool PictureChanged = false;
  // Render-window time of the last step sound, seconds.
  double LastStepTime = 0;
  // The path-node editor's selections; read nil once the node is freed.
  TNodeRef<TLevel_PathNode> PathNodeA;
  TNodeRef<TLevel_PathNode> PathNodeB;
  // The menu the view ray meets this frame (nil when none) and the point met, in menu pixels.
  TIngameMenu* LookedAtMenu = nullptr;
  struct TMenuPoint {
    double x = 0, y = 0;
  } MenuPoint;

 private:
  // The gallery package's path: Name (a file name, or a path into a category's sub-folder) below
  // the program's galleries folder, else below the user's; empty when neither holds it or the
  // name would lead out of them.
  static std::string GalleryPath(const std::string& Name);

  // Freed last.
  std::unique_ptr<TIngameMenus> ingameMenus_;
  std::unique_ptr<TQ3Player> playerModel_;
  std::unique_ptr<TLevel_GalleryTexturePoolEntry> gallery_;
  std::unique_ptr<TQorSound_PlaylistManager> playerSounds_;
  TGameHud* menus_ = nullptr;
  // The menu textures drawn and the state each was drawn with (RenderMenuObject); the state
  // composed for the current pass, its buffer reused.
  TMenuTextureKeeper menuTextures_;
  std::string menuPassState_;
  // The last PickPicture picked a place (PickedPicture may have read nil since: freed).
  bool picturePicked_ = false;
  // Freed first.
  std::unique_ptr<TEngine_KI_List> bots_;
};

}  // namespace qorvex
