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
using Entry = TypingQueue::Entry;

// A key for the machine's keyboard: Ctrl+R (scancode 21).
const DirectKey control_r_key{21, 0x01, U'r', true};

// One step: characters typed (may be none) or a key for the machine's keyboard, then the
// session's count of typing jobs taken and the outcome it shows, and what the queue hands
// over at that point (none for nothing) and the count it shows after.
struct Step {
  std::string typed;
  std::uint64_t taken;
  TypingOutcome outcome;
  std::optional<Entry> handed;
  std::uint64_t shown;
  std::optional<DirectKey> key = std::nullopt;
};

void play(TypingQueue& queue, const std::vector<Step>& steps) {
  for (std::size_t i = 0; i < steps.size(); ++i) {
    const Step& step = steps[i];
    queue.add(step.typed);
    if (step.key) queue.add(*step.key);
    EXPECT_EQ(queue.take(step.taken, step.outcome), step.handed) << "step " << i;
    EXPECT_EQ(queue.size(), step.shown) << "step " << i;
  }
}

// Keys typed while the machine types what it was handed wait, and go over one character at
// a time, in order, each once the session has taken the job before and shows it ended;
// until it has taken it, the outcome it shows is the job before's and says nothing. The
// count falls with each job that ends.
TEST(TypingQueue, HandsOverOneCharacterBetweenJobsAndKeepsTheOrder) {
  TypingQueue queue;
  play(queue, {
                  {"", 0, O::none, std::nullopt, 0},
                  {"1", 0, O::none, "1", 1},
                  {"0", 0, O::none, std::nullopt, 2},
                  {"p", 0, O::done, std::nullopt, 3},
                  {"1", 1, O::running, std::nullopt, 4},
                  {"\n", 1, O::running, std::nullopt, 5},
                  {"2", 1, O::done, "0", 5},
                  {"", 1, O::done, std::nullopt, 5},
                  {"", 2, O::running, std::nullopt, 5},
                  {"", 2, O::done, "p", 4},
                  // Taken and already over between two looks: the next goes at once.
                  {"", 3, O::done, "1", 3},
                  {"", 4, O::done, "\n", 2},
                  {"", 5, O::done, "2", 1},
                  {"", 6, O::stopped, std::nullopt, 0},
                  {"", 6, O::done, std::nullopt, 0},
              });
}

// A key for the machine's keyboard waits behind the characters before it and is handed
// once their job has ended; the caller presses it, so the next character follows at once.
TEST(TypingQueue, AKeyForTheKeyboardTakesItsTurn) {
  TypingQueue queue;
  play(queue, {
                  {"1", 0, O::none, "1", 1},
                  {"2", 0, O::none, std::nullopt, 3, control_r_key},
                  {"3", 1, O::running, std::nullopt, 4},
                  {"", 1, O::done, "2", 3},
                  {"", 2, O::done, control_r_key, 1},
                  {"", 2, O::done, "3", 1},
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
                  {"", 5, O::failed, "a", 3},
                  {"", 5, O::running, std::nullopt, 3},
                  {"", 6, O::running, std::nullopt, 3},
                  {"", 6, O::done, "b", 2},
              });
}

// Characters count as characters, not bytes; a hand-over the session did not queue comes
// back ahead of what was typed meanwhile; emptying drops what waits and the job.
TEST(TypingQueue, GiveBackAndClear) {
  TypingQueue queue;
  queue.add("£1");
  EXPECT_EQ(queue.size(), 2u);
  auto entry = queue.take(0, O::none);
  ASSERT_EQ(entry, std::optional<Entry>("£"));
  queue.add("2");
  queue.give_back(std::move(*entry));
  EXPECT_EQ(queue.size(), 3u);
  EXPECT_EQ(queue.take(0, O::none), std::optional<Entry>("£"));

  queue.add("3");
  queue.add(control_r_key);
  queue.clear();
  EXPECT_TRUE(queue.empty());
  // Nothing is followed any more: what comes next goes over at once.
  queue.add("4");
  EXPECT_EQ(queue.take(0, O::done), std::optional<Entry>("4"));
}

// A character the machine's typing never types (nothing reads the keyboard its way) goes
// back to the key it was typed with, once the session has taken its job; the queue then
// follows it no longer and hands the next. A character with no key (pasted) has none.
TEST(TypingQueue, AnUnheardCharacterGivesBackItsKey) {
  const DirectKey y_key{28, 0, U'y', false};
  TypingQueue queue;
  queue.add("y", y_key);
  queue.add("x");
  ASSERT_EQ(queue.take(0, O::none), std::optional<Entry>("y"));
  EXPECT_EQ(queue.take_unheard(0), std::nullopt) << "the session has not taken its job yet";
  EXPECT_EQ(queue.take_unheard(1), y_key);
  EXPECT_EQ(queue.take_unheard(1), std::nullopt);
  EXPECT_EQ(queue.size(), 1u);
  EXPECT_EQ(queue.take(1, O::stopped), std::optional<Entry>("x"));
  EXPECT_EQ(queue.take_unheard(2), std::nullopt);
}

}  // namespace
}  // namespace plena::frontend
