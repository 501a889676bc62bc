/*
 * Holds a table of tape loaders' wait loops and finds which of them, if any, the CPU is in.
 * find_loader_signature walks the table in order and lets matches compare each pattern with memory
 * around pc, read through the caller's peek. Rows built by unknown carry timing data but no
 * pattern, so only the three rows built by entry can be returned.
 */
#include "cores/cpc/loader_signatures.hpp"

namespace plena::cores::cpc {

namespace {

// N comes from the word array and must not exceed the 32 words that pattern holds.
template <std::size_t N>
constexpr LoaderSignature entry(std::string_view name, std::uint8_t reg, std::uint8_t step, std::uint8_t us,
                                const std::uint16_t (&words)[N]) {
  LoaderSignature signature{name, reg, step, us, {}, static_cast<std::uint8_t>(N)};
  for (std::size_t i = 0; i < N; ++i) signature.pattern[i] = words[i];
  return signature;
}

constexpr LoaderSignature unknown(std::string_view name, std::uint8_t reg, std::uint8_t step, std::uint8_t us) {
  return LoaderSignature{name, reg, step, us, {}, 0};
}

// Starts 8 bytes before pc with 5 bytes, skips the one at pc - 3, then compares 7 from pc - 2. The
// skipped byte is a jump displacement, and the closing pair 0, 0 ends the pattern.
constexpr std::uint16_t firmware[] = {0xFFF8, 0x0005, 0x0079, 0x00C6, 0x0002, 0x004F, 0x0038, 0x0001, 0x0007,
                                      0x00ED, 0x0078, 0x00AD, 0x00E6, 0x0080, 0x0020, 0x00F3, 0x0000, 0x0000};
constexpr std::uint16_t dinamic[] = {0xFFFB, 0x000C, 0x0004, 0x00C8, 0x00D9, 0x00ED, 0x0078,
                                     0x00D9, 0x001F, 0x00A9, 0x00E6, 0x0040, 0x0028, 0x00F4};
constexpr std::uint16_t abadia[] = {0xFFFC, 0x0008, 0x001C, 0x00C8, 0x00ED, 0x0078,
                                    0x00E6, 0x0080, 0x00BA, 0x00CA, 0xFF80, 0xFFF6};

// These codes must agree with the switch in CpcMachine::counter_register, which maps them to the
// CPU's registers.
constexpr std::uint8_t none = 0, b = 1, c = 2, d = 3, e = 4, h = 5, l = 6, b2 = 7;

}  // namespace

const std::array<LoaderSignature, 36> loader_signatures = {
    entry("AMSTRAD CPC FIRMWARE", c, 2, 16, firmware),
    unknown("TOPO", b, 1, 25),
    entry("DINAMIC", b2, 1, 16, dinamic),
    unknown("ALKATRAZ", b, 1, 17),
    entry("LA ABADIA DEL CRIMEN", e, 1, 13, abadia),
    unknown("MULTILOAD V1", b, 1, 16),
    unknown("OPERA V1+V2 2/2", l, 1, 13),
    unknown("OPERA V3 2/2", l, 1, 8),
    unknown("UNILODE", h, 1, 13),
    unknown("SPEEDLOCK V1+V2+V3, RICOCHET", h, 1, 15),
    unknown("BLEEPLOAD SINGLE+DOUBLE", e, 1, 9),
    unknown("BLEEPLOAD MUSICAL", l, 1, 9),
    unknown("BLEEPLOAD GAP", none, 1, 8),
    unknown("MIKRO-GEN", b2, 1, 15),
    unknown("HI-TEC", b2, 1, 15),
    unknown("ZYDROLOAD", b, 1, 16),
    unknown("MINILOAD-CPC", b, 1, 14),
    unknown("GREMLIN 1/2", c, 1, 8),
    unknown("GREMLIN 2/2", c, 1, 8),
    unknown("BINARY DESIGN, CODEMASTERS", b2, 1, 18),
    unknown("CODEMASTERS 1/3", b2, 1, 17),
    unknown("CODEMASTERS 2/3", d, 1, 13),
    unknown("CODEMASTERS 3/3", b, 1, 18),
    unknown("SPEEDLOCK LEVELS", h, 1, 13),
    unknown("RAINBOW ARTS", b2, 1, 17),
    unknown("GREMLIN OLD", b2, 1, 17),
    unknown("ICON DESIGN", b2, 1, 21),
    unknown("MULTILOAD V2", b, 1, 16),
    unknown("SUPERTRUX 1/2", b, 1, 17),
    unknown("SUPERTRUX 2/2", b, 1, 15),
    unknown("SPLIT PERSONALITIES", d, 1, 13),
    unknown("BIRDIE", b, 1, 17),
    unknown("KORONIS RIFT LEVELS", c, 2, 17),
    unknown("BOMBFUSION", b2, 1, 17),
    unknown("SONIC BOOM, P-47", b2, 1, 15),
    unknown("LOTUS ESPRIT TURBO CHALLENGE", b2, 1, 19),
};

namespace {

bool matches(const LoaderSignature& signature, const MemoryPeek& peek, std::uint16_t pc) {
  if (signature.pattern_length == 0) return false;
  std::uint16_t scan = pc;
  std::size_t i = 0;
  const std::size_t n = signature.pattern_length;
  while (i < n) {
    const std::uint16_t first = signature.pattern[i];
    if (first == 0xFF80) {
      if (i + 1 >= n) return true;
      // Checks an absolute jump operand, which changes with the loader's address, by its distance
      // from scan. In the abadia pattern with pc at 0x8004, scan is 0x8008 here and 0xFFF6 stands
      // for -10, so the operand must be 0x8008 - 10 + 2 = 0x8000, the loop's first byte.
      const std::uint16_t target = static_cast<std::uint16_t>(scan + signature.pattern[i + 1] + 2);
      const std::uint16_t word =
          static_cast<std::uint16_t>(peek(scan) | peek(static_cast<std::uint16_t>(scan + 1)) << 8);
      if (word != target) return false;
      scan = static_cast<std::uint16_t>(scan + 2);
      i += 2;
      continue;
    }
    if (i + 1 >= n) return true;
    const std::uint16_t count = signature.pattern[i + 1];
    if (count == 0) return true;
    // Offsets count from the end of the previous group, and negative ones work by 16-bit
    // wraparound: 0xFFFB moves back 5.
    scan = static_cast<std::uint16_t>(scan + first);
    i += 2;
    for (std::uint16_t k = 0; k < count; ++k, ++i) {
      if (i >= n) return true;
      if (peek(scan) != (signature.pattern[i] & 0xFF)) return false;
      scan = static_cast<std::uint16_t>(scan + 1);
    }
  }
  return true;
}

}  // namespace

// The pointer leads into the static table, so the caller neither owns nor frees it.
const LoaderSignature* find_loader_signature(const MemoryPeek& peek, std::uint16_t pc) {
  for (const LoaderSignature& signature : loader_signatures) {
    if (matches(signature, peek, pc)) return &signature;
  }
  return nullptr;
}

}  // namespace plena::cores::cpc
