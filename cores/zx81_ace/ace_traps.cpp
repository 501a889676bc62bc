#include <variant>

#include "cores/zx81_ace/ace_machine.hpp"
#include "cores/zx81_ace/rom_signature.hpp"
#include "media/tap_file.hpp"

// The ROM routines the Jupiter Ace watches: the wait for a key, the save and load of one
// tape block (done whole, at once) and the end of a load, where the tape stops. The
// transfers wrap their addresses at 16 bits as the CPU would.
namespace plena::cores::zx81_ace {
namespace {

constexpr std::size_t pause_kind = 4;
constexpr std::size_t level_kind = 6;
constexpr std::uint16_t routine_end = 0x1892;

bool standard_data(const media::TapeBlock& block) {
  const auto* data = std::get_if<media::DataBlock>(&block);
  return data != nullptr && data->rom_timing;
}

// The flags CP 1 leaves with A = x, but with bits 5 and 3 clear.
std::uint8_t compare_one_flags(std::uint8_t x) {
  const auto r = static_cast<std::uint8_t>(x - 1);
  std::uint8_t f = 0x02;  // N
  f |= r & 0x80;
  if (r == 0) f |= 0x40;
  f |= (x ^ 1 ^ r) & 0x10;
  if (x == 0x80) f |= 0x04;
  if (x == 0) f |= 0x01;
  return f;
}

}  // namespace

void AceMachine::tape_traps(std::uint16_t pc) {
  switch (pc) {
    case 0x059B:
      if (!key_wait && rom_holds(rom, 0x059B, {0xCB, 0x6E, 0x28, 0xFC})) key_wait = true;
      break;
    case 0x1820:
      if (rom_holds(rom, 0x1820, {0xFD, 0xE5, 0xE5, 0xFD, 0xE1, 0x21, 0x92, 0x18})) save_trap();
      break;
    case routine_end:
      if (auto_play && tape.playing && rom_holds(rom, routine_end, {0xFD, 0xE1, 0x08})) stop_tape();
      break;
    case 0x18A7:
      if (!tape.playing && rom_holds(rom, 0x18A7, {0xF3, 0xFD, 0xE5, 0xE5, 0xFD, 0xE1, 0x21, 0x92, 0x18})) load_trap();
      break;
    default: break;
  }
}

void AceMachine::push_word(std::uint16_t value) {
  cpu.sp = static_cast<std::uint16_t>(cpu.sp - 1);
  write_memory(cpu.sp, static_cast<std::uint8_t>(value >> 8));
  cpu.sp = static_cast<std::uint16_t>(cpu.sp - 1);
  write_memory(cpu.sp, static_cast<std::uint8_t>(value));
}

// Registers at entry: C the block's first byte, HL the start, DE the length.
void AceMachine::save_trap() {
  const std::uint16_t length = cpu.de;
  if (length > 0xFFFD) return;
  catch_up_video(cpu.tstates);
  const auto first = static_cast<std::uint8_t>(cpu.bc);
  std::vector<std::uint8_t> bytes;
  bytes.reserve(length + 2U);
  bytes.push_back(first);
  std::uint8_t check = 0;
  for (std::uint32_t i = 0; i < length; ++i) {
    const std::uint8_t byte = read_memory(static_cast<std::uint16_t>(cpu.hl + i));
    bytes.push_back(byte);
    check ^= byte;
  }
  bytes.push_back(check);
  if (!tape.inserted) {
    insert_tape({});
    tape_created = true;
  }
  media::DataBlock block = media::ace_rom_block(std::move(bytes));
  recorded_blocks.push_back(block);
  tape.append_block(std::move(block));
  tape_modified = true;

  // What the ROM routine leaves when it returns.
  const std::uint16_t entry_hl = cpu.hl;
  push_word(cpu.iy);
  cpu.af = 0xFF6A;
  cpu.de = 0xFFFF;
  cpu.hl = static_cast<std::uint16_t>(check << 8);
  cpu.iy = static_cast<std::uint16_t>(entry_hl + length);
  cpu.pc = routine_end;
  cpu.iff1 = cpu.iff2 = false;
}

// Registers at entry: AF (carry set to load, clear to verify), C the expected first byte,
// DE the length, HL the address.
void AceMachine::load_trap() {
  const std::uint64_t t = cpu.tstates;
  if (fast_load && tape.phase == TapePhase::start && tape.block < tape.blocks.size()) {
    while ((tape.blocks[tape.block].index() == pause_kind || tape.blocks[tape.block].index() == level_kind) &&
           tape.block + 1 < tape.blocks.size()) {
      tape.seek_block(tape.block + 1);
    }
  }
  const std::uint16_t length = cpu.de;
  const media::DataBlock* block = nullptr;
  if (fast_load && tape.phase == TapePhase::start && tape.block < tape.blocks.size()) {
    block = std::get_if<media::DataBlock>(&tape.blocks[tape.block]);
  }
  // The block holds its first byte, the data and the checksum; counted in 64 bits, so a
  // length of 0xFFFE or 0xFFFF never meets a short block.
  if (block == nullptr || !block->rom_timing || block->data.size() != static_cast<std::uint64_t>(length) + 2) {
    if (auto_play && tape.inserted && tape.block < tape.blocks.size() && !tape.playing) tape.play(t);
    return;
  }
  catch_up_video(t);
  const std::uint16_t entry_af = cpu.af;
  const std::uint16_t entry_hl = cpu.hl;
  const std::uint16_t entry_iy = cpu.iy;
  const auto expected = static_cast<std::uint8_t>(cpu.bc);
  const std::uint8_t f0 = static_cast<std::uint8_t>(entry_af) & 0xBE;
  const std::uint8_t first = block->data.front();
  std::uint8_t x = first ^ expected;
  const auto set_af = [this](std::uint8_t a, std::uint8_t f) { cpu.af = static_cast<std::uint16_t>(a << 8 | f); };
  if (first != expected) {
    set_af(x, f0);
    cpu.iy = entry_hl;
    cpu.hl = static_cast<std::uint16_t>(x << 8 | first);
  } else {
    bool matched = true;
    const bool load = (entry_af & 0x01) != 0;
    for (std::uint32_t i = 0; i < length; ++i) {
      const std::uint8_t data = block->data[1 + i];
      const auto address = static_cast<std::uint16_t>(entry_hl + i);
      x ^= data;
      if (load) {
        write_memory(address, data);
      } else if (const std::uint8_t memory = read_memory(address); memory != data) {
        set_af(memory ^ data, f0);
        cpu.de = static_cast<std::uint16_t>(length - i);
        cpu.iy = address;
        cpu.hl = static_cast<std::uint16_t>(x << 8 | data);
        matched = false;
        break;
      }
    }
    if (matched) {
      const std::uint8_t checksum = block->data.back();
      x ^= checksum;
      set_af(x, compare_one_flags(x));
      cpu.de = 0;
      cpu.iy = static_cast<std::uint16_t>(entry_hl + length);
      cpu.hl = static_cast<std::uint16_t>(x << 8 | checksum);
    }
  }
  // The routine pushed IY on entry; it pops it again at its end.
  push_word(entry_iy);
  cpu.af2 = entry_af;
  cpu.bc = static_cast<std::uint16_t>(cpu.bc & 0xFF00);
  cpu.pc = routine_end;
  cpu.iff1 = cpu.iff2 = false;

  const std::uint64_t next = tape.block + 1;
  if (auto_play && (next >= tape.blocks.size() || !standard_data(tape.blocks[next]))) {
    // What follows is no block the trap can take: the rest of the tape plays in real time.
    tape.finish_block(true);
    tape.play(t);
  } else {
    tape.finish_block(false);
  }
}

}  // namespace plena::cores::zx81_ace
