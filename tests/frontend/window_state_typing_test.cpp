// A state saved with the slot hotkey while the start-up text is typed into a program, and
// loaded with the other hotkey some seconds later, types the rest on the same frames as a run
// never saved: a program reading the port stamps the frame each key went down on, and the
// stamps, the keys and the count of keys nothing read match the straight run's.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "frontend/window_app_fixture.hpp"
#include "frontend/window_keys.hpp"
#include "support/spectrum_tapes.hpp"
#include "support/state_blocks.hpp"
#include "support/testdata.hpp"
#include "support/z80_assembler.hpp"
#include "support/z80_key_scans.hpp"

namespace plena::frontend {
namespace {

// Where a model's state keeps the reader's table at 0x9000: its RAM ends the machine block,
// from 0x4000 on the 48K, bank by bank on the 128K (0x9000 is in bank 2).
struct StampModel {
  const char* id;
  const char* load;  // what loads the tape
  std::size_t ram;
  std::size_t table;
};

void PrintTo(const StampModel& model, std::ostream* out) { *out << model.id; }

const StampModel stamp_models[] = {
    {"zx-spectrum-48k", "j\"\"\n", 0xC000, 0x5000},
    {"zx-spectrum-128k", "\n", 0x20000, 0x9000},
};

// The keys of the eight half-rows from bit 0 up, as the reader numbers them from 1.
constexpr char row_key_bytes[] = "\0zxcvasdfgqwert1234509876poiuy\0lkjh \0mnb";
constexpr std::string_view row_keys(row_key_bytes, sizeof row_key_bytes - 1);

// A program at 32768 that looks at the whole keyboard through the port once every `looks`
// frames (the ROM's interrupt on): once every key is up, the next key it finds down gets its
// number and the low two bytes of FRAMES stamped in a table at 0x9000 (a count, then three
// bytes a key).
std::optional<std::vector<std::uint8_t>> stamp_reader(unsigned looks) {
  auto image = test::assemble_z80(fmt::format(R"(
frames  equ 23672
table   equ 0x9000
        org 32768
        ld hl,table+1
        ld (next),hl
        xor a
        ld (table),a
up:     call look
        jr nz,up
down:   call look
        jr z,down
        ld hl,(next)
        ld bc,(frames)
        ld (hl),c
        inc hl
        ld (hl),b
        inc hl
        ld (hl),e
        inc hl
        ld (next),hl
        ld hl,table
        inc (hl)
        jr up
look:   ld b,{}
frame:  halt
        djnz frame
{}next:   dw 0
)",
                                              looks, test::sinclair_row_scan));
  if (!image) {
    ADD_FAILURE() << image.error();
    return std::nullopt;
  }
  image->erase(image->begin(), image->begin() + 32768);
  return *image;
}

// What the reader stamped: each key read and the frame it went down on.
struct Stamps {
  std::string keys;
  std::vector<std::uint16_t> frames;
  bool operator==(const Stamps&) const = default;
};

std::string shown(const Stamps& stamps) {
  std::string text = "\"" + stamps.keys + "\" at";
  for (const std::uint16_t frame : stamps.frames) text += fmt::format(" {}", frame);
  return text;
}

class WindowStateTyping : public WindowAppTest, public testing::WithParamInterface<StampModel> {
 protected:
  // The reader's table as a state the session saves now holds it; none without a state.
  std::optional<Stamps> stamps_now() {
    const auto state = saved_state_now(app, root.path() / fmt::format("tabla{}.state", ++saves));
    if (!state) return std::nullopt;
    const std::vector<std::uint8_t> ram = test::block_tail(state->state, "spectrum", GetParam().ram);
    if (ram.empty()) return std::nullopt;
    const std::uint8_t* table = ram.data() + GetParam().table;
    Stamps stamps;
    for (unsigned i = 0; i < table[0]; ++i) {
      const std::uint8_t* entry = table + 1 + 3 * i;
      stamps.frames.push_back(static_cast<std::uint16_t>(entry[0] | entry[1] << 8));
      stamps.keys += entry[2] >= 1 && entry[2] <= row_keys.size() ? row_keys[entry[2] - 1] : '?';
    }
    return stamps;
  }

