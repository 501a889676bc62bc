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
  // The text to hand to the machine now, given the outcome of the machine's typing as the
  // session shows it last; none while a job runs, while the one handed has not yet been
  // seen running, or when nothing waits.
  std::optional<std::string> take(TypingOutcome outcome);
  // The text `take` gave did not reach the machine: it waits again, ahead of the rest.
  void give_back(std::string text);
  // Everything waiting goes, and the job handed is no longer followed.
  void clear();

  // The characters the machine has not yet typed: those waiting and those of the job it
  // was handed, until that job ends.
  std::uint64_t size() const noexcept { return waiting_count_ + handed_count_; }
  bool empty() const noexcept { return size() == 0; }

 private:
  enum class HandOff : std::uint8_t { none, sent, running };

  std::string waiting_;
  std::uint64_t waiting_count_ = 0;
  std::uint64_t handed_count_ = 0;
  HandOff hand_off_ = HandOff::none;
};

}  // namespace plena::frontend
