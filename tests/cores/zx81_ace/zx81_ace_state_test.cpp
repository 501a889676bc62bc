// Saved states of both models through the operation table.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "cores/zx81_ace/zx81_ace_core.hpp"
#include "cores/zx81_ace/zx81_ace_core_machine.hpp"
#include "cores/zx81_ace/zx81_ace_family.hpp"
#include "cores/zx81_ace/zx81_program_lines.hpp"
#include "media/peer_tools.hpp"
#include "util/crc32.hpp"

namespace plena::cores::zx81_ace::test {
namespace {

// Checks that a saved state carries what the following frames depend on. Bytes go out through
// save_state and come back through load_state, and the pictures that follow are compared by
// checksum, while a refused load is checked by saving the machine again and comparing bytes. Two
// tests work on a session directly, where load_state has to be followed by the reader's finish and
// then by after_load_state. The helper here asks for the size first and saves into a buffer of
// exactly that length, so comparing two results also compares their sizes.
std::vector<std::uint8_t> state_of(const Zx81AceCore& core) {
  std::size_t size = 0;
  EXPECT_EQ(core.api().state_size(core.get(), &size), PLENA_STATUS_OK);
  std::vector<std::uint8_t> out(size);
  std::size_t written = 0;
  EXPECT_EQ(core.api().save_state(core.get(), out.data(), out.size(), &written), PLENA_STATUS_OK);
  return out;
}

// Hands back the status unchecked, because the refusal test needs the failures as much as the
// successes.
plena_status load(const Zx81AceCore& core, const std::vector<std::uint8_t>& state) {
  return core.api().load_state(core.get(), state.data(), state.size());
}

// The sum covers pitch times height bytes, so whatever lies between the end of one row and the
// start of the next counts as well. Widening the pitch first makes the product a size_t.
std::uint32_t picture_crc(const Zx81AceCore& core) {
  plena_video_frame frame{};
  core.api().video(core.get(), &frame);
  return crc32_of(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(frame.pixels),
                                                std::size_t{frame.pitch} * frame.height));
}

// Entry 1 of the definition's memory list is the RAM in both models, and its size is hexadecimal
// text, not a number. Reordering that list in a shipped definition would make these tests resize
// something else.
nlohmann::json with_ram(const char* id, const char* size) {
  nlohmann::json definition = shipped_definition(id);
  definition["memory"][1]["size"] = size;
  return definition;
}

TEST(Zx81AceStateTest, SizesOfEachModel) {
  struct Row {
    const char* id;
    const char* ram;
    std::size_t size;
  };
  // Each size is the RAM plus a fixed part for the model: 17355 - 16384 and 1995 - 1024 both give
  // 971 for the ZX81, and 36746 - 33792 and 3978 - 1024 both give 2954 for the Ace. A field added
  // to or removed from a state moves both rows of that model by the same amount.
  const Row rows[] = {{"zx81", "0x4000", 17355},
                      {"zx81", "0x0400", 1995},
                      {"jupiter-ace", "0x8400", 36746},
                      {"jupiter-ace", "0x0400", 3978}};
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.id) + " " + row.ram);
    RecordingHost host;
    add_looping_roms(host);
    Zx81AceCore core(row.id, host, with_ram(row.id, row.ram));
    ASSERT_EQ(core.status(), PLENA_STATUS_OK) << core.error();
    EXPECT_EQ(state_of(core).size(), row.size);
  }
}

TEST(Zx81AceStateTest, ALoadedStateReplaysTheSameFrames) {
  for (const char* id : {"zx81", "jupiter-ace"}) {
    SCOPED_TRACE(id);
    RecordingHost host;
    // Replaying does not depend on what the ROM does, so the looping ROMs stand in and the test
    // still runs without the shared data.
    if (!add_real_roms(host, id)) add_looping_roms(host);
    Zx81AceCore core(id, host);
    core.run_frames(60);
    // No frame runs between this call and the save, so the whole text is still pending and has to
    // travel in the state for both runs to see the same keys.
    ASSERT_EQ(core.type("12"), PLENA_STATUS_OK);
    const auto state = state_of(core);
    std::vector<std::uint32_t> first;
    for (int i = 0; i < 200; ++i) {
      core.run_frames(1);
      first.push_back(picture_crc(core));
    }
    ASSERT_EQ(load(core, state), PLENA_STATUS_OK) << core.error();
    // Saving straight after loading has to give the same bytes, which catches a field that is
    // restored wrongly but never shows in the picture.
    EXPECT_EQ(state_of(core), state);
    std::vector<std::uint32_t> second;
    for (int i = 0; i < 200; ++i) {
      core.run_frames(1);
      second.push_back(picture_crc(core));
    }
    EXPECT_EQ(first, second);
  }
}

// The pictures of the next `count` frames, folded into one sum.
std::uint32_t frames_crc(const Zx81AceCore& core, int count) {
  std::uint32_t sum = 0;
  for (int i = 0; i < count; ++i) {
    core.api().run_frame(core.get());
    // Multiplying before adding makes the order count: frames a then b give 31a + b, and b then a
    // give 31b + a. Overflow simply wraps, as the type is unsigned.
    sum = sum * 31 + picture_crc(core);
  }
  return sum;
}