  // Starts the model with the reader's tape and the text typed after what loads it.
  void start(const std::filesystem::path& tape, const std::string& text) {
    SessionSetup made = setup(GetParam().id, tape);
    made.config.type_text = GetParam().load + text;
    ASSERT_TRUE(app.start_machine(std::move(made), false).has_value());
    // Unlimited speed: the machine's frames, not the host's clock, pace the typing.
    inside(app).pace().change_speed(0);
  }

  // Runs until the reader stamped `count` keys, looking every few frames of the window.
  std::optional<Stamps> run_until_stamped(std::size_t count, int frames = 1500) {
    std::optional<Stamps> stamps;
    for (int taken = 0; taken < frames; taken += 5) {
      run_machine_frames(app, 5);
      stamps = stamps_now();
      if (stamps && stamps->keys.size() >= count) return stamps;
    }
    return stamps;
  }

  // Every key stamped and the typing ended: the table and the count of keys nothing read.
  std::pair<std::optional<Stamps>, std::uint64_t> finish(std::size_t keys) {
    const auto stamps = run_until_stamped(keys);
    EXPECT_TRUE(typing_ends(app, 500)) << "the text never ended";
    // The snapshot of the typing is taken every few frames.
    run_machine_frames(app, 20);
    const std::uint64_t unread = app.running_session()->typing_snapshot().keys_unread;
    app.finish_session();
    return {stamps, unread};
  }

  WindowApp app{launcher, std::nullopt, WindowOptions{"Plenumbra", {}, {}, false, "0.1.0", {}, false}, logger,
                hooks.window_hooks()};
  int saves = 0;
};

TEST_P(WindowStateTyping, AStateSavedAndLoadedMidTextTypesOnTheSameFrames) {
  const StampModel& model = GetParam();
  if (!test::copy_testdata_roms(root / "bios", {"spectrum.rom", "zx128_0.rom", "zx128_1.rom"})) {
    PLENA_SKIP_ABSENT() << "test data absent: the Spectrum ROMs";
  }
  ASSERT_TRUE(SDL_Init(SDL_INIT_AUDIO | SDL_INIT_VIDEO | SDL_INIT_GAMEPAD));
  const std::string text = "qwertyuiopasdfghjklzx";
  for (const unsigned looks : {2u, 25u}) {
    SCOPED_TRACE(fmt::format("{}, a look every {} frames", model.id, looks));
    const auto code = stamp_reader(looks);
    ASSERT_TRUE(code);
    const auto tape = test::code_tape(root, *code, fmt::format("sellos{}", looks));
    if (!tape) PLENA_SKIP_ABSENT() << "zmakebas is missing";

    start(*tape, text);
    const auto [straight, straight_unread] = finish(text.size());
    ASSERT_TRUE(straight);
    ASSERT_EQ(straight->keys, text) << shown(*straight);
    EXPECT_EQ(straight_unread, 0u);

    // F2 after every fourth key stamped, F4 two keys on: each load takes the run back to its
    // save, wherever the typist and the program stood when it came.
    start(*tape, text);
    const auto slot = app.slots().path(app.content().current().keep_name, app.slots().chosen());
    for (std::size_t saved = 2; saved + 2 < text.size(); saved += 4) {
      ASSERT_TRUE(run_until_stamped(saved));
      std::filesystem::remove(slot);
      app.run_hotkey(config::HotkeyAction::save_state);
      ASSERT_TRUE(frames_until(
          app, [&] { return std::filesystem::exists(slot); }, 50));
      ASSERT_TRUE(run_until_stamped(saved + 2));
      app.run_hotkey(config::HotkeyAction::load_state);
    }
    const auto [loaded, loaded_unread] = finish(text.size());
    ASSERT_TRUE(loaded);
    EXPECT_EQ(*loaded, *straight) << "loaded: " << shown(*loaded) << "\nstraight: " << shown(*straight);
    EXPECT_EQ(loaded_unread, straight_unread);
    std::filesystem::remove(slot);
  }
}

INSTANTIATE_TEST_SUITE_P(Models, WindowStateTyping, testing::ValuesIn(stamp_models),
                         [](const testing::TestParamInfo<StampModel>& info) {
                           return std::string(info.param.id) == "zx-spectrum-48k" ? "spectrum_48k" : "spectrum_128k";
                         });

}  // namespace
}  // namespace plena::frontend
