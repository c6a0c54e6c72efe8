/*
 * Drives a shout box from outside and checks it in two ways: by the events its handler recorded
 * and by direct queries of its entries. Shouts enter through AddShout, with a numeric ID and a
 * flag for known IDs, or through ShoutReceived, which takes the ID as text. Both end in the same
 * OnShoutAdded event, so a shout missing from the record was skipped.
 */
#include "net/shout_box.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qorvex {
namespace {

// A box that records each OnShoutAdded as "ID|Date|User|Text".
class ShoutBoxTest : public ::testing::Test {
 protected:
  ShoutBoxTest() {
    Box.OnShoutAdded = [this](TQorvexShoutBox&, const std::string& ID, const std::string& Date,
                              const std::string& User, const std::string& Text) {
      Added.push_back(ID + "|" + Date + "|" + User + "|" + Text);
    };
  }

  TQorvexShoutBox Box;
  std::vector<std::string> Added;
};

TEST_F(ShoutBoxTest, AddsShoutsAndSkipsKnownIDsWhenAsked) {
  Box.AddShout(5, "d", "u", "t", true);
  Box.AddShout(5, "d2", "u2", "t2", true);
  EXPECT_EQ(Added, std::vector<std::string>{"5|d|u|t"});
  // With false a known ID is no obstacle, so the box now holds 5 twice, as "t" and "t3". IndexOfID
  // gives the lower of the two indexes, 0.
  Box.AddShout(5, "d3", "u3", "t3", false);
  EXPECT_EQ(Box.Count(), 2);
  EXPECT_EQ(Box.IndexOfID(5), 0);
  EXPECT_EQ(Box.IndexOfID(6), -1);
  EXPECT_EQ(Box.Entry(1).Text, "t3");
  Box.Clear();
  EXPECT_EQ(Box.Count(), 0);
  EXPECT_EQ(Box.IndexOfID(5), -1);
}

struct ShoutIDCase {
  std::string IDText;
  std::string Added;  // empty: skipped
};

class ShoutReceivedTest : public ShoutBoxTest, public ::testing::WithParamInterface<ShoutIDCase> {};

TEST_P(ShoutReceivedTest, TakesOnlyIntegerIDs) {
  Box.ShoutReceived(GetParam().IDText, "d", "u", "t");
  EXPECT_EQ(Added, GetParam().Added.empty() ? std::vector<std::string>{}
                                            : std::vector<std::string>{GetParam().Added});
}

// A leading $ marks hexadecimal, so $10 is 16, and the event carries the parsed number in decimal,
// not the text received. 99999999999 is skipped because it does not fit in 32 bits.
INSTANTIATE_TEST_SUITE_P(IDs, ShoutReceivedTest,
                         ::testing::Values(ShoutIDCase{"12", "12|d|u|t"},
                                           ShoutIDCase{"-3", "-3|d|u|t"},
                                           ShoutIDCase{"$10", "16|d|u|t"}, ShoutIDCase{"x", ""},
                                           ShoutIDCase{"", ""}, ShoutIDCase{"1.5", ""},
                                           ShoutIDCase{"99999999999", ""}));

// The box keeps the newest kMaxShoutBoxEntries; an ID that went out may come again.
TEST_F(ShoutBoxTest, KeepsTheNewestEntriesAndFindsTheirIndex) {
  const int32_t Total = 20000;
  const auto Kept = static_cast<int32_t>(kMaxShoutBoxEntries);
  const int32_t First = Total - Kept;
  for (int32_t ID = 0; ID < Total; ++ID) Box.ShoutReceived(std::to_string(ID), "", "", "");
  // These IDs are still in the box, so the second pass adds nothing and Added stays at 20000.
  for (int32_t ID = First; ID < Total; ++ID) Box.ShoutReceived(std::to_string(ID), "", "", "");
  EXPECT_EQ(Added.size(), static_cast<std::size_t>(Total));
  ASSERT_EQ(Box.Count(), Kept);
  EXPECT_EQ(Box.Entry(0).ID, First);
  EXPECT_EQ(Box.IndexOfID(First), 0);
  EXPECT_EQ(Box.IndexOfID(Total - 1), Kept - 1);
  EXPECT_EQ(Box.IndexOfID(First - 1), -1);
  // First - 1 was the last ID to go out, so it counts as unknown and is added at the end. That
  // pushes out First and moves the remaining entries down by one: First + 1 goes from index 1 to
  // 0.
  Box.ShoutReceived(std::to_string(First - 1), "", "", "");
  EXPECT_EQ(Added.back(), std::to_string(First - 1) + "|||");
  EXPECT_EQ(Box.IndexOfID(First - 1), Kept - 1);
  EXPECT_EQ(Box.IndexOfID(First), -1);
  EXPECT_EQ(Box.IndexOfID(First + 1), 0);
}

TEST_F(ShoutBoxTest, AHandlerMayFreeTheBox) {
  auto Owned = std::make_unique<TQorvexShoutBox>();
  std::string Seen;
  Owned->OnShoutAdded = [&](TQorvexShoutBox&, const std::string& ID, const std::string&,
                            const std::string& User, const std::string&) {
    // This destroys the box while its AddShout is still running. The next line reads ID, User and
    // the captured Seen, so the strings and the running handler must outlive the box.
    Owned.reset();
    Seen = ID + User;
  };
  Owned->AddShout(1, "d", "u", "t", false);
  EXPECT_EQ(Owned, nullptr);
  EXPECT_EQ(Seen, "1u");
}

}  // namespace
}  // namespace qorvex
