#pragma once
#include <array>
#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <vector>

#include "cores/zx81_ace/pixel_rows.hpp"
#include "cores/zx81_ace/tape_sound.hpp"
#include "cores/zx81_ace/zx81_ace_config.hpp"
#include "cpu/z80.hpp"
#include "devices/level_sampler.hpp"
#include "devices/typist.hpp"
#include "media/ace_snapshot.hpp"

namespace plena::cores::zx81_ace {

class AceMachine;

// The Jupiter Ace's Z80 bus: reads are plain, every write first brings the picture up to
// its T-state (a line shows the memory as it was when the line began), and only even ports
// reach the machine.
struct AceBus {
  AceMachine* machine;

  chips::Z80BusRead fetch_opcode(std::uint16_t address, std::uint16_t, std::uint64_t) const;
  chips::Z80BusRead read_memory(std::uint16_t address, std::uint64_t) const;
  std::uint32_t write_memory(std::uint16_t address, std::uint8_t value, std::uint64_t t) const;
  chips::Z80BusRead read_port(std::uint16_t port, std::uint64_t t) const;
  std::uint32_t write_port(std::uint16_t port, std::uint8_t, std::uint64_t t) const;
  std::uint32_t internal_cycles(std::uint16_t, std::uint32_t, std::uint64_t) const { return 0; }
  chips::Z80BusRead acknowledge_interrupt(std::uint16_t, std::uint64_t) const { return {0xFF, 0}; }
  std::uint32_t acknowledge_nmi(std::uint16_t, std::uint16_t, std::uint64_t) const { return 0; }
  std::uint32_t halt_cycle(std::uint16_t, std::uint16_t, std::uint64_t) const { return 0; }
};

// The bus while typed keys wait: data reads of the key variable are told to the machine too.
struct AceWatchingBus : AceBus {
  chips::Z80BusRead read_memory(std::uint16_t address, std::uint64_t t) const;
};

// A block the save trap put on the tape, for the session to write into the tape file.
using RecordedBlock = media::DataBlock;

// The Jupiter Ace: a Z80 at 3.25 MHz, 1 KB of screen RAM, 1 KB of character RAM the CPU
// can only write, 1 KB of RAM and a pack of 0, 16, 32 or 48 KB. A frame is 312 lines of
// 208 T-states, each line drawn whole when the CPU time reaches its start.
class AceMachine {
 public:
  static constexpr std::uint32_t clock_hz = 3'250'000;
  static constexpr std::uint32_t sample_rate = 44'100;
  static constexpr std::uint32_t line_tstates = 208;
  static constexpr std::uint32_t lines = 312;
  static constexpr std::uint64_t frame_tstates = 64'896;
  static constexpr std::uint64_t int_start = 51'584;  // lines 248 to 255
  static constexpr std::uint64_t int_length = 1'664;
  static constexpr std::uint32_t white = white_pixel;

  explicit AceMachine(const AceConfig& config);
  AceMachine(const AceMachine&) = delete;
  AceMachine& operator=(const AceMachine&) = delete;

  void run_frame();
  void run_ticks(std::uint64_t ticks);
  bool run_until_prompt(std::uint64_t frames);
  bool at_prompt() const;
  bool input_line_has_text() const;
  void reset();
  void after_load();

  // Applies a snapshot: the pack check, then memory and registers.
  std::expected<void, std::string> check_snapshot_ram(const media::AceSnapshot& snapshot);
  // The pack check alone: whether a machine with this much RAM (1 KB and the pack) can
  // take the snapshot.
  static std::expected<void, std::string> check_snapshot_pack(const media::AceSnapshot& snapshot,
                                                              std::uint64_t ram_size);

  void set_tape_sound(bool on);
  void insert_tape(std::vector<media::TapeBlock> blocks);
  void eject_tape();
  void stop_tape();

