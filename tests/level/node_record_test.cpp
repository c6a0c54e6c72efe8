// Node records: golden trees built by hand, the format's edge cases and damaged input.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/memory_stream.h"
#include "core/stream.h"
#include "level/node_factory.h"
#include "level/root_object.h"
#include "recording_node.h"
#include "support/allocation_tracker.h"
#include "support/record_bytes.h"

namespace qorvex {
namespace {

using test::RecordBytes;

// One node record as the table lays it out; every field can be set to damaged values.
struct TNodeBytes {
  // Version 2 is the one value for which Encode writes the Visible byte. Versions 1, 0 and 3 in
  // the tests below therefore give records one byte shorter.
  int32_t HeaderVersion = 2;
  std::string Name;
  int32_t TypeID = 1;
  int8_t Visible = 1;
  int32_t ListVersion = 2;
  std::vector<TNodeBytes> Children;
  std::optional<int32_t> Count;  // stored child count when it differs from Children.size()
};

// Writes the fields in stream order and then calls itself for each child, so a subtree lies
// directly behind its parent's child count. GoldenTreeReadsAndWritesBackByteForByte compares these
// bytes with SaveToStream's, so a change in order or width here must match the node's own writer.
RecordBytes Encode(const TNodeBytes& Node) {
  RecordBytes Bytes;
  Bytes.Int32(Node.HeaderVersion).String(Node.Name).Int32(Node.TypeID);
  if (Node.HeaderVersion == 2) Bytes.Int8(Node.Visible);
  Bytes.Int32(Node.ListVersion);
  // Count replaces only the stored number; the children that really exist still follow. Count =
  // 0x7fffffff with one child promises 2147483647 records and delivers one.
  Bytes.Int32(Node.Count.value_or(static_cast<int32_t>(Node.Children.size())));
  for (const TNodeBytes& Child : Node.Children) Bytes.Append(Encode(Child));
  return Bytes;
}

TNodeBytes Leaf(std::string Name, int32_t TypeID = 1) {
  TNodeBytes Node;
  Node.Name = std::move(Name);
  Node.TypeID = TypeID;
  return Node;
}

// Visible is 0 on Root and Wall and 1 on Geometry and Lights, so a flag lost or given to the wrong
// node changes the text. Lights follows a group with its own child, which makes the reader return
// from an inner list to the outer one.
TNodeBytes GoldenTree() {
  TNodeBytes Root = Leaf("Root");
  Root.Visible = 0;
  TNodeBytes Geometry = Leaf("Geometry");
  Geometry.Children = {Leaf("Wall")};
  Geometry.Children[0].Visible = 0;
  // The list takes a copy of Geometry, so Wall has to be complete before this line.
  Root.Children = {Geometry, Leaf("Lights")};
  return Root;
}

std::string Save(const TLevel_RootObject& Node) {
  TMemoryStream Stream;
  Node.SaveToStream(Stream);
  return std::string(Stream.Bytes());
}

// The tree as "name:type:visible(children)" text.
std::string Describe(const TLevel_RootObject& Node) {
  std::string Text = Node.Name + ":" + std::to_string(Node.TypeID) + ":" +
                     std::to_string(Node.Visible);
  if (Node.Children.Count() == 0) return Text;
  Text += "(";
  for (const TLevel_RootObject* Child : Node.Children.Items()) {
    // A finished child ends in a digit or ")", so "(" as the last character means that no child
    // has been added yet. Two leaves a and b under top give "top:1:1(a:1:1,b:1:1)".
    if (Text.back() != '(') Text += ",";
    Text += Describe(*Child);
  }
  return Text + ")";
}

// A childless record whose name count says Count while only NameBytes follow it.
std::string StoredName(int32_t Count, const std::string& NameBytes, int32_t TypeID) {
  // The record is built by hand because TNodeBytes can falsify the child count but has no field
  // for a name count that differs from the name.
  return RecordBytes()
      .Int32(2)
      .Int32(Count)
      .Raw(NameBytes)
      .Int32(TypeID)
      .Int8(1)
      .Int32(2)
      .Int32(0)
      .Bytes();
}

class NodeRecordTest : public ::testing::Test {
 protected:
  // This body runs before the member Root is destroyed, so nodes freed by a read are gone before
  // the next test starts.
  ~NodeRecordTest() override { FlushFreedNodes(); }

