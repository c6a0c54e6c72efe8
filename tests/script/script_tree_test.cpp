/*
 * Tests a tree of scripts that is saved to bytes, loaded back, searched, edited and cleared while
 * scripts run. Most load tests follow one path: a tree built in memory or a byte string made by
 * hand goes through Load, and Shape flattens the result to text, so a single comparison covers
 * names, order and nesting. Load reports no status, so tests of damaged input judge by what is
 * left in the tree. The last tests pair BeginRun with EndRun and free the old root when EndRun
 * returns true.
 */
#include "script/script_tree.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/memory_stream.h"
#include "core/stream_reader.h"

namespace qorvex {
namespace {

// The parent takes ownership and the returned reference points to the stored child, so calls can
// be nested to build deeper levels. The reference is good only while that child exists.
TQorScript_Tree_Entry& Add(TQorScript_Tree_Entry& Parent, const std::string& Name,
                           const std::string& Source = "", const std::string& Code = "") {
  auto Entry = std::make_unique<TQorScript_Tree_Entry>();
  Entry->Name = Name;
  Entry->Source = Source;
  Entry->Code.Write(Code.data(), static_cast<int64_t>(Code.size()));
  return Parent.AddChild(std::move(Entry));
}

// GeneralLevelScripts { Level_AfterLoaded, Helpers { MathUnit } }, Menu
void BuildSample(TQorScript_Tree_Entry& Root) {
  Root.Name = "root";
  Root.Source = "root source";
  TQorScript_Tree_Entry& General = Add(Root, "GeneralLevelScripts");
  // The length of 3 is given because the second byte is zero. Built from the bare literal, the
  // string would end after its first byte.
  Add(General, "Level_AfterLoaded", "unit Level_AfterLoaded;", std::string("\x03\x00\x01", 3));
  Add(Add(General, "Helpers"), "MathUnit", "unit MathUnit;");
  Add(Root, "Menu", "unit Menu;");
}

std::string Saved(const TQorScript_Tree_Entry& Entry, int32_t Version) {
  TMemoryStream Stream;
  Entry.SaveToStream(Stream, Version);
  // Makes a string of its own, since the stream is gone once the function returns.
  return std::string(Stream.Bytes());
}

// Names of the subtree in pre-order, with depth marks.
std::string Shape(const TQorScript_Tree_Entry& Entry, int Depth = 0) {
  // The semicolon follows even an empty name, so an unnamed child at depth 1 still shows up as
  // ">;".
  std::string Text = std::string(static_cast<size_t>(Depth), '>') + Entry.Name + ";";
  for (int32_t Index = 0; Index < Entry.Children.Count(); ++Index) {
    Text += Shape(*Entry.Children.Get(Index), Depth + 1);
  }
  return Text;
}

void Load(TQorScript_Tree_Root& Root, const std::string& Bytes) {
  TMemoryStream Stream(Bytes);
  Root.LoadFromStream(Stream);
}

TEST(ScriptTreeTest, VersionTwoKeepsCodeAndOrder) {
  TQorScript_Tree_Root Source;
  BuildSample(Source.RootEntry());
  TQorScript_Tree_Root Tree;
  Load(Tree, Saved(Source.RootEntry(), 2));
  EXPECT_EQ(Shape(Tree.RootEntry()),
            "root;>GeneralLevelScripts;>>Level_AfterLoaded;>>Helpers;>>>MathUnit;>Menu;");
  TQorScript_Tree_Entry* Script = Tree.FindByPath("GeneralLevelScripts.Level_AfterLoaded");
  ASSERT_NE(Script, nullptr);
  EXPECT_EQ(Script->Source, "unit Level_AfterLoaded;");
  EXPECT_EQ(Script->Code.Bytes(), std::string("\x03\x00\x01", 3));
  // Loading must leave the code positioned at its start, ready to be read without a seek.
  EXPECT_EQ(Script->Code.Position(), 0);
  EXPECT_EQ(Script->Parent(), Tree.FindByPath("GeneralLevelScripts"));
  EXPECT_EQ(Tree.RootEntry().Source, "root source");
  // Saving the loaded tree again must give identical bytes, which also covers fields not compared
  // one by one above.
  EXPECT_EQ(Saved(Tree.RootEntry(), 2), Saved(Source.RootEntry(), 2));
}

// Version 1 records carry name, source and children but no code, so saving in that version drops
// the code and keeps the rest.
TEST(ScriptTreeTest, VersionOneHasNoCode) {
  TQorScript_Tree_Root Source;
  BuildSample(Source.RootEntry());
  TQorScript_Tree_Root Tree;
  Load(Tree, Saved(Source.RootEntry(), 1));
  EXPECT_EQ(Shape(Tree.RootEntry()), Shape(Source.RootEntry()));
  TQorScript_Tree_Entry* Script = Tree.FindByPath("GeneralLevelScripts.Level_AfterLoaded");
  ASSERT_NE(Script, nullptr);
  EXPECT_EQ(Script->Code.Size(), 0);
  EXPECT_EQ(Script->Source, "unit Level_AfterLoaded;");
}

// Hand-written node records, for the cases no well-formed tree produces.
class NodeWriter {
 public:
  NodeWriter& Int(int32_t Value) { Writer_.WriteInt32(Value); return *this; }
  NodeWriter& Text(const std::string& Value) { Writer_.WriteString(Value); return *this; }
  // Adds bytes with no length before them, so a test can put a length of its choice in front with
  // Int.
  NodeWriter& Raw(const std::string& Value) {
    Stream_.WriteBuffer(Value.data(), static_cast<int64_t>(Value.size()));
    return *this;
  }
  std::string Bytes() const { return std::string(Stream_.Bytes()); }

