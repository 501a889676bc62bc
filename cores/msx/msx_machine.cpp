#include "cores/msx/msx_machine.hpp"

#include <algorithm>

#include "cores/msx/msx_messages.hpp"

namespace plena::cores::msx {

namespace {

constexpr std::uint32_t master_per_cpu = 6;

AyConfig psg_config() {
  AyConfig config;
  config.type = 0;
  config.clock = MsxMachine::cpu_clock;
  config.step_cycles = 16;
  config.rate = MsxMachine::sample_rate;
  config.frame_cycles = MsxMachine::frame_bound;
  config.gain = 20000;
  config.stereo = 0;
  return config;
}

}  // namespace

MsxMachine::MsxMachine(const MsxConfig& config)
    : vdp_kind(config.vdp_kind),
      vdp_ports(config.vdp_ports),
      ppi_ports(config.ppi_ports),
      jis_keyboard(config.jis_keyboard),
      regions(config.regions),
      cartridge_addresses(config.cartridge_slots),
      drives(config.drives),
      disk_interface(config.disk_interface),
      has_ym2413(config.has_ym2413),
      has_reset_status(config.has_reset_status),
      has_rp5c01(config.has_rp5c01),
      has_kanji(config.has_kanji),
      keyboard(config.keyboard),
      vdp(config),
      psg(psg_config()),
      level_sampler(cpu_clock, sample_rate, frame_bound),
      bus{this},
      cpu(bus) {
  reset_ppi();
  tape.clock_hz = cpu_clock;
  build_slot_table(config);
  if (drives != 0) {
    if (disk_interface == DiskInterfaceKind::tc8566af) {
      disk = std::make_unique<Tc8566Fdc>(drives, cpu_clock);
    } else {
      disk = std::make_unique<PhilipsFdc>(drives, cpu_clock);
    }
  }
  frame_audio.reserve(audio_room);
  power_on();
}

void MsxMachine::reset_ppi() {
  ppi.flag = 0;
  ppi.control = 0x9B;
  ppi.latch_a = ppi.latch_b = ppi.latch_c = 0;
}

void MsxMachine::reset_registers() {
  mapper.fill(0);
  rtc_latch = 0;
  kanji_address = 0;
  kanji_level = 0;
  reset_status = 0xFF;
}

void MsxMachine::power_on() {
  std::fill_n(memory.begin(), ram_bytes, 0);
  vdp.power_on();
  reset_registers();
  if (disk != nullptr) {
    disk->power_on();
  }
  fm.reset(0);
  fm_level = 0;
  rtc.power_on();
  reset_ppi();
  psg = AySound(psg_config());
  level_sampler.reset();
  rows.fill(0);
  subslots.fill(0);
  for (CartridgeSlot& cartridge : cartridges) {
    cartridge.reset();
  }
  update_slot_map();
  cpu.power_on();
  rows_read = 0;
  rows_read_last = 0;
  program_rows_read = 0;
  program_rows_read_last = 0;
  interrupt_seen = false;
  scc_level = 0;
  prompts = 0;
  psg_latch = 0;
  tape.playing = false;
  tape.level = false;
  tape.paused = false;
  trap_valid = false;
  hook_bytes = 0;
  frame = 0;
  frame_start = 0;
  tape_level = false;
  click = false;
  frame_audio.clear();
}

void MsxMachine::reset() {
  const std::uint64_t t = cpu.tstates;
  vdp.run_to(t * master_per_cpu);
  run_sccs(t);
  if (has_ym2413 != 0) {
    run_fm(t);
  }
  cpu.reset();
  vdp.reset();
  reset_registers();
  if (disk != nullptr) {
    disk->reset_at(t);
  }
  fm.reset(t / Ym2413::cpu_cycles_per_step);
  fm_level = 0;
  rtc.reset_at(t);
  reset_ppi();
  // The sound made so far in the frame stays; only the chip's registers start again.
  psg.reset(t - frame_start);
  psg.select(0);
  subslots.fill(0);
  for (CartridgeSlot& cartridge : cartridges) {
    cartridge.reset();
  }
  scc_level = 0;
  prompts = 0;
  psg_latch = 0;
  click = false;
  trap_valid = false;
  interrupt_seen = false;
  update_slot_map();
  update_sound_level(t);
  sync_tape(t);
}

void MsxMachine::step() {
  vdp.run_to(cpu.tstates * master_per_cpu);
  if (any_tape_hook && static_cast<std::uint16_t>(cpu.pc - hook_first) <= hook_span && cpu.prefix == 0 &&
      current[0].main_bios && (save_hooks() || load_hooks())) [[unlikely]] {
    return;
  }
  cpu.int_line = vdp.interrupt();
  cpu.step();
}

bool MsxMachine::skip_halt(std::uint64_t until) {
  if (!cpu.halted || cpu.prefix != 0 || cpu.nmi_pending || cpu.trace_hook != nullptr) {
    return false;
  }
  const bool interrupt = vdp.interrupt();
  if (interrupt && cpu.iff1) {
    return false;
  }
  if (any_tape_hook && static_cast<std::uint16_t>(cpu.pc - hook_first) <= hook_span) {
    return false;
  }
  const MsxPage& page = current[cpu.pc >> 14];
  if (page.kind == MsxPageKind::disk ||
      (page.kind == MsxPageKind::cartridge && cartridges[page.offset].scc_window(cpu.pc))) {
    return false;
  }
  // A step starting at t performs the chip's events when t × 6 reaches its next one.
  const std::uint64_t event = (vdp.next_event() + master_per_cpu - 1) / master_per_cpu;
  const std::uint64_t limit = std::min(until, event);
  const std::uint64_t t = cpu.tstates;
  if (limit <= t) {
    return false;
  }
  constexpr std::uint64_t cycle = 5;  // four T-states and the M1 wait
  const std::uint64_t count = (limit - t + cycle - 1) / cycle;
  cpu.int_line = interrupt;
  cpu.after_ei = cpu.after_ld_a_ir = false;
  cpu.r = static_cast<std::uint8_t>((cpu.r & 0x80) | ((cpu.r + count) & 0x7F));
  cpu.tstates = t + count * cycle;
  if (cpu.pc == MsxBus::hook_address) {
    prompts += static_cast<std::uint32_t>(count);
  }
  return true;
}

void MsxMachine::run_frame() {
  const std::uint64_t frames = vdp.frames();
  do {
    if (!(cpu.halted && skip_halt(UINT64_MAX))) {
      step();
    }
    vdp.run_to(cpu.tstates * master_per_cpu);
  } while (!frame_changed_since(frames));
  end_frame(vdp.frame_start() / master_per_cpu);
}

void MsxMachine::run_ticks(std::uint64_t ticks) {
  const std::uint64_t until = cpu.tstates + ticks;
  while (cpu.tstates < until) {
    const std::uint64_t frames = vdp.frames();
    if (!(cpu.halted && skip_halt(until))) {
      step();
    }
    vdp.run_to(cpu.tstates * master_per_cpu);
    if (frame_changed_since(frames)) {
      end_frame(vdp.frame_start() / master_per_cpu);
    }
  }
}

void MsxMachine::run_scc(CartridgeSlot& slot, std::uint64_t t) {
  slot.scc.catch_up(t, [this](std::uint64_t when, std::int32_t level) {
    scc_level = static_cast<std::int16_t>(level * 20);
    update_sound_level(when);
  });
}

void MsxMachine::run_sccs(std::uint64_t t) {
  for (CartridgeSlot& slot : cartridges) {
    if (slot.kind == MapperKind::konami_scc && slot.has_image()) {
      run_scc(slot, t);
    }
  }
}

// An idle chip sums to 36 per sample: that much is taken off, so silence adds nothing.
void MsxMachine::run_fm(std::uint64_t t) {
  const std::uint64_t target = t / Ym2413::cpu_cycles_per_step;
  while (fm.steps < target) {
    fm.generate();
    ++fm.steps;
    if (fm.cycles != 0) {
      continue;
    }
    const std::int32_t finished = fm.sample;
    fm.sample = 0;
    if (finished != fm.last_output) {
      fm.last_output = finished;
      fm_level = static_cast<std::int16_t>(std::clamp(5 * (finished - Ym2413::silent_sample), -32768, 32767));
      update_sound_level(fm.steps * Ym2413::cpu_cycles_per_step);
    }
  }
}

void MsxMachine::run_sound_chips(std::uint64_t t) {
  run_sccs(t);
  if (has_ym2413 != 0) {
    run_fm(t);
  }
}

void MsxMachine::end_frame(std::uint64_t end) {
  run_sound_chips(end);
  sync_tape(end);
  const std::uint64_t length = end - frame_start;
  psg.end_frame(length);
  level_sampler.end_frame(length);
  frame_audio.clear();
  psg.mix_into(level_sampler.finished(), frame_audio);
  frame_start = end;
  rows_read_last = rows_read;
  rows_read = 0;
  program_rows_read_last = program_rows_read;
  program_rows_read = 0;
  ++frame;
}

void MsxMachine::update_sound_level(std::uint64_t t) {
  std::int32_t level = -15360;
  if (tape_sound && tape.playing && tape_level) {
    level += 3000;
  }
  if (click) {
    level += 6000;
  }
  level += scc_level;
  level += 60 * (cartridges[0].dac + cartridges[1].dac);
  level += fm_level;
  level = std::clamp(level, -32768, 32767);
  level_sampler.set_level(t > frame_start ? t - frame_start : 0, static_cast<std::int16_t>(level));
}

void MsxMachine::after_load() {
  // Past this count the video chips' master cycles (six per T-state) would wrap around.
  cpu.tstates = std::min(cpu.tstates, max_tstates);
  const std::uint64_t t = cpu.tstates;
  vdp.after_load(t * master_per_cpu);
  const std::uint64_t frame_cycles = vdp.frame_length() / master_per_cpu;
  for (std::uint8_t& r : mapper) {
    r &= mapper_mask;
  }
  rtc_latch &= 0x0F;
  kanji_address &= 0x1FFFF;
  kanji_level &= 1;
  reset_status |= 0x7F;
  if (disk != nullptr) {
    disk->sanitize(t);
  }
  if (has_ym2413 != 0) {
    fm.sanitize();
    const std::uint64_t fm_now = t / Ym2413::cpu_cycles_per_step;
    // A chip ahead of the CPU never ran that way: it starts again, silent. One far behind
    // keeps its registers but skips the stretch instead of walking it step by step.
    if (fm.steps > fm_now) {
      fm.reset(fm_now);
    } else if (fm_now - fm.steps > frame_cycles / Ym2413::cpu_cycles_per_step) {
      fm.steps = fm_now;
    }
  }
  fm_level = 0;
  rtc.sanitize();
  // A state is written with the clock brought up to the CPU's count. A clock brought past
  // it would stand still until the CPU caught up; one far behind would count a stretch of
  // time that never ran.
  if (rtc.reference > t || t - rtc.reference > frame_cycles) {
    rtc.reference = t;
  }
  ppi.control |= 0x80;
  psg.sanitize();
  level_sampler.sanitize();
  tape.resume_after_load();
  for (CartridgeSlot& cartridge : cartridges) {
    cartridge.after_load();
    // A running channel is due at most one period after now; one due later would stall,
    // one due far before would be walked step by step.
    for (Scc::Channel& channel : cartridge.scc.channels) {
      const std::uint64_t period = std::uint64_t{channel.frequency} + 1;
      const bool far = channel.next_event > t ? channel.next_event - t > period : t - channel.next_event > frame_cycles;
      if (channel.running && far) {
        channel.next_event = t;
      }
    }
  }
  update_slot_map();
  frame_audio.clear();
  if (t < frame_start || t - frame_start > frame_bound) {
    frame_start = t;
  }
  rows_read &= 0x7FF;
  rows_read_last &= 0x7FF;
  program_rows_read = 0;
  program_rows_read_last = 0;
  interrupt_seen = false;
  scc_level = 0;
  if (trap_block >= tape.blocks.size()) {
    trap_valid = false;
  }
}

std::expected<void, std::string> MsxMachine::load_cartridge(std::size_t slot, std::vector<std::uint8_t> image,
                                                            const media::MsxRomIdentity& identity) {
  if (slot > 1 || cartridge_addresses[slot].present == 0) {
    return std::unexpected(std::string(msg::no_cartridge_slot));
  }
  auto checked = media::check_msx_rom(std::move(image), identity);
  if (!checked) {
    return std::unexpected(std::move(checked.error()));
  }
  cartridges[slot].install(std::move(*checked));
  return {};
}

bool MsxMachine::insert_disk(std::uint64_t drive, media::DiskImage image) {
  if (disk == nullptr || drive >= disk->drive_count()) {
    return false;
  }
  return disk->insert_disk(drive, std::move(image));
}

void MsxMachine::eject_disk(std::uint64_t drive) {
  if (disk != nullptr && drive < disk->drive_count()) {
    disk->eject_disk(drive);
  }
}

MsxDriveView MsxMachine::drive_view(std::uint64_t drive) const {
  const devices::FloppyDrive* held = disk != nullptr && drive < disk->drive_count() ? disk->drive(drive) : nullptr;
  if (held == nullptr) {
    return {};
  }
  const media::DiskImage* image = held->disk_image();
  return {held->loaded,
          held->modified,
          held->write_protect_switch,
          held->write_protected,
          held->motor_on,
          image != nullptr ? image->sides : 0,
          held->cylinder,
          image != nullptr ? image->cylinders : 0};
}

const media::DiskImage* MsxMachine::disk_image(std::uint64_t drive) const {
  const devices::FloppyDrive* held = disk != nullptr && drive < disk->drive_count() ? disk->drive(drive) : nullptr;
  return held != nullptr && held->loaded ? held->disk_image() : nullptr;
}

std::optional<media::DiskImage> MsxMachine::settled_disk(std::uint64_t drive) const {
  const devices::FloppyDrive* held = disk != nullptr && drive < disk->drive_count() ? disk->drive(drive) : nullptr;
  if (held == nullptr || !held->loaded || !held->disk) return std::nullopt;
  return held->settled_disk();
}

void MsxMachine::clear_disk_written(std::uint64_t drive) {
  if (disk != nullptr && drive < disk->drive_count()) {
    disk->clear_disk_written(drive);
  }
}

void MsxMachine::set_disk_protect(std::uint64_t drive, bool on) {
  if (disk != nullptr && drive < disk->drive_count()) {
    disk->set_disk_protect(drive, on);
  }
}

}  // namespace plena::cores::msx

namespace plena::chips {

PLENA_Z80_OUT_OF_LINE(, MsxZ80);

}  // namespace plena::chips
