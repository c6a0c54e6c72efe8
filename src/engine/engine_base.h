#pragma once
// TQorvexEngine_Base: the root of the engine chain (base -> render -> player -> collision ->
// game -> multiplayer game). It owns the one level, the view frustum and the sound engine, loads
// what every visit needs (global scripts, shaders, playlists, post-effect textures), checks the
// OpenGL capabilities, loads and unloads a level in a fixed order and turns error codes into
// texts and OnError events.
//
// Level states: no level -> LoadLevel -> loaded (LevelIsLoaded) -> UnloadLevel -> no level.
// LevelIsLoaded is set only by the last step of LoadLevel; an exception of an earlier step
// reaches the caller with it false.
//
// Destruction: the base destructor can only run the base's UnloadLevel; a subclass whose
// UnloadLevel does more unloads in its own destructor. The level goes before the sound engine
// (its emitters' streams belong to it).
//
// Main thread only; loading and unloading need the render context current.
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/engine_error.h"
#include "core/tobject.h"
#include "engine/engine_error_codes.h"
#include "level/node_ref.h"

namespace qorvex {

class TFrustum;
class TLevel;
class TLevel_Plane;
class TLevel_TexturePoolEntry;
class TQorSound_SoundEngine;

class TQorvexEngine_Base : public TObject {
 public:
  // Count and Total of the texture loading; a handler clears Continue to stop it. A negative
  // Total marks the gallery pictures of the game layer.
  using TProgressEvent =
      std::function<void(TObject* Sender, const std::string& PoolName, const std::string& ItemName,
                         int32_t Count, int32_t Total, bool& Continue)>;

  // Names of the global files and the level (the script and shader files' own names are kept
  // with their readers).
  static constexpr char kPostEffectEntryName[] = "PostEffectTextures";
  static constexpr char kConfigFile[] = "config.ini";
  static constexpr char kLevelAfterLoadedScript[] = "GeneralLevelScripts.Level_AfterLoaded";
  static constexpr char kLightmapItemSuffix[] = ".Lightmap";
  // OpenGL 1.3 (major * 10 + minor) and the texture units needed at all and for shaders.
  static constexpr int kMinimumGLVersion = 13;
  static constexpr int kMinimumTextureUnits = 2;
  static constexpr int kShaderTextureUnits = 3;

  // Clears EditorMode and DrawingPathNodeOverlay (no editor icons); creates the level (render
  // lists on), the frustum (published as CurrentFrustum) and the sound engine.
  TQorvexEngine_Base();
  // When a level is loaded, UnloadLevel(true); CurrentFrustum := nil; then frees the level, the
  // frustum, the sound engine and the post-effect pool.
  virtual ~TQorvexEngine_Base();
  TQorvexEngine_Base(const TQorvexEngine_Base&) = delete;
  TQorvexEngine_Base& operator=(const TQorvexEngine_Base&) = delete;

  // Virtual operations in slot order (slot 5 is the constructor).
  // The language text of Code, read now: 1 empty, 2 to 5 and 11 to 14 their own texts, any
  // other the unknown-error text.
  virtual void GetErrorText(int32_t Code, const std::string& Value, std::string& Text);
  // The script manager takes the level's script tree and compiles it.
  virtual void BindLevelScripts();
  // Every sound emitter of every room: connected to the sound engine, playlists resolved,
  // stream created.
  virtual void ActivateLevel();
  virtual void ApplyLevelSettings() {}
  virtual void RemoveActors() {}
  // Sets every folder variable (the viewer sets them itself at start).
  virtual void InitFolders(const std::string& Folder);
  // Global scripts (error 4 when missing), shaders (error 14), the playlist packages of the
  // sound folder and the post-effect pool, in this order; a missing file does not stop it.
  virtual void LoadGlobalFiles();
  // Error 3 below OpenGL 1.3 (and nothing more without a context), error 2 below two texture
  // units; iMultiTexCount := the units; iUseShaders := 1 with GLSL and three units, else -1;
  // error 5 when shaders are unsupported and the configuration file does not exist yet.
  virtual void CheckOpenGL();
  virtual void CreateMenuTextures() {}
  // Compiles the global and the level scripts.
  virtual void CompileScripts();
  // RemoveActors; with FreeTextures the textures of the level's pools in use; the global
  // textures; the level's scripts and the global variables; the level reset; no picture places.
  virtual void UnloadLevel(bool FreeTextures);

  // OnError(Self, Code, Value, GetErrorText) when OnError is set.
  void DoError(int32_t Code, const std::string& Value = "");
  // DoError naming a file by its path as the user reads it (ShownPath).
  void DoFileError(int32_t Code, const std::string& FileName);
  // The level's package index from Folder (empty: the program's texture folder), cleared
  // first, then from the user's texture folder added. Clear empties the index beforehand.
  void ScanTexturePackages(const std::string& Folder, bool Clear);
  // Unloads the current level and loads FileName (system form). False, nothing loaded, when
  // the file is missing or unreadable (error 13, the current level kept) or when the level
  // refused the map's header (the level reset). Exceptions of later steps go through with
  // LevelIsLoaded false.
  bool LoadLevel(const std::string& FileName);
  // Whether LoadLevel would refuse FileName (system form), found without unloading anything:
  // true after what LoadLevel would report (error 13 for a missing or unreadable file, the
  // level's message for a damaged package or a refused header).
  bool RefusesLevel(const std::string& FileName);
  // Loads the textures the level's surfaces and smoke use, then every room's lightmaps, with
  // OnProgress after each; a handler clearing Continue stops it. Errors 11 and 12 per missing
  // pool or texture.
  void LoadLevelTextures();

  TLevel& Level() const { return *level_; }
  TFrustum& Frustum() const { return *frustum_; }
  TQorSound_SoundEngine& SoundEngine() const { return *soundEngine_; }
  // Nil until LoadGlobalFiles; closed when no post-effect package was found.
  TLevel_TexturePoolEntry* PostEffectPool() const { return postEffectPool_.get(); }

  // Names of the texture pools the loaded level uses: sorted, case-sensitive, no doubles.
  std::set<std::string> TexturePoolNames;
  bool LevelIsLoaded = false;
  TEngineErrorEntry OnError;
  TProgressEvent OnProgress;
  int32_t ProgressTotal = 0;
  int32_t ProgressCount = 0;
  // The planes that show gallery pictures; not owned (the level's). An entry reads nil once a
  // script frees its plane; walks skip such entries.
  std::vector<TNodeRef<TLevel_Plane>> PicturePlaces;

 private:
  // Count + 1, OnProgress, Count and Total stored; false when the handler asked to stop.
  bool ReportProgress(const std::string& PoolName, const std::string& ItemName, int32_t& Count,
                      int32_t Total);

  std::unique_ptr<TQorSound_SoundEngine> soundEngine_;
  std::unique_ptr<TLevel> level_;
  std::unique_ptr<TFrustum> frustum_;
  std::unique_ptr<TLevel_TexturePoolEntry> postEffectPool_;
};

}  // namespace qorvex
