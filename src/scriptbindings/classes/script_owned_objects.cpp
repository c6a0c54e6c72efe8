/*
 * Owns the objects scripts make, in a map keyed by their address, each with the top entry of the
 * tree that made it. Objects go one at a time through Free, by tree through ReleaseOwner, or
 * together at the end. Each path takes them out of the map before destroying them, because their
 * destructors may refund budget to this same instance.
 */
#include "scriptbindings/classes/script_owned_objects.h"

#include "core/handle_registry.h"
#include "script/script_error.h"
#include "script/script_manager.h"

namespace qorvex {

// The handle registry outlives the objects, whose destruction turns their handles stale.
TScriptOwnedObjects::TScriptOwnedObjects() { ScriptObjectHandles(); }

TScriptOwnedObjects::~TScriptOwnedObjects() {
  // Destroyed at the end of this body, while Used_ still exists for the refunds.
  std::vector<std::unique_ptr<TScriptObject>> Objects;
  for (auto& [Key, Owned] : Objects_) Objects.push_back(std::move(Owned.Object));
  Objects_.clear();
}

void TScriptOwnedObjects::Adopt(std::unique_ptr<TScriptObject> Object) {
  Object->MarkScriptMade();
  const TQorScript_Tree_Entry* Owner = nullptr;
  if (ScriptManager != nullptr && ScriptManager->CurrentScript != nullptr) {
    Owner = &ScriptManager->CurrentScript->TopEntry();
  }
  // Read before std::move empties Object.
  const TScriptObject* Key = Object.get();
  Objects_.emplace(Key, TOwned{std::move(Object), Owner});
}

void TScriptOwnedObjects::Free(TScriptObject& Object) {
  const auto Found = Objects_.find(&Object);
  if (Found == Objects_.end()) throw EQorScriptError("the object was not made by a script");
  // The object dies on return, after its entry is erased; the caller's reference is invalid from
  // then on.
  std::unique_ptr<TScriptObject> Freed = std::move(Found->second.Object);
  Objects_.erase(Found);
}

std::vector<std::unique_ptr<TScriptObject>> TScriptOwnedObjects::TakeOwnedBy(
    const TQorScript_Tree_Entry* Owner) {
  std::vector<std::unique_ptr<TScriptObject>> Taken;
  for (auto It = Objects_.begin(); It != Objects_.end();) {
    if (It->second.Owner == Owner) {
      Taken.push_back(std::move(It->second.Object));
      // erase returns the next valid iterator, as the erased one may not be advanced.
      It = Objects_.erase(It);
    } else {
      ++It;
    }
  }
  return Taken;
}

void TScriptOwnedObjects::ReleaseOwner(const TQorScript_Tree_Entry* Owner) {
  // Destroyed after the map is consistent again.
  const std::vector<std::unique_ptr<TScriptObject>> Released = TakeOwnedBy(Owner);
}

void TScriptOwnedObjects::FailCharge() { throw EQorScriptError(kScriptMemoryLimitText); }

void InstallScriptOwnerRelease() {
  SetScriptOwnerRelease(
      [](const TQorScript_Tree_Entry& Top) { ScriptOwnedObjects().ReleaseOwner(&Top); });
}

}  // namespace qorvex
