// The deck's state block "tape" and the checks after a load.
#include <utility>

#include "devices/tape_player.hpp"
#include "media/tape_bits.hpp"
#include "sdk/state_fields.hpp"

namespace plena {
namespace {

// When known is false, count means nothing and the pulse position cannot be judged.
struct PulseLimit {
  bool known = false;  // the position names a symbol or bit
  std::uint64_t count = 0;
};

// How many pulses the symbol or framed bit at the loaded position has.
PulseLimit current_pulse_limit(const TapePlayer& p) {
  // Reads the staged block and phase, since the live ones are replaced only after the checks, but
  // the live counter, which the load writes directly. A block index equal to the count is a tape
  // that has run out and has no limit.
  if (p.loaded_block >= p.blocks.size()) return {};
  const media::TapeBlock& block = p.blocks[p.loaded_block];
  const auto phase = static_cast<TapePhase>(p.loaded_phase);
  if (const auto* g = std::get_if<media::GeneralBlock>(&block)) {
    const media::TapeSymbol* symbol = nullptr;
    if (phase == TapePhase::pilot && p.counter < g->pilot_stream.size()) {
      const auto index = g->pilot_stream[p.counter].symbol;
      // A symbol index outside its table leaves the limit unknown; give_symbol then ends such a
      // symbol without an event if pulse is not 0.
      if (index < g->pilot_symbols.size()) symbol = &g->pilot_symbols[index];
    } else if (phase >= TapePhase::sync1 && phase <= TapePhase::data && p.counter < g->symbol_count) {
      const std::uint64_t value = media::tape_bits::data_symbol(*g, p.counter);
      if (value < g->data_symbols.size()) symbol = &g->data_symbols[value];
    }
    if (symbol != nullptr) return {true, symbol->pulses.size()};
    return {};
  }
  if (const auto* f = std::get_if<media::FramedDataBlock>(&block)) {
    const std::uint64_t frame = media::tape_bits::frame_bits(*f);
    if (phase < TapePhase::sync1 || phase > TapePhase::data || p.counter >= frame * f->data.size()) return {};
    const bool one = media::tape_bits::framed_bit(*f, p.counter);
    return {true, one ? f->one_pulses_per_bit : f->zero_pulses_per_bit};
  }
  return {};
}

// One list serves both saving and loading, so the two cannot drift apart. The tape's blocks,
// clock_hz, inserted and stop_at_rom_blocks are not in it and keep the owner's values.
constexpr auto fields = [](auto& io, auto& p) {
  io.field("playing", p.playing);
  io.field("level", p.level);
  io.field("block", p.loaded_block);
  io.field("phase", p.loaded_phase);
  io.field("counter", p.counter);
  io.field("next_edge", p.next_edge);
  io.field("pending", p.loaded_pending);
  io.field("boundary", p.boundary);
  io.field("last_change", p.last_change);
  io.field("remainder", p.remainder);
  io.field("pending_length", p.loaded_pending_length);
  io.field("natural_edges", p.natural_edges);
  io.field("repeat", p.repeat);
  io.field("pulse", p.pulse);
  io.field("carry", p.carry);
  io.field("paused", p.paused);
  io.field("paused_remaining", p.paused_remaining);
};

}  // namespace

// The position travels in the loaded_* fields, which resume_after_load checks before use.
void TapePlayer::stage_position() {
  // Saving writes these copies. Loading fills them first too, so that they hold the present
  // position if the load fails.
  loaded_block = block;
  loaded_phase = std::to_underlying(phase);
  loaded_pending = static_cast<std::uint8_t>(pending);
  loaded_pending_length = pending_length;
}

// The generators reset pulse to 0 as soon as it reaches the count, so a symbol of two pulses can
// only be saved with pulse 0 or 1.
bool TapePlayer::pulse_is_consistent() const {
  if (pulse == 0) return true;
  const PulseLimit limit = current_pulse_limit(*this);
  return !limit.known || pulse < limit.count;
}

// The tape must already be in place, because the block index and the pulse are checked against it.
void TapePlayer::resume_after_load() {
  // The pulse check comes last, as it casts the staged phase, whose range has been tested by then.
  if (loaded_block > blocks.size() || loaded_phase > std::to_underlying(TapePhase::finished) || loaded_pending > 4 ||
      loaded_pending_length > 2 || !pulse_is_consistent()) {
    // next_edge, repeat, pulse and carry may keep their loaded values: play sets next_edge anew
    // when not paused, and the block kinds that use the others clear them in their start phase.
    playing = false;
    paused = false;
    block = 0;
    phase = TapePhase::start;
    counter = 0;
    pending = PulseCode::keep;
    boundary = false;
    pending_length = 0;
    return;
  }
  block = loaded_block;
  phase = static_cast<TapePhase>(loaded_phase);
  pending = static_cast<PulseCode>(loaded_pending);
  pending_length = loaded_pending_length;
  // The end of the tape is a valid position, but nothing is left there to play.
  if (block == blocks.size()) playing = false;
}

void TapePlayer::save_state(sdk::StateWriter& writer) {
  stage_position();
  sdk::save_block(writer, tape_state_block, tape_state_version, *this, fields);
}

void TapePlayer::load_state(sdk::StateReader& reader) {
  stage_position();
  // A failed load leaves the deck as it was.
  sdk::load_whole(reader,
                  [this](sdk::StateLoad& io) { io.block(tape_state_block, tape_state_version, *this, fields); });
}

}  // namespace plena
