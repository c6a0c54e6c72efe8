/*
 * Checks the list of scripts that wait to be continued, using two small script trees whose entries
 * share one list. Tests add records with a mode and a wake time, then run passes at chosen times
 * and compare the order of the resumed names with what is left in the list. The later tests change
 * the list from inside a pass, through a callback that adds records, removes them, frees entries
 * or starts another pass.
 */
#include "script/waiting_scripts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/engine_options.h"
#include "script/script_tree.h"

namespace qorvex {
namespace {

// The trees own the entries, while the fixture and the waiting list only point to them. LevelDeep
// sits two levels below its root, so that removal and ancestry are tested beyond direct children.
class WaitingScriptsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Level.RootEntry().Name = "level";
    Global.RootEntry().Name = "global";
    LevelA = &Add(Level.RootEntry(), "A");
    LevelDeep = &Add(Add(Level.RootEntry(), "Group"), "Deep");
    GlobalA = &Add(Global.RootEntry(), "GA");
    GlobalB = &Add(Global.RootEntry(), "GB");
  }

  static TQorScript_Tree_Entry& Add(TQorScript_Tree_Entry& Parent, const std::string& Name) {
    auto Entry = std::make_unique<TQorScript_Tree_Entry>();
    Entry->Name = Name;
    return Parent.AddChild(std::move(Entry));
  }

  // Runs a pass that records the names it resumes, then calls Then for each.
  std::string Pass(double TotalTime,
                   const std::function<void(TQorScript_Tree_Entry&)>& Then = nullptr) {
    std::string Order;
    Waiting.ProcessWaiting(TotalTime, [&](TQorScript_Tree_Entry& Entry) {
      // The name is read before Then runs, because the callback may free the entry it was given.
      Order += Entry.Name + ";";
      if (Then) Then(Entry);
    });
    return Order;
  }

  TQorScript_Tree_Root Level;
  TQorScript_Tree_Root Global;
  TQorScript_Tree_Entry* LevelA = nullptr;
  TQorScript_Tree_Entry* LevelDeep = nullptr;
  TQorScript_Tree_Entry* GlobalA = nullptr;
  TQorScript_Tree_Entry* GlobalB = nullptr;
  TQorScript_WaitingEntries Waiting;
};

TEST_F(WaitingScriptsTest, DueRecordsResumeNewestFirstAndLeaveTheList) {
  Waiting.AddWaiting(GlobalA, 0, 0.0);
  Waiting.AddWaiting(GlobalB, 0, 0.0);
  // A record without an entry must be neither resumed nor counted: the counter below ends at 2,
  // not 3.
  Waiting.AddWaiting(nullptr, 0, 0.0);
  // The counter is global and may hold counts of other tests, so it is reset first.
  ScriptsExecutedCount = 0;
  EXPECT_EQ(Pass(1.0), "GB;GA;");
  EXPECT_EQ(ScriptsExecutedCount, 2);
  EXPECT_EQ(Waiting.Count(), 0);
  EXPECT_EQ(Pass(2.0), "");
  EXPECT_EQ(ScriptsExecutedCount, 2);
}

TEST_F(WaitingScriptsTest, AScriptThatWaitsAgainContinuesOncePerPass) {
  Waiting.AddWaiting(GlobalA, 0, 0.0);
  // The record is added while the pass is running and must wait for the next one. If the same pass
  // took it up, it would never end.
  auto WaitAgain = [&](TQorScript_Tree_Entry& Entry) { Waiting.AddWaiting(&Entry, 0, 0.0); };
  for (int Frame = 0; Frame < 3; ++Frame) EXPECT_EQ(Pass(Frame, WaitAgain), "GA;");
  EXPECT_EQ(Waiting.Count(), 1);
}

TEST_F(WaitingScriptsTest, TimedRecordsBecomeDueAtTheirWakeTime) {
  struct Case {
    uint8_t Mode;
    double WakeTime;
    double PassTime;
    bool Due;
  };
  // Mode 0 is due at once and ignores its wake time, as 99.0 at time 0 shows. Mode 1 is due from
  // its wake time on, that moment included. Mode 2 does not become due by the clock, even at 1e9.
  const Case Cases[] = {
      {1, 10.5, 10.4, false}, {1, 10.5, 10.5, true}, {1, 10.5, 11.0, true},
      {1, -3.0, 0.0, true},   {0, 99.0, 0.0, true},  {2, 0.0, 1e9, false},
  };
  for (const Case& Item : Cases) {
    // A case that was not due leaves its record behind, which would spoil the count of the next
    // case.
    Waiting.Clear();
    Waiting.AddWaiting(GlobalA, Item.Mode, Item.WakeTime);
    EXPECT_EQ(Pass(Item.PassTime) == "GA;", Item.Due)
        << int(Item.Mode) << " " << Item.WakeTime << " " << Item.PassTime;
    EXPECT_EQ(Waiting.Count(), Item.Due ? 0 : 1);
  }
}

