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
  if (text.empty()) return;
  if (waiting_.empty() || !std::holds_alternative<std::string>(waiting_.back())) waiting_.emplace_back(std::string());
  std::get<std::string>(waiting_.back()) += text;
  waiting_count_ += character_count(text);
}

void TypingQueue::add_key(QueuedKey key) {
  waiting_.emplace_back(key);
  ++waiting_count_;
}

bool TypingQueue::turn_free(std::uint64_t jobs_taken, TypingOutcome outcome) {
  const bool running = outcome == TypingOutcome::running;
  // Until the session has taken the job handed, its outcome is the one before's; once it
  // has, the outcome is that job's (or a later one's), however quickly it ran.
  if (hand_off_ == HandOff::sent) {
    if (jobs_taken <= sent_after_ || running) return false;
    hand_off_ = HandOff::none;
    handed_count_ = 0;
  }
  return !running;
}

std::optional<std::string> TypingQueue::take(std::uint64_t jobs_taken, TypingOutcome outcome) {
  if (!turn_free(jobs_taken, outcome) || waiting_.empty()) return std::nullopt;
  auto* text = std::get_if<std::string>(&waiting_.front());
  if (text == nullptr) return std::nullopt;
  std::string handed = std::move(*text);
  waiting_.pop_front();
  hand_off_ = HandOff::sent;
  sent_after_ = jobs_taken;
  handed_count_ = character_count(handed);
  waiting_count_ -= handed_count_;
  return handed;
}

std::optional<QueuedKey> TypingQueue::take_key(std::uint64_t jobs_taken, TypingOutcome outcome) {
  if (!turn_free(jobs_taken, outcome) || waiting_.empty()) return std::nullopt;
  const auto* key = std::get_if<QueuedKey>(&waiting_.front());
  if (key == nullptr) return std::nullopt;
  const QueuedKey taken = *key;
  waiting_.pop_front();
  --waiting_count_;
  return taken;
}

void TypingQueue::give_back(std::string text) {
  waiting_count_ += character_count(text);
  if (!waiting_.empty() && std::holds_alternative<std::string>(waiting_.front())) {
    std::get<std::string>(waiting_.front()).insert(0, text);
  } else {
    waiting_.emplace_front(std::move(text));
  }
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
