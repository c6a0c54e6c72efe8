#pragma once
// TQ3Player: a three-part Quake 3 player model (legs, torso, head) loaded from a model package
// (".qMd"), with its skins and the 25 animations of the Quake 3 list.
//
// Package layout (folder and file names found without regard to case):
//   "model\"      "lower.md3", "upper.md3", "head.md3"
//   "skins\"      "lower_<skin>.skin", "upper_<skin>.skin", "head_<skin>.skin" (exact names)
//                 and the JPEG or TGA textures they name
//   "animation\"  "animation.cfg" (see model_text.h)
// The torso hangs on the legs' "tag_torso", the head on the torso's "tag_head".
//
// Animation numbers: 0..5 both parts, 6..12 torso, 13..24 legs. The caller places the model
// (model-view matrix) before Render. Ownership: the player owns its three parts. Main thread
// only; Render and loading skins need the render context current.
#include <memory>
#include <string>
#include <vector>

#include "engine/md3_model.h"
#include "engine/model_text.h"

namespace qorvex {

// Animation numbers the engine uses.
inline constexpr int kAnimTorsoStand = 11;
inline constexpr int kAnimLegsWalk = 14;
inline constexpr int kAnimLegsRun = 15;
inline constexpr int kAnimLegsBack = 16;
inline constexpr int kAnimLegsJump = 18;
inline constexpr int kAnimLegsIdle = 22;

class TQ3Player {
 public:
  TQ3Player();
  ~TQ3Player();
  TQ3Player(const TQ3Player&) = delete;
  TQ3Player& operator=(const TQ3Player&) = delete;

  const std::unique_ptr<TMD3Model> Lower;
  const std::unique_ptr<TMD3Model> Upper;
  const std::unique_ptr<TMD3Model> Head;
  TQ3AnimationTable Animations{};
  int LegsAnimation = 0;
  int TorsoAnimation = 0;
  std::vector<std::string> Skins;  // sorted without regard to case, no doubles
  float Yaw = 0;                   // radians; turns the torso on the legs
  float TextureQuality = 1.0f;

  // Loads the model package FileName (system path form) with skin SkinName, or the package's
  // first skin when it has skins but not that one. Everything loaded before is replaced; the
  // package is only read and is closed again. False when it cannot be opened as a package
  // (the player is then empty).
  bool LoadFromPackage(const std::string& FileName, const std::string& SkinName);
  // Starts animation Anim; false for numbers outside 0..24 and, unless Force, when it runs already.
  bool SetAnimation(int Anim, bool Force);
  // Advances the three parts to Time (seconds) and draws them, the torso turned by Yaw.
  void Render(double Time);
  void SetTextureQuality(float Value);

 private:
  void ListSkins(const TFolderListEntry* SkinFolder);
};

}  // namespace qorvex
