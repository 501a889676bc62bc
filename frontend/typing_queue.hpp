#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "devices/typing_status.hpp"

namespace plena::frontend {

// What the person types in the "by character" keyboard mode, on its way to the machine's
// own typing. A new typing job replaces the one the machine is typing, so the queue hands
// its text over only while no job runs, and holds everything typed meanwhile until the
// machine shows that the job it was handed has ended: nothing is lost, nothing overtakes.
class TypingQueue {
 public:
  // UTF-8 text, appended after what waits.
  void add(std::string_view text);
  // The text to hand to the machine now, given how many typing jobs the session has taken
  // and then the outcome of its typing as it shows it; none while a job runs, while the
  // one handed has not been taken yet, or when nothing waits.
  std::optional<std::string> take(std::uint64_t jobs_taken, TypingOutcome outcome);
  // The text `take` gave did not reach the machine: it waits again, ahead of the rest.
  void give_back(std::string text);
  // Everything waiting goes, and the job handed is no longer followed.
  void clear();

  // The characters the machine has not yet typed: those waiting and those of the job it
  // was handed, until that job ends.
  std::uint64_t size() const noexcept { return waiting_count_ + handed_count_; }
  bool empty() const noexcept { return size() == 0; }
  // The characters not yet handed to the machine.
  std::uint64_t waiting() const noexcept { return waiting_count_; }

 private:
  enum class HandOff : std::uint8_t { none, sent };

  std::string waiting_;
  std::uint64_t waiting_count_ = 0;
  std::uint64_t handed_count_ = 0;
  HandOff hand_off_ = HandOff::none;
  // The session's count of jobs taken when the text was handed over.
  std::uint64_t sent_after_ = 0;
};

}  // namespace plena::frontend
