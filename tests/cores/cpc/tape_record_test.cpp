/*
 * Covers tape records from the byte layout up to the traps that replace the firmware's cassette
 * routines. The first tests encode and decode records without a machine. The trap tests then write
 * jumpblock entries into RAM, set the CPU registers as a caller would, and call run() with the
 * program counter on the trap address. A trapped transfer ends at the return address taken from
 * the stack, which is how the tests tell it from a routine that runs normally.
 */
#include <vector>

#include <gtest/gtest.h>

#include "cores/cpc/machine_fixture.hpp"
#include "cores/cpc/tape_record.hpp"

namespace plena::cores::cpc {
namespace {

using test::make_machine;
using test::Model;

std::vector<std::uint8_t> counting(std::size_t n) {
  std::vector<std::uint8_t> bytes(n);
  for (std::size_t i = 0; i < n; ++i) bytes[i] = static_cast<std::uint8_t>(i * 7);
  return bytes;
}

TEST(CpcTapeRecord, LayoutAndTiming) {
  const media::DataBlock block = encode_tape_record(0x16, counting(300));
  // One sync byte, two segments of 256 data bytes plus a 2-byte CRC, and 4 closing bytes: 1 + 2 *
  // 258 + 4 = 521. An empty payload still takes one segment, so it gives 1 + 258 + 4 = 263.
  EXPECT_EQ(block.data.size(), 521u);
  EXPECT_EQ(block.data[0], 0x16);
  EXPECT_EQ(block.pilot_pulse, 2333);
  EXPECT_EQ(block.pilot_count, 4096);
  EXPECT_EQ(block.sync1, 1167);
  EXPECT_EQ(block.sync2, 1167);
  EXPECT_EQ(block.zero_pulse, 1167);
  EXPECT_EQ(block.one_pulse, 2333);
  EXPECT_EQ(block.used_bits, 8);
  EXPECT_EQ(block.pause_ms, 1000);
  EXPECT_FALSE(block.rom_timing);
  // The second segment is zero-padded; four 0xFF bytes close the record.
  EXPECT_EQ(block.data[1 + 258 + 44], 0);
  EXPECT_EQ(std::vector<std::uint8_t>(block.data.end() - 4, block.data.end()), std::vector<std::uint8_t>(4, 0xFF));
  EXPECT_EQ(encode_tape_record(0x2C, {}).data.size(), 263u);
  // The CRC of the firmware's polynomial, complemented, high byte first.
  EXPECT_EQ(record_crc(std::vector<std::uint8_t>{'1', '2', '3', '4', '5', '6', '7', '8', '9'}),
            static_cast<std::uint16_t>(~0x29B1));
}

TEST(CpcTapeRecord, DecodesWhatItEncodes) {
  const auto bytes = counting(300);
  const media::DataBlock block = encode_tape_record(0x16, bytes);
  EXPECT_EQ(decode_tape_record(block, 0x16, 300), bytes);
  // A request shorter than the record returns just its first bytes; 600 bytes would need a third
  // segment, so that request fails.
  EXPECT_EQ(decode_tape_record(block, 0x16, 10), std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + 10));
  EXPECT_FALSE(decode_tape_record(block, 0x2C, 300).has_value());
  EXPECT_FALSE(decode_tape_record(block, 0x16, 600).has_value());
  media::DataBlock damaged = block;
  // Skips the sync byte and the whole first segment to flip one bit in the second. A 300-byte read
  // needs that segment and fails its CRC, while a 256-byte read ends before it and succeeds.
  damaged.data[1 + 258 + 3] ^= 1;
  EXPECT_FALSE(decode_tape_record(damaged, 0x16, 300).has_value());
  EXPECT_TRUE(decode_tape_record(damaged, 0x16, 256).has_value());
  media::DataBlock empty;
  EXPECT_FALSE(decode_tape_record(empty, 0x16, 0).has_value());
  // An empty request on a valid record gives an empty vector, which is distinct from the missing
  // result of a failed decode.
  EXPECT_EQ(decode_tape_record(encode_tape_record(0x16, {}), 0x16, 0), std::vector<std::uint8_t>{});
}

// The jumpblock entries of CAS WRITE (0xBC9E) and CAS READ (0xBCA1): RST 1 and an address.
void set_vectors(CpcMachine& machine, std::uint8_t rst, std::uint8_t high) {
  auto ram = machine.ram();
  for (unsigned at : {0xBC9Eu, 0xBCA1u}) {
    ram[at] = rst;
    ram[at + 1] = 0x34;
    ram[at + 2] = high;
  }
  // The bytes were stored straight into RAM, so the machine has to be told to look at the entries
  // again.
  machine.refresh_traps();
}

TEST(CpcTapeTraps, VectorsFromTheJumpblock) {
  auto machine = make_machine(Model::cpc464);
  // The address word is 0x8234. Its top two bits are ROM switches, not address: bit 14 clear keeps
  // the lower ROM on, so the trap is at 0x0234. 0x4234 sets bit 14, and 0xC3 is a JP instead of
  // RST 1, so neither gives a trap.
  set_vectors(*machine, 0xCF, 0x82);
  EXPECT_TRUE(machine->read_trap_valid);
  EXPECT_EQ(machine->read_trap, 0x0234);
  EXPECT_TRUE(machine->write_trap_valid);
  set_vectors(*machine, 0xC3, 0x02);
  EXPECT_FALSE(machine->read_trap_valid);
  EXPECT_FALSE(machine->write_trap_valid);
  set_vectors(*machine, 0xCF, 0x42);
  EXPECT_FALSE(machine->read_trap_valid);
}

// Both entries hold the same address, so the write trap is switched off before the read; otherwise
// 0x0234 would not reach the read trap. HL is the memory address, DE the length and A the sync
// byte.
TEST(CpcTapeTraps, WriteThenReadWholeRecords) {
  auto machine = make_machine(Model::cpc464);
  set_vectors(*machine, 0xCF, 0x02);
  // Lower ROM at 0x0000: the trap address 0x0234 is inside it.
  auto ram = machine->ram();
  const auto payload = counting(300);
  std::copy(payload.begin(), payload.end(), ram.begin() + 0x4000);
  // The return address 0x9000, low byte first, where SP will point.
  ram[0x8000] = 0x00;
  ram[0x8001] = 0x90;
  machine->cpu.sp = 0x8000;
  machine->cpu.pc = 0x0234;
  machine->cpu.hl = 0x4000;
  machine->cpu.de = 300;
  machine->cpu.af = 0x1600;
  machine->run();
  EXPECT_EQ(machine->cpu.pc, 0x9000);
  // Carry set and zero clear report success.
  EXPECT_EQ(machine->cpu.af & 0x41, 0x01);
  EXPECT_TRUE(machine->tape_created);
  EXPECT_TRUE(machine->tape_modified);
  ASSERT_EQ(machine->tape.blocks.size(), 1u);
  ASSERT_EQ(machine->recorded_blocks.size(), 1u);
  EXPECT_EQ(machine->recorded_blocks[0].data.size(), 521u);

  // Read it back at 0x5000 with the recorder's play key held.
  machine->write_trap_valid = false;
  machine->tape.seek_block(0);
  machine->play_pressed = true;
  machine->cpu.sp = 0x8000;
  machine->cpu.pc = 0x0234;
  machine->cpu.hl = 0x5000;
  machine->run();
  EXPECT_EQ(machine->cpu.pc, 0x9000);
  EXPECT_TRUE(std::equal(payload.begin(), payload.end(), ram.begin() + 0x5000));

  // Released play key, or a damaged record: the routine runs in real time.
  machine->tape.seek_block(0);
  machine->play_pressed = false;
  machine->cpu.pc = 0x0234;
  machine->cpu.sp = 0x8000;
  machine->run();
  EXPECT_NE(machine->cpu.pc, 0x9000);
  // Byte 10 is in the first segment, so the CRC no longer matches.
  auto& data = std::get<media::DataBlock>(machine->tape.blocks[0]).data;
  data[10] ^= 0xFF;
  machine->play_pressed = true;
  machine->cpu.pc = 0x0234;
  machine->cpu.sp = 0x8000;
  machine->run();
  EXPECT_NE(machine->cpu.pc, 0x9000);
}

// From 0xFF00, the first 0x100 bytes end at 0xFFFF and the other 0x100 continue at 0x0000. They
// must land in the RAM beneath the lower ROM, and that is where ram() looks.
TEST(CpcTapeTraps, TransfersWrapAtTheTopOfMemory) {
  auto machine = make_machine(Model::cpc6128);
  set_vectors(*machine, 0xCF, 0x02);
  machine->set_tape({encode_tape_record(0x16, counting(0x200))});
  machine->write_trap_valid = false;
  machine->ram()[0x8000] = 0x00;
  machine->ram()[0x8001] = 0x90;
  machine->cpu.sp = 0x8000;
  machine->cpu.pc = 0x0234;
  machine->cpu.hl = 0xFF00;
  machine->cpu.de = 0x200;
  machine->cpu.af = 0x1600;
  machine->run();
  EXPECT_EQ(machine->cpu.pc, 0x9000);
  EXPECT_EQ(machine->ram()[0xFFFF], static_cast<std::uint8_t>(0xFF * 7));
  EXPECT_EQ(machine->ram()[0x00FF], static_cast<std::uint8_t>(0x1FF * 7));
}

}  // namespace
}  // namespace plena::cores::cpc
