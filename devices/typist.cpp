#include "devices/typist.hpp"

#include <algorithm>
#include <utility>

namespace plena {

namespace {

constexpr std::uint16_t state_version = 3;
// Where a key paced by the machine stands, kept in the wait field: handed to the ROM's
// routine, or pressed as a person would for a program.
constexpr std::uint32_t handshake_free = 0;
constexpr std::uint32_t handshake_held = 1;
constexpr std::uint32_t handshake_releasing = 2;
constexpr std::uint32_t person_held = 3;
constexpr std::uint32_t person_releasing = 4;
// The shift key of a combination alone, the frame before its main key goes down and the
// frame after it comes up: a program that reads the shift rows before the others sees the
// shift with its key, never the key without it.
constexpr std::uint32_t person_leading = 5;
constexpr std::uint32_t person_trailing = 6;

bool person_pressing(std::uint32_t wait) {
  return wait == person_held || wait == person_releasing || wait == person_leading || wait == person_trailing;
}

bool shifted(const KeyCombo& keys) { return !keys.key1.empty() && !keys.key2.empty(); }

bool any_key(const KeyBits& keys) {
  return std::ranges::any_of(keys, [](std::uint8_t row) { return row != 0; });
}

bool covers(const KeyBits& read, const KeyBits& keys) {
  for (std::size_t row = 0; row < keys.size(); ++row) {
    if ((read[row] & keys[row]) != keys[row]) return false;
  }
  return true;
}

}  // namespace

void Typist::start(std::vector<KeyPress> keys, TypistStart when) {
  keys_ = std::move(keys);
  step_ = 0;
  wait_ = 0;
  frames_ = 0;
  seen_ = false;
  reader_ = KeyReader::counts;
  asked_ = false;
  unread_ = 0;
  keys_unread_ = 0;
  read_gap_ = UINT32_MAX;
  read_pace_ = 1;
  let_go_ = {};
  held_ = {};
  if (keys_.empty()) {
    delay_ = 0;
    state_ = TypistState::idle;
    return;
  }
  delay_ = keys_.front().wait;
  state_ = when == TypistStart::now ? TypistState::typing : TypistState::waiting_for_machine;
}

bool Typist::under_way(bool ready) {
  if (state_ == TypistState::idle) return false;
  if (state_ == TypistState::waiting_for_machine) {
    if (!ready) return false;
    state_ = TypistState::typing;
    step_ = 0;
    delay_ = keys_.front().wait;
    wait_ = 0;
    frames_ = 0;
    seen_ = false;
  }
  return true;
}

KeyCombo Typist::advance() {
  const KeyCombo keys = keys_[step_].keys;
  ++step_;
  if (step_ < keys_.size()) {
    delay_ = keys_[step_].wait;
  } else {
    // Idle as after stop, so that a state saved now reads back the same.
    stop();
  }
  return keys;
}

Typist::Frame Typist::judge(const KeyboardFacts& facts) {
  if (any_key(facts.program_read)) {
    if (read_gap_ != UINT32_MAX) read_pace_ = read_gap_ + 1;
    read_gap_ = 0;
  } else if (read_gap_ != UINT32_MAX) {
    ++read_gap_;
  }
  // The keys of the press under way, a shift that leads or trails it included.
  if (any_key(facts.held)) {
    if (!any_key(held_)) let_go_ = {};
    for (std::size_t row = 0; row < let_go_.size(); ++row) let_go_[row] |= facts.held[row];
  }
  held_ = facts.held;
  Frame frame;
  frame.ready = facts.ready;
  frame.taken = facts.taken;
  frame.released = facts.released;
  if (facts.unknown) {
    frame.reader = KeyReader::counts;
  } else if (facts.rom_waits) {
    frame.reader = KeyReader::rom;
  } else if (facts.busy) {
    frame.reader = KeyReader::busy;
  } else if (read_gap_ < read_pace_ || read_gap_ == 0) {
    frame.reader = KeyReader::program;
  } else {
    // Nothing reads: no key goes down, as for a machine at work.
    frame.reader = KeyReader::busy;
  }
  // A press under way goes on by the reads whoever reads now. With every key up, the keys let
  // go last are the ones whose release a program must see.
  if (any_key(facts.held)) {
    frame.read = covers(facts.program_read, facts.held);
  } else {
    frame.read = any_key(let_go_) ? covers(facts.program_read, let_go_) : any_key(facts.program_read);
  }
  return frame;
}

KeyCombo Typist::next_frame(bool ready, const KeyboardFacts& facts) {
  const Frame keyboard = judge(facts);
  if (!under_way(ready)) {
    if (state_ != TypistState::idle && unread_ < UINT32_MAX) ++unread_;
    return {};
  }
  reader_ = keyboard.reader;
  if (keyboard.reader == KeyReader::rom || keyboard.reader == KeyReader::program) {
    asked_ = true;
    unread_ = 0;
  } else if (unread_ < UINT32_MAX) {
    ++unread_;
  }
  // A press begun for a program ends by its own frames: the finger does not wait for the
  // machine to change its mind.
  if (person_pressing(wait_)) return next_person(keyboard);
  switch (keyboard.reader) {
    case KeyReader::program:
      if (wait_ == handshake_held) {
        // The routine took the key just before the program began to read: it was typed.
        if (keyboard.taken) return next_shaken(keyboard);
        wait_ = person_held;
        frames_ = 0;
        seen_ = false;
        return next_person(keyboard);
      }
      if (wait_ == handshake_releasing) wait_ = handshake_free;
      return next_person(keyboard);
    case KeyReader::busy:
      // A key the routine took just as it went to work counts as typed; any other waits.
      if (wait_ == handshake_held && keyboard.taken) return next_shaken(keyboard);
      if (delay_ > 0) --delay_;
      return {};
    case KeyReader::rom: return next_shaken(keyboard);
    case KeyReader::counts: break;
  }
  if (wait_ != handshake_free) return next_shaken(keyboard);
  if (delay_ > 0) {
    --delay_;
    return {};
  }
  return advance();
}

bool Typist::pass_key() {
  const KeyCombo keys = keys_[step_].keys;
  // The frames a list holds one key for are that one press.
  do {
    ++step_;
  } while (step_ < keys_.size() && keys_[step_].wait == 0 && keys_[step_].keys == keys);
  // The last key ends the text once taken: an ENTER may start a load that never shows it up
  // again.
  if (step_ >= keys_.size()) {
    stop();
    return false;
  }
  delay_ = keys_[step_].wait;
  return true;
}

KeyCombo Typist::next_shaken(const Frame& keyboard) {
  if (wait_ == handshake_held) {
    if (!keyboard.taken) return keys_[step_].keys;
    if (pass_key()) wait_ = handshake_releasing;
    return {};
  }
  // A press's own wait still counts, as the least time with the keys up.
  if (delay_ > 0) --delay_;
  if (wait_ == handshake_releasing) {
    if (!keyboard.released) return {};
    wait_ = handshake_free;
  }
  if (delay_ > 0 || !keyboard.ready) return {};
  wait_ = handshake_held;
  return keys_[step_].keys;
}

KeyCombo Typist::next_person(const Frame& keyboard) {
  // `read` speaks of the frame before this one, which held what the last call returned.
  const std::uint32_t press = person_press_frames(frames_per_second_);
  const std::uint32_t longest = person_longest_frames(frames_per_second_);
  const KeyCombo keys = keys_[step_].keys;
  switch (wait_) {
    case person_leading:
      wait_ = person_held;
      frames_ = 0;
      seen_ = false;
      return keys;
    case person_held:
      ++frames_;
      seen_ = seen_ || keyboard.read;
      if (frames_ < press || (!seen_ && frames_ < longest)) return keys;
      // A press that met no read: the program does not look at that key, and a person
      // would go on with the next.
      if (!seen_ && keyboard.reader == KeyReader::program) ++keys_unread_;
      frames_ = 0;
      seen_ = false;
      if (shifted(keys)) {
        wait_ = person_trailing;
        return KeyCombo{keys.key1, {}};
      }
      if (pass_key()) wait_ = person_releasing;
      return {};
    case person_trailing:
      if (pass_key()) wait_ = person_releasing;
      return {};
    default: break;
  }
  if (delay_ > 0) --delay_;
  if (wait_ == person_releasing) {
    ++frames_;
    seen_ = seen_ || keyboard.read;
    if (frames_ < press || (!seen_ && frames_ < longest)) return {};
    wait_ = handshake_free;
  }
  if (delay_ > 0) return {};
  frames_ = 0;
  seen_ = false;
  if (shifted(keys)) {
    wait_ = person_leading;
    return KeyCombo{keys.key1, {}};
  }
  wait_ = person_held;
  return keys;
}

std::uint16_t rows_with_keys(std::span<const std::uint8_t> rows, std::uint8_t key_bits) noexcept {
  std::uint16_t held = 0;
  for (std::size_t row = 0; row < rows.size() && row < 16; ++row) {
    if ((rows[row] & key_bits) != 0) held = static_cast<std::uint16_t>(held | 1u << row);
  }
  return held;
}

KeyBits whole_rows(std::uint16_t rows_mask, std::size_t rows, std::uint8_t key_bits) noexcept {
  KeyBits keys{};
  for (std::size_t row = 0; row < rows && row < keys.size(); ++row) {
    if ((rows_mask & 1u << row) != 0) keys[row] = key_bits;
  }
  return keys;
}

bool Typist::holding() const noexcept {
  return state_ == TypistState::typing && (wait_ == handshake_held || wait_ == person_held || wait_ == person_leading);
}

std::uint64_t Typist::line_at_step(std::string_view enter_key) const {
  std::uint64_t line = 1;
  for (std::uint64_t i = 0; i < step_ && i < keys_.size(); ++i) {
    const KeyPress& press = keys_[i];
    const bool copy = i > 0 && press.wait == 0 && keys_[i - 1].keys == press.keys;
    if (!copy && press.keys.main_key() == enter_key) ++line;
  }
  return line;
}

void Typist::stop() {
  state_ = TypistState::idle;
  step_ = 0;
  delay_ = 0;
  wait_ = 0;
  frames_ = 0;
  seen_ = false;
}

// The state and step travel in pending_*, which resume_after_load checks against the list.
template <class Io, class Self>
void Typist::walk(Io& io, Self& self) {
  self.pending_state_ = static_cast<std::uint8_t>(self.state_);
  self.pending_step_ = self.step_;
  io.block("typist", state_version, self, [](auto& io, auto& t) {
    io.field("state", t.pending_state_);
    io.field("step", t.pending_step_);
    io.field("delay", t.delay_);
    io.field("wait", t.wait_);
    io.field("frames", t.frames_);
    io.field("seen", t.seen_);
  });
}

void Typist::save_state(sdk::StateWriter& writer) {
  sdk::StateSave io(writer);
  walk(io, *this);
}

void Typist::load_state(sdk::StateReader& reader) {
  sdk::StateLoad io(reader);
  walk(io, *this);
}

void Typist::resume_after_load() {
  if (pending_state_ <= static_cast<std::uint8_t>(TypistState::typing) && pending_step_ < keys_.size()) {
    state_ = static_cast<TypistState>(pending_state_);
    step_ = pending_step_;
    asked_ = step_ > 0;
    unread_ = 0;
  } else {
    stop();
  }
}

}  // namespace plena
