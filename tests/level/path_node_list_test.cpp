// The path-node list: duplicates, the incremental and recomputed cost, updates and Assign.
#include "level/path_node_list.h"

#include <gtest/gtest.h>

#include "level/path_node.h"

namespace qorvex {
namespace {

class PathNodeListTest : public ::testing::Test {
 protected:
  PathNodeListTest() {
    A.SetPosition({0, 0, 0});
    B.SetPosition({3, 0, 0});
    C.SetPosition({3, 4, 0});
    C.MetaData.CostScale = 2;
  }

  TLevel_PathNode A, B, C;
};

TEST_F(PathNodeListTest, AddRefusesNilAndDuplicates) {
  TLevel_PathNodeList List;
  EXPECT_FALSE(List.Add(nullptr));
  EXPECT_TRUE(List.Add(&A));
  EXPECT_TRUE(List.Add(&B));
  EXPECT_FALSE(List.Add(&A));
  EXPECT_EQ(List.Count(), 2);
  EXPECT_EQ(List.Cost, 3.0);
  EXPECT_EQ(List.Item(2), nullptr);
  EXPECT_EQ(List.Item(-1), nullptr);
  EXPECT_EQ(List.IndexOf(&B), 1);
  EXPECT_EQ(List.IndexOf(&C), -1);
}

TEST_F(PathNodeListTest, CostIsTheScaledSumAddedOrRecomputed) {
  TLevel_PathNodeList List;
  for (TLevel_PathNode* Node : {&A, &B, &C}) List.Add(Node);
  EXPECT_EQ(List.Cost, 11.0);
  List.Cost = 0;
  List.UpdateCost();
  EXPECT_EQ(List.Cost, 11.0);
  EXPECT_TRUE(List.Delete(1));
  EXPECT_EQ(List.Cost, 10.0);
  EXPECT_FALSE(List.Delete(2));
  EXPECT_TRUE(List.Remove(&A));
  EXPECT_EQ(List.Cost, 0.0);
  EXPECT_FALSE(List.Remove(&A));
}

TEST_F(PathNodeListTest, UpdatesDeferTheCost) {
  TLevel_PathNodeList List;
  List.BeginUpdate();
  List.BeginUpdate();
  for (TLevel_PathNode* Node : {&A, &B, &C}) List.Add(Node);
  EXPECT_EQ(List.Cost, 0.0);
  List.EndUpdate();
  EXPECT_EQ(List.Cost, 0.0);
  List.EndUpdate();
  EXPECT_EQ(List.Cost, 11.0);
  List.EndUpdate();
  EXPECT_EQ(List.UpdateCount, 0);
}

TEST_F(PathNodeListTest, AssignTakesTheCostAsItIs) {
  TLevel_PathNodeList Source;
  Source.Add(&A);
  Source.Add(&C);
  Source.Cost = 1.5;
  TLevel_PathNodeList List;
  List.Add(&B);
  List.Assign(Source);
  EXPECT_EQ(List.Items, Source.Items);
  EXPECT_EQ(List.Cost, 1.5);
  List.Clear();
  EXPECT_EQ(List.Count(), 0);
  EXPECT_EQ(List.Cost, 0.0);
}

}  // namespace
}  // namespace qorvex
