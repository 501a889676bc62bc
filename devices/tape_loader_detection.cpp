/*
 * Recognises tape loaders by comparing the code bytes around the program counter with fixed
 * patterns. The window has to start 40 bytes before pc, so that w[40] is the byte at pc, just
 * after the port read of a polling loop. match_sample_loop tries the patterns at a given offset,
 * is_edge_loop adds the loops that count in L, and is_loader_loop accepts these and two further
 * forms. Nothing is stored between calls, and a window too short for a pattern simply does not
 * match it.
 */
#include "devices/tape_loader_detection.hpp"

#include <array>

namespace plena {
namespace {

using Window = std::span<const std::uint8_t>;

// One position of a byte pattern: any byte (count 0) or one of up to four values.
struct Cell {
  std::uint8_t count = 0;
  std::array<std::uint8_t, 4> values{};
};

constexpr Cell any{};
// The unused values stay 0 but are not compared, because n limits the search: one_of(F1h, F3h)
// does not accept 0.
constexpr Cell one_of(std::uint8_t a, std::uint8_t b, std::uint8_t c = 0, std::uint8_t d = 0, std::uint8_t n = 2) {
  return {n, {a, b, c, d}};
}
constexpr Cell one_of3(std::uint8_t a, std::uint8_t b, std::uint8_t c) { return one_of(a, b, c, 0, 3); }
constexpr Cell one_of4(std::uint8_t a, std::uint8_t b, std::uint8_t c, std::uint8_t d) { return one_of(a, b, c, d, 4); }

// Both constructors are implicit so that a pattern can mix plain byte values with cells such as
// any or load_a.
struct PatternCell : Cell {
  constexpr PatternCell(Cell cell) : Cell(cell) {}
  constexpr PatternCell(int value) : Cell{1, {static_cast<std::uint8_t>(value)}} {}
};

bool matches(Window w, std::size_t at, std::span<const PatternCell> pattern) {
  // The first test keeps the subtraction from wrapping when the position lies past the window's
  // end.
  if (at > w.size() || w.size() - at < pattern.size()) return false;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    const Cell& cell = pattern[i];
    if (cell.count == 0) continue;
    bool found = false;
    for (std::uint8_t j = 0; j < cell.count; ++j) found = found || w[at + i] == cell.values[j];
    if (!found) return false;
  }
  return true;
}

// The little-endian operand at w[at] equals (pc - back) mod 65536.
bool jumps_to(Window w, std::size_t at, std::uint16_t pc, int back) {
  if (at >= w.size() || w.size() - at < 2) return false;
  // The cast wraps below zero: pc 0002h and back 4 give FFFEh, stored as FEh, FFh.
  const auto target = static_cast<std::uint16_t>(pc - back);
  return w[at] == (target & 0xFF) && w[at + 1] == (target >> 8);
}

// Packs the kind into the low byte and the mask into the high one, so loop(1, 0x20) is 2001h. Kind
// 0 is left for "no loop".
constexpr LoaderLoop loop(std::uint8_t kind, std::uint8_t mask) { return static_cast<LoaderLoop>(kind | (mask << 8)); }

const Cell load_a = one_of3(0x00, 0x7F, 0xFF);
const Cell after_rra = one_of4(0x00, 0xA7, 0xC8, 0xD0);

const PatternCell pattern_a[] = {any, any, 0x05, 0xC8, 0xDB, 0xFE, 0xA9, 0xE6, 0x40, 0xCA};

// The span only refers to its pattern, which therefore has to be an array that lives as long as
// the table.
struct SampleLoop {
  std::span<const PatternCell> bytes;
  LoaderLoop result;
};

const PatternCell sample1[] = {0x04, 0xC8, 0x3E, load_a, 0xDB, 0xFE, 0x1F, 0xA9, 0xE6, 0x20, 0x28, 0xF4};
const PatternCell sample2[] = {0x04, 0xC8, 0x3E, load_a, 0xDB, 0xFE, 0x1F, after_rra, 0xA9, 0xE6, 0x20, 0x28, 0xF3};
const PatternCell sample3[] = {0x04, 0xC8, 0x3E, load_a, 0x3E, 0x7F, 0xDB, 0xFE, 0x1F, 0xA9, 0xE6, 0x20, 0x28, 0xF2};
const PatternCell sample4[] = {0x04, 0xC8,      0x3E, load_a, 0x3E, 0x7F, 0xDB, 0xFE,
                               0x1F, after_rra, 0xA9, 0xE6,   0x20, 0x28, 0xF1};
const PatternCell sample5[] = {0x04, 0xC8, 0x3E, load_a, 0xDB, 0xFE, 0xA9, 0xE6, 0x40, 0x28, 0xF5};
const PatternCell sample6[] = {0x04, 0xC8, 0x3E, load_a, 0xDB, 0xFE, 0xA9, 0xE6, 0x40, 0xD8, 0x00, 0x28, 0xF3};
const PatternCell sample7[] = {
    0x03, 0xC3, any, any, 0xDB, 0xFE, 0x1F, 0xC8, 0xA9, 0xE6, 0x20, 0x28, one_of(0xF1, 0xF3)};
const PatternCell sample8[] = {
    0x04, 0x20, 0x01, 0xC9, 0xDB, 0xFE, 0x1F, 0xC8, 0xA9, 0xE6, 0x20, 0x28, one_of(0xF1, 0xF3)};
const PatternCell sample9[] = {0x47, 0x08, 0x3E, 0x7F, 0xDB, 0xFE, 0xA9, 0xE6, 0x40, 0x20, 0x04, 0x05, 0x20, 0xF4};

const SampleLoop sample_loops[] = {
    {sample1, loop(1, 0x20)}, {sample2, loop(1, 0x20)}, {sample3, loop(1, 0x20)},
    {sample4, loop(1, 0x20)}, {sample5, loop(1, 0x40)}, {sample6, loop(1, 0x40)},
    {sample7, loop(1, 0x20)}, {sample8, loop(1, 0x20)}, {sample9, loop(3, 0)},
};

const PatternCell exx_head[] = {0xD9, 0x11, any, any, 0x21, any, any, 0x06, 0x05, 0xCD};
const PatternCell exx_tail[] = {0xD0, 0xD9};
const PatternCell exx_reentry[] = {0xD9, 0xA7};
const PatternCell counting_loop[] = {0x2E, 0x00, 0x2C, 0xDB, 0xFE, 0xA4, 0xCA};
const PatternCell border_loop[] = {0x3E, 0x08, 0xD3, 0xFE, 0x2C, 0xDB, 0xFE, 0xA4, 0xC2};
const PatternCell sign_loop[] = {0x04, 0xC8, 0xDB, 0xFE, 0x87, one_of(0xF2, 0xFA)};
const PatternCell and_40[] = {0xE6, 0x40};
const PatternCell and_20[] = {0xE6, 0x20};

}  // namespace

