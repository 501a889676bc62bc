/*
 * Turns one frame's interface model into status texts in two forms: build_status_parts gives
 * separate parts with icon numbers, status_line_text at most two plain lines. Both draw on the
 * same small helpers for wording and for deciding what counts as worth showing, so a change there
 * reaches both forms. fit_keeping_both_ends stands apart and shortens a text with a width function
 * the caller supplies. Nothing is remembered between calls.
 */
#include <algorithm>

#include "defs/ui_language.hpp"
#include "ui/bars.hpp"
#include "ui/status_texts.hpp"
#include "ui/ui_text.hpp"

namespace plena::frontend {

namespace {

constexpr std::uint8_t icon_pause = 4;
constexpr std::uint8_t icon_tape = 8;
constexpr std::uint8_t icon_drive = 17;
constexpr std::uint8_t icon_speed = 18;
constexpr std::uint8_t icon_keyboard = 19;

bool fresh_message(const UiModel& model) { return model.status_message_fresh && !model.status_message.empty(); }

std::string tape_text(const TapeView& tape) {
  // After the last block the deck sits past the end; it still reads as the last one.
  const auto block = std::min(tape.block + 1, tape.block_count);
  // Playing is tested first, so a deck reported as both playing and paused reads as playing.
  const auto state =
      tape.playing ? UiText::status_playing : (tape.paused ? UiText::tape_paused : UiText::status_stopped);
  return format_text(ui_text(UiText::status_tape), block, tape.block_count, ui_text(state));
}

// A share of 1.03 at normal speed stays quiet, 0.90 counts as news, and a missing share never
// does.
bool speed_shown(const UiModel& model) { return model.speed != 1 || model.fast_loading || off_pace(model.speed_share); }

std::string speed_text(const UiModel& model) {
  return format_fast_loading(model.speed, model.fast_loading, model.speed_share);
}

bool keyboard_shown(const UiModel& model) { return model.can_type && model.machine_keyboard; }

std::string typing_queue_text(const UiModel& model) {
  return format_text(ui_text(UiText::typing_queue_status), model.typing_queued);
}

}  // namespace

std::vector<StatusPart> build_status_parts(const UiModel& model) {
  std::vector<StatusPart> parts;
  std::string main;
  const bool message = fresh_message(model);
  if (message) {
    main = model.status_message;
  } else {
    main = model.machine_name;
    if (!main.empty()) main += " - ";
    main += model.content_name.empty() ? std::string(ui_text(UiText::status_no_file)) : model.content_name;
  }
  parts.push_back({std::move(main), 0, false, true, message});

  if (model.tape && model.tape->loaded) parts.push_back({tape_text(*model.tape), icon_tape, true, false});
  for (const auto& drive : model.drives) {
    if (drive.loaded && drive.spinning) parts.push_back({format_drive_activity(drive), icon_drive, true, false});
  }
  const bool speed_icon = speed_shown(model);
  // The speed part is present in each frame; only its icon depends on speed_shown. A machine on
  // its pace therefore reads "100%" with icon 0.
  parts.push_back({speed_text(model), speed_icon ? icon_speed : std::uint8_t{0}, speed_icon, false});
  if (model.paused) parts.push_back({std::string(ui_text(UiText::status_paused)), icon_pause, true, false});
  if (model.typing_queued > 0) parts.push_back({typing_queue_text(model), icon_keyboard, true, false});
  if (keyboard_shown(model))
    parts.push_back({std::string(ui_text(UiText::status_machine_keyboard)), icon_keyboard, true, false});
  if (model.preferences.show_fps) parts.push_back({format_fps(model.fps), 0, false, false});
  return parts;
}

namespace {

// In UTF-8 the second and later bytes of a character have the form 10xxxxxx; a cut just before one
// would split the character.
bool continuation_byte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

}  // namespace

// With 10 units per character, a width of 100 and an ellipsis of 30, the room is 70: two
// characters fit the first third, five fill the remaining 50.
std::string fit_keeping_both_ends(std::string_view text, float width,
                                  const std::function<float(std::string_view)>& measure) {
  if (measure(text) <= width) return std::string(text);
  constexpr std::string_view ellipsis = "...";
  const float room = width - measure(ellipsis);
  // The ellipsis is returned even when it is itself wider than the width.
  if (room <= 0.0f) return std::string(ellipsis);
  // The start takes up to a third of the room, the reason at the end the rest; cut only
  // between characters.
  std::size_t head = 0;
  for (std::size_t next = 1; next <= text.size(); ++next) {
    if (next < text.size() && continuation_byte(text[next])) continue;
    if (measure(text.substr(0, next)) > room / 3) break;
    head = next;
  }
  // Measured from the head actually kept, so what the head leaves unused of its third goes to the
  // tail.
  const float tail_room = room - measure(text.substr(0, head));
  std::size_t tail = text.size();
  // Stopping at head keeps the two pieces from overlapping.
  for (std::size_t from = text.size(); from-- > head;) {
    if (continuation_byte(text[from])) continue;
    if (measure(text.substr(from)) > tail_room) break;
    tail = from;
  }
  std::string fitted(text.substr(0, head));
  fitted += ellipsis;
  fitted += text.substr(tail);
  return fitted;
}

// Tighter than the parts above: the tape appears only while playing, the speed only when
// speed_shown agrees, and the frame rate not at all. With no activity and no fresh message the
// result is empty.
std::vector<std::string> status_line_text(const UiModel& model) {
  std::vector<std::string> activity;
  if (model.tape && model.tape->loaded && model.tape->playing) activity.push_back(tape_text(*model.tape));
  for (const auto& drive : model.drives) {
    if (drive.loaded && drive.spinning) activity.push_back(format_drive_activity(drive));
  }
  if (speed_shown(model)) activity.push_back(speed_text(model));
  if (model.paused) activity.emplace_back(ui_text(UiText::status_paused));
  if (model.typing_queued > 0) activity.push_back(typing_queue_text(model));
  if (keyboard_shown(model)) activity.emplace_back(ui_text(UiText::status_machine_keyboard));

  std::vector<std::string> lines;
  std::string line;
  for (const auto& text : activity) {
    if (!line.empty()) line += "  |  ";
    line += text;
  }
  if (!line.empty()) lines.push_back(std::move(line));
  if (fresh_message(model)) lines.push_back(model.status_message);
  return lines;
}

}  // namespace plena::frontend
