#pragma once
#include <algorithm>
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "devices/typed_text.hpp"
#include "devices/typing_status.hpp"
#include "devices/typist.hpp"

namespace plena {

// Whose key list a family's typist plays: the machine's own start-up keys (a definition's
// boot keys, a content's start lines, the answer to a tape prompt) or a text from the
// host's type_text. Only a text keeps the host's keys off the keyboard, has an outcome to
// report and can be stopped; boot keys may speed a load up instead.
enum class TypingOrigin : std::uint8_t { boot_keys = 0, text = 1 };

// Keys pressed while the ROM still sets itself up are never read: the first key of a text
// given during the start waits at least this many released frames after it.
inline constexpr std::uint32_t start_up_settle_frames = 8;

// A machine that has read none of the keys waiting for this many frames in a row (ten
// seconds at 50 Hz) has stopped taking them: a listing or a load between two keys is
// shorter, or shows itself busy only for a while.
inline constexpr std::uint32_t stopped_reading_frames = 500;

// A key of a text that nothing has read for this many frames in a row (three seconds at
// 50 Hz, the longest pass of a program the typist waits for) while the machine is not at
// work is unheard: the machine may wait in a way the typing does not know (a DOS's question
// read by the frame interrupt, a game's own reads), and a host typing for a person presses
// it as the person did.
inline constexpr std::uint32_t unheard_frames = 150;

// Why the keys of a text still wait, for the status of a text job that runs: the machine
// never asked for one (it is not at its prompt), or has long read none (it stopped taking
// keys, at the text's line that waits). Nothing while it reads them or works with a medium
// (`at_work`: a tape or disk under way): more frames will do.
// The line is counted by the layout's Enter key.
inline std::optional<TypingIssue> text_wait_issue(const Typist& typist, const KeyboardLayout* layout, bool at_work) {
  if (typist.idle() || at_work) return std::nullopt;
  if (!typist.keys_asked()) return TypingIssue{0, TypingIssueCode::not_at_prompt, {}};
  if (typist.unread_frames() < stopped_reading_frames) return std::nullopt;
  const LayoutCharacter* enter = layout != nullptr ? find_layout_character(*layout, U'\n') : nullptr;
  const std::uint64_t line = enter != nullptr ? typist.line_at_step(enter->first_key) : 0;
  return TypingIssue{line, TypingIssueCode::no_response, {}};
}

// The hand-off between a machine's start and its typist, one per family core. The start
// lasts from the last power-on or reset until the machine first shows that it reads its
// keys (each family has its own sign of that); text typed meanwhile waits for the sign
// instead of being lost, and after a family's limit in frames without it (a game, blank
// ROMs) goes anyway. Not saved: after a state load the typist tells it (after_load).
struct StartUpTyping {
  bool starting = true;
  std::uint32_t frames = 0;
  TypingOrigin origin = TypingOrigin::boot_keys;
  TypingOutcome text_outcome = TypingOutcome::none;

  void restart() {
    starting = true;
    frames = 0;
  }

  // Once a frame: the start ends on the machine's sign or after `limit` frames without it.
  void watch(bool reads_keys, std::uint32_t limit) {
    if (starting && (reads_keys || frames >= limit)) starting = false;
  }
  // `counts` false keeps a frame out of the limit (a machine busy with its disk still starts).
  void count_frame(bool counts = true) {
    if (starting && counts) ++frames;
  }

  // The typist's `ready` for this frame: boot keys wait for the family's own sign of a
  // machine ready for them; a text only for the start to end, or for the machine to show
  // now that it reads its keys.
  bool ready(bool boot_ready, bool reads_keys) const {
    return origin == TypingOrigin::text ? !starting || reads_keys : boot_ready;
  }

  bool typing_text(const Typist& typist) const { return !typist.idle() && origin == TypingOrigin::text; }

  static void settle(std::vector<KeyPress>& keys) {
    if (!keys.empty()) keys.front().wait = std::max(keys.front().wait, start_up_settle_frames);
  }

  // A new job replaces the one the typist held; a text waits for the machine when `wait`.
  void start_text(Typist& typist, std::vector<KeyPress> keys, bool wait) {
    typist.start(std::move(keys), wait ? TypistStart::when_ready : TypistStart::now,
                 std::to_underlying(TypingOrigin::text));
    origin = TypingOrigin::text;
    text_outcome = TypingOutcome::done;
  }
  void start_boot(Typist& typist, std::vector<KeyPress> keys, TypistStart when) {
    typist.start(std::move(keys), when, std::to_underlying(TypingOrigin::boot_keys));
    origin = TypingOrigin::boot_keys;
  }

  TypingOutcome outcome(const Typist& typist) const {
    return typing_text(typist) ? TypingOutcome::running : text_outcome;
  }
  // Stops a running text (boot keys are the machine's own and go on); false when none ran.
  bool stop_text(Typist& typist) {
    if (!typing_text(typist)) return false;
    typist.stop();
    text_outcome = TypingOutcome::stopped;
    return true;
  }

  // After the typist resumed a loaded position: a text still waiting for the machine was
  // given while it started; anything else is a machine at work. The job resumed is the one
  // the state was typing, the typist's list keeping what it is for.
  void after_load(const Typist& typist) {
    restart();
    if (!typist.idle()) {
      origin = typist.job() == std::to_underlying(TypingOrigin::text) ? TypingOrigin::text : TypingOrigin::boot_keys;
      if (origin == TypingOrigin::text) text_outcome = TypingOutcome::done;
    }
    starting = origin == TypingOrigin::text && typist.state() == TypistState::waiting_for_machine;
  }
};

// The status of a plain text job, with why its keys wait while it runs.
inline TypingStatus text_status(const StartUpTyping& start_up, const Typist& typist, const KeyboardLayout* layout,
                                bool at_work) {
  TypingStatus status;
  status.outcome = start_up.outcome(typist);
  if (start_up.origin == TypingOrigin::text) status.keys_unread = typist.keys_unread();
  // A machine still starting may yet come to its prompt.
  if (start_up.typing_text(typist) && !start_up.starting) {
    if (auto issue = text_wait_issue(typist, layout, at_work)) status.issues.push_back(std::move(*issue));
    status.unheard = !at_work && typist.unread_frames() >= unheard_frames;
  }
  return status;
}

}  // namespace plena
