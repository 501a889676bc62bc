#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cores/cpc/machine_fixture.hpp"
#include "cores/cpc/screen_text.hpp"
#include "devices/typed_text.hpp"
#include "support/testdata.hpp"
#include "support/z80_assembler.hpp"
#include "util/file_io.hpp"

namespace plena::cores::cpc {
namespace {

using test::config_of;
using test::Model;

// Two routines called from BASIC: CALL &4000 writes 300 bytes from &5000 as file "TEST",
// CALL &4080 reads it back to &6000. &4F00 holds 1 after the write, 2 after the read, 0xFF
// after a firmware call answered without carry.
constexpr const char* program = R"(
        org 0x4000
        ld a, 1
        call 0xBC6B             ; CAS NOISY: no prompts
        ld b, 4
        ld hl, name
        ld de, 0x9000
        call 0xBC8C             ; CAS OUT OPEN
        jr nc, fail
        ld hl, 0x5000
        ld de, 300
        ld bc, 0x5000
        ld a, 2
        call 0xBC98             ; CAS OUT DIRECT
        jr nc, fail
        call 0xBC8F             ; CAS OUT CLOSE
        jr nc, fail
        ld a, 1
        ld (0x4F00), a
        ret
fail:   ld a, 0xFF
        ld (0x4F00), a
        ret
name:   db "TEST"
        ds 0x4080 - $
        ld a, 1
        call 0xBC6B
        ld b, 4
        ld hl, name
        ld de, 0x9800
        call 0xBC77             ; CAS IN OPEN
        jr nc, fail
        ld hl, 0x6000
        call 0xBC83             ; CAS IN DIRECT
        jr nc, fail
        call 0xBC7A             ; CAS IN CLOSE
        ld a, 2
        ld (0x4F00), a
        ret
)";

void run_frames(CpcMachine& machine, unsigned frames) {
  for (unsigned i = 0; i < frames; ++i) {
    machine.frame_done = false;
    while (!machine.frame_done) machine.run();
  }
}

// Types at the prompt as a person would: each key held for 3 frames, then 3 frames free.
void type(CpcMachine& machine, std::string_view text) {
  const KeyboardLayout& layout = *machine.keyboard_layout;
  for (const KeyPress& press : text_to_keys(text, layout).keys) {
    for (std::string_view name : {press.keys.key1, press.keys.key2}) {
      if (name.empty()) continue;
      const LayoutKey& key = layout.keys[*find_key_index(layout, name)];
      machine.key_matrix[key.row] |= static_cast<std::uint8_t>(1u << key.column);
    }
    run_frames(machine, 3);
    machine.key_matrix.fill(0);
    run_frames(machine, 3);
  }
}

struct Booted {
  std::unique_ptr<CpcMachine> machine;
  std::vector<std::uint8_t> rom;
};

// A 464 at its Ready prompt with the two routines and 300 bytes of data in RAM.
std::optional<Booted> booted_464() {
  const auto path = plena::test::testdata_file("roms/cpc464.rom");
  if (!path) return std::nullopt;
  auto rom = read_file(*path, 0x8000);
  const auto code = plena::test::assemble_z80(program);
  if (!rom || !code) return std::nullopt;
  Booted booted{std::make_unique<CpcMachine>(config_of(Model::cpc464)), std::move(*rom)};
  const std::span<const std::uint8_t> image(booted.rom);
  booted.machine->load_rom(image.first(0x4000), image.subspan(0x4000), {});
  run_frames(*booted.machine, 150);
  auto ram = booted.machine->ram();
  std::copy(code->begin() + 0x4000, code->end(), ram.begin() + 0x4000);
  for (unsigned i = 0; i < 300; ++i) ram[0x5000 + i] = static_cast<std::uint8_t>(i * 13 + 5);
  return booted;
}

std::uint8_t marker(CpcMachine& machine) { return machine.ram()[0x4F00]; }

// The firmware waits for the motor before each file and between records, with or without
// the traps: up to 30 seconds.
void run_until_marker(CpcMachine& machine, std::uint8_t value) {
  for (unsigned frame = 0; frame < 1500 && marker(machine) != value; ++frame) run_frames(machine, 1);
}

bool read_back(CpcMachine& machine) {
  auto ram = machine.ram();
  return std::equal(ram.begin() + 0x5000, ram.begin() + 0x5000 + 300, ram.begin() + 0x6000);
}

TEST(CpcFirmwareTape, CasOutThenCasInThroughTheTraps) {
  auto booted = booted_464();
  if (!booted) PLENA_SKIP_ABSENT() << "cpc464.rom or pasmo absent";
  CpcMachine& machine = *booted->machine;
  type(machine, "call &4000\n");
  run_until_marker(machine, 1);
  ASSERT_EQ(marker(machine), 1);
  EXPECT_TRUE(machine.tape_created);
  EXPECT_TRUE(machine.tape_modified);
  // A header record (sync 0x2C) and a data record (sync 0x16) of two segments.
  ASSERT_EQ(machine.recorded_blocks.size(), 2u);
  EXPECT_EQ(machine.recorded_blocks[0].data[0], 0x2C);
  EXPECT_EQ(machine.recorded_blocks[1].data[0], 0x16);
  EXPECT_EQ(machine.recorded_blocks[1].data.size(), 521u);

  machine.rewind_tape();
  type(machine, "call &4080\n");
  run_until_marker(machine, 2);
  EXPECT_EQ(marker(machine), 2);
  EXPECT_TRUE(read_back(machine));
  EXPECT_TRUE(test::shows(test::screen_text(machine, booted->rom), "Ready"));
}

TEST(CpcFirmwareTape, RealTimeLoadingFollowsTheMotor) {
  auto booted = booted_464();
  if (!booted) PLENA_SKIP_ABSENT() << "cpc464.rom or pasmo absent";
  CpcMachine& machine = *booted->machine;
  type(machine, "call &4000\n");
  run_until_marker(machine, 1);
  ASSERT_EQ(marker(machine), 1);
  machine.fast_load = false;
  // The firmware gives the motor two seconds to reach its speed: a tape made by a
  // recorder starts with blank leader, which the pilot of the first record follows.
  machine.tape.blocks.insert(machine.tape.blocks.begin(), media::PauseBlock{3000});
  machine.rewind_tape();
  EXPECT_FALSE(machine.tape.playing);
  type(machine, "call &4080\n");
  bool played = false;
  for (unsigned frame = 0; frame < 3000 && marker(machine) != 2; ++frame) {
    run_frames(machine, 1);
    played = played || machine.tape.playing;
    // The deck runs only while the PPI's port C bit 4 holds the motor relay.
    if (machine.tape.playing) {
      EXPECT_NE(machine.ppi.latch_c & 0x10, 0);
    }
  }
  EXPECT_TRUE(played);
  EXPECT_EQ(marker(machine), 2);
  EXPECT_TRUE(read_back(machine));
  EXPECT_FALSE(machine.tape.playing);
}

TEST(CpcFirmwareTape, NothingLoadsWithPlayReleased) {
  auto booted = booted_464();
  if (!booted) PLENA_SKIP_ABSENT() << "cpc464.rom or pasmo absent";
  CpcMachine& machine = *booted->machine;
  type(machine, "call &4000\n");
  run_until_marker(machine, 1);
  ASSERT_EQ(marker(machine), 1);
  machine.rewind_tape();
  machine.play_pressed = false;
  type(machine, "call &4080\n");
  run_frames(machine, 600);
  EXPECT_EQ(marker(machine), 1);
  EXPECT_FALSE(read_back(machine));
}

}  // namespace
}  // namespace plena::cores::cpc
