#pragma once
#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "cores/cpc/asic.hpp"
#include "cores/cpc/cpc_bus.hpp"
#include "cores/cpc/cpc_config.hpp"
#include "cores/cpc/crtc.hpp"
#include "cores/cpc/gate_array.hpp"
#include "cpu/z80.hpp"
#include "defs/keyboard_layout.hpp"
#include "devices/ay_sound.hpp"
#include "devices/i8255.hpp"
#include "devices/level_sampler.hpp"
#include "devices/tape_player.hpp"
#include "devices/upd765_interface.hpp"
#include "media/cpc_snapshot.hpp"
#include "media/disk_image.hpp"
#include "media/tape_block.hpp"

namespace plena::cores::cpc {

inline constexpr std::uint32_t cpu_clock_hz = 4'000'000;
inline constexpr std::uint32_t sample_rate = 44'100;
inline constexpr int frame_width = 768;
inline constexpr int frame_height = 272;
// The longest frame the video can make: 352 lines of 64 microseconds plus a line's slack,
// so the sound buffers hold every sample of it.
inline constexpr std::uint64_t longest_frame = 182'272;

// The emulated CPC 464, 6128, 464 Plus, 6128 Plus or GX4000: memory and banking, the port
// decoding, the keyboard, the PPI and the AY behind it; the chips live in their own files.
class CpcMachine {
 public:
  explicit CpcMachine(const CpcConfig& config);
  CpcMachine(const CpcMachine&) = delete;
  CpcMachine& operator=(const CpcMachine&) = delete;

  void power_on();
  void reset();
  bool load_rom(std::span<const std::uint8_t> lower, std::span<const std::uint8_t> basic,
                std::span<const std::uint8_t> disk);
  bool load_rom(std::span<const std::uint8_t> cartridge);
  void apply_ram_config();
  // Keys waiting in the firmware's key buffer; nothing where the firmware is not known.
  std::uint8_t keys_buffered() const;
  // The firmware's CAPS LOCK and SHIFT LOCK, as KM GET STATE returns them; both off where
  // the firmware is not known.
  struct KeyLocks {
    bool caps = false;
    bool shift = false;
  };
  KeyLocks key_locks() const;

  // Bus operations; t is the access time the CPU's cycle gives.
  std::uint32_t write_memory(std::uint16_t address, std::uint8_t value, std::uint64_t t);
  std::uint8_t read_port(std::uint16_t port, std::uint64_t t);
  void write_port(std::uint16_t port, std::uint8_t value, std::uint64_t t);
  // The data-bus byte of an interrupt acknowledge.
  std::uint8_t acknowledge_interrupt();

  // Video steps while the next video time is not past t.
  void catch_up_video(std::uint64_t t) {
    if (next_video_time <= t) run_video(t);
  }
  // The video up to t when a step before it may change what the processor sees.
  void catch_up_video_events(std::uint64_t t) {
    if (t >= next_video_event()) catch_up_video(t);
  }
  void step_video();
  // The video up to where the last run() found it due, for callers that look at the
  // machine between instructions.
  void settle_video() {
    if (video_owed) catch_up_video(video_due);
  }

  // One instruction, interrupt entry or halt cycle, with the video and the traps first.
  void run();
  void set_tape(media::Tape blocks);
  void rewind_tape();
  bool insert_disk(unsigned drive, media::DiskImage image);
  void set_disk_side(unsigned drive, std::uint8_t side);
  void set_write_protect(unsigned drive, bool flag);
  void accelerate_tape_loop(std::uint64_t t);
  void return_from_trap();
  std::expected<void, std::string> apply_snapshot(const media::CpcSnapshot& snapshot);
  void after_load();

  // Keyboard row scan into the AY's port A; a CPU read also marks the row as scanned.
  void scan_keyboard(bool by_cpu);
  void sync_tape(std::uint64_t t);
  // The motor relay closed on a deck with play pressed, run out or not.
  bool tape_motor_running() const;
  void write_asic(std::uint16_t offset, std::uint8_t value);

  std::uint8_t peek(std::uint16_t address) const { return bus.read_byte(address); }
  std::span<std::uint8_t> ram() { return {memory.data(), ram_size()}; }
  std::uint64_t ram_size() const { return (ram_extra_banks + 1) * 0x10000; }
  std::uint64_t frame_time(std::uint64_t t) const { return t - frame_start; }

  bool has_asic;
  std::uint64_t ram_extra_banks;
  std::uint8_t port_b_fixed;
  const KeyboardLayout* keyboard_layout;
  std::array<std::uint8_t, 16> key_matrix{};
  std::vector<std::uint8_t> memory;
  std::uint64_t lower_rom_offset;
  std::uint64_t basic_rom_offset;
  std::uint64_t disk_rom_offset;
  std::array<std::uint64_t, 4> read_offset{};
  std::array<std::uint64_t, 4> write_offset{};
  bool asic_page_mapped = false;
  std::vector<std::uint32_t> front_frame;
  std::vector<std::uint32_t> back_frame;
  std::vector<std::int16_t> audio_samples;
  GateArray gate_array;
  Asic asic;
  Crtc crtc;
  I8255 ppi;
  AySound ay;
  LevelSampler tape_sound;
  TapePlayer tape;
  CpcBus bus;
  chips::Z80<CpcBus> cpu;
  std::unique_ptr<devices::Upd765Interface> fdc;
  bool tape_supported;

