// The in-game menu list without a render context: its entry reader over well-formed and broken
// entries, state changes and their script and event order, lookups, skins, and the lifetime of
// menus that a script removes while they run.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <ostream>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "core/memory_stream.h"
#include "core/script_object.h"
#include "gui/form.h"
#include "gui/gui_fixture.h"
#include "gui/ingame_menu_entry.h"
#include "gui/ingame_menu_list.h"
#include "gui/list_view.h"
#include "support/allocation_tracker.h"

namespace qorvex {
namespace {

// Serves as a string length and as a menu count in the cases below: a size that no entry can back
// with bytes.
constexpr int32_t kMaxInt = std::numeric_limits<int32_t>::max();

// The first value is the record version. Version 2 stores the four colour values and version 1
// does not, so kPlain's zeros are what its menu must hold after reading.
const TIngameMenuRecord kBoard{2, 7, 256, 128, "Board.Create", "Board.Render", "Board.State", {0.1f, 0.2f, 0.3f, 0.4f}};
const TIngameMenuRecord kPlain{1, 9, 64, 32, "Plain.Create", "", "Plain.State", {0, 0, 0, 0}};
// What a menu holds before a record is read.
const TIngameMenuRecord kDefaults{};

// A record as the menu holds it.
TIngameMenuRecord Held(const TQorvex_CustomIngameMenu& Menu) {
  // The leading 2 only fills the version field. Describe leaves that field out, so a menu read
  // from a version 1 record still compares equal to its record.
  return {2, Menu.MenuID(), Menu.Width(), Menu.Height(), Menu.CreateScript, Menu.RenderScript,
          Menu.StateChangeScript, Menu.BackgroundColor()};
}

// Turns a record into one line of text, so that a mismatch prints every compared field at once.
// std::to_string gives six decimals, so colours that differ by less than that count as equal.
std::string Describe(const TIngameMenuRecord& R) {
  return std::to_string(R.MenuID) + " " + std::to_string(R.Width) + "x" + std::to_string(R.Height) + " [" +
         R.CreateScript + "|" + R.RenderScript + "|" + R.StateChangeScript + "] " + std::to_string(R.BackgroundColor.x) +
         "," + std::to_string(R.BackgroundColor.y) + "," + std::to_string(R.BackgroundColor.z) + "," +
         std::to_string(R.BackgroundColor.w);
}

// Shares one page and one list among the tests; `target`, from the base fixture, records the
// scripts that run and lets a test attach an action to a script by name. The page is declared
// before the list that points to it, so it is destroyed after it.
class IngameMenuListTest : public test::GuiTest {
 protected:
  TMenuManager_Base page{nullptr};
  TQorvex_IngameMenuList list{&page, nullptr};

