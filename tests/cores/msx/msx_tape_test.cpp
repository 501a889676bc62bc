/*
 * Runs small Z80 programs on an emulated MSX to check that calls to the BIOS cassette entries,
 * 00E1h to 00F0h, are served by hooks working on the tape's blocks. The tests that go through the
 * core fill a RecordingHost with ROMs, build a CoreInstance on it, load media, run frames, then
 * look into the MsxMachine behind the core for RAM, tape blocks and counters. The order matters:
 * the ROMs have to be in the host before the core is built. HookEdges instead sets the registers
 * of a bare machine and steps it one hook at a time. Without the assembler's output or C-BIOS, a
 * test that needs them is skipped.
 */
#include <gtest/gtest.h>

#include "core_fixture.hpp"
#include "machine_fixture.hpp"
#include "media/cas_tape.hpp"
#include "support/testdata.hpp"
#include "support/z80_assembler.hpp"

namespace plena::cores::msx {
namespace {

using plena::test::CoreInstance;
using plena::test::RecordingHost;
using test::api;
using test::machine_of;

using test::cas_file;

// Ten 0xD0 bytes, then the name in exactly six characters: "AB" would get four spaces, and a
// longer name is cut. The total of 16 is what the cartridge's first loop (ld b,16) reads.
std::vector<std::uint8_t> binary_header(std::string_view name) {
  std::vector<std::uint8_t> header(10, 0xD0);
  for (std::size_t i = 0; i < 6; ++i) header.push_back(i < name.size() ? static_cast<std::uint8_t>(name[i]) : ' ');
  return header;
}

// A cartridge that reads the tape's first two blocks into 0xC000 through the BIOS and
// saves four bytes as a new block, then marks 0xC100 with the carry of each call.
constexpr const char* hook_cartridge = R"(
  org 4000h
  db "AB"
  dw init
  ds 12
init:
  di
  ld ix,0C100h
  ld hl,0C000h
  call 00E1h
  call flag
  ld b,16
head:
  call 00E4h
  ld (hl),a
  inc hl
  djnz head
  call 00E1h
  call flag
  ld b,4
data:
  call 00E4h
  ld (hl),a
  inc hl
  djnz data
  call 00E4h
  call flag
  call 00E7h
  ld a,1
  call 00EAh
  call flag
  ld b,4
  ld a,55h
save:
  call 00EDh
  inc a
  djnz save
  call 00F0h
  ld (ix+0),0EEh
loop:
  jr loop
flag:
  ld a,0
  rla
  ld (ix+0),a
  inc ix
  ret
)";

// The block lengths, 16 and 4, must match the cartridge's two read loops, because its next read
// has to fall past the end of the second block.
std::vector<std::uint8_t> tape_file() { return cas_file({binary_header("PRUEBA"), {0x11, 0x22, 0x33, 0x44}}); }

TEST(MsxTape, BiosHooksReadAndSaveBlocks) {
  RecordingHost host;
  if (!test::add_cbios(host, test::Cbios::msx1)) PLENA_SKIP_ABSENT() << "cbios is not installed";
  auto assembled = plena::test::assemble_z80(hook_cartridge);
  if (!assembled) PLENA_SKIP_ABSENT() << assembled.error();
  // The assembled bytes start at address 0, so the 0x4000 before the program's org are dropped to
  // leave the cartridge image.
  std::vector<std::uint8_t> rom(assembled->begin() + 0x4000, assembled->end());
  rom.resize(0x4000, 0xFF);
  CoreInstance core(api(), "msx-cf3000", host, test::cbios_definition(test::Cbios::msx1));
  ASSERT_EQ(core.status(), PLENA_STATUS_OK) << core.error();
  const std::vector<std::uint8_t> cas = tape_file();
  ASSERT_EQ(core.load("prueba.cas", cas, PLENA_MEDIA_TAPE, 0), PLENA_STATUS_OK) << core.error();
  ASSERT_EQ(core.load("ganchos.rom", rom, PLENA_MEDIA_CARTRIDGE, 1), PLENA_STATUS_OK) << core.error();
  core.run_frames(300);
  const MsxMachine& machine = *machine_of(core.get()).machine;
  std::vector<std::uint8_t> read;
  // 0xC014 is 0xC000 plus the 16 header bytes and 4 data bytes.
  for (std::uint16_t a = 0xC000; a < 0xC014; ++a) read.push_back(machine.peek(a));
  std::vector<std::uint8_t> expected = binary_header("PRUEBA");
  expected.insert(expected.end(), {0x11, 0x22, 0x33, 0x44});
  EXPECT_EQ(read, expected);
  std::vector<std::uint8_t> carries;
  for (std::uint16_t a = 0xC100; a < 0xC105; ++a) carries.push_back(machine.peek(a));
  // In order: both opens for reading succeed, a fifth read from the four-byte block sets carry,
  // the open for writing succeeds, and 0xEE shows that the program reached its end.
  EXPECT_EQ(carries, (std::vector<std::uint8_t>{0, 0, 1, 0, 0xEE}));
  // 16 + 4 bytes read; neither the failed read nor the four saved bytes count.
  EXPECT_EQ(machine.hook_bytes, 20u);
  const auto units = core.units();
  ASSERT_EQ(units.size(), 3u);
  EXPECT_EQ(units[0].modified, 1);
  std::size_t length = 0;
  ASSERT_EQ(api().media_save(core.get(), 0, nullptr, &length), PLENA_STATUS_BUFFER_TOO_SMALL);
  EXPECT_EQ(core.units()[0].modified, 1) << "a size query saves nothing";
  std::vector<std::uint8_t> saved(length);
  // A copy, so that length still holds the full size for the call that succeeds.
  std::size_t short_length = length - 1;
  ASSERT_EQ(api().media_save(core.get(), 0, saved.data(), &short_length), PLENA_STATUS_BUFFER_TOO_SMALL);
  EXPECT_EQ(core.units()[0].modified, 1) << "nor does a refused one";
  ASSERT_EQ(api().media_save(core.get(), 0, saved.data(), &length), PLENA_STATUS_OK);
  // The new block's header starts at a multiple of 8, so zeros fill the old contents up to there.
  std::vector<std::uint8_t> wanted = cas;
  while (wanted.size() % 8 != 0) wanted.push_back(0);
  // The cartridge starts at 55h and adds one after each call, so this also needs the write hook to
  // leave A unchanged.
  const std::vector<std::uint8_t> block = {0x55, 0x56, 0x57, 0x58};
  wanted.insert(wanted.end(), media::CAS_HEADER.begin(), media::CAS_HEADER.end());
  wanted.insert(wanted.end(), block.begin(), block.end());
  EXPECT_EQ(saved, wanted);
  EXPECT_EQ(core.units()[0].modified, 0);
}

// A stand-in BIOS: the cassette entries of the jump table lead to routines that mark that
// they ran; its program saves a block after a long header and one after a short one.
constexpr const char* hook_bios = R"(
  org 0
  di
  ld a,82h
  out (0ABh),a
  ld a,50h
  out (0A8h),a
  ld sp,0F000h
  jp main
  org 0E1h
  jp r0
  jp r1
  jp r2
  jp r3
  jp r4
  jp r5
r0:
  ld a,77h
  ld (0E000h),a
  ret
r1:
  ld a,77h
  ld (0E000h),a
  ret
r2:
  ld a,77h
  ld (0E000h),a
  ret
r3:
  ld a,77h
  ld (0E000h),a
  ret
r4:
  ld a,77h
  ld (0E000h),a
  ret
r5:
  ld a,77h
  ld (0E000h),a
  ret
main:
  ld a,1
  call 0EAh
  ld a,0AAh
  call 0EDh
  call 0F0h
  xor a
  call 0EAh
  ld a,0BBh
  call 0EDh
  call 0F0h
loop:
  jr loop
)";

