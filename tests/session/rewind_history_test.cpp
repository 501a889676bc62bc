/*
 * Checks the history of saved states that lets a session go back in time. The owner advances
 * frame_counter and pushes one state per period; each push then thins older points by age and
 * drops the oldest until the states fit the byte budget. lookup just reads a point, while find
 * goes back to it, discarding the newer points and moving the counter. Ids start at 1 and continue
 * across both find and clear.
 */
#include "session/rewind_history.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

namespace plena {
namespace {

// Advances the counter by one period and takes a point of the given size.
void step_and_push(RewindHistory& history, size_t state_size = 10) {
  // The counter moves first, so each point lands on a whole multiple of the period, as the
  // thinning tests expect.
  history.frame_counter += history.period();
  // The second argument is four times the state size so that the totals checked below show it is
  // not counted: just the state bytes are.
  history.push(std::vector<uint8_t>(state_size, 0xAB), state_size * 4, Thumbnail{});
}

// Turns frames back into period numbers: with a period of 50, frame 150 is number 3.
std::vector<uint64_t> period_numbers(const RewindHistory& history) {
  std::vector<uint64_t> numbers;
  for (const auto& p : history.points()) numbers.push_back(p.frame / history.period());
  return numbers;
}

TEST(RewindHistory, PeriodFollowsTheRefreshRate) {
  const struct {
    double hz;
    uint32_t period;
  } cases[] = {{0.0, 50},   {-3.0, 50},     {std::numeric_limits<double>::quiet_NaN(), 50},
               {0.3, 1},    {2000.0, 1000}, {59.94, 60},
               {50.08, 50}, {1.5, 2}};
  for (const auto& c : cases) EXPECT_EQ(rewind_period(c.hz), c.period) << c.hz;
}

// Ages and period numbers divide by the period, so it must not be 0.
TEST(RewindHistory, PeriodZeroCountsAsOne) { EXPECT_EQ(RewindHistory(0, 100).period(), 1u); }

TEST(RewindHistory, TenRecentPointsAreAllKeptThenTheEleventhThinsTheOldest) {
  RewindHistory history(50, 1 << 20);
  for (int i = 0; i < 10; ++i) step_and_push(history);
  EXPECT_EQ(period_numbers(history), (std::vector<uint64_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
  step_and_push(history);  // now 11: period 1 is 10 periods old and not a multiple of 5
  EXPECT_EQ(period_numbers(history), (std::vector<uint64_t>{2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
  // Eleven states of 10 bytes went in and one was thinned, so its bytes must have been subtracted
  // again.
  EXPECT_EQ(history.total_bytes(), 100u);
}

TEST(RewindHistory, ThinningKeepsAtMostTwentyFivePointsAndDropsEverythingPastThreeHundred) {
  // The budget is far above the 4000 bytes pushed, so thinning by age is the sole reason points
  // disappear.
  RewindHistory history(1, 1 << 30);
  bool saw_30_at_299 = false;
  for (uint64_t n = 1; n <= 400; ++n) {
    step_and_push(history);
    ASSERT_LE(history.points().size(), 25u);
    const auto numbers = period_numbers(history);
    // Point 30 survives the thinning up to the age limit, so it shows the exact edge: still there
    // at age 299, gone at 300.
    const bool has_30 = std::find(numbers.begin(), numbers.end(), 30u) != numbers.end();
    if (n == 329) saw_30_at_299 = has_30;  // age 299
    if (n == 330) {
      EXPECT_FALSE(has_30);  // age 300
    }
  }
  EXPECT_TRUE(saw_30_at_299);
  EXPECT_EQ(history.points().size(), 25u);
  // Adds the sizes up afresh to catch a running total that drifts over hundreds of removals.
  uint64_t sum = 0;
  for (const auto& p : history.points()) sum += p.state.size();
  EXPECT_EQ(history.total_bytes(), sum);
}

TEST(RewindHistory, BudgetBelowOneStateKeepsExactlyTheNewest) {
  // No 10-byte state fits into 5 bytes, yet the newest point stays, so there is something to go
  // back to whatever the budget.
  RewindHistory history(1, 5);
  for (int i = 0; i < 4; ++i) step_and_push(history, 10);
  ASSERT_EQ(history.points().size(), 1u);
  EXPECT_EQ(history.points().back().id, 4u);
  EXPECT_EQ(history.total_bytes(), 10u);
}

TEST(RewindHistory, BudgetDropsOldestFirst) {
  // Three states of 10 bytes fill the budget exactly; reaching the limit is allowed, and only a
  // fourth state forces the oldest out.
  RewindHistory history(1, 30);
  for (int i = 0; i < 5; ++i) step_and_push(history, 10);
  EXPECT_EQ(period_numbers(history), (std::vector<uint64_t>{3, 4, 5}));
}

TEST(RewindHistory, FindOfAnUnknownIdChangesNothing) {
  RewindHistory history(50, 1 << 20);
  for (int i = 0; i < 3; ++i) step_and_push(history);
  // A failed find must leave points, bytes and counter alone, because the session simply plays on
  // from where it was.
  EXPECT_EQ(history.find(99), nullptr);
  EXPECT_EQ(history.points().size(), 3u);
  EXPECT_EQ(history.total_bytes(), 30u);
  EXPECT_EQ(history.frame_counter, 150u);
}

TEST(RewindHistory, LookupLeavesNewerPointsInPlace) {
  RewindHistory history(50, 1 << 20);
  for (int i = 0; i < 3; ++i) step_and_push(history);
  const RewindPoint* point = history.lookup(1);
  ASSERT_NE(point, nullptr);
  EXPECT_EQ(point->frame, 50u);
  EXPECT_EQ(history.points().size(), 3u);
  EXPECT_EQ(history.frame_counter, 150u);
}

TEST(RewindHistory, FindOfTheOldestLeavesOnePointAndIdsContinue) {
  RewindHistory history(50, 1 << 20);
  for (int i = 0; i < 3; ++i) step_and_push(history);
  // Going back to id 1 removes points 2 and 3, leaves 10 bytes and sets the counter to frame 50,
  // so play resumes from the restored moment.
  const RewindPoint* point = history.find(1);
  ASSERT_NE(point, nullptr);
  EXPECT_EQ(point->id, 1u);
  EXPECT_EQ(history.points().size(), 1u);
  EXPECT_EQ(history.total_bytes(), 10u);
  EXPECT_EQ(history.frame_counter, 50u);
  step_and_push(history);
  // The new point gets id 4, not 2, so an id kept from a discarded point cannot come to mean a
  // different state.
  EXPECT_EQ(history.points().back().id, 4u);
  EXPECT_EQ(history.points().back().frame, 100u);
}

TEST(RewindHistory, ListIsNewestFirstWithAgesRoundedHalfUp) {
  RewindHistory history(10, 1 << 20);
  step_and_push(history);      // frame 10
  step_and_push(history);      // frame 20
  // Ages are counted in periods of 10 frames from the current counter: (24 - 10) / 10 = 1.4 rounds
  // to 1, while one frame later 1.5 rounds to 2.
  history.frame_counter = 24;  // ages 1.4 and 0.4
  auto entries = history.list();
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].id, 2u);
  EXPECT_EQ(entries[0].age, 0u);
  EXPECT_EQ(entries[1].age, 1u);
  history.frame_counter = 25;  // ages 1.5 and 0.5
  entries = history.list();
  EXPECT_EQ(entries[0].age, 1u);
  EXPECT_EQ(entries[1].age, 2u);
}

TEST(RewindHistory, ClearKeepsTheIdSequence) {
  RewindHistory history(50, 1 << 20);
  for (int i = 0; i < 3; ++i) step_and_push(history);
  history.clear();
  EXPECT_TRUE(history.points().empty());
  EXPECT_EQ(history.total_bytes(), 0u);
  // clear removes the points but does not turn time back: the counter stays at 150.
  EXPECT_EQ(history.frame_counter, 150u);
  step_and_push(history);
  EXPECT_EQ(history.points().back().id, 4u);
}

TEST(RewindHistory, AgeOfAPointNewerThanTheCounterIsZero) {
  // Frame 50 lies ahead of counter 10, and an unsigned subtraction would wrap to a huge age. In
  // the second case (125 - 50) / 50 = 1.5 rounds up to 2.
  EXPECT_EQ(rewind_age(10, 50, 50), 0u);
  EXPECT_EQ(rewind_age(125, 50, 50), 2u);
}

}  // namespace
}  // namespace plena
