#pragma once
#include <array>
#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cores/spectrum/spectrum_keywords.hpp"
#include "devices/typed_text.hpp"
#include "devices/typing_options.hpp"
#include "devices/typing_status.hpp"
#include "devices/typist.hpp"

namespace plena::cores::spectrum {

// What the typer reads of the machine at the start of every frame, mostly ROM system
// variables.
struct SpectrumTyperInput {
  std::uint8_t mode = 0;    // MODE: 0 normal, 1 extended, 2 graphics
  std::uint8_t flags = 0;   // FLAGS: bit 3 L mode, bit 5 a key not yet taken
  std::uint8_t flags2 = 0;  // FLAGS2: bit 3 caps lock
  std::uint8_t err_nr = 0;  // ERR_NR: 11 after report C, nonsense in BASIC
  bool basic128 = false;    // the 128K editor is in charge
  // The BASIC editor waits at its prompt. A machine still setting itself up (the +3 finding
  // its drives) scans its keyboard too, but takes no keys yet.
  bool at_prompt = false;
  bool edit_line_empty = false;
  std::uint64_t cursor = 0;       // K_CUR - E_LINE, 0 when negative
  std::uint64_t line_length = 0;  // E_LINE up to its 0x0D
  std::uint8_t menu_item = 0;     // highlighted entry of the 128K start menu
  bool menu_shown = false;
  // The ROM sits in its loop waiting for a key, its edit line drawn: a key scanned now is
  // read in the cursor mode the system variables show, and taken by the editor.
  bool key_awaited = false;
  // The ROM is about to forget the key its frame interrupt took: the 48K's report, shown when
  // a program stops, waits for the next frame and resets FLAGS bit 5.
  bool key_forgotten = false;
  // KSTATE: the keyboard routine's two key sets, each the key's code (0xFF when the set is
  // free), its release countdown, repeat delay and decoded code.
  std::array<std::uint8_t, 8> kstate{0xFF, 0, 0, 0, 0xFF, 0, 0, 0};
  // Reads the program area (PROG up to VARS) while a typed line is checked; called only on
  // the frames where the typer judges the line, since the area may be long. Absent when the
  // area cannot be read.
  std::function<std::optional<std::vector<std::uint8_t>>()> program;
};

// The ROM waits in its key loop for a key (the 48K editor's, with its edit line drawn, or a
// 128 editor's), read from the CPU's PC and HL and the memory as paged now.
bool rom_waits_for_key(std::uint16_t pc, std::uint16_t hl, const std::function<std::uint8_t(std::uint16_t)>& peek);
// The ROM stands where it forgets the key its interrupt took (key_forgotten).
bool rom_forgets_key(std::uint16_t pc, const std::function<std::uint8_t(std::uint16_t)>& peek);

// Whether a key may be pressed now: the ROM waits for one (`waits`: its editor, or a program
// waiting on its frame interrupt), has taken the one before and seen it released, and its
// keyboard routine has a key set free for this one, the other not holding it still.
bool key_may_go(const SpectrumTyperInput& input, const KeyCombo& next, bool waits);

// One key of a typed text: `extended` keys are typed with the cursor in E mode.
struct TextKey {
  KeyCombo keys;
  bool extended = false;
};

// The keys of a text typed as a person types it: each character by its key in the mode the
// cursor is in (`j""` at a K cursor is LOAD ""), the characters the keyboard gives only in
// Extended mode (\ | ~ { } [ ] and the copyright sign) after EXTEND. `skipped` counts the
// characters no key gives.
struct TextKeys {
  std::vector<TextKey> keys;
  std::uint64_t skipped = 0;
};
TextKeys spectrum_text_keys(std::string_view text);

// Types a text key by key through the core's typist (so a saved state holds the position),
// paced by whoever reads the keyboard (the facts of `keyboard`, the ROM's handshake filled in
// here). For the
// ROM's key wait a key goes once the routine has a key set free for it, is held until its
// scan registered it and released until the scan saw it up, after EXTEND (told to the typist
// as the mode's keys) where a key needs E mode; for a program each key is pressed as a person
// would.
class SpectrumTextTyper {
 public:
  // The keys for the typist, which takes them over, those needing E mode marked extended.
  std::vector<KeyPress> start(std::vector<TextKey> keys);
  KeyCombo step(const SpectrumTyperInput& input, Typist& typist, plena::KeyboardFacts keyboard) const;
};

enum class SpectrumTyperPhase : std::uint8_t { inactive = 0, typing = 1, checking = 2, erasing = 3 };

// Types a BASIC program line by line on the Spectrum's editors the way a careful person
// would: it reads the cursor mode every frame, switches modes where a character needs it,
// watches every press for its effect and presses again when nothing happened, and checks
// after ENTER whether the ROM took the line. The core calls step once per frame, in place
// of its typist, while the typer is active.
class SpectrumTyper {
 public:
  // `status` already holds the lines in the program and the issues of its parsing.
  void reset(std::vector<TypedLine> lines, bool basic128_at_start, TypingErrorAction on_syntax_error,
             TypingStatus status);
  // The keys to hold during this frame; none when both names are empty.
  KeyCombo step(const SpectrumTyperInput& input);
  void stop();
  // Leaves the typer idle with the status of a job that failed before any key was typed.
  void fail(TypingStatus status);
  // Starts a job with nothing to type yet: the typer waits for the machine as it does before
  // a first line (leaving the 128K start menu for 128 BASIC) and then stops once BASIC waits
  // at its prompt, reporting through prompt_reached(), so that the core can write a program
  // into memory there.
  void await_prompt(TypingStatus status);
  bool prompt_reached() const noexcept { return prompt_reached_; }
  // The job still waits for the machine to come to its prompt (or its start menu).
  bool before_prompt() const noexcept {
    return phase_ == SpectrumTyperPhase::typing && (!machine_idle_ || awaiting_prompt_);
  }