nlohmann::json hook_bios_definition(RecordingHost& host, const std::vector<std::uint8_t>& bios) {
  nlohmann::json document = test::idle_definition("msx-cf3000", host);
  std::vector<std::uint8_t> rom = bios;
  rom.resize(0x8000, 0xFF);
  // Set after idle_definition returns, so this image replaces any already under that name.
  host.roms["idle.rom"] = rom;
  return document;
}

TEST(MsxTape, SavingWithoutATapeInsertsOne) {
  RecordingHost host;
  auto bios = plena::test::assemble_z80(hook_bios);
  if (!bios) PLENA_SKIP_ABSENT() << bios.error();
  host.medium_name = "grabada.cas";
  CoreInstance core(api(), "msx-cf3000", host, hook_bios_definition(host, *bios));
  ASSERT_EQ(core.status(), PLENA_STATUS_OK) << core.error();
  core.run_frames(2);
  // Two blocks are saved but a medium is asked for once: the second goes to the tape the first
  // inserted.
  EXPECT_EQ(host.medium_requests, (std::vector<std::string>{"cas"}));
  const MsxMachine& machine = *machine_of(core.get()).machine;
  // Each of r0 to r5 would have stored 77h here.
  EXPECT_EQ(machine.peek(0xE000), 0x00) << "no routine ran";
  // A pause and a data block for each save. A=1 at 0EAh gives 2000 ms and a pilot of 32000, A=0
  // gives 1000 ms and 8000.
  ASSERT_EQ(machine.tape.blocks.size(), 4u);
  EXPECT_EQ(std::get<media::PauseBlock>(machine.tape.blocks[0]).ms, 2000);
  const auto& first = std::get<media::FramedDataBlock>(machine.tape.blocks[1]);
  EXPECT_EQ(first.pilot_count, 32000u);
  EXPECT_EQ(first.data, (std::vector<std::uint8_t>{0xAA}));
  EXPECT_EQ(std::get<media::PauseBlock>(machine.tape.blocks[2]).ms, 1000);
  EXPECT_EQ(std::get<media::FramedDataBlock>(machine.tape.blocks[3]).pilot_count, 8000u);
  ASSERT_EQ(machine.recorded_blocks.size(), 2u);
  EXPECT_EQ(machine.recorded_blocks[1].data, (std::vector<std::uint8_t>{0xBB}));
  // The recorded copy has a pilot count of its own, unlike the 8000 in the tape's block.
  EXPECT_EQ(machine.recorded_blocks[1].pilot_count, 3223);
  const auto units = core.units();
  EXPECT_STREQ(units[0].medium, "grabada.cas");
  EXPECT_EQ(units[0].modified, 1);
}

