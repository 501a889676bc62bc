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

// One step: characters typed (may be none), then the outcome the session shows, and the
// text the queue hands over at that point (none for nothing) and the count it shows after.
struct Step {
  std::string typed;
  TypingOutcome outcome;
  std::optional<std::string> handed;
  std::uint64_t shown;
};

void play(TypingQueue& queue, const std::vector<Step>& steps) {
  for (std::size_t i = 0; i < steps.size(); ++i) {
    const Step& step = steps[i];
    queue.add(step.typed);
    EXPECT_EQ(queue.take(step.outcome), step.handed) << "step " << i;
    EXPECT_EQ(queue.size(), step.shown) << "step " << i;
  }
}

// Keys typed while the machine types what it was handed wait, all of them, and go over
// together, in order, only once that job has been seen running and then ended; a session
// that still shows the last job's outcome has not taken the new one yet.
TEST(TypingQueue, HandsOverOnlyBetweenJobsAndKeepsTheOrder) {
  TypingQueue queue;
  play(queue, {
                  {"", O::none, std::nullopt, 0},
                  {"1", O::none, "1", 1},
                  // The session has not taken it yet: the old outcome says nothing about it.
                  {"0", O::none, std::nullopt, 2},
                  {"p", O::done, std::nullopt, 3},
                  {"1", O::running, std::nullopt, 4},
                  {"\n", O::running, std::nullopt, 5},
                  {"2", O::done, "0p1\n2", 5},
                  {"", O::done, std::nullopt, 5},
                  {"0", O::running, std::nullopt, 6},
                  {"", O::stopped, "0", 1},
                  {"", O::running, std::nullopt, 1},
                  {"", O::done, std::nullopt, 0},
                  {"", O::done, std::nullopt, 0},
              });
}

// Another job (a paste, the BASIC window) running when the person types: the queue waits
// for its end rather than replace it.
TEST(TypingQueue, WaitsForAJobItDidNotStart) {
  TypingQueue queue;
  play(queue, {
                  {"ab", O::running, std::nullopt, 2},
                  {"c", O::running, std::nullopt, 3},
                  {"", O::failed, "abc", 3},
              });
}

// Characters count as characters, not bytes; a hand-over the session did not queue comes
// back ahead of what was typed meanwhile; emptying drops the waiting text and the job.
TEST(TypingQueue, GiveBackAndClear) {
  TypingQueue queue;
  queue.add("£1");
  EXPECT_EQ(queue.size(), 2u);
  auto text = queue.take(O::none);
  ASSERT_EQ(text, std::optional<std::string>("£1"));
  queue.add("2");
  queue.give_back(std::move(*text));
  EXPECT_EQ(queue.size(), 3u);
  EXPECT_EQ(queue.take(O::none), std::optional<std::string>("£12"));

  queue.add("3");
  queue.clear();
  EXPECT_TRUE(queue.empty());
  // Nothing is followed any more: what comes next goes over at once.
  queue.add("4");
  EXPECT_EQ(queue.take(O::done), std::optional<std::string>("4"));
}

}  // namespace
}  // namespace plena::frontend
