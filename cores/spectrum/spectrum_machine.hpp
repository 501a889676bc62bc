#pragma once
#include <array>
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cores/spectrum/beta128.hpp"
#include "cores/spectrum/spectrum_bus.hpp"
#include "cores/spectrum/spectrum_config.hpp"
#include "cores/spectrum/ula.hpp"
#include "cores/spectrum/uspeech.hpp"
#include "cpu/z80.hpp"
#include "defs/keyboard_layout.hpp"
#include "devices/ay_sound.hpp"
#include "devices/tape_player.hpp"
#include "devices/upd765_interface.hpp"
#include "media/spectrum_snapshot.hpp"

namespace plena::cores::spectrum {

enum class LightGunKind : std::uint8_t {
  gunstick = 0,
  gunstick_sinclair1 = 1,
  gunstick_sinclair2 = 2,
  magnum = 3,
  magnum_aux = 4,
  defender = 5
};

// The gun a joystick table's device id names; any other id is no gun.
std::optional<LightGunKind> light_gun_kind_of(std::string_view id);

// A light gun on one joystick port: where it aims (image pixels) and its trigger.
struct LightGun {
  LightGunKind kind = LightGunKind::gunstick;
  std::uint16_t port_mask = 0;
  std::uint16_t port_value = 0;
  std::int32_t x = -1;
  std::int32_t y = -1;
  bool trigger = false;
};

// A joystick read on a port: a read whose address satisfies (port AND mask) = value sees bits.
struct PortInput {
  std::uint16_t mask = 0;
  std::uint16_t value = 0;
  std::uint8_t bits = 0;
};

// A block the save trap wrote.
struct RecordedBlock {
  media::DataBlock block;
};

// The emulated Spectrum: memory and paging, the bus devices and the frame step.
class SpectrumMachine {
 public:
  explicit SpectrumMachine(const SpectrumConfig& config);
  SpectrumMachine(const SpectrumMachine&) = delete;
  SpectrumMachine& operator=(const SpectrumMachine&) = delete;

  void power_on();
  void reset();
  void apply_paging();
  void watch_pc_pages();
  void after_load();
  std::optional<std::uint32_t> paged_basic_rom() const;
  // Fits the uSpeech with its two ROMs, replacing any earlier one.
  void attach_uspeech(std::span<const std::uint8_t> interface_rom, std::span<const std::uint8_t> speech_rom);

  // Bus operations.
  std::uint32_t write_memory(std::uint16_t address, std::uint8_t value, std::uint64_t t);
  chips::Z80BusRead read_port(std::uint16_t port, std::uint64_t t);
  std::uint32_t write_port(std::uint16_t port, std::uint8_t value, std::uint64_t t);
  std::uint32_t contention_delay(unsigned page, std::uint64_t t) const {
    return page_contended[page] ? bus.delay_at(t) : 0;
  }

  // Frame step.
  void step(std::uint64_t limit);
  void advance_tape(std::uint64_t time);
  void detect_loader(std::uint64_t t);
  void accelerate_edge(std::uint64_t t);
  void end_frame();
  // The ROM traps, taken before the instruction at 0x04D0 or 0x056B.
  void save_trap();
  // The ROM's BREAK test after a trapped save, reached before `end`: true when it waits on,
  // the time up to `end` spent.
  bool save_break_waits(std::uint64_t end);
  void load_trap();
  void load_end_trap();
  // The boot sector a +3 drive read last starts to run.
  void boot_entered();
  // The CPU is in the ROM's LD-BYTES, waiting for the tape's signal.
  bool in_rom_loader() const;
  // Puts a list of blocks into the deck, stopped at its start.
  void load_tape_blocks(media::Tape blocks);
  void eject_tape();
  void play_tape();
  void stop_tape();
  void rewind_tape();
  // Moves the deck to a block, rewound and stopped; false past the end.
  bool seek_tape(std::uint64_t block);
  // Disk drives 0 (A) and 1 (B) of the Beta 128 or of the +3 controller. A drive the
  // machine lacks takes nothing and ignores the rest.
  devices::FloppyDrive* select_drive(unsigned drive);
  // The drive without catching anything up, for looking at it.
  const devices::FloppyDrive* drive_at(unsigned drive) const;
  bool insert_drive_disk(unsigned drive, media::DiskImage image);
  void eject_drive_disk(unsigned drive);
  void set_disk_side(unsigned drive, bool side_b);
  // Checks a snapshot against this machine, then puts it in; a refusal text changes nothing.
  std::expected<void, std::string> apply_snapshot(const media::SpectrumSnapshot& snapshot);
  // The checks alone: whether this machine runs the snapshot's model.
  std::expected<void, std::string> check_snapshot(const media::SpectrumSnapshot& snapshot) const;
  std::uint64_t now() const { return frame_start + cpu.tstates; }

