/*
 * Keeps a tape as a list of blocks with a position in it, and moves its signal level against a
 * clock count the caller passes in. set_blocks or seek_block sets the position, play makes an
 * event due, and catch_up handles what is due up to the given time. A restored state goes into the
 * loaded fields first, and resume_after_load then checks and applies it.
 */
#pragma once
#include <cstdint>
#include <utility>
#include <vector>

#include "media/tape_block.hpp"

// Interim: the deck operations the two machines call, with the shared tape player's names
// and fields, until that player is in the tree. It schedules no pulses: a started tape
// stops at its first event. It lives in the core's namespace so that it never meets the
// shared player's definition.
namespace plena::cores::zx81_ace {

class TapePlayer {
 public:
  std::vector<media::TapeBlock> blocks;
  std::uint64_t clock_hz = 3'500'000;
  bool inserted = false;
  bool playing = false;
  bool level = false;
  std::uint64_t block = 0;
  std::uint8_t phase = 0;
  std::uint32_t counter = 0;
  std::uint64_t next_edge = 0;
  std::uint8_t pending = 3;
  bool boundary = false;
  bool stop_at_rom_blocks = false;
  std::uint64_t last_change = 0;
  std::uint8_t pending_length = 0;
  std::uint64_t natural_edges = 0;
  std::uint32_t repeat = 0;
  std::uint32_t pulse = 0;
  std::uint32_t carry = 0;
  bool paused = false;
  std::uint64_t paused_remaining = 0;
  std::uint64_t loaded_block = 0;
  std::uint8_t loaded_phase = 0;
  std::uint8_t loaded_pending = 3;
  std::uint8_t loaded_pending_length = 0;

  void set_blocks(std::vector<media::TapeBlock> tape) {
    blocks = std::move(tape);
    rewind();
    inserted = true;
  }
  bool seek_block(std::uint64_t index) {
    // Tested before the rewind, so a refused index leaves the position and a playing tape alone. A
    // valid one stops the tape.
    if (index >= blocks.size()) return false;
    rewind();
    block = index;
    return true;
  }
  void append_block(media::TapeBlock tape_block) { blocks.push_back(std::move(tape_block)); }
  void play(std::uint64_t now) {
    if (playing || block >= blocks.size()) return;
    playing = true;
    if (paused) {
      paused = false;
      // Continues the interrupted wait: with now at 1000 and 200 remaining, the next event is due
      // at 1200.
      next_edge = now + paused_remaining;
    } else {
      next_edge = now;
      pending = 3;
      boundary = false;
      pending_length = 0;
    }
  }
  void finish_block(bool with_pause) {
    if (block < blocks.size()) {
      // A ROM-timed data block with a pause stays current and goes to phase 6. Otherwise the next
      // block becomes current, at most up to blocks.size(), which means the end of the tape.
      if (const auto* data = std::get_if<media::DataBlock>(&blocks[block]);
          data != nullptr && data->rom_timing && with_pause && data->pause_ms != 0) {
        phase = 6;
        counter = 0;
        boundary = false;
        return;
      }
      ++block;
    }
    phase = 0;
    counter = repeat = pulse = carry = 0;
    boundary = true;
  }
  void advance() { playing = false; }
  void catch_up(std::uint64_t now) {
    while (playing && now >= next_edge) {
      switch (pending) {
        case 0:
          level = !level;
          // Takes the time the event was due, not now, so a late call still records the right
          // moment.
          last_change = next_edge;
          break;
        case 1:
        case 2:
          // Setting a level the signal already has is no change, so last_change stays.
          if (level != (pending == 2)) last_change = next_edge;
          level = pending == 2;
          break;
        case 4:
          playing = false;
          ++natural_edges;
          return;
        default: break;
      }
      ++natural_edges;
      advance();
    }
  }
  void resume_after_load() {
    // A position equal to blocks.size() is valid and means the end of the tape. Values out of
    // range put the deck back at the start, stopped.
    if (loaded_block > blocks.size() || loaded_phase > 7 || loaded_pending > 4 || loaded_pending_length > 2) {
      playing = paused = false;
      block = 0;
      phase = 0;
      counter = 0;
      pending = 3;
      boundary = false;
      pending_length = 0;
      return;
    }
    block = loaded_block;
    phase = loaded_phase;
    pending = loaded_pending;
    pending_length = loaded_pending_length;
    if (block == blocks.size()) playing = false;
  }

 private:
  // Leaves blocks and inserted alone, which is why set_blocks sets inserted itself.
  void rewind() {
    playing = level = boundary = paused = false;
    block = 0;
    phase = 0;
    counter = repeat = pulse = carry = 0;
    next_edge = last_change = natural_edges = paused_remaining = 0;
    pending = 3;
    pending_length = 0;
  }
};

}  // namespace plena::cores::zx81_ace
