#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cores/cpc/core_fixture.hpp"
#include "cores/cpc/screen_text.hpp"
#include "util/crc32.hpp"
#include "util/file_io.hpp"

namespace plena::cores::cpc {
namespace {

using test::add_real_roms;
using test::api;
using test::core_of;
using test::CoreInstance;
using test::RecordingHost;
using Bytes = std::vector<std::uint8_t>;

struct Block {
  std::string name;
  std::size_t payload = 0;  // offset of the payload in the state
  std::size_t size = 0;
};

std::vector<Block> blocks_of(const Bytes& state) {
  std::vector<Block> blocks;
  std::size_t at = 0;
  while (at < state.size()) {
    const std::size_t length = state[at];
    Block block{std::string(state.begin() + static_cast<std::ptrdiff_t>(at + 1),
                            state.begin() + static_cast<std::ptrdiff_t>(at + 1 + length))};
    at += 1 + length + 2;
    block.size = state[at] | state[at + 1] << 8 | state[at + 2] << 16 | static_cast<std::size_t>(state[at + 3]) << 24;
    block.payload = at + 4;
    at = block.payload + block.size;
    blocks.push_back(block);
  }
  return blocks;
}

std::vector<std::string> names_of(const Bytes& state) {
  std::vector<std::string> names;
  for (const Block& block : blocks_of(state)) names.push_back(block.name);
  return names;
}

Bytes save(const CoreInstance& core) {
  std::size_t size = 0;
  EXPECT_EQ(api().state_size(core.get(), &size), PLENA_STATUS_OK);
  Bytes state(size);
  std::size_t written = 0;
  EXPECT_EQ(api().save_state(core.get(), state.data(), state.size(), &written), PLENA_STATUS_OK);
  EXPECT_EQ(written, size);
  return state;
}

plena_status load(const CoreInstance& core, const Bytes& state) {
  return api().load_state(core.get(), state.data(), state.size());
}

// The picture and the sound of the next frames.
std::pair<std::uint32_t, std::uint32_t> run_crcs(CoreInstance& core, int frames) {
  std::uint32_t picture = 0;
  std::uint32_t sound = 0;
  for (int i = 0; i < frames; ++i) {
    core.run_frames(1);
    plena_video_frame video{};
    plena_audio_buffer audio{};
    api().video(core.get(), &video);
    api().audio(core.get(), &audio);
    const auto* pixels = reinterpret_cast<const std::uint8_t*>(video.pixels);
    picture = crc32_of(std::span(pixels, static_cast<std::size_t>(video.pitch) * video.height)) ^ (picture * 31);
    const auto* samples = reinterpret_cast<const std::uint8_t*>(audio.samples);
    sound = crc32_of(std::span(samples, audio.frame_count * audio.channels * 2)) ^ (sound * 31);
  }
  return {picture, sound};
}

TEST(CpcState, EveryModelRunsOnFromItsState) {
  for (const char* id : {"cpc-464", "cpc-6128", "cpc-6128-plus", "gx4000"}) {
    RecordingHost host;
    if (!add_real_roms(host, id)) continue;  // that model's ROMs are absent
    CoreInstance core(api(), id, host, plena::test::shipped_definition(id));
    ASSERT_EQ(core.status(), PLENA_STATUS_OK) << id << core.error();
    core.run_frames(60);
    const Bytes state = save(core);
    const auto first = run_crcs(core, 200);
    ASSERT_EQ(load(core, state), PLENA_STATUS_OK) << id << core.error();
    EXPECT_EQ(save(core), state) << id;
    EXPECT_EQ(run_crcs(core, 200), first) << id;
  }
}

// Runs the instance to each frame after `typed` and saves there: the run loaded from that
// state shows the same pictures and sound as the one that went straight on.
void expect_same_after_loads(CoreInstance& core, const Bytes& typed, const std::vector<int>& frames) {
  for (const int at : frames) {
    SCOPED_TRACE(at);
    ASSERT_EQ(load(core, typed), PLENA_STATUS_OK) << core.error();
    core.run_frames(at);
    const Bytes saved = save(core);
    const auto straight = run_crcs(core, 400);
    ASSERT_EQ(load(core, saved), PLENA_STATUS_OK) << core.error();
    EXPECT_EQ(run_crcs(core, 400), straight);
  }
}

// A state saved anywhere in a typed text, and loaded after the machine ran on, types the
// rest on the same frames as the run never saved: a text given at the prompt, and one given
// at power-on that waits for the firmware.
TEST(CpcState, TypingGoesOnAtItsPaceAfterALoad) {
  struct Case {
    const char* id;
    int given_at;
  };
  for (const Case& row : {Case{"cpc-464", 100}, Case{"cpc-6128", 100}, Case{"cpc-6128", 0}}) {
    SCOPED_TRACE(testing::Message() << row.id << " given at " << row.given_at);
    RecordingHost host;
    if (!add_real_roms(host, row.id)) continue;  // that model's ROMs are absent
    CoreInstance core(api(), row.id, host, plena::test::shipped_definition(row.id));
    ASSERT_EQ(core.status(), PLENA_STATUS_OK) << core.error();
    core.run_frames(row.given_at);
    ASSERT_EQ(api().type_text(core.get(), "10 PRINT \"Hola\";2*21\nRUN\n"), PLENA_STATUS_OK) << core.error();
    expect_same_after_loads(core, save(core), {1, 2, 3, 5, 8, 13, 34, 60, 90, 110});
  }
}

// A state saved while a lock key is pressed for the text (CAPS LOCK on before small letters,
// SHIFT LOCK before a digit), or just after, and loaded after the machine ran on, types the
// rest on the same frames as the run never saved.
TEST(CpcState, AStateSavedAroundALockPressTypesOnTheSame) {
  for (const char* id : {"cpc-464", "cpc-6128"}) {
    SCOPED_TRACE(id);
    RecordingHost host;
    if (!add_real_roms(host, id)) continue;  // that model's ROMs are absent
    CoreInstance core(api(), id, host, plena::test::shipped_definition(id));
    ASSERT_EQ(core.status(), PLENA_STATUS_OK) << core.error();
    core.run_frames(100);
    const std::string locks = id == std::string_view("cpc-464") ? "&B4E7" : "&B631";
    const std::string text = "POKE " + locks + ",255:POKE " + locks + "+1,255\nPRINT \"aB1c\"\n";
    ASSERT_EQ(api().type_text(core.get(), text.c_str()), PLENA_STATUS_OK) << core.error();
    const Bytes typed = save(core);
    std::vector<int> around_locks;
    for (int frame = 1; frame <= 900; ++frame) {
      core.run_frames(1);
      const KeyCombo held = core_of(core).typing_keys;
      if (held.key1 != "caps_lock" && held.key2 != "caps_lock") continue;
      for (const int after : {0, 1, 3}) around_locks.push_back(frame + after);
    }
    ASSERT_GE(around_locks.size(), 6u);
    expect_same_after_loads(core, typed, around_locks);
  }
}

// The state as version 3 of the machine's block wrote it: the same fields, without the
// typing handshake's 67 bytes before the RAM that ends the block (a whole number of 64 KiB
// banks).
Bytes as_version_3(const Bytes& state) {
  constexpr std::size_t handshake = 67;
  const Block block = blocks_of(state).front();
  const std::size_t ram = block.size / 0x10000 * 0x10000;
  const auto ram_start = state.begin() + static_cast<std::ptrdiff_t>(block.payload + block.size - ram);
  Bytes old(state.begin(), ram_start - handshake);
  old.insert(old.end(), ram_start, state.end());
  old[1 + 3] = 3;
  const std::size_t size = block.size - handshake;
  for (int b = 0; b < 4; ++b) old[block.payload - 4 + b] = static_cast<std::uint8_t>(size >> (8 * b));
  return old;
}

// A state of version 3 kept no typing handshake: loaded mid-text, the typist starts over the
// key it held and the text ends typed whole.
TEST(CpcState, AnOlderStateLoadedMidTextTypesTheRest) {
  RecordingHost host;
  if (!add_real_roms(host, "cpc-464")) PLENA_SKIP_ABSENT() << "cpc464.rom absent";
  CoreInstance core(api(), "cpc-464", host, plena::test::shipped_definition("cpc-464"));
  ASSERT_EQ(core.status(), PLENA_STATUS_OK) << core.error();
  const auto rom = read_file(*plena::test::testdata_file("roms/cpc464.rom"), 0x8000);
  ASSERT_TRUE(rom.has_value());
  core.run_frames(100);
  ASSERT_EQ(api().type_text(core.get(), "print 6*7\n"), PLENA_STATUS_OK) << core.error();
  const Bytes typed = save(core);
  for (const int at : {1, 4, 9, 17, 30}) {
    SCOPED_TRACE(at);
    ASSERT_EQ(load(core, typed), PLENA_STATUS_OK) << core.error();
    core.run_frames(at);
    ASSERT_EQ(load(core, as_version_3(save(core))), PLENA_STATUS_OK) << core.error();
    core.run_frames(120);
    EXPECT_EQ(nlohmann::json::parse(core.text(api().typing_status))["outcome"], "done");
    const auto lines = test::screen_text(*core_of(core).machine, *rom);
    EXPECT_TRUE(test::shows(lines, "print 6*7"));
    EXPECT_TRUE(test::shows(lines, " 42"));
  }
}

TEST(CpcState, BlocksFollowTheMachine) {
  RecordingHost host;
  CoreInstance plus(api(), "cpc-6128-plus", host, plena::test::shipped_definition("cpc-6128-plus"));
  ASSERT_EQ(plus.status(), PLENA_STATUS_OK) << plus.error();
  // The sound chip writes its generator and its two level samplers after its own block.
  EXPECT_EQ(names_of(save(plus)),
            (std::vector<std::string>{"cpc", "z80", "gate-array", "asic", "mc6845", "i8255", "ay-sound", "ay-psg",
                                      "beeper", "beeper", "keyboard", "tape", "beeper", "floppy-drive", "floppy-drive",
                                      "upd765", "typist"}));
  host.roms["cpc464.rom"] = Bytes(0x8000, 0);
  CoreInstance cpc464(api(), "cpc-464", host, plena::test::shipped_definition("cpc-464"));
  ASSERT_EQ(cpc464.status(), PLENA_STATUS_OK) << cpc464.error();
  EXPECT_EQ(names_of(save(cpc464)),
            (std::vector<std::string>{"cpc", "z80", "gate-array", "mc6845", "i8255", "ay-sound", "ay-psg", "beeper",
                                      "beeper", "keyboard", "tape", "beeper", "typist"}));
  nlohmann::json single = plena::test::shipped_definition("cpc-6128-plus");
  single["chips"][4]["params"]["drive_b"] = "none";
  CoreInstance one_drive(api(), "cpc-6128-plus", host, single);
  ASSERT_EQ(one_drive.status(), PLENA_STATUS_OK) << one_drive.error();
  const auto names = names_of(save(one_drive));
  EXPECT_EQ(std::count(names.begin(), names.end(), "floppy-drive"), 1);
}

TEST(CpcState, RefusedStatesLeaveTheMachineAsItWas) {
  RecordingHost host;
  host.roms["cpc6128.rom"] = Bytes(0x8000, 0);
  host.roms["cpcados.rom"] = Bytes(0x4000, 0);
  CoreInstance cpc(api(), "cpc-6128", host, plena::test::shipped_definition("cpc-6128"));
  CoreInstance plus(api(), "cpc-6128-plus", host, plena::test::shipped_definition("cpc-6128-plus"));
  ASSERT_EQ(cpc.status(), PLENA_STATUS_OK) << cpc.error();
  ASSERT_EQ(plus.status(), PLENA_STATUS_OK) << plus.error();
  cpc.run_frames(5);
  api().poke(cpc.get(), 0x8000, 0x42);
  const Bytes before = save(cpc);

  EXPECT_EQ(load(cpc, save(plus)), PLENA_STATUS_STATE_INCOMPATIBLE);
  EXPECT_EQ(cpc.error(), "estado incompatible: se esperaba el bloque 'mc6845' y hay 'asic'");
  EXPECT_EQ(save(cpc), before);

  const Block block = blocks_of(before).front();
  ASSERT_EQ(block.name, "cpc");
  // frame, frame_start, next_char, ram_config, upper_rom, 2 counters, 2 positions, 2 row sets.
  const std::size_t play_pressed = block.payload + 8 * 3 + 4 + 4 * 2 + 2 * 2;
  Bytes broken = before;
  broken[play_pressed] = 2;
  EXPECT_EQ(load(cpc, broken), PLENA_STATUS_STATE_INCOMPATIBLE);
  EXPECT_EQ(cpc.error(), "estado incompleto: bloque 'cpc', campo 'play_pressed'");
  EXPECT_EQ(save(cpc), before);

  Bytes config = before;
  config[block.payload + 24] = 0xFF;
  ASSERT_EQ(load(cpc, config), PLENA_STATUS_OK) << cpc.error();
  EXPECT_EQ(core_of(cpc).machine->ram_config, 0x3F);
  cpc.run_frames(2);

  Bytes old_version = before;
  old_version[1 + 3] = 2;
  EXPECT_EQ(load(cpc, old_version), PLENA_STATUS_STATE_INCOMPATIBLE);
  EXPECT_EQ(cpc.error(), "estado incompatible: bloque 'cpc' version 2 (este programa usa la 4)");
}

TEST(CpcState, TraceLinesComeWithoutTheirLineFeed) {
  RecordingHost host;
  CoreInstance console(api(), "gx4000", host, plena::test::shipped_definition("gx4000"));
  ASSERT_EQ(console.status(), PLENA_STATUS_OK);
  std::vector<std::string> lines;
  const plena_trace_fn collect = [](void* user, const char* text, std::size_t length) {
    auto& out = *static_cast<std::vector<std::string>*>(user);
    if (out.size() < 3) out.emplace_back(text, length);
  };
  ASSERT_EQ(api().trace(console.get(), collect, &lines), PLENA_STATUS_OK);
  api().run_ticks(console.get(), 40);
  ASSERT_EQ(api().trace(console.get(), nullptr, nullptr), PLENA_STATUS_OK);
  ASSERT_FALSE(lines.empty());
  for (const auto& line : lines) {
    EXPECT_EQ(line.size(), 146u);
    EXPECT_EQ(line.find('\n'), std::string::npos);
  }
}

}  // namespace
}  // namespace plena::cores::cpc
