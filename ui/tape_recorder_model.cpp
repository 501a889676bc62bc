/*
 * Holds the behaviour of the tape panel without any drawing: status snapshots and the block list
 * go in, and rows, texts, button states and requests come out. The visible rows are a filtered
 * list of block numbers, and both the selected and the current row are positions in that list, not
 * block numbers. New blocks, or a change of the detailed list option, rebuild the rows; other
 * snapshots at most move the selection. Pressing a button leaves the model unchanged and only
 * returns what should be asked of the deck.
 */
#include "ui/tape_recorder_model.hpp"

#include <algorithm>
#include <limits>
#include <stdexcept>

#include <fmt/format.h>

#include "defs/ui_language.hpp"
#include "ui/ui_text.hpp"

namespace plena::frontend {

namespace {

// Indexed by button number, so the order must follow the tape_button constants. The option texts
// below depend on their positions in the same way.
constexpr std::array<UiText, 8> button_texts = {UiText::tape_record, UiText::play,       UiText::tape_pause,
                                                UiText::stop,        UiText::rewind,     UiText::tape_next_block,
                                                UiText::tape_eject,  UiText::tape_insert};
constexpr std::array<UiText, tape_option_count> option_texts = {UiText::tape_fast_loading, UiText::tape_auto_load,
                                                                UiText::tape_auto_play_stop, UiText::tape_detailed_list,
                                                                UiText::tape_loading_noise};

// Block numbers have 64 bits here but a seek request carries 32, so a block beyond this limit is
// never sought.
constexpr std::uint64_t max_seek_block = std::numeric_limits<std::uint32_t>::max();

// A machine without the option counts as having the short list.
bool detailed_list_of(const TapeStatus& status) { return status.options[tape_option_detailed_list].value_or(false); }

}  // namespace

bool tape_block_carries_data(MediaBlockKind kind) {
  switch (kind) {
    case MediaBlockKind::data:
    case MediaBlockKind::header:
    case MediaBlockKind::turbo:
    case MediaBlockKind::pure_data:
    case MediaBlockKind::direct:
    case MediaBlockKind::general: return true;
    default: return false;
  }
}

// Newer values win and flags stay set once raised. The pause mark is taken over only together with
// an order, so a later request without one, such as a plain seek, cannot strip it from an earlier
// stop.
void TapeRecorderRequests::merge(const TapeRecorderRequests& newer) {
  if (newer.seek_block) seek_block = newer.seek_block;
  if (newer.order) {
    order = newer.order;
    as_pause = newer.as_pause;
  }
  if (newer.option) option = newer.option;
  insert = insert || newer.insert;
  eject = eject || newer.eject;
  closed = closed || newer.closed;
}

std::string tape_block_text(const MediaBlockInfo& block) {
  // The count chooses between the two wordings, which lets a single byte have a text of its own.
  const auto with_bytes = [&](UiText many, UiText one) {
    return format_text(ui_text(number_form(block.bytes, many, one)), block.bytes);
  };
  switch (block.kind) {
    case MediaBlockKind::data: return with_bytes(UiText::block_data, UiText::block_data_one_byte);
    case MediaBlockKind::header: {
      // A missing header type is treated as 3, and larger types are clamped to 3, so the offset
      // never leaves the four rows: type 7 reads as bytes.
      const std::uint8_t type = block.header_type.value_or(3);
      // Program, number array, character array and bytes: four rows in header-type order.
      const auto kind = ui_text_after(UiText::block_program, std::min<std::uint8_t>(type, 3));
      return format_text(ui_text(kind), block.name);
    }
    case MediaBlockKind::turbo: return with_bytes(UiText::block_turbo_data, UiText::block_turbo_data_one_byte);
    case MediaBlockKind::pure_data: return with_bytes(UiText::block_pure_data, UiText::block_pure_data_one_byte);
    case MediaBlockKind::tone: return std::string(ui_text(UiText::block_tone));
    case MediaBlockKind::pulses: return std::string(ui_text(UiText::block_pulses));
    case MediaBlockKind::direct:
      return with_bytes(UiText::block_direct_recording, UiText::block_direct_recording_one_byte);
    case MediaBlockKind::general:
      return with_bytes(UiText::block_generalized_data, UiText::block_generalized_data_one_byte);
    case MediaBlockKind::pause: return std::string(ui_text(UiText::block_pause));
    case MediaBlockKind::stop: return std::string(ui_text(UiText::block_stop_48k));
    case MediaBlockKind::level: return std::string(ui_text(UiText::block_signal_level));
    default: return std::string(ui_text(UiText::block_unknown));
  }
}

std::string_view tape_button_label(std::uint8_t button) {
  return button < button_texts.size() ? ui_text(button_texts[button]) : std::string_view{};
}

std::string_view tape_option_default_label(std::uint8_t option) {
  return option < option_texts.size() ? ui_text(option_texts[option]) : std::string_view{};
}

void TapeRecorderModel::clear() {
  status = TapeStatus{};
  blocks.clear();
  rows.clear();
  selected_row.reset();
  scroll_to_selection = false;
  open = true;
}

// The rows index into the block list, so they must be rebuilt as soon as it is replaced.
void TapeRecorderModel::set_blocks(std::vector<MediaBlockInfo> new_blocks) {
  blocks = std::move(new_blocks);
  rebuild_rows();
}

bool TapeRecorderModel::detailed_list() const { return detailed_list_of(status); }

// The range test comes first because it guards the access to the block's kind.
bool TapeRecorderModel::shows(std::uint64_t block) const {
  return block < blocks.size() && (detailed_list() || tape_block_carries_data(blocks[block].kind));
}

// Row positions change their meaning with the filter, so the old selection is dropped in favour of
// the row the tape is at, and the panel is asked to scroll there.
void TapeRecorderModel::rebuild_rows() {
  rows.clear();
  for (std::uint64_t block = 0; block < blocks.size(); ++block) {
    if (shows(block)) rows.push_back(block);
  }
  selected_row = current_row();
  scroll_to_selection = true;
}

// Needs ascending rows for the binary search. With rows 1, 3, 6 and the tape at block 4, the
// search stops at 6 and the answer is row 1, which is block 3. At block 0 no visible row precedes
// the tape, so there is no current row.
std::optional<std::uint64_t> TapeRecorderModel::current_row_of(const TapeStatus& snapshot) const {
  if (!snapshot.has_tape || rows.empty()) return std::nullopt;
  // A hidden block counts towards the visible one before it, so the mark stays on
  // the data block a pause or tone follows.
  const auto after = std::upper_bound(rows.begin(), rows.end(), snapshot.current_block);
  if (after == rows.begin()) return std::nullopt;
  return static_cast<std::uint64_t>(after - rows.begin()) - 1;
}

std::optional<std::uint64_t> TapeRecorderModel::current_row() const { return current_row_of(status); }

bool TapeRecorderModel::set_status(TapeStatus new_status) {
  if (new_status == status) return false;
  const auto& old_option = status.options[tape_option_detailed_list];
  const auto& new_option = new_status.options[tape_option_detailed_list];
  // An option that appears or disappears counts as a change too, even from absent to off. This has
  // to be worked out before the move below, since old_option refers into the stored status.
  const bool list_may_change = old_option.has_value() && new_option.has_value()
                                   ? *old_option != *new_option
                                   : old_option.has_value() != new_option.has_value();
  // Taken before the status is overwritten, and against the same rows as new_row, so a difference
  // means the tape itself moved. Going from a data block to the hidden pause after it keeps the
  // row, and with it the user's pick.
  const auto old_row = current_row_of(status);
  status = std::move(new_status);
  if (list_may_change) {
    rebuild_rows();
    return true;
  }
  // The user's pick survives snapshots until the tape itself moves to another row.
  const auto new_row = current_row();
  if (new_row != old_row) selected_row = new_row;
  return true;
}

std::array<std::string, 3> TapeRecorderModel::row_texts(std::uint64_t row) const {
  if (row >= rows.size() || rows[row] >= blocks.size()) return {};
  const std::uint64_t block = rows[row];
  const std::string_view mark = current_row() == row ? "\u00BB " : "";
  // Rounded up to the next tenth, so a block of a few milliseconds never reads 0:00.0.
  const std::uint64_t c = blocks[block].ms + 99;
  return {fmt::format("{}{}", mark, block + 1), tape_block_text(blocks[block]),
          fmt::format("{}:{:02}.{}", c / 60000, c / 1000 % 60, c / 100 % 10)};
}

// Searches strictly after the current block and skips what the list hides, so the next button
// follows the visible rows. Nothing is found once the last visible block is reached.
std::optional<std::uint64_t> TapeRecorderModel::next_shown_block() const {
  for (std::uint64_t block = status.current_block + 1; block < blocks.size() && block <= max_seek_block; ++block) {
    if (shows(block)) return block;
  }
  return std::nullopt;
}

bool TapeRecorderModel::button_enabled(std::uint8_t button) const {
  const bool base = status.has_recorder && status.has_tape;
  switch (button) {
    case tape_button_play: {
      if (!base) return false;
      if (!status.playing) return true;
      const auto current = current_row();
      // During playback the play button serves only as a jump, so it needs a selected row other
      // than the current one.
      return selected_row && *selected_row < rows.size() && (!current || *current != *selected_row);
    }
    case tape_button_pause:
    case tape_button_stop: return base && (status.playing || status.paused);
    case tape_button_rewind:
    case tape_button_eject: return base;
    case tape_button_next: return base && next_shown_block().has_value();
    case tape_button_insert: return status.has_recorder;
    default: return false;
  }
}

TapeRecorderRequests TapeRecorderModel::press(std::uint8_t button) const {
  TapeRecorderRequests requests;
  // A disabled button yields an empty request. The next case relies on this check: it dereferences
  // next_shown_block, which is known to hold a value once the button is enabled.
  if (!button_enabled(button)) return requests;
  switch (button) {
    case tape_button_play: {
      requests.order = PLENA_MEDIA_PLAY;
      // Play seeks only when another row is selected. With the current row selected it sends no
      // seek, so a tape stopped in the middle is not sent back to the block's start.
      if (selected_row && *selected_row < rows.size() && current_row() != selected_row &&
          rows[*selected_row] <= max_seek_block) {
        requests.seek_block = static_cast<std::uint32_t>(rows[*selected_row]);
      }
      break;
    }
    case tape_button_pause:
      // One button works both ways, and the paused state decides the direction.
      requests.order = status.paused ? PLENA_MEDIA_PLAY : PLENA_MEDIA_STOP;
      requests.as_pause = !status.paused;
      break;
    case tape_button_stop: requests.order = PLENA_MEDIA_STOP; break;
    case tape_button_rewind: requests.order = PLENA_MEDIA_REWIND; break;
    case tape_button_next:
      requests.seek_block = static_cast<std::uint32_t>(*next_shown_block());
      // The play order goes along only if the tape was already running; otherwise the request is a
      // seek alone.
      if (status.playing) requests.order = PLENA_MEDIA_PLAY;
      break;
    case tape_button_eject: requests.eject = true; break;
    case tape_button_insert: requests.insert = true; break;
    default: break;
  }
  return requests;
}

std::string TapeRecorderModel::option_label(std::uint8_t option) const {
  // The checked access comes before the default lookup, so a bad option throws instead of yielding
  // an empty label.
  const std::string& label = status.option_labels.at(option);
  return label.empty() ? std::string(tape_option_default_label(option)) : label;
}

TapeStatusText TapeRecorderModel::status_text() const {
  TapeStatusText text;
  if (!status.has_recorder) {
    text.title = ui_text(UiText::no_tape_recorder);
    return text;
  }
  if (!status.has_tape) {
    text.title = ui_text(UiText::tape_no_tape);
    return text;
  }
  // Counts from 1 and stops at the last block: in a tape of 4, block 0 shows as 1 with progress
  // 0.25, and a position past the end shows as 4 with progress 1.
  const std::uint64_t shown = std::min(status.current_block + 1, status.block_count);
  text.title = status.name;
  text.block_line = format_text(ui_text(UiText::block_of), shown, status.block_count);
  text.state = ui_text(status.playing  ? UiText::status_playing
                       : status.paused ? UiText::tape_paused
                                       : UiText::status_stopped);
  // An empty tape would otherwise divide zero by zero.
  text.progress = status.block_count == 0 ? 0.0 : static_cast<double>(shown) / static_cast<double>(status.block_count);
  text.playing = status.playing;
  text.paused = status.paused;
  return text;
}

// Without a recorder this stays empty because status_text already says so. A tape whose blocks are
// all hidden by the short list gets the same text as one with no blocks.
std::string TapeRecorderModel::empty_text() const {
  if (!rows.empty() || !status.has_recorder) return {};
  return std::string(ui_text(status.has_tape ? UiText::tape_no_blocks : UiText::tape_press_insert));
}

}  // namespace plena::frontend
