#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "cores/msx/cartridge_slot.hpp"
#include "cores/msx/disk_interface.hpp"
#include "cores/msx/msx_bus.hpp"
#include "cores/msx/msx_config.hpp"
#include "cores/msx/philips_fdc.hpp"
#include "cores/msx/rp5c01.hpp"
#include "cores/msx/tc8566_fdc.hpp"
#include "cores/msx/video_chip.hpp"
#include "cores/msx/ym2413.hpp"
#include "cpu/z80.hpp"
#include "devices/ay_sound.hpp"
#include "devices/i8255.hpp"
#include "devices/level_sampler.hpp"
#include "devices/tape_player.hpp"
#include "media/msx_rom.hpp"
#include "media/tape_block.hpp"

namespace plena::cores::msx {

enum class MsxPageKind : std::uint8_t { empty = 0, ram = 1, rom = 2, cartridge = 3, mapper = 4, disk = 5 };

// What one 16 KB page of a slot shows. For cartridge pages the offset is the cartridge
// slot's index.
struct MsxPage {
  MsxPageKind kind = MsxPageKind::empty;
  std::uint64_t offset = 0;
  bool disk_rom_visible = false;
  bool main_bios = false;
};

using SlotTable = std::array<std::array<std::array<MsxPage, 4>, 4>, 4>;  // [slot][subslot][page]

// One BIOS cassette routine: the target of its jump-table entry.
struct TapeHook {
  std::uint16_t address = 0;
  bool valid = false;
};

// What the media operations see of a drive.
struct MsxDriveView {
  bool loaded = false;
  bool written = false;
  bool protect_switch = false;
  bool protected_image = false;
  bool motor = false;
  std::uint32_t sides = 0;
  std::uint64_t cylinder = 0;
  std::uint64_t cylinders = 0;
};

// The emulated MSX: the Z80 on its bus, slots and memory, ports, video chip, PSG and the
// one-channel sound level, all timed by the CPU's T-state count.
class MsxMachine {
 public:
  static constexpr std::uint32_t cpu_clock = 3579545;
  static constexpr std::uint32_t sample_rate = 44100;
  static constexpr std::uint64_t frame_bound = 142728;  // two 313-line frames
  static constexpr std::size_t audio_room = 1760;
  // About 2,500 years of emulated time; a loaded count above it is taken down to it.
  static constexpr std::uint64_t max_tstates = std::uint64_t{1} << 58;

  explicit MsxMachine(const MsxConfig& config);
  MsxMachine(const MsxMachine&) = delete;
  MsxMachine& operator=(const MsxMachine&) = delete;

  void power_on();
  void reset();
  void step();
  void run_frame();
  void run_ticks(std::uint64_t ticks);
  void end_frame(std::uint64_t end);
  void update_sound_level(std::uint64_t t);
  // Brings a cartridge's SCC up to t, feeding its level changes into the sound level.
  void run_scc(CartridgeSlot& slot, std::uint64_t t);
  void run_sccs(std::uint64_t t);
  // Brings the FM chip up to t / 4, feeding each changed sample into the sound level.
  void run_fm(std::uint64_t t);
  // Both of the above. Every other source of the sound level calls it before setting the
  // level at t: the level sampler takes times in order, and a chip's changes before t
  // would otherwise be lost behind it, and its stale share set at t.
  void run_sound_chips(std::uint64_t t);
  // Makes every loaded value safe and ties the chips' time bases to the CPU's count.
  void after_load();

  // Memory (slots, subslots and mapper).
  inline std::uint8_t read_memory(std::uint16_t address, std::uint64_t t);
  inline void write_memory(std::uint16_t address, std::uint8_t value, std::uint64_t t);
  std::uint8_t peek(std::uint16_t address) const;
  void poke(std::uint16_t address, std::uint8_t value);
  void update_slot_map();
  // The direct reads of the pages that show a cartridge, after its banks may have changed.
  void update_cartridge_pages();
  bool load_rom(std::size_t region, std::span<const std::uint8_t> image);
  bool load_kanji(std::span<const std::uint8_t> image);

