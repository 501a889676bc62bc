// .sna files made here, turned into .z80 and .szx by snapconv (fuse-emulator-utils), read
// back by all three readers: the machine state must come through every conversion.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "media/peer_tools.hpp"
#include "media/snapshot_bytes.hpp"
#include "media/spectrum_snapshot.hpp"
#include "support/run_executable.hpp"
#include "support/temp_dir.hpp"

namespace plena::media {
namespace {

// Every register distinct; RAM a pattern that compresses in places and not in others.
Bytes sna_header() {
  Bytes h(27, 0);
  h[0] = 0x3F;           // I
  put16(h, 1, 0x2121);   // HL'
  put16(h, 3, 0x3131);   // DE'
  put16(h, 5, 0x4141);   // BC'
  put16(h, 7, 0x5151);   // AF'
  put16(h, 9, 0x6161);   // HL
  put16(h, 11, 0x7171);  // DE
  put16(h, 13, 0x8181);  // BC
  put16(h, 15, 0x9191);  // IY
  put16(h, 17, 0xA1A1);  // IX
  h[19] = 0x04;          // interrupts enabled
  h[20] = 0x5A;          // R
  put16(h, 21, 0xB1B1);  // AF
  put16(h, 23, 0xC000);  // SP
  h[25] = 1;             // IM 1
  h[26] = 3;             // border
  return h;
}

Bytes ram_pattern(std::size_t size, std::uint32_t seed) {
  Bytes ram(size);
  for (std::size_t i = 0; i < size; ++i) {
    seed = seed * 1103515245u + 12345u;
    ram[i] = (i / 4096) % 2 == 0 ? static_cast<std::uint8_t>(seed >> 16) : static_cast<std::uint8_t>(i / 4096);
  }
  return ram;
}

Bytes sna48() {
  Bytes file = sna_header();
  const Bytes ram = ram_pattern(49152, 7);
  file.insert(file.end(), ram.begin(), ram.end());
  file[27 + 0x8000] = 0x34;  // the stacked PC at 0xC000
  file[27 + 0x8001] = 0x12;
  return file;
}

Bytes sna128_bank2_paged() {
  Bytes file = sna_header();
  const Bytes ram = ram_pattern(49152 + 4 + 6 * 16384, 11);
  file.insert(file.end(), ram.begin(), ram.end());
  put16(file, 49179, 0x8765);
  file[49181] = 0x12;  // bank 2 paged, ROM 1
  file[49182] = 0;
  // Bank 2 is both the second block and the paged one: the two copies agree.
  std::copy_n(file.begin() + 27 + 16384, 16384, file.begin() + 27 + 32768);
  return file;
}

void expect_same_machine(const SpectrumSnapshot& want, const SpectrumSnapshot& got, const std::string& what) {
  const auto& a = want.registers;
  const auto& b = got.registers;
  EXPECT_EQ(a.af, b.af) << what;
  EXPECT_EQ(a.bc, b.bc) << what;
  EXPECT_EQ(a.de, b.de) << what;
  EXPECT_EQ(a.hl, b.hl) << what;
  EXPECT_EQ(a.ix, b.ix) << what;
  EXPECT_EQ(a.iy, b.iy) << what;
  EXPECT_EQ(a.sp, b.sp) << what;
  EXPECT_EQ(a.pc, b.pc) << what;
  EXPECT_EQ(a.af2, b.af2) << what;
  EXPECT_EQ(a.bc2, b.bc2) << what;
  EXPECT_EQ(a.de2, b.de2) << what;
  EXPECT_EQ(a.hl2, b.hl2) << what;
  EXPECT_EQ(a.i, b.i) << what;
  EXPECT_EQ(a.r, b.r) << what;
  EXPECT_EQ(a.im, b.im) << what;
  EXPECT_EQ(a.iff1, b.iff1) << what;
  EXPECT_EQ(a.iff2, b.iff2) << what;
  // The peer's library takes every 128K .sna for a Pentagon and names it so in what it writes.
  if (want.model == SpectrumModel::zx128k) {
    EXPECT_TRUE(got.model == SpectrumModel::zx128k || got.model == SpectrumModel::pentagon)
        << what << ": model " << static_cast<int>(got.model);
  } else {
    EXPECT_EQ(want.model, got.model) << what;
  }
  EXPECT_EQ(want.border, got.border) << what;
  EXPECT_EQ(want.port_7ffd, got.port_7ffd) << what;
  EXPECT_EQ(want.bank_present, got.bank_present) << what;
  for (std::size_t bank = 0; bank < snapshot_banks; ++bank) {
    const auto start = want.ram.begin() + static_cast<std::ptrdiff_t>(bank * snapshot_bank_size);
    EXPECT_TRUE(std::equal(start, start + snapshot_bank_size, got.ram.begin() + (start - want.ram.begin())))
        << what << ": bank " << bank;
  }
}

TEST(SnapshotPeers, SnapconvConversionsKeepTheMachine) {
  PLENA_REQUIRE_TOOL(snapconv, "snapconv");
  const test::TempDir dir;
  for (const auto& [name, sna] : {std::pair{"48k", sna48()}, std::pair{"128k", sna128_bank2_paged()}}) {
    const auto source = read_sna(sna);
    ASSERT_TRUE(source) << source.error().message;
    const auto sna_path = dir.write(std::string(name) + ".sna", sna);
    for (const char* extension : {"z80", "szx"}) {
      const auto out = dir / (std::string(name) + "." + extension);
      const auto run = test::run_executable(snapconv, {sna_path.string(), out.string()});
      ASSERT_EQ(run.code, 0) << run.err;
      const Bytes converted = test::read_bytes(out);
      const auto snap = std::string(extension) == "z80" ? read_z80(converted) : read_szx(converted);
      ASSERT_TRUE(snap) << name << "." << extension << ": " << snap.error().message;
      EXPECT_TRUE(snap->model_stated);
      expect_same_machine(*source, *snap, std::string(name) + "." + extension);
    }
  }
}

}  // namespace
}  // namespace plena::media
