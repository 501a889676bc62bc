/*
 * Checks the recognition of tape-loading code from the bytes around the program counter. Small Z80
 * fragments are placed in a 64 KiB memory, a window is cut out around the counter, and the
 * detectors get only that window and the address. Two answers are kept apart: whether the code is
 * a loader at all, and whether it is an edge loop of a known kind with a known mask. The last test
 * does the same with a real ROM.
 */
#include "devices/tape_loader_detection.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <vector>

#include "support/testdata.hpp"

namespace plena {
namespace {

using Bytes = std::vector<std::uint8_t>;

// 64 KiB of memory with code placed at an address (wrapping at the top).
struct Memory {
  Bytes bytes = Bytes(65536, 0);
  Memory& place(std::uint16_t address, const Bytes& code) {
    for (std::size_t i = 0; i < code.size(); ++i) bytes[static_cast<std::uint16_t>(address + i)] = code[i];
    return *this;
  }
  Bytes window(std::uint16_t pc, std::size_t size = loader_window_size) const {
    Bytes w(size);
    // The window starts 40 bytes before pc, so index 40 is the byte at pc. For pc = 3 it begins at
    // 0xFFDB, and the cast makes it wrap.
    for (std::size_t k = 0; k < size; ++k) w[k] = bytes[static_cast<std::uint16_t>(pc - 40 + k)];
    return w;
  }
};

// The ROM's sampling loop: INC B; RET Z; LD A,7Fh; IN A,(FE); RRA; RET NC; XOR C; AND 20h; JR Z.
const Bytes rom_loop{0x04, 0xC8, 0x3E, 0x7F, 0xDB, 0xFE, 0x1F, 0xD0, 0xA9, 0xE6, 0x20, 0x28, 0xF3};

// Appends the target low byte first, as Z80 jumps and calls store it.
Bytes with_jump(Bytes code, std::uint16_t target) {
  code.push_back(static_cast<std::uint8_t>(target));
  code.push_back(static_cast<std::uint8_t>(target >> 8));
  return code;
}

struct Case {
  const char* what;
  Bytes window;
  std::uint16_t pc;
  // Kind 0 means no edge loop; such code can still be a loader, as the sign-bit and EXX cases
  // show.
  std::uint8_t kind, mask;
  bool loader;
};

std::vector<Case> cases() {
  // Stands for the address just after the two-byte IN A,(FE). The ROM loop has six bytes up to
  // there, so placing it at pc - 6 puts its RRA at pc.
  const std::uint16_t pc = 0x8000;
  Bytes foreign = rom_loop;
  // Replaces the RET NC, which is enough to break the match.
  foreign[7] = 0x3C;
  Bytes exx_code{0xD9, 0x11, 0x34, 0x12, 0x21, 0x00, 0x40, 0x06, 0x05, 0xCD};
  // The CALL in this head must lead to pc - 24 for the code to count as the EXX loader.
  exx_code = with_jump(exx_code, pc - 24);
  exx_code.insert(exx_code.end(), {0xD0, 0xD9});
  Memory exx;
  exx.place(pc - 40, exx_code)
      .place(pc - 8, {0xD9, 0xA7})
      .place(pc - 6, {0x04, 0xC8, 0x3E, 0x7F, 0xDB, 0xFE, 0x1F, 0xA9, 0xE6, 0x20, 0x28, 0xF4});
  Memory exx_other_call = exx;
  // Overwrites the CALL's address, which lies at pc - 30 and pc - 29. The sampling loop alone then
  // matches as an ordinary loop of kind 1.
  exx_other_call.place(pc - 30, {0x00, 0x00});
  // The jump must return to the INC L at pc - 3. Its address ends at pc + 3, index 43 of the
  // window, so 44 bytes suffice and 43 cut off the high byte.
  const Bytes counting = with_jump({0x2E, 0x00, 0x2C, 0xDB, 0xFE, 0xA4, 0xCA}, pc - 3);
  return {
      {"ROM loop", Memory{}.place(pc - 6, rom_loop).window(pc), pc, 1, 0x20, true},
      {"ROM loop wrapping below 0", Memory{}.place(static_cast<std::uint16_t>(3 - 6), rom_loop).window(3), 3, 1, 0x20,
       true},
      {"a foreign byte after the RRA", Memory{}.place(pc - 6, foreign).window(pc), pc, 0, 0, false},
      {"the loop two bytes earlier", Memory{}.place(pc - 8, rom_loop).window(pc), pc, 1, 0x20, true},
      {"DEC B loop with JP Z",
       Memory{}.place(pc - 6, with_jump({0, 0, 0x05, 0xC8, 0xDB, 0xFE, 0xA9, 0xE6, 0x40, 0xCA}, pc - 4)).window(pc), pc,
       2, 0x40, true},
      {"DEC B loop jumping elsewhere",
       Memory{}.place(pc - 6, with_jump({0, 0, 0x05, 0xC8, 0xDB, 0xFE, 0xA9, 0xE6, 0x40, 0xCA}, pc - 5)).window(pc), pc,
       0, 0, false},
      {"EAR loop with RET C",
       Memory{}
           .place(pc - 6, {0x04, 0xC8, 0x3E, 0xFF, 0xDB, 0xFE, 0xA9, 0xE6, 0x40, 0xD8, 0x00, 0x28, 0xF3})
           .window(pc),
       pc, 1, 0x40, true},
      {"INC BC with JP",
       Memory{}.place(pc - 6, {0x03, 0xC3, 1, 2, 0xDB, 0xFE, 0x1F, 0xC8, 0xA9, 0xE6, 0x20, 0x28, 0xF1}).window(pc), pc,
       1, 0x20, true},
      {"counting loop", Memory{}.place(pc - 5, counting).window(pc), pc, 4, 0, true},
      {"counting loop, window of 44", Memory{}.place(pc - 5, counting).window(pc, 44), pc, 4, 0, true},
      {"counting loop, window of 43", Memory{}.place(pc - 5, counting).window(pc, 43), pc, 0, 0, false},
      {"border loop",
       Memory{}.place(pc - 7, with_jump({0x3E, 0x08, 0xD3, 0xFE, 0x2C, 0xDB, 0xFE, 0xA4, 0xC2}, pc - 3)).window(pc), pc,
       5, 0, true},
      {"EX AF loop",
       Memory{}
           .place(pc - 6, {0x47, 0x08, 0x3E, 0x7F, 0xDB, 0xFE, 0xA9, 0xE6, 0x40, 0x20, 0x04, 0x05, 0x20, 0xF4})
           .window(pc),
       pc, 3, 0, true},
      {"sign-bit loop: a loader, not an edge loop",
       Memory{}.place(pc - 4, with_jump({0x04, 0xC8, 0xDB, 0xFE, 0x87, 0xFA}, pc - 4)).window(pc), pc, 0, 0, true},
      {"EXX loader: a loader, not accelerated", exx.window(pc), pc, 0, 0, true},
      {"EXX head calling elsewhere", exx_other_call.window(pc), pc, 1, 0x20, true},
      {"nothing", Memory{}.window(pc), pc, 0, 0, false},
      {"empty window", {}, pc, 0, 0, false},
  };
}

TEST(TapeLoaderDetection, Loops) {
  for (const Case& c : cases()) {
    const LoaderLoop found = is_edge_loop(c.window, c.pc);
    EXPECT_EQ(loop_kind(found), c.kind) << c.what;
    // The tape input is bit 6 of the port; an RRA moves it to bit 5, hence 0x20 in loops with that
    // instruction and 0x40 in those without.
    EXPECT_EQ(loop_mask(found), c.mask) << c.what;
    EXPECT_EQ(is_loader_loop(c.window, c.pc), c.loader) << c.what;
  }
}

TEST(TapeLoaderDetection, EarTest) {
  const auto ear = [](std::size_t at, Bytes code, std::uint8_t first = 0) {
    Bytes w(loader_window_size, 0);
    // The byte at pc, set before the code is copied in, so code placed at 40 overwrites it.
    w[40] = first;
    std::copy(code.begin(), code.end(), w.begin() + static_cast<std::ptrdiff_t>(at));
    return is_ear_test(w);
  };
  EXPECT_TRUE(ear(40, {0xE6, 0x40}));
  EXPECT_TRUE(ear(44, {0xE6, 0x40}));
  // AND 40h is looked for at 40 to 44. An RRA at pc moves the last place to 45 and changes the
  // mask sought to 20h.
  EXPECT_FALSE(ear(45, {0xE6, 0x40}));
  EXPECT_TRUE(ear(45, {0xE6, 0x20}, 0x1F));
  EXPECT_FALSE(ear(46, {0xE6, 0x20}, 0x1F));
  EXPECT_FALSE(ear(43, {0xE6, 0x20}));
  EXPECT_FALSE(is_ear_test(Bytes{}));
  Bytes cut(45, 0);
  cut[44] = 0xE6;  // the 0x40 would lie past the span
  EXPECT_FALSE(is_ear_test(cut));
}

TEST(TapeLoaderDetection, SpectrumRomEdgeLoop) {
  PLENA_REQUIRE_TESTDATA(rom_path, "roms/spectrum.rom");
  std::ifstream in(rom_path, std::ios::binary);
  const Bytes rom{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  ASSERT_EQ(rom.size(), 16384u);
  Memory memory;
  memory.place(0, rom);
  // The address after the IN in the ROM's own loop, so the real bytes line up as rom_loop does at
  // pc - 6.
  const Bytes window = memory.window(0x05F3);
  const LoaderLoop found = is_edge_loop(window, 0x05F3);
  EXPECT_EQ(loop_kind(found), 1);
  EXPECT_EQ(loop_mask(found), 0x20);
  EXPECT_TRUE(is_loader_loop(window, 0x05F3));
  EXPECT_TRUE(is_ear_test(window));
}

}  // namespace
}  // namespace plena
