// The launcher over the shipped definitions: what the missing boot ROMs are called and
// which machine a file is suggested for.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "media/dsk.hpp"
#include "session/launcher_fixture.hpp"

namespace plena::test {
namespace {

using Bytes = std::vector<std::uint8_t>;

class ShippedLauncher : public testing::Test {
 protected:
  ShippedLauncher()
      : launcher(folders_under(root), load_embedded_data_files(), fake_cores, std::size(fake_cores),
                 capture_logger(log), std::make_unique<LayerStore>()) {}

  const MachineDefinition& machine(std::string_view id) const {
    for (const auto& definition : launcher.catalogue.definitions) {
      if (definition.id == id) return definition;
    }
    throw std::runtime_error("no such machine");
  }

  TempDir root;
  std::vector<std::string> log;
  Launcher launcher;
};

constexpr std::string_view where = ". Copie la ROM en la carpeta bios/ (cualquier nombre, suelta o en .zip/.7z).";

struct MissingCase {
  const char* machine;
  std::string rows;
  std::string variants;
};

TEST_F(ShippedLauncher, MissingBootRomsAreListedOnePerRow) {
  const MissingCase cases[] = {
      {"zx-spectrum-48k", " spectrum.rom (CRC32 ddee531f, 16384 bytes)", ""},
      {"jupiter-ace", " rom-a.z1 (CRC32 dc8438a5, 4096 bytes); rom-b.z2 (CRC32 4009f636, 4096 bytes)", ""},
      {"cpc-6128", " cpc6128.rom (CRC32 9e827fe1, 32768 bytes); cpcados.rom (CRC32 1fe22ecd, 16384 bytes)", ""},
      {"zx81", " zx81a.rom (CRC32 4b1dd6eb, 8192 bytes)",
       " Sirve cualquiera de las variantes completa (rev2, rev3, rev1)."},
  };
  for (const auto& c : cases) {
    const auto setup = launcher.make_session_config({std::string(c.machine), std::nullopt, std::nullopt});
    ASSERT_FALSE(setup) << c.machine;
    EXPECT_EQ(setup.error().kind, LaunchErrorKind::bios_unresolved);
    EXPECT_EQ(setup.error().message,
              "BIOS faltante para " + std::string(c.machine) + ":" + c.rows + std::string(where) + c.variants);
  }
}

TEST_F(ShippedLauncher, MachineWithoutBootRomsStartsWithAnEmptyBiosFolder) {
  const auto setup = launcher.make_session_config({std::string("gx4000"), std::nullopt, std::nullopt});
  ASSERT_TRUE(setup) << setup.error().message;
  EXPECT_TRUE(setup->config.rom_images.empty());
  EXPECT_FALSE(launcher.bios.has_value());
}

Bytes dsk_image(std::string_view signature, std::uint8_t first_sector) {
  Bytes bytes(512, 0);
  std::copy(signature.begin(), signature.end(), bytes.begin());
  const std::string_view track = "Track-Info\r\n";
  std::copy(track.begin(), track.end(), bytes.begin() + 256);
  bytes[256 + 24 + 2] = first_sector;
  return bytes;
}

// A blank disk in the CPC's data format, as its reader takes it.
Bytes cpc_data_disk() {
  plena::media::NewDiskFormat format;
  format.first_sector = 0xC1;
  return *plena::media::new_formatted_disk(format);
}

// A .tap file of one block, its length before it, as both .tap readers frame blocks.
Bytes tap_block(Bytes body, std::size_t size) {
  body.resize(size, ' ');
  Bytes file{static_cast<std::uint8_t>(size), 0};
  file.insert(file.end(), body.begin(), body.end());
  return file;
}

struct SuggestCase {
  const char* running;
  const char* file;
  Bytes bytes;
  std::optional<std::string> answer;
};

TEST_F(ShippedLauncher, SuggestsAMachineForAFile) {
  Bytes second_page_cartridge(0x8000, 0xFF);
  second_page_cartridge[0x4000] = 'A';
  second_page_cartridge[0x4001] = 'B';
  // A CPC snapshot with its 64K of memory, as its reader takes it.
  Bytes snapshot(0x100 + 0x10000, 0);
  const std::string_view cpc_snapshot = "MV - SNA";
  std::copy(cpc_snapshot.begin(), cpc_snapshot.end(), snapshot.begin());
  snapshot[0x6B] = 64;
  // A 48K snapshot whose stack, at 0x8000, holds where it goes on.
  Bytes spectrum_snapshot(49179, 0);
  spectrum_snapshot[24] = 0x80;
  const SuggestCase cases[] = {
      {"zx-spectrum-48k", "juego.tap", tap_block({0x00, 'j', 'u', 'e', 'g', 'o'}, 26), "jupiter-ace"},
      {"zx-spectrum-48k", "JUEGO.TAP", tap_block({0x20, 'j', 'u', 'e', 'g', 'o'}, 26), "jupiter-ace"},
      // A header without its block: no Ace reads it, so no Ace is named.
      {"zx-spectrum-48k", "juego.tap", {26, 0, 0x00, 'j', 'u', 'e', 'g', 'o'}, std::nullopt},
      {"zx-spectrum-48k", "juego.sna", snapshot, "cpc-464"},
      {"zx-spectrum-48k", "juego.sna", Bytes(snapshot.begin(), snapshot.begin() + 0x100), std::nullopt},
      // A file every Spectrum takes was made for the first of them.
      {"cpc-6128", "juego.sna", spectrum_snapshot, "zx-spectrum-48k"},
      {"cpc-6128", "juego.sna", Bytes(131103, 0), "zx-spectrum-128k"},
      {"cpc-6128", "juego.tap", tap_block({0x00, 0x00, 'j', 'u', 'e', 'g', 'o'}, 19), "zx-spectrum-48k"},
      {"cpc-6128", "juego.tap", {19, 0, 0x00, 0x00, 'j', 'u', 'e', 'g', 'o'}, std::nullopt},
      {"zx-spectrum-plus3", "datos.dsk", cpc_data_disk(), "cpc-6128"},
      // A header alone is a disk no reader takes: nobody is named for it.
      {"zx-spectrum-plus3", "datos.dsk", dsk_image("EXTENDED CPC DSK File\r\n", 0xC1), std::nullopt},
      {"zx-spectrum-48k", "cartucho.rom", second_page_cartridge, "msx-cf3000"},
      {"zx-spectrum-48k", "juego.tap", {19, 0, 0x00, 0x00, 'j'}, std::nullopt},
      {"zx-spectrum-48k", ".tap", {26, 0, 0x00}, std::nullopt},
      {"zx-spectrum-48k", "sin-punto", {26, 0, 0x00}, std::nullopt},
  };
  for (const auto& c : cases) {
    const auto file = root.write(c.file, c.bytes);
    EXPECT_EQ(launcher.suggest_machine(file, machine(c.running)), c.answer) << c.running << " " << c.file;
  }
  EXPECT_EQ(launcher.suggest_machine(root / "no-existe.tap", machine("zx-spectrum-48k")), std::nullopt);
}

// What a machine takes, told before it is started; a file nothing can tell about is left to
// the machine.
TEST_F(ShippedLauncher, TellsWhetherAMachineTakesAFile) {
  const Bytes spectrum_tape{19, 0, 0x00, 0x00, 'j'};
  const Bytes cpc_disk = dsk_image("EXTENDED CPC DSK File\r\n", 0xC1);
  const struct {
    const char* machine;
    const char* file;
    Bytes bytes;
    bool takes;
  } cases[] = {
      {"zx-spectrum-48k", "cuenta.tap", spectrum_tape, true}, {"cpc-6128", "cuenta.tap", spectrum_tape, false},
      {"zx-spectrum-48k", "datos.dsk", cpc_disk, false},      {"cpc-6128", "datos.dsk", cpc_disk, true},
      {"cpc-6128", "sin-punto", spectrum_tape, true},
  };
  for (const auto& c : cases) {
    const auto file = root.write(c.file, c.bytes);
    EXPECT_EQ(launcher.machine_takes(file, machine(c.machine)), c.takes) << c.machine << " " << c.file;
  }
  EXPECT_TRUE(launcher.machine_takes(root / "no-existe.tap", machine("cpc-6128")));
}

TEST_F(ShippedLauncher, UnregisteredCoresAreNeverSuggested) {
  std::vector<std::string> quiet;
  const plena_core_entry_fn only_spectrum[] = {&fake_core<spectrum_core>};
  const Launcher spectrum_only(folders_under(root), load_embedded_data_files(), only_spectrum, 1, capture_logger(quiet),
                               std::make_unique<LayerStore>());
  const auto file = root.write("juego.tap", Bytes{26, 0, 0x00, 'j'});
  EXPECT_EQ(spectrum_only.suggest_machine(file, machine("zx-spectrum-48k")), std::nullopt);
  EXPECT_TRUE(spectrum_only.core_is_registered(machine("zx-spectrum-128k")));
  EXPECT_FALSE(spectrum_only.core_is_registered(machine("jupiter-ace")));
}

}  // namespace
}  // namespace plena::test
