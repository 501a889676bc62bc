/*
 * Runs whole frames on the emulated CPU and looks for known characters in the finished picture.
 * One test uses a small display ROM with two characters planted in the display file; the other
 * boots the real ROM with 1 KB and 16 KB and also reads the display file back from memory. Both
 * check that the last frame ended at the vertical sync, not at the line limit.
 */
#include <fstream>
#include <iterator>

#include <gtest/gtest.h>

#include "support/testdata.hpp"
#include "support/zx81_display_rom.hpp"
#include "zx81_test_machine.hpp"

namespace plena::cores::zx81_ace::test {
namespace {

// A file that can't be opened gives an empty vector, which the caller's size check catches.
std::vector<std::uint8_t> read_bytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(Zx81PictureTest, DisplayFileRunByTheCpuShowsItsCharacters) {
  auto m = zx81_with_rom(assembled(plena::test::zx81_display_rom_source()));
  std::vector<std::uint8_t> codes(24 * 32, 0);
  codes[5 * 32 + 7] = 0x26;
  codes[20 * 32 + 31] = 0x80 | 0x11;
  plena::test::write_zx81_display_file(m->ram, codes);
  std::uint64_t last_start = 0;
  for (int i = 0; i < 5; ++i) {
    // After the loop this holds the start of the last frame run, so the difference from
    // frame_start is that frame's length.
    last_start = m->frame_start;
    m->run_frame();
  }
  // Frames end at the vertical sync, before 320 lines of 207 T-states.
  EXPECT_LT(m->frame_start - last_start, 320U * 207U);
  EXPECT_GT(m->frame_start - last_start, 52'000U);

  std::uint8_t plain[8];
  std::uint8_t inverse[8];
  for (unsigned r = 0; r < 8; ++r) {
    plain[r] = plena::test::zx81_char_row(0x26, r);
    // The search takes set bits as black, so an inverse character is looked up by its complemented
    // rows.
    inverse[r] = static_cast<std::uint8_t>(~plena::test::zx81_char_row(0x11, r));
  }
  const long at = find_glyph(m->picture(), m->width, plain);
  ASSERT_GE(at, 0);
  // The character lies in row 5, column 7 of a display area at picture column 48.
  EXPECT_EQ(at % m->width, 48U + 7 * 8);
  const long inverse_at = find_glyph(m->picture(), m->width, inverse);
  ASSERT_GE(inverse_at, 0);
  EXPECT_EQ(inverse_at % m->width, 48U + 31 * 8);
  EXPECT_EQ(inverse_at / m->width - at / m->width, 15U * 8);
}

TEST(Zx81PictureTest, RealRomBootsToTheCursorOnBothMemorySizes) {
  PLENA_REQUIRE_TESTDATA(rom_path, "roms/zx81b.rom");
  const auto rom = read_bytes(rom_path);
  ASSERT_EQ(rom.size(), 0x2000U);
  for (const std::uint64_t ram : {0x0400ULL, 0x4000ULL}) {
    SCOPED_TRACE(ram);
    auto m = zx81_with_rom(rom, ram);
    std::uint64_t last_start = 0;
    for (int i = 0; i < 200; ++i) {
      last_start = m->frame_start;
      m->run_frame();
    }
    // At the prompt every frame ends at the vertical sync.
    EXPECT_LT(m->frame_start - last_start, 320U * 207U);

    // The display file holds nothing but its line ends and one inverse K that starts one
    // of the bottom lines.
    const std::uint16_t d_file = static_cast<std::uint16_t>(m->read_memory(0x400C) | m->read_memory(0x400D) << 8);
    std::vector<std::uint8_t> file;
    unsigned lines = 0;
    // One NEWLINE opens the file and one ends each of the 24 rows, hence 25. Counting them works
    // whether rows are stored short or with all 32 columns.
    for (std::uint16_t a = d_file; lines < 25; ++a) {
      file.push_back(m->read_memory(a));
      if (file.back() == 0x76) ++lines;
    }
    int k_line = -1;
    for (std::size_t i = 0, line = 0; i < file.size(); ++i) {
      if (file[i] == 0x76) {
        ++line;
        continue;
      }
      if (file[i] == 0xB0 && file[i - 1] == 0x76) {
        EXPECT_EQ(k_line, -1);
        k_line = static_cast<int>(line);
      } else {
        EXPECT_EQ(file[i], 0x00) << "at " << i;
      }
    }
    // The opening NEWLINE makes the top row 1 and the bottom row 24, so the K must be in the last
    // three rows.
    EXPECT_GE(k_line, 22);

    std::uint8_t glyph[8];
    // 0xB0 is code 0x30 with the inverse bit, and its pattern lies at 0x1E00 + 0x30 * 8 = 0x1F80.
    for (unsigned r = 0; r < 8; ++r) glyph[r] = static_cast<std::uint8_t>(~rom[0x1F80 + r]);
    EXPECT_GE(find_glyph(m->picture(), m->width, glyph), 0);
  }
}

}  // namespace
}  // namespace plena::cores::zx81_ace::test
