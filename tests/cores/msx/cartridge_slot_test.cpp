/*
 * Checks how each kind of cartridge maps its image and save RAM into the address space. The 64 KB
 * are seen as eight pages of 8 KB, and slot.bank holds the image bank shown in each page. Test
 * images are filled with their own bank numbers, so a read tells which bank is mapped. A table
 * covers the register writes of every kind; the tests after it look at save RAM, the sound window,
 * mirrors, restored state and an emptied slot.
 */
#include "cores/msx/cartridge_slot.hpp"

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include <gtest/gtest.h>

namespace plena::cores::msx {
namespace {

// Marks a page that shows no image bank; a page without save RAM either reads 0xFF.
constexpr std::uint16_t N = CartridgeSlot::no_bank;
using Banks = std::array<std::uint16_t, 8>;

// An image whose every byte is the number of its 8 KB bank.
std::vector<std::uint8_t> banked_image(std::size_t kilobytes) {
  std::vector<std::uint8_t> image(kilobytes * 1024);
  // 8 KB are 2^13 bytes, so the shift gives the bank: offset 0x6000 holds 3.
  for (std::size_t i = 0; i < image.size(); ++i) image[i] = static_cast<std::uint8_t>(i >> 13);
  return image;
}

// The image goes through the same check that prepares it for installing. If the check fails, the
// test is marked as failed and the slot comes back empty.
CartridgeSlot make_slot(std::uint8_t kind, std::size_t kilobytes, std::uint16_t start = 0x4000, bool mirrored = true) {
  CartridgeSlot slot;
  auto checked = media::check_msx_rom(banked_image(kilobytes), media::MsxRomIdentity{kind, start, mirrored, false});
  EXPECT_TRUE(checked.has_value());
  if (checked) slot.install(std::move(*checked));
  return slot;
}

struct Write {
  std::uint16_t address;
  std::uint8_t value;
};

// Entry i of a bank list is the page at i * 0x2000, so entries 2 to 5 cover 0x4000 to 0xBFFF. The
// writes are applied in order, and the port value, where there is one, after them.
struct MapperRow {
  std::uint8_t kind;
  std::size_t kilobytes;
  Banks initial;
  std::vector<Write> writes;
  Banks after;
  std::optional<std::uint8_t> port_77 = std::nullopt;
};

// One row per kind: its initial banks, then the banks after a few register writes.
const std::vector<MapperRow> mapper_rows = {
    {0, 32, {2, 3, 0, 1, 2, 3, 0, 1}, {{0x6000, 9}}, {2, 3, 0, 1, 2, 3, 0, 1}},
    {1, 128, {N, N, 0, 0, 0, 0, N, N}, {{0x7000, 0x25}, {0x6800, 3}}, {N, N, 0, 3, 5, 0, N, N}},
    {2, 128, {N, N, 0, 1, 0, 1, N, N}, {{0x7000, 3}, {0x6800, 2}}, {N, N, 0, 1, 6, 7, N, N}},
    {3, 128, {0, 1, 0, 1, 2, 3, 2, 3}, {{0x8000, 5}, {0x6000, 7}, {0x4000, 9}}, {0, 7, 0, 7, 5, 3, 5, 3}},
    {4, 128, {2, 3, 0, 1, 2, 3, 0, 1}, {{0x9000, 0x3F}, {0x5000, 4}}, {15, 3, 4, 1, 15, 3, 4, 1}},
    {5, 128, {N, N, 0, 0, 0, 0, N, N}, {{0x7000, 0x10}, {0x6000, 4}}, {N, N, 4, 0, N, 0, N, N}},
    {6, 256, {N, N, 0, 0, 0, 0, N, N}, {{0x7000, 0x20}, {0x6123, 0x07}}, {N, N, 7, 0, N, 0, N, N}},
    {7, 128, {N, N, 0, 0, 0, 0, N, N}, {{0x7800, 0x13}}, {N, N, 0, 0, 0, N, N, N}},
    {8, 128, {N, N, 0, 0, 0, 0, N, N}, {{0x6000, 0x10}}, {N, N, N, 0, 0, 0, N, N}},
    {9, 128, {N, N, 0, 0, 0, 0, N, N}, {{0x6800, 0x11}}, {N, N, 0, N, 0, 0, N, N}},
    {10, 128, {N, N, 0, 0, 0, 0, N, N}, {{0x7000, 0x80}, {0x7800, 0x25}}, {N, N, 0, 0, N, 5, N, N}},
    {11, 128, {N, N, 0, 1, 0, 1, N, N}, {{0x7000, 0x10}}, {N, N, 0, 1, N, N, N, N}},
    {12, 128, {N, N, 0, 1, 0, 1, N, N}, {{0x6000, 0x11}, {0x7000, 0x30}}, {N, N, 2, 3, 0, 1, N, N}},
    {13, 128, {N, N, 0, 1, 2, 3, N, N}, {{0xA000, 0x30}, {0x6000, 0x05}, {0x8000, 0x07}}, {N, N, 0, 5, 7, N, N, N}},
    {14, 128, {N, N, 14, 15, 0, 1, N, N}, {{0x4000, 0x13}}, {N, N, 14, 15, 6, 7, N, N}},
    {15, 64, {2, 3, 0, 1, 2, 3, 2, 3}, {{0x4000, 2}}, {N, N, 0, 1, 4, 5, N, N}},
    {16, 64, {N, N, 0, 1, 2, 3, N, N}, {{0x6000, 1}, {0x7000, 1}}, {N, N, 4, 5, 6, 7, N, N}},
    {17, 128, {N, N, N, N, 0, 1, N, N}, {{0x8000, 3}}, {N, N, N, N, 0, 1, N, N}},
    {18, 128, {0, 1, 0, 1, 2, 3, 2, 3}, {{0xA000, 0x22}, {0x5000, 0x90}}, {0, 1, 0, 1, 2, 2, 2, 2}},
    {19, 128, {15, 15, 15, 14, 13, 12, 15, 14}, {{0x0000, 5}}, {15, 15, 5, 4, 3, 2, 5, 4}},
    {20, 128, {N, N, 0, 1, 2, 3, N, N}, {{0x4002, 9}, {0x4004, 1}}, {N, N, 0, 1, 9, 3, N, N}},
    {21, 128, {N, N, 0, 1, 0, 1, N, N}, {{0x4000, 7}}, {N, N, 6, 7, 7, 6, N, N}, 0xC3},
    {22, 128, {N, N, 0, 1, 2, 3, N, N}, {{0x4001, 5}}, {N, N, 0, 1, 10, 11, N, N}},
};

// Numbers wrap to the image size: 128 KB are 16 banks, so for kind 1 the value 0x25 shows bank 5
// at 0x8000. Kinds with 16 KB registers set two entries, as when 3 becomes 6 and 7 for kind 2;
// kind 19 fills pages downwards, 5, 4, 3, 2. An N in the expected result can also mean that save
// RAM took the page, as with 0x10 for kind 5.
TEST(CartridgeSlot, MapperTable) {
  // A new mapper kind fails here until it has its own row.
  ASSERT_EQ(mapper_rows.size(), mapper_kind_count);
  for (const MapperRow& row : mapper_rows) {
    SCOPED_TRACE(::testing::Message() << "kind " << int{row.kind});
    CartridgeSlot slot = make_slot(row.kind, row.kilobytes);
    EXPECT_EQ(slot.bank, row.initial);
    for (const Write& write : row.writes) slot.write_bank(write.address, write.value);
    if (row.port_77) slot.offer_port(0x77, *row.port_77);
    EXPECT_EQ(slot.bank, row.after);
    // A reset has to undo the register writes and the port value alike, restoring the banks set at
    // installation.
    slot.reset();
    EXPECT_EQ(slot.bank, row.initial) << "reset";
  }
}

TEST(CartridgeSlot, Ascii8SaveRam) {
  CartridgeSlot slot = make_slot(6, 256);
  // A 256 KB image has banks 0 to 31, so 0x20 is the first value above them and selects save RAM
  // for page 4. An access to 0x8123 then reaches save RAM offset 0x123.
  slot.write_bank(0x7000, 0x20);
  EXPECT_EQ(slot.sram_base[4], 0u);
  slot.write_bank(0x8123, 0xAA);
  EXPECT_EQ(slot.sram[0x123], 0xAA);
  EXPECT_EQ(slot.read(0x8123), 0xAA);
  // Page 2's register, not a save-RAM write.
  slot.write_bank(0x6123, 0x03);
  EXPECT_EQ(slot.bank[2], 3);
  EXPECT_EQ(slot.sram[0x123], 0xAA);
  // Koei also writes its save RAM through page 2; a 32 KB save RAM is banked.
  CartridgeSlot koei = make_slot(9, 128);
  // With 16 banks, bit 0x10 selects save RAM and the remaining 3 its 8 KB bank: 3 * 0x2000 =
  // 0x6000. The write to 0x4001 therefore lands at 0x6001.
  koei.write_bank(0x6000, 0x13);
  EXPECT_EQ(koei.sram_base[2], 0x6000u);
  koei.write_bank(0x4001, 0x5A);
  EXPECT_EQ(koei.sram[0x6001], 0x5A);
}

TEST(CartridgeSlot, GameMaster2WritesItsSaveRamThroughPage5) {
  CartridgeSlot slot = make_slot(13, 128);
  // 0x30 selects the second 4 KB of save RAM for page 5. Only the offset inside 4 KB counts, so a
  // write to 0xB001 and a read of 0xA001 both reach 0x1001.
  slot.write_bank(0xA000, 0x30);
  EXPECT_EQ(slot.sram_write, 1);
  EXPECT_EQ(slot.sram_base[5], 0x1000u);
  slot.write_bank(0xB001, 0x77);
  EXPECT_EQ(slot.sram[0x1001], 0x77);
  EXPECT_EQ(slot.read(0xA001), 0x77);
  // With an ordinary bank in the page, writes to it must no longer change the save RAM.
  slot.write_bank(0xA000, 0x02);
  slot.write_bank(0xB001, 0x11);
  EXPECT_EQ(slot.sram[0x1001], 0x77);
  EXPECT_EQ(slot.read(0xA000), 2);
}

TEST(CartridgeSlot, Ascii16SaveRamOnlyAt0x10) {
  CartridgeSlot slot = make_slot(12, 128);
  // The save RAM repeats through both 8 KB pages of the register, so what is written at 0xA001 is
  // read at 0x8001.
  slot.write_bank(0x7000, 0x10);
  EXPECT_EQ(slot.sram_base[4], 0u);
  EXPECT_EQ(slot.sram_base[5], 0u);
  slot.write_bank(0xA001, 0x42);
  EXPECT_EQ(slot.sram[0x0001], 0x42);
  EXPECT_EQ(slot.read(0x8001), 0x42);
  // Other values with bit 0x10 set are plain bank numbers. 128 KB hold eight 16 KB banks, so 0x11
  // wraps to 1, which is 8 KB bank 2, and 0x30 wraps to 0.
  slot.write_bank(0x7000, 0x11);
  EXPECT_EQ(slot.bank[4], 2);
  EXPECT_EQ(slot.sram_base[4], CartridgeSlot::no_sram);
  slot.write_bank(0x7000, 0x30);
  EXPECT_EQ(slot.bank[4], 0);
}

TEST(CartridgeSlot, KonamiSccEnable) {
  CartridgeSlot slot = make_slot(4, 128);
  // One write does two things: 0x3F opens the sound window at 0x9800 to 0x9FFF and also selects
  // bank 0x3F & 15 = 15. Page 0 mirrors page 4, so it follows.
  slot.write_bank(0x9000, 0x3F);
  EXPECT_EQ(slot.scc_enabled, 1);
  EXPECT_EQ(slot.bank[4], 15);
  EXPECT_EQ(slot.bank[0], 15);
  EXPECT_TRUE(slot.scc_window(0x9800));
  EXPECT_TRUE(slot.scc_window(0x9FFF));
  EXPECT_FALSE(slot.scc_window(0x9000));
  slot.write_bank(0x9000, 0x3E);
  EXPECT_EQ(slot.scc_enabled, 0);
  EXPECT_FALSE(slot.scc_window(0x9800));
}

TEST(CartridgeSlot, PlainImagesAndMirrors) {
  CartridgeSlot mirrored = make_slot(0, 16, 0x4000, true);
  // The two banks of a 16 KB image repeat through all eight pages; without mirroring they appear
  // only at 0x4000 and 0x6000.
  EXPECT_EQ(mirrored.bank, (Banks{0, 1, 0, 1, 0, 1, 0, 1}));
  CartridgeSlot plain = make_slot(0, 16, 0x4000, false);
  EXPECT_EQ(plain.bank, (Banks{N, N, 0, 1, N, N, N, N}));
  EXPECT_EQ(plain.read(0x8000), 0xFF);
  EXPECT_EQ(plain.read(0x6000), 1);
  // A 4 KB image is padded to one 8 KB bank that every page shows.
  CartridgeSlot small = make_slot(0, 4, 0x4000, true);
  EXPECT_EQ(small.bank, (Banks{0, 0, 0, 0, 0, 0, 0, 0}));
  // The padding is 0xFF, so the image's own zeros end at 0x0FFF.
  EXPECT_EQ(small.read(0x1000), 0xFF);
  EXPECT_EQ(small.read(0x0FFF), 0);
}

TEST(CartridgeSlot, AfterLoadDropsBanksPastTheImage) {
  CartridgeSlot slot = make_slot(1, 64);
  // 64 KB give banks 0 to 7, so 200 would read past the image. It becomes an empty page instead of
  // wrapping as a register write does.
  slot.bank[4] = 200;
  slot.sram_base[5] = 0;
  slot.sram_write_base = 0x1FFF;
  slot.sram_write = 1;
  slot.after_load();
  EXPECT_EQ(slot.bank[4], N);
  EXPECT_EQ(slot.read(0x8000), 0xFF);
  EXPECT_EQ(slot.sram_base[5], CartridgeSlot::no_sram);
  // The write base is rounded down to a 4 KB boundary.
  EXPECT_EQ(slot.sram_write_base, 0x1000u);
  EXPECT_EQ(slot.sram_write, 0);
}

TEST(CartridgeSlot, ClearEmptiesTheSlot) {
  CartridgeSlot slot = make_slot(6, 64);
  slot.clear();
  EXPECT_FALSE(slot.has_image());
  EXPECT_TRUE(slot.sram.empty());
  EXPECT_EQ(slot.read(0x4000), 0xFF);
  // In the save RAM test this same write maps save RAM; in an emptied slot it must do nothing.
  slot.write_bank(0x7000, 0x20);
  EXPECT_EQ(slot.bank, (Banks{N, N, N, N, N, N, N, N}));
  EXPECT_EQ(mapper_name(MapperKind::ascii8_sram8), "ASCII8 con 8 KB de memoria de guardado");
}

}  // namespace
}  // namespace plena::cores::msx
