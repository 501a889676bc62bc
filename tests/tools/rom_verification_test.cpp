/*
 * Checks the report that compares each machine's boot ROMs with an index of the bios folder. The
 * fixture writes one ROM, scans the folder into an index and builds a small catalogue around that
 * ROM's CRC-32; the tests then compare the printed lines and the exit code: 0 when nothing is
 * missing, 5 when a machine is incomplete, 3 when no visible machine matches and 7 when the output
 * fails.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "archive/bios_index.hpp"
#include "support/temp_dir.hpp"
#include "tools/catalogue_fixture.hpp"
#include "tools/rom_verification.hpp"
#include "util/crc32.hpp"

namespace plena::cli {
namespace {

MachineDefinition machine(std::string id, std::vector<BiosEntry> bios, bool hidden = false) {
  MachineDefinition definition;
  definition.id = std::move(id);
  definition.bios = std::move(bios);
  definition.hidden = hidden;
  return definition;
}

// A bios folder holding one ROM under a name no definition uses: ROMs are found by
// size and CRC-32 alone.
class VerifyRoms : public ::testing::Test {
 protected:
  // The order matters: the file must exist before the scan, and the CRC-32 must be known before
  // the entries that use it. It is computed from the generated bytes, so the pattern can change
  // freely as long as the size stays 1024, which the entries repeat.
  void SetUp() override {
    std::string rom(1024, '\0');
    for (std::size_t i = 0; i < rom.size(); ++i) rom[i] = static_cast<char>(i * 7 + 3);
    rom_crc = crc32_of({reinterpret_cast<const std::uint8_t*>(rom.data()), rom.size()});
    folder.write("bios/whatever.bin", rom);
    index = archive::scan_bios_folder(folder / "bios", nullptr, Logger{}, archive::BiosScanLimits{});

    const BiosEntry present{"present.rom", 1024, rom_crc, true, {}, ""};
    catalogue = {
        machine("alpha", {present}),
        machine("beta", {present, {"gone.rom", 2048, 0x0012abcd, true, {}, ""}}),
        machine("gamma", {}),
        machine("delta", {{"v1.rom", 1024, 0x11111111, true, {}, "uno"},
                          {"v2.rom", 1024, rom_crc, true, {}, "dos"},
                          {"extra.rom", 4096, 0x22222222, false, {}, ""}}),
        machine("hidden", {{"gone.rom", 2048, 0x0012abcd, true, {}, ""}}, true),
    };
  }

  std::pair<int, std::string> run(std::optional<std::string_view> pattern) {
    std::ostringstream out;
    const int code = verify_roms(catalogue, index, pattern, out);
    return {code, out.str()};
  }

  test::TempDir folder;
  std::uint32_t rom_crc = 0;
  archive::BiosIndex index;
  std::vector<MachineDefinition> catalogue;
};

// delta is correct because one of its two variants, dos, is present and the missing extra.rom is
// optional. gamma needs no ROMs and hidden is skipped, so three machines are counted.
TEST_F(VerifyRoms, OneCompleteAndOneIncompleteMachineGive5) {
  const auto [code, text] = run(std::nullopt);
  EXPECT_EQ(code, 5);
  EXPECT_EQ(text,
            "alpha: correcto\n"
            "beta: gone.rom (2048 bytes, CRC32 0012abcd) - NO ENCONTRADA\n"
            "beta: INCOMPLETO\n"
            "delta: correcto\n"
            "\n"
            "3 maquinas con ROMs de arranque: 2 correctas, 1 incompletas.\n");
}

TEST_F(VerifyRoms, PatternsNarrowTheCheck) {
  EXPECT_EQ(run("A*"),
            std::make_pair(0, std::string("alpha: correcto\n\n"
                                          "1 maquinas con ROMs de arranque: 1 correctas, 0 incompletas.\n")));
  // A visible machine without ROMs is a match, so the result is a count of zero and code 0; the
  // hidden one below counts as no match and gives 3.
  EXPECT_EQ(run("gamma"),
            std::make_pair(0, std::string("\n0 maquinas con ROMs de arranque: 0 correctas, 0 incompletas.\n")));
  EXPECT_EQ(run("hidden"), std::make_pair(3, std::string("No hay maquinas que coincidan con 'hidden'.\n")));
}

// The same catalogue gives 5 when it can be printed; the failed output takes precedence.
TEST_F(VerifyRoms, FailedOutputGives7) {
  test::FailingStream out;
  EXPECT_EQ(verify_roms(catalogue, index, std::nullopt, out), 7);
}

// The folder holds just the fixture's 1024-byte file, which cannot stand for a ROM of 8192 bytes.
TEST_F(VerifyRoms, CompiledCatalogueAgainstAnEmptyBiosFolder) {
  std::ostringstream out;
  EXPECT_EQ(verify_roms(test::compiled_catalogue().definitions, index, "zx81", out), 5);
  EXPECT_EQ(out.str(),
            "zx81: zx81a.rom (8192 bytes, CRC32 4b1dd6eb) - NO ENCONTRADA\n"
            "zx81: INCOMPLETO\n"
            "\n"
            "1 maquinas con ROMs de arranque: 0 correctas, 1 incompletas.\n");
}

}  // namespace
}  // namespace plena::cli
