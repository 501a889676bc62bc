#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "config/ui_preferences.hpp"

#include "frontend/media_drives.hpp"
#include "frontend/tool_windows.hpp"
#include "session/core_records.hpp"
#include "ui/menu_command.hpp"
#include "ui/tape_recorder_model.hpp"
#include "ui/ui_request.hpp"

namespace plena::frontend {

// The tape last seen in the tape drive.
struct TapeIdentity {
  std::string name;
  std::uint64_t block_count = 0;

  bool operator==(const TapeIdentity&) const = default;
};

// What `TapeDeck::follow` saw: another tape, and the drive whose block list is to be asked
// for, if any.
struct TapeChange {
  bool changed = false;
  std::optional<std::uint32_t> list_drive;
};

// The tape panel's requests as the window carries them out: the machine option one of its
// check boxes changed, first, then the window's requests.
struct TapePanelAnswer {
  std::optional<std::pair<std::string, bool>> machine_option;
  UiRequests requests;
};

// The panel's check boxes are the machine's tape options and two of the user's
// preferences (`preferences` is the whole set, as a change of preferences carries it).
TapePanelAnswer answer_tape_panel(const TapeRecorderRequests& taken, const config::UiPreferences& preferences);

// What the window keeps of the tape drive between frames: the tape it last saw, that
// tape's block list and whether the user's last order was a pause.
class TapeDeck {
 public:
  // Whether the running machine lists a tape's blocks.
  void set_blocks_supported(bool supported) { blocks_supported_ = supported; }
  bool blocks_supported() const { return blocks_supported_; }
  void forget_blocks() { blocks_.clear(); }
  const std::vector<MediaBlockInfo>& blocks() const { return blocks_; }
  void take_blocks(std::vector<MediaBlockInfo> blocks) { blocks_ = std::move(blocks); }
  bool paused() const { return paused_; }
  // The orders of one frame to the machine's first tape drive; none without one.
  void carry_out(const ui_request::TapeOrder& order, MediaDrives& drives);
  // The recorder window with the blocks last listed, or why not.
  void show_recorder(MediaDrives& drives, ToolWindows& tools) const;
  // After an order to the deck: a pause holds until the tape has been seen stopped and
  // then moving again.
  void ordered(bool pause);
  // Follows the drive as the session shows it (none: the machine has no tape drive); true
  // when another tape is there, whose blocks are then forgotten.
  bool settle(const MediaUnitInfo* tape);
  // The block after the current one that the list shows (every block when detailed).
  std::optional<std::uint32_t> next_block(const MediaUnitInfo& tape, bool detailed) const;
  // `settle` on the first tape drive among the session's units; a new tape's blocks are
  // asked for only when it is loaded and the machine lists them.
  TapeChange follow(const std::vector<MediaUnitInfo>& units);
  // The recorder as the tape panel shows it, the machine's tape options aside (none
  // without a tape drive).
  TapeStatus status(const std::vector<MediaUnitInfo>& units) const;

 private:
  std::optional<TapeIdentity> identity_;
  std::vector<MediaBlockInfo> blocks_;
  bool blocks_supported_ = false;
  bool paused_ = false;
  bool pause_seen_stopped_ = false;
};

}  // namespace plena::frontend
