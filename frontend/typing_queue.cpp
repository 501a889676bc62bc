#include "frontend/typing_queue.hpp"

#include <algorithm>
#include <utility>

namespace plena::frontend {

namespace {

std::uint64_t character_count(std::string_view text) {
  return static_cast<std::uint64_t>(
      std::ranges::count_if(text, [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

}  // namespace

void TypingQueue::add(std::string_view text) {
  waiting_ += text;
  waiting_count_ += character_count(text);
}

std::optional<std::string> TypingQueue::take(TypingOutcome outcome) {
  const bool running = outcome == TypingOutcome::running;
  // The session shows the outcome of the job before until it has taken the one handed,
  // and takes it before it runs another frame: a job seen running is the one handed, and
  // only an end seen after that is its end.
  if (hand_off_ == HandOff::sent) {
    if (!running) return std::nullopt;
    hand_off_ = HandOff::running;
  }
  if (hand_off_ == HandOff::running) {
    if (running) return std::nullopt;
    hand_off_ = HandOff::none;
    handed_count_ = 0;
  }
  if (running || waiting_.empty()) return std::nullopt;
  hand_off_ = HandOff::sent;
  handed_count_ = std::exchange(waiting_count_, 0);
  return std::exchange(waiting_, std::string());
}

void TypingQueue::give_back(std::string text) {
  waiting_.insert(0, text);
  waiting_count_ += character_count(text);
  handed_count_ = 0;
  hand_off_ = HandOff::none;
}

void TypingQueue::clear() {
  waiting_.clear();
  waiting_count_ = 0;
  handed_count_ = 0;
  hand_off_ = HandOff::none;
}

}  // namespace plena::frontend
