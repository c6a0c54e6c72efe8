#include "core/script_object.h"

#include <unordered_set>

#include "core/tobject.h"

namespace qorvex {

namespace {

size_t MadeCount = 0;

// The classes of registered script objects, so that a handle of anything else (a pointer
// value that is only carried) is never taken for one.
std::unordered_set<const THandleClass*>& ScriptObjectClasses() {
  static std::unordered_set<const THandleClass*> Classes;
  return Classes;
}

}  // namespace

TScriptObject::~TScriptObject() {
  if (HasHandle_) ScriptObjectHandles().Unregister(this);
  if (ScriptMade_) --MadeCount;
}

uint32_t TScriptObject::ScriptHandle() {
  if (Closed_) return 0;
  const THandleClass& Class = ScriptClass();
  const uint32_t Handle = ScriptObjectHandles().Register(this, Class);
  if (!HasHandle_) {
    ScriptObjectClasses().insert(&Class);
    HasHandle_ = true;
  }
  return Handle;
}

void TScriptObject::DropScriptHandle() {
  if (!HasHandle_) return;
  ScriptObjectHandles().Unregister(this);
  HasHandle_ = false;
}

void TScriptObject::CloseScriptHandle() {
  DropScriptHandle();
  Closed_ = true;
}

void TScriptObject::MarkScriptMade() {
  if (ScriptMade_) return;
  ScriptMade_ = true;
  ++MadeCount;
}

uint32_t ScriptHandleOf(TObject* Sender) {
  auto* Object = dynamic_cast<TScriptObject*>(Sender);
  return Object == nullptr ? 0 : Object->ScriptHandle();
}

TScriptObject* ResolveScriptObject(uint32_t Handle, const THandleClass& Class) {
  return static_cast<TScriptObject*>(ScriptObjectHandles().Resolve(Handle, Class));
}

TScriptObject* ResolveAnyScriptObject(uint32_t Handle) {
  const THandleClass* Class = ScriptObjectHandles().ClassOf(Handle);
  if (Class == nullptr || !ScriptObjectClasses().contains(Class)) return nullptr;
  return ResolveScriptObject(Handle, *Class);
}

size_t ScriptMadeObjectCount() { return MadeCount; }

}  // namespace qorvex
