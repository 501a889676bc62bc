#pragma once
#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "cores/zx81_ace/pixel_rows.hpp"
#include "cores/zx81_ace/tape_sound.hpp"
#include "cores/zx81_ace/zx81_ace_config.hpp"
#include "cpu/z80.hpp"
#include "devices/level_sampler.hpp"
#include "devices/typist.hpp"
#include "media/tape_block.hpp"

namespace plena::cores::zx81_ace {

class Zx81Machine;

// The ZX81's Z80 bus. Every M1 cycle (the acknowledge of an NMI and the halt cycle among
// them) passes through the machine's opcode fetch, which is where the picture is made.
struct Zx81Bus {
  Zx81Machine* machine;

  chips::Z80BusRead fetch_opcode(std::uint16_t address, std::uint16_t refresh, std::uint64_t t);
  chips::Z80BusRead read_memory(std::uint16_t address, std::uint64_t t) const;
  std::uint32_t write_memory(std::uint16_t address, std::uint8_t value, std::uint64_t t) const;
  chips::Z80BusRead read_port(std::uint16_t port, std::uint64_t t) const;
  std::uint32_t write_port(std::uint16_t port, std::uint8_t value, std::uint64_t t) const;
  std::uint32_t internal_cycles(std::uint16_t, std::uint32_t, std::uint64_t) const { return 0; }
  chips::Z80BusRead acknowledge_interrupt(std::uint16_t, std::uint64_t) const { return {0xFF, 0}; }
  // The CPU adds 5: the M1 cycle's 4 and one more.
  std::uint32_t acknowledge_nmi(std::uint16_t pc, std::uint16_t refresh, std::uint64_t t);
  std::uint32_t halt_cycle(std::uint16_t pc, std::uint16_t refresh, std::uint64_t t);
};

// The bus while typed keys wait: data reads of the key variable are told to the machine too.
struct Zx81WatchingBus : Zx81Bus {
  chips::Z80BusRead read_memory(std::uint16_t address, std::uint64_t t) const;
};

// The ZX81: a Z80 at 3.25 MHz whose own opcode fetches make the picture. A fetch above
// 0x8000 of a byte with bit 6 clear is shown as a character and executed as a NOP; the
// line generator raises an NMI every 207 T-states while it is on; a keyboard read with the
// generator off starts the vertical sync and any port write ends it.
class Zx81Machine {
 public:
  static constexpr std::uint32_t clock_hz = 3'250'000;
  static constexpr std::uint32_t sample_rate = 44'100;
  static constexpr std::uint32_t tv_lines = 320;
  static constexpr std::uint64_t longest_frame = 66'446;
  static constexpr std::uint32_t white = white_pixel;

  explicit Zx81Machine(const Zx81Config& config);
  Zx81Machine(const Zx81Machine&) = delete;
  Zx81Machine& operator=(const Zx81Machine&) = delete;

  void run_frame();
  void run_ticks(std::uint64_t ticks);
  void reset();
  void after_load();

  // Bus operations.
  chips::Z80BusRead fetch_opcode(std::uint16_t address, std::uint16_t refresh, std::uint64_t t);
  std::uint8_t read_memory(std::uint16_t address) const {
    return (address & 0x4000) != 0 ? ram[address & ram_mask] : rom[address & 0x1FFF];
  }
  void write_memory(std::uint16_t address, std::uint8_t value) {
    if ((address & 0x4000) != 0) ram[address & ram_mask] = value;
  }
  std::uint8_t read_port(std::uint16_t port, std::uint64_t t);
  // Who read the keyboard during the last frame and what the ROM's routine shows of the key
  // typed now, from its variables.
  KeyboardFacts keyboard_facts() const;
  // Counts a read of the keyboard's rows `mask` when a program made it (not the picture's
  // own scan, the BREAK test or the tape); marks the key wait of the editor in FAST mode.
  void note_keyboard_read(std::uint8_t mask);
  // LAST_K, where the picture's scan leaves the keys it saw each frame.
  static constexpr std::uint16_t last_key = 0x4025;
  // While typed keys wait, a program reading LAST_K counts as reading the keyboard: the
  // frames run on the watching bus, the others on the plain one.
  void watch_last_key(bool on) { last_key_watched = on; }
  // Counts the read of LAST_K under way as a read of every row when a program made it.
  [[gnu::cold]] void note_last_key_read();
  void write_port(std::uint16_t port, std::uint64_t t);