  // Reads into the shared Root without clearing it first. Tests that put a child there beforehand
  // rely on this to see what a read does to existing children.
  bool Load(const std::string& Bytes) {
    TMemoryStream Stream(Bytes);
    return Root.LoadFromStream(Stream);
  }

  TLevel_RootObject Root;
};

// The text check would catch a reader and writer that share the same mistake, which the byte
// comparison alone would let pass. The byte comparison covers what Describe leaves out, such as
// the two version numbers.
TEST_F(NodeRecordTest, GoldenTreeReadsAndWritesBackByteForByte) {
  const std::string Golden = Encode(GoldenTree()).Bytes();
  ASSERT_TRUE(Load(Golden));
  EXPECT_EQ(Describe(Root), "Root:1:0(Geometry:1:1(Wall:1:0),Lights:1:1)");
  EXPECT_EQ(Root.Children.ItemI(0)->Children.ItemI(0)->Parent(), Root.Children.ItemI(0));
  EXPECT_EQ(Save(Root), Golden);
}

TEST_F(NodeRecordTest, VersionOneHeaderAndListKeepVisibleAtOne) {
  TNodeBytes Old = Leaf("old", 2);
  Old.HeaderVersion = 1;
  Old.ListVersion = 1;
  TNodeBytes Child = Leaf("child");
  // The child keeps list version 2 under a parent with list version 1, so one tree mixes both and
  // each list has to be read by its own version.
  Child.HeaderVersion = 1;
  Old.Children = {Child};
  Root.Visible = 1;
  ASSERT_TRUE(Load(Encode(Old).Bytes()));
  EXPECT_EQ(Describe(Root), "old:2:1(child:1:1)");
}

TEST_F(NodeRecordTest, NamesAreWrittenUpTo255Bytes) {
  for (size_t Length : {size_t{0}, size_t{255}, size_t{300}}) {
    TLevel_RootObject Source;
    Source.Name = std::string(Length, 'n');
    // The length check is needed because front() on an empty string is undefined.
    if (Length > 0) Source.Name.front() = '\x81';  // Windows-1252 bytes pass unchanged
    TMemoryStream Stream(Save(Source));
    TLevel_RootObject Copy;
    ASSERT_TRUE(Copy.LoadFromStream(Stream));
    // substr leaves the names of 0 and 255 bytes whole and cuts the one of 300 to 255.
    EXPECT_EQ(Copy.Name, Source.Name.substr(0, 255)) << Length;
  }
}

// Reading accepts one byte more than the 255 that saving writes, so a name of 256 bytes does not
// survive a read and a save unchanged.
TEST_F(NodeRecordTest, StoredNameOver256BytesReadsItsFirst256) {
  // The count says 300, but reading continues right after 256 bytes with the type id.
  ASSERT_TRUE(Load(StoredName(300, std::string(256, 'x'), 1000)));
  EXPECT_EQ(Root.Name, std::string(256, 'x'));
  EXPECT_EQ(Root.TypeID, 1000);
}

struct TDamageCase {
  // Also becomes the test's name suffix, so it must be unique and made of characters that
  // googletest allows in names.
  const char* Label;
  std::function<TNodeBytes()> Build;
  const char* Tree;  // what stays read
};

class NodeRecordDamageTest : public NodeRecordTest,
                             public ::testing::WithParamInterface<TDamageCase> {};

TEST_P(NodeRecordDamageTest, FailsAndKeepsWhatWasRead) {
  // The stale child shows how far the read got: it is still in the expected tree only where the
  // read failed before reaching the child list.
  TLevel_RootObject::Create(Root)->Name = "stale";
  EXPECT_FALSE(Load(Encode(GetParam().Build()).Bytes()));
  EXPECT_EQ(Describe(Root), GetParam().Tree);
}

// A tree whose group lists a, then Bad, then c; after the group comes a sibling.
TNodeBytes GroupWith(TNodeBytes Bad) {
  TNodeBytes Top = Leaf("top");
  TNodeBytes Group = Leaf("group");
  // Leaf a shows that siblings read before the failure are kept. Leaf c and the later "after" show
  // that neither the inner nor the outer list reads on.
  Group.Children = {Leaf("a"), std::move(Bad), Leaf("c")};
  Top.Children = {Group, Leaf("after")};
  return Top;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NodeRecordDamageTest,
    ::testing::Values(
        TDamageCase{"ListVersion3FreesChildrenAndCreatesNone",
                    [] {
                      TNodeBytes Top = Leaf("top");
                      // The expected text has neither stale nor a: the old children go although
                      // the list version is refused.
                      Top.ListVersion = 3;
                      Top.Children = {Leaf("a")};
                      return Top;
                    },
                    "top:1:1"},
        TDamageCase{"FogTypeStopsEveryEnclosingList", [] { return GroupWith(Leaf("fog", 5003)); },
                    "top:1:1(group:1:1(a:1:1))"},
        TDamageCase{"UnknownTypeStopsEveryEnclosingList",
                    [] { return GroupWith(Leaf("seven", 7)); }, "top:1:1(group:1:1(a:1:1))"},
        TDamageCase{"ChildHeaderVersion3",
                    [] {
                      TNodeBytes Bad = Leaf("bad");
                      // The entry without a name in the expected text is this child: it is already
                      // listed when its header is refused, and its name is not taken over. A child
                      // of unknown type leaves no such entry.
                      Bad.HeaderVersion = 3;
                      return GroupWith(Bad);
                    },
                    "top:1:1(group:1:1(a:1:1,:1:1))"},
        TDamageCase{"TopHeaderVersion0",
                    [] {
                      TNodeBytes Top = Leaf("top");
                      // The failure comes at the first field, so Root keeps its empty name and its
                      // stale child.
                      Top.HeaderVersion = 0;
                      return Top;
                    },
                    ":1:1(stale:1:1)"},
        TDamageCase{"HugeChildCount",
                    [] {
                      TNodeBytes Top = Leaf("top");
                      Top.Children = {Leaf("a")};
                      Top.Count = 0x7fffffff;
                      return Top;
                    },
                    "top:1:1(a:1:1)"}),
    [](const ::testing::TestParamInfo<TDamageCase>& Info) { return Info.param.Label; });

TEST_F(NodeRecordTest, ChildrenReplacedByAReadAreFreedAtFlush) {
  test::TNodeLog Log;
  test::AddRecording(Root, "old", Log);
  ASSERT_TRUE(Load(Encode(GoldenTree()).Bytes()));
  EXPECT_TRUE(Log.Destroyed.empty());
  // The flush has to happen inside the test, because the recording node reports its destruction to
  // Log, a local that is gone when the fixture's destructor flushes.
  FlushFreedNodes();
  EXPECT_EQ(Log.Destroyed, (std::vector<std::string>{"old"}));
}

TEST_F(NodeRecordTest, EveryPrefixOfTheGoldenTreeFails) {
  const std::string Golden = Encode(GoldenTree()).Bytes();
  // The upper bound includes the full size, so the last round is the one that must succeed. Each
  // shorter prefix must fail, since the counts already read promise bytes that are missing.
  for (size_t Length = 0; Length <= Golden.size(); ++Length) {
    TLevel_RootObject Node;
    TMemoryStream Stream(Golden.substr(0, Length));
    EXPECT_EQ(Node.LoadFromStream(Stream), Length == Golden.size()) << Length;
  }
}

TEST_F(NodeRecordTest, HugeCountsAllocateNothingLarge) {
  TNodeBytes Top = Leaf("top");
  Top.Count = 0x7fffffff;
  const std::string ManyChildren = Encode(Top).Bytes();
  const std::string LongName = StoredName(0x7fffffff, std::string(256, 'y'), 1);
  // Streams and nodes are made before the tracker starts, so that building the input does not
  // count as an allocation of the read.
  TMemoryStream ManyStream(ManyChildren);
  TMemoryStream NameStream(LongName);
  TLevel_RootObject ManyRoot;
  TLevel_RootObject NameRoot;
  // Both flags start at the opposite of what is expected, so a load that did not run could not
  // pass.
  bool ManyRead = true;
  bool NameRead = false;
  size_t Largest = 0;
  {
    test::AllocationTracker Tracker;
    ManyRead = ManyRoot.LoadFromStream(ManyStream);
    NameRead = NameRoot.LoadFromStream(NameStream);
    Largest = Tracker.largest();
  }
  EXPECT_FALSE(ManyRead);
  EXPECT_TRUE(NameRead);
  EXPECT_EQ(NameRoot.Name, std::string(256, 'y'));
  // The bound leaves room for the 256 name bytes but not for a buffer sized by a count of
  // 2147483647.
  EXPECT_LE(Largest, 1024u);
}

// Levels counts the nodes above the deepest one: Chain(2) is n, n, deepest, for which Depth gives
// 2. It grows from the bottom up, each round moving the chain so far into a new parent.
TNodeBytes Chain(int Levels) {
  TNodeBytes Node = Leaf("deepest");
  for (int Level = 0; Level < Levels; ++Level) {
    TNodeBytes Up = Leaf("n");
    Up.Children.push_back(std::move(Node));
    Node = std::move(Up);
  }
  return Node;
}

int Depth(const TLevel_RootObject& Node) {
  int Levels = 0;
  // Follows the first child only, which is enough for chains, where no node has a second one.
  for (const TLevel_RootObject* At = &Node; At->Children.Count() > 0; At = At->Children.ItemI(0)) {
    ++Levels;
  }
  return Levels;
}

TEST_F(NodeRecordTest, NestingIsLimitedFromTheTopOfTheTreeReadInto) {
  ASSERT_TRUE(Load(Encode(Chain(kMaxNodeDepth)).Bytes()));
  EXPECT_EQ(Depth(Root), kMaxNodeDepth);

  TLevel_RootObject Deep;
  TMemoryStream DeepStream(Encode(Chain(300)).Bytes());
  EXPECT_FALSE(Deep.LoadFromStream(DeepStream));
  // The 300-level read fails, yet the levels up to the limit stay in the tree.
  EXPECT_EQ(Depth(Deep), kMaxNodeDepth);

  // Reading into a node ten levels down leaves room for 246 more.
  TLevel_RootObject Top;
  TLevel_RootObject* Inner = &Top;
  for (int Level = 0; Level < 10; ++Level) Inner = TLevel_RootObject::Create(*Inner);
  TMemoryStream Fits(Encode(Chain(kMaxNodeDepth - 10)).Bytes());
  EXPECT_TRUE(Inner->LoadFromStream(Fits));
  // Ten levels above Inner plus 247 in the record make 257, one more than the limit of 256.
  TMemoryStream TooDeep(Encode(Chain(kMaxNodeDepth - 9)).Bytes());
  EXPECT_FALSE(Inner->LoadFromStream(TooDeep));
}

TEST_F(NodeRecordTest, EmptyInputFails) { EXPECT_FALSE(Load("")); }

TEST(NodeFactoryTest, CreatesRegisteredClassesUnderTheParent) {
  TLevel_RootObject Parent;
  TLevel_RootObject* Node = CreateNodeOfType(1, Parent);
  ASSERT_NE(Node, nullptr);
  EXPECT_EQ(Node->Parent(), &Parent);
  EXPECT_EQ(Node->TypeID, 1);
  for (int32_t Missing : {0, 7, 5003, -1}) EXPECT_EQ(CreateNodeOfType(Missing, Parent), nullptr);
  // Counted before the loop below adds more children: the four missing ids must not have left a
  // node under Parent.
  EXPECT_EQ(Parent.Children.Count(), 1);
  for (const TNodeFactoryRow& Row : NodeFactoryRows()) {
    EXPECT_EQ(Row.Create(Parent)->TypeID, Row.TypeID);
    EXPECT_NE(Row.TypeID, 5003);
  }
}

}  // namespace
}  // namespace qorvex
