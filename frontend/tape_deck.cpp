/*
 * Follows the first tape drive among the session's units and turns the tape panel's requests into
 * orders. follow finds the drive and lets settle compare its tape with the one remembered; a
 * difference empties the block list and may name a drive to ask for a new one. carry_out sends
 * orders to the drive and records the pause that settle later ends. status only reads, so its
 * pause is as recent as the last settle or ordered call.
 */
#include "frontend/tape_deck.hpp"

#include <cstdint>

#include "ui/tape_recorder_model.hpp"

namespace plena::frontend {

namespace {

// The index counts all units, not just tape drives: a disk followed by a tape gives 1. It is left
// untouched when there is no tape drive.
const MediaUnitInfo* first_tape_drive(const std::vector<MediaUnitInfo>& units, std::uint32_t* index = nullptr) {
  for (std::size_t i = 0; i < units.size(); ++i) {
    if (units[i].kind != PLENA_MEDIA_TAPE) continue;
    if (index) *index = static_cast<std::uint32_t>(i);
    return &units[i];
  }
  return nullptr;
}

}  // namespace

TapePanelAnswer answer_tape_panel(const TapeRecorderRequests& taken, const config::UiPreferences& preferences) {
  TapePanelAnswer answer;
  UiRequests& requests = answer.requests;
  requests.tape_seek_block = taken.seek_block;
  requests.tape_control = taken.order;
  requests.tape_pause = taken.as_pause;
  if (taken.insert) requests.ask(MenuCommand::insert_tape);
  requests.eject_tape = taken.eject;
  if (taken.option) {
    const bool value = taken.option->value;
    // Indices 0, 2 and 4 are options of the machine; 1 and 3 are preferences, sent as a full copy
    // with one field changed. Any other index asks for nothing.
    switch (taken.option->index) {
      case 0: answer.machine_option = {"fast_load", value}; break;
      case 2: answer.machine_option = {"tape_auto_play", value}; break;
      case 4: answer.machine_option = {"tape_sound", value}; break;
      case 1:
        requests.preferences = preferences;
        requests.preferences->tape_autoload = value;
        break;
      case 3:
        requests.preferences = preferences;
        requests.preferences->tape_detailed = value;
        break;
      default: break;
    }
  }
  return answer;
}

void TapeDeck::ordered(bool pause) {
  paused_ = pause;
  pause_seen_stopped_ = false;
}

bool TapeDeck::settle(const MediaUnitInfo* tape) {
  TapeIdentity identity;
  if (tape && tape->loaded) {
    // The drive may still be active when first seen after a pause order, so that alone must not
    // end the pause. Seen as active, stopped, active, it keeps the pause for the first two and
    // ends it at the third.
    if (paused_) {
      if (!tape->active) {
        pause_seen_stopped_ = true;
      } else if (pause_seen_stopped_) {
        paused_ = false;
      }
    }
    identity = TapeIdentity{tape->medium_name, tape->length};
  } else {
    paused_ = false;
  }
  // identity_ starts without a value, which equals no identity, so the first call reports a change
  // even with an empty drive.
  if (identity_ == identity) return false;
  identity_ = identity;
  paused_ = false;
  blocks_.clear();
  return true;
}

TapeChange TapeDeck::follow(const std::vector<MediaUnitInfo>& units) {
  std::uint32_t drive = 0;
  const MediaUnitInfo* tape = first_tape_drive(units, &drive);
  TapeChange change;
  change.changed = settle(tape);
  if (change.changed && tape && tape->loaded && blocks_supported_) change.list_drive = drive;
  return change;
}

TapeStatus TapeDeck::status(const std::vector<MediaUnitInfo>& units) const {
  TapeStatus status;
  const MediaUnitInfo* tape = first_tape_drive(units);
  if (!tape) return status;
  status.has_recorder = true;
  status.has_tape = tape->loaded != 0;
  status.name = tape->medium_name;
  status.playing = tape->active != 0;
  status.current_block = tape->position;
  status.block_count = tape->length;
  status.paused = paused_;
  return status;
}

std::optional<std::uint32_t> TapeDeck::next_block(const MediaUnitInfo& tape, bool detailed) const {
  // With position 2 and blocks 3 and 4 carrying no data, the answer is 5 if that block does, but 3
  // when detailed.
  for (std::uint64_t block = tape.position + 1; block < blocks_.size() && block <= UINT32_MAX; ++block) {
    if (detailed || tape_block_carries_data(blocks_[block].kind)) return static_cast<std::uint32_t>(block);
  }
  return std::nullopt;
}

void TapeDeck::carry_out(const ui_request::TapeOrder& order, MediaDrives& drives) {
  const std::optional<std::uint32_t> tape = drives.unit(PLENA_MEDIA_TAPE, 0);
  if (!tape) return;
  if (order.eject) drives.eject(PLENA_MEDIA_TAPE, 0);
  if (order.seek_block) drives.seek(*tape, *order.seek_block);
  if (order.control) drives.control(*tape, *order.control);
  // Recorded for the order as a whole: one without a pause ends a pause held until then.
  ordered(order.pause);
}

void TapeDeck::show_recorder(MediaDrives& drives, ToolWindows& tools) const {
  if (drives.unit_or_refuse(PLENA_MEDIA_TAPE, 0)) tools.show_tape_recorder(blocks_);
}

}  // namespace plena::frontend