  // The byte at an address as the CPU sees it now, without any side effect.
  std::uint8_t peek(std::uint16_t address) const { return bus.page[address >> 14][address & 0x3FFF]; }
  // The keyboard read under way is a program's own (INKEY$, a game), not one of the ROM's.
  bool program_reads_keys() const;
  // While typed keys wait, a program reading LAST_K counts as reading the keyboard: the
  // steps that may make such a read run on the watching bus, the others on the plain one.
  void watch_last_key(bool on) {
    if (last_key_watched == on) return;
    last_key_watched = on;
    watch_pc_pages();
  }
  // The ROM's tape loader reads the port now.
  bool rom_tape_loader_reads() const;
  void note_last_key_read();
  // A program in RAM tests FLAGS with the ROM's frame interrupt on (IM 1): it waits for the
  // keys the interrupt takes.
  void note_key_flag_read();
  std::span<std::uint8_t> rom_bank(std::uint32_t bank) { return page_span(1 + bank); }
  std::span<std::uint8_t> cartridge_page() { return page_span(rom_banks + 1); }
  std::span<std::uint8_t> trdos_page() { return page_span(rom_banks + 2); }
  std::span<std::uint8_t> ram() { return {memory.data() + ram_offset, static_cast<std::size_t>(ram_banks) * 0x4000}; }
  std::span<std::uint8_t> ram_bank(std::uint32_t bank) {
    return {memory.data() + ram_offset + static_cast<std::uint64_t>(bank) * 0x4000, 0x4000};
  }
  std::span<const std::uint8_t> screen() const { return {memory.data() + screen_offset, 6912}; }
  std::span<const std::int16_t> samples() const;
  std::uint32_t frame_length() const { return ula.frame_length; }

  std::uint32_t rom_banks;
  std::uint32_t ram_banks;
  PagingScheme paging_scheme;
  std::array<bool, 16> bank_contended;
  std::uint32_t tape_rom;
  bool pentagon;
  std::uint32_t trdos_rom_bank;
  bool trdos_in_system_rom;
  const KeyboardLayout* keyboard;
  std::array<std::uint8_t, 16> rows{};
  std::vector<std::uint8_t> memory;
  std::uint64_t ram_offset = 0;
  std::array<std::uint64_t, 4> page_offset{};
  std::array<bool, 4> page_writable{};
  std::array<bool, 4> page_contended{};
  std::uint64_t screen_offset = 0;
  std::uint8_t paging = 0;
  std::uint8_t paging2 = 0;
  bool cartridge = false;
  // The ROM with the tape routines is the one the paging selects and no cartridge covers
  // it: only then do the ROM traps act and TR-DOS page in and out. The frame step looks
  // before every instruction, so apply_paging marks, by the high byte of the PC, the pages
  // of code where one of them may act: one byte read is all an instruction elsewhere pays.
  static constexpr std::uint16_t save_routine = 0x04D0;
  static constexpr std::uint16_t load_routine = 0x056B;
  static constexpr std::uint16_t load_end_routine = 0x053F;
  // SA/LD-RET's BREAK test (LD A,0x7F; IN A,(0xFE)): SPACE down there ends a save with a BREAK.
  static constexpr std::uint16_t save_break_test = 0x054A;
  static constexpr std::uint8_t watch_rom_trap = 1;      // the tape routines, TR-DOS out
  static constexpr std::uint8_t watch_trdos_switch = 2;  // TR-DOS pages in (0x3Dxx) or out (0x4000 up)
  // The +3 runs a disk's boot sector from 0xFE10, 16 bytes into where it read it, with RAM in
  // all four slots: the page is watched in that paging once a drive has read a boot sector.
  static constexpr std::uint16_t boot_entry = 0xFE10;
  static constexpr std::uint8_t watch_boot_entry = 4;
  // While LAST_K is watched: the pages where a read of it may count as a program's
  // (note_last_key_read), code in RAM and BASIC's PEEK; instructions elsewhere read it only
  // for the ROM, and step on the plain bus. The page before RAM holds the ROM's last
  // instructions, whose operands may lie at 0x4000.
  static constexpr std::uint8_t watch_key_reads = 8;
  // BASIC's PEEK reads with its LD A,(BC) here.
  static constexpr std::uint16_t basic_peek_read = 0x34AF;
  std::array<std::uint8_t, 256> pc_watch{};
  std::array<PortInput, 4> port_inputs{};
  std::uint64_t port_input_count = 0;
  std::uint8_t mouse_x = 0;
  std::uint8_t mouse_y = 0;
  std::uint8_t mouse_buttons = 0xFF;
  bool mouse_present = false;
  // One per port that holds a gun, in port order; no two share a connection (the options
  // and the definition rules refuse it), so each is read on its own.
  std::array<LightGun, 4> guns{};
  std::uint64_t gun_count = 0;
  Ula ula;
  bool has_ay = false;
  std::optional<AySound> ay;
  std::vector<std::int16_t> mixed_samples;
  std::vector<std::int16_t> speech_mix;
  bool has_uspeech = false;
  std::unique_ptr<Uspeech> uspeech;
  bool has_mikroplus = false;
  std::uint64_t mikroplus_bits = 0;
  bool mikroplus_active = false;
  std::uint64_t audio_frame_cycles;
  std::uint32_t cpu_clock_hz;
  std::uint32_t sample_rate;
  SpectrumWatchingBus bus;
  // As a chips::Z80<SpectrumBus>, the same CPU without the watch.
  chips::Z80<SpectrumWatchingBus, chips::Z80<SpectrumBus>> cpu;
  bool last_key_watched = false;
  TapePlayer tape;
  std::vector<RecordedBlock> recorded_blocks;
  bool tape_written = false;
  bool tape_created = false;
  std::unique_ptr<devices::Upd765Interface> fdc;
  std::optional<Beta128> beta;
  bool fast_load = true;
  bool auto_play = true;
  std::uint64_t loader_last_read = 0;
  std::uint8_t loader_last_b = 0;
  std::uint32_t loader_reads = 0;
  std::uint8_t accel_loop = 0;
  std::uint8_t accel_level_bit = 0;
  std::uint16_t accel_pc = 0;
  bool accel_armed = false;
  std::uint64_t accel_edges = 0;
  std::uint8_t fixup_loop = 0;
  bool fixup_long = false;
  std::uint8_t fixup_level = 0;
  bool fixup_pending = false;
  // The trapped save takes no time, but a person's press that started it (a key at "Start
  // tape, then press any key.") would still be down at the ROM's BREAK test, where on a real
  // tape it was let go during the block, while the ROM read no keys. Until this time
  // (absolute), when the block would have ended, the test waits while any key is down: SPACE
  // held past it breaks, another key repeats after it as the ROM's scan finds it again. 0
  // when no trapped save awaits its test.
  std::uint64_t save_break_due = 0;
  std::uint64_t frame = 0;
  std::uint64_t frame_start = 0;

