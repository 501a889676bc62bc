// The typing queue of the window's "by character" keyboard mode, on its own: what it hands
// to the machine's typing and when, as the session's typing status goes.
#include "frontend/typing_queue.hpp"

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace plena::frontend {
namespace {

using O = TypingOutcome;

// One step: characters typed (may be none), then the session's count of typing jobs taken
// and the outcome it shows, and the text the queue hands over at that point (none for
// nothing) and the count it shows after.
struct Step {
  std::string typed;
  std::uint64_t taken;
  TypingOutcome outcome;
  std::optional<std::string> handed;
  std::uint64_t shown;
};

void play(TypingQueue& queue, const std::vector<Step>& steps) {
  for (std::size_t i = 0; i < steps.size(); ++i) {
    const Step& step = steps[i];
    queue.add(step.typed);
    EXPECT_EQ(queue.take(step.taken, step.outcome), step.handed) << "step " << i;
    EXPECT_EQ(queue.size(), step.shown) << "step " << i;
  }
}

// Keys typed while the machine types what it was handed wait, all of them, and go over
// together, in order, once the session has taken that job and shows it ended; until it has
// taken it, the outcome it shows is the job before's and says nothing.
TEST(TypingQueue, HandsOverOnlyBetweenJobsAndKeepsTheOrder) {
  TypingQueue queue;
  play(queue, {
                  {"", 0, O::none, std::nullopt, 0},
                  {"1", 0, O::none, "1", 1},
                  {"0", 0, O::none, std::nullopt, 2},
                  {"p", 0, O::done, std::nullopt, 3},
                  {"1", 1, O::running, std::nullopt, 4},
                  {"\n", 1, O::running, std::nullopt, 5},
                  {"2", 1, O::done, "0p1\n2", 5},
                  {"", 1, O::done, std::nullopt, 5},
                  // Taken and already over between two looks: the next goes at once.
                  {"0", 2, O::done, "0", 1},
                  {"", 3, O::stopped, std::nullopt, 0},
                  {"", 3, O::done, std::nullopt, 0},
              });
}

// Another job (a paste, the BASIC window) running when the person types: the queue waits
// for its end rather than replace it.
TEST(TypingQueue, WaitsForAJobItDidNotStart) {
  TypingQueue queue;
  play(queue, {
                  {"ab", 4, O::running, std::nullopt, 2},
                  {"c", 5, O::running, std::nullopt, 3},
                  {"", 5, O::failed, "abc", 3},
                  {"", 5, O::running, std::nullopt, 3},
                  {"", 6, O::running, std::nullopt, 3},
                  {"", 6, O::done, std::nullopt, 0},
              });
}

// Characters count as characters, not bytes; a hand-over the session did not queue comes
// back ahead of what was typed meanwhile; emptying drops the waiting text and the job.
TEST(TypingQueue, GiveBackAndClear) {
  TypingQueue queue;
  queue.add("£1");
  EXPECT_EQ(queue.size(), 2u);
  auto text = queue.take(0, O::none);
  ASSERT_EQ(text, std::optional<std::string>("£1"));
  queue.add("2");
  queue.give_back(std::move(*text));
  EXPECT_EQ(queue.size(), 3u);
  EXPECT_EQ(queue.take(0, O::none), std::optional<std::string>("£12"));

  queue.add("3");
  queue.clear();
  EXPECT_TRUE(queue.empty());
  // Nothing is followed any more: what comes next goes over at once.
  queue.add("4");
  EXPECT_EQ(queue.take(0, O::done), std::optional<std::string>("4"));
}

}  // namespace
}  // namespace plena::frontend