// The machine at a hook's address with a return address on the stack, stepped once.
void call_hook(MsxMachine& machine, std::size_t hook) {
  machine.cpu.sp = 0x0200;  // in the stand-in BIOS: its bytes are the return address
  machine.cpu.pc = machine.tape_hooks[hook].address;
  // Starts with all flags set, so the exact values checked later show which ones a hook clears.
  machine.cpu.af |= 0x00FF;
  machine.step();
}

TEST(MsxTape, HookEdges) {
  auto bios = plena::test::assemble_z80(std::string(hook_bios) + "\n  org 200h\n  dw 1234h\n");
  if (!bios) PLENA_SKIP_ABSENT() << bios.error();
  auto machine = test::make_machine("msx-cf3000", *bios);
  // Hooks are numbered in jump table order, three bytes an entry: 4 is 0E1h + 12 = 0EDh, write
  // byte.
  ASSERT_TRUE(machine->tape_hooks[4].valid);
  const std::uint64_t t = machine->cpu.tstates;
  call_hook(*machine, 4);
  EXPECT_EQ((machine->cpu.af & 0xFF), 0x01) << "write byte before any header";
  EXPECT_EQ(machine->cpu.pc, 0x1234);
  EXPECT_EQ(machine->cpu.tstates, t) << "a hook takes no time";
  EXPECT_TRUE(machine->recorded_blocks.empty());
  EXPECT_FALSE(machine->tape.inserted);

  // Six blocks: pause and data three times; block 3 (data) is under way.
  media::Tape blocks;
  for (std::uint64_t position = 0; position < 3; ++position) {
    const std::vector<std::uint8_t> bytes = {static_cast<std::uint8_t>(position)};
    // Each pass reads a one-byte file of its own, so the position restarts at 0 while the blocks
    // pile up: pauses at 0, 2 and 4, data at 1, 3 and 5.
    std::uint64_t at = 0;
    media::read_cas_block(bytes, at, false, blocks);
  }
  machine->insert_tape(std::move(blocks));
  machine->tape.seek_block(3);
  machine->tape.phase = TapePhase::sync1;
  call_hook(*machine, 0);
  // Zero set and carry clear: success. The block under way is skipped along with pause 4, so
  // reading starts at block 5.
  EXPECT_EQ((machine->cpu.af & 0xFF), 0x40);
  EXPECT_EQ(machine->trap_block, 5u);
  call_hook(*machine, 1);
  // Block 5 came from the third pass, whose single byte is 2.
  EXPECT_EQ((machine->cpu.af >> 8), 2);
  call_hook(*machine, 0);
  EXPECT_EQ((machine->cpu.af & 0xFF), 0x01) << "no data block left";
  EXPECT_FALSE(machine->trap_valid);
}

TEST(MsxTape, FastLoadingIsReportedWhileTheTapePlays) {
  RecordingHost host;
  // The PPI's port C as output with the motor bit low: the motor runs.
  auto bios =
      plena::test::assemble_z80("  di\n  ld a,82h\n  out (0ABh),a\n  xor a\n  out (0AAh),a\nloop:\n  jr loop\n");
  if (!bios) PLENA_SKIP_ABSENT() << bios.error();
  CoreInstance core(api(), "msx-cf3000", host, hook_bios_definition(host, *bios));
  ASSERT_EQ(core.status(), PLENA_STATUS_OK) << core.error();
  ASSERT_EQ(core.load("corta.cas", cas_file({{1, 2, 3}}), PLENA_MEDIA_TAPE, 0), PLENA_STATUS_OK) << core.error();
  core.run_frames(5);
  // Reported once, not on each of the five frames.
  EXPECT_EQ(host.fast_load, (std::vector<std::uint8_t>{1}));
  // A second of pause, then a pilot of 8000 four-pulse bits: well over three seconds.
  core.run_frames(400);
  EXPECT_EQ(host.fast_load, (std::vector<std::uint8_t>{1, 0}));
  // The program never turns the motor off, so it is the end of the tape that stops play.
  EXPECT_FALSE(machine_of(core.get()).machine->tape.playing);
}

}  // namespace
}  // namespace plena::cores::msx
