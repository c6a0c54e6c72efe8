// Script objects: one handle per object under its own class, stale after destruction, closed
// handles, script-made counting, and the script manager's event object held as a handle.
#include "core/script_object.h"

#include <gtest/gtest.h>

#include <memory>

#include "core/script_event.h"
#include "core/tobject.h"
#include "script/script_manager.h"
#include "support/probe_binding_unit.h"

namespace qorvex::test {
namespace {

TEST(ScriptObject, HandleIsUnderTheObjectsOwnClassWhateverHandsItOut) {
  TTestProbeChild Child;
  TTestProbe& AsBase = Child;
  // Asked through the base reference, so the class stored with the handle has to come from the
  // object itself and not from the reference's type.
  const uint32_t Handle = AsBase.ScriptHandle();
  EXPECT_EQ(Child.ScriptHandle(), Handle);
  EXPECT_EQ(ScriptObjectHandles().ClassOf(Handle), &TTestProbeChild::StaticScriptClass());
  EXPECT_EQ(ResolveScriptObject(Handle, TTestProbe::StaticScriptClass()), &Child);
  EXPECT_EQ(ResolveScriptObject(Handle, TTestOther::StaticScriptClass()), nullptr);
  EXPECT_EQ(ResolveAnyScriptObject(Handle), &Child);
}

// A dropped handle can be followed by a new, different one, whereas closing is final: ScriptHandle
// gives 0 from then on.
TEST(ScriptObject, DestructionDropAndCloseTurnTheHandleStale) {
  auto Probe = std::make_unique<TTestProbe>();
  const uint32_t First = Probe->ScriptHandle();
  Probe->DropScriptHandle();
  EXPECT_EQ(ResolveAnyScriptObject(First), nullptr);
  const uint32_t Second = Probe->ScriptHandle();
  EXPECT_NE(Second, First);
  EXPECT_EQ(ResolveAnyScriptObject(Second), Probe.get());
  Probe->CloseScriptHandle();
  EXPECT_EQ(ResolveAnyScriptObject(Second), nullptr);
  EXPECT_EQ(Probe->ScriptHandle(), 0u);
  EXPECT_FALSE(Probe->HasScriptHandle());
  auto Other = std::make_unique<TTestProbe>();
  const uint32_t Third = Other->ScriptHandle();
  // Taken after Third is registered, so the destruction has to lower the count by exactly one.
  const size_t Registered = ScriptObjectHandles().Count();
  Other.reset();
  EXPECT_EQ(ScriptObjectHandles().Count(), Registered - 1);
  EXPECT_EQ(ResolveAnyScriptObject(Third), nullptr);
}

TEST(ScriptObject, CopiesAreObjectsOfTheirOwn) {
  TTestProbe Original;
  Original.MarkScriptMade();
  const uint32_t Handle = Original.ScriptHandle();
  const size_t Made = ScriptMadeObjectCount();
  {
    // The original has a handle and the script-made mark at this point; the copy may take over
    // neither, and the made count must not rise.
    TTestProbe Copy(Original);
    EXPECT_FALSE(Copy.HasScriptHandle());
    EXPECT_FALSE(Copy.IsScriptMade());
    EXPECT_EQ(ScriptMadeObjectCount(), Made);
    EXPECT_NE(Copy.ScriptHandle(), Handle);
  }
  // The copy, with its own handle, is destroyed by now and must not have taken the original's
  // entry along.
  EXPECT_EQ(ResolveAnyScriptObject(Handle), &Original);
}

TEST(ScriptObject, HandleOfASenderThatScriptsCannotSeeIsZero) {
  TObject Plain;
  TTestProbe Closed;
  Closed.CloseScriptHandle();
  TTestProbe Open;
  EXPECT_EQ(ScriptHandleOf(nullptr), 0u);
  EXPECT_EQ(ScriptHandleOf(&Plain), 0u);
  EXPECT_EQ(ScriptHandleOf(&Closed), 0u);
  EXPECT_EQ(ScriptHandleOf(&Open), Open.ScriptHandle());
}

TEST(ScriptObject, EventObjectIsTheSendersHandleWhileItLives) {
  TQorScript_ScriptManager Manager;
  auto Sender = std::make_unique<TTestProbe>();
  // The named script does not have to exist for the sender to become the event object.
  RunScriptEvent(Sender.get(), "NoSuchScript");
  const uint32_t Handle = Sender->ScriptHandle();
  EXPECT_EQ(Manager.EventObject, Handle);
  EXPECT_EQ(Manager.EventObjectSender(), Sender.get());
  Sender.reset();
  // EventObject keeps the old number after the sender is gone, so it takes EventObjectSender to
  // tell whether the object still lives.
  EXPECT_EQ(Manager.EventObject, Handle);
  EXPECT_EQ(Manager.EventObjectSender(), nullptr);

  TObject Plain;
  // EventObject still holds the dead sender's handle here, so the 0 below shows that a sender
  // without a handle overwrites it.
  Manager.SetEventObject(&Plain);
  EXPECT_EQ(Manager.EventObject, 0u);
  TTestProbe Closed;
  Closed.CloseScriptHandle();
  Manager.SetEventObject(&Closed);
  EXPECT_EQ(Manager.EventObject, 0u);
  EXPECT_EQ(Manager.EventObjectSender(), nullptr);
}

}  // namespace
}  // namespace qorvex::test
