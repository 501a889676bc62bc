// The reference Z80 test vectors: registers, MEMPTR, T-states, memory and the cycle events.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "cpu/recording_bus.hpp"
#include "cpu/z80.hpp"
#include "support/testdata.hpp"

namespace plena::test {
namespace {

// A run of consecutive bytes in memory, beginning at start.
struct MemoryBlock {
  std::uint16_t start = 0;
  std::vector<std::uint8_t> bytes;
};

// Used for the starting state, the expected state and the state read back from the CPU. The order
// of words is fixed by the file format, and the test copies registers by index, so a change here
// must be made there too.
struct VectorState {
  std::uint16_t words[13] = {};  // AF BC DE HL AF' BC' DE' HL' IX IY SP PC MEMPTR
  unsigned i = 0, r = 0, iff1 = 0, iff2 = 0, im = 0, halted = 0;
  std::uint64_t tstates = 0;
  std::vector<MemoryBlock> memory;
};

// The two files are joined by name: input comes from one, expected and events from the other.
struct VectorCase {
  std::string name;
  VectorState input;
  VectorState expected;
  std::vector<std::string> events;
};

bool read_state_lines(std::istream& in, VectorState& s) {
  for (auto& w : s.words) {
    // Read as text first because the files write hexadecimal without a prefix, so "0010" has to
    // become 16 and not 10.
    std::string hex;
    if (!(in >> hex)) return false;
    w = static_cast<std::uint16_t>(std::stoul(hex, nullptr, 16));
  }
  std::string i, r;
  in >> i >> r >> s.iff1 >> s.iff2 >> s.im >> s.halted >> s.tstates;
  s.i = std::stoul(i, nullptr, 16);
  s.r = std::stoul(r, nullptr, 16);
  return static_cast<bool>(in);
}

// Memory lines "<addr> <byte>... -1" until a lone "-1" (input) or a blank line (expected).
void read_memory_lines(std::istream& in, VectorState& s, bool until_minus_one) {
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line.find_first_not_of(" \t\r") == std::string::npos) {
      // A blank line ends the expected block but has no meaning in the input file, where only a
      // lone -1 ends the memory list.
      if (until_minus_one) continue;
      return;
    }
    std::istringstream ls(line);
    std::string first;
    ls >> first;
    if (first == "-1") return;
    MemoryBlock block;
    block.start = static_cast<std::uint16_t>(std::stoul(first, nullptr, 16));
    std::string b;
    while (ls >> b && b != "-1") block.bytes.push_back(static_cast<std::uint8_t>(std::stoul(b, nullptr, 16)));
    s.memory.push_back(block);
  }
}

// Reads the input file completely, then attaches the expected results by case name, so the two
// files need not list their cases in the same order.
std::vector<VectorCase> load_cases(const std::filesystem::path& in_path, const std::filesystem::path& expected_path) {
  std::vector<VectorCase> cases;
  std::ifstream in(in_path);
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty()) continue;
    VectorCase c;
    c.name = line;
    read_state_lines(in, c.input);
    std::getline(in, line);  // rest of the state line
    read_memory_lines(in, c.input, true);
    cases.push_back(std::move(c));
  }
  std::ifstream ex(expected_path);
  // The pointers lead into cases, so the vector must not grow or be reordered from here until the
  // function has finished filling it.
  std::map<std::string, VectorCase*> by_name;
  for (auto& c : cases) by_name[c.name] = &c;
  while (std::getline(ex, line)) {
    if (line.empty()) continue;
    // A name that is absent from the input file throws std::out_of_range instead of being passed
    // over.
    VectorCase* c = by_name.at(line);
    // Event lines start with a space and the state line does not. The position is saved before
    // each read, so the first line that is not an event can be read again as the state.
    std::streampos pos = ex.tellg();
    while (std::getline(ex, line) && !line.empty() && line[0] == ' ') {
      c->events.push_back(line);
      pos = ex.tellg();
    }
    ex.seekg(pos);
    read_state_lines(ex, c->expected);
    // Consumes the newline left after the state values. Without this, read_memory_lines would see
    // an empty line first, take it for the end of the case and load no expected memory.
    std::getline(ex, line);
    read_memory_lines(ex, c->expected, false);
  }
  return cases;
}

