/*
 * Builds the CPC from its chips and brings it to its two starting states. The constructor lays out
 * one memory block, RAM first and ROM after it, and ends in power_on(), which clears RAM, the
 * picture and the clocks. reset() restarts the chips in the middle of a frame and leaves RAM,
 * frame counters and picture alone.
 */
#include "cores/cpc/cpc_machine.hpp"

#include <algorithm>

namespace plena::cores::cpc {

namespace {

AyConfig ay_config(std::uint8_t stereo) {
  AyConfig config;
  config.type = 1;
  config.clock = cpu_clock_hz;
  config.step_cycles = 32;
  config.rate = sample_rate;
  config.frame_cycles = longest_frame;
  config.gain = 24000;
  config.stereo = stereo;
  return config;
}

// Both sides of the longest frame's samples, and the two a sampler may add.
constexpr std::size_t audio_room = 2 * (longest_frame * sample_rate / cpu_clock_hz + 2);

}  // namespace

// With one extra bank, RAM takes 0x20000 bytes and the lower ROM starts there, BASIC at 0x24000
// and the disk ROM at 0x28000. A Plus has 0x80000 bytes of cartridge there instead. ROM space
// reads 0xFF until filled.
CpcMachine::CpcMachine(const CpcConfig& config)
    : has_asic(config.has_asic),
      ram_extra_banks(config.ram_extra_banks),
      port_b_fixed(static_cast<std::uint8_t>((config.manufacturer << 1) | (config.refresh_50hz ? 0x10 : 0))),
      keyboard_layout(config.keyboard_layout),
      memory(ram_size() + (config.has_asic ? 0x80000 : 0xC000), 0xFF),
      lower_rom_offset(ram_size()),
      basic_rom_offset(ram_size() + 0x4000),
      disk_rom_offset(ram_size() + 0x8000),
      front_frame(static_cast<std::size_t>(frame_width) * frame_height, 0),
      back_frame(static_cast<std::size_t>(frame_width) * frame_height, 0),
      ay(ay_config(config.ay_stereo)),
      tape_sound(cpu_clock_hz, sample_rate, longest_frame),
      bus{this},
      cpu(bus),
      tape_supported(config.tape_supported),
      fast_load(config.tape_fast_load),
      tape_auto_play(config.tape_auto_play),
      tape_sound_on(config.tape_sound) {
  // The longest frame gives 2009 samples a side; with the two spare ones, both sides need room for
  // 4022.
  audio_samples.reserve(audio_room);
  crtc.type = config.crtc_type;
  ppi.flag = has_asic ? 1 : 0;
  ppi.control = 0x9B;
  tape.clock_hz = cpu_clock_hz;
  bus.asic_page = asic.page.data();
  if (config.has_fdc) {
    devices::Upd765Interface::Config disk;
    disk.clock_hz = cpu_clock_hz;
    disk.a_sides = 1;
    disk.a_cylinders = 40;
    disk.b_sides = config.drive_b_sides;
    disk.b_cylinders = config.drive_b_cylinders;
    disk.b_present = config.drive_b_present;
    disk.disk_system = media::DiskSystem::amsdos;
    fdc = std::make_unique<devices::Upd765Interface>(disk);
  }
  // Last, because it resets the disk controller and clears the RAM set up above.
  power_on();
}

void CpcMachine::reset_ay(std::uint64_t t) {
  ay.reset(t);
  if (has_asic) {
    // The Plus firmware's start leaves the AY's mixer with every channel off.
    ay.select(7);
    ay.write_register(0x3F, t);
    ay.select(0);
  }
}

void CpcMachine::power_on() {
  read_trap_valid = write_trap_valid = false;
  read_trap = write_trap = 0;
  // Only the RAM part is cleared; the ROM behind it must outlast a power cycle.
  std::fill_n(memory.begin(), ram_size(), std::uint8_t{0});
  ram_config = 0;
  upper_rom_select = 0;
  gate_array.power_on();
  asic.power_on();
  // Follows the clearing of ram_config, from which the bank tables are to be set.
  apply_ram_config();
  crtc.power_on();
  ppi.control = 0x9B;
  ppi.latch_a = ppi.latch_b = ppi.latch_c = 0;
  ay = AySound(ay_config(ay.stereo()));
  tape_sound.reset();
  key_matrix.fill(0);
  ay.set_port_a_input(0xFF);
  cpu.power_on();
  if (has_asic) {
    cpu.sp = 0xC000;
    cpu.im = 1;
    reset_ay(0);
  }
  if (fdc) {
    fdc->drive_a.reset();
    // The second drive exists only on some machines.
    if (fdc->drive_b) fdc->drive_b->reset();
    fdc->fdc.reset();
  }
  frame_count = 0;
  frame_start = 0;
  next_video_time = 4;
  line = 0;
  column = 0;
  hsync_blank = vsync_blank = 0;
  rows_scanned = rows_scanned_last_frame = 0;
  program_rows = program_rows_last_frame = 0;
  scan_rows = 0;
  frame_done = false;
  line_start_x = 0;
  scroll_carry.fill(0);
  drawn_cells.fill(0);
  video_due = 0;
  video_owed = false;
  tape_level = false;
  loop_read_valid = false;
  loop_read_pc = 0;
  loop_read_t = 0;
  loop_read_r = loop_read_counter = 0;
  loop_read_level = false;
  audio_samples.clear();
  std::fill(front_frame.begin(), front_frame.end(), 0u);
  std::fill(back_frame.begin(), back_frame.end(), 0u);
}

void CpcMachine::reset() {
  const std::uint64_t t = cpu.tstates;
  // The video may lag behind the CPU, so it is drawn up to now with the old chip settings before
  // they are reset.
  catch_up_video(t);
  cpu.reset();
  gate_array.power_on();
  asic.power_on();
  crtc.reset();
  ppi.control = 0x9B;
  ppi.latch_a = ppi.latch_b = ppi.latch_c = 0;
  // The AY counts time from the start of the frame: with frame_start at 1000000 and t at 1000400
  // it gets 400.
  reset_ay(frame_time(t));
  if (has_asic) {
    cpu.sp = 0xC000;
    cpu.im = 1;
  }
  ram_config = 0;
  upper_rom_select = 0;
  apply_ram_config();
  scan_keyboard(false);
  sync_tape(t);
  if (fdc) fdc->reset_at(t);
}

}  // namespace plena::cores::cpc