  // A typed line is being checked: the core then reads the program area for the input.
  bool checking_line() const noexcept { return phase_ == SpectrumTyperPhase::checking; }
  bool active() const noexcept { return phase_ != SpectrumTyperPhase::inactive; }
  SpectrumTyperPhase phase() const noexcept { return phase_; }
  const TypingStatus& status() const noexcept { return status_; }

 private:
  KeyCombo typing(const SpectrumTyperInput& input);
  KeyCombo effect_watch(const SpectrumTyperInput& input);
  KeyCombo checking(const SpectrumTyperInput& input);
  KeyCombo erasing(const SpectrumTyperInput& input);
  enum class StoredState { unknown, same, different, missing };
  StoredState stored_state(const TypedLine& line, const SpectrumTyperInput& input) const;
  // Whether a typed line is checked against the program area once entered.
  static bool compared(const TypedLine& line);
  void start_erasing();
  // The ROM took every key and waits for the next.
  static bool rom_waits(const SpectrumTyperInput& input);
  // Offers the key to the presser, which presses it once the ROM's handshake tells the
  // routine ready for it; none held until then.
  KeyCombo press(KeyCombo keys, const SpectrumTyperInput& input);
  KeyCombo press_and_watch(KeyCombo keys, bool advance, const SpectrumTyperInput& input);
  // Feeds the presser the facts of the frame.
  KeyCombo pressing(const SpectrumTyperInput& input);
  std::pair<KeyCombo, bool> choose_keys(TokenCell cell, const SpectrumTyperInput& input) const;
  void prepare_line(const SpectrumTyperInput& input);
  void next_line();
  std::uint64_t current_source_line() const;

  // job
  std::vector<TypedLine> lines_;
  bool basic128_at_start_ = false;
  TypingErrorAction on_syntax_error_ = TypingErrorAction::skip;
  TypingStatus status_;
  // progress
  SpectrumTyperPhase phase_ = SpectrumTyperPhase::inactive;
  std::uint64_t line_index_ = 0;
  bool line_prepared_ = false;
  std::vector<TokenCell> cells_;
  std::uint64_t cell_index_ = 0;
  bool editor128_ = false;
  // start-up
  bool machine_idle_ = false;
  bool awaiting_prompt_ = false;
  bool prompt_reached_ = false;
  // pressing: each key goes through a typist of its own, paced by the ROM's handshake (ready
  // for it, then held until a scan registered it); the job's state is not saved, nor is this.
  Typist presser_;
  bool awaiting_effect_ = false;
  bool advance_on_effect_ = false;
  // line end
  bool enter_pressed_ = false;
  bool menu_enter_ = false;
  bool menu_phase_ = false;
  // erasing
  std::uint64_t right_presses_left_ = 0;
  std::uint64_t delete_presses_left_ = 0;
};

// A definition's boot "type" text, typed in K and L mode: every line starts with one of
// the keywords a loading command needs. Fails with the offending bytes.
std::expected<std::vector<KeyPress>, std::string> parse_spectrum_boot_keys(std::string_view text);

}  // namespace plena::cores::spectrum
