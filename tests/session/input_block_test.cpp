#include "session/input_block.hpp"

#include <gtest/gtest.h>

namespace plena {
namespace {

plena_input_state with_buttons(uint64_t buttons) {
  plena_input_state state{};
  state.buttons = buttons;
  return state;
}

// Timed states run in their order for their frames, counted by the frames taken; the
// port's own state, written meanwhile, follows them; another port goes on unhindered.
TEST(InputBlock, TimedStatesRunForTheirFramesAndThenThePortsOwnState) {
  InputBlock block;
  std::mutex mutex;
  block.set_port(1, with_buttons(9));
  ASSERT_TRUE(block.queue_timed(1, with_buttons(1), 2));
  ASSERT_TRUE(block.queue_timed(1, with_buttons(2), 0));  // at least one frame
  ASSERT_TRUE(block.queue_timed(1, with_buttons(3), 3));
  EXPECT_FALSE(block.queue_timed(2, with_buttons(4), 1)) << "another port's timed states wait";
  block.set_port(1, with_buttons(5));
  block.set_port(0, with_buttons(6));

  std::string seen;
  std::string changes;
  for (int frame = 0; frame < 9; ++frame) {
    const InputBlock taken = take_input(block, mutex);
    seen += static_cast<char>('0' + taken.ports[1].buttons);
    changes += taken.changed[1] != 0 ? '*' : '.';
    if (frame == 0) {
      EXPECT_EQ(taken.ports[0].buttons, 6u);
    }
  }
  EXPECT_EQ(seen, "112333555");
  EXPECT_EQ(changes, "*.**..*..");
  EXPECT_FALSE(block.timed_pending());

  // A full queue refuses more, and what it holds still runs.
  ASSERT_TRUE(block.queue_timed(0, with_buttons(1), 1));
  for (std::size_t n = 0; n < InputBlock::timed_limit; ++n) ASSERT_TRUE(block.queue_timed(0, with_buttons(2), 1));
  EXPECT_FALSE(block.queue_timed(0, with_buttons(3), 1));
  for (std::size_t n = 0; n <= InputBlock::timed_limit; ++n) take_input(block, mutex);
  EXPECT_FALSE(block.timed_pending());
  EXPECT_EQ(block.ports[0].buttons, 6u);
}

}  // namespace
}  // namespace plena
