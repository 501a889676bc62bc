#include <algorithm>

#include "cores/zx81_ace/ace_machine.hpp"
#include "cores/zx81_ace/keyboard_rows.hpp"
#include "cores/zx81_ace/pixel_rows.hpp"

// The Jupiter Ace's picture, keyboard port and sound. Each TV line is drawn whole from the
// screen and character RAM as they are when the CPU time reaches the line's start.
namespace plena::cores::zx81_ace {

void AceMachine::catch_up_video_slow(std::uint64_t t) {
  for (;;) {
    while (next_line < lines) {
      if (t < frame_start + static_cast<std::uint64_t>(next_line) * line_tstates) return;
      draw_line(next_line);
      ++next_line;
    }
    if (t < frame_start + frame_tstates) return;
    end_frame(frame_start + frame_tstates);
  }
}

void AceMachine::draw_line(std::uint32_t line) {
  if (line < first_line || line - first_line >= height) return;
  std::uint32_t* row = draw_buffer.data() + static_cast<std::size_t>(line - first_line) * width;
  fill_pixels(row, row + width, 0U);
  if (line < 56 || line > 247) return;
  const std::uint8_t* codes = video.data() + (line - 56) / 8 * 32;
  std::uint32_t* out = row + border_left;
  for (unsigned k = 0; k < 32; ++k) {
    const std::uint8_t code = codes[k];
    std::uint8_t pattern = charset[((code & 0x7F) * 8 + (line & 7)) & 0x3FF];
    if ((code & 0x80) != 0) pattern = static_cast<std::uint8_t>(~pattern);
    put_pattern(out, pattern);
    out += 8;
  }
}

void AceMachine::end_frame(std::uint64_t e) {
  std::swap(draw_buffer, shown_buffer);
  sync_tape(e);
  sound.end_frame(frame_tstates);
  frame_start = e;
  next_line = 0;
  key_wait_last = key_wait;
  key_wait = false;
  rows_read_last = rows_read;
  rows_read = 0;
  ++frame;
  frame_done = true;
}

void AceMachine::sync_tape_slow(std::uint64_t t) {
  const bool changed = catch_up_tape(tape, t, ear);
  set_sound_level(sound, sound_level(), t, frame_start, changed, tape.last_change);
}

std::uint8_t AceMachine::read_port(std::uint16_t port, std::uint64_t t) {
  sync_tape(t);
  const auto mask = static_cast<std::uint8_t>(~(port >> 8));
  if (mask != 0) note_keyboard_read(mask);
  auto value = static_cast<std::uint8_t>((selected_keys(rows, mask) & 0x1F) ^ 0xDF);
  if (!ear) value |= 0x20;
  // Reading the keyboard port pulls the speaker in; any even-port write pushes it out.
  if (speaker) {
    speaker = false;
    update_sound(t);
  }
  return value;
}

void AceMachine::write_port(std::uint64_t t) {
  sync_tape(t);
  if (!speaker) {
    speaker = true;
    update_sound(t);
  }
}

}  // namespace plena::cores::zx81_ace