  // Ports.
  std::uint8_t read_port(std::uint8_t port, std::uint64_t t);
  void write_port(std::uint8_t port, std::uint8_t value, std::uint64_t t);

  // Media glue.
  std::expected<void, std::string> load_cartridge(std::size_t slot, std::vector<std::uint8_t> image,
                                                  const media::MsxRomIdentity& identity);
  bool insert_disk(std::uint64_t drive, media::DiskImage image);
  void eject_disk(std::uint64_t drive);
  void clear_disk_written(std::uint64_t drive);
  void set_disk_protect(std::uint64_t drive, bool on);

  MsxDriveView drive_view(std::uint64_t drive) const;
  const media::DiskImage* disk_image(std::uint64_t drive) const;
  // The disk without the cells of a write still under way.
  std::optional<media::DiskImage> settled_disk(std::uint64_t drive) const;

  // The cassette: the motor and the input level follow the tape player.
  void sync_tape(std::uint64_t t);
  // The motor relay is port C bit 4, low while the upper half of port C is an output.
  bool motor_on() const noexcept { return (ppi.control & 0x08) == 0 && (ppi.latch_c & 0x10) == 0; }
  void insert_tape(media::Tape blocks);
  void eject_tape();
  void rewind_tape();
  void seek_tape(std::uint64_t block);
  void press_play(bool on);
  // The BIOS cassette routines answered in place of the ROM; true when one ran.
  bool save_hooks();
  bool load_hooks();
  void find_tape_hooks(std::span<const std::uint8_t> bios);

  std::uint64_t frame_tstate() const noexcept { return cpu.tstates - frame_start; }
  std::span<const std::int16_t> audio() const noexcept { return frame_audio; }

  // Definition copy.
  std::uint8_t vdp_kind;
  std::uint8_t vdp_ports;
  std::uint8_t ppi_ports;
  std::uint8_t jis_keyboard;
  std::vector<MsxMemoryRegion> regions;
  std::array<CartridgeSlotAddress, 2> cartridge_addresses;
  std::uint64_t drives;
  DiskInterfaceKind disk_interface;
  std::uint8_t has_ym2413;
  std::uint8_t has_reset_status;
  std::uint8_t has_rp5c01;
  std::uint8_t has_kanji;

  // Memory.
  std::array<std::uint8_t, 4> expanded{};
  SlotTable slot_table{};
  std::vector<std::uint64_t> region_offsets;
  std::vector<std::uint8_t> memory;
  std::uint64_t ram_bytes = 0;
  std::array<MsxPage, 4> current{};
  std::array<std::uint8_t, 4> subslots{};
  std::array<std::uint8_t, 4> mapper{};
  std::uint64_t mapper_segments = 0;
  std::uint8_t mapper_mask = 0;
  std::vector<std::uint8_t> kanji_rom;