 private:
  // Must stay declared before Writer_, which is bound to this stream when members are initialised
  // in declaration order.
  TMemoryStream Stream_;
  TStreamWriter Writer_{Stream_};
};

// A length of -1000 must neither move the reader nor fail the load: the next integer is still
// taken as the child count, here 0.
TEST(ScriptTreeTest, CodeLengthOfZeroOrLessIsFollowedByChildCount) {
  for (int32_t CodeLength : {0, -1, -1000}) {
    const std::string Bytes = NodeWriter()
                                  .Int(2).Text("root").Text("").Int(0).Int(1)
                                  .Int(2).Text("A").Text("src").Int(CodeLength).Int(0)
                                  .Bytes();
    TQorScript_Tree_Root Tree;
    Load(Tree, Bytes);
    TQorScript_Tree_Entry* A = Tree.FindByPath("A");
    ASSERT_NE(A, nullptr) << CodeLength;
    EXPECT_EQ(A->Code.Size(), 0);
    EXPECT_EQ(A->Source, "src");
  }
}

TEST(ScriptTreeTest, UnknownNodeVersionEndsThatNodeOnly) {
  // The second child has version 7: it keeps no name and no children, and the reader takes
  // the bytes after its version as the next child record.
  const std::string Bytes = NodeWriter()
                                .Int(1).Text("root").Text("").Int(3)
                                .Int(1).Text("A").Text("").Int(0)
                                .Int(7)
                                .Int(1).Text("C").Text("").Int(0)
                                .Bytes();
  TQorScript_Tree_Root Tree;
  Load(Tree, Bytes);
  // The bare ">;" is the version 7 child. It still uses up one of the root's three children, and C
  // fills the third place.
  EXPECT_EQ(Shape(Tree.RootEntry()), "root;>A;>;>C;");
}

TEST(ScriptTreeTest, OverlongFieldsEndTheReading) {
  struct Case {
    const char* Label;
    std::string Bytes;
    const char* Shape;
  };
  // A child joins the tree before its fields are read, so a failed name leaves ">;" and failed
  // code leaves A without code bytes. In both cases the second announced child is not started. An
  // impossible child count is refused as a whole: A is not loaded although its record is complete.
  // In the last case one byte is too short for a version, which leaves one empty child and no
  // third.
  const std::vector<Case> Cases = {
      {"name longer than the stream",
       NodeWriter().Int(1).Text("root").Text("").Int(2)
           .Int(1).Int(1000).Raw("Abc").Bytes(),
       "root;>;"},
      {"code longer than the stream",
       NodeWriter().Int(1).Text("root").Text("").Int(2)
           .Int(2).Text("A").Text("").Int(50).Raw("xyz").Bytes(),
       "root;>A;"},
      {"child count beyond the bytes left",
       NodeWriter().Int(1).Text("root").Text("").Int(0x7fffffff)
           .Int(1).Text("A").Text("").Int(0).Bytes(),
       "root;"},
      {"stream ends inside a child list",
       NodeWriter().Int(1).Text("root").Text("").Int(3)
           .Int(1).Text("A").Text("").Int(0).Raw("\x01").Bytes(),
       "root;>A;>;"},
  };
  for (const Case& Item : Cases) {
    TQorScript_Tree_Root Tree;
    Load(Tree, Item.Bytes);
    EXPECT_EQ(Shape(Tree.RootEntry()), Item.Shape) << Item.Label;
    // A is missing in the cases where the name or the child count is bad, so the code check
    // applies only where it was loaded.
    if (auto* A = Tree.FindByPath("A")) {
      EXPECT_EQ(A->Code.Bytes().size(), 0u) << Item.Label;
    }
  }
}

// Cuts the saved sample at each length from 0 to one byte short of complete. A field that was cut
// must be left empty, not partly filled.
TEST(ScriptTreeTest, EveryTruncationLoadsOnlyWholeFields) {
  TQorScript_Tree_Root Source;
  BuildSample(Source.RootEntry());
  const std::string Bytes = Saved(Source.RootEntry(), 2);
  for (size_t Length = 0; Length < Bytes.size(); ++Length) {
    TQorScript_Tree_Root Tree;
    Load(Tree, Bytes.substr(0, Length));
    // Walks the tree with an explicit stack. The visiting order does not matter because each entry
    // is checked on its own.
    std::vector<const TQorScript_Tree_Entry*> Pending = {&Tree.RootEntry()};
    while (!Pending.empty()) {
      const TQorScript_Tree_Entry* Entry = Pending.back();
      Pending.pop_back();
      // The empty name is allowed for entries whose name had not fully arrived.
      for (const char* Whole : {"", "root", "GeneralLevelScripts", "Level_AfterLoaded",
                                "Helpers", "MathUnit", "Menu"}) {
        // Jumps past the failure report. A break would leave just the inner loop and run into it.
        if (Entry->Name == Whole) goto named;
      }
      ADD_FAILURE() << "partial name '" << Entry->Name << "' at length " << Length;
    named:
      // Code is all or nothing: the one script that has code holds 3 bytes, so a size of 1 or 2
      // would mean a partial read.
      EXPECT_TRUE(Entry->Code.Bytes().empty() || Entry->Code.Bytes().size() == 3) << Length;
      for (int32_t Index = 0; Index < Entry->Children.Count(); ++Index) {
        Pending.push_back(Entry->Children.Get(Index));
      }
    }
  }
}

// Builds a chain with one child per level. Each pass writes the count 1 for the node before it,
// then the header of the next node, and the final 0 is the deepest node's count. Depth 2 gives
// root, 1, n, 1, n, 0.
std::string Nested(int Depth) {
  NodeWriter Writer;
  Writer.Int(1).Text("root").Text("");
  for (int Level = 1; Level <= Depth; ++Level) Writer.Int(1).Int(1).Text("n").Text("");
  Writer.Int(0);
  return Writer.Bytes();
}

// Follows first children only, which is enough for the single chains made by Nested. A lone root
// has depth 0.
int DepthOf(const TQorScript_Tree_Entry& Entry) {
  return Entry.Children.Count() == 0 ? 0 : 1 + DepthOf(*Entry.Children.Get(0));
}

// A chain exactly at the limit loads whole, and one level more is cut back to the limit. The last
// input shows that the depth of the tree is bounded by the constant and not by the data.
TEST(ScriptTreeTest, NestingIsLimited) {
  TQorScript_Tree_Root Tree;
  Load(Tree, Nested(TQorScript_Tree_Entry::kMaxTreeDepth));
  EXPECT_EQ(DepthOf(Tree.RootEntry()), TQorScript_Tree_Entry::kMaxTreeDepth);
  Load(Tree, Nested(TQorScript_Tree_Entry::kMaxTreeDepth + 1));
  EXPECT_EQ(DepthOf(Tree.RootEntry()), TQorScript_Tree_Entry::kMaxTreeDepth);
  Load(Tree, Nested(100000));
  EXPECT_EQ(DepthOf(Tree.RootEntry()), TQorScript_Tree_Entry::kMaxTreeDepth);
}

TEST(ScriptTreeTest, ShortStreamLeavesTheEntryAsItWas) {
  TQorScript_Tree_Root Tree;
  BuildSample(Tree.RootEntry());
  // The stream ends before the version number is complete, so loading gives up before it replaces
  // anything.
  Load(Tree, "\x01\x00\x00");
  EXPECT_EQ(Shape(Tree.RootEntry()),
            "root;>GeneralLevelScripts;>>Level_AfterLoaded;>>Helpers;>>>MathUnit;>Menu;");
}

// Loading does not merge: the root's own name changes and the old children are gone.
TEST(ScriptTreeTest, LoadingAgainReplacesTheTree) {
  TQorScript_Tree_Root Tree;
  BuildSample(Tree.RootEntry());
  TQorScript_Tree_Root Other;
  Other.RootEntry().Name = "other";
  Add(Other.RootEntry(), "Only");
  Load(Tree, Saved(Other.RootEntry(), 1));
  EXPECT_EQ(Shape(Tree.RootEntry()), "other;>Only;");
}

TEST(ScriptTreeTest, PathLookUp) {
  TQorScript_Tree_Root Tree;
  BuildSample(Tree.RootEntry());
  Add(Tree.RootEntry(), "");  // a top-level entry with an empty name
  // Shares its name with the nested script, so ParentName is needed to tell which of the two was
  // found.
  Add(Tree.RootEntry(), "Level_AfterLoaded");
  struct Case {
    const char* Path;
    const char* Found;  // name of the entry found, nil for none
    const char* ParentName;
  };
  // Paths start below the root, so "root" finds nothing, and they are case-sensitive. A trailing
  // dot yields the entry before it, while an empty path finds the top-level entry whose name is
  // empty. A bare script name is not searched for in deeper levels.
  const Case Cases[] = {
      {"GeneralLevelScripts.Level_AfterLoaded", "Level_AfterLoaded", "GeneralLevelScripts"},
      {"generallevelscripts.level_afterloaded", nullptr, nullptr},
      {"GeneralLevelScripts.", "GeneralLevelScripts", "root"},
      {"GeneralLevelScripts", "GeneralLevelScripts", "root"},
      {"Level_AfterLoaded", "Level_AfterLoaded", "root"},
      {"GeneralLevelScripts.MathUnit", nullptr, nullptr},
      {"GeneralLevelScripts.Helpers.MathUnit", "MathUnit", "Helpers"},
      {"GeneralLevelScripts..MathUnit", nullptr, nullptr},
      {"", "", "root"},
      {"root", nullptr, nullptr},
  };
  for (const Case& Item : Cases) {
    TQorScript_Tree_Entry* Entry = Tree.FindByPath(Item.Path);
    if (Item.Found == nullptr) {
      EXPECT_EQ(Entry, nullptr) << Item.Path;
      continue;
    }
    ASSERT_NE(Entry, nullptr) << Item.Path;
    EXPECT_EQ(Entry->Name, Item.Found) << Item.Path;
    EXPECT_EQ(Entry->Parent()->Name, Item.ParentName) << Item.Path;
  }
}

TEST(ScriptTreeTest, UnitLookUpIgnoresCaseAndTakesPreOrder) {
  TQorScript_Tree_Root Tree;
  TQorScript_Tree_Entry& Root = Tree.RootEntry();
  Root.Name = "Shared";  // the root entry itself never matches
  TQorScript_Tree_Entry& First = Add(Root, "Group");
  TQorScript_Tree_Entry& Deep = Add(Add(First, "Inner"), "shared");
  TQorScript_Tree_Entry& Later = Add(Root, "SHARED");
  // The outer and inner names differ in letter case and in their last byte, C4 against E4. The
  // lookup below returns the outer entry only if those two bytes also count as equal.
  Add(Add(Root, "Parent\xC4"), "parent\xE4");
  EXPECT_EQ(Tree.FindRecursive("SHARED"), &Deep);   // an earlier sibling's subtree first
  EXPECT_EQ(Tree.FindRecursive("group"), &First);
  EXPECT_EQ(Tree.FindRecursive("PARENT\xE4")->Parent(), &Root);  // a parent before its child
  // The returned owner is dropped at once, which destroys the entry, so Deep must not be used
  // after this. The next match in pre-order is then Later.
  Deep.Detach();
  EXPECT_EQ(Tree.FindRecursive("Shared"), &Later);
  EXPECT_EQ(Tree.FindRecursive("missing"), nullptr);
}

// Only the children go; the root's name and source survive.
TEST(ScriptTreeTest, ClearKeepsTheRootEntry) {
  TQorScript_Tree_Root Tree;
  BuildSample(Tree.RootEntry());
  Tree.Clear();
  EXPECT_EQ(Tree.RootEntry().Children.Count(), 0);
  EXPECT_EQ(Tree.RootEntry().Name, "root");
  EXPECT_EQ(Tree.RootEntry().Source, "root source");
}

TEST(ScriptTreeTest, ListOperations) {
  TQorScript_Tree_Root Tree;
  TQorScript_Tree_Entry& Root = Tree.RootEntry();
  TQorScript_Tree_Entry& A = Add(Root, "A");
  TQorScript_Tree_Entry& B = Add(Root, "B");
  // A duplicate name is accepted, and a lookup by name returns the first match, index 0.
  Add(Root, "A");
  EXPECT_EQ(Root.Children.IndexOfName("A"), 0);
  EXPECT_EQ(Root.Children.FindByName("B"), &B);
  EXPECT_EQ(Root.Children.IndexOf(&B), 1);
  EXPECT_EQ(Root.Children.Get(3), nullptr);
  EXPECT_EQ(Root.Children.Get(-1), nullptr);
  // Re-adding under the same parent moves to the end; a detached entry has no parent.
  Root.AddChild(A.Detach());
  // The list was A, B, A. The entry moved is the first one, so it is now last, behind the other A.
  EXPECT_EQ(Shape(Root), ";>B;>A;>A;");
  std::unique_ptr<TQorScript_Tree_Entry> Taken = B.Detach();
  EXPECT_EQ(Taken->Parent(), nullptr);
  // B can still be used here because Taken owns it.
  EXPECT_EQ(Root.Children.IndexOf(&B), -1);
  // Detaching an entry that has no parent yields null, not a second owner.
  EXPECT_EQ(Taken->Detach(), nullptr);
  A.AddChild(std::move(Taken));
  EXPECT_EQ(Shape(Root), ";>A;>A;>>B;");
  // TopEntry climbs the whole chain, here from B through A to the root.
  EXPECT_EQ(&B.TopEntry(), &Root);
}

TEST(ScriptTreeTest, ClearingABusyTreeKeepsItsEntriesUntilTheLastRunEnds) {
  TQorScript_Tree_Root Tree;
  BuildSample(Tree.RootEntry());
  TQorScript_Tree_Entry* Running = Tree.FindByPath("GeneralLevelScripts.Level_AfterLoaded");
  // Runs are counted on the top entry, not on the script. It has to be fetched before Clear,
  // because afterwards the tree has a different root.
  TQorScript_Tree_Entry& Top = Running->TopEntry();
  Top.BeginRun();
  Top.BeginRun();  // a nested run on the same tree
  // With runs open, the old root is set aside with its children and the tree gets a new root of
  // the same name, which can be loaded into straight away.
  Tree.Clear();
  EXPECT_NE(&Tree.RootEntry(), &Top);
  EXPECT_EQ(Tree.RootEntry().Name, "root");
  EXPECT_EQ(Tree.RootEntry().Children.Count(), 0);
  EXPECT_EQ(Running->Name, "Level_AfterLoaded");  // still alive
  TQorScript_Tree_Root Other;
  Add(Other.RootEntry(), "Fresh");
  Load(Tree, Saved(Other.RootEntry(), 2));
  EXPECT_NE(Tree.FindByPath("Fresh"), nullptr);
  // Two runs were begun, so the first EndRun leaves one open and returns false. The second ends
  // the last run on a root that no tree holds any more, and its true result tells the caller to
  // free it.
  EXPECT_FALSE(Top.EndRun());
  EXPECT_EQ(Running->Source, "unit Level_AfterLoaded;");
  EXPECT_TRUE(Top.EndRun());
  // Ends the life of the old tree, so Top and Running must not be used after this.
  TQorScript_Tree_Entry::FreeOrphan(Top);
}

TEST(ScriptTreeTest, DestroyingABusyTreeKeepsItsEntriesUntilTheLastRunEnds) {
  auto Tree = std::make_unique<TQorScript_Tree_Root>();
  BuildSample(Tree->RootEntry());
  TQorScript_Tree_Entry* Running = Tree->FindByPath("Menu");
  TQorScript_Tree_Entry& Top = Running->TopEntry();
  Top.BeginRun();
  // Destroying the tree object follows the same rule as Clear: the busy root outlives it and
  // passes to whoever ends the last run.
  Tree.reset();
  EXPECT_EQ(Running->Source, "unit Menu;");
  EXPECT_TRUE(Top.EndRun());
  TQorScript_Tree_Entry::FreeOrphan(Top);
}

TEST(ScriptTreeTest, IdleTreeClearsAtOnce) {
  TQorScript_Tree_Root Tree;
  BuildSample(Tree.RootEntry());
  TQorScript_Tree_Entry& Top = Tree.RootEntry();
  Top.BeginRun();
  // False even though the last run has ended, because the tree still owns this root. FreeOrphan
  // must not be called here.
  EXPECT_FALSE(Top.EndRun());
  Tree.Clear();
  // With no run open, Clear empties the existing root in place and does not replace it.
  EXPECT_EQ(&Tree.RootEntry(), &Top);
}

}  // namespace
}  // namespace qorvex
