/*
 * Lists the keys of each machine's keyboard with the name used to find a key, its printed label
 * and its place in the matrix. A key's position in its list is the number that find_key_index
 * returns and the bit it has in the input state, so inserting, removing or moving an entry
 * renumbers the keys after it. Character, editing and joystick lists refer to keys by name, so a
 * renamed key must be renamed there too. Row and column are stored separately because a number
 * cannot always be worked out from them: some lists leave matrix positions out or group keys
 * differently.
 */
#include "defs/keyboard_tables.hpp"

// The keys of each layout in key-number order: row by row through the key
// matrix, column by column, so a key's number is its position here.

namespace plena::keyboard_tables {

// All 8 rows of 5 are filled, so the number is row * 5 + column: p at row 5, column 0 is 25. Rows
// 4 to 7 run from the outer edge of the keyboard inwards, which puts 0 at number 20 and 6 at 24.
// The array length must equal the number of entries: too many fail to compile, but too few would
// leave keys with empty names at the end.
constexpr std::array<LayoutKey, 40> zx_spectrum_keys{{
    {"caps_shift", "CAPS SHIFT", 0, 0}, {"z", "Z", 0, 1}, {"x", "X", 0, 2}, {"c", "C", 0, 3},
    {"v", "V", 0, 4},
    {"a", "A", 1, 0}, {"s", "S", 1, 1}, {"d", "D", 1, 2}, {"f", "F", 1, 3}, {"g", "G", 1, 4},
    {"q", "Q", 2, 0}, {"w", "W", 2, 1}, {"e", "E", 2, 2}, {"r", "R", 2, 3}, {"t", "T", 2, 4},
    {"1", "1", 3, 0}, {"2", "2", 3, 1}, {"3", "3", 3, 2}, {"4", "4", 3, 3}, {"5", "5", 3, 4},
    {"0", "0", 4, 0}, {"9", "9", 4, 1}, {"8", "8", 4, 2}, {"7", "7", 4, 3}, {"6", "6", 4, 4},
    {"p", "P", 5, 0}, {"o", "O", 5, 1}, {"i", "I", 5, 2}, {"u", "U", 5, 3}, {"y", "Y", 5, 4},
    {"enter", "ENTER", 6, 0}, {"l", "L", 6, 1}, {"k", "K", 6, 2}, {"j", "J", 6, 3},
    {"h", "H", 6, 4},
    {"space", "SPACE", 7, 0}, {"symbol_shift", "SYMBOL SHIFT", 7, 1}, {"m", "M", 7, 2},
    {"n", "N", 7, 3}, {"b", "B", 7, 4},
}};

// Numbered like the Spectrum list, with differences at three places. Number 0 is called shift,
// number 30 keeps the name enter although its label is NEWLINE, and number 36 is period where the
// Spectrum has symbol_shift. The line feed entry of the character list relies on the name enter,
// not on the label.
constexpr std::array<LayoutKey, 40> zx81_keys{{
    {"shift", "SHIFT", 0, 0}, {"z", "Z", 0, 1}, {"x", "X", 0, 2}, {"c", "C", 0, 3},
    {"v", "V", 0, 4},
    {"a", "A", 1, 0}, {"s", "S", 1, 1}, {"d", "D", 1, 2}, {"f", "F", 1, 3}, {"g", "G", 1, 4},
    {"q", "Q", 2, 0}, {"w", "W", 2, 1}, {"e", "E", 2, 2}, {"r", "R", 2, 3}, {"t", "T", 2, 4},
    {"1", "1", 3, 0}, {"2", "2", 3, 1}, {"3", "3", 3, 2}, {"4", "4", 3, 3}, {"5", "5", 3, 4},
    {"0", "0", 4, 0}, {"9", "9", 4, 1}, {"8", "8", 4, 2}, {"7", "7", 4, 3}, {"6", "6", 4, 4},
    {"p", "P", 5, 0}, {"o", "O", 5, 1}, {"i", "I", 5, 2}, {"u", "U", 5, 3}, {"y", "Y", 5, 4},
    {"enter", "NEWLINE", 6, 0}, {"l", "L", 6, 1}, {"k", "K", 6, 2}, {"j", "J", 6, 3},
    {"h", "H", 6, 4},
    {"space", "SPACE", 7, 0}, {"period", ".", 7, 1}, {"m", "M", 7, 2}, {"n", "N", 7, 3},
    {"b", "B", 7, 4},
}};

// Symbol shift sits beside shift here, which moves other keys from their Spectrum numbers: z, x
// and c become 2, 3 and 4, and v goes from 4 to the last place, 39. On the bottom row m, n and b
// each come one place earlier, so m is 36 instead of 37. A key number is therefore meaningful only
// together with its layout.
constexpr std::array<LayoutKey, 40> jupiter_ace_keys{{
    {"shift", "SHIFT", 0, 0}, {"symbol_shift", "SYMBOL SHIFT", 0, 1}, {"z", "Z", 0, 2},
    {"x", "X", 0, 3}, {"c", "C", 0, 4},
    {"a", "A", 1, 0}, {"s", "S", 1, 1}, {"d", "D", 1, 2}, {"f", "F", 1, 3}, {"g", "G", 1, 4},
    {"q", "Q", 2, 0}, {"w", "W", 2, 1}, {"e", "E", 2, 2}, {"r", "R", 2, 3}, {"t", "T", 2, 4},
    {"1", "1", 3, 0}, {"2", "2", 3, 1}, {"3", "3", 3, 2}, {"4", "4", 3, 3}, {"5", "5", 3, 4},
    {"0", "0", 4, 0}, {"9", "9", 4, 1}, {"8", "8", 4, 2}, {"7", "7", 4, 3}, {"6", "6", 4, 4},
    {"p", "P", 5, 0}, {"o", "O", 5, 1}, {"i", "I", 5, 2}, {"u", "U", 5, 3}, {"y", "Y", 5, 4},
    {"enter", "ENTER", 6, 0}, {"l", "L", 6, 1}, {"k", "K", 6, 2}, {"j", "J", 6, 3},
    {"h", "H", 6, 4},
    {"space", "SPACE", 7, 0}, {"m", "M", 7, 1}, {"n", "N", 7, 2}, {"b", "B", 7, 3},
    {"v", "V", 7, 4},
}};

// There are 79 keys in a matrix of 80 places, because row 9 has no entry for column 6. Up to
// joy1_fire2, row * 8 + column gives the number, 9 * 8 + 5 = 77, but del at column 7 is 78 and not
// 79. The second joystick presses 6, 5, r, t, g and f, numbers 48 to 53, so it cannot be told
// apart from those keys. The gx4000 list below shares these matrix places but not the numbers:
// joy1_up is 72 here and 1 there.
constexpr std::array<LayoutKey, 79> amstrad_cpc_keys{{
    {"cursor_up", "CURSOR UP", 0, 0}, {"cursor_right", "CURSOR RIGHT", 0, 1},
    {"cursor_down", "CURSOR DOWN", 0, 2}, {"f9", "f9", 0, 3}, {"f6", "f6", 0, 4},
    {"f3", "f3", 0, 5}, {"enter", "ENTER", 0, 6}, {"f_dot", "f.", 0, 7},
    {"cursor_left", "CURSOR LEFT", 1, 0}, {"copy", "COPY", 1, 1}, {"f7", "f7", 1, 2},
    {"f8", "f8", 1, 3}, {"f5", "f5", 1, 4}, {"f1", "f1", 1, 5}, {"f2", "f2", 1, 6},
    {"f0", "f0", 1, 7},
    {"clr", "CLR", 2, 0}, {"bracket_left", "[", 2, 1}, {"return", "RETURN", 2, 2},
    {"bracket_right", "]", 2, 3}, {"f4", "f4", 2, 4}, {"shift", "SHIFT", 2, 5},
    {"backslash", "\\", 2, 6}, {"control", "CONTROL", 2, 7},
    {"caret", "^", 3, 0}, {"minus", "-", 3, 1}, {"at", "@", 3, 2}, {"p", "P", 3, 3},
    {"semicolon", ";", 3, 4}, {"colon", ":", 3, 5}, {"slash", "/", 3, 6}, {"period", ".", 3, 7},
    {"0", "0", 4, 0}, {"9", "9", 4, 1}, {"o", "O", 4, 2}, {"i", "I", 4, 3}, {"l", "L", 4, 4},
    {"k", "K", 4, 5}, {"m", "M", 4, 6}, {"comma", ",", 4, 7},
    {"8", "8", 5, 0}, {"7", "7", 5, 1}, {"u", "U", 5, 2}, {"y", "Y", 5, 3}, {"h", "H", 5, 4},
    {"j", "J", 5, 5}, {"n", "N", 5, 6}, {"space", "SPACE", 5, 7},
    {"6", "6", 6, 0}, {"5", "5", 6, 1}, {"r", "R", 6, 2}, {"t", "T", 6, 3}, {"g", "G", 6, 4},
    {"f", "F", 6, 5}, {"b", "B", 6, 6}, {"v", "V", 6, 7},
    {"4", "4", 7, 0}, {"3", "3", 7, 1}, {"e", "E", 7, 2}, {"w", "W", 7, 3}, {"s", "S", 7, 4},
    {"d", "D", 7, 5}, {"c", "C", 7, 6}, {"x", "X", 7, 7},
    {"1", "1", 8, 0}, {"2", "2", 8, 1}, {"esc", "ESC", 8, 2}, {"q", "Q", 8, 3},
    {"tab", "TAB", 8, 4}, {"a", "A", 8, 5}, {"caps_lock", "CAPS LOCK", 8, 6}, {"z", "Z", 8, 7},
    {"joy1_up", "JOY UP", 9, 0}, {"joy1_down", "JOY DOWN", 9, 1}, {"joy1_left", "JOY LEFT", 9, 2},
    {"joy1_right", "JOY RIGHT", 9, 3}, {"joy1_fire1", "JOY FIRE 1", 9, 4},
    {"joy1_fire2", "JOY FIRE 2", 9, 5}, {"del", "DEL", 9, 7},
}};

// The console keeps the CPC matrix: pause sits where the CPC has P, the first
// pad on the joystick row and the second on the row of 6, 5, R, T, G and F.
constexpr std::array<LayoutKey, 13> gx4000_keys{{
    {"pause", "PAUSE", 3, 3},
    {"joy1_up", "JOY 1 UP", 9, 0}, {"joy1_down", "JOY 1 DOWN", 9, 1},
    {"joy1_left", "JOY 1 LEFT", 9, 2}, {"joy1_right", "JOY 1 RIGHT", 9, 3},
    {"joy1_fire1", "JOY 1 FIRE 1", 9, 4}, {"joy1_fire2", "JOY 1 FIRE 2", 9, 5},
    {"joy2_up", "JOY 2 UP", 6, 0}, {"joy2_down", "JOY 2 DOWN", 6, 1},
    {"joy2_left", "JOY 2 LEFT", 6, 2}, {"joy2_right", "JOY 2 RIGHT", 6, 3},
    {"joy2_fire1", "JOY 2 FIRE 1", 6, 4}, {"joy2_fire2", "JOY 2 FIRE 2", 6, 5},
}};

// Rows 0 to 8 are full, so the number is row * 8 + column: a at row 2, column 6 is 22 and right is
// 71. The layout is declared with 11 rows, and rows 9 and 10 simply have no keys in this list. The
// keys bs, number 61, and del, number 67, are distinct; the editing list uses bs. The dead key is
// listed for completeness of the matrix, but no typable character uses it.
constexpr std::array<LayoutKey, 72> msx_int_keys{{
    {"0", "0", 0, 0}, {"1", "1", 0, 1}, {"2", "2", 0, 2}, {"3", "3", 0, 3}, {"4", "4", 0, 4},
    {"5", "5", 0, 5}, {"6", "6", 0, 6}, {"7", "7", 0, 7},
    {"8", "8", 1, 0}, {"9", "9", 1, 1}, {"minus", "-", 1, 2}, {"equals", "=", 1, 3},
    {"backslash", "\\", 1, 4}, {"bracket_left", "[", 1, 5}, {"bracket_right", "]", 1, 6},
    {"semicolon", ";", 1, 7},
    {"apostrophe", "'", 2, 0}, {"grave", "`", 2, 1}, {"comma", ",", 2, 2}, {"period", ".", 2, 3},
    {"slash", "/", 2, 4}, {"dead", "DEAD KEY", 2, 5}, {"a", "A", 2, 6}, {"b", "B", 2, 7},
    {"c", "C", 3, 0}, {"d", "D", 3, 1}, {"e", "E", 3, 2}, {"f", "F", 3, 3}, {"g", "G", 3, 4},
    {"h", "H", 3, 5}, {"i", "I", 3, 6}, {"j", "J", 3, 7},
    {"k", "K", 4, 0}, {"l", "L", 4, 1}, {"m", "M", 4, 2}, {"n", "N", 4, 3}, {"o", "O", 4, 4},
    {"p", "P", 4, 5}, {"q", "Q", 4, 6}, {"r", "R", 4, 7},
    {"s", "S", 5, 0}, {"t", "T", 5, 1}, {"u", "U", 5, 2}, {"v", "V", 5, 3}, {"w", "W", 5, 4},
    {"x", "X", 5, 5}, {"y", "Y", 5, 6}, {"z", "Z", 5, 7},
    {"shift", "SHIFT", 6, 0}, {"ctrl", "CTRL", 6, 1}, {"graph", "GRAPH", 6, 2},
    {"caps", "CAPS", 6, 3}, {"code", "CODE", 6, 4}, {"f1", "F1", 6, 5}, {"f2", "F2", 6, 6},
    {"f3", "F3", 6, 7},
    {"f4", "F4", 7, 0}, {"f5", "F5", 7, 1}, {"esc", "ESC", 7, 2}, {"tab", "TAB", 7, 3},
    {"stop", "STOP", 7, 4}, {"bs", "BS", 7, 5}, {"select", "SELECT", 7, 6},
    {"return", "RETURN", 7, 7},
    {"space", "SPACE", 8, 0}, {"home", "HOME", 8, 1}, {"ins", "INS", 8, 2}, {"del", "DEL", 8, 3},
    {"left", "LEFT", 8, 4}, {"up", "UP", 8, 5}, {"down", "DOWN", 8, 6}, {"right", "RIGHT", 8, 7},
}};

// Numbered as on the international keyboard, with rows 9 and 10 added for the keypad as 72 to 87.
// Several punctuation keys in rows 1 and 2 differ: bracket_left is 14 here and 13 there, and yen
// takes the place of backslash. Number 52 is kana instead of code. Typed digits and signs use the
// main keys, since the character list names no kp_ key.
constexpr std::array<LayoutKey, 88> msx_jp_keys{{
    {"0", "0", 0, 0}, {"1", "1", 0, 1}, {"2", "2", 0, 2}, {"3", "3", 0, 3}, {"4", "4", 0, 4},
    {"5", "5", 0, 5}, {"6", "6", 0, 6}, {"7", "7", 0, 7},
    {"8", "8", 1, 0}, {"9", "9", 1, 1}, {"minus", "-", 1, 2}, {"caret", "^", 1, 3},
    {"yen", "YEN", 1, 4}, {"at", "@", 1, 5}, {"bracket_left", "[", 1, 6}, {"semicolon", ";", 1, 7},
    {"colon", ":", 2, 0}, {"bracket_right", "]", 2, 1}, {"comma", ",", 2, 2}, {"period", ".", 2, 3},
    {"slash", "/", 2, 4}, {"underscore", "_", 2, 5}, {"a", "A", 2, 6}, {"b", "B", 2, 7},
    {"c", "C", 3, 0}, {"d", "D", 3, 1}, {"e", "E", 3, 2}, {"f", "F", 3, 3}, {"g", "G", 3, 4},
    {"h", "H", 3, 5}, {"i", "I", 3, 6}, {"j", "J", 3, 7},
    {"k", "K", 4, 0}, {"l", "L", 4, 1}, {"m", "M", 4, 2}, {"n", "N", 4, 3}, {"o", "O", 4, 4},
    {"p", "P", 4, 5}, {"q", "Q", 4, 6}, {"r", "R", 4, 7},
    {"s", "S", 5, 0}, {"t", "T", 5, 1}, {"u", "U", 5, 2}, {"v", "V", 5, 3}, {"w", "W", 5, 4},
    {"x", "X", 5, 5}, {"y", "Y", 5, 6}, {"z", "Z", 5, 7},
    {"shift", "SHIFT", 6, 0}, {"ctrl", "CTRL", 6, 1}, {"graph", "GRAPH", 6, 2},
    {"caps", "CAPS", 6, 3}, {"kana", "KANA", 6, 4}, {"f1", "F1", 6, 5}, {"f2", "F2", 6, 6},
    {"f3", "F3", 6, 7},
    {"f4", "F4", 7, 0}, {"f5", "F5", 7, 1}, {"esc", "ESC", 7, 2}, {"tab", "TAB", 7, 3},
    {"stop", "STOP", 7, 4}, {"bs", "BS", 7, 5}, {"select", "SELECT", 7, 6},
    {"return", "RETURN", 7, 7},
    {"space", "SPACE", 8, 0}, {"home", "HOME", 8, 1}, {"ins", "INS", 8, 2}, {"del", "DEL", 8, 3},
    {"left", "LEFT", 8, 4}, {"up", "UP", 8, 5}, {"down", "DOWN", 8, 6}, {"right", "RIGHT", 8, 7},
    {"kp_multiply", "KP *", 9, 0}, {"kp_plus", "KP +", 9, 1}, {"kp_divide", "KP /", 9, 2},
    {"kp_0", "KP 0", 9, 3}, {"kp_1", "KP 1", 9, 4}, {"kp_2", "KP 2", 9, 5}, {"kp_3", "KP 3", 9, 6},
    {"kp_4", "KP 4", 9, 7},
    {"kp_5", "KP 5", 10, 0}, {"kp_6", "KP 6", 10, 1}, {"kp_7", "KP 7", 10, 2},
    {"kp_8", "KP 8", 10, 3}, {"kp_9", "KP 9", 10, 4}, {"kp_minus", "KP -", 10, 5},
    {"kp_comma", "KP ,", 10, 6}, {"kp_period", "KP .", 10, 7},
}};


}  // namespace plena::keyboard_tables
