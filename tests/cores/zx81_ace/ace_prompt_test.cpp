/*
 * Checks how the Ace takes in a snapshot, how it recognises that the ROM is waiting for a key, and
 * how it repairs its frame position after a state is loaded. These tests place bytes and registers
 * by hand and judge the result without running the CPU. The last test instead boots a real ROM to
 * its prompt and follows the cursor from screen memory through the character RAM to the finished
 * picture.
 */
#include <fstream>
#include <iterator>

#include <gtest/gtest.h>

#include "ace_test_machine.hpp"
#include "support/testdata.hpp"

namespace plena::cores::zx81_ace::test {
namespace {

TEST(AceSnapshotTest, PackCheckAndMemoryImage) {
  media::AceSnapshot snapshot;
  snapshot.ram_top = 0xC000;
  snapshot.registers = chips::Z80Registers{};
  snapshot.registers->sp = 0x9000;
  snapshot.registers->pc = 0x1234;
  // A top of 0xC000 needs 32 KB of pack above 0x4000, while 0x4400 is the built-in 1 KB plus 16
  // KB. The totals in the messages add 3 KB to the pack, hence 35 KB.
  EXPECT_EQ(
      AceMachine::check_snapshot_pack(snapshot, 0x4400).error(),
      "el snapshot necesita una ampliacion de RAM de 32 KB (la maquina tiene 16 KB)"
      ": se elige en Máquina > Hardware... > Memoria RAM (35 KB), o con \"ram\": \"35k\" en las opciones de config/jupiter-ace/system.json");
  EXPECT_TRUE(AceMachine::check_snapshot_pack(snapshot, 0x8400));
  snapshot.registers.reset();  // without registers the declared top is not looked at
  EXPECT_TRUE(AceMachine::check_snapshot_pack(snapshot, 0x4400));
  // The image itself reaches 0x7FFF, so 16 KB are needed even without registers.
  EXPECT_EQ(
      AceMachine::check_snapshot_pack(snapshot, 0x0400).error(),
      "el snapshot necesita una ampliacion de RAM de 16 KB (la maquina tiene 0 KB)"
      ": se elige en Máquina > Hardware... > Memoria RAM (19 KB), o con \"ram\": \"19k\" en las opciones de config/jupiter-ace/system.json");

  auto m = ace_with_rom({}, 0x4000);
  snapshot.registers = chips::Z80Registers{};
  snapshot.registers->pc = 0x1234;
  snapshot.registers->sp = 0x7FF0;
  snapshot.ram_top = 0x8000;
  for (std::size_t i = 0; i < snapshot.image.size(); ++i) snapshot.image[i] = static_cast<std::uint8_t>(i >> 4);
  // This call also copies the image and the registers into the machine. The image begins at
  // 0x2000, so address 0x3C00 is offset 0x1C00.
  ASSERT_TRUE(m->check_snapshot_ram(snapshot));
  EXPECT_EQ(m->video[0], snapshot.image[0x400]);        // 0x2400
  EXPECT_EQ(m->charset[0x3FF], snapshot.image[0xFFF]);  // 0x2FFF
  EXPECT_EQ(m->ram[0], snapshot.image[0x1C00]);         // 0x3C00
  EXPECT_EQ(m->ram.back(), snapshot.image[0x5FFF]);     // 0x7FFF
  EXPECT_EQ(m->cpu.pc, 0x1234);
  EXPECT_EQ(m->cpu.sp, 0x7FF0);
}

TEST(AcePromptTest, InputLineHasTextTable) {
  struct Case {
    const char* what;
    std::uint16_t start;
    std::uint16_t end;
    std::vector<std::uint8_t> line;  // screen bytes from start + 1
    bool text;
  };
  // The cells between start and end are searched, three of them for 0x26E0 to 0x26E4. Inverse
  // codes such as 0x97 are not text. A span that leaves 0x2400 to 0x27FF is refused whole, even if
  // its 'a' is on the screen.
  const Case cases[] = {
      {"letters", 0x26E0, 0x26E4, {0x20, 'a', 0x20}, true},
      {"blanks and inverse", 0x26E0, 0x26E4, {0x20, 0x97, 0x20}, false},
      {"empty span", 0x26E0, 0x26E1, {}, false},
      {"end before start", 0x26E4, 0x26E0, {'a'}, false},
      {"start below the screen", 0x23F0, 0x23F4, {'a'}, false},
      {"end past the screen", 0x27F0, 0x2801, {'a'}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto m = ace_with_rom({});
    // ram[0] is address 0x3C00, so start and end are words at 0x3C1E and 0x3C22, low byte first.
    m->ram[0x1E] = static_cast<std::uint8_t>(c.start);
    m->ram[0x1F] = static_cast<std::uint8_t>(c.start >> 8);
    m->ram[0x22] = static_cast<std::uint8_t>(c.end);
    m->ram[0x23] = static_cast<std::uint8_t>(c.end >> 8);
    std::fill(m->video.begin(), m->video.end(), 0x20);
    for (std::size_t i = 0; i < c.line.size(); ++i) m->video[(c.start + 1 + i) & 0x3FF] = c.line[i];
    EXPECT_EQ(m->input_line_has_text(), c.text);
  }
}

TEST(AcePromptTest, AtPromptNeedsTheRoutineAndItsAddress) {
  // The signature is a loop of two instructions, BIT 5,(HL) at 0x059B and JR Z back to it at
  // 0x059D; 0x059C falls inside the first. With a limit of 0 the CPU does not run and the present
  // state is judged.
  for (const auto& [pc, signature, expected] :
       {std::tuple{0x059B, true, true}, {0x059D, true, true}, {0x059C, true, false}, {0x059B, false, false}}) {
    auto m = ace_with_rom(signature ? assembled(ace_rom_source("")) : std::vector<std::uint8_t>{});
    m->cpu.pc = static_cast<std::uint16_t>(pc);
    EXPECT_EQ(m->run_until_prompt(0), expected) << pc;
    EXPECT_EQ(m->cpu.tstates, 0U);
  }
}

TEST(AceStateTest, AfterLoadRestartsAFrameOutOfReach) {
  struct Case {
    std::uint64_t t;
    std::uint64_t frame_start;
    std::uint32_t next_line;
    bool restarts;
  };
  // A frame restarts at t if it begins after t, if next_line is above 312, or if t is more than
  // 65,104 (313 lines of 208) past its start. The limits themselves are still accepted.
  for (const Case c :
       {Case{1000, 2000, 5, true}, Case{100'000, 60'000, 313, true}, Case{100'000, 60'000, 312, false},
        Case{100'000, 100'000 - 65'104, 0, false}, Case{100'000, 100'000 - 65'105, 0, true}, Case{10, 0, 0, false}}) {
    auto m = ace_with_rom({});
    m->cpu.tstates = c.t;
    m->frame_start = c.frame_start;
    m->next_line = c.next_line;
    m->after_load();
    EXPECT_EQ(m->frame_start, c.restarts ? c.t : c.frame_start) << c.t << " " << c.frame_start;
    EXPECT_EQ(m->next_line, c.restarts ? 0U : c.next_line);
  }
}

std::vector<std::uint8_t> read_bytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(AceRealRomTest, BootsToThePromptWithItsBanner) {
  PLENA_REQUIRE_TESTDATA(rom_a, "roms/rom-a.z1");
  PLENA_REQUIRE_TESTDATA(rom_b, "roms/rom-b.z2");
  std::vector<std::uint8_t> rom = read_bytes(rom_a);
  const auto second = read_bytes(rom_b);
  rom.insert(rom.end(), second.begin(), second.end());
  ASSERT_EQ(rom.size(), 0x2000U);
  for (const std::uint64_t pack : {0ULL, 0x8000ULL}) {
    SCOPED_TRACE(pack);
    auto m = ace_with_rom(rom, pack);
    ASSERT_TRUE(m->run_until_prompt(500));
    EXPECT_TRUE(m->at_prompt());
    // Lines show memory as it was when they began, so two more frames let the whole picture come
    // from the finished screen.
    m->run_frame();
    m->run_frame();
    // The ROM starts on an empty screen: the input line at the bottom holds only the
    // inverse cursor after its leading 0.
    std::string screen;
    for (std::size_t i = 0; i < 24 * 32; ++i) {
      const std::uint8_t c = m->video[i];
      // Codes outside printable ASCII become '.', so the last row's first two cells are checked by
      // value afterwards.
      screen += c >= 0x20 && c < 0x7F ? static_cast<char>(c) : '.';
    }
    EXPECT_EQ(screen, std::string(23 * 32, ' ') + ".." + std::string(30, ' '));
    EXPECT_EQ(m->video[23 * 32], 0x00);
    EXPECT_EQ(m->video[23 * 32 + 1], 0x97);
    // The cursor is drawn from the character set the ROM copied into the character RAM.
    std::uint8_t cursor[8];
    bool drawn = false;
    for (unsigned r = 0; r < 8; ++r) {
      cursor[r] = static_cast<std::uint8_t>(~m->charset[0x17 * 8 + r]);
      drawn = drawn || m->charset[0x17 * 8 + r] != 0;
    }
    // A character RAM full of zeros would turn the inverse cursor into a solid block, so at least
    // one set bit is required.
    EXPECT_TRUE(drawn);
    // White pixels are the glyph's set bits, so look for the inverse of the pattern.
    std::uint8_t black_bits[8];
    for (unsigned r = 0; r < 8; ++r) black_bits[r] = static_cast<std::uint8_t>(~cursor[r]);
    // Above the cursor lie 48 border lines and 23 rows of 8; to its left, 48 border pixels and one
    // cell.
    EXPECT_EQ(find_glyph(m->picture(), m->width, black_bits), static_cast<long>((48 + 23 * 8) * m->width + 48 + 8));
    EXPECT_FALSE(m->input_line_has_text());
  }
}

}  // namespace
}  // namespace plena::cores::zx81_ace::test
