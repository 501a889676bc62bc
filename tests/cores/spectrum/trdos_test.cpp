// The Beta 128 on the Pentagon and the Scorpion: a stand-in ROM assembled here drives the
// ports alone, and the real TR-DOS 5.03 runs a program from a .trd made here.
#include <gtest/gtest.h>

#include "cores/spectrum/real_media.hpp"
#include "media/trd_fixture.hpp"
#include "media/trdos.hpp"
#include "support/testdata.hpp"
#include "support/z80_assembler.hpp"

namespace plena::cores::spectrum {
namespace {

using test::SpectrumCore;
using test::SpectrumHost;
using Bytes = std::vector<std::uint8_t>;

// Both BASIC ROMs select the 48K ROM and jump to 0x3D00, where the interface pages in.
constexpr std::string_view system_stub = R"(
        org 0
        di
        ld sp,0x7FFF
        ld bc,0x7FFD
        ld a,0x10
        out (c),a
        jp 0x3D00
)";

// Drive A, side 0; RESTORE; then READ SECTOR of track 0, sector 9 into 0x8000. The status
// after the command goes to 0x7FF0 and the end address to 0x7FF2.
constexpr std::string_view trdos_stub = R"(
        org 0x3D00
        ld a,0x3C
        out (0xFF),a
        ld a,0x08
        out (0x1F),a
wait:   in a,(0xFF)
        and 0x80
        jr z,wait
        in a,(0x1F)
        xor a
        out (0x3F),a
        ld a,9
        out (0x5F),a
        ld a,0x80
        out (0x1F),a
        ld hl,0x8000
poll:   in a,(0xFF)
        bit 6,a
        jr nz,take
        bit 7,a
        jr z,poll
        in a,(0x1F)
        ld (0x7FF0),a
        ld (0x7FF2),hl
stop:   jr stop
take:   in a,(0x7F)
        ld (hl),a
        inc hl
        jr poll
)";

std::optional<Bytes> assembled(std::string_view source) {
  auto image = plena::test::assemble_z80(source);
  if (!image) return std::nullopt;
  image->resize(0x4000, 0xFF);
  return *image;
}

TEST(SpectrumTrdos, AStandInRomReadsTheSystemSectorThroughThePorts) {
  const auto system = assembled(system_stub);
  const auto trdos = assembled(trdos_stub);
  if (!system || !trdos) PLENA_SKIP_ABSENT() << "pasmo absent";
  const Bytes disk = media::new_trdos_disk();
  for (const char* id : {"pentagon-128k", "scorpion-zs256"}) {
    SCOPED_TRACE(id);
    SpectrumHost host;
    host.roms["128p-0.rom"] = *system;
    host.roms["128p-1.rom"] = *system;
    host.roms["trd503.rom"] = *trdos;
    Bytes scorpion = *system;
    scorpion.insert(scorpion.end(), system->begin(), system->end());
    scorpion.insert(scorpion.end(), system->begin(), system->end());
    scorpion.insert(scorpion.end(), trdos->begin(), trdos->end());
    host.roms["scorp294.rom"] = scorpion;
    SpectrumCore core(id, host);
    ASSERT_EQ(core.status(), PLENA_STATUS_OK) << plena_core_entry_spectrum()->last_error(nullptr);
    ASSERT_EQ(core.load("sistema.trd", disk, PLENA_MEDIA_NONE, 1), PLENA_STATUS_OK) << core.error();
    core.run_frames(150);
    const SpectrumMachine& m = core.machine().machine;
    EXPECT_TRUE(m.beta->paged);
    EXPECT_EQ(m.peek(0x7FF0), 0x00) << "status after READ SECTOR";
    EXPECT_EQ(m.peek(0x7FF2) | m.peek(0x7FF3) << 8, 0x8100);
    for (std::uint16_t i = 0; i < 256; ++i)
      ASSERT_EQ(m.peek(static_cast<std::uint16_t>(0x8000 + i)), disk[0x800 + i]) << i;
  }
}

TEST(SpectrumTrdos, TheRealTrdosRunsTheProgramOfADisk) {
  SpectrumHost host;
  if (!test::add_test_roms(host, {"128p-0.rom", "zx128_1.rom", "trd503.rom"}))
    PLENA_SKIP_ABSENT() << "test data absent";
  host.roms["128p-1.rom"] = host.roms.at("zx128_1.rom");
  plena::test::TempDir dir;
  const auto tap = test::prueba_tap(dir);
  if (!tap) PLENA_SKIP_ABSENT() << "zmakebas absent";
  const Bytes program = media::test::tap_program(*tap);
  for (const char* name : {"boot", "prueba"}) {
    SCOPED_TRACE(name);
    SpectrumCore core("pentagon-128k", host);
    ASSERT_EQ(core.status(), PLENA_STATUS_OK) << plena_core_entry_spectrum()->last_error(nullptr);
    ASSERT_EQ(core.load("prueba.trd", media::test::trd_with_program(name, program)), PLENA_STATUS_OK) << core.error();
    EXPECT_TRUE(core.machine().machine.beta->paged) << "the machine starts in TR-DOS";
    const auto shown = test::run_until_shown(core, host.roms.at("zx128_1.rom"), "PLENUMBRA", 1500);
    EXPECT_TRUE(shown) << test::joined(test::core_screen(core, host.roms.at("zx128_1.rom")));
  }
}

}  // namespace
}  // namespace plena::cores::spectrum