  void catch_up_lines(std::uint64_t t) {
    if (t >= next_line_event) catch_up_lines_slow(t);
  }
  void render_line(std::uint64_t t);
  void end_frame(std::uint64_t t);
  void sync_tape(std::uint64_t t);
  void tape_trap(std::uint16_t pc);
  void save_trap();
  // Whether the tape goes on, past the program the ROM reads or has just read and any pause,
  // with a signal that is no program: the rest of a load that a program in RAM makes itself.
  bool loader_data_follows() const;
  // The .p program block the tape is at (pause and level blocks passed over), or none.
  const media::GeneralBlock* find_fast_block(std::uint64_t* index = nullptr) const;
  // Blocks the search above has looked at since construction, so the tests and the
  // benchmark can see that it stays linear in the tape's length.
  std::uint64_t blocks_examined() const { return program_search.examined; }

  // A character cell made by a display fetch: the T-state its first pixel shows and its
  // pattern, set bits black.
  struct VideoCell {
    std::uint64_t start = 0;
    std::uint8_t pattern = 0;
  };
  // The two newest cells (0 the older), as the saved state holds them.
  VideoCell video_cell(unsigned which) const { return cells[static_cast<std::uint8_t>(cells_end - 2 + which)]; }
  // Makes the two the only cells known, as after a reset or a state load.
  void set_video_cells(VideoCell older, VideoCell newer);

  std::span<const std::uint32_t> picture() const { return shown_buffer; }
  std::span<const std::int16_t> samples() const { return sound.finished(); }

  bool port_bit6;
  std::uint32_t width;
  std::uint32_t height;
  std::uint32_t first_column;  // TV column shown at picture column 0
  std::uint32_t first_line;    // TV line shown at picture row 0
  std::array<std::uint8_t, 0x2000> rom;
  std::vector<std::uint8_t> ram;
  std::uint32_t ram_mask;  // RAM below 16 KB repeats through its window
  const KeyboardLayout* keyboard_layout;
  std::array<std::uint8_t, 16> rows{};
  std::vector<std::uint32_t> draw_buffer;
  std::vector<std::uint32_t> shown_buffer;
  Zx81WatchingBus bus{{this}};
  // As a chips::Z80<Zx81Bus>, the same CPU without the watch (plain_cpu).
  chips::Z80<Zx81WatchingBus, chips::Z80<Zx81Bus>> cpu{bus, bus};
  bool last_key_watched = false;
  TapePlayer tape;
  LevelSampler sound;
  bool fast_load = true;
  bool auto_play = true;
  bool tape_sound = true;
  // The programs SAVE recorded since the tape went in, as a .p81 file holds them (name and
  // bytes); the tape was made by SAVE itself when none was in.
  std::vector<media::DataBlock> recorded_blocks;
  bool tape_created = false;
  bool tape_modified = false;
  std::uint64_t frame = 0;
  std::uint64_t frame_start = 0;
  bool frame_done = false;
  bool nmi_generator = false;
  bool vsync = false;
  std::uint64_t vsync_start = 0;
  std::uint8_t line_counter = 0;
  std::uint64_t next_hsync = 207;
  bool int_line = false;
  std::uint64_t nmi_hsync = 0;
  std::uint32_t nmi_wait = 0;
  std::uint32_t tv_line = 0;
  std::uint64_t line_start = 0;
  std::uint32_t line_pixels = 0;
  // The rows a program read in this frame and in the last one (note_keyboard_read).
  std::uint8_t rows_read = 0;
  std::uint8_t rows_read_last = 0;
  bool key_wait = false;
  bool key_wait_last = false;
  std::uint64_t trap_offset = 0;
  bool ear = false;

