/*
 * Checks expand_z80_block and read_z80 on snapshots built in memory, from single runs of packed
 * bytes up to whole files of versions 1, 2 and 3. Builders make the main header, the extended
 * header and the RAM pages, and tests join them with + in file order. A nonzero PC in the main
 * header makes a version 1 file with its image straight behind, while PC 0 leads to an extended
 * header and numbered pages. Header fields and page fills hold distinct values, so a swapped
 * register or bank shows up in the expectations.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "media/snapshot_bytes.hpp"
#include "media/spectrum_snapshot.hpp"

namespace plena::media {
namespace {

// Parentheses matter here: Bytes{n, v} would be a list of two elements.
Bytes repeat(std::size_t n, std::uint8_t v) { return Bytes(n, v); }

// The 30-byte main header; PC 0 announces the extended header.
Bytes main_header(std::uint16_t pc, std::uint8_t flags = 0) {
  Bytes h(30, 0);
  h[0] = 0xA1;  // A
  h[1] = 0xF1;  // F
  // 16-bit fields go in low byte first, unlike A and F, which are separate bytes with A in front.
  put16(h, 2, 0xBC01);
  put16(h, 4, 0x4401);
  put16(h, 6, pc);
  put16(h, 8, 0x5F00);
  h[10] = 0x3F;
  h[11] = 0x85;
  h[12] = flags;
  put16(h, 13, 0xDE01);
  put16(h, 15, 0xBC02);
  put16(h, 17, 0xDE02);
  put16(h, 19, 0x4402);
  h[21] = 0xA2;
  h[22] = 0xF2;
  put16(h, 23, 0x1111);
  put16(h, 25, 0x2222);
  h[27] = 1;
  h[28] = 0;
  // Only the low two bits give the interrupt mode, so 0x41 must read as mode 1.
  h[29] = 0x41;
  return h;
}

// A version 2 (length 23) or 3 (54 or 55) file without pages.
Bytes extended(std::uint16_t length, std::uint8_t mode, bool modified = false) {
  Bytes h = main_header(0);
  // The length does not count its own two bytes. The block starts at file offset 30, so index n
  // here is byte 30 + n of the file: e[25] is byte 55.
  Bytes e(2 + length, 0);
  put16(e, 0, length);
  put16(e, 2, 0x8123);
  e[4] = mode;
  e[5] = 0x17;                 // 0x7FFD
  e[7] = modified ? 0x80 : 0;  // byte 37
  e[8] = 0x1E;                 // selected AY register
  // Register r holds 0x10 + r, so register 15 must read 0x1F.
  for (int r = 0; r < 16; ++r) e[9 + r] = static_cast<std::uint8_t>(0x10 + r);
  // Version 2 headers end before the frame counter, so only the longer ones carry it.
  if (length >= 54) {
    put16(e, 25, 17471);  // word 55
    e[27] = 0;            // byte 57
  }
  if (length == 55) e[56] = 0x05;  // byte 86: 0x1FFD
  return h + e;
}

// A length of 0xFFFF marks a page stored unpacked, always 16384 bytes.
Bytes page(std::uint8_t number, std::uint8_t fill) {
  Bytes p{0xFF, 0xFF, number};
  return p + repeat(16384, fill);
}

Bytes packed_page(std::uint8_t number, const Bytes& data) {
  Bytes p{static_cast<std::uint8_t>(data.size()), static_cast<std::uint8_t>(data.size() >> 8), number};
  return p + data;
}

// 16384 bytes of v as ED ED runs.
Bytes packed_bank(std::uint8_t v) {
  Bytes out;
  // Each run of 4 bytes expands to 0x80, that is 128, copies; 128 runs fill 16384 bytes from 512.
  for (int i = 0; i < 128; ++i) out = out + Bytes{0xED, 0xED, 0x80, v};
  return out;
}

// The output buffer's size is the exact size expected: a block that fills less or more is an
// error. Only ED ED starts a run, so a single ED, even as the last byte, is an ordinary byte.
TEST(ExpandZ80Block, Table) {
  struct Case {
    const char* name;
    Bytes packed;
    std::size_t size;
    std::optional<Bytes> out;
    std::string error;
  };
  const std::vector<Case> cases = {
      {"a run", {0xED, 0xED, 0x03, 0x41}, 3, Bytes{0x41, 0x41, 0x41}, ""},
      {"a run of 0 writes nothing", {0x01, 0xED, 0xED, 0x00, 0x41, 0x02}, 2, Bytes{0x01, 0x02}, ""},
      {"a lone ED is copied", {0xED, 0x05, 0x06}, 3, Bytes{0xED, 0x05, 0x06}, ""},
      {"an ED at the end is copied", {0x07, 0xED}, 2, Bytes{0x07, 0xED}, ""},
      {"a cut run", {0xED, 0xED, 0x03}, 3, std::nullopt, ".z80: repeticion cortada"},
      {"too much", {0xED, 0xED, 0x04, 0x41}, 3, std::nullopt, ".z80: los datos descomprimen de mas"},
      {"a literal too much", {0x01, 0x02}, 1, std::nullopt, ".z80: los datos descomprimen de mas"},
      {"too little", {0x01}, 2, std::nullopt, ".z80: los datos descomprimen de menos"},
  };
  for (const auto& c : cases) {
    // Filled with 0xAA, a value in none of the expected outputs, so a byte left unwritten shows
    // up.
    Bytes out(c.size, 0xAA);
    const auto result = expand_z80_block(c.packed, out);
    if (c.out) {
      ASSERT_TRUE(result) << c.name << ": " << result.error().message;
      EXPECT_EQ(out, *c.out) << c.name;
    } else {
      ASSERT_FALSE(result) << c.name;
      EXPECT_EQ(result.error().message, c.error) << c.name;
    }
  }
}

TEST(ReadZ80, VersionOneHeaderAndImage) {
  // Uncompressed: the image follows the header. Flags 255 count as 1 (R bit 7, border 0).
  Bytes image = repeat(16384, 0x15) + repeat(16384, 0x12) + repeat(16384, 0x10);
  // Flags of 255 taken literally would mean a compressed image and border 7. Counted as 1, they
  // leave the image unpacked and the border 0.
  auto snap = read_z80(main_header(0x6789, 0xFF) + image);
  ASSERT_TRUE(snap) << snap.error().message;
  const auto& r = snap->registers;
  EXPECT_EQ(r.af, 0xA1F1);
  EXPECT_EQ(r.bc, 0xBC01);
  EXPECT_EQ(r.hl, 0x4401);
  EXPECT_EQ(r.pc, 0x6789);
  EXPECT_EQ(r.sp, 0x5F00);
  EXPECT_EQ(r.i, 0x3F);
  EXPECT_EQ(r.r, 0x85);
  EXPECT_EQ(r.de, 0xDE01);
  EXPECT_EQ(r.bc2, 0xBC02);
  EXPECT_EQ(r.de2, 0xDE02);
  EXPECT_EQ(r.hl2, 0x4402);
  EXPECT_EQ(r.af2, 0xA2F2);
  EXPECT_EQ(r.iy, 0x1111);
  EXPECT_EQ(r.ix, 0x2222);
  EXPECT_TRUE(r.iff1);
  EXPECT_FALSE(r.iff2);
  EXPECT_EQ(r.im, 1);
  EXPECT_EQ(snap->border, 0);
  EXPECT_EQ(snap->model, SpectrumModel::zx48k);
  EXPECT_TRUE(snap->model_stated);
  // The image holds addresses in order, 0x4000 first, while ram is indexed by bank. Its three 16
  // KB parts therefore land in banks 5, 2 and 0.
  EXPECT_EQ(snap->ram[5 * 16384], 0x15);
  EXPECT_EQ(snap->ram[2 * 16384], 0x12);
  EXPECT_EQ(snap->ram[0], 0x10);

  // Compressed, border 5, R bit 7 clear; with or without the end marker.
  Bytes packed = packed_bank(0x15) + packed_bank(0x12) + packed_bank(0x10);
  for (const Bytes& tail : {Bytes{}, Bytes{0x00, 0xED, 0xED, 0x00}, Bytes{0x00, 0xED, 0xED, 0x00, 0x99, 0x98}}) {
    // 0x2A is 00101010: bit 5 marks the image as compressed, bits 1 to 3 give border 5, and the
    // clear bit 0 removes bit 7 of R, turning 0x85 into 0x05. Bytes after the end marker are
    // ignored.
    snap = read_z80(main_header(0x6789, 0x2A) + packed + tail);
    ASSERT_TRUE(snap) << snap.error().message;
    EXPECT_EQ(snap->border, 5);
    EXPECT_EQ(snap->registers.r, 0x05);
    EXPECT_EQ(Bytes(snap->ram.begin(), snap->ram.begin() + 16384), repeat(16384, 0x10));
    EXPECT_EQ(snap->bank_present, (std::array<bool, 16>{true, false, true, false, false, true}));
  }
  // One run short of 48 KB.
  packed.resize(packed.size() - 4);
  // Dropping 4 packed bytes loses 128 bytes of RAM, leaving 49024 of the 49152 needed.
  snap = read_z80(main_header(0x6789, 0x20) + packed);
  ASSERT_FALSE(snap);
  EXPECT_EQ(snap.error().message, ".z80: los datos descomprimen de menos");
}

// The same mode number can mean different machines by version: 5, 12 and 13 are refused in version
// 2 and accepted in version 3.
TEST(ReadZ80, HardwareModes) {
  // (version, mode, modified) → model, or -1 for refused.
  struct Case {
    int version;
    std::uint8_t mode;
    bool modified;
    int model;
  };
  const std::vector<Case> cases = {
      {2, 0, false, 1},   {2, 1, true, 0},    {3, 2, false, 1},    {2, 3, false, 2},   {2, 3, true, 3},
      {3, 3, false, 1},   {3, 3, true, 0},    {2, 4, false, 2},    {3, 4, true, 3},    {2, 5, false, -1},
      {3, 5, false, 2},   {3, 6, true, 3},    {2, 7, false, 5},    {3, 8, true, 4},    {2, 9, false, 6},
      {3, 10, true, 7},   {2, 12, false, -1}, {3, 12, false, 3},   {2, 13, false, -1}, {3, 13, true, 4},
      {3, 11, false, -1}, {3, 14, false, -1}, {2, 128, false, -1},
  };
  for (const auto& c : cases) {
    // Length 23 makes the file version 2 and 54 version 3. No pages follow, so every file fails,
    // and the message tells whether the mode itself was refused or the reader got as far as
    // looking for RAM.
    const Bytes header = extended(c.version == 2 ? 23 : 54, c.mode, c.modified);
    const auto snap = read_z80(header);
    if (c.model < 0) {
      ASSERT_FALSE(snap);
      EXPECT_EQ(snap.error().code, 2);
      EXPECT_EQ(snap.error().message, ".z80 v" + std::to_string(c.version) + " de otra maquina (tipo " +
                                          std::to_string(c.mode) +
                                          "): solo 16K, 48K, 128K, +2, +2A, +3, Pentagon y Scorpion");
    } else {
      // No pages: refused for missing RAM, but after the model was decided.
      ASSERT_FALSE(snap);
      // int{} prints the mode as a number; a uint8_t would be streamed as a character.
      EXPECT_EQ(snap.error().message, ".z80: faltan paginas de RAM") << c.version << "/" << int{c.mode};
    }
  }
}

// Page p is filled with 0x30 + p and belongs to bank p - 3, so bank 0 holds 0x33. A count of 16
// reaches page 18, bank 15.
Bytes pages_128k(int count = 8) {
  Bytes out;
  for (int p = 3; p < 3 + count; ++p)
    out = out + page(static_cast<std::uint8_t>(p), static_cast<std::uint8_t>(0x30 + p));
  return out;
}

TEST(ReadZ80, VersionTwoAndThreeFiles) {
  // v2 mode 3 is a 128K: pages 3 to 10 are banks 0 to 7, with the paging port and AY.
  auto snap = read_z80(extended(23, 3) + pages_128k());
  ASSERT_TRUE(snap) << snap.error().message;
  EXPECT_EQ(snap->model, SpectrumModel::zx128k);
  EXPECT_EQ(snap->registers.pc, 0x8123);
  EXPECT_EQ(snap->port_7ffd, 0x17);
  EXPECT_EQ(snap->port_1ffd, 0);
  ASSERT_TRUE(snap->ay);
  // Only the low four bits of 0x1E select a register.
  EXPECT_EQ(snap->ay->selected, 0x0E);
  EXPECT_EQ(snap->ay->registers[15], 0x1F);
  // A 23-byte header has no frame counter, so the position stays unset instead of reading as 0.
  EXPECT_FALSE(snap->frame_tstates);
  for (int b = 0; b < 8; ++b) EXPECT_EQ(snap->ram[b * 16384 + 7], 0x33 + b);

  // v3 with 55 bytes on a +3 carries 0x1FFD.
  snap = read_z80(extended(55, 7) + pages_128k());
  ASSERT_TRUE(snap) << snap.error().message;
  EXPECT_EQ(snap->model, SpectrumModel::plus3);
  EXPECT_EQ(snap->port_1ffd, 5);
  // Byte 86 holds 5 in this file too, but a 128K has no port 0x1FFD, so the value is dropped.
  snap = read_z80(extended(55, 4) + pages_128k());
  ASSERT_TRUE(snap) << snap.error().message;
  EXPECT_EQ(snap->port_1ffd, 0);

  // Scorpion: pages 3 to 18.
  snap = read_z80(extended(54, 10) + pages_128k(16));
  ASSERT_TRUE(snap) << snap.error().message;
  EXPECT_EQ(snap->model, SpectrumModel::scorpion);
  EXPECT_EQ(snap->ram[15 * 16384], 0x30 + 18);

  // v3 mode 3 is a 48K; page 11 is not one of its pages and is passed over.
  const Bytes pages48 = page(4, 0x42) + page(11, 0x99) + packed_page(5, packed_bank(0x43)) + page(8, 0x45);
  snap = read_z80(extended(54, 3) + pages48);
  ASSERT_TRUE(snap) << snap.error().message;
  EXPECT_EQ(snap->model, SpectrumModel::zx48k);
  EXPECT_FALSE(snap->ay);
  // The header still holds 0x17 for this port and the AY registers, and both are ignored on a 48K.
  EXPECT_EQ(snap->port_7ffd, 0);
  EXPECT_EQ(snap->ram[2 * 16384], 0x42);
  EXPECT_EQ(snap->ram[0], 0x43);
  EXPECT_EQ(snap->ram[5 * 16384], 0x45);
  EXPECT_EQ(snap->bank_present, (std::array<bool, 16>{true, false, true, false, false, true}));
  ASSERT_TRUE(snap->frame_tstates);
  EXPECT_EQ(*snap->frame_tstates, 17472u);

  // 16K: bank 5 only, whatever pages 4 and 5 held.
  snap = read_z80(extended(54, 3, true) + pages48);
  ASSERT_TRUE(snap) << snap.error().message;
  EXPECT_EQ(snap->model, SpectrumModel::zx16k);
  EXPECT_EQ(snap->bank_present, (std::array<bool, 16>{false, false, false, false, false, true}));
  EXPECT_EQ(snap->ram[2 * 16384], 0);
  EXPECT_EQ(snap->ram[0], 0);
}

// The counter runs down within a quarter of the frame. The position is ((byte + 1) % 4 + 1)
// quarters, less 1, less the counter. For byte 0 and counter 17471 on a 48K that is 34944 - 1 -
// 17471 = 17472. Byte 3 wraps to a single quarter, and 17472 - 1 - 65535 falls below zero, so the
// result is held at 0.
TEST(ReadZ80, FramePosition) {
  struct Case {
    std::uint8_t mode;
    std::uint8_t quarter_byte;
    std::uint16_t counter;
    std::uint32_t expected;
  };
  const std::vector<Case> cases = {
      {3, 0, 17471, 17472},  // 48K: two quarters less the counter
      {3, 2, 0, 69887},      // the last T-state of the frame
      {3, 3, 65535, 0},      // before the frame's start
      {4, 0, 0, 35453},      // 128K quarters of 17727
      {9, 0, 0, 35839},      // Pentagon quarters of 17920
  };
  for (const auto& c : cases) {
    Bytes file = extended(54, c.mode);
    put16(file, 55, c.counter);
    file[57] = c.quarter_byte;
    // Each model needs its full set of pages or the read fails before the position can be checked:
    // three for a 48K, eight for the others here.
    file = file + (c.mode == 3 ? page(4, 0) + page(5, 0) + page(8, 0) : pages_128k());
    const auto snap = read_z80(file);
    ASSERT_TRUE(snap) << snap.error().message;
    ASSERT_TRUE(snap->frame_tstates);
    EXPECT_EQ(*snap->frame_tstates, c.expected) << int{c.mode} << "/" << int{c.quarter_byte};
  }
}

// Code 0 goes with files that end too soon or lack data, code 1 with contents the reader rejects,
// such as an unknown header length or a repeated page. Several rows fall short by one byte: 29 of
// 30, 49151 of 49152, 16383 of 16384.
TEST(ReadZ80, Refusals) {
  Bytes unknown = extended(23, 3);
  // Overwrites the length word at offset 30 alone, so the value is refused whatever follows it.
  put16(unknown, 30, 30);
  const Bytes ok48 = extended(54, 3);
  Bytes cut_header = extended(23, 3);
  cut_header.pop_back();
  const std::vector<Refusal> cases = {
      {"29 bytes", Bytes(29, 0), 0, ".z80 truncado: falta la cabecera"},
      {"v1 uncompressed short", main_header(1) + repeat(49151, 0), 0, ".z80 v1 truncado"},
      {"v1 run cut", main_header(1, 0x20) + Bytes{0xED, 0xED, 0x01}, 0, ".z80: repeticion cortada"},
      {"no extended length", main_header(0) + Bytes{23}, 0, ".z80 truncado: falta la cabecera extendida"},
      {"unknown extended length", unknown, 1, ".z80: cabecera extendida de 30 bytes desconocida"},
      {"extended header cut", cut_header, 0, ".z80 truncado: cabecera extendida"},
      {"page header cut", ok48 + Bytes{0xFF, 0xFF}, 0, ".z80 truncado: cabecera de pagina"},
      {"page cut", ok48 + Bytes{0xFF, 0xFF, 8} + repeat(16383, 0), 0, ".z80 truncado: pagina 8"},
      {"packed page cut", ok48 + Bytes{0x10, 0x00, 4, 1, 2}, 0, ".z80 truncado: pagina 4"},
      {"repeated page", ok48 + page(8, 1) + page(8, 2), 1, ".z80: pagina 8 repetida"},
      {"page expanding short", ok48 + packed_page(8, Bytes{1, 2, 3}), 0, ".z80: los datos descomprimen de menos"},
      {"missing page", ok48 + page(4, 1) + page(8, 2), 0, ".z80: faltan paginas de RAM"},
  };
  expect_refusals(read_z80, cases);
}

}  // namespace
}  // namespace plena::media
