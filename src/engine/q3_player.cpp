/*
 * Loads a three-part player model from a package and animates it. LoadFromPackage empties the
 * player, reads the three meshes, lists the skins, applies one, reads the animation table, starts
 * the standing and walking animations and finally links the parts by their tags. After that
 * SetAnimation picks frame ranges from the table, and Render advances all parts and draws the tree
 * from the legs up.
 */
#include "engine/q3_player.h"

#include <algorithm>

#include "core/file_engine.h"
#include "core/file_stream.h"
#include "core/memory_stream.h"
#include "core/package_folder_lookup.h"
#include "platform/disk_path.h"
#include "platform/text_encoding.h"

namespace qorvex {
namespace {

// Model package files are read into memory whole; none needs more.
constexpr int64_t kModelFileLimit = int64_t{64} << 20;
// SetAnimation splits the numbers by these two bounds: up to 5 both parts, 6 to 12 torso, the rest
// legs.
constexpr int kLastBothAnimation = 5;
constexpr int kLastTorsoAnimation = 12;
constexpr std::string_view kSkinPrefix = "UPPER_";
constexpr std::string_view kSkinExtension = ".skin";

// Sort order of Skins; ListSkins searches with the same order it inserts by, which the binary
// search depends on.
bool LessNoCase(const std::string& a, const std::string& b) { return LowerCase1252(a) < LowerCase1252(b); }

// The result of the read is not passed on, so a package lacking one part still loads with that
// part empty.
void LoadPart(TMD3Model& part, const TFolderListEntry* modelFolder, std::string_view fileName) {
  TMemoryStream data;
  ReadPackageFile(FindFileNoCase(modelFolder, fileName), data);
  part.LoadFromStream(data);  // an empty stream leaves the part empty
}

}  // namespace

TQ3Player::TQ3Player()
    : Lower(std::make_unique<TMD3Model>()), Upper(std::make_unique<TMD3Model>()), Head(std::make_unique<TMD3Model>()) {}

TQ3Player::~TQ3Player() = default;

// Skin names come from the torso files alone: "upper_red.skin" has 14 characters, and taking off
// the 6 of the prefix and the 5 of the extension leaves "red".
void TQ3Player::ListSkins(const TFolderListEntry* SkinFolder) {
  if (!SkinFolder) return;
  for (int i = 0; i < SkinFolder->Files.Count(); ++i) {
    const std::string& name = SkinFolder->Files.GetEntry(i)->Name;
    if (UpperCaseAscii(name).find(kSkinPrefix) == std::string::npos) continue;
    // The length is tested first because the unsigned subtraction after it would wrap for a name
    // shorter than the extension.
    if (name.size() < kSkinExtension.size() ||
        !SameTextAscii(std::string_view(name).substr(name.size() - kSkinExtension.size()), kSkinExtension)) {
      continue;
    }
    std::string skin = name.substr(kSkinPrefix.size(), name.size() - kSkinPrefix.size() - kSkinExtension.size());
    // One search serves both purposes: it finds an equal name to skip, or else the place where
    // inserting keeps the list sorted.
    const auto at = std::lower_bound(Skins.begin(), Skins.end(), skin, LessNoCase);
    if (at != Skins.end() && SameText1252(*at, skin)) continue;
    Skins.insert(at, std::move(skin));
  }
}

bool TQ3Player::LoadFromPackage(const std::string& FileName, const std::string& SkinName) {
  MD3Normal(0, 0);  // builds the normal table now rather than in the first frame drawn
  Animations = {};
  LegsAnimation = TorsoAnimation = 0;
  Skins.clear();
  // Emptied before the file is opened, so an early return leaves no part of the previous model
  // behind.
  for (TMD3Model* part : {Lower.get(), Upper.get(), Head.get()}) {
    TMemoryStream nothing;
    part->LoadFromStream(nothing);
  }

  // Read-only: a model is never written, and a shipped one may sit in a read-only folder.
  std::unique_ptr<TFileStream> file;
  try {
    file = std::make_unique<TFileStream>(DiskPath(FileName).string(), TFileMode::fmOpenRead);
  } catch (const EStreamError&) {
    return false;
  }
  // Declared after the file, so it is destroyed first and the stream outlives the package reading
  // from it.
  TFileEngine package;
  package.MemoryExtractLimit = kModelFileLimit;
  if (!package.OpenPackageStream(file.get(), false)) return false;

  const TFolderListEntry* root = package.RootFolder.get();
  const TFolderListEntry* modelFolder = FindFolderNoCase(root, "model");
  LoadPart(*Lower, modelFolder, "lower.md3");
  LoadPart(*Upper, modelFolder, "upper.md3");
  LoadPart(*Head, modelFolder, "head.md3");

  TFolderListEntry* skinFolder = FindFolderNoCase(root, "skins");
  ListSkins(skinFolder);
  // The listed spelling of the skin, since the skin files are looked up by exact name.
  const auto listed = std::find_if(Skins.begin(), Skins.end(), [&](const std::string& s) { return SameText1252(s, SkinName); });
  // With skins "blue" and "red", a request for "RED" gives "red" and one for "green" gives "blue".
  // Without listed skins the requested name is tried as it stands.
  const std::string skin = listed != Skins.end() ? *listed : Skins.empty() ? SkinName : Skins.front();
  Lower->LoadSkin(package, skinFolder, "lower_" + skin + ".skin");
  Upper->LoadSkin(package, skinFolder, "upper_" + skin + ".skin");
  Head->LoadSkin(package, skinFolder, "head_" + skin + ".skin");

  TMemoryStream config;
  // Without a readable configuration the table keeps the zeroed entries set at the start of the
  // load.
  if (ReadPackageFile(FindFileNoCase(FindFolderNoCase(root, "animation"), "animation.cfg"), config)) {
    ReadAnimationConfig(config.Bytes(), Animations);
  }

  for (TMD3Model* part : {Lower.get(), Upper.get(), Head.get()}) part->FirstFrame = part->LastFrame = 0;
  // Force is not needed: both current numbers were reset to 0, so 11 and 14 count as changes.
  SetAnimation(kAnimTorsoStand, false);
  SetAnimation(kAnimLegsWalk, false);
  Lower->AttachModel("tag_torso", Upper.get());
  Upper->AttachModel("tag_head", Head.get());
  return true;
}

// A number up to 5 counts as running only when both parts play it. After 3 and then 14, the torso
// still plays 3 but the legs play 14, so asking for 3 again restarts both parts.
bool TQ3Player::SetAnimation(int Anim, bool Force) {
  if (Anim < 0 || Anim >= kQ3AnimationCount) return false;
  const TQ3Animation& entry = Animations[static_cast<size_t>(Anim)];
  const int32_t last = AnimationLastFrame(entry);
  if (Anim <= kLastBothAnimation) {
    if (!Force && LegsAnimation == Anim && TorsoAnimation == Anim) return false;
    for (TMD3Model* part : {Lower.get(), Upper.get()}) {
      part->Fps = entry.Fps;
      part->FirstFrame = entry.FirstFrame;
      part->LastFrame = last;
    }
    LegsAnimation = TorsoAnimation = Anim;
    return true;
  }
  const bool torso = Anim <= kLastTorsoAnimation;
  // A reference, so the assignment at the end updates the number of the chosen part and leaves the
  // other part's alone.
  int& current = torso ? TorsoAnimation : LegsAnimation;
  if (!Force && current == Anim) return false;
  TMD3Model& part = torso ? *Upper : *Lower;
  part.Fps = entry.Fps;
  part.NextFrame = part.FirstFrame = entry.FirstFrame;
  part.LastFrame = last;
  current = Anim;
  return true;
}

void TQ3Player::Render(double Time) {
  // All parts advance before anything is drawn, because drawing the legs also draws the torso and
  // head attached to them.
  for (TMD3Model* part : {Lower.get(), Upper.get(), Head.get()}) part->Advance(Time);
  Lower->DrawWithChildren(true, true, Yaw);
}

void TQ3Player::SetTextureQuality(float Value) {
  TextureQuality = Value;
  for (TMD3Model* part : {Lower.get(), Upper.get(), Head.get()}) part->TextureQuality = Value;
}

}  // namespace qorvex