// Returns the packed kind and mask of the first pattern found at start bytes from pc, or 0. With
// start -6 the pattern begins at w[34], which puts the DEC B of pattern_a at w[36], four bytes
// before pc.
LoaderLoop match_sample_loop(Window w, std::int32_t start, std::uint16_t pc) {
  // Checked before the conversion to an unsigned index; -40 itself is the window's first byte.
  if (start < -40) return 0;
  const auto a = static_cast<std::size_t>(40 + start);
  // DEC B; RET Z; IN; XOR C; AND 40h; JP Z back to the DEC B at PC - 4.
  if (matches(w, a, pattern_a) && jumps_to(w, a + 10, pc, 4)) return loop(2, 0x40);
  for (const SampleLoop& candidate : sample_loops) {
    if (matches(w, a, candidate.bytes)) return candidate.result;
  }
  return 0;
}

// The pieces sit at fixed places in the window: the head at 0, its operand at 10 pointing to w[16]
// (pc - 24), the tail at 12 and the re-entry at 32, directly before a kind 1 sample loop at 34.
bool is_exx_loader(Window w, std::uint16_t pc) {
  return matches(w, 0, exx_head) && jumps_to(w, 10, pc, 24) && matches(w, 12, exx_tail) &&
         matches(w, 32, exx_reentry) && loop_kind(match_sample_loop(w, -6, pc)) == 1;
}

LoaderLoop is_edge_loop(Window w, std::uint16_t pc) {
  // Has to come first: such a loader contains a kind 1 sample loop at -6, which the search below
  // would otherwise report.
  if (is_exx_loader(w, pc)) return 0;
  // LD L,0; INC L; IN A,(FE); AND H; JP Z back to the INC L.
  if (matches(w, 35, counting_loop) && jumps_to(w, 42, pc, 3)) return loop(4, 0);
  // LD A,8; OUT (FE),A; INC L; IN A,(FE); AND H; JP NZ back to the INC L.
  if (matches(w, 33, border_loop) && jumps_to(w, 42, pc, 3)) return loop(5, 0);
  if (const LoaderLoop found = match_sample_loop(w, -6, pc); loop_kind(found) != 0) return found;
  // Two bytes earlier, for loops such as sample3 and sample4 that have two more bytes ahead of the
  // port read.
  return match_sample_loop(w, -8, pc);
}

// Wider than is_edge_loop: the EXX loader and the sign loop are accepted here although
// is_edge_loop gives 0 for the first and has no pattern for the second.
bool is_loader_loop(Window w, std::uint16_t pc) {
  // INC B; RET Z; IN A,(FE); ADD A,A; JP P or JP M back to the INC B.
  return is_exx_loader(w, pc) || loop_kind(is_edge_loop(w, pc)) != 0 ||
         (matches(w, 36, sign_loop) && jumps_to(w, 42, pc, 4));
}

bool is_ear_test(Window w) {
  // The AND may follow the port read at once or after up to four other bytes, whose values are not
  // looked at.
  for (std::size_t at = 40; at <= 44; ++at) {
    if (matches(w, at, and_40)) return true;
  }
  // The 20h mask counts only when 1Fh comes right after the port read. The size test guards the
  // direct access to w[40].
  if (w.size() <= 40 || w[40] != 0x1F) return false;
  for (std::size_t at = 41; at <= 45; ++at) {
    if (matches(w, at, and_20)) return true;
  }
  return false;
}

}  // namespace plena
