// The deck's state block "tape" and the checks after a load.
#include "media/tape_bits.hpp"
#include "devices/tape_player.hpp"

namespace plena {
namespace {

struct PulseLimit {
  bool known = false;  // the position names a symbol or bit
  std::uint64_t count = 0;
};

// How many pulses the symbol or framed bit at the loaded position has.
PulseLimit current_pulse_limit(const TapePlayer& p) {
  if (p.loaded_block >= p.blocks.size()) return {};
  const media::TapeBlock& block = p.blocks[p.loaded_block];
  if (const auto* g = std::get_if<media::GeneralBlock>(&block)) {
    const media::TapeSymbol* symbol = nullptr;
    if (p.loaded_phase == 1 && p.counter < g->pilot_stream.size()) {
      const auto index = g->pilot_stream[p.counter].symbol;
      if (index < g->pilot_symbols.size()) symbol = &g->pilot_symbols[index];
    } else if (p.loaded_phase >= 2 && p.loaded_phase <= 4 && p.counter < g->symbol_count) {
      const std::uint64_t value = media::tape_bits::data_symbol(*g, p.counter);
      if (value < g->data_symbols.size()) symbol = &g->data_symbols[value];
    }
    if (symbol != nullptr) return {true, symbol->pulses.size()};
    return {};
  }
  if (const auto* f = std::get_if<media::FramedDataBlock>(&block)) {
    const std::uint64_t frame = media::tape_bits::frame_bits(*f);
    if (p.loaded_phase < 2 || p.loaded_phase > 4 || p.counter >= frame * f->data.size()) return {};
    const bool one = media::tape_bits::framed_bit(*f, p.counter);
    return {true, one ? f->one_pulses_per_bit : f->zero_pulses_per_bit};
  }
  return {};
}

}  // namespace

bool TapePlayer::pulse_is_consistent() const {
  if (pulse == 0) return true;
  const PulseLimit limit = current_pulse_limit(*this);
  return !limit.known || pulse < limit.count;
}

void TapePlayer::resume_after_load() {
  if (loaded_block > blocks.size() || loaded_phase > 7 || loaded_pending > 4 || loaded_pending_length > 2 ||
      !pulse_is_consistent()) {
    playing = false;
    paused = false;
    block = 0;
    phase = 0;
    counter = 0;
    pending = PulseCode::keep;
    boundary = false;
    pending_length = 0;
    return;
  }
  block = loaded_block;
  phase = loaded_phase;
  pending = static_cast<PulseCode>(loaded_pending);
  pending_length = loaded_pending_length;
  if (block == blocks.size()) playing = false;
}

void TapePlayer::save_state(sdk::StateWriter& writer) {
  loaded_block = block;
  loaded_phase = phase;
  loaded_pending = static_cast<std::uint8_t>(pending);
  loaded_pending_length = pending_length;
  writer.begin_block(tape_state_block, tape_state_version);
  writer.put_bool(playing);
  writer.put_bool(level);
  writer.put_u64(loaded_block);
  writer.put_u8(loaded_phase);
  writer.put_u32(counter);
  writer.put_u64(next_edge);
  writer.put_u8(loaded_pending);
  writer.put_bool(boundary);
  writer.put_u64(last_change);
  writer.put_u64(remainder);
  writer.put_u8(loaded_pending_length);
  writer.put_u64(natural_edges);
  writer.put_u32(repeat);
  writer.put_u32(pulse);
  writer.put_u32(carry);
  writer.put_bool(paused);
  writer.put_u64(paused_remaining);
  writer.end_block();
}

void TapePlayer::load_state(sdk::StateReader& reader) {
  loaded_block = block;
  loaded_phase = phase;
  loaded_pending = static_cast<std::uint8_t>(pending);
  loaded_pending_length = pending_length;
  // Read into copies so that a failed load leaves the deck as it was.
  TapePlayer next;
  next.playing = playing;
  next.level = level;
  next.loaded_block = loaded_block;
  next.loaded_phase = loaded_phase;
  next.counter = counter;
  next.next_edge = next_edge;
  next.loaded_pending = loaded_pending;
  next.boundary = boundary;
  next.last_change = last_change;
  next.remainder = remainder;
  next.loaded_pending_length = loaded_pending_length;
  next.natural_edges = natural_edges;
  next.repeat = repeat;
  next.pulse = pulse;
  next.carry = carry;
  next.paused = paused;
  next.paused_remaining = paused_remaining;
  reader.begin_block(tape_state_block, tape_state_version);
  reader.read_bool("playing", next.playing);
  reader.read_bool("level", next.level);
  reader.read_u64("block", next.loaded_block);
  reader.read_u8("phase", next.loaded_phase);
  reader.read_u32("counter", next.counter);
  reader.read_u64("next_edge", next.next_edge);
  reader.read_u8("pending", next.loaded_pending);
  reader.read_bool("boundary", next.boundary);
  reader.read_u64("last_change", next.last_change);
  reader.read_u64("remainder", next.remainder);
  reader.read_u8("pending_length", next.loaded_pending_length);
  reader.read_u64("natural_edges", next.natural_edges);
  reader.read_u32("repeat", next.repeat);
  reader.read_u32("pulse", next.pulse);
  reader.read_u32("carry", next.carry);
  reader.read_bool("paused", next.paused);
  reader.read_u64("paused_remaining", next.paused_remaining);
  reader.end_block();
  if (reader.failed()) return;
  playing = next.playing;
  level = next.level;
  loaded_block = next.loaded_block;
  loaded_phase = next.loaded_phase;
  counter = next.counter;
  next_edge = next.next_edge;
  loaded_pending = next.loaded_pending;
  boundary = next.boundary;
  last_change = next.last_change;
  remainder = next.remainder;
  loaded_pending_length = next.loaded_pending_length;
  natural_edges = next.natural_edges;
  repeat = next.repeat;
  pulse = next.pulse;
  carry = next.carry;
  paused = next.paused;
  paused_remaining = next.paused_remaining;
}

}  // namespace plena
