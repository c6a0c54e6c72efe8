// TScriptOwnedObjects: the objects of the script unit "Classes", made and freed by scripts.
//
// Each object belongs to the tree of the script that made it (the top entry of the tree of
// ScriptManager->CurrentScript), or to nobody when made outside the script manager (tools,
// tests, fuzz targets). The script manager's owner-release hook (InstallScriptOwnerRelease)
// frees a tree's objects when its scripts are gone, so a visited map's objects never outlive
// it; ReleaseUnowned frees the others. All objects together hold at most kScriptBudgetBytes:
// every container charges before it grows (TScriptBudgetHold) and refunds when it shrinks or
// dies. One per process, main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "core/script_object.h"
#include "scriptbindings/binding_limits.h"

namespace qorvex {

class TQorScript_Tree_Entry;

inline constexpr uint64_t kScriptBudgetBytes = uint64_t{256} << 20;
inline constexpr const char* kScriptMemoryLimitText = "Script memory limit reached";

class TScriptOwnedObjects {
 public:
  TScriptOwnedObjects();
  ~TScriptOwnedObjects();
  TScriptOwnedObjects(const TScriptOwnedObjects&) = delete;
  TScriptOwnedObjects& operator=(const TScriptOwnedObjects&) = delete;

  // A new T owned by the current script's tree; the mechanism's run-time error when
  // kMaxScriptMadeObjects made objects live.
  template <class T>
  T& Make() {
    RequireScriptMadeObjectRoom();
    auto Made = std::make_unique<T>();
    T& Object = *Made;
    Adopt(std::move(Made));
    return Object;
  }
  // Frees Object; a run-time error when it was not made here.
  void Free(TScriptObject& Object);
  // Frees every object of Owner's tree (nil: the objects without owner).
  void ReleaseOwner(const TQorScript_Tree_Entry* Owner);
  void ReleaseUnowned() { ReleaseOwner(nullptr); }
  size_t Count() const { return Objects_.size(); }

  // The budget: Charge raises "Script memory limit reached" and takes nothing when Bytes do
  // not fit. Inline, as every growing container charges.
  void Charge(uint64_t Bytes) {
    if (Bytes > FreeBytes()) FailCharge();
    Used_ += Bytes;
  }
  void Refund(uint64_t Bytes) { Used_ -= Bytes < Used_ ? Bytes : Used_; }
  uint64_t UsedBytes() const { return Used_; }
  uint64_t FreeBytes() const { return kScriptBudgetBytes - Used_; }

 private:
  struct TOwned {
    std::unique_ptr<TScriptObject> Object;
    const TQorScript_Tree_Entry* Owner = nullptr;
  };
  [[noreturn]] static void FailCharge();
  void Adopt(std::unique_ptr<TScriptObject> Object);
  // Takes Owner's objects out of the map; the caller destroys them.
  std::vector<std::unique_ptr<TScriptObject>> TakeOwnedBy(const TQorScript_Tree_Entry* Owner);

  std::unordered_map<const TScriptObject*, TOwned> Objects_;
  uint64_t Used_ = 0;
};

// The process's objects.
inline TScriptOwnedObjects& ScriptOwnedObjects() {
  static TScriptOwnedObjects Objects;
  return Objects;
}
// Makes every script manager release its trees' objects through ScriptOwnedObjects().
void InstallScriptOwnerRelease();

// The share of the budget one container holds; refunded when it dies.
class TScriptBudgetHold {
 public:
  TScriptBudgetHold() = default;
  ~TScriptBudgetHold() { ScriptOwnedObjects().Refund(Held_); }
  TScriptBudgetHold(const TScriptBudgetHold&) = delete;
  TScriptBudgetHold& operator=(const TScriptBudgetHold&) = delete;

  // Holds Bytes from now on: charges the growth (raising, holding what it held, when it does
  // not fit) or refunds the rest.
  void Hold(uint64_t Bytes) {
    if (Bytes > Held_) {
      ScriptOwnedObjects().Charge(Bytes - Held_);
    } else {
      ScriptOwnedObjects().Refund(Held_ - Bytes);
    }
    Held_ = Bytes;
  }
  uint64_t Held() const { return Held_; }

 private:
  uint64_t Held_ = 0;
};

}  // namespace qorvex
