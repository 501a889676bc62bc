// The pulse generator of each block kind: the current block's next event.
#include <algorithm>
#include <bit>

#include "devices/tape_player.hpp"
#include "media/tape_bits.hpp"

namespace plena {
namespace {

using namespace media;
using tape_bits::bit_at;

// At 3.5 MHz the longest pause, 65,535 ms, comes to 229,372,500 T-states, which still fits in 32
// bits.
constexpr std::uint32_t pause_length(std::uint16_t ms) { return static_cast<std::uint32_t>(ms * tape_tstates_per_ms); }
// Stored lengths of zero play as one T-state. equal_pulses_ahead applies the same floor, so both
// paths time a pulse alike and skip_equal_pulses never divides by a zero step.
constexpr std::uint32_t at_least_1(std::uint16_t length) { return length == 0 ? 1 : length; }

// Bits of a block whose last byte plays `used_bits` bits from its top (0 read as 1, more
// than 8 as 8).
std::uint64_t played_bits(std::uint64_t bytes, std::uint8_t used_bits) {
  // Returning early keeps bytes - 1 from wrapping around on an empty block.
  if (bytes == 0) return 0;
  // Three bytes with used_bits 5 play 2 * 8 + 5 = 21 bits; with used_bits 0 they play 17.
  const std::uint64_t last = used_bits == 0 ? 1 : std::min<std::uint8_t>(used_bits, 8);
  return (bytes - 1) * 8 + last;
}

// Flags 1 to 3 say how a symbol begins: no edge, so the previous pulse is prolonged, or a forced
// low or high. Any other value is an ordinary edge.
PulseCode first_edge(std::uint8_t flags) {
  switch (flags) {
    case 1: return PulseCode::keep;
    case 2: return PulseCode::low;
    case 3: return PulseCode::high;
    default: return PulseCode::toggle;
  }
}

}  // namespace

// One kind's generator; the player's position fields are its memory between calls.
struct PulseSource {
  struct Event {
    std::uint32_t length = 0;
    PulseCode code = PulseCode::toggle;
  };

  // A reference, because each generator moves the player's own phase, counter, repeat, pulse and
  // carry on before it returns; the source itself lives for a single call.
  TapePlayer& p;
  Event event{};

  // Returns true so that a generator can store its event and report it in one return statement.
  bool give(std::uint32_t length, PulseCode code = PulseCode::toggle) {
    event = {length, code};
    return true;
  }

  // The loop lets a step with nothing to play hand over to the next within the same call. The
  // phase or counter is moved before an event is returned, so the next call goes on right after
  // it.
  bool operator()(const DataBlock& b) {
    const std::uint64_t bits = played_bits(b.data.size(), b.used_bits);
    for (;;) {
      switch (p.phase) {
        case TapePhase::start:
          p.phase = b.pilot_count != 0 ? TapePhase::pilot : TapePhase::sync1;
          p.counter = 0;
          break;
        case TapePhase::pilot:
          if (p.counter < b.pilot_count) {
            ++p.counter;
            return give(at_least_1(b.pilot_pulse));
          }
          p.phase = TapePhase::sync1;
          break;
        case TapePhase::sync1:
          p.phase = TapePhase::sync2;
          // A zero sync pulse is left out altogether, whereas zero pilot and bit pulses are lifted
          // to one T-state.
          if (b.sync1 != 0) return give(b.sync1);
          break;
        case TapePhase::sync2:
          p.phase = TapePhase::data;
          p.counter = 0;
          if (b.sync2 != 0) return give(b.sync2);
          break;
        case TapePhase::data:
          // Each bit is two equal pulses and counter counts pulses, not bits: counter 5 is the
          // second pulse of bit 2.
          if (p.counter < 2 * bits) {
            const bool one = bit_at(b.data, p.counter / 2);
            ++p.counter;
            const std::uint16_t mine = one ? b.one_pulse : b.zero_pulse;
            const std::uint16_t other = one ? b.zero_pulse : b.one_pulse;
            // The class compares the stored lengths: with 855 for a zero and 1710 for a one, a
            // one's pulses are class 2 and a zero's class 1. Equal lengths give 0, as the pulse
            // then tells nothing about the bit.
            p.next_pending_length = b.zero_pulse == b.one_pulse ? 0 : (mine > other ? 2 : 1);
            return give(at_least_1(mine));
          }
          p.counter = 0;
          [[fallthrough]];
        case TapePhase::tail:
        case TapePhase::pause:
          // finish_block enters at the pause phase, so after a trap only the pause is played.
          // Marking the block finished first makes the following call return false.
          p.phase = TapePhase::finished;
          // The level stays as the last edge left it and drops when the pause ends.
          return b.pause_ms != 0 && give(pause_length(b.pause_ms), PulseCode::low);
        default: return false;
      }
    }
  }

