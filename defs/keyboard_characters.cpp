/*
 * Works out which one or two keys type each character on each keyboard. One symbol table has a
 * column for each keyboard; build puts letters, digits, space and line feed first, then adds the
 * symbols that the chosen column can type. The length written in each declaration is checked
 * against the result, so a change to the table that alters a list's length stops compilation until
 * the number is corrected. Editing keys and the Spectrum's extended mode have lists of their own.
 * Keys are given by name, and the names must be spelled as in the layout's key list.
 */
#include <cstddef>
#include <stdexcept>
#include <string_view>

#include "defs/keyboard_tables.hpp"

// The typable characters of each layout, built at compile time. Every list
// runs a, A, b, B ... z, Z, the digits, space, line feed, then the symbols in
// the order of the table below.

namespace plena::keyboard_tables {

namespace {

// The keys held for one symbol. An empty second means the first is pressed alone; an empty first
// means the keyboard cannot type the symbol.
struct Keys {
  std::string_view first;
  std::string_view second;
};

constexpr Keys none{};
constexpr Keys key(std::string_view name) { return {name, {}}; }
// Used by the Spectrum and Jupiter Ace columns, whose layouts both have a symbol_shift key.
constexpr Keys sym(std::string_view name) { return {"symbol_shift", name}; }
// Not for the Spectrum column: that layout calls its key caps_shift and has no key named shift.
constexpr Keys shift(std::string_view name) { return {"shift", name}; }

// Unscoped so that a value can index Symbol::keys directly. The order must match the entries in
// every row below; a new keyboard needs a new enumerator and a larger array.
enum Column : std::size_t { zx_spectrum, zx81, jupiter_ace, amstrad_cpc, msx_int, msx_jp };

struct Symbol {
  char32_t code_point;
  Keys keys[6];  // in Column order; `none` where the keyboard cannot type it
};

// Each row is one symbol across the keyboards: the double quote is symbol_shift with p on the
// Spectrum, shift with apostrophe on the international MSX and shift with 2 on the Japanese one. A
// row's place here also sets its place in the lists.
constexpr Symbol symbols[] = {
    {U'!', {sym("1"), none, sym("1"), shift("1"), shift("1"), shift("1")}},
    {U'"', {sym("p"), shift("p"), sym("p"), shift("2"), shift("apostrophe"), shift("2")}},
    {U'#', {sym("3"), none, sym("3"), shift("3"), shift("3"), shift("3")}},
    {U'$', {sym("4"), shift("u"), sym("4"), shift("4"), shift("4"), shift("4")}},
    {U'%', {sym("5"), none, sym("5"), shift("5"), shift("5"), shift("5")}},
    {U'&', {sym("6"), none, sym("6"), shift("6"), shift("7"), shift("6")}},
    {U'\'', {sym("7"), none, sym("7"), shift("7"), key("apostrophe"), shift("7")}},
    {U'(', {sym("8"), shift("i"), sym("8"), shift("8"), shift("9"), shift("8")}},
    {U')', {sym("9"), shift("o"), sym("9"), shift("9"), shift("0"), shift("9")}},
    {U'*', {sym("b"), shift("b"), sym("b"), shift("colon"), shift("8"), shift("colon")}},
    {U'+', {sym("k"), shift("k"), sym("k"), shift("semicolon"), shift("equals"), shift("semicolon")}},
    {U',', {sym("n"), shift("period"), sym("n"), key("comma"), key("comma"), key("comma")}},
    {U'-', {sym("j"), shift("j"), sym("j"), key("minus"), key("minus"), key("minus")}},
    {U'.', {sym("m"), key("period"), sym("m"), key("period"), key("period"), key("period")}},
    {U'/', {sym("v"), shift("v"), sym("v"), key("slash"), key("slash"), key("slash")}},
    {U':', {sym("z"), shift("z"), sym("z"), key("colon"), shift("semicolon"), key("colon")}},
    {U';', {sym("o"), shift("x"), sym("o"), key("semicolon"), key("semicolon"), key("semicolon")}},
    {U'<', {sym("r"), shift("n"), sym("r"), shift("comma"), shift("comma"), shift("comma")}},
    {U'=', {sym("l"), shift("l"), sym("l"), shift("minus"), key("equals"), shift("minus")}},
    {U'>', {sym("t"), shift("m"), sym("t"), shift("period"), shift("period"), shift("period")}},
    {U'?', {sym("c"), shift("c"), sym("c"), shift("slash"), shift("slash"), shift("slash")}},
    {U'@', {sym("2"), none, sym("2"), key("at"), shift("2"), key("at")}},
    {U'[', {none, none, sym("y"), key("bracket_left"), key("bracket_left"), key("bracket_left")}},
    {U'\\', {none, none, sym("d"), key("backslash"), key("backslash"), key("yen")}},
    {U']', {none, none, sym("u"), key("bracket_right"), key("bracket_right"), key("bracket_right")}},
    {U'^', {sym("h"), none, sym("h"), key("caret"), shift("6"), key("caret")}},
    {U'_', {sym("0"), none, sym("0"), shift("0"), shift("minus"), shift("underscore")}},
    {U'`', {none, none, none, shift("backslash"), key("grave"), shift("at")}},
    {U'{', {none, none, sym("f"), shift("bracket_left"), shift("bracket_left"), shift("bracket_left")}},
    {U'|', {none, none, sym("s"), shift("at"), shift("backslash"), shift("yen")}},
    {U'}', {none, none, sym("g"), shift("bracket_right"), shift("bracket_right"), shift("bracket_right")}},
    {U'~', {none, none, sym("a"), none, shift("grave"), shift("caret")}},
    {U'\u00a3', {sym("x"), shift("space"), sym("x"), shift("caret"), none, none}},
    {U'\u00a9', {none, none, sym("i"), none, none, none}},
};

// Letter names are one-character views into this literal, so they stay valid but have no NUL after
// them: the view for a is followed by b in memory. Use them by length.
constexpr std::string_view letters = "abcdefghijklmnopqrstuvwxyz";
constexpr std::string_view digits = "0123456789";

// `capital_shift` is the key held with a letter for its capital; the ZX81 has
// only capitals, so there it is empty and the letter key types both cases.
template <std::size_t N>
constexpr std::array<LayoutCharacter, N> build(Column column, std::string_view capital_shift,
                                               std::string_view newline) {
  std::array<LayoutCharacter, N> out{};
  std::size_t n = 0;
  auto add = [&](char32_t code_point, std::string_view first, std::string_view second) {
    // While a constexpr variable is being initialised, reaching a throw is a compile error, so a
    // wrong N never gets as far as running code.
    if (n == N) throw std::logic_error("character list longer than declared");
    out[n++] = LayoutCharacter{code_point, first, second};
  };
  for (std::size_t i = 0; i < letters.size(); ++i) {
    const auto name = letters.substr(i, 1);
    // The letters are contiguous code points, so i = 2 gives c here and C below; the cast undoes
    // the widening caused by adding a size_t.
    add(static_cast<char32_t>(U'a' + i), name, {});
    // With an empty capital_shift both a and A become the a key alone; with caps_shift, A becomes
    // caps_shift and a.
    if (capital_shift.empty()) {
      add(static_cast<char32_t>(U'A' + i), name, {});
    } else {
      add(static_cast<char32_t>(U'A' + i), capital_shift, name);
    }
  }
  for (std::size_t i = 0; i < digits.size(); ++i) {
    add(static_cast<char32_t>(U'0' + i), digits.substr(i, 1), {});
  }
  add(U' ', "space", {});
  add(U'\n', newline, {});
  for (const auto& symbol : symbols) {
    const Keys& keys = symbol.keys[column];
    // A none entry is skipped rather than stored, which is why the lists differ in length.
    if (!keys.first.empty()) add(symbol.code_point, keys.first, keys.second);
  }
  // Without this check a list that came out short would end in entries with code point 0 and no
  // keys.
  if (n != N) throw std::logic_error("character list shorter than declared");
  return out;
}

}  // namespace

// 52 letters, 10 digits, space and line feed make 64 entries; 25 of the 34 symbols have keys here,
// which gives 89.
constexpr std::array<LayoutCharacter, 89> zx_spectrum_characters = build<89>(zx_spectrum, "caps_shift", "enter");
// 64 and 17 symbols. The empty second argument selects the capitals-only branch.
constexpr std::array<LayoutCharacter, 81> zx81_characters = build<81>(zx81, {}, "enter");
// 64 and 33 symbols: only the grave accent has no keys.
constexpr std::array<LayoutCharacter, 97> jupiter_ace_characters = build<97>(jupiter_ace, "shift", "enter");
constexpr std::array<LayoutCharacter, 96> amstrad_cpc_characters = build<96>(amstrad_cpc, "shift", "return");
constexpr std::array<LayoutCharacter, 96> msx_int_characters = build<96>(msx_int, "shift", "return");
constexpr std::array<LayoutCharacter, 96> msx_jp_characters = build<96>(msx_jp, "shift", "return");

// The same keys the PC's Backspace and cursor keys press in the window: each held alone, or
// with `shift` where the keyboard edits with a shift key and the digits.
namespace {
// The arguments run delete, right, left, up, down, the order of the control codes. They all have
// one type, so the compiler does not notice two that are swapped.
constexpr std::array<LayoutCharacter, 5> editing(std::string_view shift, std::string_view del, std::string_view right,
                                                 std::string_view left, std::string_view up, std::string_view down) {
  const auto entry = [shift](char32_t code, std::string_view key) {
    return shift.empty() ? LayoutCharacter{code, key, {}} : LayoutCharacter{code, shift, key};
  };
  return {{entry(typed_delete, del), entry(typed_cursor_right, right), entry(typed_cursor_left, left),
           entry(typed_cursor_up, up), entry(typed_cursor_down, down)}};
}
}  // namespace

// The symbols printed under the Spectrum's keys, each symbol shift with its key in E mode.
constexpr std::array<LayoutCharacter, 8> zx_spectrum_extended_characters{{
    {U'~', "symbol_shift", "a"},
    {U'\\', "symbol_shift", "d"},
    {U'{', "symbol_shift", "f"},
    {U'}', "symbol_shift", "g"},
    {U'|', "symbol_shift", "s"},
    {U']', "symbol_shift", "u"},
    {U'[', "symbol_shift", "y"},
    {U'\u00A9', "symbol_shift", "p"},
}};

constexpr std::array<LayoutCharacter, 5> zx_spectrum_editing_keys = editing("caps_shift", "0", "8", "5", "7", "6");
constexpr std::array<LayoutCharacter, 5> zx81_editing_keys = editing("shift", "0", "8", "5", "7", "6");
// Up and down are on 6 and 7, the other way round from the Spectrum and ZX81 lists above.
constexpr std::array<LayoutCharacter, 5> jupiter_ace_editing_keys = editing("shift", "0", "8", "5", "6", "7");
constexpr std::array<LayoutCharacter, 5> amstrad_cpc_editing_keys =
    editing({}, "del", "cursor_right", "cursor_left", "cursor_up", "cursor_down");
// Serves both MSX layouts, which share these names. Delete is bs, because typed_delete removes the
// character to the left and del is another key.
constexpr std::array<LayoutCharacter, 5> msx_editing_keys = editing({}, "bs", "right", "left", "up", "down");

}  // namespace plena::keyboard_tables