// A state saved on any frame while text is typed into a program reading the keys, and loaded
// after the run went on (the typist holding other keys, the program having read otherwise),
// types the rest on the same frames as the run never saved: the keys the typist held over the
// frame just run and what the program read over it travel with the state.
TEST(Zx81AceStateTest, AStateSavedMidTextGoesOnFromItsOwnPressAndReads) {
  namespace token = zx81_token;
  const Zx81Bytes k_string = zx81_chars("K$");
  const std::vector<Zx81Bytes> echo = {
      zx81_line(10, {{token::let}, k_string, {token::equals, token::inkey}}),
      zx81_line(20, {{token::if_},
                     k_string,
                     {token::equals, token::quote, token::quote, token::then, token::go_to},
                     zx81_number(10)}),
      zx81_line(30, {{token::print}, k_string, {token::semicolon}}),
      zx81_line(40,
                {{token::if_, token::inkey, token::not_equal, token::quote, token::quote, token::then, token::go_to},
                 zx81_number(40)}),
      zx81_line(50, {{token::go_to}, zx81_number(10)}),
  };
  for (const char* id : {"zx81", "jupiter-ace"}) {
    SCOPED_TRACE(id);
    const bool ace = std::string_view(id) == "jupiter-ace";
    RecordingHost host;
    if (!add_real_roms(host, id)) PLENA_SKIP_ABSENT() << "test data absent: the ROMs";
    Zx81AceCore core(id, host);
    core.run_frames(100);
    if (ace) {
      // The same echo in Forth, for 20 keys: the first loop waits for a key, EMIT shows it, and
      // the second waits until none is held. The final T starts it.
      ASSERT_EQ(core.type(": T 20 0 DO BEGIN INKEY ?DUP UNTIL EMIT BEGIN INKEY 0= UNTIL LOOP ;\nT\n"), PLENA_STATUS_OK);
    } else {
      const Zx81Bytes file = zx81_program_file_with(echo);
      ASSERT_FALSE(file.empty());
      ASSERT_EQ(core.insert("eco.p", file), PLENA_STATUS_OK) << core.error();
      // In K mode j is LOAD and r is RUN, so this loads the inserted tape's program by an empty
      // name and starts it.
      ASSERT_EQ(core.type("j\"\"\nr\n"), PLENA_STATUS_OK);
    }
    core.run_until_typed(3000);
    ASSERT_EQ(core.type(ace ? "abAcdBef" : "ABC$DE,F"), PLENA_STATUS_OK);
    const auto typed = state_of(core);
    // Odd frames from 1 to 89 give 45 save points spread over the typing, so the save falls in
    // different phases of a press and of the program's reads.
    for (int at = 1; at <= 90; at += 2) {
      SCOPED_TRACE(at);
      ASSERT_EQ(load(core, typed), PLENA_STATUS_OK) << core.error();
      core.run_frames(at);
      const auto saved = state_of(core);
      const std::uint32_t straight = frames_crc(core, 250);
      ASSERT_EQ(load(core, typed), PLENA_STATUS_OK) << core.error();
      // Running 7 frames past the save point leaves the typist and the program elsewhere before
      // the load. For at = 1 the state of frame 1 is loaded over a machine at frame 8, and
      // anything the load fails to replace can change the sum.
      core.run_frames(at + 7);
      ASSERT_EQ(load(core, saved), PLENA_STATUS_OK) << core.error();
      EXPECT_EQ(frames_crc(core, 250), straight);
    }
  }
}

TEST(Zx81AceStateTest, RefusedStatesLeaveTheMachine) {
  RecordingHost host;
  add_looping_roms(host);
  Zx81AceCore big("zx81", host);
  Zx81AceCore small("zx81", host, with_ram("zx81", "0x0400"));
  big.run_frames(3);
  small.run_frames(3);
  const auto big_state = state_of(big);
  const auto small_state = state_of(small);
  // The two directions are reported differently: the 1 KB state given to the 16 KB machine is
  // refused at the field 'ram', the opposite case by the size of the whole block.
  EXPECT_EQ(load(big, small_state), PLENA_STATUS_STATE_INCOMPATIBLE);
  EXPECT_NE(big.error().find("'ram'"), std::string::npos) << big.error();
  EXPECT_EQ(state_of(big), big_state);
  EXPECT_EQ(load(small, big_state), PLENA_STATUS_STATE_INCOMPATIBLE);
  EXPECT_EQ(small.error(), "estado incompatible: el bloque 'zx81' tiene otro tamano");
  EXPECT_EQ(state_of(small), small_state);

  // "vsync" is byte 17 of the block's payload, after the framing: the name's length, the
  // name, the version and the payload size.
  auto bad = big_state;
  // 1 + 4 + 2 + 4 = 11 bytes of framing, so the byte changed below is number 28 of the state. The
  // 4 is the length of "zx81", and the check for 'z' at index 1 fails first if the framing
  // changes.
  const std::size_t payload = 1 + 4 + 2 + 4;
  ASSERT_EQ(bad[1], 'z');
  bad[payload + 17] = 2;
  EXPECT_EQ(load(big, bad), PLENA_STATUS_STATE_INCOMPATIBLE);
  EXPECT_EQ(big.error(), "estado incompleto: bloque 'zx81', campo 'vsync'");
  const std::vector<std::uint8_t> junk(10, 0x33);
  EXPECT_EQ(load(big, junk), PLENA_STATUS_STATE_INCOMPATIBLE);
  // One comparison covers both the bad field and the junk bytes: neither may have left a partly
  // loaded machine behind.
  EXPECT_EQ(state_of(big), big_state);
}

