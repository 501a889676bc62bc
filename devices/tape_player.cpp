#include "devices/tape_player.hpp"

#include <algorithm>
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
  // Recorded at the end of the tape, the block leaves the tape after it, where a deck's head
  // stops once it has written; recorded with the tape wound back, it still goes at the end.
  const bool at_end = block >= blocks.size();
  blocks.push_back(std::move(added));
  ++revision;
  if (at_end) block = blocks.size();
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

// A run of equal edges costs one step, however many of them fall due by `now`: pulses of a
// T-state or two (a zero length plays as one) would otherwise cost a step each, several per
// machine cycle. The result is the one the single steps give, remainder included.
void TapePlayer::skip_equal_pulses(std::uint64_t now) {
  if (boundary || now < next_edge || clock_hz == 0) return;
  // Both products below stay under 2^63; a longer run goes on at the next pass.
  constexpr std::uint64_t room = std::uint64_t{1} << 62;
  const std::uint64_t span = std::min(now - next_edge, room / media::tape_reference_hz - 1);
  // With the machine on the reference clock a pulse lasts its length and the remainder stays.
  const std::uint64_t base = clock_hz == media::tape_reference_hz ? 0 : remainder;
  // Pulse j falls due at next_edge + (base + j * step) / tape_reference_hz, and no pulse is
  // shorter than a T-state: most calls end here, with no pulse due.
  const std::uint64_t due_before = (span + 1) * media::tape_reference_hz - base;
  if (due_before <= clock_hz) return;
  std::uint32_t length = 0;
  std::uint64_t ahead = equal_pulses_ahead(length);
  const std::uint64_t step = std::uint64_t{length} * clock_hz;
  if (ahead == 0 || step >= due_before) return;
  const std::uint64_t due = std::min({ahead, room / step, (due_before - 1) / step});
  if (due == 0) return;
  const std::uint64_t x = base + due * step;
  next_edge += x / media::tape_reference_hz;
  if (clock_hz != media::tape_reference_hz) remainder = x % media::tape_reference_hz;
  if ((due & 1) != 0) level = !level;
  last_change = next_edge;
  natural_edges += due;
  counter += static_cast<std::uint32_t>(due);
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
    skip_equal_pulses(now);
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
