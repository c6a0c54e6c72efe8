// The route table: building, lookups, the "Table" file written and read by hand, damaged files,
// the progress text and what freeing nodes does to the stored routes.
#include "level/path_node_table.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "core/memory_stream.h"
#include "level/path_node.h"
#include "level/path_search.h"
#include "support/allocation_tracker.h"
#include "support/record_bytes.h"

namespace qorvex {
namespace {

using test::RecordBytes;
using TNodes = std::vector<TLevel_PathNode*>;

// Takes a route table through building, lookup, saving, loading and the freeing of its nodes, on
// one small graph whose node ids follow creation order. Expected files are put together field by
// field from nested records (table, targets per source, id list per route), so the writer and the
// reader are each checked against bytes that neither produced. Save and Load run the table through
// a memory stream, and loading needs the root because a file holds only ids, which have to be
// matched to live nodes again.
constexpr int32_t kHuge = std::numeric_limits<int32_t>::max();

// One route: a leading 1, the number of ids, then the ids. For {1, 2, 3} that is 1, 3, 1, 2, 3, or
// 20 bytes.
RecordBytes IdList(const std::vector<int32_t>& IDs) {
  RecordBytes B;
  B.Int32(1).Int32(static_cast<int32_t>(IDs.size()));
  for (int32_t ID : IDs) B.Int32(ID);
  return B;
}

// Everything stored for one source: a leading 1, the source id, the number of routes, then an id
// list for each.
RecordBytes TargetsRecord(int32_t Source, const std::vector<std::vector<int32_t>>& Routes) {
  RecordBytes B;
  B.Int32(1).Int32(Source).Int32(static_cast<int32_t>(Routes.size()));
  for (const auto& Route : Routes) B.Append(IdList(Route));
  return B;
}

// Writes the version, then Count exactly as passed; it is not derived from Records.
RecordBytes TableBytes(int32_t Count, const std::vector<RecordBytes>& Records) {
  RecordBytes B;
  B.Int32(1).Int32(Count);
  for (const RecordBytes& Record : Records) B.Append(Record);
  return B;
}

std::string Save(TLevel_PathNodeTable& Table) {
  TMemoryStream Stream;
  TStreamWriter Writer(Stream);
  Table.SaveToStream(Writer);
  return std::string(Stream.Bytes());
}

// Root supplies the nodes that the ids in Bytes are matched against.
void Load(TLevel_PathNodeTable& Table, const std::string& Bytes, TLevel_RootObject& Root) {
  TMemoryStream Stream(Bytes);
  TStreamReader Reader(Stream);
  Table.LoadFromStream(Reader, Root);
}

// A ring of six nodes joined both ways (ids 1 to 6), node 3 costing twice to enter, and node 6
// with a one-way spur to node 7.
class PathNodeTableTest : public ::testing::Test {
 protected:
  PathNodeTableTest() {
    for (int Index = 0; Index < 7; ++Index) {
      TLevel_PathNode* Node = TLevel_PathNode::Create(Root);
      // Two rows of three, 2 apart along x and 3 apart along z. Index 6 wraps to x 0, so the spur
      // node shares its position with N[3].
      Node->SetPosition({static_cast<double>(Index % 3) * 2, 0, Index < 3 ? 0.0 : 3.0});
      N.push_back(Node);
    }
    N[2]->MetaData.CostScale = 2;
    // The modulo closes the ring by joining index 5 to index 0.
    for (int Index = 0; Index < 6; ++Index) {
      N[static_cast<size_t>(Index)]->Links.Add(N[static_cast<size_t>((Index + 1) % 6)]);
      N[static_cast<size_t>((Index + 1) % 6)]->Links.Add(N[static_cast<size_t>(Index)]);
    }
    N[5]->Links.Add(N[6]);
  }
  ~PathNodeTableTest() override {
    // Cleared first because a test's hook captures its local variables, and a failed ASSERT can
    // leave the test before it resets the hook itself.
    SetRouteBuildProgressHook(nullptr);
    Root.Children.Clear(true);
    FlushFreedNodes();
  }
  TLevel_PathNodeList RouteOf(const TNodes& Nodes) {
    TLevel_PathNodeList Route;
    for (TLevel_PathNode* Node : Nodes) Route.Add(Node);
    return Route;
  }