  bool operator()(const ToneBlock& b) {
    if (p.counter >= b.count) return false;
    ++p.counter;
    return give(at_least_1(b.pulse));
  }

  bool operator()(const PulsesBlock& b) {
    if (p.counter >= b.pulses.size()) return false;
    return give(at_least_1(b.pulses[p.counter++]));
  }

  bool operator()(const DirectBlock& b) {
    // Codes act at the end of their length, so the first sample's level is set after 0 T-states
    // and each later one after s. Two samples of 79 T-states give 0, 79 and a final keep of 79,
    // 158 in all.
    const std::uint64_t samples = played_bits(b.samples.size(), b.used_bits);
    const std::uint32_t s = at_least_1(b.sample_tstates);
    const std::uint64_t n = p.counter;
    if (n < samples) {
      ++p.counter;
      return give(n == 0 ? 0 : s, bit_at(b.samples, n) ? PulseCode::high : PulseCode::low);
    }
    // The last sample lasts a sample's time too.
    if (samples != 0 && n == samples) {
      ++p.counter;
      return give(s, PulseCode::keep);
    }
    // Without samples the pause is the event at counter 0; otherwise it follows the keep event at
    // samples + 1. Incrementing counter then stops it from being given twice.
    if (n == (samples == 0 ? 0 : samples + 1) && b.pause_ms != 0) {
      ++p.counter;
      return give(pause_length(b.pause_ms), PulseCode::low);
    }
    return false;
  }

  bool operator()(const PauseBlock& b) {
    if (p.counter != 0) return false;
    p.counter = 1;
    // A pause of 0 ms stops the tape instead of passing at once.
    return b.ms != 0 ? give(pause_length(b.ms), PulseCode::low) : give(0, PulseCode::stop);
  }

  bool operator()(const StopBlock&) {
    if (p.counter != 0) return false;
    p.counter = 1;
    return give(0, PulseCode::stop);
  }

  bool operator()(const LevelBlock& b) {
    if (p.counter != 0) return false;
    // The counter serves as a flag that the single event has been given, and the zero length sets
    // the level without taking tape time.
    p.counter = 1;
    return give(0, b.level != 0 ? PulseCode::high : PulseCode::low);
  }

  // An event's code applies at the end of its length, so a symbol's last pulse is held in
  // `carry` until the next symbol says how its first edge goes. False when the symbol ended
  // without an event (a position past its pulses).
  bool give_symbol(const TapeSymbol& symbol, std::uint32_t& done) {
    // For pulses 667 and 735 after a carry of 0, the first call gives length 0 with the symbol's
    // first edge, the second gives 667 and puts 735 in carry. The next symbol's first event then
    // lasts 735.
    const std::size_t count = symbol.pulses.size();
    bool given = false;
    if (p.pulse == 0) {
      given = give(p.carry, first_edge(symbol.flags));
      p.carry = 0;
      ++p.pulse;
    } else if (p.pulse < count) {
      given = give(symbol.pulses[p.pulse - 1]);
      ++p.pulse;
    }
    // A one-pulse symbol ends on its first call. Counting the symbol as done even when no event
    // was given keeps the callers' loops moving.
    if (p.pulse >= count || !given) {
      p.carry = count == 0 ? 0 : symbol.pulses.back();
      p.pulse = 0;
      ++done;
    }
    return given;
  }

  // An index outside the table yields a symbol without pulses, which still ends the pulse held in
  // carry. It is static because a reference to it is returned.
  static const TapeSymbol& symbol_at(const std::vector<TapeSymbol>& table, std::uint64_t index) {
    static const TapeSymbol none{};
    return index < table.size() ? table[index] : none;
  }

  // In the pilot phase counter numbers the runs of the stream and repeat the symbols played of the
  // current run; in the data phase counter numbers the data symbols.
  bool operator()(const GeneralBlock& b) {
    for (;;) {
      switch (p.phase) {
        case TapePhase::start:
          p.phase = TapePhase::pilot;
          p.counter = p.repeat = p.pulse = p.carry = 0;
          break;
        case TapePhase::pilot:
          if (p.counter < b.pilot_stream.size()) {
            const PilotRun& run = b.pilot_stream[p.counter];
            if (p.repeat < run.repeat) {
              if (give_symbol(symbol_at(b.pilot_symbols, run.symbol), p.repeat)) return true;
              break;
            }
            ++p.counter;
            p.repeat = 0;
            break;
          }
          p.phase = TapePhase::data;
          // The carry is deliberately not cleared here: the pilot's last pulse is still held and
          // ends at the first data symbol's first edge.
          p.counter = 0;
          break;
        case TapePhase::sync1:
        case TapePhase::sync2:
        case TapePhase::data:
          if (p.counter < b.symbol_count) {
            const TapeSymbol& symbol = symbol_at(b.data_symbols, tape_bits::data_symbol(b, p.counter));
            if (give_symbol(symbol, p.counter)) return true;
            break;
          }
          p.phase = TapePhase::tail;
          break;
        case TapePhase::tail:
          p.phase = TapePhase::pause;
          // No symbol follows to end the last held pulse, so it is given here with a plain toggle.
          if (p.carry != 0) {
            const std::uint32_t last = p.carry;
            p.carry = 0;
            return give(last);
          }
          break;
        case TapePhase::pause:
          p.phase = TapePhase::finished;
          if (b.pause_ms != 0) return give(pause_length(b.pause_ms), PulseCode::low);
          break;
        default: return false;
      }
    }
  }

