#include "devices/typist.hpp"

#include <utility>

namespace plena {

namespace {

constexpr std::uint16_t state_version = 2;
// Where a key paced by the machine stands, kept in the wait field.
constexpr std::uint32_t handshake_free = 0;
constexpr std::uint32_t handshake_held = 1;
constexpr std::uint32_t handshake_releasing = 2;

}  // namespace

void Typist::start(std::vector<KeyPress> keys, TypistStart when) {
  keys_ = std::move(keys);
  step_ = 0;
  wait_ = 0;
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

KeyCombo Typist::next_frame(bool ready, const KeyHandshake& keyboard) {
  if (!under_way(ready)) return {};
  if (keyboard.tells || wait_ != handshake_free) return next_shaken(keyboard);
  if (delay_ > 0) {
    --delay_;
    return {};
  }
  return advance();
}

KeyCombo Typist::next_shaken(const KeyHandshake& keyboard) {
  if (wait_ == handshake_held) {
    const KeyCombo keys = keys_[step_].keys;
    if (!keyboard.taken) return keys;
    // The frames a list holds one key for are that one press.
    do {
      ++step_;
    } while (step_ < keys_.size() && keys_[step_].wait == 0 && keys_[step_].keys == keys);
    // The last key ends the text once taken: an ENTER may start a load that never shows
    // it up again.
    if (step_ >= keys_.size()) {
      stop();
      return {};
    }
    wait_ = handshake_releasing;
    delay_ = keys_[step_].wait;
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

void Typist::stop() {
  state_ = TypistState::idle;
  step_ = 0;
  delay_ = 0;
  wait_ = 0;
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
  } else {
    stop();
  }
}

}  // namespace plena