  std::array<CartridgeSlot, 2> cartridges;
  const KeyboardLayout* keyboard;
  std::array<std::uint8_t, 16> rows{};
  std::vector<std::int16_t> frame_audio;
  VideoChip vdp;
  // Null until the machine's disk interface is installed.
  std::unique_ptr<MsxDiskInterface> disk;
  // The interface of the model's kind, or null (also while a stand-in is installed).
  PhilipsFdc* philips_fdc() noexcept { return dynamic_cast<PhilipsFdc*>(disk.get()); }
  Tc8566Fdc* tc8566_fdc() noexcept { return dynamic_cast<Tc8566Fdc*>(disk.get()); }
  // Built always; their ports answer only with `has_rp5c01` and `has_ym2413`.
  Rp5c01 rtc;
  Ym2413 fm;
  I8255 ppi;
  AySound psg;
  LevelSampler level_sampler;
  TapePlayer tape;
  MsxBus bus;
  chips::Z80<MsxBus> cpu;
  std::array<std::uint8_t, 2> joystick_lines{};
  bool tape_auto_play = true;
  bool tape_sound = true;
  bool tape_fast_load = true;
  std::array<TapeHook, 6> tape_hooks{};
  bool any_tape_hook = false;
  // The main ROM opens with an MSX BIOS's jump table (CHGET's entry a jump), so its keyboard
  // variables are the known ones.
  bool bios_known = false;
  // The lowest hook address and how far the highest lies above it: the per-instruction
  // test is one subtraction and one compare.
  std::uint16_t hook_first = 0;
  std::uint16_t hook_span = 0;
  std::vector<media::DataBlock> recorded_blocks;
  std::vector<std::uint8_t> record_buffer;
  bool recording = false;
  bool long_header = false;
  bool tape_written = false;
  bool tape_requested = false;
  std::uint64_t tape_cursor = 0;
  std::uint64_t trap_block = 0;
  std::uint64_t trap_byte = 0;
  bool trap_valid = false;
  std::uint64_t hook_bytes = 0;
  std::int16_t scc_level = 0;
  std::int16_t fm_level = 0;

  // Counters and registers.
  std::uint64_t frame = 0;
  std::uint64_t frame_start = 0;
  std::uint16_t rows_read = 0;
  std::uint16_t rows_read_last = 0;
  // The rows a program read itself, outside the BIOS interrupt's scan (SNSMAT, a game's own
  // routine, code on the interrupt hook): during this frame and during the last one.
  std::uint16_t program_rows_read = 0;
  std::uint16_t program_rows_read_last = 0;
  // The maskable interrupt last taken: where its return address went on the stack and what
  // it is. Not saved: until the next interrupt after a load, the BIOS's reads of the rows
  // are nobody's.
  bool interrupt_seen = false;
  std::uint16_t interrupt_sp = 0;
  std::uint16_t interrupt_return = 0;
  bool play_pressed = false;
  bool tape_level = false;
  bool click = false;
  std::uint32_t prompts = 0;
  std::uint8_t psg_latch = 0;
  std::uint8_t rtc_latch = 0;
  std::uint32_t kanji_address = 0;
  std::uint8_t kanji_level = 0;
  std::uint8_t reset_status = 0xFF;

 private:
  // Performs at once the halt cycles that would come before `until` and before the video
  // chip's next event while nothing can wake the CPU and the byte they read has no effect;
  // false when there were none.
  bool skip_halt(std::uint64_t until);
  void build_slot_table(const MsxConfig& config);
  void reset_registers();
  void reset_ppi();
  std::uint64_t mapper_offset(const MsxPage& page, std::uint16_t address) const;
  // Accesses the direct page pointers leave: other page kinds, 0x0000 and 0xFFFF.
  std::uint8_t read_memory_slow(std::uint16_t address, std::uint64_t t);
  void write_memory_slow(std::uint16_t address, std::uint8_t value, std::uint64_t t);
  // Reads of every page kind but the disk interface's.
  std::uint8_t read_plain(const MsxPage& page, std::uint16_t address) const;
  std::uint8_t read_disk_page(const MsxPage& page, std::uint16_t offset, std::uint64_t t);
  std::uint8_t read_psg(std::uint64_t t);
  std::uint8_t read_keyboard();
  // The read of the rows under way is the BIOS interrupt's scan (or cannot be told yet).
  bool bios_scan_reading() const;
  void write_ppi(std::uint8_t port, std::uint8_t value, std::uint64_t t);
  void write_kanji(std::uint8_t port, std::uint8_t value);
  std::uint8_t read_kanji(std::uint8_t port);
  bool at_hook(std::size_t index) const noexcept;
  // Leaves a routine as its RET would: success sets only Z, failure only carry.
  void return_from_hook(std::optional<bool> success);
  void close_block();
  bool frame_changed_since(std::uint64_t frames) const noexcept { return vdp.frames() != frames; }

