#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sdk/plena_core.h"
#include "session/core_records.hpp"

namespace plena::frontend {

inline constexpr std::size_t tape_option_count = 5;
inline constexpr std::uint8_t tape_option_detailed_list = 3;

inline constexpr std::uint8_t tape_button_record = 0;
inline constexpr std::uint8_t tape_button_play = 1;
inline constexpr std::uint8_t tape_button_pause = 2;
inline constexpr std::uint8_t tape_button_stop = 3;
inline constexpr std::uint8_t tape_button_rewind = 4;
inline constexpr std::uint8_t tape_button_next = 5;
inline constexpr std::uint8_t tape_button_eject = 6;
inline constexpr std::uint8_t tape_button_insert = 7;

// What the window application knows of the tape deck in one frame.
struct TapeStatus {
  bool has_recorder = false;
  bool has_tape = false;
  std::string name;
  bool playing = false;
  std::uint64_t current_block = 0;
  std::uint64_t block_count = 0;
  bool paused = false;
  // Absent where the machine lacks the option.
  std::array<std::optional<bool>, tape_option_count> options{};
  // Empty means the default label.
  std::array<std::string, tape_option_count> option_labels{};

  bool operator==(const TapeStatus&) const = default;
};

struct TapeOptionChange {
  std::uint8_t index = 0;
  bool value = false;

  bool operator==(const TapeOptionChange&) const = default;
};

// What a tape panel asks for during one frame.
struct TapeRecorderRequests {
  std::optional<std::uint32_t> seek_block;
  std::optional<std::uint32_t> order;  // PLENA_MEDIA_PLAY, _STOP or _REWIND
  // Travels with `order`: the stop is a pause, or the play ends one.
  bool as_pause = false;
  bool insert = false;
  bool eject = false;
  std::optional<TapeOptionChange> option;
  bool closed = false;

  // Folds the later requests of the same frame into these.
  void merge(const TapeRecorderRequests& newer);

  bool operator==(const TapeRecorderRequests&) const = default;
};

struct TapeStatusText {
  std::string title;
  std::string block_line;
  std::string state;
  double progress = 0;
  bool playing = false;
  bool paused = false;
};

// Data blocks and headers; tones, pulses, pauses and the like only show in the detailed
// list, where the user asked to see the tape's whole structure.
bool tape_block_carries_data(MediaBlockKind kind);

// The content column of a block ("Program: {}", "Pause", ...) in the current language.
std::string tape_block_text(const MediaBlockInfo& block);

// Empty for a number outside the deck's eight buttons or five options.
std::string_view tape_button_label(std::uint8_t button);
std::string_view tape_option_default_label(std::uint8_t option);

// Everything both tape panels show, so the drawn and the native one behave alike.
struct TapeRecorderModel {
  TapeStatus status;
  std::vector<MediaBlockInfo> blocks;
  std::vector<std::uint64_t> rows;  // block numbers of the visible rows, ascending
  std::optional<std::uint64_t> selected_row;
  bool scroll_to_selection = false;
  bool open = false;
  bool focus_request = false;

  // Back to an empty, open panel.
  void clear();
  void set_blocks(std::vector<MediaBlockInfo> new_blocks);
  void rebuild_rows();
  // False, changing nothing, when the snapshot equals the stored one.
  bool set_status(TapeStatus new_status);

  std::optional<std::uint64_t> current_row() const;
  // Number, content and duration of a row; three empty texts past the rows.
  std::array<std::string, 3> row_texts(std::uint64_t row) const;
  bool button_enabled(std::uint8_t button) const;
  TapeRecorderRequests press(std::uint8_t button) const;
  // Throws std::out_of_range for an option above 4.
  std::string option_label(std::uint8_t option) const;
  TapeStatusText status_text() const;
  std::string empty_text() const;

 private:
  bool detailed_list() const;
  bool shows(std::uint64_t block) const;
  std::optional<std::uint64_t> current_row_of(const TapeStatus& snapshot) const;
  std::optional<std::uint64_t> next_shown_block() const;
};

}  // namespace plena::frontend
