/*
 * Checks the reader of CPC .sna snapshots: a 256-byte header, the memory it announces and then
 * optional chunks. RAM grows in 64 KB blocks, first from the header's memory and then from MEM
 * chunks in sequence, with expand_cpc_mem_chunk unpacking the compressed ones. A CPC+ chunk brings
 * the ASIC state. The helpers build headers, chunks and packed memory that the tests join with +
 * into whole files, and the last table pairs damaged files with their exact messages.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "media/cpc_snapshot.hpp"
#include "media/snapshot_bytes.hpp"

namespace plena::media {
namespace {

Bytes header(std::uint8_t version, std::uint16_t kilobytes, std::uint8_t type = 2) {
  Bytes h(256, 0);
  const char magic[] = "MV - SNA";
  // Copies eight characters and leaves out the terminator of the string.
  std::copy(magic, magic + 8, h.begin());
  h[0x10] = version;
  put16(h, 0x6B, kilobytes);
  h[0x6D] = type;
  return h;
}

// The array of five is four letters and the terminator, so an identifier of another length does
// not compile.
Bytes chunk(const char (&id)[5], const Bytes& data) {
  Bytes c{static_cast<std::uint8_t>(id[0]), static_cast<std::uint8_t>(id[1]), static_cast<std::uint8_t>(id[2]),
          static_cast<std::uint8_t>(id[3])};
  const auto size = static_cast<std::uint32_t>(data.size());
  // The size goes low byte first and counts the data only, not the eight bytes of identifier and
  // size.
  for (int i = 0; i < 4; ++i) c.push_back(static_cast<std::uint8_t>(size >> (8 * i)));
  return c + data;
}

// 64 KB of v as runs.
Bytes packed_block(std::uint8_t v) {
  Bytes out;
  // A run of 255 and one literal make 256 bytes, 256 times over. v must not be 0xE5, as the
  // literal would then start a run.
  for (int i = 0; i < 256; ++i) out = out + Bytes{0xE5, 0xFF, v} + Bytes{v};
  return out;
}

TEST(ReadCpcSna, HeaderFields) {
  Bytes h = header(3, 64, 4);
  // Each byte holds its own offset, so an expected value shows where its field lies: AF = 0x1211
  // comes from 0x11 and 0x12. The loop stops before 0x6B to keep the memory size and the type.
  for (int i = 0x11; i < 0x6B; ++i) h[i] = static_cast<std::uint8_t>(i);
  h[0xB3] = 0x2A;
  const auto snap = read_cpc_sna(h + Bytes(65536, 0x33));
  ASSERT_TRUE(snap) << snap.error();
  const auto& r = snap->registers;
  EXPECT_EQ(r.af, 0x1211);
  EXPECT_EQ(r.bc, 0x1413);
  EXPECT_EQ(r.de, 0x1615);
  EXPECT_EQ(r.hl, 0x1817);
  EXPECT_EQ(r.r, 0x19);
  EXPECT_EQ(r.i, 0x1A);
  EXPECT_TRUE(r.iff1);   // 0x1B & 1
  EXPECT_FALSE(r.iff2);  // 0x1C & 1
  EXPECT_EQ(r.ix, 0x1E1D);
  EXPECT_EQ(r.iy, 0x201F);
  EXPECT_EQ(r.sp, 0x2221);
  EXPECT_EQ(r.pc, 0x2423);
  EXPECT_EQ(r.im, 1);  // 0x25 & 3
  EXPECT_EQ(r.af2, 0x2726);
  EXPECT_EQ(r.bc2, 0x2928);
  EXPECT_EQ(r.de2, 0x2B2A);
  EXPECT_EQ(r.hl2, 0x2D2C);
  EXPECT_EQ(snap->ga_pen, 0x2E);
  EXPECT_EQ(snap->ga_palette[0], 0x2F);
  EXPECT_EQ(snap->ga_palette[16], 0x3F);
  EXPECT_EQ(snap->ga_config, 0x40);
  EXPECT_EQ(snap->ram_config, 0x41);
  EXPECT_EQ(snap->crtc_selected, 0x42);
  EXPECT_EQ(snap->crtc_registers[0], 0x43);
  EXPECT_EQ(snap->crtc_registers[17], 0x54);
  EXPECT_EQ(snap->rom_select, 0x55);
  EXPECT_EQ(snap->ppi_a, 0x56);
  EXPECT_EQ(snap->ppi_b, 0x57);
  EXPECT_EQ(snap->ppi_c, 0x58);
  // The file holds 0x59 and the reader sets bit 7, giving 0xD9; with that bit clear, the 8255
  // would take the byte as a single-bit command on port C.
  EXPECT_EQ(snap->ppi_control, 0xD9);
  EXPECT_EQ(snap->psg_selected, 0x5A);
  EXPECT_EQ(snap->psg_registers[0], 0x5B);
  EXPECT_EQ(snap->psg_registers[15], 0x6A);
  EXPECT_EQ(snap->model, 4);
  EXPECT_EQ(snap->ga_line_counter, 0x2A);
  EXPECT_EQ(snap->ram, Bytes(65536, 0x33));
  EXPECT_FALSE(snap->asic_state);
}

TEST(ReadCpcSna, ModelsByVersionAndType) {
  struct Case {
    std::uint8_t version;
    std::uint8_t type;
    std::uint8_t model;
    bool counter;
  };
  // Below version 2 the type is ignored and the model is 0. From version 2 on the type decides,
  // and 3 and 255 both end as 7. The line counter appears with version 3 only.
  for (const Case c : {Case{1, 2, 0, false}, Case{0, 6, 0, false}, Case{2, 0, 1, false}, Case{2, 1, 2, false},
                       Case{2, 2, 3, false}, Case{2, 3, 7, false}, Case{2, 4, 4, false}, Case{3, 5, 5, true},
                       Case{3, 6, 6, true}, Case{3, 7, 7, true}, Case{2, 255, 7, false}}) {
    const auto snap = read_cpc_sna(header(c.version, 64, c.type) + Bytes(65536, 0));
    ASSERT_TRUE(snap) << snap.error();
    // The braces turn the bytes into int, which prints as a number and not as a character.
    EXPECT_EQ(snap->model, c.model) << int{c.version} << "/" << int{c.type};
    EXPECT_EQ(snap->ga_line_counter.has_value(), c.counter);
  }
}

TEST(ReadCpcSna, MemoryFromHeaderAndChunks) {
  struct Case {
    const char* name;
    Bytes file;
    std::size_t ram;
  };
  const Bytes mem0 = chunk("MEM0", packed_block(0x10));
  // A MEM chunk counts only if it is the next block: after MEM0 alone, MEM2 is skipped, while the
  // header's 64 KB stand in for MEM0 so that MEM1 follows. A chunk of exactly 65536 bytes is taken
  // as plain memory. Fewer than 8 bytes cannot hold a chunk's identifier and size.
  const std::vector<Case> cases = {
      {"64 KB in the header", header(2, 64) + Bytes(65536, 1), 65536},
      {"32 KB stated reads 64 KB", header(2, 32) + Bytes(65536, 1), 65536},
      {"128 KB in the header", header(2, 128) + Bytes(131072, 1), 131072},
      {"MEM0 packed", header(3, 0) + mem0, 65536},
      {"MEM0 and MEM1 plain", header(3, 0) + mem0 + chunk("MEM1", Bytes(65536, 2)), 131072},
      {"MEM2 out of order skipped", header(3, 0) + mem0 + chunk("MEM2", Bytes(65536, 2)), 65536},
      {"header then MEM1", header(3, 64) + Bytes(65536, 1) + chunk("MEM1", packed_block(3)), 131072},
      {"tail under 8 bytes ignored", header(2, 64) + Bytes(65536, 1) + Bytes{'M', 'E', 'M'}, 65536},
  };
  for (const auto& c : cases) {
    const auto snap = read_cpc_sna(c.file);
    ASSERT_TRUE(snap) << c.name << ": " << snap.error();
    EXPECT_EQ(snap->ram.size(), c.ram) << c.name;
  }
  const auto snap = read_cpc_sna(header(3, 0) + mem0 + chunk("MEM1", Bytes(65536, 2)));
  // The last byte of the first block and the first byte of the second: the blocks join without a
  // gap or overlap.
  EXPECT_EQ(snap->ram[65535], 0x10);
  EXPECT_EQ(snap->ram[65536], 2);
}

TEST(ReadCpcSna, AsicChunk) {
  // 2303 bytes is the longest chunk accepted here, and only its first 2296 are kept.
  Bytes asic(2303, 0);
  for (std::size_t i = 0; i < asic.size(); ++i) asic[i] = static_cast<std::uint8_t>(i);
  auto snap = read_cpc_sna(header(3, 64, 4) + Bytes(65536, 0) + chunk("CPC+", asic));
  ASSERT_TRUE(snap) << snap.error();
  ASSERT_TRUE(snap->asic_state);
  EXPECT_EQ(*snap->asic_state, Bytes(asic.begin(), asic.begin() + 2296));

  // One byte more and the chunk is ignored, but the snapshot still loads.
  snap = read_cpc_sna(header(3, 64, 4) + Bytes(65536, 0) + chunk("CPC+", Bytes(2304, 1)));
  ASSERT_TRUE(snap) << snap.error();
  EXPECT_FALSE(snap->asic_state);

  // A short chunk is padded with zeros; a later one replaces it.
  snap = read_cpc_sna(header(3, 64, 4) + Bytes(65536, 0) + chunk("CPC+", Bytes(2296, 7)) + chunk("CPC+", Bytes(10, 9)));
  ASSERT_TRUE(snap) << snap.error();
  // None of the earlier chunk's sevens may remain after the ten nines.
  Bytes expected(2296, 0);
  std::fill_n(expected.begin(), 10, 9);
  EXPECT_EQ(*snap->asic_state, expected);
}

TEST(ExpandCpcMemChunk, Table) {
  struct Case {
    const char* name;
    Bytes packed;
    std::string error;  // empty: 64 KB expected
  };
  // A count of zero means a literal 0xE5 and has no value byte after it.
  Bytes e5_single = {0xE5, 0x00};
  Bytes rest = packed_block(0);
  // Dropping one four-byte group takes away 256 bytes: 65536 - 256 = 65280. The run of 255 gives
  // 65535, and the single E5 in front completes 64 KB.
  rest.resize(rest.size() - 4);           // 65280 bytes
  rest = rest + Bytes{0xE5, 0xFF, 0x00};  // 65535
  Bytes literal_past = packed_block(0) + Bytes{1};
  Bytes run_past = packed_block(0) + Bytes{0xE5, 0x02, 0x00};
  Bytes many_literals(70000, 0x01);
  const std::vector<Case> cases = {
      {"E5 00 is one E5", e5_single + rest, ""},
      {"64 KB of runs", packed_block(0x44), ""},
      {"E5 at the end", Bytes{0xE5}, "bloque de memoria comprimido cortado"},
      {"E5 n at the end", Bytes{0x00, 0xE5, 0x05}, "bloque de memoria comprimido cortado"},
      {"a run past 64 KB", run_past, "bloque de memoria comprimido de mas de 64 KB"},
      {"a literal past 64 KB", literal_past, "bloque de memoria comprimido de mas de 64 KB"},
      {"literals past 64 KB", many_literals, "bloque de memoria comprimido de mas de 64 KB"},
      {"short", Bytes{1, 2, 3}, "bloque de memoria comprimido que no da 64 KB"},
  };
  for (const auto& c : cases) {
    Bytes ram(65536, 0xAB);  // the chunk counts from what is there already
    const auto result = expand_cpc_mem_chunk(c.packed, ram);
    if (c.error.empty()) {
      ASSERT_TRUE(result) << c.name << ": " << result.error();
      EXPECT_EQ(ram.size(), 131072u) << c.name;
    } else {
      ASSERT_FALSE(result) << c.name;
      EXPECT_EQ(result.error(), c.error) << c.name;
      // Even a refused chunk may not grow the RAM by more than one block, as the 70,000 literals
      // would if the check came at the end.
      EXPECT_LE(ram.size(), 131072u) << c.name;
    }
  }
  Bytes ram;
  ASSERT_TRUE(expand_cpc_mem_chunk(e5_single + rest, ram));
  EXPECT_EQ(ram[0], 0xE5);
  // The byte after E5 00 must start a new code and not be taken as the value of a run.
  EXPECT_EQ(ram[1], 0x00);
}

TEST(ReadCpcSna, Refusals) {
  struct Case {
    const char* name;
    Bytes file;
    std::string message;
  };
  Bytes cut_chunk = header(2, 64) + Bytes(65536, 0) + chunk("MEM1", Bytes(100, 0));
  // The chunk still states 100 bytes but only 99 are there.
  cut_chunk.resize(cut_chunk.size() - 1);
  Bytes huge_chunk = header(2, 64) + Bytes(65536, 0) + chunk("XXXX", Bytes{});
  // The chunk has no data, so the last four bytes of the file are its size, now 0xFFFFFFF8. Adding
  // the 8 bytes of the chunk's head in 32 bits would wrap to 0 and seem to fit.
  huge_chunk[huge_chunk.size() - 1] = 0xFF;
  huge_chunk[huge_chunk.size() - 2] = 0xFF;
  huge_chunk[huge_chunk.size() - 3] = 0xFF;
  huge_chunk[huge_chunk.size() - 4] = 0xF8;
  // 576 KB is nine blocks, the most the header may state, so MEM9 is the next in sequence and one
  // too many.
  Bytes nine = header(2, 576) + Bytes(9 * 65536, 0) + chunk("MEM9", Bytes(65536, 0));
  Bytes wrong_magic = header(2, 64) + Bytes(65536, 0);
  wrong_magic[3] = 'X';
  // The order of the checks shows here: 640 KB is refused for its size although no memory follows.
  // MEM1 with no block before it is skipped, which leaves no memory at all. An error from
  // unpacking MEM0 comes through unchanged.
  const std::vector<Case> cases = {
      {"short", Bytes(255, 0), "no es un snapshot .sna del CPC"},
      {"magic", wrong_magic, "no es un snapshot .sna del CPC"},
      {"size 65", header(2, 65) + Bytes(65536, 0), "largo de la memoria que no es multiplo de 64 KB"},
      {"size 640", header(2, 640), "snapshot con demasiada memoria"},
      {"memory cut", header(2, 64) + Bytes(65535, 0), "snapshot cortado: falta memoria"},
      {"size 0 without MEM0", header(3, 0), "snapshot sin memoria"},
      {"MEM1 without MEM0", header(3, 0) + chunk("MEM1", Bytes(65536, 0)), "snapshot sin memoria"},
      {"chunk cut", cut_chunk, "snapshot cortado: bloque incompleto"},
      {"chunk size near 4 GiB", huge_chunk, "snapshot cortado: bloque incompleto"},
      {"a tenth block", nine, "snapshot con demasiada memoria"},
      {"bad MEM0", header(3, 0) + chunk("MEM0", Bytes{0xE5}), "bloque de memoria comprimido cortado"},
  };
  for (const auto& c : cases) {
    const auto snap = read_cpc_sna(c.file);
    ASSERT_FALSE(snap) << c.name;
    EXPECT_EQ(snap.error(), c.message) << c.name;
  }
}

}  // namespace
}  // namespace plena::media