  // The bytes each page of the address space shows when they are plain memory (RAM, ROM,
  // a mapper segment or cartridge banks that follow each other), else null; update_slot_map
  // keeps them in step with `current` and the mapper registers, update_cartridge_pages with
  // the cartridges' banks. Writes to cartridge pages always go the slow way.
  std::array<const std::uint8_t*, 4> read_direct_{};
  std::array<std::uint8_t*, 4> write_direct_{};
};

inline std::uint8_t MsxMachine::read_memory(std::uint16_t address, std::uint64_t t) {
  const std::uint8_t* direct = read_direct_[address >> 14];
  if (direct != nullptr && address != 0xFFFF) [[likely]] {
    return direct[address & 0x3FFF];
  }
  return read_memory_slow(address, t);
}

inline void MsxMachine::write_memory(std::uint16_t address, std::uint8_t value, std::uint64_t t) {
  std::uint8_t* direct = write_direct_[address >> 14];
  if (direct != nullptr && address != 0xFFFF && address != 0x0000) [[likely]] {
    direct[address & 0x3FFF] = value;
    return;
  }
  write_memory_slow(address, value, t);
}

// The bus hands every access to the machine one T-state into its cycle; every M1 cycle
// has one wait state.
inline MsxBus::Read MsxBus::fetch_opcode(std::uint16_t address, std::uint16_t, std::uint64_t t) {
  if (address == hook_address) [[unlikely]] {
    ++machine->prompts;
  }
  return {machine->read_memory(address, t + 1), 1};
}
inline MsxBus::Read MsxBus::read_memory(std::uint16_t address, std::uint64_t t) {
  return {machine->read_memory(address, t + 1), 0};
}
inline std::uint32_t MsxBus::write_memory(std::uint16_t address, std::uint8_t value, std::uint64_t t) {
  machine->write_memory(address, value, t + 1);
  return 0;
}
inline MsxBus::Read MsxBus::read_port(std::uint16_t port, std::uint64_t t) {
  return {machine->read_port(static_cast<std::uint8_t>(port), t + 1), 0};
}
inline std::uint32_t MsxBus::write_port(std::uint16_t port, std::uint8_t value, std::uint64_t t) {
  machine->write_port(static_cast<std::uint8_t>(port), value, t + 1);
  return 0;
}
// The bus floats high during the acknowledge: the interrupt routine that runs pushes pc,
// which tells later reads of the keyboard rows whether they are still inside it.
inline MsxBus::Read MsxBus::acknowledge_interrupt(std::uint16_t, std::uint64_t) {
  machine->interrupt_seen = true;
  machine->interrupt_sp = static_cast<std::uint16_t>(machine->cpu.sp - 2);
  machine->interrupt_return = machine->cpu.pc;
  return {0xFF, 0};
}
// The acknowledge and the halt cycle read the byte at pc and drop it.
inline std::uint32_t MsxBus::acknowledge_nmi(std::uint16_t pc, std::uint16_t, std::uint64_t t) {
  if (pc == hook_address) {
    ++machine->prompts;
  }
  machine->read_memory(pc, t + 1);
  return 1;
}
inline std::uint32_t MsxBus::halt_cycle(std::uint16_t pc, std::uint16_t, std::uint64_t t) {
  if (pc == hook_address) {
    ++machine->prompts;
  }
  machine->read_memory(pc, t + 1);
  return 1;
}

}  // namespace plena::cores::msx

namespace plena::chips {

// The CPU's out-of-line parts on this machine's bus are compiled once, beside the frame loop
// that runs it (msx_machine.cpp), not again in every file that steps it.
using MsxZ80 = Z80<cores::msx::MsxBus>;
PLENA_Z80_OUT_OF_LINE(extern, MsxZ80);

}  // namespace plena::chips
