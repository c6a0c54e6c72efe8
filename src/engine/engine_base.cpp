/*
 * Owns the level, the view frustum, the sound engine and the post-effect pool, and takes maps from
 * file to playable state and back. LoadLevel is the main path: it checks the file, unloads the old
 * map, reads the new one, binds its scripts, builds the render lists, loads textures and connects
 * the sound emitters. UnloadLevel releases what that path set up, and LevelIsLoaded is true only
 * between the two. Failures travel as numeric codes through DoError to the OnError handler.
 * ScanTexturePackages has to fill the package index before LoadGlobalFiles looks up the
 * post-effect package in it.
 */
#include "engine/engine_base.h"

#include <exception>
#include <fstream>
#include <utility>

#include "core/engine_options.h"
#include "core/folders.h"
#include "core/frustum.h"
#include "core/language_texts.h"
#include "core/script_event.h"
#include "core/text_trim.h"
#include "core/texture_engine.h"
#include "engine/shader.h"
#include "engine/shader_list.h"
#include "level/level.h"
#include "level/node_walk.h"
#include "level/simple_object.h"
#include "level/smoke_generator.h"
#include "level/sound_ermitter.h"
#include "level/surface_shader.h"
#include "platform/disk_path.h"
#include "platform/gl_texture_support.h"
#include "script/script_manager.h"
#include "sound/default_playlists.h"
#include "sound/playlist_manager_pool.h"
#include "sound/sound_engine.h"

