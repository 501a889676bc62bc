#pragma once
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "devices/typing_status.hpp"

namespace plena::frontend {

// A key the person pressed for the machine's keyboard itself (a Ctrl combination, a key
// without a character, an editing key with a modifier) while typed characters still waited:
// it is pressed on the machine once those are typed, as it was pressed on the host.
struct DirectKey {
  std::uint16_t scancode = 0;
  // The modifier keys held with it, as `held_modifier_keys` gives them.
  std::uint8_t modifiers = 0;
  // What the key typed on the host (0 for none), and whether Control went with it.
  char32_t character = 0;
  bool control = false;
  bool operator==(const DirectKey&) const = default;
};

// What the person types in the "by character" keyboard mode, on its way to the machine's
// own typing. A new typing job replaces the one the machine is typing, so the queue hands
// over one character at a time, only while no job runs, and holds the rest until the
// machine shows that the job it was handed has ended: nothing is lost, nothing overtakes,
// and the count of what waits falls with each character the machine types.
class TypingQueue {
 public:
  // One character (UTF-8) to type, or a key to press on the machine's keyboard.
  using Entry = std::variant<std::string, DirectKey>;

  // UTF-8 text, each character after what waits; a character the person typed with a key
  // comes with that key (`origin`), to be pressed as it was if the machine never types it.
  void add(std::string_view text);
  void add(std::string character, DirectKey origin);
  void add(DirectKey key);
  // The entry to hand to the machine now, given how many typing jobs the session has taken
  // and then the outcome of its typing as it shows it; none while a job runs, while the
  // one handed has not been taken yet, or when nothing waits. A character handed is
  // followed until its job ends; a key is the caller's to press from then on.
  std::optional<Entry> take(std::uint64_t jobs_taken, TypingOutcome outcome);
  // The entry `take` gave did not reach the machine: it waits again, ahead of the rest.
  void give_back(Entry entry);
  // The machine's typing has long left the character handed unread (nothing reads the
  // keyboard in a way it knows), as its outcome after `jobs_taken` jobs says: the key it was
  // typed with, which is the caller's to press from then on, the job no longer followed.
  // None without such a character, or before the session took its job.
  std::optional<DirectKey> take_unheard(std::uint64_t jobs_taken);
  // Everything waiting goes, and the job handed is no longer followed.
  void clear();

  // What the machine has not yet typed or pressed: the entries waiting and the character
  // of the job it was handed, until that job ends.
  std::uint64_t size() const noexcept { return entries_.size() + (hand_off_ == HandOff::sent ? 1 : 0); }
  bool empty() const noexcept { return size() == 0; }
  // The entries not yet handed to the machine.
  std::uint64_t waiting() const noexcept { return entries_.size(); }

 private:
  enum class HandOff : std::uint8_t { none, sent };

  struct Waiting {
    Entry entry;
    std::optional<DirectKey> origin;
  };

  std::deque<Waiting> entries_;
  HandOff hand_off_ = HandOff::none;
  // The key the character handed was typed with, while it is followed.
  std::optional<DirectKey> handed_origin_;
  // The session's count of jobs taken when the character was handed over.
  std::uint64_t sent_after_ = 0;
};

}  // namespace plena::frontend
