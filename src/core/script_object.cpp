/*
 * Ties a script object's life to the handle registry: registering stores the handle in the object
 * and notes its class, while dropping or destroying the object unregisters it. The resolve
 * functions go the other way, from handle to object. A separate counter follows the objects marked
 * as script-made.
 */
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
  if (Handle_ != 0) ScriptObjectHandles().Unregister(this);
  if (ScriptMade_) --MadeCount;
}

uint32_t TScriptObject::RegisterScriptHandle() {
  if (Closed_) return 0;
  const THandleClass& Class = ScriptClass();
  Handle_ = ScriptObjectHandles().Register(this, Class);
  // Entries are never removed and are compared by address, so a descriptor must live as long as
  // the process, as the static ones of QORVEX_SCRIPT_CLASS do.
  ScriptObjectClasses().insert(&Class);
  return Handle_;
}

void TScriptObject::DropScriptHandle() {
  if (Handle_ == 0) return;
  ScriptObjectHandles().Unregister(this);
  // Zeroing lets ScriptHandle register anew and keeps the destructor from unregistering a second
  // time.
  Handle_ = 0;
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
  // The cast crosses from TObject to the mixin and gives null both for a nil Sender and for an
  // object without the mixin.
  auto* Object = dynamic_cast<TScriptObject*>(Sender);
  return Object == nullptr ? 0 : Object->ScriptHandle();
}

TScriptObject* ResolveScriptObject(uint32_t Handle, const THandleClass& Class) {
  // The cast is unchecked, so Class must be a class of script objects; ResolveAnyScriptObject
  // looks it up in ScriptObjectClasses before coming here.
  return static_cast<TScriptObject*>(ScriptObjectHandles().Resolve(Handle, Class));
}

TScriptObject* ResolveAnyScriptObject(uint32_t Handle) {
  const THandleClass* Class = ScriptObjectHandles().ClassOf(Handle);
  if (Class == nullptr || !ScriptObjectClasses().contains(Class)) return nullptr;
  return ResolveScriptObject(Handle, *Class);
}

size_t ScriptMadeObjectCount() { return MadeCount; }

}  // namespace qorvex