  // Reads go through one pointer per 1 KB page: ROM, the screen RAM and its mirror, the
  // unreadable character RAM (0xFF), the 1 KB RAM mirrored from 0x3000, then the pack.
  std::uint8_t read_memory(std::uint16_t address) const { return read_pages[address >> 10][address & 0x3FF]; }
  void write_memory(std::uint16_t address, std::uint8_t value) {
    if (address < 0x2000) return;
    if (address < 0x2800) {
      video[address & 0x3FF] = value;
    } else if (address < 0x3000) {
      charset[address & 0x3FF] = value;
    } else if (address < 0x4000) {
      ram[address & 0x3FF] = value;
    } else if (const std::size_t at = address - 0x3C00U; at < ram.size()) {
      ram[at] = value;
    }
  }
  std::uint8_t read_port(std::uint16_t port, std::uint64_t t);
  // Who read the keyboard during the last frame and what the ROM's routine shows of the key
  // typed now, from its variables.
  KeyboardFacts keyboard_facts() const;
  // Counts a read of the keyboard's rows `mask` when a program made it (not the frame
  // interrupt's own scan, the BREAK test or the tape).
  void note_keyboard_read(std::uint8_t mask);
  // LASTK, where the frame interrupt's scan leaves the key it saw (and a countdown beside).
  static constexpr std::uint16_t last_key = 0x3C26;
  // While typed keys wait, a program reading LASTK counts as reading the keyboard: the
  // steps that may make such a read run on the watching bus, the others on the plain one.
  void watch_last_key(bool on) { last_key_watched = on; }
  // Counts the read of LASTK under way as a read of every row when a program made it.
  [[gnu::cold]] void note_last_key_read();
  // Code from here on runs outside the ROM: a read of LASTK it makes is a program's.
  static constexpr std::uint16_t rom_end = 0x2000;
  // Where FORTH's C@ and @ have read: the PC past their reads.
  static constexpr std::uint16_t after_fetch_byte = 0x089A;
  static constexpr std::uint16_t after_fetch_word = 0x08B8;
  void write_port(std::uint64_t t);

  void catch_up_video(std::uint64_t t) {
    if (t >= frame_start + static_cast<std::uint64_t>(next_line) * line_tstates) catch_up_video_slow(t);
  }
  // The keyboard port and the speaker catch the tape up at every access; with the tape
  // stopped and the ear settled only the speaker's level can have moved.
  void sync_tape(std::uint64_t t) {
    if (tape.playing || ear != tape.level) {
      sync_tape_slow(t);
    } else if (const std::int16_t level = sound_level(); level != sound.level()) {
      set_sound_level(sound, level, t, frame_start, false, 0);
    }
  }
  void update_sound(std::uint64_t t) { set_sound_level(sound, sound_level(), t, frame_start, false, 0); }
  bool int_window(std::uint64_t t) const { return t >= frame_start && t - frame_start - int_start < int_length; }
  void tape_traps(std::uint16_t pc);

  std::span<const std::uint32_t> picture() const { return shown_buffer; }
  std::span<const std::int16_t> samples() const { return sound.finished(); }

  std::uint32_t width;
  std::uint32_t height;
  std::uint32_t first_line;
  std::uint32_t first_column;
  std::uint32_t border_left;
  std::array<std::uint8_t, 0x2000> rom;
  std::array<std::uint8_t, 0x400> video{};
  std::array<std::uint8_t, 0x400> charset{};
  std::vector<std::uint8_t> ram;             // 0x3C00 on: the built-in 1 KB, then the pack
  std::array<std::uint8_t, 0x400> unmapped;  // all 0xFF
  std::array<const std::uint8_t*, 64> read_pages{};
  const KeyboardLayout* keyboard_layout;
  std::array<std::uint8_t, 16> rows{};
  std::vector<std::uint32_t> draw_buffer;
  std::vector<std::uint32_t> shown_buffer;
  AceWatchingBus bus{{this}};
  // As a chips::Z80<AceBus>, the same CPU without the watch (plain_cpu).
  chips::Z80<AceWatchingBus, chips::Z80<AceBus>> cpu{bus, bus};
  bool last_key_watched = false;
  TapePlayer tape;
  LevelSampler sound;
  bool fast_load = true;
  bool auto_play = true;
  bool tape_sound = true;
  std::vector<RecordedBlock> recorded_blocks;
  bool tape_created = false;
  bool frame_done = false;
  std::uint64_t frame = 0;
  std::uint64_t frame_start = 0;
  std::uint32_t next_line = 0;
  bool speaker = false;
  bool ear = false;
  bool key_wait = false;
  bool key_wait_last = false;
  // The rows a program read in this frame and in the last one (note_keyboard_read).
  std::uint8_t rows_read = 0;
  std::uint8_t rows_read_last = 0;
  bool tape_modified = false;

