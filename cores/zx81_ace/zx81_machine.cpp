#include "cores/zx81_ace/zx81_machine.hpp"

#include <algorithm>

namespace plena::cores::zx81_ace {
namespace {

// The sampler's room: 903 samples, a little over the longest frame's 66,447 T-states.
constexpr std::uint64_t sampler_frame = 66'447;

}  // namespace

Zx81Machine::Zx81Machine(const Zx81Config& config)
    : port_bit6(config.port_bit6),
      width(256 + config.border_left + config.border_right),
      height(192 + config.border_top + config.border_bottom),
      first_column(88 - config.border_left),
      first_line(56 - config.border_top),
      ram(config.ram_size, 0),
      ram_mask(static_cast<std::uint32_t>((config.ram_size - 1) & 0x3FFF)),
      keyboard_layout(config.keyboard_layout),
      draw_buffer(static_cast<std::size_t>(width) * height, 0),
      shown_buffer(static_cast<std::size_t>(width) * height, 0),
      sound(clock_hz, sample_rate, sampler_frame),
      fast_load(config.fast_load),
      auto_play(config.auto_play),
      tape_sound(config.tape_sound) {
  rom.fill(0xFF);
  tape.clock_hz = clock_hz;
}

template <bool Watched>
[[gnu::always_inline]] inline void Zx81Machine::step_once() {
  const std::uint64_t t = cpu.tstates;
  catch_up_lines(t);
  if (nmi_hsync != 0) [[unlikely]] {
    // A halted CPU's acknowledge fetch ends no earlier than 8 T-states after the line
    // pulse, which keeps the picture's lines in step with the pulses.
    if (cpu.halted) nmi_wait = nmi_hsync + 4 > t ? static_cast<std::uint32_t>(nmi_hsync + 4 - t) : 0;
    nmi_hsync = 0;
  } else if (const std::uint16_t pc = cpu.pc; pc < 0x0500 && (pc == 0x0207 || pc == 0x02FF || pc == 0x034C ||
                                                              pc == 0x0356 || pc == 0x04CF)) [[unlikely]] {
    // The address first: it rules out nearly every step at once.
    if (!(cpu.int_line && cpu.iff1 && !cpu.after_ei) && cpu.prefix == 0 && !cpu.halted) tape_trap(pc);
  }
  if constexpr (Watched) {
    cpu.step();
  } else {
    plain_cpu().step();
  }
  cpu.int_line = int_line;
}

void Zx81Machine::run_frame() {
  frame_done = false;
  // The line fields may have been set from outside since the last run.
  update_line_event();
  if (last_key_watched) {
    run_frame_steps<true>();
  } else {
    run_frame_steps<false>();
  }
}

template <bool Watched>
void Zx81Machine::run_frame_steps() {
  do {
    step_once<Watched>();
    if (cpu.tstates - frame_start > longest_frame) end_frame(cpu.tstates);
  } while (!frame_done);
}

void Zx81Machine::run_ticks(std::uint64_t ticks) {
  const std::uint64_t end = cpu.tstates + ticks;
  update_line_event();
  chips::run_watched(last_key_watched, [&]<bool Watched>() {
    while (cpu.tstates < end) step_once<Watched>();
  });
}

void Zx81Machine::reset() {
  std::fill(ram.begin(), ram.end(), 0);
  cpu.power_on();
  rows.fill(0);
  sound.reset();
  tape.playing = false;
  tape.paused = false;
  frame = frame_start = 0;
  nmi_generator = vsync = false;
  vsync_start = 0;
  line_counter = 0;
  next_hsync = 207;
  int_line = false;
  nmi_hsync = 0;
  nmi_wait = 0;
  tv_line = 0;
  line_start = 0;
  line_pixels = 0;
  trap_offset = 0;
  ear = false;
  set_video_cells({}, {});
  rows_read = rows_read_last = 0;
  key_wait = key_wait_last = false;
  std::fill(draw_buffer.begin(), draw_buffer.end(), 0U);
  update_line_event();
}

void Zx81Machine::after_load() {
  const std::uint64_t t = cpu.tstates;
  tape.resume_after_load();
  sound.sanitize();
  line_counter &= 7;
  // The spans are measured from t downwards without wrapping below time 0.
  const std::uint64_t frame_floor = t > sampler_frame ? t - sampler_frame : 0;
  if (next_hsync < frame_floor || next_hsync > t + 207) next_hsync = t + 207;
  if (frame_start > t || frame_start < frame_floor) frame_start = t;
  if (line_start > t || t - line_start > 208 || tv_line >= tv_lines) {
    line_start = t;
    tv_line = 0;
  }
  if (nmi_wait > 4) nmi_wait = 0;
  line_pixels = static_cast<std::uint32_t>(std::min<std::uint64_t>(t - line_start, 208) * 2);
  cpu.int_line = int_line;
  update_line_event();
}

}  // namespace plena::cores::zx81_ace
