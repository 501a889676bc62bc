/*
 * Holds constant tables that say which machine keys a PC key presses on seven machine keyboards,
 * with help legends for the less obvious keys. Small constexpr builders make the rows, and
 * `layouts` ties each id to its rows and legends. HostKeyboardMap resolves the key ids against the
 * running machine's layout, and an id that layout lacks presses nothing. The flags a builder sets
 * decide how a row acts in position mode and in character mode. Legends are not derived from rows,
 * so a changed key needs its legend changed by hand.
 */
#include "config/host_keyboard_layout.hpp"

#include <array>

#include "defs/ui_language.hpp"

namespace plena::config {

namespace {

// Letters A..Z are scancodes 4..29 and the digits 1..9, 0 are 30..39: in every layout but
// the console's they press the machine key of the same name, by the character they type.
constexpr char alphanumeric_ids[] = "abcdefghijklmnopqrstuvwxyz1234567890";
// 26 letters and 10 digits; the string's terminating zero is left out, so it can't become a row.
constexpr std::size_t alphanumeric_count = 36;

// Puts the rows of `first` before those of `second` at compile time. Order matters if a scancode
// occurs twice: HostKeyboardMap::key_event takes the first row it finds, while machine_keys goes
// through them all.
template <std::size_t A, std::size_t B>
constexpr std::array<HostKeyRow, A + B> join(const std::array<HostKeyRow, A>& first,
                                             const std::array<HostKeyRow, B>& second) {
  std::array<HostKeyRow, A + B> rows{};
  for (std::size_t i = 0; i < A; ++i) rows[i] = first[i];
  for (std::size_t i = 0; i < B; ++i) rows[A + i] = second[i];
  return rows;
}

// Row i has scancode 4 + i: index 0 gives "a" on 4, index 26 gives "1" on 30 and index 35 gives
// "0" on 39, so the order of alphanumeric_ids must stay as it is. The ids are one-character views
// into that static array.
constexpr std::array<HostKeyRow, alphanumeric_count> alphanumeric_rows = [] {
  std::array<HostKeyRow, alphanumeric_count> rows{};
  for (std::size_t i = 0; i < alphanumeric_count; ++i) {
    rows[i] = {static_cast<std::uint16_t>(4 + i), std::string_view(alphanumeric_ids + i, 1), {}, true, false, false};
  }
  return rows;
}();

// `rest` holds keys outside scancodes 4..39. The array size written at each call must equal the
// number of rows listed: too small doesn't compile, too large adds rows with scancode 0 and no
// keys.
template <std::size_t N>
constexpr std::array<HostKeyRow, alphanumeric_count + N> with_alphanumerics(const std::array<HostKeyRow, N>& rest) {
  return join(alphanumeric_rows, rest);
}

// Goes by position in both modes. In character mode it also lets a held Shift through: with Space
// down and no typed character, the shift rows are pressed too.
constexpr HostKeyRow plain(std::uint16_t scancode, std::string_view key1, std::string_view key2 = {}) {
  return {scancode, key1, key2, false, false, false};
}
// Position mode presses the listed keys. Character mode looks up the typed character in the
// machine's table instead, and uses the listed keys only for a Ctrl combination.
constexpr HostKeyRow typed(std::uint16_t scancode, std::string_view key1, std::string_view key2 = {}) {
  return {scancode, key1, key2, true, false, false};
}
// Pressed like a plain row in position mode; in character mode held back while a typed character
// is down or no key goes by position.
constexpr HostKeyRow shift(std::uint16_t scancode, std::string_view key1) {
  return {scancode, key1, {}, false, true, false};
}
// Sets character_mode_only, so position mode skips the row and its scancode is listed in
// character_mode_only_scancodes.
constexpr HostKeyRow cursor(std::uint16_t scancode, std::string_view key1, std::string_view key2 = {}) {
  return {scancode, key1, key2, false, false, true};
}

// PC scancodes by name.
constexpr std::uint16_t k_return = 40, k_escape = 41, k_backspace = 42, k_tab = 43, k_space = 44, k_minus = 45,
                        k_equals = 46, k_lbracket = 47, k_rbracket = 48, k_backslash = 49, k_semicolon = 51,
                        k_apostrophe = 52, k_grave = 53, k_comma = 54, k_period = 55, k_slash = 56, k_caps = 57,
                        k_f1 = 58, k_f7 = 64, k_f8 = 65, k_insert = 73, k_home = 74, k_page_up = 75, k_delete = 76,
                        k_end = 77, k_page_down = 78, k_right = 79, k_left = 80, k_down = 81, k_up = 82,
                        k_kp_divide = 84, k_kp_multiply = 85, k_kp_minus = 86, k_kp_plus = 87, k_kp_enter = 88,
                        k_kp_1 = 89, k_kp_0 = 98, k_kp_period = 99, k_non_us_backslash = 100, k_kp_comma = 133,
                        k_international3 = 137, k_lctrl = 224, k_lshift = 225, k_lalt = 226, k_rctrl = 228,
                        k_rshift = 229, k_ralt = 230;

// The keys shift with 1, 2, 3, 4 and 9 give on the Spectrum and the Ace (EDIT or DELETE
// LINE, CAPS LOCK, TRUE and INV. VIDEO, GRAPHICS), which type no character, on PC keys that
// type none either, for the character mode, where Shift with a digit types the PC's symbol:
// by position the machine's shift with the digit is at hand.
constexpr std::array<HostKeyRow, 5> keys_without_character(std::string_view shift) {
  return {{cursor(k_tab, shift, "1"), cursor(k_end, shift, "2"), cursor(k_page_up, shift, "3"),
           cursor(k_page_down, shift, "4"), cursor(k_home, shift, "9")}};
}

// The punctuation rows are chords: the comma key is symbol_shift with n. That chord serves
// position mode; in character mode Shift with the comma key on a US layout types <, and the keys
// come from the machine's entry for <, not from this row.
constexpr auto zx_spectrum_typed_rows = with_alphanumerics(std::array<HostKeyRow, 18>{{
    plain(k_return, "enter"),
    plain(k_kp_enter, "enter"),
    plain(k_space, "space"),
    shift(k_lshift, "caps_shift"),
    shift(k_rshift, "caps_shift"),
    plain(k_lctrl, "symbol_shift"),
    plain(k_rctrl, "symbol_shift"),
    plain(k_backspace, "caps_shift", "0"),
    cursor(k_left, "caps_shift", "5"),
    cursor(k_down, "caps_shift", "6"),
    cursor(k_up, "caps_shift", "7"),
    cursor(k_right, "caps_shift", "8"),
    typed(k_comma, "symbol_shift", "n"),
    typed(k_period, "symbol_shift", "m"),
    typed(k_semicolon, "symbol_shift", "o"),
    typed(k_apostrophe, "symbol_shift", "p"),
    typed(k_minus, "symbol_shift", "j"),
    typed(k_equals, "symbol_shift", "l"),
}});
constexpr auto zx_spectrum_rows = join(zx_spectrum_typed_rows, keys_without_character("caps_shift"));

// There is one shift id here, so the punctuation chords use it: comma is shift with period, minus
// is shift with j. Tab and Home are written out instead of calling keys_without_character, which
// would also map End, Page Up and Page Down.
constexpr auto zx81_rows = with_alphanumerics(std::array<HostKeyRow, 16>{{
    plain(k_return, "enter"),
    plain(k_kp_enter, "enter"),
    plain(k_space, "space"),
    typed(k_period, "period"),
    shift(k_lshift, "shift"),
    shift(k_rshift, "shift"),
    plain(k_backspace, "shift", "0"),
    cursor(k_left, "shift", "5"),
    cursor(k_down, "shift", "6"),
    cursor(k_up, "shift", "7"),
    cursor(k_right, "shift", "8"),
    typed(k_comma, "shift", "period"),
    typed(k_minus, "shift", "j"),
    typed(k_equals, "shift", "l"),
    cursor(k_tab, "shift", "1"),
    cursor(k_home, "shift", "9"),
}});

// Close to the Spectrum rows, with two differences to keep: the first shift is "shift", not
// "caps_shift", and Up is 6 and Down is 7, where the Spectrum has 7 and 6.
constexpr auto jupiter_ace_typed_rows = with_alphanumerics(std::array<HostKeyRow, 18>{{
    plain(k_return, "enter"),
    plain(k_kp_enter, "enter"),
    plain(k_space, "space"),
    shift(k_lshift, "shift"),
    shift(k_rshift, "shift"),
    plain(k_lctrl, "symbol_shift"),
    plain(k_rctrl, "symbol_shift"),
    plain(k_backspace, "shift", "0"),
    cursor(k_left, "shift", "5"),
    cursor(k_up, "shift", "6"),
    cursor(k_down, "shift", "7"),
    cursor(k_right, "shift", "8"),
    typed(k_comma, "symbol_shift", "n"),
    typed(k_period, "symbol_shift", "m"),
    typed(k_semicolon, "symbol_shift", "o"),
    typed(k_apostrophe, "symbol_shift", "p"),
    typed(k_minus, "symbol_shift", "j"),
    typed(k_equals, "symbol_shift", "l"),
}});
constexpr auto jupiter_ace_rows = join(jupiter_ace_typed_rows, keys_without_character("shift"));

// In position mode a PC key may press a machine key of another name: [ presses "at", ] presses
// "bracket_left" and ; presses "colon". The keypad scancodes run 1..9 and then 0, so k_kp_1 + 8 =
// 97 is f9 and k_kp_0 = 98 is f0. Return and keypad Enter are two separate machine keys here.
constexpr auto amstrad_cpc_rows = with_alphanumerics(std::array<HostKeyRow, 39>{{
    typed(k_minus, "minus"),
    typed(k_equals, "caret"),
    typed(k_lbracket, "at"),
    typed(k_rbracket, "bracket_left"),
    typed(k_backslash, "bracket_right"),
    typed(k_semicolon, "colon"),
    typed(k_apostrophe, "semicolon"),
    typed(k_comma, "comma"),
    typed(k_period, "period"),
    typed(k_slash, "slash"),
    typed(k_non_us_backslash, "backslash"),
    plain(k_return, "return"),
    plain(k_space, "space"),
    shift(k_lshift, "shift"),
    shift(k_rshift, "shift"),
    plain(k_lctrl, "control"),
    plain(k_rctrl, "control"),
    plain(k_tab, "tab"),
    plain(k_caps, "caps_lock"),
    plain(k_escape, "esc"),
    plain(k_backspace, "del"),
    plain(k_delete, "clr"),
    plain(k_end, "copy"),
    plain(k_kp_0, "f0"),
    plain(k_kp_1, "f1"),
    plain(k_kp_1 + 1, "f2"),
    plain(k_kp_1 + 2, "f3"),
    plain(k_kp_1 + 3, "f4"),
    plain(k_kp_1 + 4, "f5"),
    plain(k_kp_1 + 5, "f6"),
    plain(k_kp_1 + 6, "f7"),
    plain(k_kp_1 + 7, "f8"),
    plain(k_kp_1 + 8, "f9"),
    plain(k_kp_period, "f_dot"),
    plain(k_kp_enter, "enter"),
    cursor(k_up, "cursor_up"),
    cursor(k_down, "cursor_down"),
    cursor(k_left, "cursor_left"),
    cursor(k_right, "cursor_right"),
}});

// Scancode 19 is the letter P (4 + 15). The row is plain, so P works by position in both modes,
// and no alphanumeric rows are joined in.
constexpr std::array<HostKeyRow, 1> gx4000_rows = {{plain(19, "pause")}};

// The groups both MSX keyboards share: punctuation typed by character, the editing and
// function keys, the cursor keys.
constexpr auto msx_common_rows = with_alphanumerics(std::array<HostKeyRow, 28>{{
    typed(k_comma, "comma"),     typed(k_period, "period"), typed(k_slash, "slash"),  plain(k_return, "return"),
    plain(k_kp_enter, "return"), plain(k_space, "space"),   shift(k_lshift, "shift"), shift(k_rshift, "shift"),
    plain(k_lctrl, "ctrl"),      plain(k_lalt, "graph"),    plain(k_caps, "caps"),    plain(k_f1, "f1"),
    plain(k_f1 + 1, "f2"),       plain(k_f1 + 2, "f3"),     plain(k_f1 + 3, "f4"),    plain(k_f1 + 4, "f5"),
    plain(k_escape, "esc"),      plain(k_tab, "tab"),       plain(k_f8, "stop"),      plain(k_backspace, "bs"),
    plain(k_f7, "select"),       plain(k_home, "home"),     plain(k_insert, "ins"),   plain(k_delete, "del"),
    cursor(k_left, "left"),      cursor(k_up, "up"),        cursor(k_down, "down"),   cursor(k_right, "right"),
}});

// Some keys differ from the Japanese table: = is "equals" here and "caret" there. Right Ctrl and
// the non-US backslash both reach the dead key; their rows are plain, so character mode doesn't
// look up what they type.
constexpr auto msx_int_rows = join(msx_common_rows, std::array<HostKeyRow, 11>{{
                                                        typed(k_minus, "minus"),
                                                        typed(k_equals, "equals"),
                                                        typed(k_backslash, "backslash"),
                                                        typed(k_lbracket, "bracket_left"),
                                                        typed(k_rbracket, "bracket_right"),
                                                        typed(k_semicolon, "semicolon"),
                                                        typed(k_apostrophe, "apostrophe"),
                                                        typed(k_grave, "grave"),
                                                        plain(k_ralt, "code"),
                                                        plain(k_rctrl, "dead"),
                                                        plain(k_non_us_backslash, "dead"),
                                                    }});

// Two PC keys may press one machine key, as the two yen rows do in position mode; holding both
// just sets the same key twice. The keypad rows are plain and reach the machine's own keypad in
// either mode, while keypad Enter stays "return" from the common rows.
constexpr auto msx_jp_rows = join(msx_common_rows, std::array<HostKeyRow, 28>{{
                                                       typed(k_minus, "minus"),
                                                       typed(k_equals, "caret"),
                                                       typed(k_backslash, "yen"),
                                                       typed(k_international3, "yen"),
                                                       typed(k_lbracket, "at"),
                                                       typed(k_rbracket, "bracket_left"),
                                                       typed(k_semicolon, "semicolon"),
                                                       typed(k_apostrophe, "colon"),
                                                       typed(k_grave, "bracket_right"),
                                                       plain(k_ralt, "kana"),
                                                       plain(k_rctrl, "underscore"),
                                                       typed(k_non_us_backslash, "underscore"),
                                                       plain(k_kp_multiply, "kp_multiply"),
                                                       plain(k_kp_plus, "kp_plus"),
                                                       plain(k_kp_divide, "kp_divide"),
                                                       plain(k_kp_0, "kp_0"),
                                                       plain(k_kp_1, "kp_1"),
                                                       plain(k_kp_1 + 1, "kp_2"),
                                                       plain(k_kp_1 + 2, "kp_3"),
                                                       plain(k_kp_1 + 3, "kp_4"),
                                                       plain(k_kp_1 + 4, "kp_5"),
                                                       plain(k_kp_1 + 5, "kp_6"),
                                                       plain(k_kp_1 + 6, "kp_7"),
                                                       plain(k_kp_1 + 7, "kp_8"),
                                                       plain(k_kp_1 + 8, "kp_9"),
                                                       plain(k_kp_minus, "kp_minus"),
                                                       plain(k_kp_comma, "kp_comma"),
                                                       plain(k_kp_period, "kp_period"),
                                                   }});

// A legend names one of the interface texts; any higher number reads empty.
constexpr std::uint16_t legend_text_limit = ui_text_count;

// `use_text` alone decides which PC side is read, so text id 0 is not taken as none; literal()
// sets it only as a filler.
constexpr KeyLegend text(UiText id, std::string_view machine) { return {ui_text_id(id), true, {}, machine}; }
constexpr KeyLegend literal(std::string_view pc, std::string_view machine) { return {0, false, pc, machine}; }

// BREAK and EXTEND MODE have no rows of their own: they come from a shift row pressed beside Space
// or Ctrl, and in character mode that works because those two are plain rows. The by_character
// texts belong to rows that position mode ignores.
constexpr std::array<KeyLegend, 8> zx_spectrum_legends = {
    {text(UiText::input_shift_ctrl, "CAPS SHIFT / SYMBOL SHIFT"), text(UiText::keys_backspace, "DELETE"),
     text(UiText::keys_shift_space, "BREAK"), text(UiText::keys_shift_ctrl, "EXTEND MODE"),
     text(UiText::keys_tab_by_character, "EDIT"), text(UiText::keys_end_by_character, "CAPS LOCK"),
     text(UiText::keys_page_up_down_by_character, "TRUE VIDEO / INV. VIDEO"),
     text(UiText::keys_home_by_character, "GRAPHICS")}};
constexpr std::array<KeyLegend, 6> zx81_legends = {
    {text(UiText::input_shift, "SHIFT"), text(UiText::input_enter, "NEWLINE"), text(UiText::keys_backspace, "RUBOUT"),
     text(UiText::keys_shift_enter, "FUNCTION"), text(UiText::keys_tab_by_character, "EDIT"),
     text(UiText::keys_home_by_character, "GRAPHICS")}};
constexpr std::array<KeyLegend, 7> jupiter_ace_legends = {
    {text(UiText::input_shift_ctrl, "SHIFT / SYMBOL SHIFT"), text(UiText::keys_backspace, "DELETE"),
     text(UiText::keys_shift_space, "BREAK"), text(UiText::keys_tab_by_character, "DELETE LINE"),
     text(UiText::keys_end_by_character, "CAPS LOCK"),
     text(UiText::keys_page_up_down_by_character, "TRUE VIDEO / INV. VIDEO"),
     text(UiText::keys_home_by_character, "GRAPHICS")}};
// The keypad entry stands for twelve rows: ten digits, the period and Enter.
constexpr std::array<KeyLegend, 5> amstrad_cpc_legends = {
    {text(UiText::input_shift_ctrl, "SHIFT / CONTROL"), text(UiText::keys_backspace, "DEL"),
     text(UiText::input_delete, "CLR"), text(UiText::keys_end, "COPY"),
     text(UiText::input_numeric_keypad, "f0-f9, f., ENTER")}};
constexpr std::array<KeyLegend, 1> gx4000_legends = {{text(UiText::input_p_key, "PAUSE")}};
constexpr std::array<KeyLegend, 6> msx_int_legends = {
    {text(UiText::input_left_alt, "GRAPH"), text(UiText::input_right_alt, "CODE"),
     text(UiText::input_right_ctrl, "DEAD KEY"), literal("F7 / F8", "SELECT / STOP"),
     text(UiText::keys_backspace, "BS"), text(UiText::input_home_insert_delete, "HOME / INS / DEL")}};
// Right Ctrl reads "_" because its row presses "underscore", where the international table has the
// dead key.
constexpr std::array<KeyLegend, 7> msx_jp_legends = {
    {text(UiText::input_left_alt, "GRAPH"), text(UiText::input_right_alt, "KANA"), text(UiText::input_right_ctrl, "_"),
     literal("F7 / F8", "SELECT / STOP"), text(UiText::keys_backspace, "BS"),
     text(UiText::input_home_insert_delete, "HOME / INS / DEL"),
     text(UiText::input_numeric_keypad, "KP 0-9, + - * / .")}};

// Spans let tables of different lengths share one type. They point at the static arrays above, so
// those must not become temporaries. If an id were repeated, the lookup would find the first
// entry.
constexpr std::array<HostKeyboardLayout, 7> layouts = {{
    {"zx-spectrum", zx_spectrum_rows, zx_spectrum_legends},
    {"zx81", zx81_rows, zx81_legends},
    {"jupiter-ace", jupiter_ace_rows, jupiter_ace_legends},
    {"amstrad-cpc", amstrad_cpc_rows, amstrad_cpc_legends},
    {"gx4000", gx4000_rows, gx4000_legends},
    {"msx-int", msx_int_rows, msx_int_legends},
    {"msx-jp", msx_jp_rows, msx_jp_legends},
}};

}  // namespace

// The pointer leads into the static table, so it stays valid for the whole run and is not the
// caller's to free. "ZX81" finds nothing, since the id is "zx81".
const HostKeyboardLayout* host_keyboard_layout(std::string_view id) noexcept {
  for (const auto& layout : layouts) {
    if (layout.id == id) return &layout;
  }
  return nullptr;
}

std::span<const HostKeyboardLayout> host_keyboard_layouts() noexcept { return layouts; }

// The language is read at the time of the call and the strings are copies, so after a language
// change the legend has to be built again. One pair comes out per legend, in table order.
std::vector<std::pair<std::string, std::string>> build_key_legend(const HostKeyboardLayout& layout) {
  std::vector<std::pair<std::string, std::string>> legend;
  legend.reserve(layout.legends.size());
  for (const auto& row : layout.legends) {
    // Stays empty for a text id at or past the limit; the pair is still added, with only its
    // machine side filled.
    std::string pc;
    if (!row.use_text) {
      pc = row.literal;
    } else if (row.text_id < legend_text_limit) {
      pc = ui_text_cell(row.text_id, current_ui_language());
    }
    legend.emplace_back(std::move(pc), std::string(row.machine));
  }
  return legend;
}

}  // namespace plena::config
