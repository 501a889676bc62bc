#include <algorithm>
#include <variant>

#include "cores/zx81_ace/rom_signature.hpp"
#include "cores/zx81_ace/zx81_machine.hpp"
#include "media/zx81_tape.hpp"

// The ROM addresses the ZX81 watches: the tape is started and stopped around the ROM's
// loader, the loader's byte routine is handed the program bytes directly, and the wait for
// a key is noted. Each trap checks the ROM's own bytes first, so another ROM image turns it
// off.
namespace plena::cores::zx81_ace {
namespace {

constexpr std::size_t pause_kind = 4;
constexpr std::size_t level_kind = 6;

// The form in which a .p program is stored: two one-pulse-list symbols, one bit each, and
// exactly one data byte per eight symbols.
const media::GeneralBlock* program_block(const media::TapeBlock& block) {
  const auto* general = std::get_if<media::GeneralBlock>(&block);
  if (general == nullptr || general->data_symbols.size() != 2 || general->bits_per_symbol != 1 ||
      general->symbol_count % 8 != 0 || general->data_stream.size() != general->symbol_count / 8) {
    return nullptr;
  }
  return general;
}

}  // namespace

const media::GeneralBlock* Zx81Machine::find_fast_block(std::uint64_t* index) const {
  ProgramSearch& search = program_search;
  std::uint64_t b = tape.block;
  if (search.valid && search.revision == tape.revision && search.from <= b && b <= search.to) {
    b = search.to;
  } else {
    search = ProgramSearch{true, tape.revision, b, b, search.examined};
  }
  while (b < tape.blocks.size() && (tape.blocks[b].index() == pause_kind || tape.blocks[b].index() == level_kind)) {
    ++b;
    ++search.examined;
  }
  search.to = b;
  if (b >= tape.blocks.size()) return nullptr;
  ++search.examined;
  if (index != nullptr) *index = b;
  return program_block(tape.blocks[b]);
}

bool Zx81Machine::loader_data_follows() const {
  std::uint64_t b = tape.block;
  // The program the ROM has read plays out its last gap: what counts is what comes after it.
  if (b < tape.blocks.size() && tape.phase != TapePhase::start && program_block(tape.blocks[b]) != nullptr) ++b;
  while (b < tape.blocks.size() && (tape.blocks[b].index() == pause_kind || tape.blocks[b].index() == level_kind)) ++b;
  return b < tape.blocks.size() && program_block(tape.blocks[b]) == nullptr;
}

void Zx81Machine::tape_trap(std::uint16_t pc) {
  switch (pc) {
    case 0x0207:
      // LOAD and SAVE end here, and SLOW and FAST run through: the tape stops unless what it
      // plays on is a loader's own signal, which the program just loaded goes on to read.
      if (auto_play && tape.playing && rom_holds(rom, 0x0207, {0x21}) && !loader_data_follows()) {
        sync_tape(cpu.tstates);
        tape.playing = false;
        tape.paused = false;
      }
      break;
    case 0x02FF:
      if (rom_holds(rom, 0x02F6, {0xCD, 0xA8, 0x03, 0x38, 0xF9, 0xEB, 0x11, 0xCB, 0x12, 0xCD, 0x46, 0x0F})) save_trap();
      break;
    case 0x034C:
      if (auto_play && !tape.playing && rom_holds(rom, 0x034C, {0x0E, 0x01})) {
        if (fast_load && find_fast_block() != nullptr) break;
        if (tape.inserted && tape.block < tape.blocks.size()) tape.play(cpu.tstates);
      }
      break;
    case 0x0356:
      if (fast_load && rom_holds(rom, 0x0352, {0xDB, 0xFE, 0xD3, 0xFF, 0x1F})) byte_trap();
      break;
    case 0x04CF:
      if (!key_wait && rom_holds(rom, 0x04CF, {0xCB, 0x46, 0x28, 0xFC})) key_wait = true;
      break;
    default: break;
  }
}

// SAVE with its name checked (HL at the name, its last code with bit 7 set): the program,
// from VERSN up to E_LINE, goes onto the tape at once, as the ROM would have sent it after
// its five seconds of leader, and SAVE ends through SLOW/FAST as it does when done.
void Zx81Machine::save_trap() {
  std::vector<std::uint8_t> file;
  std::uint16_t at = cpu.hl;
  for (int i = 0; i < 256; ++i, ++at) {
    const std::uint8_t code = read_memory(at);
    file.push_back(code);
    if ((code & 0x80) != 0) break;
  }
  if ((file.back() & 0x80) == 0) return;
  const std::uint16_t e_line = static_cast<std::uint16_t>(read_memory(0x4014) | read_memory(0x4015) << 8);
  if (e_line <= 0x4009) return;
  for (std::uint32_t address = 0x4009; address < e_line; ++address) {
    file.push_back(read_memory(static_cast<std::uint16_t>(address)));
  }
  if (!tape.inserted) {
    tape.set_blocks({});
    trap_offset = 0;
    recorded_blocks.clear();
    tape_created = true;
  }
  for (media::TapeBlock& block : media::build_zx81_signal(file)) tape.append_block(std::move(block));
  media::DataBlock recorded;
  recorded.data = std::move(file);
  recorded_blocks.push_back(std::move(recorded));
  tape_modified = true;
  cpu.pc = 0x0207;
}

// The ROM's byte routine returns at once with the next program byte in C.
void Zx81Machine::byte_trap() {
  const auto r =
      static_cast<std::uint16_t>(read_memory(cpu.sp) | read_memory(static_cast<std::uint16_t>(cpu.sp + 1)) << 8);
  if (tape.block >= tape.blocks.size()) return;
  std::uint64_t b = 0;
  const media::GeneralBlock* program = find_fast_block(&b);
  if (program == nullptr) return;
  const std::uint64_t after = b + 1 < tape.blocks.size() ? b + 1 : b;
  if (r == 0x034A) {
    // The loader gave up on this program part-way: go on with the next block.
    if (trap_offset == 0) return;
    tape.seek_block(after);
    trap_offset = 0;
    return;
  }
  const std::uint64_t size = program->data_stream.size();
  if (trap_offset >= size) return;
  if (b != tape.block) tape.seek_block(b);
  cpu.bc = static_cast<std::uint16_t>((cpu.bc & 0xFF00) | program->data_stream[trap_offset]);
  cpu.sp = static_cast<std::uint16_t>(cpu.sp + 2);
  cpu.pc = r;
  ++trap_offset;
  if (trap_offset == size) {
    tape.seek_block(after);
    trap_offset = 0;
    // A program that loads the rest itself reads the signal after it as the ROM left it,
    // playing: the tape runs on into it.
    if (auto_play && after != b && loader_data_follows()) tape.play(cpu.tstates);
  }
}

}  // namespace plena::cores::zx81_ace
