#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cores/msx/core_fixture.hpp"
#include "cores/msx/fdc_programs.hpp"
#include "cores/msx/mtools_disk.hpp"
#include "cores/msx/state_fixture.hpp"
#include "cores/msx/state_machines.hpp"
#include "support/state_blocks.hpp"
#include "support/testdata.hpp"
#include "support/z80_assembler.hpp"
#include "util/file_io.hpp"

namespace plena::cores::msx {
namespace {

using plena::test::CoreInstance;
using plena::test::RecordingHost;
using plena::test::state_block;
using test::api;
using test::load;
using test::machine_of;
using test::run_crcs;
using test::save;
using test::StateModel;
using Bytes = std::vector<std::uint8_t>;

// Both programs read sectors 1 to 9 of track 1, side 1 over and over into 0xC000 and show
// each sector's first byte as the border colour; 0xC3F1 counts the sectors read.
constexpr const char* border_and_next = R"(
  ld a,(0C000h)
  out (99h),a
  ld a,87h
  out (99h),a
  ld hl,0C3F1h
  inc (hl)
  ld a,(0C3F0h)
  inc a
  cp 10
  jr c,keep
  ld a,1
keep:
  ld (0C3F0h),a
)";

// The PHC-70FD2's TC8566AF reads while the FM chip plays: each sector moves channel 0's
// pitch, every eighth sector keys it on or off, and channel 1 holds a built-in instrument.
std::string tc8566_fm_program() {
  return test::fdc_program_start(0x08) + R"(
  ld hl,fm_setup
setup:
  ld a,(hl)
  cp 0FFh
  jr z,setup_done
  out (7Ch),a
  inc hl
  nop
  nop
  ld a,(hl)
  out (7Dh),a
  inc hl
  ld b,10
setup_wait:
  djnz setup_wait
  jr setup
setup_done:
)" + test::tc8566_start +
         R"(
  ld a,0Fh
  call put
  ld a,04h
  call put
  ld a,1
  call put
  call sense
  ld a,1
  ld (0C3F0h),a
  xor a
  ld (0C3F1h),a
loop:
  ld a,10h
  out (7Ch),a
  nop
  nop
  ld a,(0C3F1h)
  add a,a
  add a,a
  out (7Dh),a
  ld b,10
fm_wait:
  djnz fm_wait
  ld a,20h
  out (7Ch),a
  nop
  nop
  ld a,(0C3F1h)
  and 08h
  add a,a
  or 09h
  out (7Dh),a
  ld a,46h
  call put
  ld a,04h
  call put
  ld a,1
  call put
  ld a,1
  call put
  ld a,(0C3F0h)
  call put
  ld a,2
  call put
  ld a,9
  call put
  ld a,2Ah
  call put
  ld a,0FFh
  call put
)" + test::tc8566_read_sector +
         border_and_next + R"(
  jp loop
fm_setup:
  db 0,01h, 1,21h, 2,3Fh, 3,00h, 4,0F0h, 5,0F0h, 6,00h, 7,00h
  db 30h,00h, 10h,21h, 20h,19h, 31h,30h, 11h,80h, 21h,1Ah
  db 0FFh
)" + test::tc8566_routines;
}

// The NMS 8250's WD2793: RESTORE and SEEK once, then READ SECTOR after READ SECTOR.
std::string wd2793_program() {
  return test::fdc_program_start(0x8C) + test::wd2793_seek(1, 1) + R"(
  ld a,1
  ld (0C3F0h),a
  xor a
  ld (0C3F1h),a
loop:
  ld a,(0C3F0h)
  ld (7FFAh),a
)" + test::wd2793_read_sector +
         border_and_next + R"(
  jp loop
)" + test::wd2793_done;
}

// A disk whose file fills track 1, side 1: each sector there starts with its own number.
Bytes sector_disk() {
  std::string text;
  for (std::size_t i = 0; i < 40 * 512; ++i) text.push_back(static_cast<char>((i * 7 + i / 512) & 0xFF));
  return test::mtools_disk({{"DATOS.BIN", text}});
}

// Where PLENUMBRA_MSX_STATE_SEEDS names a folder, the saved state goes there as a seed
// of the state fuzz target.
void keep_as_seed(const Bytes& state, const std::string& name) {
  const char* folder = std::getenv("PLENUMBRA_MSX_STATE_SEEDS");
  if (folder != nullptr) {
    ASSERT_TRUE(write_file(std::filesystem::path(folder) / (name + ".state"), state));
  }
}

struct Machine {
  const char* name;
  StateModel model;
  std::string (*program)();  // with a disk to read; none: the model's own ROMs
  bool fm;
};