  TLevel_RootObject Root;
  TNodes N;
};

TEST_F(PathNodeTableTest, AnEmptyTableIsEightBytes) {
  TLevel_PathNodeTable Table;
  EXPECT_EQ(Save(Table), TableBytes(0, {}).Bytes());
  // A leftover entry, to show that loading replaces the old contents rather than adding to them.
  Table.Items.push_back(std::make_unique<TLevel_PathNodeTargets>());
  Load(Table, TableBytes(0, {}).Bytes(), Root);
  EXPECT_TRUE(Table.Items.empty());
}

TEST_F(PathNodeTableTest, RoutesRoundTripWithTheirNodesAndCosts) {
  TLevel_PathNodeTable Table;
  auto Targets = std::make_unique<TLevel_PathNodeTargets>();
  Targets->Source = N[0];
  Targets->AddRoute(RouteOf({N[0], N[1], N[2]}));
  Targets->AddRoute(RouteOf({N[0], N[5], N[6]}));
  Targets->AddRoute(RouteOf({N[1], N[2]}));  // not from the source: refused
  // An empty route has no source to match, so it is refused too and two routes remain.
  Targets->AddRoute(TLevel_PathNodeList());
  ASSERT_EQ(Targets->Routes.size(), 2u);
  Table.Items.push_back(std::move(Targets));
  const std::string Bytes = Save(Table);
  // 60 bytes: 8 for the table header, 12 for the targets header and 20 for each three-node route.
  EXPECT_EQ(Bytes, TableBytes(1, {TargetsRecord(1, {{1, 2, 3}, {1, 6, 7}})}).Bytes());

  TLevel_PathNodeTable Read;
  Load(Read, Bytes, Root);
  // The file stores no costs, so the loaded ones are worked out from the nodes. The route to N[2]
  // costs 2 + 2 * 2 = 6, the one to N[6] 5 + 4 = 9.
  for (TLevel_PathNode* Target : {N[2], N[6]}) {
    TLevel_PathNodeList Expected, Actual;
    ASSERT_TRUE(Table.FindRoute(N[0], Target, Expected));
    ASSERT_TRUE(Read.FindRoute(N[0], Target, Actual));
    EXPECT_EQ(Actual.Items, Expected.Items);
    EXPECT_EQ(Actual.Cost, Expected.Cost);
  }
  EXPECT_TRUE(Read.ContainsSource(N[0]));
  EXPECT_FALSE(Read.ContainsSource(N[1]));
}

TEST_F(PathNodeTableTest, UnknownSourceOrTargetLeavesTheRoute) {
  TLevel_PathNodeTable Table;
  Table.BuildRoutesFrom(N[0], &Root);
  // Filled beforehand so that a failed lookup which cleared or changed the output would show.
  TLevel_PathNodeList Route = RouteOf({N[4]});
  EXPECT_FALSE(Table.FindRoute(N[1], N[2], Route));
  EXPECT_FALSE(Table.FindRoute(N[6], N[0], Route));  // node 6 reaches nothing back
  EXPECT_FALSE(Table.FindRoute(N[0], N[0], Route));
  EXPECT_EQ(Route.Items, TNodes{N[4]});
  ASSERT_TRUE(Table.FindRoute(N[0], N[6], Route));
  EXPECT_EQ(Route.Items, (TNodes{N[0], N[5], N[6]}));
}

TEST_F(PathNodeTableTest, AMissingMiddleIdShortensTheRoute) {
  TLevel_PathNodeTable Table;
  Load(Table, TableBytes(1, {TargetsRecord(1, {{1, 99, 3}})}).Bytes(), Root);
  TLevel_PathNodeList Route;
  ASSERT_TRUE(Table.FindRoute(N[0], N[2], Route));
  EXPECT_EQ(Route.Items, (TNodes{N[0], N[2]}));
  // With id 99 dropped, the single step from N[0] to N[2] spans 4 and is doubled by the CostScale
  // of N[2].
  EXPECT_EQ(Route.Cost, 8.0);
}

TEST_F(PathNodeTableTest, TheBuildShowsItsProgress) {
  TLevel_PathNode::Create(Root)->UniqueID = 9;  // eight children
  N[2]->UniqueID = 7;
  N[3]->UniqueID = 3;
  std::vector<std::string> Shown;
  SetRouteBuildProgressHook([&](std::string_view Text) { Shown.emplace_back(Text); });
  TLevel_PathNodeTable Table;
  TLevel_PathSearchProgress Progress;
  // A planted value, to show that the build overwrites what the caller left there.
  Progress.TotalSteps = 99;
  Table.BuildRoutesFrom(N[3], &Root, &Progress);
  // Seven texts for eight children, as the source is skipped. The percentage is the child's index
  // over the child count, and the source still takes up an index: N[2] shows 2 / 8 = 25%, while
  // the last text belongs to index 7, 7 / 8 = 87.5%.
  ASSERT_EQ(Shown.size(), 7u);
  EXPECT_EQ(Shown[0], "3 to 1 (0.00%)");
  EXPECT_EQ(Shown[2], "3 to 7 (25.00%)");
  EXPECT_EQ(Shown[6], "3 to 9 (87.50%)");
  EXPECT_EQ(Progress.Targets, Table.Items.back().get());
  EXPECT_LT(Progress.TotalSteps, 99);
  EXPECT_EQ(Progress.CurrentPath, nullptr);
  SetRouteBuildProgressHook(nullptr);
  Table.BuildRoutesFrom(N[0], &Root);
  EXPECT_EQ(Shown.size(), 7u);
  EXPECT_EQ(Table.Items.size(), 2u);
  // A null source or root adds no entry, so the count stays at 2.
  Table.BuildRoutesFrom(nullptr, &Root);
  Table.BuildRoutesFrom(N[0], nullptr);
  EXPECT_EQ(Table.Items.size(), 2u);
}

TEST_F(PathNodeTableTest, AFullTableSavesLoadsAndAnswersAsBuilt) {
  TLevel_PathNodeTable Table;
  for (TLevel_PathNode* Source : N) Table.BuildRoutesFrom(Source, &Root);
  const std::string Bytes = Save(Table);
  TLevel_PathNodeTable Read;
  Load(Read, Bytes, Root);
  int Routes = 0;
  for (TLevel_PathNode* Source : N) {
    for (TLevel_PathNode* Target : N) {
      TLevel_PathNodeList Built, Loaded;
      const bool Found = Table.FindRoute(Source, Target, Built);
      ASSERT_EQ(Read.FindRoute(Source, Target, Loaded), Found);
      EXPECT_EQ(Loaded.Items, Built.Items);
      // Compares bits, without tolerance: the cost recomputed on loading must round exactly as the
      // built one did.
      EXPECT_EQ(std::bit_cast<uint64_t>(Loaded.Cost), std::bit_cast<uint64_t>(Built.Cost));
      Routes += Found ? 1 : 0;
    }
  }
  EXPECT_EQ(Routes, 6 * 6);  // every ring node reaches the other five and the spur
  EXPECT_EQ(Save(Read), Bytes);
}

// Check receives the loaded table and the fixture's nodes, because the cases are built without
// naming live nodes.
struct TDamagedTable {
  const char* Name;
  std::string Bytes;
  std::function<void(TLevel_PathNodeTable&, const TNodes&)> Check;
};

void ExpectEmpty(TLevel_PathNodeTable& Table, const TNodes&) { EXPECT_TRUE(Table.Items.empty()); }

// The table holds exactly the routes given for the source given.
void ExpectRoutes(TLevel_PathNodeTable& Table, TLevel_PathNode* Source, const std::vector<TNodes>& Routes) {
  // ASSERT rather than EXPECT, since the lines below index into Items and Routes.
  ASSERT_EQ(Table.Items.size(), 1u);
  EXPECT_EQ(Table.Items[0]->Source, Source);
  ASSERT_EQ(Table.Items[0]->Routes.size(), Routes.size());
  for (size_t Index = 0; Index < Routes.size(); ++Index) EXPECT_EQ(Table.Items[0]->Routes[Index]->Items, Routes[Index]);
}

TEST_F(PathNodeTableTest, DamagedFilesKeepWhatWasReadWhole) {
  const RecordBytes Good = TargetsRecord(1, {{1, 2}});
  // A bad table header leaves nothing. An oversized count inside a later record ends the reading
  // but keeps the records before it. A negative id count, an unknown source or a route that starts
  // elsewhere loses only that item: with K = -1 the list {1, 3} behind it is still read. Repeated
  // ids keep their first place, so 1, 2, 1, 2, 3 loads as 1, 2, 3.
  const std::vector<TDamagedTable> Cases{
      {"version 2", RecordBytes().Int32(2).Int32(1).Append(Good).Bytes(), ExpectEmpty},
      {"only 3 bytes", std::string("\x01\x00\x00", 3), ExpectEmpty},
      {"N = 2^31 - 1", RecordBytes().Int32(1).Int32(kHuge).Int32(1).Int32(1).Bytes(), ExpectEmpty},
      {"huge M", TableBytes(2, {Good, RecordBytes().Int32(1).Int32(2).Int32(kHuge).Int32(1)}).Bytes(),
       [](TLevel_PathNodeTable& T, const TNodes& Nodes) { ExpectRoutes(T, Nodes[0], {{Nodes[0], Nodes[1]}}); }},
      {"huge K", TableBytes(2, {Good, RecordBytes().Int32(1).Int32(2).Int32(1).Int32(1).Int32(kHuge).Int32(2)}).Bytes(),
       [](TLevel_PathNodeTable& T, const TNodes& Nodes) { ExpectRoutes(T, Nodes[0], {{Nodes[0], Nodes[1]}}); }},
      {"negative K", TableBytes(1, {RecordBytes().Int32(1).Int32(1).Int32(2).Int32(1).Int32(-1).Append(IdList({1, 3}))}).Bytes(),
       [](TLevel_PathNodeTable& T, const TNodes& Nodes) { ExpectRoutes(T, Nodes[0], {{Nodes[0], Nodes[2]}}); }},
      {"source without a node", TableBytes(2, {TargetsRecord(99, {{99, 1}}), Good}).Bytes(),
       [](TLevel_PathNodeTable& T, const TNodes& Nodes) { ExpectRoutes(T, Nodes[0], {{Nodes[0], Nodes[1]}}); }},
      {"route not from its source", TableBytes(1, {TargetsRecord(1, {{2, 3}, {1, 3}, {}})}).Bytes(),
       [](TLevel_PathNodeTable& T, const TNodes& Nodes) { ExpectRoutes(T, Nodes[0], {{Nodes[0], Nodes[2]}}); }},
      {"repeated ids", TableBytes(1, {TargetsRecord(1, {{1, 2, 1, 2, 3}})}).Bytes(),
       [](TLevel_PathNodeTable& T, const TNodes& Nodes) { ExpectRoutes(T, Nodes[0], {{Nodes[0], Nodes[1], Nodes[2]}}); }},
  };
  // Loading builds an id map whatever the file holds, so its largest allocation is measured
  // separately as the floor for the limit below.
  const size_t MapSize = test::LargestAllocation([&] { PathNodesByID(Root); });
  for (const TDamagedTable& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    TLevel_PathNodeTable Table;
    TMemoryStream Stream(Case.Bytes);
    TStreamReader Reader(Stream);
    // Tracks the load alone. Reserving memory from a count of 2^31 - 1 four-byte ids would ask for
    // about 8 GB and break the limit.
    const size_t Largest = test::LargestAllocation([&] { Table.LoadFromStream(Reader, Root); });
    EXPECT_LE(Largest, std::max(Case.Bytes.size(), MapSize));  // the id map depends on the graph only
    Case.Check(Table, N);
  }
}

TEST_F(PathNodeTableTest, FreeingTheNodesClearsTheTableButFreeingOthersDoesNot) {
  TLevel_PathNodeTable Table;
  for (TLevel_PathNode* Source : N) Table.BuildRoutesFrom(Source, &Root);
  TLevel_PathNodeList Before;
  ASSERT_TRUE(Table.FindRoute(N[0], N[3], Before));

  // A separate tree whose nodes appear in no route: freeing them must leave the table's entries
  // and answers unchanged.
  TLevel_RootObject Other;
  for (int Index = 0; Index < 3; ++Index) TLevel_PathNode::Create(Other);
  Other.Children.Clear(true);
  FlushFreedNodes();
  TLevel_PathNodeList After;
  ASSERT_TRUE(Table.FindRoute(N[0], N[3], After));
  EXPECT_EQ(After.Items, Before.Items);
  EXPECT_EQ(Table.Items.size(), N.size());

  Root.Children.Clear(true);
  FlushFreedNodes();
  TLevel_PathNodeList Route;
  // The nodes are destroyed by now, so N holds dangling pointers that may be compared but not read
  // through.
  EXPECT_FALSE(Table.FindRoute(N[0], N[3], Route));
  EXPECT_FALSE(Table.ContainsSource(N[0]));
  EXPECT_TRUE(Table.Items.empty());
  EXPECT_EQ(Save(Table), TableBytes(0, {}).Bytes());
}

}  // namespace
}  // namespace qorvex
