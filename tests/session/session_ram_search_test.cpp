/*
 * Sends a RAM search, a poke and a list of cheats to a session as commands and checks the events
 * that answer them.
 */
#include "session/session_fixture.hpp"

namespace plena::test {
namespace {

TEST_F(SessionTest, RamSearchAndCheatChecksRunOnTheMachinesRam) {
  start(make_config());
  send(commands::MemorySearchStart{false});
  ASSERT_TRUE(wait_for<events::RamSearchResults>());
  const RamSearchReport started = seen_of<events::RamSearchResults>().back().report;
  EXPECT_TRUE(started.active);
  EXPECT_EQ(started.count, 16u);
  EXPECT_EQ(started.entries.size(), 16u);

  // The session starts paused and no frame is run, so the poked byte is the only one that differs
  // at the refine.
  send(commands::PokeOnce{{{3, 0, 7}}});
  send(commands::MemorySearchRefine{static_cast<uint8_t>(RamSearchMode::changed), 0});
  ASSERT_TRUE(wait_for<events::RamSearchResults>());
  const RamSearchReport refined = seen_of<events::RamSearchResults>().back().report;
  ASSERT_EQ(refined.entries.size(), 1u);
  EXPECT_EQ(refined.entries[0].address, 3u);
  EXPECT_EQ(refined.entries[0].value, 7u);

  // Address 20 is the one reported, written as hexadecimal 14 in the message; 15 is the last of
  // the 16 bytes.
  send(commands::SetCheats{{{2, 0, 1}, {20, 0, 1}, {15, 1, 1}}});
  ASSERT_TRUE(wait_for<events::ErrorReported>());
  const SessionError error = seen_of<events::ErrorReported>().back().error;
  EXPECT_EQ(error.kind, ErrorKind::invalid_argument);
  EXPECT_EQ(error.message, "truco fuera de la memoria: direccion 14, la RAM tiene 16 bytes (se ignora)");
}

}  // namespace
}  // namespace plena::test