TEST_F(WaitingScriptsTest, RecordsThatAreNotDueKeepTheirPlace) {
  Waiting.AddWaiting(GlobalA, 1, 5.0);
  Waiting.AddWaiting(GlobalB, 0, 0.0);
  Waiting.AddWaiting(LevelA, 1, 7.0);
  EXPECT_EQ(Pass(1.0), "GB;");
  // GB is taken out from the middle, and the records on either side close up without changing
  // their order.
  ASSERT_EQ(Waiting.Count(), 2);
  EXPECT_EQ(Waiting.Get(0)->Entry, GlobalA);
  EXPECT_EQ(Waiting.Get(1)->Entry, LevelA);
  EXPECT_EQ(Pass(6.0), "GA;");
  EXPECT_EQ(Pass(7.0), "A;");
}

TEST_F(WaitingScriptsTest, RemoveWaitingDropsLevelRecordsAtAnyDepth) {
  Waiting.AddWaiting(GlobalA, 0, 0.0);
  Waiting.AddWaiting(LevelDeep, 1, 3.0);
  Waiting.AddWaiting(&Level.RootEntry(), 0, 0.0);
  Waiting.AddWaiting(LevelA, 0, 0.0);
  Waiting.AddWaiting(GlobalB, 1, 3.0);
  // Removal goes by ancestry and not by mode: both the timed and the immediate record below the
  // level root go, while those of the other tree stay in order.
  Waiting.RemoveWaiting(&Level.RootEntry());
  ASSERT_EQ(Waiting.Count(), 3);
  EXPECT_EQ(Waiting.IndexOfEntry(GlobalA), 0);
  EXPECT_EQ(Waiting.IndexOfEntry(&Level.RootEntry()), 1);  // the root's own record stays
  EXPECT_EQ(Waiting.IndexOfEntry(GlobalB), 2);
  EXPECT_EQ(Waiting.IndexOfEntry(LevelDeep), -1);
  // A null root matches nothing, so the list is unchanged.
  Waiting.RemoveWaiting(nullptr);
  EXPECT_EQ(Waiting.Count(), 3);
}

// The relation is strict and looks upward only: an entry is not below itself, nor below an entry
// in another branch or tree, and nothing is below null.
TEST_F(WaitingScriptsTest, IsBelowFollowsTheTree) {
  EXPECT_TRUE(TQorScript_WaitingEntries::IsBelow(&Level.RootEntry(), LevelA));
  EXPECT_TRUE(TQorScript_WaitingEntries::IsBelow(&Level.RootEntry(), LevelDeep));
  EXPECT_TRUE(TQorScript_WaitingEntries::IsBelow(LevelDeep->Parent(), LevelDeep));
  EXPECT_FALSE(TQorScript_WaitingEntries::IsBelow(&Level.RootEntry(), &Level.RootEntry()));
  EXPECT_FALSE(TQorScript_WaitingEntries::IsBelow(&Level.RootEntry(), GlobalA));
  EXPECT_FALSE(TQorScript_WaitingEntries::IsBelow(LevelA, LevelDeep));
  EXPECT_FALSE(TQorScript_WaitingEntries::IsBelow(nullptr, LevelA));
}

TEST_F(WaitingScriptsTest, RecordsRemovedDuringThePassAreSkipped) {
  // The newest (a level script) unloads the level; the older level record must not run and
  // its entry is freed at once; the global one still continues.
  Waiting.AddWaiting(GlobalA, 0, 0.0);
  Waiting.AddWaiting(LevelDeep, 0, 0.0);
  Waiting.AddWaiting(LevelA, 0, 0.0);
  EXPECT_EQ(Pass(0.0,
                 [&](TQorScript_Tree_Entry& Entry) {
                   if (&Entry != LevelA) return;
                   // The records must go before the entries are freed, since they point at those
                   // entries and finding them means following the tree. Clear also frees LevelA,
                   // the entry being resumed right now.
                   Waiting.RemoveWaiting(&Level.RootEntry());
                   Level.Clear();
                 }),
            "A;GA;");
  EXPECT_EQ(Waiting.Count(), 0);
}

TEST_F(WaitingScriptsTest, ClearAndNestedPassesInsideAPassVisitEachRecordOnce) {
  Waiting.AddWaiting(GlobalA, 0, 0.0);
  Waiting.AddWaiting(GlobalB, 0, 0.0);
  Waiting.AddWaiting(LevelA, 0, 0.0);
  std::string Nested;
  EXPECT_EQ(Pass(0.0,
                 [&](TQorScript_Tree_Entry& Entry) {
                   // Only the first callback starts the inner pass. That pass takes both remaining
                   // records, so the outer one finds nothing left and reports just "A;".
                   if (&Entry != LevelA) return;
                   // An error report redraws a frame, which runs a pass of its own.
                   Nested = Pass(0.0);
                 }),
            "A;");
  EXPECT_EQ(Nested, "GB;GA;");

  Waiting.AddWaiting(GlobalA, 0, 0.0);
  Waiting.AddWaiting(GlobalB, 0, 0.0);
  // GB is resumed first and empties the list, so GA must not follow although it was due when the
  // pass began.
  EXPECT_EQ(Pass(0.0, [&](TQorScript_Tree_Entry&) { Waiting.Clear(); }), "GB;");
}

}  // namespace
}  // namespace qorvex
