#include "frontend/typing_queue.hpp"

#include <utility>

namespace plena::frontend {

namespace {

bool continuation_byte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

}  // namespace

void TypingQueue::add(std::string_view text) {
  for (std::size_t start = 0; start < text.size();) {
    std::size_t end = start + 1;
    while (end < text.size() && continuation_byte(text[end])) ++end;
    entries_.emplace_back(std::string(text.substr(start, end - start)));
    start = end;
  }
}

void TypingQueue::add(DirectKey key) { entries_.emplace_back(key); }

std::optional<TypingQueue::Entry> TypingQueue::take(std::uint64_t jobs_taken, TypingOutcome outcome) {
  const bool running = outcome == TypingOutcome::running;
  // Until the session has taken the job handed, its outcome is the one before's; once it
  // has, the outcome is that job's (or a later one's), however quickly it ran.
  if (hand_off_ == HandOff::sent) {
    if (jobs_taken <= sent_after_ || running) return std::nullopt;
    hand_off_ = HandOff::none;
  }
  if (running || entries_.empty()) return std::nullopt;
  Entry entry = std::move(entries_.front());
  entries_.pop_front();
  if (std::holds_alternative<std::string>(entry)) {
    hand_off_ = HandOff::sent;
    sent_after_ = jobs_taken;
  }
  return entry;
}

void TypingQueue::give_back(Entry entry) {
  entries_.push_front(std::move(entry));
  hand_off_ = HandOff::none;
}

void TypingQueue::clear() {
  entries_.clear();
  hand_off_ = HandOff::none;
}

}  // namespace plena::frontend
