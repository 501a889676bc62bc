#include "devices/typist.hpp"

#include <algorithm>
#include <utility>

#include "sdk/held_key_field.hpp"

namespace plena {

namespace {

constexpr std::uint16_t state_version = 6;
constexpr std::uint16_t version_5 = 5;
constexpr std::uint16_t version_4 = 4;
constexpr std::uint16_t version_3 = 3;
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

void Typist::start(std::vector<KeyPress> keys, TypistStart when, std::uint8_t job) {
  keys_ = std::move(keys);
  job_ = job;
  step_ = 0;
  begin_stage(PressStage::free);
  unseen_up_ = {};
  given_up_ = {};
  reader_ = KeyReader::counts;
  asked_ = false;
  unread_ = 0;
  keys_unread_ = 0;
  read_gap_ = UINT32_MAX;
  gap_pace_ = {};
  pass_pace_ = {};
  reading_run_ = 0;
  last_read_ = {};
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
    gap_pace_ = {};
    pass_pace_ = {};
    now_ = 1;
  }
  // A program that reads again a key it read before shows how long it takes to come back to
  // it: one frame for a reader of every row, a frame a row for one reading a row a frame,
  // most of a second for a BASIC loop testing many keys in turn. Its pace is the longest of
  // its recent passes: a loop that looks for a key only now and then and waits every frame
  // for its release comes back to the next key as slowly as its look.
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
  pass_pace_.note(pass, now_, 2 * longest_pass);
  // The gaps between frames with reads the same way, so that a program reading in bursts (a
  // BASIC line, then machine code that reads nothing for a while) still reads the keys
  // between its bursts.
  if (any_key(read)) {
    const std::uint32_t interval = read_gap_ == UINT32_MAX ? 1 : std::min(read_gap_ + 1, longest_pass);
    gap_pace_.note(interval, now_, 2 * longest_pass);
    read_gap_ = 0;
    if (reading_run_ < UINT32_MAX) ++reading_run_;
  } else {
    if (read_gap_ != UINT32_MAX) ++read_gap_;
    reading_run_ = 0;
  }
}

Typist::Frame Typist::judge(const KeyboardFacts& facts) {
  note_reads(facts.program_read);
  // Once the ROM's routine asks for keys and no program reads them, the program's gaps tell
  // nothing more: the frames after, until a program reads again, are the ROM's (the editor
  // busy with the key it took), and its wait is no gap of the program's.
  if (facts.rom_waits && !any_key(facts.program_read)) read_gap_ = UINT32_MAX;
  Frame frame;
  frame.ready = facts.ready;
  frame.taken = facts.taken;
  frame.released = facts.released;
  frame.mode_keys = facts.mode_keys;
  if (facts.unknown) {
    frame.reader = KeyReader::counts;
  } else if (facts.rom_waits) {
    frame.reader = KeyReader::rom;
  } else if (facts.busy) {
    frame.reader = KeyReader::busy;
    frame.working = true;
  } else if (read_gap_ == 0 || read_gap_ < std::max(gap_pace_.value(), 1u)) {
    // It read this frame, or comes back at its pace.
    frame.reader = KeyReader::program;
  } else {
    // Nothing reads: no key goes down, as for a machine at work.
    frame.reader = KeyReader::busy;
  }
  return frame;
}

std::uint32_t Typist::pace() const noexcept {
  const std::uint32_t longest_pass = longest_pass_seconds * frames_per_second_;
  std::uint32_t pace = pass_pace_.value();
  // A key the program read and has not come back to yet shows a loop at least that long: a
  // BASIC loop testing one key after another, whose first pass is under way, reads the shift
  // keys with every test but comes back to the others only once round.
  for (const std::uint32_t last : last_read_) {
    if (last != 0 && now_ - last <= longest_pass) pace = std::max(pace, now_ - last);
  }
  return pace;
}

std::uint32_t Typist::patience() const noexcept {
  const std::uint32_t longest = person_longest_frames(frames_per_second_);
  const std::uint32_t longest_pass = longest_pass_seconds * frames_per_second_;
  const std::uint32_t pace = this->pace();
  // Until the program was seen to come back to a key, its pass may be as long as any.
  if (pace == 0) return longest_pass;
  // A pass varies with what the program does on its way (a BASIC loop printing or not): a
  // quarter more, and the frame a read may straddle.
  const std::uint32_t pass = pace + pace / 4 + 2;
  return std::max(longest, std::min(pass, longest_pass));
}

std::uint32_t Typist::shift_patience() const noexcept {
  const std::uint32_t pace = this->pace();
  return pace == 0 ? 1 : std::min(pace + 1, patience());
}

KeyCombo Typist::next_frame(bool ready, const KeyboardFacts& facts) {
  const Frame frame = judge(facts);
  // A key given up unread that a program then found down, where the machine's record of the
  // keys still showed it after its release, was read after all: also after the text ended.
  // Looked for as long as a person's gap before the next press.
  if (any_key(both(facts.program_read_behind, given_up_)) && keys_unread_ > 0) {
    --keys_unread_;
    given_up_ = {};
  } else if (any_key(given_up_) && ++given_up_frames_ > person_press_frames(frames_per_second_)) {
    given_up_ = {};
  }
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
  // A key down that no program saw and no routine took, when the routine forgets what its
  // scan took, is let go and handed over again once the routine saw it up and would take it.
  if (facts.forgot && forgotten(facts)) {
    begin_stage(PressStage::handed_up);
    return {};
  }
  // A press begun for a program ends by its own frames and the program's reads: the finger
  // does not wait for the machine to change its mind, unless the ROM's routine asks for keys
  // again (the program handed back to it), which takes the key at once.
  if (frame.reader == KeyReader::rom && pressing_for_program(stage_)) return rom_takes_over(frame, facts);
  switch (stage_) {
    case PressStage::leading: return lead(frame, facts);
    case PressStage::held: return hold(facts);
    case PressStage::trailing: return trail(facts);
    case PressStage::let_go: return let_go(frame, facts);
    case PressStage::free:
    case PressStage::handed:
    case PressStage::handed_up:
    case PressStage::mode: break;
  }
  switch (frame.reader) {
    case KeyReader::program:
      if (stage_ == PressStage::handed || stage_ == PressStage::mode) {
        // The routine took the key just before the program began to read: it was typed.
        if (frame.taken) return next_shaken(frame);
        // A program reads the keys, not the routine's mode: its key goes as for a program.
        if (stage_ == PressStage::mode) {
          begin_stage(PressStage::free);
          return {};
        }
        begin_stage(PressStage::held);
        return keys_[step_].keys;
      }
      if (stage_ == PressStage::handed_up) begin_stage(PressStage::free);
      return press_for_program(frame);
    case KeyReader::busy:
      // A key the routine took just as it went to work counts as typed; any other waits.
      if ((stage_ == PressStage::handed || stage_ == PressStage::mode) && frame.taken) return next_shaken(frame);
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

void Typist::let_go_for_program() {
  // The last key a program read is let go as any other, and the text ends once the program
  // saw it up: a key the person held meanwhile then comes down as a press of its own, where
  // the program's next look finds it, not as the text's last key held on.
  const KeyCombo keys = keys_[step_].keys;
  do {
    ++step_;
  } while (step_ < keys_.size() && keys_[step_].wait == 0 && keys_[step_].keys == keys);
  if (step_ < keys_.size()) delay_ = keys_[step_].wait;
  begin_stage(PressStage::let_go);
}

KeyCombo Typist::next_shaken(const Frame& frame) {
  if (stage_ == PressStage::mode) return hand_mode(frame);
  if (stage_ == PressStage::handed) {
    if (!frame.taken) {
      // A routine that waits for keys but never takes one (its scan never runs, as with the
      // interrupts left on a handler that does nothing) is let go like a program that does
      // not read the key, and counted.
      if (++frames_ < 2 * person_longest_frames(frames_per_second_)) return keys_[step_].keys;
      return give_up();
    }
    if (pass_key()) begin_stage(PressStage::handed_up);
    return {};
  }
  // A press's own wait still counts, as the least time with the keys up.
  if (delay_ > 0) --delay_;
  // A routine whose scan never runs never sees a release nor gets ready: after a second the
  // key is handed over all the same, and let go as one it does not take.
  if (delay_ == 0 || stage_ == PressStage::handed_up) ++frames_;
  const bool stalled = frames_ >= 2 * person_longest_frames(frames_per_second_);
  if (stage_ == PressStage::handed_up) {
    if (!frame.released && !stalled) return {};
    begin_stage(PressStage::free);
  }
  if (delay_ > 0 || (!frame.ready && !stalled)) return {};
  return hand_over(frame);
}

KeyCombo Typist::hand_over(const Frame& frame) {
  if (frame.mode_keys != KeyCombo{}) {
    begin_stage(PressStage::mode);
    return frame.mode_keys;
  }
  begin_stage(PressStage::handed);
  return keys_[step_].keys;
}

KeyCombo Typist::hand_mode(const Frame& frame) {
  // Taken, or the machine is in the mode already: the key itself follows once the routine
  // saw the mode's keys up, the mode asked again then (a lock key may need another).
  if (frame.taken || frame.mode_keys == KeyCombo{}) {
    begin_stage(PressStage::handed_up);
    return {};
  }
  if (++frames_ < 2 * person_longest_frames(frames_per_second_)) return frame.mode_keys;
  // Without its mode the key would not come out as written: it is given up as one not taken.
  return give_up();
}

KeyCombo Typist::give_up() {
  ++keys_unread_;
  if (pass_key()) begin_stage(PressStage::free);
  return {};
}

// Free, for a program that reads the keys now (asked before every press): the next key goes
// down once its wait has passed, its shift first.
KeyCombo Typist::press_for_program(const Frame& frame) {
  if (delay_ > 0) --delay_;
  if (delay_ > 0 || frame.reader != KeyReader::program) return {};
  // A program that reads in bursts gets the key between two of them, so that its next burst
  // finds it from the start: pressed straight after a burst, the key's first look would be the
  // burst's tail (a BASIC line testing for another key) and its press over before the program
  // came back. A program reading all the time takes it at once.
  const std::uint32_t press = person_press_frames(frames_per_second_);
  if (frame.reader == KeyReader::program && read_gap_ == 0 && reading_run_ < press) return {};
  const KeyCombo keys = keys_[step_].keys;
  begin_stage(PressStage::free);
  given_up_ = {};
  if (shifted(keys)) {
    begin_stage(PressStage::leading);
    return KeyCombo{keys.key1, {}};
  }
  begin_stage(PressStage::held);
  return keys;
}

// The frames just run held the shift alone: it stays alone until the program's reads saw it
// down (a program that reads a row a frame finds the shift with its key only once it saw the
// shift), for at most one of its passes, between the program's looks as during them. Asked
// before the key goes down: a machine that went to work meanwhile gets the shift let go, and
// the shift goes down again once it reads, the frames it waited still counted, so that a
// machine at work now and then holds the combination up no longer than a key. A shift no read
// found in the time any key waits is given up with its key and counted, as that key would be.
KeyCombo Typist::lead(const Frame& frame, const KeyboardFacts& facts) {
  const KeyCombo keys = keys_[step_].keys;
  if (frame.working) {
    seen_ = {};
    return {};
  }
  ++frames_;
  add(shift_keys_, facts.held);
  add(seen_, both(facts.program_read, facts.held));
  // A program that looked at the shift while it was let go for the machine's work and never
  // while it was down would take the key without it, as another character: the shift waits
  // for it as long as any key waits (clock_ counts those looks in this stage).
  if (any_key(both(facts.program_read, without(shift_keys_, facts.held)))) ++clock_;
  const bool seen = any_key(shift_keys_) && !any_key(without(shift_keys_, seen_));
  const bool looked_up = clock_ > 0;
  if (!seen && (frames_ < shift_patience() || (looked_up && frames_ < patience()))) return KeyCombo{keys.key1, {}};
  if (!seen && frames_ >= patience()) {
    ++keys_unread_;
    let_go_for_program();
    return {};
  }
  const KeyBits shift = shift_keys_;
  begin_stage(PressStage::held);
  shift_keys_ = shift;
  press_keys_ = shift;
  // A shift seen down stays seen while it stays down: a read straddling the frame its key
  // went down (BASIC's INKEY$ over a frame's end) saw the shift first and the key after, the
  // whole press.
  if (seen) seen_ = shift;
  return keys;
}

// Every key of the press, the shift among them, must be seen down by the program's reads
// while the whole press is down (the shift also while it led) before its time counts.
KeyCombo Typist::hold(const KeyboardFacts& facts) {
  const KeyCombo keys = keys_[step_].keys;
  ++frames_;
  add(press_keys_, facts.held);
  if (!any_key(without(press_keys_, facts.held))) add(seen_, both(facts.program_read, facts.held));
  const bool covered = !any_key(without(press_keys_, seen_));
  if (covered) ++clock_;
  const std::uint32_t press = person_press_frames(frames_per_second_);
  if (covered ? clock_ < press : frames_ < patience()) return keys;
  // A press whose main key no read found (or that merged with the press before, whose
  // release no read saw) was never seen going down: a person would go on with the next.
  const KeyBits main = without(press_keys_, shift_keys_);
  const bool merged = any_key(both(main, unseen_up_));
  if (!any_key(both(main, seen_)) || merged) {
    ++keys_unread_;
    if (!merged) {
      given_up_ = main;
      given_up_frames_ = 0;
    }
  }
  // Only the keys it read down need be seen up again.
  const KeyBits going = both(press_keys_, seen_);
  const KeyBits shift = shift_keys_;
  if (shifted(keys)) {
    begin_stage(PressStage::trailing);
    press_keys_ = going;
    shift_keys_ = shift;
    return KeyCombo{keys.key1, {}};
  }
  let_go_for_program();
  press_keys_ = going;
  return {};
}

// The shift stays down alone until the program's reads saw the key up, so that it never
// finds the key without its shift; for at most one of its passes.
KeyCombo Typist::trail(const KeyboardFacts& facts) {
  const KeyCombo keys = keys_[step_].keys;
  ++frames_;
  const KeyBits main = without(press_keys_, shift_keys_);
  add(seen_, both(without(facts.program_read, facts.held), main));
  const bool seen_up = !any_key(without(main, seen_));
  if (!seen_up && frames_ < shift_patience()) return KeyCombo{keys.key1, {}};
  const KeyBits going = press_keys_;
  const KeyBits up = seen_;
  let_go_for_program();
  press_keys_ = going;
  seen_ = up;
  return {};
}

KeyCombo Typist::let_go(const Frame& frame, const KeyboardFacts& facts) {
  ++frames_;
  add(seen_, both(without(facts.program_read, facts.held), press_keys_));
  const bool covered = !any_key(without(press_keys_, seen_));
  if (covered) ++clock_;
  const std::uint32_t gap = person_press_frames(frames_per_second_);
  if (covered ? clock_ < gap : frames_ < release_patience()) {
    if (delay_ > 0) --delay_;
    return {};
  }
  // A release no read saw merges the next press of the same key into this one.
  unseen_up_ = without(press_keys_, seen_);
  if (step_ >= keys_.size()) {
    stop();
    return {};
  }
  const KeyCombo next = press_for_program(frame);
  if (stage_ == PressStage::let_go) begin_stage(PressStage::free);
  return next;
}

// The same key typed again must be seen up in between, or the two presses are one to the
// program: a person waits for a loop longer than any key waits (a key given up just before its
// look, then found down by that look), up to two of the longest passes. Another key next goes
// down once the usual wait has passed.
std::uint32_t Typist::release_patience() const noexcept {
  const bool again =
      step_ > 0 && step_ < keys_.size() && keys_[step_].keys.main_key() == keys_[step_ - 1].keys.main_key();
  return again ? 2 * longest_pass_seconds * frames_per_second_ : patience();
}

bool Typist::forgotten(const KeyboardFacts& facts) const {
  if (stage_ == PressStage::handed) return true;
  if (stage_ != PressStage::held) return false;
  KeyBits press = press_keys_;
  add(press, facts.held);
  KeyBits seen = seen_;
  add(seen, both(facts.program_read, facts.held));
  return !any_key(both(without(press, shift_keys_), seen));
}

KeyCombo Typist::rom_takes_over(const Frame& frame, const KeyboardFacts& facts) {
  // A key the program saw go down, up to the frame it handed back, was its key (its shift
  // may still trail it): the routine gets it not a second time, but sees every key up before
  // its first. Keys let go for the program are up already the same way. A key down that the
  // program never saw is held on to as any key handed to the routine.
  bool read_down = stage_ == PressStage::trailing;
  if (stage_ == PressStage::held) {
    KeyBits press = press_keys_;
    add(press, facts.held);
    KeyBits seen = seen_;
    add(seen, both(facts.program_read, facts.held));
    read_down = any_key(both(without(press, shift_keys_), seen));
  }
  if (read_down) {
    if (!pass_key()) return {};
    begin_stage(PressStage::handed_up);
  } else if (stage_ == PressStage::let_go && step_ >= keys_.size()) {
    // The text's last key, let go for the program: the routine has the keyboard back.
    stop();
    return {};
  } else {
    begin_stage(stage_ == PressStage::let_go ? PressStage::handed_up : PressStage::handed);
  }
  return next_shaken(frame);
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

bool Typist::late_read_possible() const noexcept { return any_key(given_up_); }

bool Typist::holding() const noexcept {
  return state_ == TypistState::typing && (stage_ == PressStage::handed || stage_ == PressStage::held ||
                                           stage_ == PressStage::leading || stage_ == PressStage::mode);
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

// The press under way, as versions 4 and 5 keep it.
template <class Io, class Self>
void Typist::walk_press(Io& io, Self& t) {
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
}

// The program's pace, as versions 5 and 6 keep it.
template <class Io, class Self>
void Typist::walk_pace(Io& io, Self& t) {
  io.field("read_gap", t.read_gap_);
  io.field("gap_pace", t.gap_pace_.current);
  io.field("gap_pace_before", t.gap_pace_.before);
  io.field("gap_pace_since", t.gap_pace_.since);
  io.field("pass_pace", t.pass_pace_.current);
  io.field("pass_pace_before", t.pass_pace_.before);
  io.field("pass_pace_since", t.pass_pace_.since);
  io.field("reading_run", t.reading_run_);
  io.field("now", t.now_);
  io.field("last_read", t.last_read_);
}

// The state and step travel in pending_*, and the list with its job in pending_keys_ and
// pending_job_, which resume_after_load takes over. The program's pace travels too, so that
// a run saved and loaded mid-text presses on the same frames as one never saved. Only a
// list being typed is kept: an idle typist's is never typed again.
template <class Io, class Self>
void Typist::walk(Io& io, Self& self, const KeyboardLayout* layout) {
  self.pending_state_ = static_cast<std::uint8_t>(self.state_);
  self.pending_step_ = self.step_;
  io.block(block_name, state_version, self, [layout](auto& io, auto& t) {
    walk_press(io, t);
    walk_pace(io, t);
    std::uint8_t job = t.job_;
    io.field("job", job);
    auto count = static_cast<std::uint32_t>(t.state_ == TypistState::idle ? 0 : t.keys_.size());
    io.field("key_count", count);
    if constexpr (Io::loading) {
      t.pending_job_ = job;
      t.pending_keys_.clear();
      // Six bytes a key: a count past what the state holds is not believed before it is read.
      t.pending_keys_.reserve(std::min<std::size_t>(count, io.reader().remaining().size() / 6));
    }
    for (std::uint32_t i = 0; i < count; ++i) {
      KeyPress press;
      if constexpr (!Io::loading) press = t.keys_[i];
      sdk::held_key(io, "key1", layout, press.keys.key1);
      sdk::held_key(io, "key2", layout, press.keys.key2);
      io.field("wait", press.wait);
      io.field("extended", press.extended);
      if constexpr (Io::loading) {
        if (io.reader().failed()) break;
        t.pending_keys_.push_back(press);
      }
    }
  });
}

// Version 5 kept no list.
template <class Io, class Self>
void Typist::walk_version_5(Io& io, Self& self) {
  io.block(block_name, version_5, self, [](auto& io, auto& t) {
    walk_press(io, t);
    walk_pace(io, t);
  });
}

// Version 4 kept the program's last pass alone, not its pace.
template <class Io, class Self>
void Typist::walk_version_4(Io& io, Self& self) {
  io.block(block_name, version_4, self, [](auto& io, auto& t) {
    walk_press(io, t);
    io.field("pass", t.pass_pace_.current);
  });
}

// Version 3 kept the stage as a number in "wait" and whether a read saw the press.
template <class Io, class Self>
void Typist::walk_version_3(Io& io, Self& self) {
  io.block(block_name, version_3, self, [](auto& io, auto& t) {
    io.field("state", t.pending_state_);
    io.field("step", t.pending_step_);
    io.field("delay", t.delay_);
    io.field("wait", t.pending_wait_);
    io.field("frames", t.frames_);
    io.field("seen", t.pending_seen_);
  });
}

void Typist::save_state(sdk::StateWriter& writer, const KeyboardLayout* layout) {
  sdk::StateSave io(writer);
  walk(io, *this, layout);
}

void Typist::load_state(sdk::StateReader& reader, const KeyboardLayout* layout) {
  sdk::StateLoad io(reader);
  const std::uint16_t version = reader.next_version(block_name).value_or(state_version);
  pace_loaded_ = false;
  list_loaded_ = false;
  // Not kept: a read of a key given up just before the save is not looked for after a load.
  given_up_ = {};
  if (version == version_3) {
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
  if (version == version_4) {
    walk_version_4(io, *this);
  } else if (version == version_5) {
    walk_version_5(io, *this);
    pace_loaded_ = !reader.failed();
  } else {
    walk(io, *this, layout);
    pace_loaded_ = !reader.failed();
    list_loaded_ = !reader.failed();
  }
  if (std::to_underlying(stage_) > std::to_underlying(PressStage::mode)) stage_ = PressStage::free;
}

void Typist::resume_after_load() {
  if (list_loaded_) {
    keys_ = std::move(pending_keys_);
    job_ = pending_job_;
  }
  pending_keys_ = {};
  list_loaded_ = false;
  if (pending_state_ <= static_cast<std::uint8_t>(TypistState::typing) && pending_step_ < keys_.size()) {
    state_ = static_cast<TypistState>(pending_state_);
    step_ = pending_step_;
    asked_ = step_ > 0;
    unread_ = 0;
    if (!pace_loaded_) {
      // An older state kept no pace: it is learnt again from the program's reads.
      read_gap_ = UINT32_MAX;
      gap_pace_ = {};
      pass_pace_ = {};
      reading_run_ = 0;
      last_read_ = {};
    }
  } else {
    stop();
  }
  pace_loaded_ = false;
}

}  // namespace plena