 private:
  // Cells are drawn when the line is, not when they are fetched; the ring keeps those not
  // yet drawn through (at most a line's worth between two drawings) and always the two
  // newest. Its byte-sized indices wrap by themselves. Cells never overlap: each fetch
  // ends where the cell of the previous one starts.
  std::array<VideoCell, 256> cells{};
  std::uint8_t cells_first = 0;  // the oldest cell not yet drawn through
  std::uint8_t cells_end = 2;    // one past the newest
  // The earlier of the next line pulse and the end of the current line: the only moments
  // the line timing has work to do.
  std::uint64_t next_line_event = 207;
  // How far the program-block search got: the blocks from `from` up to `to` of the tape at
  // `revision` are all pause or level blocks. The ROM's byte routine is called thousands of
  // times while such blocks play, and a fresh search each time would cost the square of
  // their number on a tape made of many of them.
  struct ProgramSearch {
    bool valid = false;
    std::uint64_t revision = 0;
    std::uint64_t from = 0;
    std::uint64_t to = 0;
    std::uint64_t examined = 0;
  };
  mutable ProgramSearch program_search;

  void update_line_event() { next_line_event = std::min(next_hsync, line_start + 208); }
  void draw_cells(std::uint32_t* row, std::uint32_t from, std::uint32_t to);
  void catch_up_lines_slow(std::uint64_t t);
  void begin_line(std::uint64_t s);
  void byte_trap();
  chips::Z80<Zx81Bus>& plain_cpu() { return cpu; }
  template <bool Watched>
  void step_once();
  template <bool Watched>
  void run_frame_steps();
};

inline chips::Z80BusRead Zx81Machine::fetch_opcode(std::uint16_t address, std::uint16_t refresh, std::uint64_t t) {
  int_line = (refresh & 0x40) == 0;
  const std::uint32_t wait = nmi_wait;
  nmi_wait = 0;
  const std::uint8_t byte = read_memory(address);
  if ((address & 0x8000) == 0 || (byte & 0x40) != 0 || cpu.halted) return {byte, wait};
  // Only a character needs the line timing now (its line counter); other fetches leave
  // the line events to the next step, which meets them at their own times.
  catch_up_lines(t);
  std::uint8_t pattern = 0xFF;
  if (refresh <= 0x3FFF) pattern = rom[(refresh & 0x1E00) | (byte & 0x3F) << 3 | line_counter];
  if ((byte & 0x80) != 0) pattern = static_cast<std::uint8_t>(~pattern);
  cells[cells_end++] = VideoCell{t + wait + 4, pattern};
  return {0x00, wait};
}

inline chips::Z80BusRead Zx81Bus::fetch_opcode(std::uint16_t address, std::uint16_t refresh, std::uint64_t t) {
  return machine->fetch_opcode(address, refresh, t);
}
inline chips::Z80BusRead Zx81Bus::read_memory(std::uint16_t address, std::uint64_t) const {
  return {machine->read_memory(address), 0};
}
inline chips::Z80BusRead Zx81WatchingBus::read_memory(std::uint16_t address, std::uint64_t t) const {
  // Programs read the key's own byte; the byte after it is read with it or not at all.
  if (address == Zx81Machine::last_key) [[unlikely]]
    machine->note_last_key_read();
  return Zx81Bus::read_memory(address, t);
}
inline std::uint32_t Zx81Bus::write_memory(std::uint16_t address, std::uint8_t value, std::uint64_t) const {
  machine->write_memory(address, value);
  return 0;
}
inline chips::Z80BusRead Zx81Bus::read_port(std::uint16_t port, std::uint64_t t) const {
  if ((port & 1) != 0) return {0xFF, 0};
  return {machine->read_port(port, t), 0};
}
inline std::uint32_t Zx81Bus::write_port(std::uint16_t port, std::uint8_t, std::uint64_t t) const {
  machine->write_port(port, t);
  return 0;
}
inline std::uint32_t Zx81Bus::acknowledge_nmi(std::uint16_t pc, std::uint16_t refresh, std::uint64_t t) {
  return machine->fetch_opcode(pc, refresh, t).wait;
}
inline std::uint32_t Zx81Bus::halt_cycle(std::uint16_t pc, std::uint16_t refresh, std::uint64_t t) {
  return machine->fetch_opcode(pc, refresh, t).wait;
}

static_assert(chips::Z80Bus<Zx81Bus>);
static_assert(chips::Z80Bus<Zx81WatchingBus>);

}  // namespace plena::cores::zx81_ace
