#include "frontend/tape_deck.hpp"

#include <cstdint>

#include "ui/tape_recorder_model.hpp"

namespace plena::frontend {

void TapeDeck::ordered(bool pause) {
  paused_ = pause;
  pause_seen_stopped_ = false;
}

bool TapeDeck::settle(const MediaUnitInfo* tape) {
  TapeIdentity identity;
  if (tape && tape->loaded) {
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
  if (identity_ == identity) return false;
  identity_ = identity;
  paused_ = false;
  blocks_.clear();
  return true;
}

std::optional<std::uint32_t> TapeDeck::next_block(const MediaUnitInfo& tape, bool detailed) const {
  for (std::uint64_t block = tape.position + 1; block < blocks_.size() && block <= UINT32_MAX; ++block) {
    if (detailed || tape_block_carries_data(blocks_[block].kind)) return static_cast<std::uint32_t>(block);
  }
  return std::nullopt;
}

}  // namespace plena::frontend
