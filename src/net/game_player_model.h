#pragma once
// The drawable model of a network player as the records see it. The records sit below the
// engine and the server draws nothing, so the model is made by a factory the viewer installs at
// start-up (a Quake 3 player model); without one (the server, tests) a player has no model and
// keeps only its model name and animation.
//
// FindModelPackage locates a model package by the name another player gave: ModelName + ".qMd"
// in the program's model folder, else in the user's, as regular files only.
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace qorvex {

inline constexpr char kModelPackageExtension[] = ".qMd";
inline constexpr char kModelSkinName[] = "default";

class TGamePlayerModel {
 public:
  virtual ~TGamePlayerModel() = default;
  // Loads the package FileName (system path form) with skin SkinName, replacing what was
  // loaded; false when it cannot be opened (the model is then empty).
  virtual bool LoadFromPackage(const std::string& FileName, const std::string& SkinName) = 0;
  // Starts animation Anim; unless Force, an animation that runs already goes on.
  virtual bool SetAnimation(int Anim, bool Force) = 0;
  // Hangs nothing on the model's "tag_weapon".
  virtual void ClearWeapon() = 0;
};

using TGamePlayerModelFactory = std::function<std::unique_ptr<TGamePlayerModel>()>;
// Installs the factory; nil removes it.
void SetGamePlayerModelFactory(TGamePlayerModelFactory Factory);
// A new model from the installed factory; nil without one.
std::unique_ptr<TGamePlayerModel> MakeGamePlayerModel();

// The system path of the package, or empty when ModelName is empty, is not a bare file name
// with the extension, or no regular file of that name is in either folder.
std::string FindModelPackage(std::string_view ModelName);

}  // namespace qorvex
