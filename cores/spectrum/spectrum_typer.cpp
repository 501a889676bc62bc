#include "cores/spectrum/spectrum_typer.hpp"

#include <algorithm>
#include <cctype>
#include <span>

#include "cores/spectrum/basic_text.hpp"
#include "cores/spectrum/spectrum_messages.hpp"
#include <limits>

namespace plena::cores::spectrum {

namespace {

constexpr KeyCombo extend_keys{"caps_shift", "symbol_shift"};
constexpr KeyCombo graphics_keys{"caps_shift", "9"};
constexpr KeyCombo caps_lock_keys{"caps_shift", "2"};
constexpr KeyCombo cursor_down_keys{"caps_shift", "6"};
constexpr KeyCombo cursor_right_keys{"caps_shift", "8"};
constexpr KeyCombo cursor_left_keys{"caps_shift", "5"};
// A cell of the keys to type that moves the cursor left instead of typing.
constexpr TokenCell cursor_left_cell{0, 2};
constexpr std::uint8_t token_rem = 0xEA;

std::vector<TokenCell> colons_typed_last(std::vector<TokenCell> cells);
constexpr KeyCombo delete_keys{"caps_shift", "0"};
constexpr KeyCombo enter_keys{"enter", ""};

constexpr std::uint8_t flags_l_mode = 0x08;
constexpr std::uint8_t flags_key_pending = 0x20;
constexpr std::uint8_t flags2_caps_lock = 0x08;
constexpr std::uint8_t mode_extended = 1;
constexpr std::uint8_t mode_graphics = 2;
constexpr std::uint8_t report_c = 11;

constexpr std::uint16_t sysvar_tv_flag = 0x5C3C;
// TV_FLAG bit 3: the edit line is to be drawn again before the next key is read.
constexpr std::uint8_t tv_flag_redraw = 0x08;
// The 48K ROM's key wait: WAIT-KEY1 calling the current channel's input, which for the
// keyboard is KEY-INPUT up to its test of FLAGS bit 5. The steps between them (CALL-SUB,
// CALL-JUMP) serve printing too, so only these two stretches tell.
constexpr std::array<std::uint8_t, 6> wait_key_loop{0xCD, 0xE6, 0x15, 0xD8, 0x28, 0xFA};
constexpr std::uint16_t wait_key_loop_at = 0x15DE;
constexpr std::uint16_t input_ad_end = 0x15EF;
constexpr std::array<std::uint8_t, 4> key_input_start{0xFD, 0xCB, 0x02, 0x5E};
constexpr std::uint16_t key_input_at = 0x10A8;
constexpr std::uint16_t key_input_test_end = 0x10B5;
// The 48K ROM's PAUSE: a HALT a frame until the count runs out or FLAGS bit 5 tells of a key,
// so a running program waiting there takes keys as the editor does.
constexpr std::array<std::uint8_t, 4> pause_loop{0x76, 0x0B, 0x78, 0xB1};
constexpr std::uint16_t pause_loop_at = 0x1F3D;
constexpr std::array<std::uint8_t, 6> pause_key_test{0xFD, 0xCB, 0x01, 0x6E, 0x28, 0xEE};
constexpr std::uint16_t pause_key_test_at = 0x1F49;
constexpr std::uint16_t pause_loop_end = 0x1F4F;
// The 128 editors' key wait: BIT 5,(HL) and JR Z back to it, HL pointing at FLAGS.
constexpr std::array<std::uint8_t, 4> flags_wait_loop{0xCB, 0x6E, 0x28, 0xFC};
constexpr std::uint16_t sysvar_flags_address = 0x5C3B;

constexpr std::uint64_t erase_margin = 4;

enum class CursorMode { k, l, c, e, g };

CursorMode cursor_mode(const SpectrumTyperInput& input) {
  if (input.mode == mode_extended) return CursorMode::e;
  if (input.mode == mode_graphics) return CursorMode::g;
  const bool l_mode = (input.flags & flags_l_mode) != 0;
  if (l_mode && (input.flags2 & flags2_caps_lock) != 0) return CursorMode::c;
  return l_mode ? CursorMode::l : CursorMode::k;
}

const KeyboardLayout& spectrum_layout() { return *find_keyboard_layout("zx-spectrum"); }

// The key a letter or digit is named by, as a view into the layout.
std::string_view plain_key(char c) {
  const LayoutCharacter* entry = find_layout_character(spectrum_layout(), static_cast<unsigned char>(c));
  return entry != nullptr ? entry->first_key : std::string_view();
}

KeyCombo symbol_shifted(std::string_view key) { return KeyCombo{"symbol_shift", key}; }

// The key typed with symbol shift in E mode for a character (0x7F: the copyright sign).
std::string_view e_mode_symbol_key(std::uint8_t value) {
  const LayoutCharacter* entry = find_extended_character(spectrum_layout(), value == 0x7F ? U'\u00A9' : value);
  return entry != nullptr ? entry->second_key : std::string_view();
}

KeyCombo graphics_character_keys(std::uint8_t value) {
  if (value == 0x80) return KeyCombo{plain_key('8'), {}};
  if (value <= 0x87) return KeyCombo{plain_key(static_cast<char>('1' + (value - 0x81))), {}};
  if (value <= 0x8E) return KeyCombo{"caps_shift", plain_key(static_cast<char>('7' - (value - 0x88)))};
  if (value == 0x8F) return KeyCombo{"caps_shift", plain_key('8')};
  return KeyCombo{plain_key(static_cast<char>('a' + (value - 0x90))), {}};  // user-defined graphics
}

}  // namespace

namespace {

constexpr std::uint8_t kstate_free = 0x80;
// The countdown a key set gets at every scan that finds its key held.
constexpr std::uint8_t kstate_held = 5;

bool set_free(const SpectrumTyperInput& input, std::size_t set) { return (input.kstate[set * 4] & kstate_free) != 0; }

// The code a key set keeps for a main key, as the ROM's key table gives it: a letter or a
// digit as its capital character, ENTER, SPACE and SYMBOL SHIFT by theirs; 0 for none.
std::uint8_t set_code(std::string_view key) {
  constexpr std::uint8_t enter_code = 0x0D;
  constexpr std::uint8_t symbol_shift_code = 0x0E;
  if (key.size() == 1 && std::isalnum(static_cast<unsigned char>(key.front())) != 0) {
    return static_cast<std::uint8_t>(std::toupper(static_cast<unsigned char>(key.front())));
  }
  if (key == "enter") return enter_code;
  if (key == "space") return ' ';
  if (key == "symbol_shift") return symbol_shift_code;
  return 0;
}

// A scan found a key held: the release is not yet seen.
bool key_seen_held(const SpectrumTyperInput& input) {
  for (std::size_t set = 0; set < 2; ++set) {
    if (!set_free(input, set) && input.kstate[set * 4 + 1] == kstate_held) return true;
  }
  return false;
}

}  // namespace

bool rom_waits_for_key(std::uint16_t pc, std::uint16_t hl, const std::function<std::uint8_t(std::uint16_t)>& peek) {
  const auto holds = [&peek](std::uint16_t at, std::span<const std::uint8_t> bytes) {
    for (std::size_t i = 0; i < bytes.size(); ++i) {
      if (peek(static_cast<std::uint16_t>(at + i)) != bytes[i]) return false;
    }
    return true;
  };
  if (hl == sysvar_flags_address &&
      (holds(pc, flags_wait_loop) || holds(static_cast<std::uint16_t>(pc - 2), flags_wait_loop))) {
    return true;
  }
  if (pc >= pause_loop_at && pc < pause_loop_end && holds(pause_loop_at, pause_loop) &&
      holds(pause_key_test_at, pause_key_test)) {
    return true;
  }
  const bool in_loop = (pc >= wait_key_loop_at && pc < input_ad_end) || (pc >= key_input_at && pc < key_input_test_end);
  return in_loop && (peek(sysvar_tv_flag) & tv_flag_redraw) == 0 && holds(wait_key_loop_at, wait_key_loop) &&
         holds(key_input_at, key_input_start);
}

bool rom_forgets_key(std::uint16_t pc, const std::function<std::uint8_t(std::uint16_t)>& peek) {
  // MAIN-4: HALT, then RES 5,(IY+1).
  constexpr std::array<std::uint8_t, 5> forget{0x76, 0xFD, 0xCB, 0x01, 0xAE};
  constexpr std::uint16_t forget_at = 0x1303;
  if (pc != forget_at && pc != forget_at + 1) return false;
  for (std::size_t i = 0; i < forget.size(); ++i) {
    if (peek(static_cast<std::uint16_t>(forget_at + i)) != forget[i]) return false;
  }
  // Only a key still waiting in FLAGS is forgotten: the ENTER that ran the line was taken by
  // the editor, which cleared the flag, and must not be typed again over the report.
  return (peek(sysvar_flags_address) & flags_key_pending) != 0;
}

bool key_may_go(const SpectrumTyperInput& input, const KeyCombo& next, bool waits) {
  if (!waits || (input.flags & flags_key_pending) != 0 || key_seen_held(input)) return false;
  const int free_sets = static_cast<int>(set_free(input, 0)) + static_cast<int>(set_free(input, 1));
  if (free_sets == 2) return true;
  // Another key takes the free set; the key a busy set still holds would be taken for that
  // one still held, as its repeat.
  const std::uint8_t code = set_code(next.main_key());
  const std::size_t busy = set_free(input, 0) ? 1 : 0;
  return free_sets == 1 && code != 0 && input.kstate[busy * 4] != code;
}

TextKeys spectrum_text_keys(std::string_view text) {
  TextKeys result;
  const KeyboardLayout& layout = spectrum_layout();
  for (std::size_t position = 0; position < text.size();) {
    const KeyMatch match = match_key_token(text, position, layout);
    const std::string_view character = text.substr(position, match.consumed);
    position += match.consumed;
    if (match.skip) continue;
    if (match.found) {
      result.keys.push_back(TextKey{match.keys, false});
      continue;
    }
    const std::uint8_t value = character == "\u00A9" ? 0x7F : static_cast<std::uint8_t>(character.front());
    const std::string_view key = character.size() == 1 || value == 0x7F ? e_mode_symbol_key(value) : std::string_view();
    if (key.empty()) {
      ++result.skipped;
      continue;
    }
    result.keys.push_back(TextKey{symbol_shifted(key), true});
  }
  return result;
}

std::vector<KeyPress> SpectrumTextTyper::start(std::vector<TextKey> keys) {
  std::vector<KeyPress> presses;
  presses.reserve(keys.size());
  for (const TextKey& key : keys) presses.push_back(KeyPress{key.keys, 0, key.extended});
  return plain_presses(std::move(presses));
}

KeyCombo SpectrumTextTyper::step(const SpectrumTyperInput& input, Typist& typist, plena::KeyboardFacts keyboard) const {
  const std::uint64_t next = typist.step();
  const std::span<const KeyPress> keys = typist.keys();
  if (typist.idle()) return {};
  // A scan found the key down: KEYBOARD set its key set and FLAGS bit 5 for the editor.
  keyboard.taken = key_seen_held(input) || (input.flags & flags_key_pending) != 0;
  keyboard.released = !key_seen_held(input);
  // Past the last key, the typist only lets it go.
  if (!keyboard.rom_waits || next >= keys.size()) return typist.next_frame(true, keyboard);
  const KeyPress& wanted = keys[next];
  // The ROM leaves E mode by itself after one key: a key that needs it goes in after EXTEND.
  // Only the editor keeps the mode; a program waiting on the interrupt gets the key's code.
  if (input.key_awaited && wanted.extended && input.mode != mode_extended) keyboard.mode_keys = extend_keys;
  const KeyCombo& going = keyboard.mode_keys == KeyCombo{} ? wanted.keys : keyboard.mode_keys;
  keyboard.ready = key_may_go(input, going, keyboard.rom_waits);
  return typist.next_frame(true, keyboard);
}

void SpectrumTyper::reset(std::vector<TypedLine> lines, bool basic128_at_start, TypingErrorAction on_syntax_error,
                          TypingStatus status) {
  lines_ = std::move(lines);
  basic128_at_start_ = basic128_at_start;
  on_syntax_error_ = on_syntax_error;
  status_ = std::move(status);
  status_.outcome = TypingOutcome::running;
  status_.program = true;
  line_index_ = 0;
  line_prepared_ = false;
  machine_idle_ = false;
  awaiting_prompt_ = false;
  prompt_reached_ = false;
  awaiting_effect_ = false;
  enter_pressed_ = false;
  menu_enter_ = false;
  menu_phase_ = false;
  cell_index_ = 0;
  presser_.stop();
  cells_.clear();
  if (lines_.empty()) {
    phase_ = SpectrumTyperPhase::inactive;
    status_.outcome = TypingOutcome::done;
  } else {
    phase_ = SpectrumTyperPhase::typing;
  }
}

void SpectrumTyper::await_prompt(TypingStatus status) {
  reset({}, false, TypingErrorAction::skip, std::move(status));
  status_.outcome = TypingOutcome::running;
  phase_ = SpectrumTyperPhase::typing;
  awaiting_prompt_ = true;
}

void SpectrumTyper::stop() {
  presser_.stop();
  prompt_reached_ = false;
  phase_ = SpectrumTyperPhase::inactive;
  status_.outcome = TypingOutcome::stopped;
}

void SpectrumTyper::fail(TypingStatus status) {
  presser_.stop();
  prompt_reached_ = false;
  phase_ = SpectrumTyperPhase::inactive;
  status_ = std::move(status);
}

KeyCombo SpectrumTyper::step(const SpectrumTyperInput& input) {
  if (presser_.holding()) return pressing(input);
  switch (phase_) {
    case SpectrumTyperPhase::typing: return typing(input);
    case SpectrumTyperPhase::checking: return checking(input);
    case SpectrumTyperPhase::erasing: return erasing(input);
    case SpectrumTyperPhase::inactive: break;
  }
  return {};
}

KeyCombo SpectrumTyper::typing(const SpectrumTyperInput& input) {
  if (awaiting_effect_) return effect_watch(input);
  if (!machine_idle_) {
    // Nothing goes before the machine asks for a key at its prompt or its start menu: a
    // machine still setting itself up (the +3 finding its drives) scans its keyboard too.
    if (!input.key_awaited || !(input.at_prompt || input.menu_shown)) return {};
    machine_idle_ = true;
  }
  if (input.menu_shown) {
    const bool on_basic = input.menu_item == 1;
    const KeyCombo keys = on_basic ? enter_keys : cursor_down_keys;
    const KeyCombo held = press_and_watch(keys, false, input);
    if (held != KeyCombo{}) {
      menu_enter_ = on_basic;
      editor128_ = true;
    }
    return held;
  }
  if (awaiting_prompt_) {
    if (!input.at_prompt) return {};
    prompt_reached_ = true;
    phase_ = SpectrumTyperPhase::inactive;
    return {};
  }
  if (!line_prepared_) {
    line_prepared_ = true;
    prepare_line(input);
    if (phase_ == SpectrumTyperPhase::inactive) return {};
  }
  if (cell_index_ < cells_.size()) {
    const auto [keys, advance] = choose_keys(cells_[cell_index_], input);
    if (keys.key1.empty() && keys.key2.empty()) {
      if (advance) ++cell_index_;
      return {};
    }
    return press_and_watch(keys, advance, input);
  }
  const KeyCombo keys = input.mode == mode_graphics   ? graphics_keys
                        : input.mode == mode_extended ? extend_keys
                                                      : enter_keys;
  const KeyCombo held = press_and_watch(keys, false, input);
  if (held != KeyCombo{}) enter_pressed_ = keys == enter_keys;
  return held;
}

KeyCombo SpectrumTyper::effect_watch(const SpectrumTyperInput& input) {
  // A key has had its effect once the ROM took it and waits for the next: by then it has
  // drawn the edit line again and its system variables show the cursor mode.
  if (!rom_waits(input)) return {};
  awaiting_effect_ = false;
  if (enter_pressed_ || menu_enter_) {
    menu_phase_ = menu_enter_;
    enter_pressed_ = false;
    menu_enter_ = false;
    phase_ = SpectrumTyperPhase::checking;
  } else if (advance_on_effect_) {
    ++cell_index_;
  }
  return {};
}

// What the program area holds under the number of the line just entered, against the bytes
// the line should be stored as.
SpectrumTyper::StoredState SpectrumTyper::stored_state(const TypedLine& line, const SpectrumTyperInput& input) const {
  const auto program = input.program ? input.program() : std::nullopt;
  if (!program) return StoredState::unknown;
  for (const ProgramLine& stored : split_program_lines(*program)) {
    if (stored.number != line.number) continue;
    if (line.cells.empty()) return StoredState::different;
    const std::span<const std::uint8_t> wanted(line.stored.data(), line.stored.size() - 1);
    return std::ranges::equal(stored.text, wanted) ? StoredState::same : StoredState::different;
  }
  return line.cells.empty() ? StoredState::same : StoredState::missing;
}

bool SpectrumTyper::compared(const TypedLine& line) {
  return line.has_number && (!line.stored.empty() || line.cells.empty());
}

KeyCombo SpectrumTyper::checking(const SpectrumTyperInput& input) {
  // A direct command such as the RUN added at the end leaves nothing to judge.
  if (!menu_phase_ && line_index_ + 1 == lines_.size() && !lines_[line_index_].has_number) {
    next_line();
    return {};
  }
  // The line is judged once the editor, done with it, waits for a key again: it has stored
  // the line or marked its error by then (the 128K editors also redrawn their listing).
  if (!rom_waits(input)) return {};
  if (menu_phase_) {
    menu_phase_ = false;
    phase_ = SpectrumTyperPhase::typing;
    return {};
  }
  StoredState state = StoredState::unknown;
  bool accepted = editor128_ ? input.err_nr != report_c : input.edit_line_empty;
  if (compared(lines_[line_index_])) {
    state = stored_state(lines_[line_index_], input);
    accepted = state == StoredState::same && (editor128_ || input.edit_line_empty);
  }
  if (accepted) {
    next_line();
    return {};
  }
  status_.issues.push_back(
      TypingIssue{current_source_line(), TypingIssueCode::syntax,
                  state == StoredState::different ? std::string(msg::stored_otherwise) : std::string()});
  if (on_syntax_error_ == TypingErrorAction::stop || state == StoredState::different) {
    phase_ = SpectrumTyperPhase::inactive;
    status_.outcome = TypingOutcome::stopped;
    return {};
  }
  start_erasing();
  return {};
}

void SpectrumTyper::start_erasing() {
  phase_ = SpectrumTyperPhase::erasing;
  right_presses_left_ = cells_.size() + erase_margin;
  delete_presses_left_ = cells_.size() + erase_margin;
}

KeyCombo SpectrumTyper::erasing(const SpectrumTyperInput& input) {
  KeyCombo keys;
  if (editor128_) {
    keys = right_presses_left_ > 0 ? cursor_right_keys : delete_keys;
    if (right_presses_left_ == 0 && delete_presses_left_ == 0) {
      next_line();
      return {};
    }
  } else if (input.edit_line_empty) {
    next_line();
    return {};
  } else {
    keys = input.mode == mode_graphics        ? graphics_keys
           : input.mode == mode_extended      ? extend_keys
           : input.cursor < input.line_length ? cursor_right_keys
                                              : delete_keys;
  }
  const KeyCombo held = press(keys, input);
  if (held != KeyCombo{} && editor128_) --(right_presses_left_ > 0 ? right_presses_left_ : delete_presses_left_);
  return held;
}

bool SpectrumTyper::rom_waits(const SpectrumTyperInput& input) {
  return input.key_awaited && (input.flags & flags_key_pending) == 0;
}

KeyCombo SpectrumTyper::press(KeyCombo keys, const SpectrumTyperInput& input) {
  // The key is chosen again on every frame until the routine is ready for it, since what the
  // editor shows may still change until then.
  presser_.start({KeyPress{keys, 0}}, TypistStart::now);
  return pressing(input);
}

KeyCombo SpectrumTyper::pressing(const SpectrumTyperInput& input) {
  // The ROM's handshake: the key goes once the routine would take it and is let go once a
  // scan found it down.
  plena::KeyboardFacts keyboard;
  keyboard.rom_waits = true;
  keyboard.ready = key_may_go(input, presser_.keys_at_step(), input.key_awaited);
  keyboard.taken = key_seen_held(input);
  return presser_.next_frame(true, keyboard);
}

KeyCombo SpectrumTyper::press_and_watch(KeyCombo keys, bool advance, const SpectrumTyperInput& input) {
  const KeyCombo held = press(keys, input);
  if (held != KeyCombo{}) {
    awaiting_effect_ = true;
    advance_on_effect_ = advance;
  }
  return held;
}

std::pair<KeyCombo, bool> SpectrumTyper::choose_keys(TokenCell cell, const SpectrumTyperInput& input) const {
  const CursorMode mode = cursor_mode(input);
  const bool e_mode = mode == CursorMode::e;
  const std::uint8_t first_code = basic128_at_start_ ? first_keyword_128k : first_keyword_48k;
  // A keyword below the view's first code is the character of that value (in 48K BASIC
  // 0xA3 and 0xA4 are user-defined graphics).
  const bool keyword = cell.kind == token_keyword && cell.value >= first_code;
  const bool graphics = !keyword && cell.value >= 0x80 && cell.value <= 0xA4;
  if (mode == CursorMode::g && !graphics) return {graphics_keys, false};

  if (keyword) {
    const Keyword* entry = find_keyword(cell.value);
    if (entry == nullptr) return {{}, true};
    switch (entry->entry_mode) {
      case keyword_e_mode: return e_mode ? std::pair{KeyCombo{entry->key, {}}, true} : std::pair{extend_keys, false};
      case keyword_e_symbol:
        return e_mode ? std::pair{symbol_shifted(entry->key), true} : std::pair{extend_keys, false};
      case keyword_k_mode: return e_mode ? std::pair{extend_keys, false} : std::pair{KeyCombo{entry->key, {}}, true};
      case keyword_symbol_shift:
        return e_mode ? std::pair{extend_keys, false} : std::pair{symbol_shifted(entry->key), true};
      default: return e_mode ? std::pair{extend_keys, false} : std::pair{KeyCombo{}, true};
    }
  }
  if (cell.kind == cursor_left_cell.kind)
    return e_mode ? std::pair{extend_keys, false} : std::pair{cursor_left_keys, true};
  const std::uint8_t value = cell.value;
  if (const std::string_view key = e_mode_symbol_key(value); !key.empty()) {
    return e_mode ? std::pair{symbol_shifted(key), true} : std::pair{extend_keys, false};
  }
  if (e_mode) return {extend_keys, false};
  if (graphics) {
    return mode == CursorMode::g ? std::pair{graphics_character_keys(value), true} : std::pair{graphics_keys, false};
  }
  const bool caps_lock = mode == CursorMode::c;
  if (value >= 'a' && value <= 'z') {
    if (caps_lock) return {caps_lock_keys, false};
    return {KeyCombo{plain_key(static_cast<char>(value)), {}}, true};
  }
  if (value >= 'A' && value <= 'Z') {
    const std::string_view key = plain_key(static_cast<char>(value - 'A' + 'a'));
    return {caps_lock ? KeyCombo{key, {}} : KeyCombo{"caps_shift", key}, true};
  }
  char32_t code_point = value;
  if (value == 0x0D) code_point = U'\n';
  if (value == 0x60) code_point = 0xA3;  // the Spectrum's pound sign
  const LayoutCharacter* entry = find_layout_character(spectrum_layout(), code_point);
  if (entry == nullptr) return {{}, true};
  return {KeyCombo{entry->first_key, entry->second_key}, true};
}

void SpectrumTyper::prepare_line(const SpectrumTyperInput& input) {
  if (line_index_ >= lines_.size()) {
    phase_ = SpectrumTyperPhase::inactive;
    status_.outcome = TypingOutcome::done;
    return;
  }
  editor128_ = input.basic128;
  const TypedLine& line = lines_[line_index_];
  cell_index_ = 0;
  phase_ = SpectrumTyperPhase::typing;
  if (editor128_) {
    cells_ = typed_128k_cells(line, basic128_at_start_);
    return;
  }
  std::vector<TokenCell> converted;
  const std::uint8_t first_code = basic128_at_start_ ? first_keyword_128k : first_keyword_48k;
  for (const TokenCell& cell : line.cells) {
    const Keyword* keyword =
        cell.kind == token_keyword && cell.value >= first_code ? find_keyword(cell.value) : nullptr;
    if (keyword != nullptr && keyword->entry_mode == keyword_no_key) {
      for (const char c : keyword->text) converted.push_back(TokenCell{static_cast<std::uint8_t>(c), token_character});
    } else {
      converted.push_back(cell);
    }
  }
  converted = colons_typed_last(std::move(converted));
  cells_.clear();
  if (line.has_number) {
    for (const char digit : std::to_string(line.number)) {
      cells_.push_back(TokenCell{static_cast<std::uint8_t>(digit), token_character});
    }
  }
  cells_.insert(cells_.end(), converted.begin(), converted.end());
}

// The 48K editor puts its cursor in keyword mode after a colon, in a REM too, so the text
// after it would come out as keywords. The REM's text is typed without its colons, and each
// colon is put in afterwards, from the last one back, moving the cursor left to its place.
namespace {

std::vector<TokenCell> colons_typed_last(std::vector<TokenCell> cells) {
  const auto rem = std::find_if(cells.begin(), cells.end(), [](const TokenCell& cell) {
    return cell.kind == token_keyword && cell.value == token_rem;
  });
  if (rem == cells.end()) return cells;
  const std::vector<TokenCell> text(rem + 1, cells.end());
  std::vector<std::size_t> colons;
  for (std::size_t index = 0; index < text.size(); ++index) {
    if (text[index].kind == token_character && text[index].value == ':') colons.push_back(index);
  }
  if (colons.empty()) return cells;
  cells.erase(rem + 1, cells.end());
  for (const TokenCell& cell : text) {
    if (!(cell.kind == token_character && cell.value == ':')) cells.push_back(cell);
  }
  std::size_t cursor = text.size();  // just after the text's last character
  for (auto colon = colons.rbegin(); colon != colons.rend(); ++colon) {
    for (std::size_t moves = cursor - (*colon + 1); moves > 0; --moves) cells.push_back(cursor_left_cell);
    cells.push_back(TokenCell{':', token_character});
    cursor = *colon + 1;  // just after the colon put in
  }
  return cells;
}

}  // namespace

void SpectrumTyper::next_line() {
  if (current_source_line() != 0) ++status_.lines_done;
  ++line_index_;
  cells_.clear();
  if (line_index_ < lines_.size()) {
    line_prepared_ = false;
    awaiting_effect_ = false;
    phase_ = SpectrumTyperPhase::typing;
  } else {
    status_.outcome = TypingOutcome::done;
    phase_ = SpectrumTyperPhase::inactive;
  }
}

std::uint64_t SpectrumTyper::current_source_line() const {
  return line_index_ < lines_.size() ? lines_[line_index_].source_line : 0;
}

}  // namespace plena::cores::spectrum