// The machines of the state fuzz target, with a program at work on the disk models.
TEST(MsxChipState, MachinesWithBothCartridgesRunOnIdenticallyFromTheirState) {
  const Bytes disk = sector_disk();
  if (disk.empty()) PLENA_SKIP_ABSENT() << "mtools absent";
  for (const Machine& m :
       {Machine{"phc70fd2", StateModel::phc70fd2, tc8566_fm_program, true},
        Machine{"nms8250", StateModel::nms8250, wd2793_program, false},
        Machine{"msx1", StateModel::msx1, nullptr, false}, Machine{"msx2", StateModel::msx2, nullptr, false}}) {
    SCOPED_TRACE(m.name);
    RecordingHost host;
    Bytes program = test::waiting_rom();
    if (m.program != nullptr) {
      auto assembled = plena::test::assemble_z80(m.program());
      if (!assembled) PLENA_SKIP_ABSENT() << assembled.error();
      program = *assembled;
    }
    CoreInstance core(api(), test::model_id(m.model), host, test::state_definition(m.model, host, program));
    ASSERT_EQ(core.status(), PLENA_STATUS_OK) << core.error();
    MsxMachine& machine = *machine_of(core.get()).machine;
    ASSERT_TRUE(test::insert_state_cartridges(machine));
    if (m.program != nullptr) {
      ASSERT_EQ(core.load("disco.dsk", disk, PLENA_MEDIA_DISK, 1), PLENA_STATUS_OK) << core.error();
    }
    core.run_frames(150);
    if (m.program != nullptr) {
      // The program is part way through its sectors.
      ASSERT_GT(machine.peek(0xC3F1), 3);
    }
    if (m.fm) {
      ASSERT_TRUE(std::any_of(machine.fm.kon.begin(), machine.fm.kon.end(), [](std::uint8_t k) { return k != 0; }));
    }
    const Bytes state = save(core);
    EXPECT_EQ(state_block(state, "ym2413").size, m.fm ? 374u : 0u);
    keep_as_seed(state, m.name);
    const auto first = run_crcs(core, 200);
    ASSERT_EQ(load(core, state), PLENA_STATUS_OK) << core.error();
    EXPECT_EQ(save(core), state);
    EXPECT_EQ(run_crcs(core, 200), first);
  }
}

// A state whose CPU count lies years past the disk's events: they fall due at the count,
// the next frames end in time and the program reads on.
TEST(MsxChipState, DiskEventsFarBehindTheCpuCountFallDueAtIt) {
  const Bytes disk = sector_disk();
  if (disk.empty()) PLENA_SKIP_ABSENT() << "mtools absent";
  for (const Machine& m : {Machine{"phc70fd2", StateModel::phc70fd2, tc8566_fm_program, true},
                           Machine{"nms8250", StateModel::nms8250, wd2793_program, false}}) {
    SCOPED_TRACE(m.name);
    auto program = plena::test::assemble_z80(m.program());
    if (!program) PLENA_SKIP_ABSENT() << program.error();
    RecordingHost host;
    CoreInstance core(api(), test::model_id(m.model), host, test::state_definition(m.model, host, *program));
    ASSERT_EQ(core.status(), PLENA_STATUS_OK) << core.error();
    ASSERT_EQ(core.load("disco.dsk", disk, PLENA_MEDIA_DISK, 1), PLENA_STATUS_OK) << core.error();
    core.run_frames(60);
    MsxMachine& machine = *machine_of(core.get()).machine;
    const std::uint8_t read_before = machine.peek(0xC3F1);
    ASSERT_GT(read_before, 0);
    constexpr std::uint64_t far = std::uint64_t{1} << 44;
    machine.cpu.tstates += far;
    machine.frame_start += far;
    machine.vdp.v9938()->frame_start += far * 6;
    machine.fm.steps += far / 4;
    ASSERT_EQ(load(core, save(core)), PLENA_STATUS_OK) << core.error();
    const devices::FloppyDrive& drive = *machine.disk->drive(0);
    EXPECT_GE(drive.index_event_at + 60 * MsxMachine::cpu_clock, machine.cpu.tstates);
    for (int frame = 0; frame < 30; ++frame) {
      const std::uint64_t before = machine.cpu.tstates;
      core.run_frames(1);
      ASSERT_LE(machine.cpu.tstates - before, 262u * 228 + 228);
    }
    EXPECT_NE(machine.peek(0xC3F1), read_before);
  }
}