 private:
  void catch_up_video_slow(std::uint64_t t);
  void draw_line(std::uint32_t line);
  void end_frame(std::uint64_t e);
  std::int16_t sound_level() const {
    return static_cast<std::int16_t>((speaker ? 8192 : 0) + (tape_sound && tape.playing && ear ? 4096 : 0));
  }
  void sync_tape_slow(std::uint64_t t);
  chips::Z80<AceBus>& plain_cpu() { return cpu; }
  // How a run of steps goes: all on the plain bus while LASTK is not watched; while it is,
  // those that may read it for a program (note_last_key_read) on the watching bus and the
  // others on the plain one, each run ending where the PC asks for the other bus.
  enum class Steps : std::uint8_t { unwatched, plain, watching };
  // The step looks up every instruction's address in pc_watch before it runs: the tape traps
  // (tape_traps), and the instructions that may read LASTK for a program, code past the ROM
  // (and the ROM's last instructions, which may read past it) and those just before C@'s
  // and @'s reads.
  static constexpr std::array<std::uint16_t, 4> tape_trap_pcs{0x059B, 0x1820, 0x1892, 0x18A7};
  static constexpr std::uint8_t watch_tape_trap = 1;
  static constexpr std::uint8_t watch_key_reads = 2;
  static const std::array<std::uint8_t, 0x10000> pc_watch;
  // One step, or false without one where the PC asks for the other bus.
  template <Steps Run>
  bool step_once();
  // Where a run of steps stops other than at the frame's end: at a T-state, or also at the
  // prompt.
  struct StepsEnd {
    std::uint64_t tstates;
    bool prompt;
  };
  // One loop for each kind of step and way of ending, shared by every run: each holds a whole
  // instruction decoder, and a copy for every kind of run made this the longest file of the
  // build. A frame's loop tests nothing else, being the one that runs nearly all the time.
  template <Steps Run, bool Frame>
  void run_steps_of(StepsEnd end);
  template <bool Frame>
  void run_steps(StepsEnd end);
  void save_trap();
  void load_trap();
  void push_word(std::uint16_t value);
};

inline chips::Z80BusRead AceBus::fetch_opcode(std::uint16_t address, std::uint16_t, std::uint64_t) const {
  return {machine->read_memory(address), 0};
}
inline chips::Z80BusRead AceBus::read_memory(std::uint16_t address, std::uint64_t) const {
  return {machine->read_memory(address), 0};
}
inline chips::Z80BusRead AceWatchingBus::read_memory(std::uint16_t address, std::uint64_t t) const {
  // Programs read the key's own byte; the byte after it is read with it or not at all.
  if (address == AceMachine::last_key) [[unlikely]]
    machine->note_last_key_read();
  return AceBus::read_memory(address, t);
}
inline std::uint32_t AceBus::write_memory(std::uint16_t address, std::uint8_t value, std::uint64_t t) const {
  machine->catch_up_video(t);
  machine->write_memory(address, value);
  return 0;
}
inline chips::Z80BusRead AceBus::read_port(std::uint16_t port, std::uint64_t t) const {
  if ((port & 1) != 0) return {0xFF, 0};
  return {machine->read_port(port, t), 0};
}
inline std::uint32_t AceBus::write_port(std::uint16_t port, std::uint8_t, std::uint64_t t) const {
  if ((port & 1) == 0) machine->write_port(t);
  return 0;
}

static_assert(chips::Z80Bus<AceBus>);
static_assert(chips::Z80Bus<AceWatchingBus>);

}  // namespace plena::cores::zx81_ace
