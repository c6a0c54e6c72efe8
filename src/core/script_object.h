// TScriptObject: the mixin of engine objects that scripts may hold.
//
// Scripts name objects by 32-bit handles of ScriptObjectHandles() (core/handle_registry.h). An
// object gets its handle from ScriptHandle() on first use, under its own script class
// (ScriptClass()), whatever static type handed it out; its destruction turns the handle stale.
// An object detached now and destroyed later closes its handle (CloseScriptHandle()), so it
// cannot be handed out again meanwhile. Objects that scripts created are counted while they live.
// Main thread only: objects freed on other threads never had a handle and touch no registry.
//
// A class declares its script class with QORVEX_SCRIPT_CLASS inside its body:
//
//   class TDGL_Framework_Label : public TDGL_Framework_GUIObject {
//     QORVEX_SCRIPT_CLASS("TQor_GUI_Label", &TDGL_Framework_GUIObject::StaticScriptClass())
//    ...
//
// The descriptor's Parent is the script base class (nullptr for a root class).
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/handle_registry.h"

namespace qorvex {

class TObject;

class TScriptObject {
 public:
  virtual ~TScriptObject();

  // The object's own script class.
  virtual const THandleClass& ScriptClass() const = 0;

  // The object's handle, registered on first use; 0 once the handle is closed.
  uint32_t ScriptHandle() { return Handle_ != 0 ? Handle_ : RegisterScriptHandle(); }
  // Turns the handle stale now; a later ScriptHandle() gives a new one.
  void DropScriptHandle();
  // Drops the handle for good: ScriptHandle() gives 0 from now on.
  void CloseScriptHandle();
  bool HasScriptHandle() const { return Handle_ != 0; }

  // Counts the object in ScriptMadeObjectCount() until it is destroyed.
  void MarkScriptMade();
  bool IsScriptMade() const { return ScriptMade_; }

 protected:
  TScriptObject() = default;
  // A copy is another object: it has no handle and is not script-made.
  TScriptObject(const TScriptObject&) {}
  TScriptObject& operator=(const TScriptObject&) { return *this; }

 private:
  uint32_t RegisterScriptHandle();

  // The registered handle, 0 when none: only this object registers and unregisters itself, so
  // the registry's entry and this copy stay equal.
  uint32_t Handle_ = 0;
  bool Closed_ = false;
  bool ScriptMade_ = false;
};

// The handle of a sender that is a script object; 0 for nil, a closed object or a sender that
// scripts cannot see.
uint32_t ScriptHandleOf(TObject* Sender);
// The live script object behind Handle when its class is Class or derives from it; else nil.
TScriptObject* ResolveScriptObject(uint32_t Handle, const THandleClass& Class);
// The live script object behind Handle, whatever its class; nil for anything else.
TScriptObject* ResolveAnyScriptObject(uint32_t Handle);
// Live objects marked script-made.
size_t ScriptMadeObjectCount();

}  // namespace qorvex

// Declares the class's script class descriptor (StaticScriptClass()) and its ScriptClass().
#define QORVEX_SCRIPT_CLASS(ScriptName, ParentClass)                          \
 public:                                                                      \
  static const ::qorvex::THandleClass& StaticScriptClass() {                  \
    static const ::qorvex::THandleClass Descriptor{ScriptName, ParentClass};  \
    return Descriptor;                                                        \
  }                                                                           \
  const ::qorvex::THandleClass& ScriptClass() const override {                \
    return StaticScriptClass();                                               \
  }                                                                           \
                                                                              \
 private:
