/*
 * Checks how an MSX cartridge image is identified and prepared. Helpers build images with a
 * header, with bank-switching writes or with a forged CRC-32, and the tests compare the whole
 * identity with the expected one. An image whose CRC is in the table is settled by its row, and by
 * its code where the row gives no page; other images are judged by their bytes alone. The last
 * tests take an identity as input and check padding, save memory and refusals.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "media/msx_rom.hpp"
#include "media/msx_rom_database.hpp"
#include "support/forged_crc.hpp"
#include "util/crc32.hpp"

namespace plena::media {

// GoogleTest finds this by argument-dependent lookup, so it must stay in the type's own namespace,
// outside the unnamed one below. The mapper is widened to int because a uint8_t would print as a
// character.
void PrintTo(const MsxRomIdentity& id, std::ostream* out) {
  *out << "{mapper " << int{id.mapper} << ", start 0x" << std::hex << id.start << std::dec
       << (id.mirrored ? ", mirrored" : "") << (id.by_crc ? ", by CRC" : "") << "}";
}

namespace {

using Bytes = std::vector<std::uint8_t>;
using plena::test::with_crc;

// Stores the low byte first, as the Z80 reads it: 0x8010 becomes 0x10, 0x80. Nothing checks that
// at + 1 is inside the image.
void put_word(Bytes& rom, std::size_t at, std::uint16_t word) {
  rom[at] = static_cast<std::uint8_t>(word);
  rom[at + 1] = static_cast<std::uint8_t>(word >> 8);
}

// A cartridge header: "AB", INIT, STATEMENT, DEVICE, TEXT.
Bytes with_header(std::size_t size, std::uint16_t init, std::uint16_t text, std::size_t at = 0) {
  // TEXT ends at at + 9, so size must be at least at + 10. STATEMENT and DEVICE stay zero.
  Bytes rom(size, 0);
  rom[at] = 'A';
  rom[at + 1] = 'B';
  put_word(rom, at + 2, init);
  put_word(rom, at + 8, text);
  return rom;
}

// An image that writes to the given bank addresses with LD (nnnn),A, count times each.
Bytes writing(std::size_t size, const std::vector<std::pair<std::uint16_t, int>>& writes) {
  Bytes rom(size, 0);
  rom[0] = 'A';
  rom[1] = 'B';
  // The writes start past the 16-byte header and take three bytes each, so size must be at least
  // 16 + 3 × the sum of the counts.
  std::size_t p = 16;
  for (const auto& [address, count] : writes) {
    for (int i = 0; i < count; ++i, p += 3) {
      rom[p] = 0x32;
      put_word(rom, p + 1, address);
    }
  }
  return rom;
}

TEST(IdentifyMsxRom, PlainImagesAreStartedByTheirCode) {
  struct Case {
    const char* name;
    Bytes rom;
    MsxRomIdentity expected;
  };
  // INIT 0x8123 is offset 0x0123 of a 16 KB image placed at 0x8000. With a RET (0xC9) there INIT
  // does nothing, so the image counts as a BASIC ROM and is not mirrored; the voted case has the
  // same words without the RET.
  Bytes basic_ret = with_header(16384, 0x8123, 0x8010);
  basic_ret[0x0123] = 0xC9;
  // The header is in the second 16 KB. Its INIT 0x8010 puts that half at 0x8000, so the image as a
  // whole starts at 0x4000.
  Bytes page1_in_page2 = Bytes(32768, 0);
  page1_in_page2[0x4000] = 'A';
  page1_in_page2[0x4001] = 'B';
  put_word(page1_in_page2, 0x4002, 0x8010);
  const std::vector<Case> cases = {
      {"BASIC ROM, INIT 0", with_header(16384, 0, 0x8010), {0, 0x8000, false, false}},
      {"BASIC ROM, INIT at a RET", basic_ret, {0, 0x8000, false, false}},
      {"INIT not at a RET is voted", with_header(16384, 0x8123, 0x8010), {0, 0x8000, true, false}},
      {"32 KB, header words in page 1", with_header(32768, 0x4010, 0), {0, 0x4000, true, false}},
      {"32 KB, zero words, no second header", with_header(32768, 0, 0), {0, 0x0000, true, false}},
      {"second header votes one page lower", page1_in_page2, {0, 0x4000, true, false}},
      {"page 0 words", with_header(8192, 0x0100, 0), {0, 0x0000, true, false}},
      {"empty", Bytes{}, {0, 0x0000, true, false}},
      {"\"AB\" alone", Bytes{'A', 'B'}, {0, 0x0000, true, false}},
      {"under 16 bytes gets no votes", with_header(12, 0x4010, 0), {0, 0x0000, true, false}},
      {"64 KB without \"AB\" is plain", Bytes(65536, 0), {0, 0x0000, true, false}},
  };
  for (const auto& c : cases) {
    // A CRC found in the table would bypass the rules under test.
    ASSERT_EQ(find_msx_rom(crc32_of(c.rom)), nullptr) << c.name;
    EXPECT_EQ(identify_msx_rom(c.rom), c.expected) << c.name;
  }
}

TEST(IdentifyMsxRom, MappersAreCountedFromBankWrites) {
  struct Case {
    const char* name;
    Bytes rom;
    std::uint8_t mapper;
  };
  // Expected mappers are 1 for ASCII8, 2 for ASCII16, 3 for Konami and 4 for Konami SCC. Ties have
  // a fixed winner: two writes to 0x9000 against two to 0x8000 give 4, and one to 0x77FF against
  // one to 0x4000 gives 2. No writes at all give 3.
  const std::vector<Case> cases = {
      {"no bank writes", Bytes(131072, 0), 3},
      {"Konami", writing(131072, {{0x6000, 2}, {0x8000, 3}, {0xA000, 3}}), 3},
      {"S equal to K chooses Konami SCC", writing(131072, {{0x9000, 2}, {0x8000, 2}}), 4},
      {"ASCII8", writing(131072, {{0x6800, 3}, {0x7800, 3}}), 1},
      {"A16 equal to the best chooses ASCII16", writing(131072, {{0x77FF, 1}, {0x4000, 1}}), 2},
      {"64 KB with \"AB\" is mapped", writing(65536, {{0x5000, 1}}), 4},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(identify_msx_rom(c.rom), (MsxRomIdentity{c.mapper, 0x4000, true, false})) << c.name;
  }
}

// Throws when the table has no such row, which fails the test instead of forging a meaningless
// CRC.
const MsxRomRow& first_row(std::uint8_t mapper, std::uint8_t page) {
  for (const MsxRomRow& row : msx_rom_database()) {
    if (row.mapper == mapper && row.page == page) return row;
  }
  throw std::runtime_error("no such row");
}

TEST(IdentifyMsxRom, KnownImagesComeFromTheTable) {
  struct Case {
    const char* name;
    Bytes rom;
    MsxRomIdentity expected;
  };
  // The zero-filled images say nothing through their code, so mapper and start must come from the
  // row: page 1 gives 0x4000.
  const std::vector<Case> cases = {
      {"mapped row", with_crc(Bytes(131068, 0), first_row(2, 0).crc32), {2, 0x0000, true, true}},
      {"placed plain row", with_crc(Bytes(32764, 0), first_row(0, 1).crc32), {0, 0x4000, true, true}},
      // Rows the list does not place keep their kind and are placed by their code.
      {"unplaced row, header in page 1", with_crc(with_header(32764, 0x4010, 0), 0x00114640), {0, 0x4000, true, true}},
      {"unplaced row, BASIC ROM", with_crc(with_header(16380, 0, 0x8010), 0x004976D3), {0, 0x8000, false, true}},
  };
  for (const auto& c : cases) {
    ASSERT_NE(find_msx_rom(crc32_of(c.rom)), nullptr) << c.name;
    EXPECT_EQ(identify_msx_rom(c.rom), c.expected) << c.name;
  }
}

TEST(MsxRomDatabase, RowsAreSortedAndInRange) {
  const auto rows = msx_rom_database();
  // A nearly empty table would pass the loop below unnoticed.
  ASSERT_GT(rows.size(), 1000u);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (i > 0) {
      EXPECT_LT(rows[i - 1].crc32, rows[i].crc32) << i;
    }
    EXPECT_LE(rows[i].mapper, 22) << i;
    EXPECT_LE(rows[i].page, 3) << i;
    EXPECT_EQ(rows[i].zero, 0) << i;
    if (rows[i].mapper != 0) {
      EXPECT_EQ(rows[i].page, 0) << i;
    }
    // Compares addresses: the lookup must return the table's own row, not a copy.
    EXPECT_EQ(find_msx_rom(rows[i].crc32), &rows[i]);
  }
  for (const std::uint32_t crc : {0x00114640u, 0x004976D3u}) {
    const MsxRomRow* row = find_msx_rom(crc);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->mapper, 0);
    EXPECT_EQ(row->page, msx_page_from_image);
  }
  EXPECT_EQ(find_msx_rom(0x004AFA32), nullptr);
  EXPECT_EQ(find_msx_rom(0xFFB9F1DF), nullptr);
  EXPECT_EQ(find_msx_rom(0), nullptr);
  EXPECT_EQ(find_msx_rom(0xFFFFFFFF), nullptr);
}

TEST(CheckMsxRom, PaddingPlacementAndSaveMemory) {
  // 40000 bytes are padded to 40960, which is 5 × 8192. From 0x4000 that ends at 0xE000, inside
  // the 64 KB.
  auto cart = check_msx_rom(Bytes(40000, 1), {0, 0x4000, true, false});
  ASSERT_TRUE(cart) << cart.error();
  ASSERT_EQ(cart->rom.size(), 40960u);
  EXPECT_EQ(cart->rom[39999], 1);
  EXPECT_EQ(cart->rom[40000], 0xFF);
  EXPECT_TRUE(cart->save_ram.empty());
  EXPECT_EQ(cart->sram_mask, 0u);

  // The mask is not always size - 1: 2048 bytes give 0x07FF, but 32768 give 0x1FFF, and mapper 13
  // has 8192 bytes with 0x0FFF.
  struct Save {
    std::uint8_t mapper;
    std::size_t size;
    std::uint32_t mask;
  };
  for (const Save s : {Save{1, 0, 0}, Save{5, 2048, 0x07FF}, Save{6, 8192, 0x1FFF}, Save{7, 32768, 0x1FFF},
                       Save{8, 8192, 0x1FFF}, Save{9, 32768, 0x1FFF}, Save{10, 8192, 0x1FFF}, Save{11, 2048, 0x07FF},
                       Save{12, 8192, 0x1FFF}, Save{13, 8192, 0x0FFF}, Save{22, 0, 0}}) {
    cart = check_msx_rom(Bytes(131072, 0), {s.mapper, 0x4000, true, false});
    ASSERT_TRUE(cart) << cart.error();
    EXPECT_EQ(cart->save_ram, Bytes(s.size, 0xFF)) << int{s.mapper};
    EXPECT_EQ(cart->sram_mask, s.mask) << int{s.mapper};
    EXPECT_EQ(cart->identity.mapper, s.mapper);
  }
}

TEST(CheckMsxRom, Refusals) {
  struct Case {
    const char* name;
    std::size_t size;
    MsxRomIdentity identity;
    std::string error;
  };
  const std::string too_big = "una ROM sin mapper tiene que entrar en los 64 KB";
  // A plain image must start on a page and end by 0x10000; 40000 bytes from 0x8000 would reach
  // 0x11C40.
  const std::vector<Case> cases = {
      {"empty", 0, {3, 0x4000, true, false}, "el cartucho esta vacio"},
      {"2 MiB + 1", 2 * 1024 * 1024 + 1, {3, 0x4000, true, false}, "el cartucho pasa de 2048 KB"},
      {"40000 at 0x8000", 40000, {0, 0x8000, true, false}, too_big},
      {"plain 72 KB", 72 * 1024, {0, 0x0000, true, false}, too_big},
      {"start off a page", 8192, {0, 0x4001, true, false}, too_big},
  };
  for (const auto& c : cases) {
    const auto cart = check_msx_rom(Bytes(c.size, 0), c.identity);
    ASSERT_FALSE(cart) << c.name;
    EXPECT_EQ(cart.error(), c.error) << c.name;
  }
  // Exactly 2 MiB and a full 64 KB plain image are taken.
  EXPECT_TRUE(check_msx_rom(Bytes(2 * 1024 * 1024, 0), {3, 0x4000, true, false}));
  EXPECT_TRUE(check_msx_rom(Bytes(65536, 0), {0, 0x0000, true, false}));
}

}  // namespace
}  // namespace plena::media
