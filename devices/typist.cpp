#include "devices/typist.hpp"

#include <algorithm>
#include <utility>

namespace plena {

namespace {

constexpr std::uint16_t state_version = 4;
constexpr std::uint16_t older_state_version = 3;
constexpr std::string_view block_name = "typist";

// The longest pass of a program over the keys it tests that the typist waits for, in seconds:
// a BASIC loop over every key of a keyboard takes about one.
constexpr std::uint32_t longest_pass_seconds = 3;

bool shifted(const KeyCombo& keys) { return !keys.key1.empty() && !keys.key2.empty(); }

bool any_key(const KeyBits& keys) {
  return std::ranges::any_of(keys, [](std::uint8_t row) { return row != 0; });
}

// The keys of `a` that are also in `b`, or not in it.
KeyBits both(const KeyBits& a, const KeyBits& b) {
  KeyBits out{};
  for (std::size_t row = 0; row < out.size(); ++row) out[row] = static_cast<std::uint8_t>(a[row] & b[row]);
  return out;
}
KeyBits without(const KeyBits& a, const KeyBits& b) {
  KeyBits out{};
  for (std::size_t row = 0; row < out.size(); ++row) out[row] = static_cast<std::uint8_t>(a[row] & ~b[row]);
  return out;
}
void add(KeyBits& to, const KeyBits& keys) {
  for (std::size_t row = 0; row < to.size(); ++row) to[row] = static_cast<std::uint8_t>(to[row] | keys[row]);
}

bool pressing_for_program(PressStage stage) {
  return stage == PressStage::held || stage == PressStage::let_go || stage == PressStage::leading ||
         stage == PressStage::trailing;
}

}  // namespace

void Typist::start(std::vector<KeyPress> keys, TypistStart when) {
  keys_ = std::move(keys);
  step_ = 0;
  begin_stage(PressStage::free);
  unseen_up_ = {};
  reader_ = KeyReader::counts;
  asked_ = false;
  unread_ = 0;
  keys_unread_ = 0;
  read_gap_ = UINT32_MAX;
  read_pace_ = 1;
  reading_run_ = 0;
  pace_at_ = now_;
  last_read_ = {};
  pass_ = 0;
  if (keys_.empty()) {
    delay_ = 0;
    state_ = TypistState::idle;
    return;
  }
  delay_ = keys_.front().wait;
  state_ = when == TypistStart::now ? TypistState::typing : TypistState::waiting_for_machine;
}

void Typist::begin_stage(PressStage stage) {
  stage_ = stage;
  frames_ = 0;
  clock_ = 0;
  seen_ = {};
  if (stage == PressStage::free || stage == PressStage::leading) {
    press_keys_ = {};
    shift_keys_ = {};
  }
}

bool Typist::under_way(bool ready) {
  if (state_ == TypistState::idle) return false;
  if (state_ == TypistState::waiting_for_machine) {
    if (!ready) return false;
    state_ = TypistState::typing;
    step_ = 0;
    delay_ = keys_.front().wait;
    begin_stage(PressStage::free);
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

void Typist::note_reads(const KeyBits& read) {
  ++now_;
  if (now_ == 0) {
    // The count wrapped: the times kept mean nothing now.
    last_read_ = {};
    now_ = 1;
  }
  // A program that reads again a key it read before shows how long it takes to come back to
  // it: one frame for a reader of every row, a frame a row for one reading a row a frame,
  // most of a second for a BASIC loop testing many keys in turn.
  const std::uint32_t longest_pass = longest_pass_seconds * frames_per_second_;
  std::uint32_t pass = 0;
  for (std::size_t row = 0; row < read.size(); ++row) {
    for (unsigned bit = 0; bit < 8; ++bit) {
      if ((read[row] & 1u << bit) == 0) continue;
      std::uint32_t& last = last_read_[row * 8 + bit];
      if (last != 0 && now_ - last <= longest_pass) pass = std::max(pass, now_ - last);
      last = now_;
    }
  }
  if (pass != 0) pass_ = pass;
  // The program's pace between frames with reads: the longest gap of the last few seconds,
  // so that a program reading in bursts (a BASIC line, then machine code that reads nothing
  // for a while) still reads the keys between its bursts.
  if (any_key(read)) {
    const std::uint32_t interval = read_gap_ == UINT32_MAX ? 0 : std::min(read_gap_ + 1, longest_pass);
    if (interval >= read_pace_ || now_ - pace_at_ > longest_pass) {
      read_pace_ = std::max(interval, 1u);
      pace_at_ = now_;
    }
    read_gap_ = 0;
    if (reading_run_ < UINT32_MAX) ++reading_run_;
  } else {
    if (read_gap_ != UINT32_MAX) ++read_gap_;
    reading_run_ = 0;
  }
}

Typist::Frame Typist::judge(const KeyboardFacts& facts) {
  note_reads(facts.program_read);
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
    // It read this frame, or comes back at its pace.
    frame.reader = KeyReader::program;
  } else {
    // Nothing reads: no key goes down, as for a machine at work.
    frame.reader = KeyReader::busy;
  }
  return frame;
}

std::uint32_t Typist::patience() const noexcept {
  const std::uint32_t longest = person_longest_frames(frames_per_second_);
  const std::uint32_t longest_pass = longest_pass_seconds * frames_per_second_;
  // Until the program was seen to come back to a key, its pass may be as long as any.
  if (pass_ == 0) return longest_pass;
  // A pass varies with what the program does on its way (a BASIC loop printing or not): a
  // quarter more, and the frame a read may straddle.
  const std::uint32_t pass = pass_ + pass_ / 4 + 2;
  return std::max(longest, std::min(pass, longest_pass));
}

KeyCombo Typist::next_frame(bool ready, const KeyboardFacts& facts) {
  const Frame frame = judge(facts);
  if (!under_way(ready)) {
    if (state_ != TypistState::idle && unread_ < UINT32_MAX) ++unread_;
    return {};
  }
  reader_ = frame.reader;
  if (frame.reader == KeyReader::rom || frame.reader == KeyReader::program) {
    asked_ = true;
    unread_ = 0;
  } else if (unread_ < UINT32_MAX) {
    ++unread_;
  }
  // A press begun for a program ends by its own frames and the program's reads: the finger
  // does not wait for the machine to change its mind.
  switch (stage_) {
    case PressStage::leading: return lead(facts);
    case PressStage::held: return hold(facts);
    case PressStage::trailing: return trail(facts);
    case PressStage::let_go: return let_go(frame, facts);
    case PressStage::free:
    case PressStage::handed:
    case PressStage::handed_up: break;
  }
  switch (frame.reader) {
    case KeyReader::program:
      if (stage_ == PressStage::handed) {
        // The routine took the key just before the program began to read: it was typed.
        if (frame.taken) return next_shaken(frame);
        begin_stage(PressStage::held);
        return keys_[step_].keys;
      }
      if (stage_ == PressStage::handed_up) begin_stage(PressStage::free);
      return press_for_program(frame);
    case KeyReader::busy:
      // A key the routine took just as it went to work counts as typed; any other waits.
      if (stage_ == PressStage::handed && frame.taken) return next_shaken(frame);
      if (delay_ > 0) --delay_;
      return {};
    case KeyReader::rom: return next_shaken(frame);
    case KeyReader::counts: break;
  }
  if (stage_ != PressStage::free) return next_shaken(frame);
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

KeyCombo Typist::next_shaken(const Frame& frame) {
  if (stage_ == PressStage::handed) {
    if (!frame.taken) return keys_[step_].keys;
    if (pass_key()) begin_stage(PressStage::handed_up);
    return {};
  }
  // A press's own wait still counts, as the least time with the keys up.
  if (delay_ > 0) --delay_;
  if (stage_ == PressStage::handed_up) {
    if (!frame.released) return {};
    begin_stage(PressStage::free);
  }
  if (delay_ > 0 || !frame.ready) return {};
  begin_stage(PressStage::handed);
  return keys_[step_].keys;
}

// Free, for a program that reads the keys now (asked before every press): the next key goes
// down once its wait has passed, its shift first.
KeyCombo Typist::press_for_program(const Frame& frame) {
  if (delay_ > 0) --delay_;
  // Straight after a release the ROM's routine may show itself beside the program (a BASIC
  // that polls its key buffer between the statements of its own key loop): the press goes to
  // the program. Only a machine at work, or one where nothing reads, holds it back.
  const bool after_release = stage_ == PressStage::let_go && frame.reader == KeyReader::rom;
  if (delay_ > 0 || (frame.reader != KeyReader::program && !after_release)) return {};
  // A program that reads in bursts gets the key between two of them, so that its next burst
  // finds it from the start: pressed straight after a burst, the key's first look would be the
  // burst's tail (a BASIC line testing for another key) and its press over before the program
  // came back. A program reading all the time takes it at once.
  const std::uint32_t press = person_press_frames(frames_per_second_);
  if (frame.reader == KeyReader::program && read_gap_ == 0 && reading_run_ < press) return {};
  const KeyCombo keys = keys_[step_].keys;
  begin_stage(PressStage::free);
  if (shifted(keys)) {
    begin_stage(PressStage::leading);
    return KeyCombo{keys.key1, {}};
  }
  begin_stage(PressStage::held);
  return keys;
}

// The frame just run held the shift alone: a program that reads the shift rows before the
// others sees the shift with its key, never the key without it.
KeyCombo Typist::lead(const KeyboardFacts& facts) {
  shift_keys_ = facts.held;
  const KeyBits read = both(facts.program_read, facts.held);
  begin_stage(PressStage::held);
  press_keys_ = shift_keys_;
  seen_ = read;
  return keys_[step_].keys;
}

KeyCombo Typist::hold(const KeyboardFacts& facts) {
  const KeyCombo keys = keys_[step_].keys;
  ++frames_;
  add(press_keys_, facts.held);
  add(seen_, both(facts.program_read, facts.held));
  const bool covered = !any_key(without(press_keys_, seen_));
  if (covered) ++clock_;
  const std::uint32_t press = person_press_frames(frames_per_second_);
  if (covered ? clock_ < press : frames_ < patience()) return keys;
  // A press whose main key no read found (or that merged with the press before, whose
  // release no read saw) was never seen going down: a person would go on with the next.
  const KeyBits main = without(press_keys_, shift_keys_);
  const bool merged = any_key(both(main, unseen_up_));
  if (!any_key(both(main, seen_)) || merged) ++keys_unread_;
  // Only the keys it read down need be seen up again.
  const KeyBits going = both(press_keys_, seen_);
  const KeyBits shift = shift_keys_;
  if (shifted(keys)) {
    begin_stage(PressStage::trailing);
    press_keys_ = going;
    shift_keys_ = shift;
    return KeyCombo{keys.key1, {}};
  }
  if (!pass_key()) return {};
  begin_stage(PressStage::let_go);
  press_keys_ = going;
  return {};
}

KeyCombo Typist::trail(const KeyboardFacts& facts) {
  const KeyBits going = press_keys_;
  const KeyBits up = without(facts.program_read, facts.held);
  if (!pass_key()) return {};
  begin_stage(PressStage::let_go);
  press_keys_ = going;
  seen_ = both(up, going);
  return {};
}

KeyCombo Typist::let_go(const Frame& frame, const KeyboardFacts& facts) {
  ++frames_;
  if (delay_ > 0) --delay_;
  add(seen_, both(without(facts.program_read, facts.held), press_keys_));
  const bool covered = !any_key(without(press_keys_, seen_));
  if (covered) ++clock_;
  const std::uint32_t gap = person_press_frames(frames_per_second_);
  if (covered ? clock_ < gap : frames_ < patience()) return {};
  // A release no read saw merges the next press of the same key into this one.
  unseen_up_ = without(press_keys_, seen_);
  const KeyCombo next = press_for_program(frame);
  if (stage_ == PressStage::let_go) begin_stage(PressStage::free);
  return next;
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
  return state_ == TypistState::typing &&
         (stage_ == PressStage::handed || stage_ == PressStage::held || stage_ == PressStage::leading);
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
  begin_stage(PressStage::free);
  unseen_up_ = {};
}

// The state and step travel in pending_*, which resume_after_load checks against the list.
template <class Io, class Self>
void Typist::walk(Io& io, Self& self) {
  self.pending_state_ = static_cast<std::uint8_t>(self.state_);
  self.pending_step_ = self.step_;
  io.block(block_name, state_version, self, [](auto& io, auto& t) {
    io.field("state", t.pending_state_);
    io.field("step", t.pending_step_);
    io.field("delay", t.delay_);
    io.field("stage", t.stage_);
    io.field("frames", t.frames_);
    io.field("clock", t.clock_);
    io.field("press_keys", t.press_keys_);
    io.field("shift_keys", t.shift_keys_);
    io.field("seen", t.seen_);
    io.field("unseen_up", t.unseen_up_);
    io.field("keys_unread", t.keys_unread_);
    io.field("pass", t.pass_);
  });
}

// Version 3 kept the stage as a number in "wait" and whether a read saw the press.
template <class Io, class Self>
void Typist::walk_version_3(Io& io, Self& self) {
  io.block(block_name, older_state_version, self, [](auto& io, auto& t) {
    io.field("state", t.pending_state_);
    io.field("step", t.pending_step_);
    io.field("delay", t.delay_);
    io.field("wait", t.pending_wait_);
    io.field("frames", t.frames_);
    io.field("seen", t.pending_seen_);
  });
}

void Typist::save_state(sdk::StateWriter& writer) {
  sdk::StateSave io(writer);
  walk(io, *this);
}

void Typist::load_state(sdk::StateReader& reader) {
  sdk::StateLoad io(reader);
  // The block starts with its name's length, the name and the version, least significant
  // byte first.
  const auto head = reader.remaining();
  const std::size_t at = 1 + block_name.size();
  if (head.size() >= at + 2 && (head[at] | head[at + 1] << 8) == older_state_version) {
    walk_version_3(io, *this);
    if (reader.failed()) return;
    const bool known = pending_wait_ <= static_cast<std::uint32_t>(PressStage::trailing);
    stage_ = known ? static_cast<PressStage>(pending_wait_) : PressStage::free;
    clock_ = 0;
    press_keys_ = {};
    shift_keys_ = {};
    unseen_up_ = {};
    // A press a read saw counts as covered from here on.
    seen_ = {};
    if (pending_seen_) seen_.fill(0xFF);
    return;
  }
  walk(io, *this);
  if (std::to_underlying(stage_) > std::to_underlying(PressStage::trailing)) stage_ = PressStage::free;
}

void Typist::resume_after_load() {
  if (pending_state_ <= static_cast<std::uint8_t>(TypistState::typing) && pending_step_ < keys_.size()) {
    state_ = static_cast<TypistState>(pending_state_);
    step_ = pending_step_;
    asked_ = step_ > 0;
    unread_ = 0;
    // The program's pace is learnt again from its reads.
    read_gap_ = UINT32_MAX;
    read_pace_ = 1;
    reading_run_ = 0;
    last_read_ = {};
  } else {
    stop();
  }
}

}  // namespace plena
