/*
 * Runs the video chip's timing, ports, registers and status reads. Port calls first bring the chip
 * up to their time with run_to, so they see the state that earlier events left. run_events takes
 * the events in time order, and schedule then works out the next one from the frame position, the
 * registers and the two done flags. Whatever moves an event must therefore end in schedule, or
 * run_to would wait for a stale time. Line events also feed the drawing engine its budget, and a
 * frame end swaps the buffers and fixes the geometry of the next frame.
 */
#include "cores/msx/v9938.hpp"

#include <algorithm>

#include "cores/msx/video_timing.hpp"

namespace plena::cores::msx {

namespace {

// Write masks of R0 to R46; 0 marks the registers the chip has not got.
constexpr std::array<std::uint8_t, 47> register_masks{
    0x7E, 0x7F, 0x7F, 0xFF, 0x3F, 0xFF, 0x3F, 0xFF, 0xFB, 0xBF, 0x07, 0x03, 0xFF, 0xFF, 0x07, 0x0F,
    0x0F, 0xBF, 0xFF, 0xFF, 0x3F, 0x3F, 0x3F, 0xFF, 0x00, 0x7F, 0x3F, 0x07, 0x00, 0x00, 0x00, 0x00,
    0xFF, 0x01, 0xFF, 0x03, 0xFF, 0x01, 0xFF, 0x03, 0xFF, 0x03, 0xFF, 0x03, 0xFF, 0x7F, 0xFF};

// Power-on palette as (red, green, blue) levels.
constexpr std::array<std::array<std::uint8_t, 3>, 16> default_levels{{
    {0, 0, 0},
    {0, 0, 0},
    {1, 6, 1},
    {3, 7, 3},
    {1, 1, 7},
    {2, 3, 7},
    {5, 1, 1},
    {2, 6, 7},
    {7, 1, 1},
    {7, 3, 3},
    {6, 6, 1},
    {6, 6, 4},
    {1, 4, 1},
    {6, 2, 5},
    {5, 5, 5},
    {7, 7, 7},
}};

// Scales 0..7 to 0..255, rounded to nearest: 1 gives 36, 4 gives 146 and 7 gives 255.
constexpr std::uint32_t level(std::uint32_t v) { return (v * 255 + 3) / 7; }

constexpr std::int32_t clamp_budget(std::int32_t budget) {
  return std::clamp(budget, -V9938::line_budget, V9938::line_budget);
}

}  // namespace

V9938::V9938(const V99x8Params& params) : params_(clamp_borders(params)) {
  width_ = 2 * (params_.border_left + params_.border_right) + line_pixels;
  height_ = params_.border_top + params_.border_bottom + 192;
  back_.assign(std::size_t{width_} * height_, 0);
  front_ = back_;
  power_on();
}

// The one place that writes palette_rgb_, which keeps it in step with palette. Bits 8-10 are
// green, 4-6 red and 0-2 blue.
void V9938::set_palette_entry(std::size_t entry, std::uint16_t value) noexcept {
  palette[entry] = value & 0x777;
  const std::uint32_t v = palette[entry];
  palette_rgb_[entry] = level((v >> 4) & 7) << 16 | level((v >> 8) & 7) << 8 | level(v & 7);
}

void V9938::default_palette() noexcept {
  for (std::size_t i = 0; i < default_levels.size(); ++i) {
    const auto& [r, g, b] = default_levels[i];
    set_palette_entry(i, static_cast<std::uint16_t>(g << 8 | r << 4 | b));
  }
}

void V9938::power_on() {
  vram.fill(0);
  reset();
  status2 = 0x0E;
  frame_start = 0;
  frames = 0;
  lines = 262;
  // The value end_frame works out when registers 9 and 18 are zero: (0 ^ 7) + 35 = 42.
  display_line = 42;
  next_line = 0;
  frame_flag_done = false;
  hscan_done = false;
  now = 0;
  std::fill(back_.begin(), back_.end(), 0);
  std::fill(front_.begin(), front_.end(), 0);
  schedule();
}

// Leaves video memory, the frame position and the picture alone; power_on clears those itself and
// overrides status2 after calling this.
void V9938::reset() {
  registers.fill(0);
  registers[21] = 0x3B;
  registers[22] = 0x05;
  default_palette();
  status0 = 0;
  status2 = 0x0C;
  collision_x = collision_y = border_x = 0;
  color_out = 0;
  address = 0;
  latch = 0;
  latch_full = false;
  palette_latch = 0;
  palette_latch_full = false;
  read_ahead = 0;
  line_irq = false;
  blink_state = 0;
  blink_count = 0;
  cmd_kind = cmd_op = 0;
  cmd_sx = cmd_sy = cmd_dx = cmd_dy = cmd_tx = cmd_ty = cmd_nx = cmd_ny = 0;
  cmd_asx = cmd_adx = cmd_anx = cmd_mx = 0;
  cmd_mxs = cmd_mxd = false;
  cmd_cl = 0;
  cmd_budget = 0;
  schedule();
}

// Brings state set from outside back into the ranges the rest of the code relies on, then rebuilds
// what is derived from it: palette_rgb_, now and the next event.
void V9938::sanitize() {
  for (std::size_t r = 0; r < register_masks.size(); ++r) {
    registers[r] &= register_masks[r];
  }
  if (v9958()) {
    registers[24] = 0;
    registers[28] = 0;
  } else {
    std::fill(registers.begin() + 24, registers.begin() + 32, 0);
  }
  address &= 0x3FFF;
  for (std::size_t i = 0; i < palette.size(); ++i) {
    set_palette_entry(i, palette[i]);
  }
  if (lines != 313) {
    lines = 262;
  }
  display_line = std::min(display_line, lines);
  next_line = std::min(next_line, lines);
  status2 |= 0x0C;
  if (cmd_kind > 15 || (cmd_kind >= 1 && cmd_kind <= 5)) {
    cmd_kind = 0;
    status2 &= 0xFE;
  }
  cmd_op &= 15;
  cmd_budget = clamp_budget(cmd_budget);
  blink_state &= 1;
  now = frame_start;
  schedule();
}

std::uint64_t V9938::frame_interrupt_at() const noexcept {
  const std::uint32_t active = (registers[9] & 0x80) != 0 ? 212 : 192;
  return frame_start + std::uint64_t{display_line + active} * line_cycles + 202;
}

std::uint64_t V9938::line_interrupt_at() const noexcept {
  const std::uint32_t line = display_line + ((registers[19] - registers[23]) & 255u);
  return frame_start + std::uint64_t{line} * line_cycles + adjust_h() + (text_mode() ? 1226 : 1254);
}

// Called after a register write has moved an interrupt point. A point already behind now counts as
// done and is not raised late; one still ahead is armed again, even if it fired earlier in the
// frame. It needs now to be current.
void V9938::recompute_flags() noexcept {
  hscan_done = line_interrupt_at() <= now;
  frame_flag_done = frame_interrupt_at() <= now;
}

// The earliest event of run_to, and which it is: the next line drawing or the frame end,
// and the two interrupt points while they are still to come, each taken only when strictly
// earlier. Every change that moves an event calls it, so run_to need not work it out again.
void V9938::schedule() noexcept {
  const LineOrFrameEnd next = next_line_or_frame_end(frame_start, next_line, lines);
  std::uint64_t when = next.when;
  Event event = next.line ? Event::line : Event::frame_end;
  if (!frame_flag_done && frame_interrupt_at() < when) {
    when = frame_interrupt_at();
    event = Event::frame_irq;
  }
  if (!hscan_done && line_interrupt_at() < when) {
    when = line_interrupt_at();
    event = Event::line_irq;
  }
  next_event_ = when;
  next_kind_ = event;
}

void V9938::run_events(std::uint64_t t) {
  while (next_event_ <= t) {
    const std::uint64_t when = next_event_;
    now = std::max(now, when);
    switch (next_kind_) {
      case Event::frame_irq:
        status0 |= 0x80;
        frame_flag_done = true;
        break;
      case Event::line_irq:
        // Marked done even when the interrupt is disabled; otherwise schedule would keep returning
        // this same event and the loop would not end.
        hscan_done = true;
        if ((registers[0] & 0x10) != 0) {
          line_irq = true;
        }
        break;
      case Event::frame_end:
        frame_start = when;
        end_frame();
        break;
      case Event::line: line_event(); break;
    }
    schedule();
  }
}

void V9938::end_frame() {
  back_.swap(front_);
  ++frames;
  // The frame length and first display line change only here, so writes to registers 9 and 18
  // cannot resize a frame under way.
  lines = (registers[9] & 0x02) != 0 ? 313 : 262;
  display_line =
      ((registers[18] >> 4) ^ 7u) + 35 - ((registers[9] & 0x80) != 0 ? 10 : 0) + ((registers[9] & 0x02) != 0 ? 27 : 0);
  next_line = 0;
  frame_flag_done = false;
  hscan_done = false;
  status2 ^= 0x02;
  // A count of 0 means no alternation. With register 13 = 0x23 the state is on for 20 frames, then
  // off for 30, and so on.
  if (blink_count != 0 && --blink_count == 0) {
    const bool was_on = blink_state != 0;
    blink_state ^= 1;
    blink_count = ((was_on ? registers[13] & 15u : registers[13] >> 4) * 10) & 255;
  }
}

void V9938::line_event() {
  const std::int32_t before = cmd_budget;
  // Unspent budget is lost but debt carries over: 500 left gives 13662 again, while -300 gives
  // 13362. A debt of a full line or more leaves nothing to spend, so the command waits.
  cmd_budget = std::min(cmd_budget, 0) + line_budget;
  if (cmd_kind != 0 && before > -line_budget) {
    run_command();
  }
  draw_line(next_line);
  ++next_line;
}

std::uint32_t V9938::vram_location() const noexcept {
  const std::uint32_t linear = (std::uint32_t{registers[14]} << 14) | address;
  const std::uint32_t m = mode();
  // G6 and G7 differ only in the bit that is ORed in, so one test catches both. They put even
  // bytes in the lower 64 KB and odd ones in the upper: linear address 5 is at 0x10002.
  return (m | 8) == g7 ? ((linear & 1) << 16) | (linear >> 1) : linear;
}

void V9938::advance_address() noexcept {
  address = (address + 1) & 0x3FFF;
  // The carry into register 14 needs one of the mode bits 0x0C; without them the address wraps
  // inside its 16 KB page.
  if (address == 0 && (registers[0] & 0x0C) != 0) {
    registers[14] = (registers[14] + 1) & 7;
  }
}

std::uint8_t V9938::read_data(std::uint64_t t) {
  run_to(t);
  latch_full = false;
  // Reads run one byte behind: the caller gets the byte fetched earlier, and the next is fetched
  // now. write_control fetches the first one when it sets a read address.
  const std::uint8_t value = read_ahead;
  read_ahead = vram[vram_location()];
  advance_address();
  return value;
}

void V9938::write_data(std::uint8_t value, std::uint64_t t) {
  run_to(t);
  latch_full = false;
  vram[vram_location()] = value;
  read_ahead = value;
  advance_address();
}

void V9938::write_control(std::uint8_t value, std::uint64_t t) {
  run_to(t);
  if (!latch_full) {
    latch = value;
    latch_full = true;
    return;
  }
  latch_full = false;
  if ((value & 0x80) != 0) {
    if (value < 0xC0) {
      write_register(value & 0x3F, latch);
    }
    return;
  }
  // The low byte comes first: 0x34 then 0x12 sets 0x1234 for reading, while 0x34 then 0x52 sets
  // the same address without the fetch.
  address = static_cast<std::uint16_t>(((value & 0x3F) << 8) | latch);
  if (value < 0x40) {
    read_ahead = vram[vram_location()];
    advance_address();
  }
}

void V9938::write_palette(std::uint8_t value, std::uint64_t t) {
  run_to(t);
  if (!palette_latch_full) {
    palette_latch = value;
    palette_latch_full = true;
    return;
  }
  palette_latch_full = false;
  // The first byte carries red and blue, the second green: 0x70 then 0x03 stores 0x370, red 7 and
  // green 3.
  set_palette_entry(registers[16] & 15, static_cast<std::uint16_t>(value << 8 | palette_latch));
  registers[16] = (registers[16] + 1) & 15;
}

void V9938::write_indirect(std::uint8_t value, std::uint64_t t) {
  run_to(t);
  const std::uint32_t r = registers[17] & 0x3F;
  // Register 17 cannot be changed through itself, which would overwrite the pointer in use; the
  // pointer still steps past it.
  if (r != 17) {
    write_register(r, value);
  }
  if ((registers[17] & 0x80) == 0) {
    registers[17] = static_cast<std::uint8_t>((registers[17] & 0x80) | ((registers[17] + 1) & 0x3F));
  }
}

void V9938::write_register(std::uint32_t r, std::uint8_t value) {
  if (r >= register_masks.size() || register_masks[r] == 0 || (r >= 25 && r <= 27 && !v9958())) {
    return;
  }
  const std::uint8_t v = value & register_masks[r];
  registers[r] = v;
  switch (r) {
    case 0:
      if ((v & 0x10) == 0) {
        line_irq = false;
      }
      break;
    case 13:
      blink_state = v >= 16 ? 1 : 0;
      blink_count = (v >> 4) != 0 && (v & 15) != 0 ? (v >> 4) * 10u : 0;
      break;
    case 16: palette_latch_full = false; break;
    case 44:
      status2 &= 0x7F;
      color_out = v;
      // With no budget left the byte simply waits in color_out until line_event grants more and
      // resumes the command.
      if (cmd_kind != 0 && cmd_budget > 0) {
        run_command();
      }
      break;
    case 46: start_command(v); break;
    default: break;
  }
  // These registers shift an interrupt point, so the flags must be corrected before schedule reads
  // them.
  if (r == 0 || r == 9 || r == 18 || r == 19 || r == 23) {
    recompute_flags();
  }
  schedule();
}

std::uint8_t V9938::read_status(std::uint64_t t) {
  run_to(t);
  latch_full = false;
  const std::uint64_t a = t > frame_start ? t - frame_start : 0;
  switch (registers[15] & 15) {
    case 0: {
      const std::uint8_t value = status0;
      // Reading drops the top three bits, and with bit 7 the frame interrupt request.
      status0 &= 0x1F;
      return value;
    }
    case 1: {
      bool bit = false;
      if ((registers[0] & 0x10) != 0) {
        bit = line_irq;
        line_irq = false;
      } else {
        const std::uint64_t base =
            frame_start + std::uint64_t{display_line + ((registers[19] - registers[23]) & 255u)} * line_cycles +
            adjust_h();
        // With the line interrupt disabled the bit is not latched: it shows whether t lies in a
        // window near the end of the matching line, and reading clears nothing.
        bit = t >= base + (text_mode() ? 1226 : 1254) && t < base + 1542;
      }
      return static_cast<std::uint8_t>((bit ? 1 : 0) | (v9958() ? 0x04 : 0));
    }
    case 2: {
      const std::uint64_t active = (registers[9] & 0x80) != 0 ? 212 : 192;
      const bool vr = a >= (display_line + active) * line_cycles + 202 ||
                      a + line_cycles < std::uint64_t{display_line} * line_cycles + 202;
      const bool text = text_mode();
      // adjust_h is at most 60, so adding 114 first keeps the unsigned difference from wrapping at
      // the start of a frame.
      const bool hr = (a + 114 + (text ? 28 : 0) - adjust_h()) % line_cycles < (text ? 404u : 312u);
      return static_cast<std::uint8_t>(status2 | (vr ? 0x40 : 0) | (hr ? 0x20 : 0));
    }
    case 3: return static_cast<std::uint8_t>(collision_x);
    case 4: return static_cast<std::uint8_t>((collision_x >> 8) | 0xFE);
    case 5: {
      const std::uint8_t value = static_cast<std::uint8_t>(collision_y);
      // Clears both coordinates, so a reader wanting the whole position must read statuses 3, 4
      // and 6 before this one.
      collision_x = collision_y = 0;
      return value;
    }
    case 6: return static_cast<std::uint8_t>((collision_y >> 8) | 0xFC);
    case 7: {
      // Taken before run_command, so the caller gets the byte that was waiting and the engine can
      // go on to the next.
      const std::uint8_t value = color_out;
      status2 &= 0x7F;
      if (cmd_kind != 0 && cmd_budget > 0) {
        run_command();
      }
      return value;
    }
    case 8: return static_cast<std::uint8_t>(border_x);
    case 9: {
      const std::uint8_t value = static_cast<std::uint8_t>((border_x >> 8) | 0xFE);
      status2 &= 0xEF;
      return value;
    }
    default: return 0xFF;
  }
}

}  // namespace plena::cores::msx