 private:
  // Steps until `end` on the watching bus or the plain one, and returns early where the
  // PC reaches a page for the other (watch_key_reads).
  template <bool Watched>
  void step_until(std::uint64_t end);
  std::span<std::uint8_t> page_span(std::uint64_t position) { return {memory.data() + position * 0x4000, 0x4000}; }
  void map(unsigned slot, std::uint64_t offset, bool writable, bool contended);
  void map_ram(unsigned slot, std::uint32_t bank);
  void map_rom(unsigned slot, std::uint32_t bank);
  void start_tape();
  void clear_acceleration();
  void clear_loader_state();
  void apply_fixup();
  std::uint8_t read_ula_port(std::uint16_t port, std::uint64_t t);
  // The keys down in the half rows a port read with this high byte selects.
  std::uint8_t keys_down(std::uint8_t high) const;
  bool gun_light(const LightGun& gun, std::uint64_t t, int mode);

  std::vector<std::uint8_t> delay_table_;
  // How the sound chip is built; power on builds it afresh.
  plena::AyConfig ay_setup_{};
  std::uint8_t ay_port_a_ = 0xFF;
};

inline std::uint32_t SpectrumBus::write_memory(std::uint16_t address, std::uint8_t value, std::uint64_t t) {
  return machine->write_memory(address, value, t);
}
inline void SpectrumWatchingBus::note_last_key_read() { machine->note_last_key_read(); }
inline void SpectrumWatchingBus::note_key_flag_read() { machine->note_key_flag_read(); }
inline SpectrumBus::Read SpectrumBus::read_port(std::uint16_t port, std::uint64_t t) {
  return machine->read_port(port, t);
}
inline std::uint32_t SpectrumBus::write_port(std::uint16_t port, std::uint8_t value, std::uint64_t t) {
  return machine->write_port(port, value, t);
}

// The memory write is on every store the CPU makes, so it stays inline.
inline std::uint32_t SpectrumMachine::write_memory(std::uint16_t address, std::uint8_t value, std::uint64_t t) {
  const unsigned slot = address >> 14;
  const std::uint32_t wait = contention_delay(slot, t);
  if (address < 0x4000 && uspeech && !page_writable[0]) [[unlikely]] {
    uspeech->write_memory(address, value, t + wait);
  }
  if (!page_writable[slot]) {
    return wait;
  }
  const std::uint64_t offset = page_offset[slot] + (address & 0x3FFF);
  if (offset - screen_offset < 6912) {
    ula.catch_up(t + wait + 3);
  }
  memory[offset] = value;
  return wait;
}

}  // namespace plena::cores::spectrum

namespace plena::chips {

// The CPU's out-of-line parts on this machine's buses are compiled once, beside the frame loop
// that runs it (frame_step.cpp), not again in every file that steps it.
using SpectrumZ80 = Z80<cores::spectrum::SpectrumBus>;
using SpectrumWatchingZ80 = Z80<cores::spectrum::SpectrumWatchingBus, SpectrumZ80>;
PLENA_Z80_OUT_OF_LINE(extern, SpectrumZ80);
PLENA_Z80_OUT_OF_LINE(extern, SpectrumWatchingZ80);

}  // namespace plena::chips
