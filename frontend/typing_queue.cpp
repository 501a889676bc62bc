/*
 * Splits text into UTF-8 characters and hands entries out one at a time, using the session's job
 * count to tell whose outcome it is looking at. `take` notes that count and the key behind the
 * character; `give_back`, `take_unheard` and `clear` use or drop those notes.
 */
#include "frontend/typing_queue.hpp"

#include <utility>

namespace plena::frontend {

namespace {

bool continuation_byte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

}  // namespace

void TypingQueue::add(std::string_view text) {
  for (std::size_t start = 0; start < text.size();) {
    // A lead byte takes its continuation bytes along, so C3 A9 makes one entry; a stray
    // continuation byte at `start` still forms one, so the loop advances on malformed text.
    std::size_t end = start + 1;
    while (end < text.size() && continuation_byte(text[end])) ++end;
    entries_.push_back({std::string(text.substr(start, end - start)), std::nullopt});
    start = end;
  }
}

void TypingQueue::add(std::string character, DirectKey origin) { entries_.push_back({std::move(character), origin}); }

void TypingQueue::add(DirectKey key) { entries_.push_back({key, std::nullopt}); }

std::optional<TypingQueue::Entry> TypingQueue::take(std::uint64_t jobs_taken, TypingOutcome outcome) {
  const bool running = outcome == TypingOutcome::running;
  // Until the session has taken the job handed, its outcome is the one before's; once it
  // has, the outcome is that job's (or a later one's), however quickly it ran.
  if (hand_off_ == HandOff::sent) {
    // With `sent_after_` at 5, a count of 5 still shows the earlier job's outcome; from 6 on, an
    // ended outcome frees the queue.
    if (jobs_taken <= sent_after_ || running) return std::nullopt;
    hand_off_ = HandOff::none;
  }
  if (running || entries_.empty()) return std::nullopt;
  Waiting waiting = std::move(entries_.front());
  entries_.pop_front();
  handed_origin_ = waiting.origin;
  if (std::holds_alternative<std::string>(waiting.entry)) {
    hand_off_ = HandOff::sent;
    sent_after_ = jobs_taken;
  }
  return std::move(waiting.entry);
}

void TypingQueue::give_back(Entry entry) {
  // `handed_origin_` belongs to the entry last taken, so give that one back before taking another.
  entries_.push_front({std::move(entry), handed_origin_});
  hand_off_ = HandOff::none;
  handed_origin_.reset();
}

std::optional<DirectKey> TypingQueue::take_unheard(std::uint64_t jobs_taken) {
  if (hand_off_ != HandOff::sent || jobs_taken <= sent_after_ || !handed_origin_) return std::nullopt;
  hand_off_ = HandOff::none;
  return std::exchange(handed_origin_, std::nullopt);
}

void TypingQueue::clear() {
  entries_.clear();
  hand_off_ = HandOff::none;
  handed_origin_.reset();
}

}  // namespace plena::frontend