// Where the reference vectors follow older conventions than this CPU, the expectation is
// adjusted here, each with its reason; no case is dropped.
struct Adjustment {
  const char* name;
  const char* reason;
  // An empty value keeps what the vector says; a set one replaces that single word before the
  // comparison.
  std::optional<std::uint16_t> af;
  std::optional<std::uint16_t> pc;
  std::optional<std::uint16_t> wz;
  bool unlogged_displacement = false;
};

constexpr const char* kRepeatIo =
    "interrupted INIR/OTIR/INDR/OTDR: MEMPTR is the instruction address + 1, bits 5 and 3 come "
    "from PC bits 13 and 11, and P/V and H take the repeat adjustment; the vectors keep the "
    "non-repeating flags and MEMPTR = BC + 1";
constexpr const char* kRepeatFlags =
    "interrupted block repeat: bits 5 and 3 come from PC bits 13 and 11; the vectors keep the "
    "non-repeating rule";
constexpr const char* kJrNotTaken =
    "JR cc / DJNZ not taken still read their displacement (rd pc+1); the vectors log its "
    "contention check but not the read";

// Keyed by the vector's case name. The repeating I/O rows expect MEMPTR 0x0001 because their
// instruction sits at 0x0000, and for the same reason bits 5 and 3 are clear in the low byte of
// their AF.
const Adjustment kAdjustments[] = {
    {"76",
     "HALT leaves PC after the opcode (the address the waking interrupt pushes); the vectors "
     "keep PC on the HALT byte",
     std::nullopt, 0x0001, std::nullopt},
    {"edb2_1", kRepeatIo, 0x8a00, std::nullopt, 0x0001},
    {"edb3_1", kRepeatIo, 0x3403, std::nullopt, 0x0001},
    {"edba_1", kRepeatIo, 0x2500, std::nullopt, 0x0001},
    {"edbb_1", kRepeatIo, 0x0903, std::nullopt, 0x0001},
    {"edb9_2", kRepeatFlags, 0xffaf, std::nullopt, std::nullopt},
    {"10", kJrNotTaken, std::nullopt, std::nullopt, std::nullopt, true},
    {"20_2", kJrNotTaken, std::nullopt, std::nullopt, std::nullopt, true},
    {"28_1", kJrNotTaken, std::nullopt, std::nullopt, std::nullopt, true},
    {"30_2", kJrNotTaken, std::nullopt, std::nullopt, std::nullopt, true},
    {"38_1", kJrNotTaken, std::nullopt, std::nullopt, std::nullopt, true},
};

// Puts registers, flip-flops and time into one string, so a mismatch prints both complete states
// side by side. Memory is left out and compared separately.
std::string describe(const VectorState& s) {
  std::string out;
  for (auto w : s.words) out += fmt::format("{:04x} ", w);
  out += fmt::format("| {:02x} {:02x} {} {} {} {} {}", s.i, s.r, s.iff1, s.iff2, s.im, s.halted, s.tstates);
  return out;
}

