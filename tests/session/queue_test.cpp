/*
 * Exercises the two queues that join a session to its user, together with the clock arithmetic
 * behind their waits. CommandQueue is bounded and pushes back: a push into a full queue waits up
 * to its timeout and then returns false. EventQueue takes every push and makes room by dropping a
 * droppable event, or grows past its limit when it holds none. The threaded tests use long
 * timeouts as a safety net, so a passing run ends through a wake-up and not through the timeout,
 * except where the timeout itself is under test.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>
#include <vector>

#include "session/command_queue.hpp"
#include "session/event_queue.hpp"
#include "session/queue_clock.hpp"

namespace plena {
namespace {

using namespace std::chrono_literals;

// Pushes Reset commands numbered 0 to count - 1, so a later pop can tell them apart by kind. The
// timeout of 0 makes a full queue fail here instead of blocking. ASSERT_TRUE leaves just this
// helper, and the calling test runs on.
void fill_commands(CommandQueue& queue, int count) {
  for (int i = 0; i < count; ++i) ASSERT_TRUE(queue.push(commands::Reset{static_cast<uint32_t>(i)}, 0));
}

// Times are in nanoseconds and timeouts in milliseconds, so 5 plus 2 ms gives 2,000,005. Both the
// multiplication and the addition can overflow, and each case must end at INT64_MAX, because a
// wrapped deadline would already lie in the past.
TEST(QueueClock, DeadlinesSaturateAndSlicesRoundUp) {
  EXPECT_EQ(deadline_after_ms(5, 0), 5);
  EXPECT_EQ(deadline_after_ms(5, -3), 5);
  EXPECT_EQ(deadline_after_ms(5, 2), 2'000'005);
  EXPECT_EQ(deadline_after_ms(INT64_MAX - 10, 1), INT64_MAX);
  EXPECT_EQ(deadline_after_ms(0, INT64_MAX), INT64_MAX);
  // A slice rounds up to whole milliseconds: 1 ns left becomes 1 ms and 2,000,001 ns becomes 3 ms.
  // Rounding down would give a zero wait while time remains, and the waiting loop would spin.
  EXPECT_EQ(wait_slice(0, 1), 1ms);
  EXPECT_EQ(wait_slice(0, 2'000'000), 2ms);
  EXPECT_EQ(wait_slice(0, 2'000'001), 3ms);
  EXPECT_EQ(wait_slice(10, 10), 0ms);
  // A single slice is capped at 86,400,000 ms, which is 24 hours, however far away the deadline
  // is.
  EXPECT_EQ(wait_slice(0, INT64_MAX), 86'400'000ms);
}

TEST(CommandQueue, FullQueueRefusesAtOnceWithoutTimeout) {
  CommandQueue queue;
  fill_commands(queue, 255);
  // The 255 resets leave one free place of the default 256, so this push is the last to fit. The
  // next two are refused, which also shows that a negative timeout counts as no wait.
  EXPECT_TRUE(queue.push(commands::Pause{}, 0));
  EXPECT_EQ(queue.size(), 256u);
  EXPECT_FALSE(queue.push(commands::Pause{}, 0));
  EXPECT_FALSE(queue.push(commands::Pause{}, -5));
  EXPECT_EQ(queue.size(), 256u);
}

// On an empty queue pop gives an empty optional and wait(0) gives false, neither blocking. wait
// reports that something is queued without taking it: all three commands are still there to pop
// afterwards.
TEST(CommandQueue, PopsInOrderAndWaitSeesQueuedCommands) {
  CommandQueue queue;
  EXPECT_FALSE(queue.pop().has_value());
  EXPECT_FALSE(queue.wait(0));
  fill_commands(queue, 3);
  EXPECT_TRUE(queue.wait(0));
  for (uint32_t i = 0; i < 3; ++i) {
    auto command = queue.pop();
    ASSERT_TRUE(command.has_value());
    ASSERT_TRUE(std::holds_alternative<commands::Reset>(*command));
    EXPECT_EQ(std::get<commands::Reset>(*command).kind, i);
  }
  EXPECT_FALSE(queue.pop().has_value());
}

TEST(CommandQueue, WaitingPushReturnsWhenTheConsumerPops) {
  CommandQueue queue(4);
  fill_commands(queue, 4);
  // Atomic because the sender thread writes it while the test thread reads it.
  std::atomic<bool> pushed{false};
  const auto start = std::chrono::steady_clock::now();
  std::thread sender([&] { pushed = queue.push(commands::Stop{}, 60'000); });
  // Gives the sender time to block on the full queue. If the thread starts late the check below
  // still holds, since nothing can be pushed before the pop.
  std::this_thread::sleep_for(20ms);
  EXPECT_FALSE(pushed.load());
  ASSERT_TRUE(queue.pop().has_value());
  sender.join();
  EXPECT_TRUE(pushed.load());
  // The push may wait 60 s, so returning within 30 s proves that the pop woke it.
  EXPECT_LT(std::chrono::steady_clock::now() - start, 30s);
  // Four commands, minus the popped one, plus the Stop that took its place.
  EXPECT_EQ(queue.size(), 4u);
}

TEST(CommandQueue, PushTimesOutWhenNobodyPops) {
  CommandQueue queue(1);
  fill_commands(queue, 1);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(queue.push(commands::Pause{}, 30));
  // Just the lower bound is checked, because a busy machine may wake the thread much later than 30
  // ms.
  EXPECT_GE(std::chrono::steady_clock::now() - start, 30ms);
}

// Holds in either order: if the push comes before the wait begins, wait finds the command already
// queued. The join must come before the queue goes out of scope, since the sender uses it by
// reference.
TEST(CommandQueue, WaitWakesOnPush) {
  CommandQueue queue;
  std::thread sender([&] {
    std::this_thread::sleep_for(10ms);
    queue.push(commands::Resume{}, 100);
  });
  EXPECT_TRUE(queue.wait(60'000));
  sender.join();
}

// Reduces events to their variant index, the same number event_kind_droppable takes. Reordering
// the alternatives of SessionEvent therefore changes the numbers these tests expect.
std::vector<std::size_t> kinds_of(const std::vector<SessionEvent>& events) {
  std::vector<std::size_t> kinds;
  for (const auto& event : events) kinds.push_back(event.index());
  return kinds;
}

TEST(EventQueue, DropRuleKeepsTheNeverDroppedKinds) {
  for (std::size_t kind : {1u, 10u, 13u, 14u, 16u, 17u}) EXPECT_FALSE(event_kind_droppable(kind)) << kind;
  for (std::size_t kind : {0u, 2u, 3u, 4u, 5u, 6u, 7u, 8u, 9u, 11u, 12u, 15u, 18u})
    EXPECT_TRUE(event_kind_droppable(kind)) << kind;
}

TEST(EventQueue, FullQueueDropsItsOldestDroppableEvent) {
  EventQueue queue;
  // Overruns 0 to 255 fill the queue, and number 1000 is the 257th event. Number 0 goes, which
  // leaves 1 at the front and 1000 at the back.
  for (uint64_t i = 0; i < 256; ++i) queue.push(events::AudioOverrun{i});
  queue.push(events::AudioOverrun{1000});
  auto taken = queue.take_all();
  ASSERT_EQ(taken.size(), 256u);
  EXPECT_EQ(std::get<events::AudioOverrun>(taken.front()).dropped_samples, 1u);
  EXPECT_EQ(std::get<events::AudioOverrun>(taken.back()).dropped_samples, 1000u);
}

TEST(EventQueue, QueueOfKeptKindsGrowsPastTheLimit) {
  EventQueue queue;
  // With 256 errors queued there is nothing to drop, so the limit gives way and the queue holds
  // 257 events.
  for (int i = 0; i < 256; ++i) queue.push(events::ErrorReported{});
  queue.push(events::Paused{});
  auto taken = queue.take_all();
  ASSERT_EQ(taken.size(), 257u);
  EXPECT_TRUE(std::holds_alternative<events::Paused>(taken.back()));
}

TEST(EventQueue, DropSkipsKeptEventsAndKeepsOrder) {
  // Nine events go into eight places, so the last push must drop one. Kinds 5, 3 and 18 are
  // droppable too but stay, because an older droppable event makes the room.
  EventQueue queue(8);
  queue.push(events::ErrorReported{});
  queue.push(events::ThrottleChanged{true, true});
  queue.push(events::BasicListing{"10 REM"});
  queue.push(events::MediaBlocksReady{});
  queue.push(events::Paused{});
  queue.push(events::Resumed{});
  queue.push(events::ContentLoaded{});
  queue.push(events::SessionEnded{});
  queue.push(events::AudioOverrun{7});
  EXPECT_EQ(kinds_of(queue.take_all()), (std::vector<std::size_t>{1, 10, 17, 13, 5, 3, 18, 9}));
}

// While the sound device lags, every frame posts an overrun. The flood gives up its own
// oldest overruns: the answers queued before it (a saved state, a pause, a loaded
// content) still arrive, in order.
TEST(EventQueue, FloodOfOneKindKeepsTheAnswersQueuedBeforeIt) {
  EventQueue queue;
  const std::vector<SessionEvent> answers = {
      events::RunFramesDone{5, false},
      events::ContentLoaded{},
      events::Paused{},
      events::Resumed{},
      events::StateSaved{"game.3.state"},
      events::StateLoaded{"game.3.state"},
      events::OptionSet{"joystick1", false},
      events::MediumWrittenBack{0, "tape.tap"},
      events::MediumSavedAs{0, "copy.tap", events::SaveAsOutcome::saved},
      events::Rewound{1, true},
  };
  for (const SessionEvent& answer : answers) queue.push(answer);
  constexpr uint64_t flood = 1000;
  for (uint64_t i = 0; i < flood; ++i) queue.push(events::AudioOverrun{i});

  const auto taken = queue.take_all();
  ASSERT_EQ(taken.size(), 256u);
  // Some of these answers are droppable and older than every overrun, so a plain oldest-first rule
  // would have lost them.
  for (std::size_t i = 0; i < answers.size(); ++i) EXPECT_EQ(taken[i].index(), answers[i].index()) << i;
  EXPECT_EQ(std::get<events::StateSaved>(taken[4]).path, "game.3.state");
  // The newest overruns, in order.
  for (std::size_t i = answers.size(); i < taken.size(); ++i) {
    // Ten answers leave 246 places for overruns. The first one kept is 1000 - 256 + 10 = 754 and
    // the last is 1000 - 256 + 255 = 999.
    EXPECT_EQ(std::get<events::AudioOverrun>(taken[i]).dropped_samples, flood - taken.size() + i);
  }
}

// take_all empties the queue, so a second call returns nothing and wait goes back to false.
TEST(EventQueue, WaitAndTakeAll) {
  EventQueue queue;
  EXPECT_FALSE(queue.wait(0));
  EXPECT_TRUE(queue.take_all().empty());
  queue.push(events::Resumed{});
  EXPECT_TRUE(queue.wait(0));
  EXPECT_EQ(queue.take_all().size(), 1u);
  EXPECT_TRUE(queue.take_all().empty());
  EXPECT_FALSE(queue.wait(0));
}

// A producer floods the queue faster than the reader drains it: every kept event must
// still arrive, in order, and the droppable ones may only go missing.
TEST(EventQueue, KeptEventsSurviveAFloodFromAnotherThread) {
  EventQueue queue(16);
  constexpr uint64_t total = 20000;
  std::atomic<bool> done{false};
  std::thread producer([&] {
    for (uint64_t i = 0; i < total; ++i) {
      // Every seventh event is a kept one that carries its number as text, so the reader can check
      // afterwards that none is missing or out of place.
      if (i % 7 == 0) {
        queue.push(events::ErrorReported{SessionError{ErrorKind::internal, std::to_string(i), {}}});
      } else {
        queue.push(events::AudioOverrun{i});
      }
    }
    done = true;
  });
  std::vector<uint64_t> kept;
  // Number 0 is posted as an error, so the first overrun is at least 1 and the strict comparison
  // holds from the start.
  uint64_t last_overrun = 0;
  bool overrun_order = true;
  const auto give_up = std::chrono::steady_clock::now() + 60s;
  while (std::chrono::steady_clock::now() < give_up) {
    // Must be read before the queue is emptied. If done is already set, all pushes came before the
    // take below, so that take is the final one. Read afterwards, it could hide events pushed in
    // between.
    const bool finished = done.load();
    queue.wait(1);
    for (auto& event : queue.take_all()) {
      if (auto* error = std::get_if<events::ErrorReported>(&event)) {
        kept.push_back(std::stoull(error->error.message));
      } else {
        const uint64_t n = std::get<events::AudioOverrun>(event).dropped_samples;
        overrun_order = overrun_order && n > last_overrun;
        last_overrun = n;
      }
    }
    if (finished) break;
  }
  producer.join();
  // Picks up what is left if the loop ended on its 60 s limit instead of on done.
  for (auto& event : queue.take_all()) {
    if (auto* error = std::get_if<events::ErrorReported>(&event)) kept.push_back(std::stoull(error->error.message));
  }
  // Rounds up: (20000 + 6) / 7 = 2858 errors, numbered 0, 7, and so on up to 19999.
  ASSERT_EQ(kept.size(), (total + 6) / 7);
  for (std::size_t i = 0; i < kept.size(); ++i) ASSERT_EQ(kept[i], i * 7);
  EXPECT_TRUE(overrun_order);
}

}  // namespace
}  // namespace plena
