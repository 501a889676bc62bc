#pragma once
#include <cstdint>
#include <string_view>

#include "media/tape_block.hpp"
#include "sdk/state_reader.hpp"
#include "sdk/state_writer.hpp"

namespace plena {

// What happens when a scheduled tape event falls due; the numbers are stored in state.
enum class PulseCode : std::uint8_t { toggle = 0, low = 1, high = 2, keep = 3, stop = 4 };

// Where the player stands inside the current block, the "phase" field. The names are the
// steps of a DataBlock; a GeneralBlock plays its pilot stream in `pilot`, its data symbols in
// `sync1` to `data` and its held last pulse in `tail`, a FramedDataBlock its bits in `sync1`
// to `data`. The numbers are stored in the state block.
enum class TapePhase : std::uint8_t {
  start = 0,  // the block has not started
  pilot = 1,
  sync1 = 2,
  sync2 = 3,
  data = 4,
  tail = 5,
  pause = 6,  // where finish_block leaves a ROM-timed block with a pause
  finished = 7,
};

// The tape deck every family core owns. Blocks are timed in 3.5 MHz T-states; the player
// schedules their events on the machine's own running cycle count, converting with an exact
// remainder so long tapes do not drift. The fields are the deck's state, read by the cores
// (level, last_change, natural_edges, pending_length) and by the tests.
class TapePlayer {
 public:
  media::Tape blocks;
  std::uint64_t clock_hz = media::tape_reference_hz;  // set by the owner, never reset
  bool inserted = false;
  bool playing = false;
  bool level = false;
  std::uint64_t block = 0;  // equals the block count once the tape has run out
  TapePhase phase = TapePhase::start;
  std::uint32_t counter = 0;
  std::uint64_t next_edge = 0;  // machine cycle at which `pending` falls due
  PulseCode pending = PulseCode::keep;
  bool boundary = false;  // just ran into the current block
  bool stop_at_rom_blocks = false;
  std::uint64_t last_change = 0;
  std::uint64_t remainder = 0;      // of the conversion, in cycles / 3,500,000
  std::uint8_t pending_length = 0;  // 0 not a data bit, 1 the shorter bit pulse, 2 the longer
  std::uint8_t next_pending_length = 0;
  std::uint64_t natural_edges = 0;  // events applied by catch_up
  std::uint32_t repeat = 0;
  std::uint32_t pulse = 0;
  std::uint32_t carry = 0;
  bool paused = false;
  std::uint64_t paused_remaining = 0;
  std::uint64_t loaded_block = 0;
  std::uint8_t loaded_phase = 0;
  std::uint8_t loaded_pending = 0;
  std::uint8_t loaded_pending_length = 0;
  // Counts every change of `blocks` made through the player, so an owner may keep an index
  // over them and know when it is stale. Not part of the state: blocks are not saved.
  std::uint64_t revision = 0;

  // Replaces the tape and rewinds it, stopped at block 0.
  void set_blocks(media::Tape tape);
  // Rewinds and stands at the block; false (nothing changed) past the end.
  bool seek_block(std::uint64_t index);
  // Adds a recorded block at the end; a tape that stood at its end stands after the block.
  void append_block(media::TapeBlock block);
  void play(std::uint64_t now);
  // After a ROM trap copied the current block: play its pause, or move on.
  void finish_block(bool with_pause);
  // The current block's next event, in 3.5 MHz T-states after the previous one; false when
  // the block has nothing more.
  bool next_pulse(std::uint32_t& length, PulseCode& code);
  // Schedules the next event.
  void advance();
  // Applies every event due by `now`.
  void catch_up(std::uint64_t now);
  // The motor went off: the interrupted pulse resumes with its remaining time at play.
  void pause_at(std::uint64_t now);
  // Stop without resume.
  void stop_at(std::uint64_t now);
  void eject();
  void rewind();

  // After a state load: an inconsistent position rewinds to block 0, stopped.
  void resume_after_load();
  void save_state(sdk::StateWriter& writer);
  void load_state(sdk::StateReader& reader);
  // Stands at the start of the next block, its lead-in not yet begun.
  void enter_next_block();

 private:
  void reset_position();
  void stage_position();
  bool stops_here() const;
  std::uint64_t equal_pulses_ahead(std::uint32_t& length) const;
  void skip_equal_pulses(std::uint64_t now);
  bool pulse_is_consistent() const;
};

inline constexpr std::string_view tape_state_block = "tape";
inline constexpr std::uint16_t tape_state_version = 4;

// What the tape browser shows of a block: its kind, payload bytes and duration.
struct TapeBlockInfo {
  std::string_view name;
  std::uint64_t bytes = 0;
  std::uint64_t ms = 0;
};

TapeBlockInfo describe_tape_block(const media::TapeBlock& block);

}  // namespace plena
