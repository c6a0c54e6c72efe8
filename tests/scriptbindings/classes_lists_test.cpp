// String lists, lists and number lists of the unit "Classes": the edge cases as scripts meet
// them, the failures (each ends the run and leaves the object as it was), the comparison and
// the text forms.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "script/operators.h"
#include "script/script_error.h"
#include "scriptbindings/classes/number_lists.h"
#include "scriptbindings/classes/pointer_list.h"
#include "scriptbindings/classes/script_owned_objects.h"
#include "scriptbindings/classes/string_list.h"
#include "classes_script_fixture.h"

namespace qorvex::test {
namespace {

using script_classes::TFloatList;
using script_classes::TIntegerList;
using script_classes::TList;
using script_classes::TStringList;

// The literal is split after \xFC because a hex escape takes in all hex digits that follow, and
// "b" and "e" are hex digits. The umlaut is a single byte; the failure cases append the index in
// brackets.
const std::string kIndexText = "Listenindex \xFC" "berschreitet das Maximum ";
const std::string kSortedText = "Operation f\xFCr sortierte Listen nicht zul\xE4ssig";
const std::string kDuplicateText = "In der Stringliste sind Duplikate nicht erlaubt";
const std::string kCountText = "Zu viele Eintr\xE4ge in der Liste ";

std::vector<std::string> Strings(const TStringList& List) { return List.Strings(); }

// The list belongs to ScriptOwnedObjects, so callers must not delete it. It starts unsorted, so
// the items keep the order given.
TStringList& MakeStrings(const std::vector<std::string>& Items) {
  TStringList& List = ScriptOwnedObjects().Make<TStringList>();
  for (const std::string& Item : Items) List.Add(Item);
  return List;
}

// ---- edge cases as scripts meet them ----

struct TScriptCase {
  // Becomes part of the GoogleTest name, so it must be unique within the table and free of spaces
  // and punctuation.
  const char* Name;
  const char* Vars;
  const char* Body;
  // Results are joined without separators: "1-1" is 1 then -1, and "0-10" is 0, -1, 0.
  const char* Text;  // the probe's text afterwards
};

class ClassesEdges : public ClassesScript, public testing::WithParamInterface<TScriptCase> {};

TEST_P(ClassesEdges, ScriptSeesThePartsResult) {
  const TScriptCase& Case = GetParam();
  // RunMain is also true for a script that ended with a run-time error, as ListErrorEndsTheRun
  // shows, so the error text is checked separately.
  ASSERT_TRUE(RunMain(Case.Vars, Case.Body)) << testing::PrintToString(Harness.CompileMessages());
  EXPECT_EQ(Harness.RunTimeError(), "");
  EXPECT_EQ(ProbeText(), Case.Text);
  // Several scripts of the table leave their lists unfreed; unloading has to release them, down to
  // zero bytes.
  Harness.Manager.UnloadLevelScripts();
  EXPECT_EQ(ScriptOwnedObjects().Count(), 0u);
  EXPECT_EQ(ScriptOwnedObjects().UsedBytes(), 0u);
}

// In ValuesSetGetAndDelete, setting b replaces its value, c is appended, and the empty value
// removes a, leaving b=3,c=4; the look-up of 'C' ignores case and gives 4. In SelfAsSecondList,
// adding a list to itself doubles it once and then stops. In SortedIgnoresPresentString, adding
// 'b' again returns its index 1 and leaves the count at 2. In FloatIndexOfIsExact, 0.50000006 is
// the single-precision neighbour of 0.5 and still doesn't match.
INSTANTIATE_TEST_SUITE_P(
    Table, ClassesEdges,
    testing::Values(
        TScriptCase{"CreateOnNilAndFreeNil", "  L, N: TStringList;",
                    " L := L.Create;\r\n N.Free;\r\n P.SetText(IntToStr(L.Count));\r\n L.Free;",
                    "0"},
        TScriptCase{"AddGivesIndexes", "  L: TStringList;",
                    " L := L.Create;\r\n"
                    " P.SetText(IntToStr(L.Add('a')) + IntToStr(L.Add('b')) + IntToStr(L.Add('c')));",
                    "012"},
        TScriptCase{"SortedIgnoresPresentString", "  L: TStringList;",
                    " L := L.Create;\r\n L.SetSorted(True);\r\n L.Add('b');\r\n L.Add('a');\r\n"
                    " P.SetText(IntToStr(L.Add('b')) + IntToStr(L.Count));",
                    "12"},
        TScriptCase{"IndexOfName", "  L: TStringList;",
                    " L := L.Create;\r\n L.Add('a=1');\r\n L.Add('b=2');\r\n"
                    " P.SetText(IntToStr(L.IndexOfName('b')) + IntToStr(L.IndexOfName('b=2')));",
                    "1-1"},
        TScriptCase{"ValuesSetGetAndDelete", "  L: TStringList;",
                    " L := L.Create;\r\n L.Add('a=1');\r\n L.Add('b=2');\r\n L.SetValues('b', '3');\r\n"
                    " L.SetValues('c', '4');\r\n L.SetValues('a', '');\r\n"
                    " P.SetText(L.GetCommaText + '|' + L.GetValues('C') + L.GetNames(0));",
                    "b=3,c=4|4b"},
        TScriptCase{"SelfAsSecondList", "  L: TStringList;",
                    " L := L.Create;\r\n L.Add('a');\r\n L.Assign(L, nil);\r\n"
                    " L.AddStrings(L, nil);\r\n if L.Equals(L, nil) then P.SetText(L.GetCommaText);",
                    "a,a"},
        TScriptCase{"ListRemoveTakesTheFirst", "  T: TList;",
                    " T := T.Create;\r\n T.Add(P);\r\n T.Add(nil);\r\n T.Add(P);\r\n"
                    " P.SetText(IntToStr(T.Remove(P)) + IntToStr(T.Count) + IntToStr(T.IndexOf(P)));",
                    "021"},
        TScriptCase{"EmptyIntegerList", "  I: TIntegerList;",
                    " I := I.Create;\r\n if I.Delete(0) then P.SetText('deleted') else\r\n"
                    "  P.SetText(IntToStr(I.Item(0)) + IntToStr(I.IndexOf(0)) + IntToStr(I.Tag));",
                    "0-10"},
        TScriptCase{"FloatIndexOfIsExact", "  F: TFloatList;",
                    " F := F.Create;\r\n F.Add(0.25);\r\n F.Add(0.5);\r\n"
                    " P.SetText(IntToStr(F.IndexOf(0.5)) + IntToStr(F.IndexOf(0.50000006)));",
                    "1-1"},
        TScriptCase{"IntegerInsertAtCountAppends", "  I: TIntegerList;",
                    " I := I.Create;\r\n I.Add(7);\r\n I.Insert(I.Count, 9);\r\n I.SetTag(5);\r\n"
                    " P.SetText(IntToStr(I.Item(1)) + IntToStr(I.Count) + IntToStr(I.Tag));",
                    "925"},
        TScriptCase{"ListsWithEntriesAreFreed", "  L: TStringList; T: TList; I: TIntegerList; F: TFloatList;",
                    " L := L.Create;\r\n T := T.Create;\r\n I := I.Create;\r\n F := F.Create;\r\n"
                    " L.Add('x');\r\n T.Add(L);\r\n I.Add(1);\r\n F.Add(1.5);\r\n"
                    " L.Free;\r\n T.Free;\r\n I.Free;\r\n F.Free;\r\n P.SetText('freed');",
                    "freed"}),
    [](const auto& Info) { return std::string(Info.param.Name); });

// ---- failures: the run ends with the routine's error text and the object stays as it was ----

struct TFailureCase {
  const char* Name;
  const char* Routine;
  int Object;  // 0 strings a, b, c; 1 sorted a, b, c with dupError; 2 empty TList
  // Without the object itself, whose handle the test puts in front.
  std::vector<TCallValue> Args;
  std::string Message;
};

class ClassesFailures : public ClassesScript, public testing::WithParamInterface<TFailureCase> {};

TEST_P(ClassesFailures, RoutineFailsAndChangesNothing) {
  const TFailureCase& Case = GetParam();
  TStringList& Plain = MakeStrings({"a", "b", "c"});
  // Added out of order on purpose: SetSorted sorts what is already there, which is why a, b, c is
  // expected below.
  TStringList& Sorted = MakeStrings({"c", "a", "b"});
  Sorted.SetSorted(true);
  Sorted.SetDuplicates(script_classes::kDupError);
  TList& Empty = ScriptOwnedObjects().Make<TList>();
  // The order must match the numbers of TFailureCase::Object.
  TScriptObject* Objects[] = {&Plain, &Sorted, &Empty};
  // Measured after the lists are built, so memory that a failed call left in use would show.
  const uint64_t Used = ScriptOwnedObjects().UsedBytes();

  std::vector<TCallValue> Values{int64_t{Objects[Case.Object]->ScriptHandle()}};
  Values.insert(Values.end(), Case.Args.begin(), Case.Args.end());
  const TCallOutcome Outcome = CallRoutine(Case.Routine, Values);
  ASSERT_TRUE(Outcome.Error);
  EXPECT_TRUE(Outcome.Error->ends_with(Case.Message)) << *Outcome.Error;
  EXPECT_EQ(Strings(Plain), (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(Strings(Sorted), (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(Empty.Count(), 0);
  EXPECT_EQ(ScriptOwnedObjects().UsedBytes(), Used);
}

// "B" is refused because the sorted list holds "b" and case is ignored by default. SetText meets
// its second x after x and y were accepted, yet the old a, b, c must survive. With two bad indexes
// Move names the first, -2. Last of an empty list asks for index 0 - 1 = -1. Insert at 3 would
// append to three strings, so 4 is the first bad index. Exchange checks its indexes even when they
// are equal.
INSTANTIATE_TEST_SUITE_P(
    Table, ClassesFailures,
    testing::Values(
        TFailureCase{"ItemsBeyond", "TStringList.Items", 0, {int64_t{5}}, kIndexText + "(5)"},
        TFailureCase{"InsertIntoSorted", "TStringList.Insert", 1, {int64_t{0}, std::string("x")},
                     kSortedText},
        TFailureCase{"DuplicateRefused", "TStringList.Add", 1, {std::string("B")}, kDuplicateText},
        TFailureCase{"NegativeCount", "TList.SetCount", 2, {int64_t{-1}}, kCountText + "(-1)"},
        TFailureCase{"MoveBeyondKeepsAll", "TStringList.Move", 0, {int64_t{0}, int64_t{9}},
                     kIndexText + "(9)"},
        TFailureCase{"MoveFirstBadIndexNamed", "TStringList.Move", 0, {int64_t{-2}, int64_t{9}},
                     kIndexText + "(-2)"},
        TFailureCase{"MoveInSorted", "TStringList.Move", 1, {int64_t{0}, int64_t{2}}, kSortedText},
        TFailureCase{"ExchangeEqualBadIndexes", "TStringList.Exchange", 0, {int64_t{3}, int64_t{3}},
                     kIndexText + "(3)"},
        TFailureCase{"FirstOfEmpty", "TList.First", 2, {}, kIndexText + "(0)"},
        TFailureCase{"LastOfEmpty", "TList.Last", 2, {}, kIndexText + "(-1)"},
        TFailureCase{"SetItemOnSorted", "TStringList.SetItem", 1, {int64_t{0}, std::string("z")},
                     kSortedText},
        TFailureCase{"NamesBeyond", "TStringList.GetNames", 0, {int64_t{3}}, kIndexText + "(3)"},
        TFailureCase{"SetTextWithDuplicates", "TStringList.SetText", 1, {std::string("x\r\ny\r\nx")},
                     kDuplicateText},
        TFailureCase{"CommaTextWithDuplicates", "TStringList.SetCommaText", 1,
                     {std::string("q,Q")}, kDuplicateText},
        TFailureCase{"InsertBeyond", "TStringList.Insert", 0, {int64_t{4}, std::string("x")},
                     kIndexText + "(4)"}),
    [](const auto& Info) { return std::string(Info.param.Name); });

TEST_F(ClassesScript, ListErrorEndsTheRun) {
  ASSERT_TRUE(RunMain("  L: TStringList;",
                      " L := L.Create;\r\n L.Add('a');\r\n P.SetText('before');\r\n"
                      " P.SetText(L.Items(5));\r\n P.SetText('after');"));
  // The argument fails before SetText is entered, so the text is still "before", and the statement
  // after it doesn't run.
  EXPECT_EQ(ProbeText(), "before");
  EXPECT_EQ(Harness.RunTimeError(), "Error in opr: calex TStringList.Items: " + kIndexText + "(5)");
}

TEST_F(ClassesScript, NumberListsRaiseOnlyForInsertAndMove) {
  // With one entry, Insert at 2 and Move to 1 lie just past the valid positions, since Insert at
  // the count itself appends. Other calls report a bad index by their result: Item gives 0 and
  // Delete gives False.
  for (const char* Body : {" I.Insert(I.Count + 1, 1);", " I.Move(0, 1);", " F.Insert(-1, 1.0);"}) {
    SCOPED_TRACE(Body);
    ASSERT_TRUE(RunMain("  I: TIntegerList; F: TFloatList;",
                        std::string(" I := I.Create;\r\n F := F.Create;\r\n I.Add(4);\r\n") + Body));
    EXPECT_NE(Harness.RunTimeError().find(kIndexText), std::string::npos) << Harness.RunTimeError();
  }
}

TEST_F(ClassesScript, MethodOnNilAndFreeTwiceEndTheRun) {
  // Free leaves the variable holding its old handle instead of nil, so a second Free is an error,
  // while Free on a variable that is nil does nothing.
  for (const char* Body : {" L.Add('x');", " L := L.Create;\r\n L.Free;\r\n L.Free;",
                           " L := L.Create;\r\n L.Free;\r\n P.SetNumber(L.Count);"}) {
    SCOPED_TRACE(Body);
    ASSERT_TRUE(RunMain("  L: TStringList;", Body));
    EXPECT_NE(Harness.RunTimeError(), "");
    EXPECT_EQ(ScriptOwnedObjects().Count(), 0u);
  }
}

TEST(ClassesRows, FreeOfAnotherClassIsAnErrorAndNilIsNothing) {
  TList& List = ScriptOwnedObjects().Make<TList>();
  const auto Wrong = CallRoutine("TStringList.Free", {int64_t{List.ScriptHandle()}});
  EXPECT_TRUE(Wrong.Error);
  // The refused call must not have freed the list. The exact count also needs an empty registry at
  // the start, so the tests without a fixture clean up after themselves.
  EXPECT_EQ(ScriptOwnedObjects().Count(), 1u);
  EXPECT_FALSE(CallRoutine("TStringList.Free", {int64_t{0}}).Error);
  EXPECT_FALSE(CallRoutine("TList.Free", {int64_t{List.ScriptHandle()}}).Error);
  EXPECT_EQ(ScriptOwnedObjects().Count(), 0u);
}

TEST(ClassesRows, SecondListArgumentIsNeverReadAndTheFirstMustLive) {
  TStringList& List = MakeStrings({"a"});
  TStringList& Other = MakeStrings({"b", "c"});
  const int64_t Self = List.ScriptHandle();
  const int64_t Stale = 0x7FFF0001;
  // The stale handle is accepted as the last argument, but the same value fails below as the first
  // list.
  EXPECT_FALSE(CallRoutine("TStringList.AddStrings", {Self, int64_t{Other.ScriptHandle()}, Stale}).Error);
  EXPECT_EQ(Strings(List), (std::vector<std::string>{"a", "b", "c"}));
  const auto Same = CallRoutine("TStringList.Equals", {Self, Self, Stale});
  ASSERT_FALSE(Same.Error);
  EXPECT_EQ(TScriptHostCell(Same.Result.Get(), TScriptHostCell::kResultIndex).Integer(), 1);
  // Handle 0 is nil: a missing first list is an error even though the last argument is a live
  // list.
  EXPECT_TRUE(CallRoutine("TStringList.Assign", {Self, int64_t{0}, Self}).Error);
  EXPECT_TRUE(CallRoutine("TStringList.AddStrings", {Self, Stale, Self}).Error);
  EXPECT_EQ(Strings(List), (std::vector<std::string>{"a", "b", "c"}));
  ScriptOwnedObjects().ReleaseUnowned();
}

TEST(ClassesRows, ListCarriesPointerValuesUnresolved) {
  TList& List = ScriptOwnedObjects().Make<TList>();
  const int64_t Self = List.ScriptHandle();
  // Neither number is the handle of an object made here; the list stores the values without
  // looking them up, and nil is an ordinary entry.
  for (const int64_t Value : {int64_t{0xDEADBEEF}, int64_t{12345}, int64_t{0}}) {
    ASSERT_FALSE(CallRoutine("TList.Add", {Self, Value}).Error);
  }
  const auto Item = CallRoutine("TList.Items", {Self, int64_t{0}});
  ASSERT_FALSE(Item.Error);
  // 0xDEADBEEF doesn't fit a signed 32-bit integer, so the cell is read as a handle.
  EXPECT_EQ(TScriptHostCell(Item.Result.Get(), TScriptHostCell::kResultIndex).Handle(), 0xDEADBEEFu);
  const auto Found = CallRoutine("TList.IndexOf", {Self, int64_t{12345}});
  EXPECT_EQ(TScriptHostCell(Found.Result.Get(), TScriptHostCell::kResultIndex).Integer(), 1);
  ScriptOwnedObjects().ReleaseUnowned();
}

TEST(ClassesRows, FloatListKeepsNaNAndInfinities) {
  TFloatList& List = ScriptOwnedObjects().Make<TFloatList>();
  const int64_t Self = List.ScriptHandle();
  ASSERT_FALSE(CallRoutine("TFloatList.Add", {Self, std::numeric_limits<float>::quiet_NaN()}).Error);
  ASSERT_FALSE(CallRoutine("TFloatList.Add", {Self, std::numeric_limits<float>::infinity()}).Error);
  ASSERT_FALSE(CallRoutine("TFloatList.Add", {Self, -0.0f}).Error);
  EXPECT_TRUE(std::isnan(List.Item(0)));
  // NaN is unequal to itself, so it can be stored and read at index 0 but not found.
  EXPECT_EQ(List.IndexOf(std::numeric_limits<float>::quiet_NaN()), -1);
  EXPECT_EQ(List.IndexOf(std::numeric_limits<float>::infinity()), 1);
  // 0.0 equals -0.0 as a number though the bits differ, so the search compares values and not
  // bytes.
  EXPECT_EQ(List.IndexOf(0.0f), 2);
  ScriptOwnedObjects().ReleaseUnowned();
}

// Adds, inserts, deletes and moves across many growths of the list's block agree with a vector
// doing the same, and a cleared list fills again from its start.
TEST(ClassesRows, IntegerListAgreesWithAVectorAcrossGrowths) {
  TIntegerList& List = ScriptOwnedObjects().Make<TIntegerList>();
  std::vector<int32_t> Model;
  for (int Round = 0; Round < 2; ++Round) {
    for (int32_t I = 0; I < 1000; ++I) {
      const auto Count = static_cast<int32_t>(Model.size());
      // Runs from 0 to Count inclusive, so Insert also appends and Delete also meets an index past
      // the end, where it must return false.
      const int32_t At = (I * 7919) % (Count + 1);
      // Five steps add three entries and delete at most one, so a round ends with at least 400
      // entries.
      switch (I % 5) {
        case 0:
        case 1: List.Add(I); Model.push_back(I); break;
        case 2: List.Insert(At, -I); Model.insert(Model.begin() + At, -I); break;
        case 3:
          EXPECT_EQ(List.Delete(At), At < Count);
          if (At < Count) Model.erase(Model.begin() + At);
          break;
        default:
          if (Count > 1) {
            // Moves an entry to its mirrored place: with 10 entries, At = 3 goes from 3 to 6. The
            // test for more than one entry also keeps the modulo from dividing by zero.
            List.Move(At % Count, Count - 1 - At % Count);
            const auto From = Model.begin() + At % Count;
            const auto To = Model.begin() + (Count - 1 - At % Count);
            // Rotating left by one takes the entry to a later place and shifts those between down:
            // a, b, c, d moved from 0 to 3 gives b, c, d, a.
            if (From < To) std::rotate(From, From + 1, To + 1);
            // The opposite direction: moved from 3 to 0, a, b, c, d becomes d, a, b, c.
            if (To < From) std::rotate(To, From, From + 1);
          }
      }
    }
    ASSERT_EQ(List.Count(), static_cast<int32_t>(Model.size()));
    for (int32_t I = 0; I < List.Count(); ++I) {
      ASSERT_EQ(List.Item(I), Model[static_cast<size_t>(I)]) << I;
    }
    const auto First = std::find(Model.begin(), Model.end(), Model.back());
    // The values within a round are all different, so finding the last one means passing over all
    // the others.
    EXPECT_EQ(List.IndexOf(Model.back()), static_cast<int32_t>(First - Model.begin()));
    // The index one past the end reads as 0 and raises nothing.
    EXPECT_EQ(List.Item(List.Count()), 0);
    List.Clear();
    Model.clear();
    EXPECT_EQ(List.Count(), 0);
  }
  ScriptOwnedObjects().ReleaseUnowned();
}

// ---- comparison and text forms ----

class StringListForms : public testing::Test {
 protected:
  // Running in the destructor, this releases the lists even when an ASSERT leaves a test early.
  ~StringListForms() override { ScriptOwnedObjects().ReleaseUnowned(); }
};

TEST_F(StringListForms, SortIsStableWithoutCaseAndLowerFirstWithCase) {
  const std::vector<std::string> Input{"b", "A", "a", "B", "\xE9", "\xC9"};
  TStringList& List = MakeStrings(Input);
  List.Sort();
  // "A" and "a" count as equal, as do \xE9 and \xC9, so each pair keeps its input order.
  EXPECT_EQ(Strings(List), (std::vector<std::string>{"A", "a", "b", "B", "\xE9", "\xC9"}));
  TStringList& Cased = MakeStrings(Input);
  Cased.SetCaseSensitive(true);
  Cased.Sort();
  EXPECT_EQ(Strings(Cased), (std::vector<std::string>{"a", "A", "b", "B", "\xE9", "\xC9"}));
  EXPECT_EQ(Cased.IndexOf("B"), 3);
  // The search ignores case too and stops at the first equal entry, \xE9 at 4, not at the exact
  // match at 5.
  EXPECT_EQ(List.IndexOf("\xC9"), 4);
}

TEST_F(StringListForms, CaseSwitchSortsASortedListAgain) {
  TStringList& List = ScriptOwnedObjects().Make<TStringList>();
  List.SetSorted(true);
  // Without this, "A" would count as a duplicate of "a" and not be added.
  List.SetDuplicates(script_classes::kDupAccept);
  List.Add("a");
  List.Add("A");
  // A new string goes in front of the entries equal to it, so the later "A" comes first.
  EXPECT_EQ(Strings(List), (std::vector<std::string>{"A", "a"}));
  List.SetCaseSensitive(true);
  EXPECT_EQ(Strings(List), (std::vector<std::string>{"a", "A"}));
}

TEST_F(StringListForms, FindGivesFirstEqualOrInsertionPoint) {
  // The sorted flag is not set, but the entries are in sorted order, which the insertion points
  // below rely on.
  TStringList& List = MakeStrings({"a", "c", "C", "e"});
  int32_t Index = -1;
  EXPECT_FALSE(List.Find("d", Index));
  // "d" belongs between "C" at 2 and "e" at 3, so its insertion point is 3; "z" gets 4, the count.
  EXPECT_EQ(Index, 3);
  EXPECT_TRUE(List.Find("c", Index));
  EXPECT_EQ(Index, 1);
  EXPECT_FALSE(List.Find("z", Index));
  EXPECT_EQ(Index, 4);
}

struct TCommaCase {
  std::string Text;
  std::vector<std::string> Items;
  // Can differ from Text, because separators and quotes are written in one uniform way.
  std::string Written;  // GetCommaText of Items
};

TEST_F(StringListForms, CommaTextParsesAndWritesAsThePlatform) {
  // Outside quotes, spaces separate like commas, and a doubled quote inside quotes stands for one.
  // The two commas at the end of the first case give two empty strings. A list with one empty
  // string is written as "" to tell it from an empty list. A missing closing quote is accepted,
  // and a control character such as \x01 forces quotes on writing.
  const std::vector<TCommaCase> Cases{
      {"a,b c,\"d \"\"e\"\"\",,", {"a", "b", "c", "d \"e\"", "", ""}, "a,b,c,\"d \"\"e\"\"\",,"},
      {"\"\"", {""}, "\"\""},
      {"\xE9,\"x y\"", {"\xE9", "x y"}, "\xE9,\"x y\""},
      {"  a ,\t b  ", {"a", "b"}, "a,b"},
      {"\"open", {"open"}, "open"},
      {"", {}, ""},
      {"\"a\x01" "b\",\"c,d\"", {"a\x01" "b", "c,d"}, "\"a\x01" "b\",\"c,d\""},
  };
  for (const TCommaCase& Case : Cases) {
    SCOPED_TRACE(Case.Text);
    TStringList& List = ScriptOwnedObjects().Make<TStringList>();
    List.SetCommaText(Case.Text);
    EXPECT_EQ(Strings(List), Case.Items);
    EXPECT_EQ(List.GetCommaText(), Case.Written);
  }
}

TEST_F(StringListForms, TextSplitsAtCrLfAndBoth) {
  TStringList& List = ScriptOwnedObjects().Make<TStringList>();
  using namespace std::string_literals;
  // The s suffix keeps the text after \0, which a plain literal would lose on conversion to a
  // string.
  List.SetText("a\rb\nc\r\nd\n\ne\0f\r\n"s);
  EXPECT_EQ(Strings(List), (std::vector<std::string>{"a", "b", "c", "d", "", "e\0f"s}));
  // Each entry gets CR LF, the last one too; on reading, that final line end adds no further
  // entry.
  EXPECT_EQ(List.GetText(), "a\r\nb\r\nc\r\nd\r\n\r\ne\0f\r\n"s);
  List.SetText("");
  EXPECT_EQ(List.Count(), 0);
  List.SetText("\r\n");
  EXPECT_EQ(Strings(List), (std::vector<std::string>{""}));
}

TEST_F(StringListForms, ResultLongerThanTheStringLimitFails) {
  // The limit outlasts the test unless it is put back, so the old value is saved here.
  const size_t Limit = ScriptStringLimit();
  SetScriptStringLimit(17);
  TStringList& List = MakeStrings({"0123456", "789012"});
  // 7 + 2 + 6 + 2 = 17 with the two line ends: a result of exactly the limit is allowed.
  EXPECT_EQ(List.GetText().size(), 17u);
  List.Add("xyz");
  EXPECT_THROW(List.GetText(), EQorScriptError);
  // The comma form is shorter but still too long: 7 + 1 + 6 + 1 + 3 = 18.
  EXPECT_THROW(List.GetCommaText(), EQorScriptError);
  // The checks above are EXPECT and not ASSERT, so a failed one still reaches this line.
  SetScriptStringLimit(Limit);
}

}  // namespace
}  // namespace qorvex::test