TEST(Z80ReferenceVectors, AllCasesMatch) {
  PLENA_REQUIRE_TESTDATA(in_path, "z80/fuse/tests.in");
  PLENA_REQUIRE_TESTDATA(expected_path, "z80/fuse/tests.expected");
  std::vector<VectorCase> cases = load_cases(in_path, expected_path);
  // An input file that could not be opened yields no cases, and the loop below would then pass
  // without testing anything.
  ASSERT_GT(cases.size(), 1000u);
  std::map<std::string, const Adjustment*> adjustments;
  for (const auto& a : kAdjustments) adjustments[a.name] = &a;

  for (VectorCase& c : cases) {
    SCOPED_TRACE(c.name);
    RecordingBus bus;
    // The reference harness fills memory with DE AD BE EF before the case's own bytes.
    for (std::size_t a = 0; a < bus.memory.size(); a += 4) {
      bus.memory[a] = 0xDE;
      bus.memory[a + 1] = 0xAD;
      bus.memory[a + 2] = 0xBE;
      bus.memory[a + 3] = 0xEF;
    }
    for (const auto& block : c.input.memory) {
      // The mask wraps a block past the top of memory: two bytes starting at 0xFFFF land at 0xFFFF
      // and 0x0000.
      for (std::size_t k = 0; k < block.bytes.size(); ++k) bus.memory[(block.start + k) & 0xFFFF] = block.bytes[k];
    }
    // Starts from the memory the CPU begins with, so a write outside the expected blocks shows up
    // as a difference.
    auto expected_memory = bus.memory;
    for (const auto& block : c.expected.memory) {
      for (std::size_t k = 0; k < block.bytes.size(); ++k) expected_memory[(block.start + k) & 0xFFFF] = block.bytes[k];
    }

    chips::Z80<RecordingBus> cpu(bus);
    const auto& w = c.input.words;
    cpu.af = w[0], cpu.bc = w[1], cpu.de = w[2], cpu.hl = w[3];
    cpu.af2 = w[4], cpu.bc2 = w[5], cpu.de2 = w[6], cpu.hl2 = w[7];
    cpu.ix = w[8], cpu.iy = w[9], cpu.sp = w[10], cpu.pc = w[11], cpu.wz = w[12];
    cpu.i = static_cast<std::uint8_t>(c.input.i);
    cpu.r = static_cast<std::uint8_t>(c.input.r);
    cpu.iff1 = c.input.iff1 != 0;
    cpu.iff2 = c.input.iff2 != 0;
    cpu.im = static_cast<std::uint8_t>(c.input.im);
    cpu.halted = c.input.halted != 0;
    // The vectors run whole instructions: a pending prefix belongs to the instruction.
    while (cpu.tstates < c.input.tstates || cpu.prefix != 0) step(cpu);

    // The input time is a minimum, not an exact length. The loop ends at the first instruction
    // boundary at or after it, so the time reached is itself a result to compare.
    VectorState got;
    got.words[0] = cpu.af, got.words[1] = cpu.bc, got.words[2] = cpu.de, got.words[3] = cpu.hl;
    got.words[4] = cpu.af2, got.words[5] = cpu.bc2, got.words[6] = cpu.de2, got.words[7] = cpu.hl2;
    got.words[8] = cpu.ix, got.words[9] = cpu.iy, got.words[10] = cpu.sp, got.words[11] = cpu.pc;
    got.words[12] = cpu.wz;
    got.i = cpu.i, got.r = cpu.r, got.iff1 = cpu.iff1, got.iff2 = cpu.iff2, got.im = cpu.im;
    got.halted = cpu.halted;
    got.tstates = cpu.tstates;

    VectorState want = c.expected;
    std::vector<std::string> events = reference_events(bus.cycles);
    if (auto it = adjustments.find(c.name); it != adjustments.end()) {
      const Adjustment& adj = *it->second;
      SCOPED_TRACE(adj.reason);
      if (adj.af) want.words[0] = *adj.af;
      if (adj.pc) want.words[11] = *adj.pc;
      if (adj.wz) want.words[12] = *adj.wz;
      if (adj.unlogged_displacement) {
        // Exactly one read, the final untaken displacement, is missing from the vector's log.
        std::vector<std::string> kept;
        int dropped = 0;
        // Compares whole lines, time included, and drops nothing but reads. An extra contention
        // check or write stays in the list and fails the comparison below.
        for (const auto& e : events) {
          const bool missing =
              e.find(" MR ") != std::string::npos && std::find(c.events.begin(), c.events.end(), e) == c.events.end();
          if (missing)
            ++dropped;
          else
            kept.push_back(e);
        }
        EXPECT_EQ(dropped, 1);
        events = std::move(kept);
      }
    }
    EXPECT_EQ(describe(got), describe(want));
    EXPECT_EQ(events, c.events);
    // Compared as a plain bool so that a failure prints this short message and not the contents of
    // the arrays.
    EXPECT_TRUE(bus.memory == expected_memory) << "memory differs";
  }
}

}  // namespace
}  // namespace plena::test
