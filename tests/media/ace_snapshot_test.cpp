/*
 * Checks read_ace_snapshot, which unpacks a run-length coded byte stream into the memory image
 * from 0x2000 to 0x7FFF and then takes the RAM top and the registers from fixed places in that
 * image. Most cases build an image, pack it with the literal helper and compare what comes back;
 * the others spell out short streams by hand. The refusal table covers streams that end too early,
 * write past the image or hold an impossible interrupt mode.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "media/ace_snapshot.hpp"
#include "media/snapshot_bytes.hpp"

namespace plena::media {
namespace {

// The whole 24 KB image written out literally (0xED as ED 01 ED), then the end marker.
Bytes literal(const std::array<std::uint8_t, ace_image_size>& image) {
  Bytes out;
  for (const std::uint8_t b : image) {
    // A bare 0xED would be read as the start of a run, so the byte itself has to travel as a run
    // of one.
    if (b == 0xED) {
      out.insert(out.end(), {0xED, 0x01, 0xED});
    } else {
      out.push_back(b);
    }
  }
  out.insert(out.end(), {0xED, 0x00});
  return out;
}

TEST(ReadAceSnapshot, EndMarkerAloneIsAZeroMachine) {
  // The two bytes after ED 00 must have no effect: reading stops at the marker.
  const auto snap = read_ace_snapshot(Bytes{0xED, 0x00, 0x12, 0x34});
  ASSERT_TRUE(snap) << snap.error();
  EXPECT_EQ(snap->image, (std::array<std::uint8_t, ace_image_size>{}));
  // The word at 0x2080 is 0 here and stands for 0x10000, a multiple of 16 KB, so the registers are
  // still read.
  EXPECT_EQ(snap->ram_top, 0x10000u);
  ASSERT_TRUE(snap->registers);
  EXPECT_EQ(snap->registers->af, 0);
  EXPECT_EQ(snap->registers->pc, 0);
  EXPECT_EQ(snap->registers->im, 0);
  EXPECT_FALSE(snap->registers->iff1);
}

TEST(ReadAceSnapshot, RegistersFromTheImage) {
  std::array<std::uint8_t, ace_image_size> image{};
  const auto put16 = [&](std::size_t address, std::uint16_t v) {
    image[address - 0x2000] = static_cast<std::uint8_t>(v);
    image[address - 0x2000 + 1] = static_cast<std::uint8_t>(v >> 8);
  };
  put16(0x2080, 0x8000);
  // The low byte of 0x99ED puts an 0xED inside the register area, so this word also exercises the
  // escape.
  const std::uint16_t words[12] = {0x1111, 0x2222, 0x3333, 0x4444, 0x5555, 0x6666,
                                   0x7777, 0x8888, 0x99ED, 0xAAAA, 0xBBBB, 0xCCCC};
  // Each register has a four-byte slot with the value in its low two bytes: the ninth word, i = 8,
  // goes to 0x2120.
  for (int i = 0; i < 12; ++i) put16(0x2100 + 4 * i, words[i]);
  image[0x2130 - 0x2000] = 2;
  image[0x2134 - 0x2000] = 1;
  image[0x2138 - 0x2000] = 0;
  image[0x213C - 0x2000] = 0x3C;
  image[0x2140 - 0x2000] = 0x40;
  // The last byte of the image, address 0x7FFF: the unpacking must reach the very end.
  image[0x5FFF] = 0x77;
  auto snap = read_ace_snapshot(literal(image));
  ASSERT_TRUE(snap) << snap.error();
  EXPECT_EQ(snap->image, image);
  EXPECT_EQ(snap->ram_top, 0x8000u);
  ASSERT_TRUE(snap->registers);
  const auto& r = *snap->registers;
  EXPECT_EQ(r.af, 0x1111);
  EXPECT_EQ(r.bc, 0x2222);
  EXPECT_EQ(r.de, 0x3333);
  EXPECT_EQ(r.hl, 0x4444);
  EXPECT_EQ(r.ix, 0x5555);
  EXPECT_EQ(r.iy, 0x6666);
  EXPECT_EQ(r.sp, 0x7777);
  EXPECT_EQ(r.pc, 0x8888);
  EXPECT_EQ(r.af2, 0x99ED);
  EXPECT_EQ(r.bc2, 0xAAAA);
  EXPECT_EQ(r.de2, 0xBBBB);
  EXPECT_EQ(r.hl2, 0xCCCC);
  EXPECT_EQ(r.im, 2);
  EXPECT_TRUE(r.iff1);
  EXPECT_FALSE(r.iff2);
  EXPECT_EQ(r.i, 0x3C);
  EXPECT_EQ(r.r, 0x40);
  EXPECT_EQ(r.wz, 0);

  // A RAM top that is no multiple of 16 KB: no registers.
  put16(0x2080, 0x5000);
  // Mode 7 would be invalid, but without registers it is not looked at and the file still loads.
  image[0x2130 - 0x2000] = 7;
  snap = read_ace_snapshot(literal(image));
  ASSERT_TRUE(snap) << snap.error();
  EXPECT_EQ(snap->ram_top, 0x5000u);
  EXPECT_FALSE(snap->registers);
}

TEST(ReadAceSnapshot, Runs) {
  // Unpacks as 01, three times 41, one ED and a plain 02; the seventh byte keeps its initial zero.
  const auto snap = read_ace_snapshot(Bytes{0x01, 0xED, 0x03, 0x41, 0xED, 0x01, 0xED, 0x02, 0xED, 0x00});
  ASSERT_TRUE(snap) << snap.error();
  EXPECT_EQ(Bytes(snap->image.begin(), snap->image.begin() + 7), (Bytes{0x01, 0x41, 0x41, 0x41, 0xED, 0x02, 0x00}));
}

TEST(ReadAceSnapshot, Refusals) {
  struct Case {
    const char* name;
    Bytes file;
    std::string message;
  };
  // 3 bytes of room left, then a run of 5.
  Bytes near_end;
  for (int i = 0; i < 96; ++i) near_end.insert(near_end.end(), {0xED, 0xFF, 0x00});
  near_end.insert(near_end.end(), {0xED, 93, 0x00});  // 96 × 255 + 93 = 24573
  Bytes run_too_long = near_end;
  run_too_long.insert(run_too_long.end(), {0xED, 0x05, 0x41, 0xED, 0x00});
  // Three literals fill the room that is left and the fourth falls outside.
  Bytes literal_too_many = near_end;
  literal_too_many.insert(literal_too_many.end(), {1, 2, 3, 4, 0xED, 0x00});
  Bytes bad_im(ace_image_size, 0);
  // Offset 0x130 is address 0x2130, the interrupt mode. The zero RAM top keeps the registers in
  // use, so the mode gets checked.
  bad_im[0x130] = 3;
  Bytes packed_bad_im = literal([&] {
    std::array<std::uint8_t, ace_image_size> a{};
    std::copy(bad_im.begin(), bad_im.end(), a.begin());
    return a;
  }());
  const std::vector<Case> cases = {
      {"empty", Bytes{}, ".ace: falta el marcador de fin (ED 00)"},
      {"no marker", Bytes{1, 2, 3}, ".ace: falta el marcador de fin (ED 00)"},
      {"final ED", Bytes{1, 0xED}, ".ace: falta el marcador de fin (ED 00)"},
      {"ED n at the end", Bytes{1, 0xED, 0x04}, ".ace: falta el marcador de fin (ED 00)"},
      {"run past the memory", run_too_long, ".ace: la memoria pasa de 0x7FFF"},
      {"literal past the memory", literal_too_many, ".ace: la memoria pasa de 0x7FFF"},
      {"interrupt mode 3", packed_bad_im, ".ace: modo de interrupcion 3 invalido"},
  };
  for (const auto& c : cases) {
    const auto snap = read_ace_snapshot(c.file);
    ASSERT_FALSE(snap) << c.name;
    EXPECT_EQ(snap.error(), c.message) << c.name;
  }
  // Exactly full is fine.
  Bytes full = near_end;
  // 24573 + 3 = 24576, the whole image with no byte over.
  full.insert(full.end(), {0xED, 0x03, 0x41, 0xED, 0x00});
  EXPECT_TRUE(read_ace_snapshot(full));
}

}  // namespace
}  // namespace plena::media