TEST(Zx81AceStateTest, OutOfRangeTimingIsBroughtBack) {
  RecordingHost host;
  add_looping_roms(host);
  Zx81Session* zx81 = nullptr;
  const auto owner = make_session(host, "zx81", zx81);
  ASSERT_NE(zx81, nullptr);
  Zx81Session& session = *zx81;
  session.run_frame();
  // This value goes into the state as it is; it is the load, not the save, that has to bring it
  // back into range.
  session.machine->tv_line = 400;
  sdk::StateWriter writer;
  session.save_state(writer);
  auto bytes = writer.finish();
  ASSERT_TRUE(bytes);
  // A third value tells the outcomes apart: 5 would mean the load did not touch the line, 400 that
  // it was not corrected, and 0 that it was.
  session.machine->tv_line = 5;
  sdk::StateReader reader(*bytes);
  session.load_state(reader);
  ASSERT_TRUE(reader.finish());
  session.after_load_state();
  EXPECT_EQ(session.machine->tv_line, 0u);
  // The line's start has to move to the current CPU time together with the reset line number, so
  // that the new line is counted from now.
  EXPECT_EQ(session.machine->line_start, session.machine->cpu.tstates);
}

TEST(Zx81AceStateTest, RecordedBlocksSurviveALoad) {
  RecordingHost host;
  add_looping_roms(host);
  AceSession* ace = nullptr;
  const auto owner = make_session(host, "jupiter-ace", ace);
  ASSERT_NE(ace, nullptr);
  AceSession& session = *ace;
  // The state is taken before the block is recorded, so the loaded bytes know nothing of it.
  sdk::StateWriter writer;
  session.save_state(writer);
  auto bytes = writer.finish();
  ASSERT_TRUE(bytes);
  media::DataBlock block;
  block.data = {0xFF, 1, 2};
  block.rom_timing = true;
  session.machine->recorded_blocks.push_back(block);
  session.machine->tape_modified = true;
  sdk::StateReader reader(*bytes);
  session.load_state(reader);
  ASSERT_TRUE(reader.finish());
  session.after_load_state();
  // Going back to an earlier state must not throw away what was recorded since: the block list
  // stays with the session, while the modified flag ends up clear.
  EXPECT_EQ(session.machine->recorded_blocks.size(), 1u);
  EXPECT_FALSE(session.machine->tape_modified);
}

// The state fuzz target's seeds are states the real ROMs left while typing and loading a
// tape (the Ace's character RAM blanked, since there it is the ROM's font). They have to
// keep loading into the machines the fuzz target builds.
TEST(Zx81AceStateTest, TheFuzzSeedsLoadIntoTheirMachines) {
  // The RAM size has to be the one the seed was saved with, since a state is refused by a machine
  // with another amount of RAM.
  struct Row {
    const char* file;
    const char* id;
    const char* ram;
  };
  const Row rows[] = {{"zx81_1k_typing.state", "zx81", "0x0400"},
                      {"zx81_16k_loading.state", "zx81", "0x4000"},
                      {"ace_3k_typing.state", "jupiter-ace", "0x0400"},
                      {"ace_35k_loading.state", "jupiter-ace", "0x8400"}};
  const std::filesystem::path folder = std::filesystem::path(PLENUMBRA_SOURCE_DIR) / "fuzz/seeds/fuzz_zx81_ace_state";
  for (const Row& row : rows) {
    SCOPED_TRACE(row.file);
    const auto seed = plena::test::read_bytes(folder / row.file);
    ASSERT_FALSE(seed.empty());
    RecordingHost host;
    if (!add_real_roms(host, row.id)) add_looping_roms(host);
    Zx81AceCore core(row.id, host, with_ram(row.id, row.ram));
    ASSERT_EQ(core.status(), PLENA_STATUS_OK) << core.error();
    ASSERT_EQ(load(core, seed), PLENA_STATUS_OK) << core.error();
    // A new machine starts at frame 0, so a positive count shows that the seed's values really
    // replaced the power-on ones.
    EXPECT_GT(core.registers()["frame"], 0);
    core.run_frames(20);
    // Saved again, in the current version, it is the size of any state of that machine.
    Zx81AceCore fresh(row.id, host, with_ram(row.id, row.ram));
    EXPECT_EQ(state_of(core).size(), state_of(fresh).size());
  }
}

}  // namespace
}  // namespace plena::cores::zx81_ace::test
