#include "devices/tape_player.hpp"

#include <utility>

namespace plena {
namespace {

bool is_rom_block(const media::TapeBlock& block) {
  const auto* data = std::get_if<media::DataBlock>(&block);
  return data != nullptr && data->rom_timing;
}

}  // namespace

void TapePlayer::reset_position() {
  playing = false;
  level = false;
  block = 0;
  phase = TapePhase::start;
  counter = 0;
  next_edge = 0;
  pending = PulseCode::keep;
  boundary = false;
  last_change = 0;
  remainder = 0;
  pending_length = 0;
  natural_edges = 0;
  repeat = 0;
  pulse = 0;
  carry = 0;
  paused = false;
  paused_remaining = 0;
}

void TapePlayer::set_blocks(media::Tape tape) {
  blocks = std::move(tape);
  ++revision;
  inserted = true;
  reset_position();
}

bool TapePlayer::seek_block(std::uint64_t index) {
  if (index >= blocks.size()) return false;
  reset_position();
  block = index;
  return true;
}

void TapePlayer::append_block(media::TapeBlock added) {
  blocks.push_back(std::move(added));
  ++revision;
}

void TapePlayer::eject() {
  set_blocks({});
  inserted = false;
}

void TapePlayer::rewind() { reset_position(); }

void TapePlayer::play(std::uint64_t now) {
  if (playing || block >= blocks.size()) return;
  playing = true;
  if (paused) {
    paused = false;
    next_edge = now + paused_remaining;
    return;
  }
  // The first event falls due at once without an edge and fetches the first pulse.
  next_edge = now;
  pending = PulseCode::keep;
  boundary = false;
  pending_length = 0;
}

void TapePlayer::enter_next_block() {
  if (block < blocks.size()) ++block;
  phase = TapePhase::start;
  counter = 0;
  repeat = 0;
  pulse = 0;
  carry = 0;
  boundary = true;
}

void TapePlayer::finish_block(bool with_pause) {
  if (block < blocks.size() && with_pause && is_rom_block(blocks[block]) &&
      std::get<media::DataBlock>(blocks[block]).pause_ms != 0) {
    phase = TapePhase::pause;
    counter = 0;
    boundary = false;
    return;
  }
  enter_next_block();
}

bool TapePlayer::stops_here() const { return stop_at_rom_blocks && is_rom_block(blocks[block]); }

void TapePlayer::advance() {
  next_pending_length = 0;
  if (block >= blocks.size()) {
    playing = false;
    pending_length = 0;
    return;
  }
  std::uint32_t length = 0;
  PulseCode code = PulseCode::stop;
  // A ROM-timed block is only a stop when the tape runs into it, so that a trap can copy it.
  bool stop = false;
  if (boundary) {
    boundary = false;
    stop = stops_here();
  }
  while (!stop && !next_pulse(length, code)) {
    enter_next_block();
    if (block >= blocks.size()) {
      playing = false;
      pending_length = 0;
      return;
    }
    boundary = false;
    stop = stops_here();
  }
  if (stop) {
    length = 0;
    code = PulseCode::stop;
  }
  std::uint64_t cycles = length;
  if (clock_hz != media::tape_reference_hz) {
    const std::uint64_t x = std::uint64_t{length} * clock_hz + remainder;
    remainder = x % media::tape_reference_hz;
    cycles = x / media::tape_reference_hz;
  }
  next_edge += cycles;
  pending = code;
  pending_length = next_pending_length;
}

void TapePlayer::catch_up(std::uint64_t now) {
  while (playing && now >= next_edge) {
    switch (pending) {
      case PulseCode::toggle:
        level = !level;
        last_change = next_edge;
        break;
      case PulseCode::low:
      case PulseCode::high: {
        const bool target = pending == PulseCode::high;
        if (level != target) {
          level = target;
          last_change = next_edge;
        }
        break;
      }
      case PulseCode::stop:
        playing = false;
        ++natural_edges;
        return;
      default: break;
    }
    ++natural_edges;
    advance();
  }
}

void TapePlayer::pause_at(std::uint64_t now) {
  catch_up(now);
  if (!playing) return;
  paused_remaining = next_edge > now ? next_edge - now : 0;
  paused = true;
  playing = false;
}

void TapePlayer::stop_at(std::uint64_t now) {
  catch_up(now);
  playing = false;
  paused = false;
}

}  // namespace plena
