#include "platform/render_context_list.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace qorvex {
namespace {

// Handles are opaque to the list; these stand for three contexts.
int a, b, c, d;
TRenderContextHandle A = &a, B = &b, C = &c, Absent = &d;

TEST(TRenderContextList, AddKeepsOrderAndSkipsListedAndNullHandles) {
  TRenderContextList list;
  list.Add(A);
  list.Add(B);
  list.Add(A);
  list.Add(nullptr);
  list.Add(C);
  EXPECT_EQ(list.Count(), 3);
  EXPECT_EQ(list.GetContext(0), A);
  EXPECT_EQ(list.GetContext(1), B);
  EXPECT_EQ(list.GetContext(2), C);
  list.Clear();
  EXPECT_EQ(list.Count(), 0);
  EXPECT_EQ(list.GetContext(0), nullptr);
}

struct RemoveCase {
  const char* name;
  bool byIndex;
  int32_t index;
  TRenderContextHandle handle;
  bool removed;
  std::vector<TRenderContextHandle> left;
};

TEST(TRenderContextList, RemoveIndexOfAndGetContextEdges) {
  const RemoveCase cases[] = {
      {"first by handle", false, 0, A, true, {B, C}},
      {"last by handle", false, 0, C, true, {A, B}},
      {"absent handle", false, 0, Absent, false, {A, B, C}},
      {"null handle", false, 0, nullptr, false, {A, B, C}},
      {"middle by index", true, 1, nullptr, true, {A, C}},
      {"index -1", true, -1, nullptr, false, {A, B, C}},
      {"index == Count", true, 3, nullptr, false, {A, B, C}},
      {"huge index", true, INT32_MAX, nullptr, false, {A, B, C}},
  };
  for (const RemoveCase& test : cases) {
    SCOPED_TRACE(test.name);
    TRenderContextList list;
    for (TRenderContextHandle handle : {A, B, C}) list.Add(handle);
    EXPECT_EQ(test.byIndex ? list.Remove(test.index) : list.Remove(test.handle), test.removed);
    ASSERT_EQ(list.Count(), static_cast<int32_t>(test.left.size()));
    for (int32_t i = 0; i < list.Count(); ++i) {
      EXPECT_EQ(list.GetContext(i), test.left[static_cast<size_t>(i)]);
      EXPECT_EQ(list.IndexOf(test.left[static_cast<size_t>(i)]), i);
    }
    EXPECT_EQ(list.GetContext(-1), nullptr);
    EXPECT_EQ(list.GetContext(list.Count()), nullptr);
    EXPECT_EQ(list.IndexOf(Absent), -1);
  }
}

TEST(TRenderContextList, OneListPerProcess) {
  EXPECT_EQ(&RenderContextList(), &RenderContextList());
}

}  // namespace
}  // namespace qorvex
