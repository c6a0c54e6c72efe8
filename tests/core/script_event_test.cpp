/*
 * Checks RunScriptEvent with a recording target in place of the script manager. A named event
 * raises ScriptsExecutedCount even without a target; an empty name changes nothing. The fixture
 * registers its own member as target, so TearDown must clear the pointer before that member is
 * destroyed.
 */
#include "core/script_event.h"

#include <gtest/gtest.h>

#include "core/engine_options.h"
#include "support/recording_script_target.h"

namespace qorvex {
namespace {

class ScriptEventTest : public ::testing::Test {
 protected:
  void SetUp() override { SetScriptEventTarget(&target); }
  void TearDown() override { SetScriptEventTarget(nullptr); }

  test::RecordingScriptTarget target;
  TObject sender;
};

TEST_F(ScriptEventTest, EmptyNameDoesNothing) {
  TObject previous;
  target.eventObject = &previous;
  // The counter is shared by the whole process and other tests raise it, so only the difference is
  // compared.
  const int32_t before = ScriptsExecutedCount;
  RunScriptEvent(&sender, "");
  EXPECT_EQ(ScriptsExecutedCount, before);
  EXPECT_EQ(target.eventObject, &previous);
  EXPECT_TRUE(target.calls.empty());
}

TEST_F(ScriptEventTest, NamedScriptRunsWithItsSenderAsEventObject) {
  const int32_t before = ScriptsExecutedCount;
  RunScriptEvent(&sender, "GeneralLevelScripts.Level_AfterLoaded");
  // A null sender is passed on to the target as it is.
  RunScriptEvent(nullptr, "Door.Open");
  EXPECT_EQ(ScriptsExecutedCount, before + 2);
  EXPECT_EQ(target.calls, (std::vector<test::RecordingScriptTarget::Call>{
                              {&sender, "GeneralLevelScripts.Level_AfterLoaded"},
                              {nullptr, "Door.Open"}}));
}

TEST_F(ScriptEventTest, WithoutAScriptManagerEventsAreOnlyCounted) {
  SetScriptEventTarget(nullptr);
  const int32_t before = ScriptsExecutedCount;
  RunScriptEvent(&sender, "Door.Open");
  EXPECT_EQ(ScriptsExecutedCount, before + 1);
  EXPECT_TRUE(target.calls.empty());
}

}  // namespace
}  // namespace qorvex
