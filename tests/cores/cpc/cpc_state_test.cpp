#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cores/cpc/core_fixture.hpp"
#include "util/crc32.hpp"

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
  EXPECT_EQ(cpc.error(), "estado incompatible: bloque 'cpc' version 2 (este programa usa la 3)");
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
