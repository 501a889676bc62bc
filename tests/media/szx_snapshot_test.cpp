/*
 * Checks the .szx reader on files put together from an 8-byte header and a chain of chunks, each
 * with a four-character id and a length. The helpers make one chunk each, or a set of RAM pages,
 * and the tests join them with the + of snapshot_bytes.hpp, so a case can leave out, repeat or
 * damage a single piece. A readable file needs a Z80R chunk and the RAM pages of its machine;
 * ports, sound, disks and the Beta interface are optional.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

#include "media/snapshot_bytes.hpp"
#include "media/spectrum_snapshot.hpp"

namespace plena::media {
namespace {

Bytes header(std::uint8_t machine, std::uint8_t major = 1, std::uint8_t minor = 4) {
  return Bytes{'Z', 'X', 'S', 'T', major, minor, machine, 0};
}

// The array type takes exactly four characters and the closing zero, so shorter ids are padded in
// the literal, as in "AY\0\0". The length stored at offset 4 counts the data without these eight
// bytes.
Bytes chunk(const char (&id)[5], const Bytes& data) {
  Bytes c{static_cast<std::uint8_t>(id[0]),
          static_cast<std::uint8_t>(id[1]),
          static_cast<std::uint8_t>(id[2]),
          static_cast<std::uint8_t>(id[3]),
          0,
          0,
          0,
          0};
  put32(c, 4, static_cast<std::uint32_t>(data.size()));
  return c + data;
}

Bytes deflated(const Bytes& data) {
  uLongf size = compressBound(static_cast<uLong>(data.size()));
  Bytes out(size);
  // compress2 replaces the bound in size with the real length, which the resize then cuts to.
  // ASSERT_EQ cannot be used here because it returns no value.
  EXPECT_EQ(compress2(out.data(), &size, data.data(), static_cast<uLong>(data.size()), 6), Z_OK);
  out.resize(size);
  return out;
}

// Registers with every field distinct; the flags byte 34 and WZ at 35.
Bytes z80r(std::uint8_t flags = 0x07, std::uint32_t tstates = 1234) {
  Bytes d(37, 0);
  // The first twelve registers become 0x1110, 0x1312 and so on up to 0x2726, so two swapped fields
  // or bytes would show.
  for (int i = 0; i < 24; ++i) d[i] = static_cast<std::uint8_t>(0x10 + i);
  d[24] = 0x3F;
  d[25] = 0x44;
  d[26] = 1;
  d[27] = 0;
  d[28] = 2;
  put32(d, 29, tstates);
  d[34] = flags;
  put16(d, 35, 0xBEEF);
  return chunk("Z80R", d);
}

Bytes ramp(std::uint8_t page, std::uint8_t fill, bool packed = false) {
  const Bytes bank(16384, fill);
  // A flags word, where 1 means deflated, then the page number, then the bank.
  Bytes d{static_cast<std::uint8_t>(packed ? 1 : 0), 0, page};
  return chunk("RAMP", d + (packed ? deflated(bank) : bank));
}

Bytes pages48() { return ramp(5, 0x55) + ramp(2, 0x22, true) + ramp(0, 0x00); }
Bytes pages128() {
  Bytes out;
  // Odd pages are deflated and even ones plain, so both paths run in one file.
  for (std::uint8_t p = 0; p < 8; ++p) out = out + ramp(p, static_cast<std::uint8_t>(0x40 + p), p % 2 == 1);
  return out;
}

Bytes dsk(std::uint16_t flags, std::uint8_t drive, std::uint32_t size, const Bytes& data) {
  // Seven bytes before the data: flags, drive and a 32-bit length. In these tests flag 1 means
  // deflated, 2 that the image itself is included instead of a file name, and 4 that the disk is
  // flipped. For a deflated image the length is the one after inflating.
  Bytes d{static_cast<std::uint8_t>(flags), static_cast<std::uint8_t>(flags >> 8), drive, 0, 0, 0, 0};
  put32(d, 3, size);
  return chunk("DSK\0", d + data);
}

TEST(ReadSzx, RegistersAndVersions) {
  auto snap = read_szx(header(1) + z80r() + pages48());
  ASSERT_TRUE(snap) << snap.error().message;
  const auto& r = snap->registers;
  EXPECT_EQ(r.af, 0x1110);
  EXPECT_EQ(r.bc, 0x1312);
  EXPECT_EQ(r.de, 0x1514);
  EXPECT_EQ(r.hl, 0x1716);
  EXPECT_EQ(r.af2, 0x1918);
  EXPECT_EQ(r.bc2, 0x1B1A);
  EXPECT_EQ(r.de2, 0x1D1C);
  EXPECT_EQ(r.hl2, 0x1F1E);
  EXPECT_EQ(r.ix, 0x2120);
  EXPECT_EQ(r.iy, 0x2322);
  EXPECT_EQ(r.sp, 0x2524);
  EXPECT_EQ(r.pc, 0x2726);
  EXPECT_EQ(r.i, 0x3F);
  EXPECT_EQ(r.r, 0x44);
  EXPECT_TRUE(r.iff1);
  EXPECT_FALSE(r.iff2);
  EXPECT_EQ(r.im, 2);
  EXPECT_TRUE(r.after_ei);
  EXPECT_TRUE(r.halted);
  // Q takes the value of F, the low byte of AF 0x1110.
  EXPECT_EQ(r.q, 0x10);
  EXPECT_EQ(r.wz, 0xBEEF);
  EXPECT_EQ(snap->frame_tstates, 1234u);
  EXPECT_EQ(snap->model, SpectrumModel::zx48k);
  EXPECT_TRUE(snap->model_stated);
  EXPECT_EQ(snap->ram[2 * 16384 + 99], 0x22);
  EXPECT_EQ(snap->ram[5 * 16384 + 99], 0x55);

  // Version 1.3: no WZ; 1.0: no flags either.
  snap = read_szx(header(1, 1, 3) + z80r() + pages48());
  ASSERT_TRUE(snap);
  EXPECT_EQ(snap->registers.wz, 0);
  EXPECT_TRUE(snap->registers.halted);
  snap = read_szx(header(1, 1, 0) + z80r() + pages48());
  ASSERT_TRUE(snap);
  EXPECT_FALSE(snap->registers.halted);
  EXPECT_FALSE(snap->registers.after_ei);
  EXPECT_EQ(snap->registers.q, 0);
  // Flag bit 2 clear: Q is 0.
  snap = read_szx(header(1) + z80r(0x03) + pages48());
  ASSERT_TRUE(snap);
  EXPECT_EQ(snap->registers.q, 0);
}

TEST(ReadSzx, FramePositionPastTheFrameIsZero) {
  struct Case {
    std::uint8_t machine;
    std::uint32_t tstates;
    std::uint32_t expected;
  };
  // A position must be below the frame length: 69888 T-states on the 48K, 70908 on the 128K. 69887
  // is kept and 69888 becomes 0, which is still a value and not an absent one. 0xFFFFFFFF would
  // show up a signed comparison.
  for (const Case c : {Case{1, 69887, 69887}, Case{1, 69888, 0}, Case{2, 70907, 70907}, Case{2, 70908, 0},
                       Case{7, 71679, 71679}, Case{7, 0xFFFFFFFF, 0}}) {
    const auto snap = read_szx(header(c.machine) + z80r(0, c.tstates) + (c.machine == 1 ? pages48() : pages128()));
    ASSERT_TRUE(snap) << snap.error().message;
    EXPECT_EQ(snap->frame_tstates, c.expected) << int{c.machine} << "/" << c.tstates;
  }
}

TEST(ReadSzx, MachinesPortsAndAy) {
  Bytes spcr(8, 0);
  // SPCR holds the border, then port 0x7FFD, then port 0x1FFD.
  spcr[0] = 0x0D;
  spcr[1] = 0x17;
  spcr[2] = 0x05;
  Bytes spcr2 = spcr;
  spcr2[0] = 0x02;
  Bytes ay(18, 0);
  ay[1] = 0x1B;
  for (int i = 0; i < 16; ++i) ay[2 + i] = static_cast<std::uint8_t>(i * 3);
  // A second SPCR overwrites the first.
  auto snap =
      read_szx(header(5) + z80r() + chunk("SPCR", spcr) + chunk("SPCR", spcr2) + chunk("AY\0\0", ay) + pages128());
  ASSERT_TRUE(snap) << snap.error().message;
  EXPECT_EQ(snap->model, SpectrumModel::plus3);
  EXPECT_EQ(snap->border, 2);
  EXPECT_EQ(snap->port_7ffd, 0x17);
  EXPECT_EQ(snap->port_1ffd, 0x05);
  ASSERT_TRUE(snap->ay);
  // The low four bits of 0x1B; the sixteen registers follow from offset 2, so the last is 15 × 3 =
  // 45.
  EXPECT_EQ(snap->ay->selected, 0x0B);
  EXPECT_EQ(snap->ay->registers[15], 45);
  for (int b = 0; b < 8; ++b) EXPECT_EQ(snap->ram[b * 16384 + 5], 0x40 + b);

  // The 128K has no 0x1FFD; the 48K neither 0x7FFD.
  snap = read_szx(header(2) + z80r() + chunk("SPCR", spcr) + pages128());
  ASSERT_TRUE(snap);
  EXPECT_EQ(snap->port_7ffd, 0x17);
  EXPECT_EQ(snap->port_1ffd, 0);
  snap = read_szx(header(1) + z80r() + chunk("SPCR", spcr) + pages48());
  ASSERT_TRUE(snap);
  // The chunk does hold 0x17 and 0x05; the machine decides whether they count.
  EXPECT_EQ(snap->port_7ffd, 0);
  EXPECT_EQ(snap->port_1ffd, 0);

  // Machine ids: Pentagon 7 → 6, Scorpion 10 → 7 with pages up to 15.
  snap = read_szx(header(7) + z80r() + pages128());
  ASSERT_TRUE(snap);
  EXPECT_EQ(snap->model, SpectrumModel::pentagon);
  Bytes scorpion = pages128();
  for (std::uint8_t p = 8; p < 16; ++p) scorpion = scorpion + ramp(p, p);
  snap = read_szx(header(10) + z80r() + chunk("SPCR", spcr) + scorpion);
  ASSERT_TRUE(snap) << snap.error().message;
  EXPECT_EQ(snap->model, SpectrumModel::scorpion);
  EXPECT_EQ(snap->port_1ffd, 0x05);
  EXPECT_EQ(snap->ram[15 * 16384], 15);
  // Unknown chunks are passed over.
  snap = read_szx(header(1) + chunk("CRTR", Bytes(40, 1)) + z80r() + pages48() + chunk("KEYB", Bytes{}));
  // CRTR comes before Z80R, and KEYB has no data and ends the file, so neither order nor a zero
  // length may stop the walk.
  ASSERT_TRUE(snap) << snap.error().message;
}

TEST(ReadSzx, Disks) {
  // A DSK without "+3": one drive, motor off. Names, embedded and deflated disks.
  const Bytes image(5000, 0x5A);
  // The first disk's name ends at its zero byte, so the x is dropped, and the stated length of 12
  // may exceed the 11 bytes present. The second disk is included and must inflate to exactly 5000
  // bytes.
  auto snap = read_szx(header(5) + z80r() + pages128() +
                       dsk(0x0004, 0, 12, Bytes{'j', 'u', 'e', 'g', 'o', '.', 'd', 's', 'k', 0, 'x'}) +
                       dsk(0x0003, 1, 5000, deflated(image)));
  ASSERT_TRUE(snap) << snap.error().message;
  ASSERT_TRUE(snap->disks);
  // The count stays at 1 even though a disk is listed for drive 1.
  EXPECT_EQ(snap->disks->drives, 1);
  EXPECT_FALSE(snap->disks->motor_on);
  ASSERT_EQ(snap->disks->disks.size(), 2u);
  EXPECT_EQ(snap->disks->disks[0].file_name, "juego.dsk");
  EXPECT_TRUE(snap->disks->disks[0].flipped);
  EXPECT_TRUE(snap->disks->disks[0].image.empty());
  EXPECT_EQ(snap->disks->disks[1].drive, 1);
  EXPECT_EQ(snap->disks->disks[1].image, image);
  EXPECT_TRUE(snap->disks->disks[1].file_name.empty());

  // "+3" after a disk keeps the disk; drive counts 0 → 1 and above 2 → 2.
  struct Plus3 {
    std::uint8_t drives;
    std::uint8_t expected;
  };
  for (const Plus3 c : {Plus3{0, 1}, Plus3{2, 2}, Plus3{9, 2}}) {
    snap = read_szx(header(5) + z80r() + pages128() + dsk(0x0002, 0, 3, Bytes{1, 2, 3}) +
                    chunk("+3\0\0", Bytes{c.drives, 1}));
    ASSERT_TRUE(snap) << snap.error().message;
    EXPECT_EQ(snap->disks->drives, c.expected);
    EXPECT_TRUE(snap->disks->motor_on);
    EXPECT_EQ(snap->disks->disks.size(), 1u);
    EXPECT_EQ(snap->disks->disks[0].image, (Bytes{1, 2, 3}));
  }
  // The stated length bounds the name.
  snap = read_szx(header(5) + z80r() + pages128() + dsk(0, 0, 3, Bytes{'a', 'b', 'c', 'd'}));
  ASSERT_TRUE(snap);
  EXPECT_EQ(snap->disks->disks[0].file_name, "abc");
}

TEST(ReadSzx, ManyDeflatedDisksForOneDriveStopAtTheSecond) {
  // Each disk is a few kilobytes deflated but 4 MiB inflated, the largest size accepted, so a
  // thousand would need about 4 GB. The repeated drive must be refused at the second disk, before
  // the others are inflated.
  const Bytes packed = deflated(Bytes(4194304, 0xE5));
  Bytes file = header(5) + z80r() + pages128();
  const Bytes one = dsk(0x0003, 0, 4194304, packed);
  for (int i = 0; i < 1000; ++i) file.insert(file.end(), one.begin(), one.end());
  const auto snap = read_szx(file);
  ASSERT_FALSE(snap);
  EXPECT_EQ(snap.error().code, 1);
  EXPECT_EQ(snap.error().message, ".szx: unidad de disco 0 repetida");
}

TEST(ReadSzx, BetaInterface) {
  Bytes b128(10, 0);
  b128[0] = 0x10;  // seek lower, not paged
  b128[5] = 0x3C;
  b128[6] = 40;
  b128[7] = 9;
  b128[8] = 0xE5;
  auto snap = read_szx(header(1) + z80r() + chunk("B128", b128) + pages48());
  ASSERT_TRUE(snap) << snap.error().message;
  EXPECT_FALSE(snap->beta);

  // 0x14 adds bit 2, TR-DOS paged in, to the 0x10 above. A 48K file with the interface idle is
  // read without it, but with its ROM paged in it is refused with code 2; the Pentagon accepts the
  // same chunk.
  b128[0] = 0x14;
  snap = read_szx(header(1) + z80r() + chunk("B128", b128) + pages48());
  ASSERT_FALSE(snap);
  EXPECT_EQ(snap.error().code, 2);
  EXPECT_EQ(snap.error().message, ".szx de ZX Spectrum 48K con la interfaz Beta y TR-DOS paginada");

  snap = read_szx(header(7) + z80r() + chunk("B128", b128) + pages128());
  ASSERT_TRUE(snap) << snap.error().message;
  ASSERT_TRUE(snap->beta);
  EXPECT_TRUE(snap->beta->trdos_paged);
  ASSERT_TRUE(snap->beta->registers);
  EXPECT_TRUE(snap->beta->registers->seek_lower);
  EXPECT_EQ(snap->beta->registers->system, 0x3C);
  EXPECT_EQ(snap->beta->registers->track, 40);
  EXPECT_EQ(snap->beta->registers->sector, 9);
  EXPECT_EQ(snap->beta->registers->data, 0xE5);
}

TEST(ReadSzx, Refusals) {
  Bytes past = header(1) + chunk("Z80R", Bytes(37, 0));
  // Offset 12 is the chunk's length field: 8 header bytes plus the 4-byte id. It states 38 where
  // 37 follow.
  put32(past, 12, 38);
  Bytes wrapping = header(1) + chunk("Z80R", Bytes(37, 0));
  // 0xFFFFFFF8 plus the 8-byte chunk header is 0 in 32 bits, so a check that adds before comparing
  // would let it through.
  put32(wrapping, 12, 0xFFFFFFF8);
  // This base has no RAM pages, so the cases built on it also show that a bad chunk is reported
  // before missing pages are.
  const Bytes base48 = header(1) + z80r();
  const Bytes base128 = header(2) + z80r() + pages128();
  // Code 0 is for files that are cut short or lack a needed part, 1 for malformed content, 2 for a
  // machine the reader does not take. An inflated page must be exactly 16384 bytes: one less and
  // one more are both refused.
  const std::vector<Refusal> cases = {
      {"7 bytes", Bytes{'Z', 'X', 'S', 'T', 1, 4, 1}, 0, ".szx truncado: falta la cabecera"},
      {"no magic", Bytes{'Z', 'X', 'S', 'X', 1, 4, 1, 0}, 1, ".szx: no empieza con ZXST"},
      {"header alone", header(1), 0, ".szx: falta el bloque Z80R"},
      {"other machine", header(6), 2,
       ".szx de otra maquina (codigo 6): solo 16K, 48K, 128K, +2, +2A, +3, Pentagon y Scorpion"},
      {"chunk header cut", header(1) + Bytes{'Z', '8', '0'}, 0, ".szx truncado: cabecera de bloque"},
      {"chunk past the end", past, 0, ".szx truncado: bloque cortado"},
      {"chunk size wrapping", wrapping, 0, ".szx truncado: bloque cortado"},
      {"short Z80R", header(1) + chunk("Z80R", Bytes(36, 0)), 1, ".szx: bloque Z80R corto"},
      {"short SPCR", base48 + chunk("SPCR", Bytes(7, 0)), 1, ".szx: bloque SPCR corto"},
      {"AY of 19", base48 + chunk("AY\0\0", Bytes(19, 0)), 1, ".szx: bloque AY de otro largo"},
      {"short RAMP", base48 + chunk("RAMP", Bytes{0, 0}), 1, ".szx: bloque RAMP corto"},
      {"page 8 on a 128K", base128 + ramp(8, 0), 1, ".szx: pagina 8 fuera de rango"},
      {"page twice", base48 + ramp(5, 1) + ramp(5, 2, true), 1, ".szx: pagina 5 repetida"},
      {"page not inflating", base48 + chunk("RAMP", Bytes{1, 0, 5, 1, 2, 3}), 1, ".szx: la pagina 5 no descomprime"},
      {"page inflating short", base48 + chunk("RAMP", Bytes{1, 0, 5} + deflated(Bytes(16383, 0))), 1,
       ".szx: la pagina 5 no descomprime"},
      {"page inflating long", base48 + chunk("RAMP", Bytes{1, 0, 5} + deflated(Bytes(16385, 0))), 1,
       ".szx: la pagina 5 no descomprime"},
      {"plain page of 100", base48 + chunk("RAMP", Bytes{0, 0, 5} + Bytes(100, 0)), 1, ".szx: pagina 5 de 100 bytes"},
      {"short +3", base128 + chunk("+3\0\0", Bytes{1}), 1, ".szx: bloque +3 corto"},
      {"short DSK", base128 + chunk("DSK\0", Bytes(6, 0)), 1, ".szx: bloque DSK corto"},
      {"drive 2", base128 + dsk(2, 2, 1, Bytes{1}), 1, ".szx: unidad de disco 2"},
      {"disk too big", base128 + dsk(3, 0, 4194305, Bytes{1}), 1, ".szx: disco incluido demasiado grande"},
      {"disk not inflating", base128 + dsk(3, 0, 100, deflated(Bytes(99, 0))), 1,
       ".szx: el disco incluido no descomprime"},
      {"named disk twice", base128 + dsk(0, 1, 1, Bytes{'a'}) + dsk(2, 1, 1, Bytes{'b'}), 1,
       ".szx: unidad de disco 1 repetida"},
      {"short B128", base128 + chunk("B128", Bytes(9, 0)), 1, ".szx: bloque B128 corto"},
      {"pages missing", base48 + ramp(5, 1), 0, ".szx: faltan paginas de RAM"},
  };
  // The helper returns at the first case that is not refused, so later cases in the list are then
  // not run.
  expect_refusals(read_szx, cases);
}

}  // namespace
}  // namespace plena::media