namespace qorvex {

namespace {

// A map file the level can open: a regular file that opens for reading. The level's loader
// would end the program on a file it cannot open.
bool IsReadableFile(const std::string& FileName) {
  // This check comes first because opening a directory as a stream can succeed on some platforms.
  if (!IsDiskFile(FileName)) return false;
  const std::ifstream File(DiskPath(FileName), std::ios::binary);
  return File.is_open();
}

// The skybox is drawn (and its textures used) while its Back face is visible.
bool SkyBoxShown(const TLevel& Level) {
  // A Back face that is missing or of another type counts as a hidden skybox.
  const auto* Back = dynamic_cast<const TLevel_SimpleObject*>(Level.SkyBox->GetBack());
  return Back != nullptr && Back->IsVisible;
}

// Visits the skybox when it is shown, then every room's tree.
template <class Visit>
void ForEachLevelNode(TLevel& Level, Visit&& VisitNode) {
  // A hidden skybox is left out altogether, so its textures are neither counted nor loaded. Rooms
  // are visited whatever their visibility state.
  if (SkyBoxShown(Level)) ForEachNode(*Level.SkyBox, VisitNode);
  for (const std::unique_ptr<TLevelRoom>& Room : Level.Rooms) ForEachNode(*Room->Root, VisitNode);
}

}  // namespace

TQorvexEngine_Base::TQorvexEngine_Base()
    : soundEngine_(std::make_unique<TQorSound_SoundEngine>()),
      level_(std::make_unique<TLevel>()),
      frustum_(std::make_unique<TFrustum>()) {
  EditorMode = false;
  DrawingPathNodeOverlay = false;
  level_->UseRenderLists = 1;
  CurrentFrustum = frustum_.get();
}

TQorvexEngine_Base::~TQorvexEngine_Base() {
  if (LevelIsLoaded) {
    UnloadLevel(true);
  } else if (ScriptManager && ScriptManager->LevelScripts == level_->ScriptTree.get()) {
    // A load that failed after binding its scripts leaves the tree attached.
    ScriptManager->UnloadLevelScripts();
  }
  // Cleared only while it still points at this engine's frustum, so a pointer set elsewhere in the
  // meantime survives.
  if (CurrentFrustum == frustum_.get()) CurrentFrustum = nullptr;
  // The level goes before the sound engine because ActivateLevel gave its emitters a pointer to
  // the sound engine's link; the other order would leave them with a dangling pointer.
  level_.reset();
  frustum_.reset();
  soundEngine_.reset();
  postEffectPool_.reset();
}

// Text is assigned for every code, with a general message for unknown ones, so callers need not
// clear it. Value does not enter the text.
void TQorvexEngine_Base::GetErrorText(int32_t Code, const std::string& /*Value*/,
                                      std::string& Text) {
  using namespace EngineErrorCode;
  switch (Code) {
    case kNone: Text.clear(); break;
    case kNoMultiTexturing: Text = Qor_Text_Errors_NoMultiTexturing; break;
    case kTooOldOpenGLVersion: Text = Qor_Text_Errors_TooOldOpenGLVersion; break;
    case kScriptFileNotFound: Text = Qor_Text_Errors_ScriptFileNotFound; break;
    case kNoShaders: Text = Qor_Text_Errors_NoShaders; break;
    case kTexturePackageNotFound: Text = Qor_Text_Errors_TexturePackageNotFound; break;
    case kTextureNotFound: Text = Qor_Text_Errors_TextureNotFound; break;
    case kLevelFileNotFound: Text = Qor_Text_Errors_LevelFileNotFound; break;
    case kShaderFileNotFound: Text = Qor_Text_Errors_ShaderFileNotFound; break;
    default: Text = Qor_Text_Errors_UnknownErrorHasOccured; break;
  }
}

void TQorvexEngine_Base::BindLevelScripts() {
  if (!ScriptManager) return;
  // The level's tree is attached before compiling so that its scripts are there when CompileAll
  // runs. The manager gets a raw pointer, which is why it must let go of the tree before the level
  // is reset or freed.
  ScriptManager->AttachLevelScripts(level_->ScriptTree.get());
  ScriptManager->CompileAll(true);
}

void TQorvexEngine_Base::ActivateLevel() {
  // The link belongs to soundEngine_ and is shared by all emitters; each one receives it before
  // its playlists are resolved and its stream is created.
  TLevel_SoundEngineLink* Link = &soundEngine_->LevelLink();
  for (const std::unique_ptr<TLevelRoom>& Room : level_->Rooms) {
    ForEachNode(*Room->Root, [Link](TLevel_RootObject& Node) {
      if (auto* Emitter = dynamic_cast<TLevel_SoundErmitter*>(&Node)) {
        Emitter->SetSoundEngine(Link);
        Emitter->ResolvePlaylists();
        Emitter->CreateStream();
      }
    });
  }
}

// The qualified name is needed: an unqualified call would find this member function again and
// recurse without end.
void TQorvexEngine_Base::InitFolders(const std::string& Folder) { qorvex::InitFolders(Folder); }

// Each part stands alone: a missing script or shader file is reported and the remaining steps
// still run.
void TQorvexEngine_Base::LoadGlobalFiles() {
  const std::string GlobalScripts = ShadersFolder + std::string(kGlobalScriptsFileName);
  if (!IsDiskFile(GlobalScripts)) {
    // Reported even when there is no ScriptManager, since the file is checked first.
    DoFileError(EngineErrorCode::kScriptFileNotFound, GlobalScripts);
  } else if (ScriptManager) {
    ScriptManager->LoadGlobalScripts(GlobalScripts);
  }
  const std::string Shaders = ShadersFolder + std::string(kShaderPackageFileName);
  if (!IsDiskFile(Shaders)) {
    DoFileError(EngineErrorCode::kShaderFileNotFound, Shaders);
  } else if (ShaderList) {
    ShaderList->LoadFromFile(Shaders);
  }
  if (PlaylistPool)
    PlaylistPool->AddFolder(SoundsFolder, default_playlists::kPackageExtension, false);

  // A fresh entry replaces any earlier one, so a repeated call starts from an unopened pool. It
  // stays unopened, with no error raised, when the package is not in the index or in neither
  // folder.
  postEffectPool_ = std::make_unique<TLevel_TexturePoolEntry>();
  const std::string PackageFile = level_->PackageIndex->GetFileName(kPostEffectEntryName);
  if (PackageFile.empty()) return;
  // The first folder that holds the file wins, so a package in TexturesFolder hides one of the
  // same name in UserTexturesFolder.
  for (const std::string* Folder : {&TexturesFolder, &UserTexturesFolder}) {
    const std::string Path = *Folder + PackageFile;
    if (IsDiskFile(Path)) {
      postEffectPool_->OpenFile(DiskPath(Path).string(), fmShareDenyNone);
      return;
    }
  }
}

void TQorvexEngine_Base::CheckOpenGL() {
  using namespace EngineErrorCode;
  const TextureCapabilities Capabilities = CurrentTextureCapabilities();
  // Major and minor are packed into one number for the comparison: 2.1 becomes 21 and 4.6 becomes
  // 46.
  const int Version = Capabilities.glMajorVersion * 10 + Capabilities.glMinorVersion;
  if (Version < kMinimumGLVersion) {
    // An old version does not end the checks; one call can report the version, the texture units
    // and the shaders one after the other.
    DoError(kTooOldOpenGLVersion);
    // No context at all: there is nothing to ask.
    if (Version == 0) return;
  }
  const int Units = Capabilities.textureUnits;
  if (Units < kMinimumTextureUnits) DoError(kNoMultiTexturing);
  iMultiTexCount = Units;
  // The result is either 1 or -1, never 0: shaders need both GLSL and enough texture units.
  EngineOptions.iUseShaders = IsGLSLSupported() && Units >= kShaderTextureUnits ? 1 : -1;
  // The missing shaders are reported only while no config file exists on disk; the option itself
  // is set to -1 either way.
  if (EngineOptions.iUseShaders == -1 && !IsDiskFile(ConfigFolder + kConfigFile))
    DoError(kNoShaders);
}

void TQorvexEngine_Base::CompileScripts() {
  if (ScriptManager) ScriptManager->CompileAll(false);
}

// Also called by LoadLevel when no map is loaded, so each step has to cope with an empty level.
void TQorvexEngine_Base::UnloadLevel(bool FreeTextures) {
  RemoveActors();
  if (FreeTextures) {
    // TexturePoolNames tells which pools this map used, so it must be read here before it is
    // cleared below.
    for (const std::string& Name : TexturePoolNames) {
      if (TLevel_TexturePoolEntry* Pool = level_->TexturePool->GetEntryByName(Name)) {
        Pool->Textures.Clear();
      }
    }
  }
  if (GlobalTextures) GlobalTextures->Clear();
  TexturePoolNames.clear();
  // The script manager drops the level's script tree before Reset clears the level that owns it.
  if (ScriptManager) ScriptManager->UnloadLevelScripts();
  level_->Reset();
  LevelIsLoaded = false;
  PicturePlaces.clear();
}

void TQorvexEngine_Base::DoError(int32_t Code, const std::string& Value) {
  // Without a handler the error is dropped silently and no text is built.
  if (!OnError) return;
  std::string Text;
  GetErrorText(Code, Value, Text);
  OnError(this, Code, Value, Text);
}

void TQorvexEngine_Base::DoFileError(int32_t Code, const std::string& FileName) {
  DoError(Code, ShownPath(FileName));
}

void TQorvexEngine_Base::ScanTexturePackages(const std::string& Folder, bool Clear) {
  TPackageFileNameList& Index = *level_->PackageIndex;
  if (Clear) Index.Clear();
  // An empty Folder stands for TexturesFolder. The user folder is scanned in addition, whichever
  // folder was asked for.
  Index.ScanFolder(Folder.empty() ? TexturesFolder : Folder, true);
  Index.ScanFolder(UserTexturesFolder, false);
}

// True means the map must not be loaded. The trial runs on a temporary TLevel, so the level in
// play is not disturbed.
bool TQorvexEngine_Base::RefusesLevel(const std::string& FileName) {
  if (!IsReadableFile(FileName)) {
    DoError(EngineErrorCode::kLevelFileNotFound, FileName);
    return true;
  }
  TLevel Probe;
  return !Probe.ProbeFile(DiskPath(FileName).string());
}

bool TQorvexEngine_Base::LoadLevel(const std::string& FileName) {
  // Checked before anything is unloaded, so a wrong file name leaves the current map running. Once
  // past this point the old map is gone, even if the new one fails to load.
  if (!IsReadableFile(FileName)) {
    DoFileError(EngineErrorCode::kLevelFileNotFound, FileName);
    return false;
  }
  UnloadLevel(true);
  EngineLightRoot = nullptr;
  level_->Reset();
  if (!level_->LoadFromFile(DiskPath(FileName).string())) {
    // The level has shown why; what it read of the map is not played.
    level_->Reset();
    return false;
  }
  // Like every file name the system keeps, in its own path form.
  level_->FileName = FileName;
  BindLevelScripts();
  // Runs after BindLevelScripts, since the event needs compiled scripts, and before rooms are
  // linked and textures loaded, so the script cannot count on either.
  RunScriptEvent(nullptr, kLevelAfterLoadedScript);
  try {
    level_->LinkRoomsAndPortals();
  } catch (const std::exception&) {
    // Rooms that do not link are drawn without their portals.
  }
  ApplyLevelSettings();
  // The render lists first: the menu textures are made for the rooms' menu surfaces among them.
  level_->BuildRenderLists();
  CreateMenuTextures();
  LoadLevelTextures();
  ActivateLevel();
  // Set last, so handlers called during loading still see false. If a step above throws, the
  // destructor uses this to detach the scripts without a full unload.
  LevelIsLoaded = true;
  return true;
}

// Count goes up before the handler is called, so the first item reports 1. Continue is passed by
// reference: a handler that sets it to false stops the loading, and with no handler it stays true.
// ProgressTotal and ProgressCount change only after the handler returns, so inside it they still
// hold the previous values.
bool TQorvexEngine_Base::ReportProgress(const std::string& PoolName, const std::string& ItemName,
                                        int32_t& Count, int32_t Total) {
  ++Count;
  bool Continue = true;
  if (OnProgress) OnProgress(this, PoolName, ItemName, Count, Total, Continue);
  ProgressTotal = Total;
  ProgressCount = Count;
  return Continue;
}

void TQorvexEngine_Base::LoadLevelTextures() {
  TLevel& Level = *level_;
  TexturePoolNames.clear();
  // (pool, texture) of every slot that names both; sorted, so a pool's textures are adjacent.
  std::set<std::pair<std::string, std::string>> Slots;
  auto AddSlot = [this, &Slots](const std::string& Pool, const std::string& Texture) {
    // A blank pool name means an unused slot. Trim serves only this test; the name is stored as
    // written.
    if (Trim(Pool).empty()) return;
    // A pool named without a texture is still recorded, so it is checked for being open below and
    // cleared by UnloadLevel.
    TexturePoolNames.insert(Pool);
    if (!Texture.empty()) Slots.emplace(Pool, Texture);
  };
  ForEachLevelNode(Level, [&AddSlot](TLevel_RootObject& Node) {
    if (const auto* Surface = dynamic_cast<const TLevel_SimpleObject*>(&Node)) {
      AddSlot(Surface->Texture1Package, Surface->Texture1Name);
      AddSlot(Surface->Texture2Package, Surface->Texture2Name);
    } else if (const auto* Smoke = dynamic_cast<const TSmokeGenerator*>(&Node)) {
      AddSlot(Smoke->TexturePackage, Smoke->TextureName);
    }
  });

  // The set holds each pool and texture pair once, however many surfaces share it. Count rises
  // only for textures actually loaded, so missing ones leave it short of Total, and a handler
  // should not wait for the two to meet.
  int32_t Total = static_cast<int32_t>(Slots.size()) + Level.LevelParams[2];
  for (const std::unique_ptr<TLevelRoom>& Room : Level.Rooms) {
    if (Room->LightmapPool) Total += Room->LightmapPool->TextureCount();
  }
  int32_t Count = 0;

  for (const std::string& PoolName : TexturePoolNames) {
    TLevel_TexturePoolEntry* Pool = Level.TexturePool->GetEntryByName(PoolName);
    // A missing pool gives one error here, not one for each of its textures.
    if (Pool == nullptr || !Pool->IsOpen) {
      DoError(EngineErrorCode::kTexturePackageNotFound, PoolName);
      continue;
    }
    Pool->Quality = EngineOptions.sTextureTextureScale;
    // The empty texture name sorts before all others, so the search lands on the pool's first
    // pair. With (a, x), (b, y), (b, z) and pool b it starts at (b, y) and stops after (b, z).
    for (auto Slot = Slots.lower_bound({PoolName, ""});
         Slot != Slots.end() && Slot->first == PoolName; ++Slot) {
      const std::string& Texture = Slot->second;
      if (!Pool->HasTexture(Texture)) {
        DoError(EngineErrorCode::kTextureNotFound, Texture);
        continue;
      }
      Pool->LoadTexture(Texture, true);
      // Stopping here skips the lightmaps as well. The method returns nothing, so LoadLevel
      // carries on and still reports the map as loaded.
      if (!ReportProgress(PoolName, Texture, Count, Total)) return;
    }
  }

  for (const std::unique_ptr<TLevelRoom>& Room : Level.Rooms) {
    TLevel_TexturePoolEntry* Lightmaps = Room->LightmapPool.get();
    if (Lightmaps == nullptr) continue;
    Lightmaps->Quality = EngineOptions.sLightTextureScale;
    const std::string ItemPool = Room->Root->Name + kLightmapItemSuffix;
    // A handler may reach the pool; the names are copied before the loop.
    const std::vector<std::string> Names = Lightmaps->TextureNames;
    for (const std::string& Texture : Names) {
      Lightmaps->LoadTexture(Texture, true);
      if (!ReportProgress(ItemPool, Texture, Count, Total)) return;
    }
    Lightmaps->Close(false, false);
  }
}

}  // namespace qorvex