  // In the data phase counter numbers the framed bits and pulse the pulses already given of the
  // current bit.
  bool operator()(const FramedDataBlock& b) {
    const std::uint64_t frame = tape_bits::frame_bits(b);
    for (;;) {
      switch (p.phase) {
        case TapePhase::start:
          p.phase = TapePhase::pilot;
          p.counter = p.pulse = 0;
          break;
        case TapePhase::pilot:
          if (p.counter < b.pilot_count) {
            ++p.counter;
            return give(at_least_1(b.pilot_pulse));
          }
          p.phase = TapePhase::data;
          p.counter = p.pulse = 0;
          break;
        case TapePhase::sync1:
        case TapePhase::sync2:
        case TapePhase::data:
          if (p.counter < frame * b.data.size()) {
            const bool one = tape_bits::framed_bit(b, p.counter);
            const std::uint32_t per_bit = one ? b.one_pulses_per_bit : b.zero_pulses_per_bit;
            // Counting before comparing means that a bit with 0 pulses configured still plays one,
            // and that pulse is back at 0 whenever counter moves on.
            ++p.pulse;
            if (p.pulse >= per_bit) {
              p.pulse = 0;
              ++p.counter;
            }
            return give(at_least_1(one ? b.one_pulse : b.zero_pulse));
          }
          [[fallthrough]];
        case TapePhase::tail:
        case TapePhase::pause:
          p.phase = TapePhase::finished;
          return b.pause_ms != 0 && give(pause_length(b.pause_ms), PulseCode::low);
        default: return false;
      }
    }
  }
};

// The current block's next pulses that are edges of one length, with no data-bit class for
// the owner to tell apart: a tone, a pilot, data bits whose two pulses are alike. `counter`
// counts them in each of these places.
std::uint64_t TapePlayer::equal_pulses_ahead(std::uint32_t& length) const {
  // The result covers only the current phase; changing phase or block is left to next_pulse once
  // the run is used up. When length stays unset the count is 0, which the caller tests before
  // dividing.
  if (block >= blocks.size()) return 0;
  // A counter beyond the total gives 0 instead of wrapping to a huge run.
  const auto left = [this](std::uint64_t total) { return total > counter ? total - counter : 0; };
  const TapeBlock& current = blocks[block];
  if (const auto* tone = std::get_if<ToneBlock>(&current)) {
    length = at_least_1(tone->pulse);
    return left(tone->count);
  }
  if (const auto* data = std::get_if<DataBlock>(&current)) {
    if (phase == TapePhase::pilot) {
      length = at_least_1(data->pilot_pulse);
      return left(data->pilot_count);
    }
    if (phase == TapePhase::data && data->zero_pulse == data->one_pulse) {
      length = at_least_1(data->zero_pulse);
      return left(2 * played_bits(data->data.size(), data->used_bits));
    }
    return 0;
  }
  // Only the pilot qualifies: in the data phase counter numbers bits, so adding a number of pulses
  // to it would jump over bits.
  if (const auto* framed = std::get_if<FramedDataBlock>(&current); framed != nullptr && phase == TapePhase::pilot) {
    length = at_least_1(framed->pilot_pulse);
    return left(framed->pilot_count);
  }
  return 0;
}

bool TapePlayer::next_pulse(std::uint32_t& length, PulseCode& code) {
  // Only the DataBlock generator sets the class, so it is cleared first; otherwise a pulse of
  // another kind would inherit the last bit's class.
  next_pending_length = 0;
  if (block >= blocks.size()) return false;
  PulseSource source{*this};
  // The source is passed as an lvalue, so the generator fills this object's event. On false,
  // length and code are left untouched.
  if (!std::visit(source, blocks[block])) return false;
  length = source.event.length;
  code = source.event.code;
  return true;
}

}  // namespace plena
