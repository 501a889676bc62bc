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

std::optional<std::string> TypingQueue::take(std::uint64_t jobs_taken, TypingOutcome outcome) {
  const bool running = outcome == TypingOutcome::running;
  // Until the session has taken the job handed, its outcome is the one before's; once it
  // has, the outcome is that job's (or a later one's), however quickly it ran.
  if (hand_off_ == HandOff::sent) {
    if (jobs_taken <= sent_after_ || running) return std::nullopt;
    hand_off_ = HandOff::none;
    handed_count_ = 0;
  }
  if (running || waiting_.empty()) return std::nullopt;
  hand_off_ = HandOff::sent;
  sent_after_ = jobs_taken;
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
