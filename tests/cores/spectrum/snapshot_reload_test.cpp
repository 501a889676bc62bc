// A 48K and a 128K at their BASIC prompt, written as .z80 here, converted to .sna and .szx
// by snapconv (fuse-emulator-utils) and loaded into fresh machines: each comes back with
// the same registers, RAM, paging and border.
#include <gtest/gtest.h>

#include "cores/spectrum/real_media.hpp"
#include "cores/spectrum/snapshot_files.hpp"
#include "support/testdata.hpp"

namespace plena::cores::spectrum {
namespace {

using test::SpectrumCore;
using test::SpectrumHost;

// Checks that a running machine survives a trip through three snapshot formats. For each model a
// core runs its ROM, capture copies its state, and that state is written once as .z80, from which
// snapconv makes the .sna and .szx files. Each file is loaded into a fresh core, whose registers,
// paging, border and RAM are compared with the first machine, which must not run again after the
// capture.
struct Model {
  const char* id;
  std::vector<std::string> roms;
  bool is_128k;
};

// Copies the machine's registers, border, paging latch and RAM into the form that the snapshot
// writers take. The RAM bytes are copied, so the result does not depend on the machine afterwards.
test::SnapshotSource capture(const SpectrumMachine& m, bool is_128k) {
  test::SnapshotSource s;
  s.registers = m.cpu.registers();
  s.is_128k = is_128k;
  s.border = m.ula.border;
  s.port_7ffd = m.paging;
  auto bank = [&](std::uint32_t b) {
    const auto span = const_cast<SpectrumMachine&>(m).ram_bank(b);
    return test::Bytes(span.begin(), span.end());
  };
  if (is_128k) {
    for (std::uint32_t b = 0; b < 8; ++b) s.banks[b] = bank(b);
  } else {
    // The 48K numbers its RAM in address order, while the snapshot uses the 128K bank numbers:
    // 0x4000 is bank 5, 0x8000 is bank 2 and 0xC000 is bank 0.
    s.banks[5] = bank(0);
    s.banks[2] = bank(1);
    s.banks[0] = bank(2);
  }
  return s;
}

TEST(SpectrumSnapshotReload, EveryFormatBringsTheMachineBack) {
  const auto snapconv = plena::test::find_tool("snapconv");
  if (!snapconv) PLENA_SKIP_ABSENT() << "snapconv absent";
  for (const Model& model : {Model{"zx-spectrum-48k", {"spectrum.rom"}, false},
                             Model{"zx-spectrum-128k", {"zx128_0.rom", "zx128_1.rom"}, true}}) {
    SCOPED_TRACE(model.id);
    SpectrumHost host;
    if (!test::add_test_roms(host, model.roms)) PLENA_SKIP_ABSENT() << "test data absent";
    SpectrumCore running(model.id, host);
    ASSERT_EQ(running.status(), PLENA_STATUS_OK);
    running.run_frames(150);
    const SpectrumMachine& before = running.machine().machine;
    const test::SnapshotSource source = capture(before, model.is_128k);
    plena::test::TempDir dir;
    plena::test::write_bytes(dir / "maquina.z80", test::z80_file(source));
    for (const char* format : {"z80", "sna", "szx"}) {
      SCOPED_TRACE(format);
      const auto file = dir / (std::string("maquina.") + format);
      // The .z80 round loads the file written above directly; the other two convert it first.
      if (std::string_view(format) != "z80") {
        const auto converted = plena::test::run_executable(*snapconv, {(dir / "maquina.z80").string(), file.string()});
        ASSERT_EQ(converted.code, 0) << converted.err;
      }
      // A new core for each format keeps state left by one load from hiding a fault in the next.
      SpectrumCore fresh(model.id, host);
      ASSERT_EQ(fresh.load(file.filename().string(), plena::test::read_bytes(file)), PLENA_STATUS_OK) << fresh.error();
      const SpectrumMachine& after = fresh.machine().machine;
      const auto& a = before.cpu;
      const auto& b = after.cpu;
      EXPECT_EQ(a.af, b.af);
      EXPECT_EQ(a.bc, b.bc);
      EXPECT_EQ(a.de, b.de);
      EXPECT_EQ(a.hl, b.hl);
      EXPECT_EQ(a.af2, b.af2);
      EXPECT_EQ(a.bc2, b.bc2);
      EXPECT_EQ(a.de2, b.de2);
      EXPECT_EQ(a.hl2, b.hl2);
      EXPECT_EQ(a.ix, b.ix);
      EXPECT_EQ(a.iy, b.iy);
      EXPECT_EQ(a.sp, b.sp);
      EXPECT_EQ(a.pc, b.pc);
      EXPECT_EQ(a.i, b.i);
      EXPECT_EQ(a.r, b.r);
      EXPECT_EQ(a.im, b.im);
      // IFF2 is compared and IFF1 is not, because a .sna file stores only IFF2.
      EXPECT_EQ(a.iff2, b.iff2);
      EXPECT_EQ(before.paging, after.paging);
      EXPECT_EQ(before.ula.border, after.ula.border);
      const std::uint32_t banks = model.is_128k ? 8 : 3;
      // A 48K .sna keeps PC on the stack: the two bytes below SP are the file's.
      const bool pushed = !model.is_128k && std::string_view(format) == "sna";
      for (std::uint32_t bank = 0; bank < banks; ++bank) {
        const auto x = const_cast<SpectrumMachine&>(before).ram_bank(bank);
        const auto y = const_cast<SpectrumMachine&>(after).ram_bank(bank);
        std::size_t differences = 0;
        for (std::size_t i = 0; i < x.size(); ++i) {
          // This is the CPU address on a 48K: bank 2 at offset 0x3FFF gives 0xFFFF. On a 128K the
          // sum is not a real address, but it goes unused there because pushed is false.
          const std::uint32_t address = 0x4000 + bank * 0x4000 + static_cast<std::uint32_t>(i);
          const bool below_sp = pushed && (address == a.sp - 2u || address == a.sp - 1u);
          if (x[i] != y[i] && !below_sp) ++differences;
        }
        // Differences are counted so that a bad bank gives one failure instead of up to 16384.
        EXPECT_EQ(differences, 0u) << "bank " << bank;
      }
    }
  }
}

}  // namespace
}  // namespace plena::cores::spectrum