  // Frame members.
  std::uint64_t frame_count = 0;
  std::uint64_t frame_start = 0;
  std::uint64_t next_video_time = 4;
  std::int32_t line = 0;
  std::int32_t column = 0;
  std::uint8_t hsync_blank = 0;
  std::uint8_t vsync_blank = 0;
  std::uint16_t rows_scanned = 0;
  std::uint16_t rows_scanned_last_frame = 0;
  // The rows read by a program of its own, outside the firmware in the lower ROM, this frame
  // and the last; counted for the typing only.
  std::uint16_t program_rows = 0;
  std::uint16_t program_rows_last_frame = 0;
  // Whole keyboard scans, every row read in order from the first: the pace typing keeps.
  // Counted for differences only.
  std::uint32_t keyboard_scans = 0;
  std::uint16_t scan_rows = 0;
  // The firmware's count of keys in its key buffer, found in the lower ROM; 0 for none.
  std::uint16_t key_count_address = 0;
  // The firmware's SHIFT LOCK flag, CAPS LOCK the byte after it, found in the lower ROM;
  // 0 for none.
  std::uint16_t shift_lock_address = 0;
  // Times something asked the firmware for a key and found its buffer empty.
  std::uint32_t key_buffer_polls = 0;
  // Such asks since the keyboard scan last filed a key: the firmware reads a key and acts
  // on it (a lock key toggles its lock) before it asks again.
  std::uint32_t polls_since_filed = 0;
  // Keys the keyboard scan filed in the key buffer, counted for differences only.
  std::uint32_t keys_filed = 0;
  // The keys a program asked the firmware about one by one (KM TEST KEY, behind BASIC's
  // INKEY(n)), this frame and the last, as bits of the key matrix; counted only while keys
  // are watched, and only where the firmware's key map shows the key as it is now. Its scan
  // takes a key as down when this scan or the last found it down: a key held shows in the
  // map after one whole scan since the keys last changed (keys_map_scan: the scan count
  // then), a key let go after two.
  std::array<std::uint8_t, 10> keys_tested{};
  std::array<std::uint8_t, 10> keys_tested_last_frame{};
  std::uint32_t keys_map_scan = 0;
  // The keys up now that a program tested before the map caught up with the last change, this
  // frame and the last: a key let go then still shows down there. Not kept with a saved
  // state, since they matter only for the two scans after a change.
  std::array<std::uint8_t, 10> keys_tested_behind{};
  std::array<std::uint8_t, 10> keys_tested_behind_last_frame{};
  // Where the firmware's jumpblock sends KM TEST KEY, read from it each frame.
  std::uint16_t key_test_entry = 0;
  bool key_test_valid = false;
  // The test answers with the states of SHIFT and CTRL (keys 21 and 23) beside its key's:
  // it reads those too. A program and BASIC come in through the jumpblock, whose far call
  // leaves its own return into RAM on the stack; the firmware's own tests (its tape routines
  // looking for ESC) call the routine straight from the lower ROM, and read for no program.
  void note_key_test() {
    const auto key = static_cast<std::uint8_t>(cpu.af >> 8);
    if (key >= 80) return;
    const auto back = static_cast<std::uint16_t>(peek(cpu.sp) | peek(static_cast<std::uint16_t>(cpu.sp + 1)) << 8);
    if (back <= 0x3FFF) return;
    const std::uint32_t scans = keyboard_scans - keys_map_scan;
    const auto shown = [&](std::size_t row, std::uint8_t bits) {
      const std::uint8_t now = scans >= 2 ? bits : scans == 1 ? static_cast<std::uint8_t>(bits & key_matrix[row]) : 0;
      keys_tested[row] = static_cast<std::uint8_t>(keys_tested[row] | now);
      const std::uint8_t up = scans >= 2 ? 0 : static_cast<std::uint8_t>(bits & ~key_matrix[row]);
      keys_tested_behind[row] = static_cast<std::uint8_t>(keys_tested_behind[row] | up);
    };
    shown(key >> 3, static_cast<std::uint8_t>(1u << (key & 7)));
    shown(2, 0xA0);
  }
  // Watched only while something is typed, since every write would pay for the watch: off,
  // a write costs what it did without one. The counts above move only while watched.
  void watch_keys(bool on) {
    keys_watched = on && key_count_address != 0;
    watched_key_count = keys_watched ? key_count_address - 2U : no_address;
    special_writes = asic_page_mapped || keys_watched;
  }
  bool keys_watched = false;
  // The address of the key buffer's used count while keys are watched, else none: one
  // compare for the watched write.
  static constexpr std::uint32_t no_address = 0x10000;
  std::uint32_t watched_key_count = no_address;
  // A write that needs more than a store in RAM: the ASIC page mapped, or the key buffer
  // watched. One flag keeps the common write to a single test.
  bool special_writes = false;
  // The writes of the CPU and of the traps pass here while watched: reading an empty key
  // buffer takes its used count (kept one up) down to 0 and back; filing a key takes it to
  // 2 or more.
  void watch_key_buffer(std::uint16_t address, std::uint8_t value) {
    if (address == watched_key_count) [[unlikely]] {
      if (value == 0) {
        ++key_buffer_polls;
        ++polls_since_filed;
      } else if (value >= 2) {
        polls_since_filed = 0;
        ++keys_filed;
      }
    }
  }
  bool frame_done = false;
  std::int32_t line_start_x = 0;
  std::array<std::uint32_t, 16> scroll_carry{};
  std::uint64_t video_steps = 0;
  // The characters of each stored line drawn since the last frame end, one bit per column:
  // the rest of the line is cleared when the frame ends rather than the whole picture.
  std::array<std::uint64_t, frame_height> drawn_cells{};
  // The time run() last wanted the video at; the steps up to it may wait for the next one
  // that changes what the processor sees.
  std::uint64_t video_due = 0;
  bool video_owed = false;