  // Writes the records as an entry and reads it back through the list, replacing the menus already
  // there. Needs at least one record, because the result is the menu at index 0. That reference is
  // good until the next Load or Clear; afterwards only the flush tests may rely on the object
  // still existing.
  TQorvex_CustomIngameMenu& Load(const std::vector<TIngameMenuRecord>& Menus) {
    TMemoryStream Stream(IngameMenuEntry(Menus));
    list.LoadFromStream(Stream);
    return *list.Item(0, false);
  }
};

// --- the entry ----------------------------------------------------------------------------------

struct StreamCase {
  const char* name;
  std::string bytes;
  int32_t count;
  // The first menus' records; every later menu holds the defaults.
  std::vector<TIngameMenuRecord> first;
  // Where the reader stops; -1: at the end.
  int64_t stop;
};

void PrintTo(const StreamCase& Case, std::ostream* Out) { *Out << Case.name; }

// Gives the records alone, without the version and count in front, so the result can be measured
// or appended after a header.
std::string Repeated(const TIngameMenuRecord& Record, int Times) {
  TIngameMenuEntryWriter Writer;
  for (int Index = 0; Index < Times; ++Index) Writer.Record(Record);
  return Writer.Bytes();
}

// Measured through the writer instead of written as a number, so it follows the record layout. It
// must stay below kPlain, since constants of one file are initialised from top to bottom.
const int64_t kPlainSize = static_cast<int64_t>(Repeated(kPlain, 1).size());

// The list holds two menus with the defaults before each case.
std::vector<StreamCase> StreamCases() {
  using W = TIngameMenuEntryWriter;
  // An entry starts with a four-byte list version and a four-byte count. Version 2 therefore stops
  // at 4, three bytes are too few to consume anything (0), and the last case stops at 8 plus
  // kMaxMenus whole records. The count decides how many menus exist even when data runs out: with
  // count 2 and a string length of kMaxInt, the first menu keeps the ID and sizes already read,
  // and the second holds the defaults.
  return {
      {"ListVersion2ClearsAndReadsNoMore", W().Header(2, 1).Record(kBoard).Bytes(), 0, {}, 4},
      {"FewerThanFourBytesLeaveTheList", W().Raw(std::string_view("\x01\x00\x00", 3)).Bytes(), 2, {}, 0},
      {"CountZero", W().Header(1, 0).Bytes(), 0, {}, -1},
      {"CountNegative", W().Header(1, -5).Bytes(), 0, {}, -1},
      {"Version1RecordHasNoColour", W().Header(1, 1).Record(kPlain).Bytes(), 1, {kPlain}, -1},
      {"Version2RecordHasItsColour", W().Header(1, 1).Record(kBoard).Bytes(), 1, {kBoard}, -1},
      {"UnknownVersionKeepsDefaultsAndTheNextRecordFollows",
       W().Header(1, 2).Record({3, 1, 2, 3, "A", "B", "C", {1, 1, 1, 1}}).Record(kBoard).Bytes(),
       2,
       {kDefaults, kBoard},
       -1},
      {"HugeStringLengthIsEmptyAndEndsTheStream",
       W().Header(1, 2).Int32(2).Int32(7).Int32(256).Int32(128).Int32(kMaxInt).Raw("Board.Create").Bytes(),
       2,
       {{2, 7, 256, 128, "", "", "", {0, 0, 0, 0}}},
       -1},
      {"NegativeStringLengthIsEmptyAndTheRecordGoesOn",
       W().Header(1, 1).Int32(2).Int32(7).Int32(256).Int32(128).Int32(-4).String("R").String("S").Single(0.5f)
           .Single(0.25f).Single(1).Single(0.75f).Bytes(),
       1,
       {{2, 7, 256, 128, "", "R", "S", {0.5f, 0.25f, 1, 0.75f}}},
       -1},
      {"CountBeyondTheRecordsAddsDefaultMenus", W().Header(1, 5).Record(kBoard).Record(kPlain).Bytes(), 5,
       {kBoard, kPlain}, -1},
      {"HugeCountStopsAtTheCap", W().Header(1, kMaxInt).Record(kBoard).Record(kPlain).Record(kBoard).Bytes(),
       TQorvex_IngameMenuList::kMaxMenus, {kBoard, kPlain, kBoard}, -1},
      {"RecordsBeyondTheCapAreNotRead", W().Header(1, 5000).Raw(Repeated(kPlain, 5000)).Bytes(),
       TQorvex_IngameMenuList::kMaxMenus, std::vector<TIngameMenuRecord>(TQorvex_IngameMenuList::kMaxMenus, kPlain),
       8 + TQorvex_IngameMenuList::kMaxMenus * kPlainSize},
  };
}

class IngameMenuStream : public IngameMenuListTest, public testing::WithParamInterface<StreamCase> {};

// The two menus added first tell a kept list (count 2) from a cleared one (count 0).
TEST_P(IngameMenuStream, ReadsWhatTheEntryHolds) {
  const StreamCase& C = GetParam();
  list.Add(&page);
  list.Add(&page);
  TMemoryStream Stream(C.bytes);
  // Tracks the largest single allocation while loading. A length or count of 2147483647 must not
  // be reserved before it is checked against the stream or the cap; the limit is 1 MiB.
  const size_t Largest = test::LargestAllocation([&] { list.LoadFromStream(Stream); });
  EXPECT_LT(Largest, size_t{1} << 20);
  ASSERT_EQ(list.Count(), C.count);
  for (int32_t Index = 0; Index < list.Count(); ++Index) {
    const TIngameMenuRecord& Expected =
        static_cast<size_t>(Index) < C.first.size() ? C.first[static_cast<size_t>(Index)] : kDefaults;
    // Stops at the first wrong menu, since the capped cases would otherwise repeat one failure for
    // every menu.
    ASSERT_EQ(Describe(Held(*list.Item(Index, false))), Describe(Expected)) << Index;
  }
  EXPECT_EQ(Stream.Position(), C.stop < 0 ? Stream.Size() : C.stop);
}

// GoogleTest builds test names from these, so each case name must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Entries, IngameMenuStream, testing::ValuesIn(StreamCases()),
                         [](const testing::TestParamInfo<StreamCase>& Info) { return Info.param.name; });

TEST_F(IngameMenuListTest, AMenuHasItsOwnParentlessRootOf512) {
  TQorvex_CustomIngameMenu& Menu = list.Add(&page);
  ASSERT_NE(Menu.MenuRoot(), nullptr);
  EXPECT_EQ(Menu.Root, Menu.MenuRoot());
  EXPECT_EQ(Menu.MenuRoot()->Parent(), nullptr);
  EXPECT_EQ(Menu.MenuRoot()->Width, 512);
  EXPECT_EQ(Menu.MenuRoot()->Height, 512);
  // A record does not resize the root.
  Load({kBoard});
  // The menu is fetched again because Load replaced the one added above. kBoard is 256 x 128, yet
  // the root stays at 512.
  EXPECT_EQ(list.Item(0, false)->MenuRoot()->Width, 512);
}

// --- state --------------------------------------------------------------------------------------

TEST_F(IngameMenuListTest, ChangeMenuStateStoresThenRunsTheStateChangeScriptOnce) {
  TQorvex_CustomIngameMenu& Menu = Load({kBoard});
  std::vector<int32_t> Seen;
  // Reads the state from inside the script, which shows that the values were stored before it ran.
  target.actions["Board.State"] = [&] {
    auto* Sender = dynamic_cast<TQorvex_CustomIngameMenu*>(target.eventObject);
    // A failure here leaves only the lambda. Seen then stays empty and the last check of the test
    // fails too.
    ASSERT_NE(Sender, nullptr);
    Seen = {Sender->State1, Sender->State2, Sender->State3};
  };
  Menu.ChangeMenuState(1, 2, 3);
  EXPECT_EQ(std::tie(Menu.State1, Menu.State2, Menu.State3), std::make_tuple(1, 2, 3));
  EXPECT_EQ(target.calls, (std::vector<test::RecordingScriptTarget::Call>{{&Menu, "Board.State"}}));
  EXPECT_EQ(Seen, (std::vector<int32_t>{1, 2, 3}));
}

struct StateEvent {
  TObject* sender;
  int kind, id, s1, s2, s3;
  bool operator==(const StateEvent&) const = default;
};

TEST_F(IngameMenuListTest, SetMenuStateOnlyRequestsTheChange) {
  TQorvex_CustomIngameMenu& Menu = Load({kBoard});
  std::vector<StateEvent> Events;
  list.OnStateChange = [&](TObject* Sender, uint8_t Kind, int32_t Id, int32_t S1, int32_t S2, int32_t S3) {
    Events.push_back({Sender, Kind, Id, S1, S2, S3});
  };
  Menu.SetMenuState(4, 5, 6);
  EXPECT_EQ(std::tie(Menu.State1, Menu.State2, Menu.State3), std::make_tuple(0, 0, 0));
  // The event names the list as its sender, not the menu, and carries Kind 0, the menu's ID 7 and
  // the requested values, while the menu's own state stays at zero.
  EXPECT_EQ(Events, (std::vector<StateEvent>{{&list, 0, 7, 4, 5, 6}}));
  EXPECT_TRUE(target.calls.empty());
  // The list passes on the Kind it received.
  list.DoStateChange(&Menu, 3, 9, 1, 2, 3);
  // The ID is passed on as well: 9 arrives although the menu given has ID 7.
  EXPECT_EQ(Events.back(), (StateEvent{&list, 3, 9, 1, 2, 3}));
}

TEST_F(IngameMenuListTest, TheListsChangeRunsTheScriptThenNotifiesOnlyWhenAsked) {
  // ID 7 sits at index 1, behind ID 9, so a change that took the ID for an index or picked the
  // first menu would show.
  Load({kPlain, {2, 7, 16, 16, "", "", "Seven.State", {}}});
  std::vector<std::string> Order;
  target.actions["Seven.State"] = [&] { Order.push_back("script"); };
  list.OnStateChange = [&](TObject*, uint8_t, int32_t Id, int32_t S1, int32_t S2, int32_t S3) {
    Order.push_back("event " + std::to_string(Id) + " " + std::to_string(S1) + std::to_string(S2) +
                    std::to_string(S3));
  };
  list.ChangeMenuState(7, 1, 2, 3, true);
  EXPECT_EQ(Order, (std::vector<std::string>{"script", "event 7 123"}));
  Order.clear();
  list.ChangeMenuState(7, 4, 5, 6, false);
  EXPECT_EQ(Order, (std::vector<std::string>{"script"}));
  // Without the event the state is still stored and the script still runs.
  EXPECT_EQ(list.Item(7, true)->State1, 4);
  Order.clear();
  // No menu has ID 8, so neither a script nor an event follows, even though the event is asked
  // for.
  list.ChangeMenuState(8, 1, 1, 1, true);
  EXPECT_TRUE(Order.empty());
  EXPECT_EQ(list.Item(9, true)->State1, 0);
}

TEST_F(IngameMenuListTest, LookupsGiveTheFirstMatchAndNilOutOfRange) {
  // The IDs by index are 9, 5, 5. With true, Item searches by ID; with false, it takes an index.
  Load({kPlain, {2, 5, 1, 1, "First", "", "", {}}, {2, 5, 1, 1, "Second", "", "", {}}});
  EXPECT_EQ(list.IndexOf(5), 1);
  EXPECT_EQ(list.Item(5, true)->CreateScript, "First");
  EXPECT_EQ(list.IndexOf(4), -1);
  EXPECT_EQ(list.Item(4, true), nullptr);
  EXPECT_EQ(list.Item(3, false), nullptr);
  EXPECT_EQ(list.Item(-1, false), nullptr);
  EXPECT_EQ(list.Item(2, false)->CreateScript, "Second");
}

// --- skins --------------------------------------------------------------------------------------

TEST_F(IngameMenuListTest, SwitchToSkinReachesNestedControlsAndCellQuads) {
  TQorvex_CustomIngameMenu& Menu = Load({kBoard});
  TDGL_Framework_GUIRootComponent& Root = *Menu.MenuRoot();
  auto* Form = NewGuiChild<TDGL_Framework_Form>(Root);
  TDGL_Framework_GUIObject* Inner = test::Place(*Form, 1, 1, 5, 5);
  auto* ListView = NewGuiChild<TDGL_Framework_ListView>(Root);
  list.SwitchToSkin("skin3");
  EXPECT_EQ(Root.TextureName, "skin3");
  EXPECT_EQ(Form->TextureName, "skin3");
  EXPECT_EQ(Inner->TextureName, "skin3");
  EXPECT_EQ(ListView->TextureName, "skin3");
  // Stops the test before a nil quad is dereferenced.
  ASSERT_NE(ListView->CellQuad, nullptr);
  EXPECT_EQ(ListView->CellQuad->TextureName, "skin3");
}

TEST_F(IngameMenuListTest, SwitchToSkinReachesTheDeepestControl) {
  TDGL_Framework_GUIObject* Control = Load({kBoard}).MenuRoot();
  // Each control is placed inside the one before, so the last is kMaxGuiDepth levels below the
  // root.
  for (int Level = 0; Level < kMaxGuiDepth; ++Level) Control = test::Place(*Control, 0, 0, 1, 1);
  list.SwitchToSkin("skin4");
  EXPECT_EQ(Control->TextureName, "skin4");
}

// --- handles and lifetime -----------------------------------------------------------------------

TEST_F(IngameMenuListTest, HandlesTurnNilAfterClearAndAfterANewMap) {
  // Both ways of removing a menu must end its handles: clearing the list, and loading another
  // entry over it.
  for (const bool NewMap : {false, true}) {
    TQorvex_CustomIngameMenu& Menu = Load({kBoard});
    const uint32_t MenuHandle = Menu.ScriptHandle();
    const uint32_t RootHandle = Menu.MenuRoot()->ScriptHandle();
    const uint32_t ListHandle = list.ScriptHandle();
    ASSERT_EQ(ResolveScriptObject(MenuHandle, TQorvex_CustomIngameMenu::StaticScriptClass()), &Menu);
    if (NewMap) {
      Load({kPlain});
    } else {
      list.Clear();
    }
    // Only the handles are used from here on, as the Menu reference belongs to a removed object.
    // The list's own handle must outlast both ways.
    EXPECT_EQ(ResolveScriptObject(MenuHandle, TQorvex_CustomIngameMenu::StaticScriptClass()), nullptr) << NewMap;
    EXPECT_EQ(ResolveAnyScriptObject(RootHandle), nullptr) << NewMap;
    EXPECT_EQ(ResolveScriptObject(ListHandle, TQorvex_IngameMenuList::StaticScriptClass()), &list);
  }
}

TEST_F(IngameMenuListTest, AStateChangeScriptThatClearsTheListRaisesNoEvent) {
  TQorvex_CustomIngameMenu& Menu = Load({kBoard});
  const uint32_t MenuHandle = Menu.ScriptHandle();
  int Events = 0;
  list.OnStateChange = [&](TObject*, uint8_t, int32_t, int32_t, int32_t, int32_t) { ++Events; };
  // Clears the list while its ChangeMenuState is still running this menu's script. The handle
  // stops resolving at once, but the object is kept until the flush so the running call can return
  // through it.
  target.actions["Board.State"] = [&] {
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(ResolveAnyScriptObject(MenuHandle), nullptr);
  };
  list.ChangeMenuState(7, 1, 2, 3, true);
  EXPECT_EQ(Events, 0);
  EXPECT_EQ(FlushFreedGuiObjects(), 2u);  // the menu and its root
}

TEST_F(IngameMenuListTest, ACreateScriptThatLoadsAnotherMapKeepsItsMenuUntilTheFlush) {
  TQorvex_CustomIngameMenu& Menu = Load({kBoard, kPlain});
  target.actions["Board.Create"] = [&] {
    Load({kPlain});
    // The replaced menu can still be read here although it has left the list; its root is already
    // detached.
    EXPECT_EQ(Menu.MenuRoot(), nullptr);
  };
  // Count is read anew on each pass. It starts at 2 and is 1 after the first script, so the loop
  // ends at index 1 and the new menu's create script does not run.
  for (int32_t Index = 0; Index < list.Count(); ++Index) list.Item(Index, false)->DoCreate();
  EXPECT_EQ(target.Scripts(), std::vector<std::string>{"Board.Create"});
  EXPECT_EQ(list.Count(), 1);
  // A lower bound: the menu whose script ran and its root are among the objects freed.
  EXPECT_GE(FlushFreedGuiObjects(), 2u);
}

}  // namespace
}  // namespace qorvex
