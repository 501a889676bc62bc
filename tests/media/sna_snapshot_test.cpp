/*
 * Checks the .sna reader on files built in memory, where each 16 KB block has its own fill byte so
 * that a value read back tells which block it came from. The 48K form keeps PC on the stack, so
 * reading it also moves SP; the 128K form stores PC after the third block and lists the remaining
 * banks in an order that depends on the paged one. The file length alone tells the two forms
 * apart.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "media/snapshot_bytes.hpp"
#include "media/spectrum_snapshot.hpp"

namespace plena::media {
namespace {

// A 48K .sna: the header with the given SP, then three 16 KB blocks filled with 0x50, 0x52
// and 0x54 (they land in banks 5, 2 and 0).
Bytes sna48(std::uint16_t sp) {
  // 27 header bytes plus 3 × 16384 of RAM make 49179.
  Bytes file(49179, 0);
  put16(file, 23, sp);
  std::fill(file.begin() + 27, file.begin() + 27 + 16384, 0x50);
  std::fill(file.begin() + 27 + 16384, file.begin() + 27 + 32768, 0x52);
  std::fill(file.begin() + 27 + 32768, file.end(), 0x54);
  return file;
}

// A 128K .sna with port 0x7FFD and the given number of extra banks; block n is filled with
// 0x80 + n.
Bytes sna128(std::uint8_t port_7ffd, int extra, std::uint8_t trdos = 0) {
  Bytes file(49183 + extra * 16384, 0);
  for (int n = 0; n < 3 + extra; ++n) {
    // Four bytes (PC, port 0x7FFD, TR-DOS flag) lie between the third block at 32795 and the
    // fourth at 49183, hence the two formulas.
    const std::size_t at = n < 3 ? 27 + n * 16384 : 49183 + (n - 3) * 16384;
    std::fill_n(file.begin() + static_cast<std::ptrdiff_t>(at), 16384, static_cast<std::uint8_t>(0x80 + n));
  }
  // This SP is below RAM and would be refused in a 48K file; here PC is stored apart, so SP must
  // come back unchanged.
  put16(file, 23, 0x1234);
  put16(file, 49179, 0x8000);
  file[49181] = port_7ffd;
  file[49182] = trdos;
  return file;
}

TEST(ReadSna, HeaderFields) {
  Bytes file = sna48(0x8000);
  const std::uint8_t header[27] = {0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0x99, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE,
                                   0xF0, 0x01, 0x02, 0x03, 0x04, 0x04, 0x5A, 0x06, 0x07, 0x00, 0x80, 0x02, 0xFE};
  std::copy(std::begin(header), std::end(header), file.begin());
  // The second block starts at 0x8000, where the header's SP points. PC is read from there and SP
  // ends two higher, at 0x8002.
  file[16384 + 27 + 0] = 0xCD;  // 0x8000, the stacked PC
  file[16384 + 27 + 1] = 0xAB;
  const auto snap = read_sna(file);
  ASSERT_TRUE(snap) << snap.error().message;
  const auto& r = snap->registers;
  EXPECT_EQ(r.i, 0x11);
  EXPECT_EQ(r.hl2, 0x3322);
  EXPECT_EQ(r.de2, 0x5544);
  EXPECT_EQ(r.bc2, 0x7766);
  EXPECT_EQ(r.af2, 0x9988);
  EXPECT_EQ(r.hl, 0xBBAA);
  EXPECT_EQ(r.de, 0xDDCC);
  EXPECT_EQ(r.bc, 0xF0EE);
  EXPECT_EQ(r.iy, 0x0201);
  EXPECT_EQ(r.ix, 0x0403);
  EXPECT_TRUE(r.iff1);
  EXPECT_TRUE(r.iff2);
  EXPECT_EQ(r.r, 0x5A);
  EXPECT_EQ(r.af, 0x0706);
  EXPECT_EQ(r.pc, 0xABCD);
  EXPECT_EQ(r.sp, 0x8002);
  EXPECT_EQ(r.im, 2);
  EXPECT_EQ(r.wz, 0);
  // The header byte is 0xFE; its low three bits give 6.
  EXPECT_EQ(snap->border, 6);
  EXPECT_EQ(snap->model, SpectrumModel::zx48k);
  // The model is inferred from the length, as the file does not name it.
  EXPECT_FALSE(snap->model_stated);
  EXPECT_FALSE(snap->ay);
  EXPECT_FALSE(snap->frame_tstates);
}

TEST(ReadSna, FortyEightKTakesPcFromTheStack) {
  struct Case {
    std::uint16_t sp;
    std::uint16_t pc;
    std::uint16_t sp_after;
  };
  // SP 0xBFFF straddles two blocks: the low byte is the last 0x52 and the high byte the first
  // 0x54, so PC is 0x5452. SP 0xFFFE reads the last two bytes of RAM, and adding 2 wraps SP to 0.
  for (const Case c : {Case{0x4000, 0x5050, 0x4002}, Case{0xBFFF, 0x5452, 0xC001}, Case{0xFFFE, 0x5454, 0x0000}}) {
    const auto snap = read_sna(sna48(c.sp));
    ASSERT_TRUE(snap) << snap.error().message;
    EXPECT_EQ(snap->registers.pc, c.pc) << std::hex << c.sp;
    EXPECT_EQ(snap->registers.sp, c.sp_after) << std::hex << c.sp;
    EXPECT_EQ(snap->bank_present, (std::array<bool, 16>{true, false, true, false, false, true}));
    EXPECT_EQ(snap->ram[5 * 16384], 0x50);
    EXPECT_EQ(snap->ram[2 * 16384], 0x52);
    EXPECT_EQ(snap->ram[0], 0x54);
    EXPECT_EQ(snap->ram[1 * 16384], 0);
  }
}

TEST(ReadSna, OneTwentyEightKBankOrder) {
  // Bank 2 paged: the third block is bank 2 again, and all six others follow.
  auto snap = read_sna(sna128(0x02, 6));
  ASSERT_TRUE(snap) << snap.error().message;
  EXPECT_EQ(snap->model, SpectrumModel::zx128k);
  EXPECT_EQ(snap->port_7ffd, 2);
  EXPECT_EQ(snap->registers.pc, 0x8000);
  EXPECT_EQ(snap->registers.sp, 0x1234);
  // Indexed by bank. Blocks 0 and 1 go to banks 5 and 2, block 2 to the paged bank, and the rest
  // fill the unused banks in rising order. With bank 2 paged, block 2 replaces block 1, so bank 2
  // holds 0x82 and 0x81 is nowhere.
  const std::vector<int> paged2 = {0x83, 0x84, 0x82, 0x85, 0x86, 0x80, 0x87, 0x88};
  for (int b = 0; b < 8; ++b) EXPECT_EQ(snap->ram[b * 16384 + 100], paged2[b]) << b;

  snap = read_sna(sna128(0x13, 5));
  ASSERT_TRUE(snap) << snap.error().message;
  const std::vector<int> paged3 = {0x83, 0x84, 0x81, 0x82, 0x85, 0x80, 0x86, 0x87};
  for (int b = 0; b < 8; ++b) EXPECT_EQ(snap->ram[b * 16384 + 100], paged3[b]) << b;
  for (int b = 0; b < 16; ++b) EXPECT_EQ(snap->bank_present[b], b < 8) << b;
  EXPECT_FALSE(snap->beta);

  snap = read_sna(sna128(0x00, 5, 1));
  ASSERT_TRUE(snap) << snap.error().message;
  EXPECT_EQ(snap->model, SpectrumModel::pentagon);
  ASSERT_TRUE(snap->beta);
  EXPECT_TRUE(snap->beta->trdos_paged);
  EXPECT_FALSE(snap->beta->registers);
}

TEST(ReadSna, Refusals) {
  // Code 0 marks a file that is too short, code 1 one that is wrong in another way. SP 0xFFFF is
  // refused because the second byte of PC would lie past the top of memory.
  const std::vector<Refusal> cases = {
      {"SP below 0x4000", sna48(0x3FFF), 1, ".sna: SP invalido (0x3fff), no se puede recuperar el PC"},
      {"SP at the top", sna48(0xFFFF), 1, ".sna: SP invalido (0xffff), no se puede recuperar el PC"},
      {"one byte short", Bytes(49178), 0, ".sna truncado: 49178 bytes, se esperan 49179"},
      {"empty", Bytes{}, 0, ".sna truncado: 0 bytes, se esperan 49179"},
      {"one byte long", Bytes(49180), 1, ".sna de largo desconocido: 49180 bytes"},
      {"three bytes long", Bytes(49182), 1, ".sna de largo desconocido: 49182 bytes"},
      {"bank 2 paged needs six more", sna128(0x02, 5), 1,
       ".sna de 128K: 131103 bytes, se esperan 147487 con el banco 2 paginado"},
      {"bank 0 paged needs five more", sna128(0x00, 6), 1,
       ".sna de 128K: 147487 bytes, se esperan 131103 con el banco 0 paginado"},
  };
  expect_refusals(read_sna, cases);
}

}  // namespace
}  // namespace plena::media