  // Tape, traps and loader acceleration.
  bool fast_load = true;
  bool tape_auto_play = true;
  bool tape_sound_on = true;
  bool play_pressed = false;
  bool tape_level = false;
  std::uint16_t read_trap = 0;
  bool read_trap_valid = false;
  std::uint16_t write_trap = 0;
  bool write_trap_valid = false;
  std::vector<media::DataBlock> recorded_blocks;
  bool tape_modified = false;
  bool tape_created = false;
  bool loop_read_valid = false;
  std::uint16_t loop_read_pc = 0;
  std::uint64_t loop_read_t = 0;
  std::uint8_t loop_read_r = 0;
  std::uint8_t loop_read_counter = 0;
  bool loop_read_level = false;

  std::uint8_t ram_config = 0;
  std::uint8_t upper_rom_select = 0;

  // Frame steps.
  void end_frame(std::uint64_t t);
  // The Plus scan line: character row times 8 plus raster.
  int scan_line() const;
  void run_dma();
  void refresh_traps();

 private:
  bool display_forced_off() const;
  void run_video(std::uint64_t t);
  std::uint32_t drawing_steps() const;
  // The steps of an HSYNC before the one that ends it.
  unsigned hsync_steps_left() const {
    unsigned width = crtc.r[3] & 0x0Fu;
    if (width == 0 && (crtc.type == 2 || crtc.type == 3)) width = 16;
    return width > crtc.hsync_count + 1u ? width - crtc.hsync_count - 1u : 0u;
  }
  // The time of the first step that may raise an interrupt, start the DMA, end the frame or
  // change anything else the processor sees without a port access; the steps before it
  // change only the picture and the CRTC's counters, and ports bring the video up first.
  std::uint64_t next_video_event() const {
    if (column >= 65) return next_video_time;
    const unsigned hcc = crtc.hcc;
    unsigned steps = std::min(static_cast<unsigned>(65 - column), (crtc.r[0] - hcc) & 0xFFu);
    steps = std::min(steps, crtc.hsync ? hsync_steps_left() : (crtc.r[2] - hcc - 1) & 0xFFu);
    return next_video_time + 4 * std::uint64_t{steps};
  }
  bool video_reads_before(std::uint64_t at, std::uint64_t t) const;
  void draw_run(std::uint32_t steps);
  void draw_character(const std::uint32_t* colours);
  void draw_cells(int first, int last, std::uint16_t ma, const std::uint32_t* colours);
  void plus_cells(std::uint32_t* out, int first, int last, const std::uint32_t* colours);
  void advance_line();
  void reset_ay(std::uint64_t t);
  bool serve_read_trap();
  bool serve_write_trap();
  // A byte stored by a trap: the ASIC page when mapped, else RAM through the write table.
  void store_byte(std::uint16_t address, std::uint8_t value);
  std::uint8_t* counter_register(std::uint8_t code);
  void write_gate_array(std::uint16_t port, std::uint8_t value);
  void write_ppi(std::uint16_t port, std::uint8_t value, std::uint64_t t);
  void serve_psg_bus(std::uint64_t t);
  std::uint8_t psg_read_value();
  std::uint8_t read_ppi(std::uint16_t port, std::uint64_t t);
};

}  // namespace plena::cores::cpc

namespace plena::chips {

// The CPU's out-of-line parts on this machine's bus are compiled once, beside the frame loop
// that runs it (run_loop.cpp), not again in every file that steps it.
using CpcZ80 = Z80<cores::cpc::CpcBus>;
PLENA_Z80_OUT_OF_LINE(extern, CpcZ80);

}  // namespace plena::chips
