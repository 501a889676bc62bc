/*
 * Keeps the video chip's frame timing and serves its CPU port. Port calls first run the chip to
 * their time t, and run_events then handles lines, the interrupt flag, frame ends and the one
 * pending memory access in time order. A data access normally waits for a free slot: schedule
 * picks it from the table for the current display mode, and perform_access moves the byte and
 * advances the address. Lines are drawn during the frame, and its end swaps the back and front
 * pictures.
 */
#include "cores/msx/tms9918.hpp"

#include <algorithm>

namespace plena::cores::msx {

namespace {

// Positions, in master cycles from a line's start, where the CPU may reach video memory;
// those of 1368 and more are the first slots of the next line.
template <std::size_t N>
struct SlotTable {
  std::array<std::uint16_t, N> at{};
  std::size_t count = 0;
};

constexpr auto idle_slots = [] {
  SlotTable<125> table;
  for (std::uint16_t p = 4; p <= 204; p += 8) table.at[table.count++] = p;
  for (std::uint16_t p = 220; p <= 1228; p += 16) table.at[table.count++] = p;
  for (std::uint16_t p = 1236; p <= 1508; p += 8) table.at[table.count++] = p;
  return table;
}();

constexpr auto text_slots = [] {
  SlotTable<109> table;
  for (std::uint16_t p = 4; p <= 228; p += 8) table.at[table.count++] = p;
  for (std::uint16_t p = 244; p <= 1180; p += 24) table.at[table.count++] = p;
  for (std::uint16_t p = 1196; p <= 1508; p += 8) table.at[table.count++] = p;
  return table;
}();

constexpr std::array<std::uint16_t, 59> bitmap_slots{
    4,    12,   20,   28,   116,  124,  132,  140,  220,  228,  260,  292,  324,  348,  356,
    388,  420,  452,  476,  484,  516,  548,  580,  604,  612,  644,  676,  708,  732,  740,
    772,  804,  836,  860,  868,  900,  932,  964,  988,  996,  1028, 1060, 1092, 1116, 1124,
    1156, 1188, 1220, 1236, 1244, 1364, 1372, 1380, 1388, 1396, 1484, 1492, 1500, 1508};

constexpr std::array<std::uint16_t, 27> graphics_slots{4,    12,   20,   28,   116,  124,  132,  140,  220,
                                                       348,  476,  604,  732,  860,  988,  1116, 1236, 1244,
                                                       1364, 1372, 1380, 1388, 1396, 1484, 1492, 1500, 1508};

// The idle loops give 26 + 64 + 35 slots and the text loops 29 + 40 + 40, so no zero entries are
// left to break the sorted order the search needs.
static_assert(idle_slots.count == 125 && text_slots.count == 109);

// The first slot at least 28 master cycles after position p, or a whole line later.
template <std::size_t N>
std::uint64_t wait_for_slot(const std::array<std::uint16_t, N>& slots, std::size_t count, std::uint64_t p) {
  const auto* end = slots.data() + count;
  // In the graphics table p = 150 looks for 178 or later and finds 220, a wait of 70. Entries run
  // past the line's end so that a late p finds a slot of the next line.
  const auto* found = std::lower_bound(slots.data(), end, p + 28);
  return found == end ? Tms9918::line_cycles : *found - p;
}

}  // namespace

// Members are initialised in declaration order, so params_ must be declared before width_ and
// height_, which use its clamped borders.
Tms9918::Tms9918(const TmsParams& params)
    : lines(params.pal != 0 ? 313 : 262),
      display_line(params.pal != 0 ? 62 : 35),
      params_(clamp_borders(params)),
      width_(params_.border_left + params_.border_right + 256),
      height_(params_.border_top + params_.border_bottom + 192) {
  palette_ = make_tms_palette(params_.saturation_pr, params_.saturation_pb);
  back_.assign(std::size_t{width_} * height_, palette_[0]);
  front_ = back_;
}

void Tms9918::power_on() {
  vram.fill(0);
  reset();
  frame_start = 0;
  frames = 0;
  next_line = 0;
  frame_flag_done = false;
  std::fill(back_.begin(), back_.end(), palette_[0]);
  std::fill(front_.begin(), front_.end(), palette_[0]);
}

// Video memory, the frame position and the pictures are kept; power_on clears those itself.
void Tms9918::reset() {
  registers.fill(0);
  status = 0;
  address = 0;
  latch = 0;
  latch_full = false;
  data = 0;
  pending = false;
  pending_read = false;
  pending_data = 0;
  pending_at = 0;
  next_event_ = 0;
}

void Tms9918::sanitize() {
  for (std::size_t r = 0; r < registers.size(); ++r) {
    registers[r] &= register_masks[r];
  }
  address &= 0x3FFF;
  next_line = std::min(next_line, lines);
  // While an access is pending the port calls do not schedule another, so one loaded with a
  // far-off time would hold up the port until then.
  if (pending && pending_at > frame_start + 2 * frame_length()) {
    pending = false;
  }
  next_event_ = 0;
}

void Tms9918::run_events(std::uint64_t t) {
  for (;;) {
    enum class Event { line, frame_end, interrupt, access };
    const LineOrFrameEnd next = next_line_or_frame_end(frame_start, next_line, lines);
    std::uint64_t when = next.when;
    Event event = next.line ? Event::line : Event::frame_end;
    if (!frame_flag_done) {
      const std::uint64_t interrupt_at = frame_start + std::uint64_t{display_line + 192} * line_cycles + 202;
      if (interrupt_at < when) {
        when = interrupt_at;
        event = Event::interrupt;
      }
    }
    // On a tie the access goes first, ahead of a line or interrupt due at the same cycle.
    if (pending && pending_at <= when) {
      when = pending_at;
      event = Event::access;
    }
    if (when > t) {
      next_event_ = when;
      return;
    }
    switch (event) {
      case Event::frame_end:
        end_frame();
        // The new frame starts at the exact end of the old one, not at t, so late calls add no
        // drift.
        frame_start = when;
        break;
      case Event::interrupt:
        status |= 0x80;
        // Keeps the flag from being raised again in this frame once read_status has cleared it.
        frame_flag_done = true;
        break;
      case Event::access: perform_access(); break;
      case Event::line:
        draw_line(next_line);
        ++next_line;
        break;
    }
  }
}

void Tms9918::end_frame() {
  back_.swap(front_);
  next_line = 0;
  frame_flag_done = false;
  ++frames;
}

void Tms9918::perform_access() {
  pending = false;
  if (pending_read) {
    data = vram[address];
  } else {
    vram[address] = pending_data;
  }
  address = (address + 1) & 0x3FFF;
}

void Tms9918::schedule(bool read, std::uint64_t t) {
  // The subtraction is unsigned, so a t before the frame start counts as position 0 instead of
  // wrapping.
  const std::uint64_t since = t > frame_start ? t - frame_start : 0;
  const std::uint64_t p = since % line_cycles;
  const std::uint64_t line = since / line_cycles;
  const bool active = line >= display_line && line < display_line + 192;
  std::uint64_t wait = 0;
  // A blanked screen or a line outside the 192 display lines leaves more slots free, whatever the
  // mode bits say.
  if ((registers[1] & 0x40) == 0 || !active) {
    wait = wait_for_slot(idle_slots.at, idle_slots.count, p);
  } else if ((registers[1] & 0x10) != 0) {
    wait = wait_for_slot(text_slots.at, text_slots.count, p);
  } else if ((registers[1] & 0x08) != 0) {
    wait = wait_for_slot(bitmap_slots, bitmap_slots.size(), p);
  } else {
    wait = wait_for_slot(graphics_slots, graphics_slots.size(), p);
  }
  pending = true;
  pending_read = read;
  pending_at = t + wait;
  // Pulls the next event forward, as the time found by the last run_events may lie after this
  // access.
  next_event_ = std::min(next_event_, pending_at);
}

std::uint8_t Tms9918::read_data(std::uint64_t t) {
  run_to(t);
  latch_full = false;
  if (!pending) {
    // The port returns the byte fetched earlier and schedules the fetch for the next read.
    const std::uint8_t value = data;
    schedule(true, t);
    return value;
  }
  // A fetch due within 9 cycles is done early, so this read gets its byte: at t = 1000 one due at
  // 1009 counts, one at 1010 does not.
  if (pending_read && pending_at <= t + 9) {
    perform_access();
    schedule(true, t);
    return data;
  }
  // The waiting access keeps its slot but becomes a read, so the address advances once for both.
  pending_read = true;
  return data;
}

void Tms9918::write_data(std::uint8_t value, std::uint64_t t) {
  run_to(t);
  latch_full = false;
  data = value;
  pending_data = value;
  if (pending) {
    // The waiting access keeps its time and now stores the new byte; a byte still waiting to be
    // written is replaced.
    pending_read = false;
  } else {
    schedule(false, t);
  }
}

void Tms9918::write_control(std::uint8_t value, std::uint64_t t) {
  run_to(t);
  if (!latch_full) {
    latch = value;
    address = static_cast<std::uint16_t>((address & 0x3F00) | value);
    latch_full = true;
    return;
  }
  latch_full = false;
  // Bytes 0x34 then 0x12 set address 0x1234 and start a fetch; 0x34 then 0x52 set the same address
  // for writing, without one. A register write changes the address too.
  address = static_cast<std::uint16_t>(((value & 0x3F) << 8) | latch);
  if ((value & 0x80) != 0) {
    const std::size_t r = value & 7;
    registers[r] = latch & register_masks[r];
    return;
  }
  if (value >= 0x40) {
    return;
  }
  if (pending) {
    pending_read = true;
  } else {
    schedule(true, t);
  }
}

std::uint8_t Tms9918::read_status(std::uint64_t t) {
  run_to(t);
  latch_full = false;
  const std::uint8_t value = status;
  // Clears the top three bits, the interrupt flag among them, after the value is taken.
  status &= 0x1F;
  return value;
}

}  // namespace plena::cores::msx
