#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "session/core_records.hpp"

namespace plena::frontend {

// The tape last seen in the tape drive.
struct TapeIdentity {
  std::string name;
  std::uint64_t block_count = 0;

  bool operator==(const TapeIdentity&) const = default;
};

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
  // After an order to the deck: a pause holds until the tape has been seen stopped and
  // then moving again.
  void ordered(bool pause);
  // Follows the drive as the session shows it (none: the machine has no tape drive); true
  // when another tape is there, whose blocks are then forgotten.
  bool settle(const MediaUnitInfo* tape);
  // The block after the current one that the list shows (every block when detailed).
  std::optional<std::uint32_t> next_block(const MediaUnitInfo& tape, bool detailed) const;

 private:
  std::optional<TapeIdentity> identity_;
  std::vector<MediaBlockInfo> blocks_;
  bool blocks_supported_ = false;
  bool paused_ = false;
  bool pause_seen_stopped_ = false;
};

}  // namespace plena::frontend