std::uint64_t get_u64(const Bytes& state, std::size_t at) {
  std::uint64_t value = 0;
  for (std::size_t i = 0; i < 8; ++i) value |= std::uint64_t{state[at + i]} << (8 * i);
  return value;
}

void put_u64(Bytes& state, std::size_t at, std::uint64_t value) {
  for (std::size_t i = 0; i < 8; ++i) state[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// The FM chip's bytes are taken as they come; its time is bounded by the CPU's.
TEST(MsxChipState, LoadedFmChipIsBoundByTheCpuCount) {
  auto program = plena::test::assemble_z80(tc8566_fm_program());
  if (!program) PLENA_SKIP_ABSENT() << program.error();
  struct Case {
    const char* name;
    void (*bend)(Bytes& fm, std::uint64_t tstates);
    bool cleared;
    bool keeps_steps;
    std::uint8_t write_a;
  };
  const Case cases[] = {
      {"write_a 2", [](Bytes& s, std::uint64_t) { s[21] = 2; }, false, true, 2},
      {"steps one past a quarter of tstates", [](Bytes& s, std::uint64_t t) { put_u64(s, 0, t / 4 + 1); }, true, false,
       0},
      {"steps far behind", [](Bytes& s, std::uint64_t) { put_u64(s, 0, 5); }, false, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RecordingHost host;
    CoreInstance core(api(), "msx-phc70fd2", host, test::state_definition(StateModel::phc70fd2, host, *program));
    ASSERT_EQ(core.status(), PLENA_STATUS_OK) << core.error();
    core.run_frames(20);
    const MsxMachine& machine = *machine_of(core.get()).machine;
    ASSERT_NE(machine.fm.fnum[1], 0);
    Bytes state = save(core);
    const std::uint64_t tstates = get_u64(state, state_block(state, "z80").payload + 37);
    const auto fm = state_block(state, "ym2413");
    ASSERT_EQ(fm.size, 374u);
    Bytes payload(state.begin() + fm.payload, state.begin() + fm.payload + fm.size);
    c.bend(payload, tstates);
    std::copy(payload.begin(), payload.end(), state.begin() + fm.payload);
    ASSERT_EQ(load(core, state), PLENA_STATUS_OK) << core.error();
    EXPECT_EQ(machine.fm.steps, c.keeps_steps ? get_u64(payload, 0) : tstates / 4);
    EXPECT_EQ(machine.fm.write_a, c.write_a);
    if (c.cleared) {
      EXPECT_TRUE(std::all_of(machine.fm.eg_state.begin(), machine.fm.eg_state.end(), [](auto v) { return v == 3; }));
      EXPECT_TRUE(
          std::all_of(machine.fm.eg_level.begin(), machine.fm.eg_level.end(), [](auto v) { return v == 0x7F; }));
      EXPECT_EQ(machine.fm.eg_out, 0x7F);
      EXPECT_EQ(machine.fm.rm_select, 6u);
      EXPECT_EQ(machine.fm.fnum[1], 0);
    } else {
      EXPECT_NE(machine.fm.fnum[1], 0);
    }
    const std::uint64_t before = machine.cpu.tstates;
    core.run_frames(1);
    EXPECT_LE(machine.cpu.tstates - before, 262u * 228 + 228);
  }
}

// The state fuzz target's seeds are the states the first test saves (with
// PLENUMBRA_MSX_STATE_SEEDS set); they have to keep loading into the machines the fuzz
// target builds, which run nothing.
TEST(MsxChipState, TheFuzzSeedsLoadIntoTheirMachines) {
  const std::filesystem::path folder = std::filesystem::path(PLENUMBRA_SOURCE_DIR) / "fuzz/seeds/fuzz_msx_state";
  for (const auto& [file, model] :
       {std::pair{"phc70fd2.state", StateModel::phc70fd2}, std::pair{"nms8250.state", StateModel::nms8250},
        std::pair{"msx1.state", StateModel::msx1}, std::pair{"msx2.state", StateModel::msx2}}) {
    SCOPED_TRACE(file);
    const auto seed = read_file(folder / file, 1 << 20);
    ASSERT_TRUE(seed.has_value());
    RecordingHost host;
    CoreInstance core(api(), test::model_id(model), host, test::state_definition(model, host));
    ASSERT_EQ(core.status(), PLENA_STATUS_OK) << core.error();
    ASSERT_TRUE(test::insert_state_cartridges(*machine_of(core.get()).machine));
    ASSERT_EQ(load(core, *seed), PLENA_STATUS_OK) << core.error();
    core.run_frames(3);
    EXPECT_EQ(save(core).size(), seed->size());
  }
}

}  // namespace
}  // namespace plena::cores::msx
