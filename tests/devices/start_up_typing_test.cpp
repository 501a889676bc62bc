#include "devices/start_up_typing.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace plena {
namespace {

KeyPress press(std::string_view key, std::uint32_t wait) { return KeyPress{KeyCombo{key, {}}, wait}; }

// One frame as the families run it: the start watched, the typist stepped, the frame counted.
std::string_view frame(StartUpTyping& gate, Typist& typist, bool boot_ready, bool reads_keys) {
  gate.watch(reads_keys, 3);
  const std::string_view key = typist.next_frame(gate.ready(boot_ready, reads_keys)).main_key();
  gate.count_frame();
  return key;
}

TEST(StartUpTyping, ATextGivenDuringTheStartWaitsForItsEndOrTheLimit) {
  struct Case {
    bool reads_keys;
    std::uint32_t frames_to_first_key;
  };
  // The machine's sign ends the start at once; without it the limit of 3 frames does.
  for (const Case c : {Case{true, 1 + start_up_settle_frames}, Case{false, 4 + start_up_settle_frames}}) {
    StartUpTyping gate;
    Typist typist;
    std::vector<KeyPress> keys{press("a", 0)};
    StartUpTyping::settle(keys);
    gate.start_text(typist, std::move(keys), gate.starting);
    EXPECT_EQ(gate.outcome(typist), TypingOutcome::running);
    std::uint32_t frames = 1;
    while (frame(gate, typist, false, c.reads_keys).empty() && frames < 50) ++frames;
    EXPECT_EQ(frames, c.frames_to_first_key) << c.reads_keys;
    EXPECT_EQ(gate.outcome(typist), TypingOutcome::done);
  }
}

TEST(StartUpTyping, BootKeysWaitForTheFamilysSignAndAreNotStoppedAsText) {
  StartUpTyping gate;
  Typist typist;
  gate.start_boot(typist, {press("a", 0)}, TypistStart::when_ready);
  gate.starting = false;
  EXPECT_TRUE(frame(gate, typist, false, true).empty());
  EXPECT_FALSE(gate.typing_text(typist));
  EXPECT_FALSE(gate.stop_text(typist));
  EXPECT_EQ(frame(gate, typist, true, false), "a");
  EXPECT_EQ(gate.outcome(typist), TypingOutcome::none);
}

TEST(StartUpTyping, AfterALoadOnlyAWaitingTextMeansTheMachineStillStarts) {
  StartUpTyping gate;
  Typist typist;
  gate.start_text(typist, {press("a", 0), press("b", 0)}, true);
  gate.after_load(typist);
  EXPECT_TRUE(gate.starting);
  EXPECT_TRUE(gate.stop_text(typist));
  EXPECT_EQ(gate.outcome(typist), TypingOutcome::stopped);
  gate.after_load(typist);
  EXPECT_FALSE(gate.starting);

  gate.start_boot(typist, {press("a", 0)}, TypistStart::when_ready);
  gate.after_load(typist);
  EXPECT_FALSE(gate.starting);
}

// A key nothing reads (no routine the typist knows asks for keys, no program reads them) is
// unheard after three seconds of the machine's, for the host to press as the person did; a
// machine at work with a medium is not said so, nor a key the machine reads.
TEST(StartUpTyping, AKeyNothingReadsForAWhileIsUnheardUnlessTheMachineWorks) {
  for (const bool at_work : {false, true}) {
    StartUpTyping gate;
    gate.starting = false;
    Typist typist;
    gate.start_text(typist, {press("y", 0)}, false);
    KeyboardFacts nobody;
    for (std::uint32_t frame = 1; frame < unheard_frames; ++frame) typist.next_frame(true, nobody);
    EXPECT_FALSE(text_status(gate, typist, nullptr, at_work).unheard) << at_work;
    typist.next_frame(true, nobody);
    EXPECT_EQ(text_status(gate, typist, nullptr, at_work).unheard, !at_work);
    KeyboardFacts rom;
    rom.rom_waits = true;
    typist.next_frame(true, rom);
    EXPECT_FALSE(text_status(gate, typist, nullptr, at_work).unheard) << at_work;
  }
}

}  // namespace
}  // namespace plena
