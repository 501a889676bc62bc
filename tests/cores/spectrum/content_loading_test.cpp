// load_content's routing and refusals on machines with synthetic ROMs.
#include <gtest/gtest.h>

#include "cores/spectrum/snapshot_files.hpp"
#include "cores/spectrum/spectrum_host.hpp"
#include "media/dsk.hpp"
#include "media/trdos.hpp"

namespace plena::cores::spectrum {
namespace {

using test::SpectrumCore;
using test::SpectrumHost;

// The check runs in the constructor, where it can only record a failure and not end the test. The
// message is asked for with a null core, since a core that failed to start may not be there to
// ask.
struct Machine : test::SyntheticMachine {
  explicit Machine(const char* id) : SyntheticMachine(id) {
    EXPECT_EQ(core->status(), PLENA_STATUS_OK) << plena_core_entry_spectrum()->last_error(nullptr);
  }
};

// Each bank is filled with 0x40 plus its number, so a single peek tells which bank is mapped: 0x45
// is bank 5. The paging value 0x13 means bank 3 with ROM 1.
test::SnapshotSource snapshot_source(bool is_128k) {
  test::SnapshotSource s;
  s.is_128k = is_128k;
  s.registers.pc = 0x8000;
  s.registers.sp = 0xFF00;
  s.registers.af = 0x1234;
  s.border = 2;
  s.port_7ffd = 0x13;
  for (std::size_t bank = 0; bank < 8; ++bank)
    s.banks[bank] = test::Bytes(0x4000, static_cast<std::uint8_t>(0x40 + bank));
  return s;
}

// One load and its expected outcome. The last member lists the machines the host must be told
// about, and it is empty when no other machine is suggested.
struct Refusal {
  const char* machine;
  const char* name;
  test::Bytes bytes;
  plena_media_kind kind;
  plena_status status;
  std::string text;
  std::vector<std::string> other_machine;
};

TEST(SpectrumContent, Refusals) {
  // Used by the two rows that ask for a media kind not matching the file's extension.
  const test::Bytes tape_bytes{0x13, 0x00, 0x00};
  // A whole Ace header block of 26 bytes: the Ace's reader takes it.
  test::Bytes ace_tape(28, 0);
  // The length comes low byte first and does not count its own two bytes, so 26 here makes a file
  // of 28.
  ace_tape[0] = 26;
  ace_tape[2] = 0x20;
  // A disk as a CPC formats it, sectors from 0xC1, and one as the +3 does, from 1.
  const test::Bytes cpc_disk = *media::new_formatted_disk({1, 40, 9, 0xC1, 2, 0x52, 0xE5, {}});
  const test::Bytes plus3_disk = *media::new_formatted_disk({});
  const test::Bytes trdos_disk = media::new_trdos_disk();
  // The same file name leads to different answers, because the contents decide: sectors from 0xC1
  // point to the CPC, and sectors from 1 to the +3. Three bytes that no reader accepts give the
  // reader's own message and no machine. The cartridge row is one byte over the 16384 limit.
  const std::vector<Refusal> rows = {
      {"zx-spectrum-48k",
       "juego.dsk",
       cpc_disk,
       PLENA_MEDIA_NONE,
       PLENA_STATUS_WRONG_MACHINE,
       "juego.dsk: los discos .dsk necesitan otra maquina (cpc-6128)",
       {"cpc-6128"}},
      {"zx-spectrum-48k",
       "juego.dsk",
       plus3_disk,
       PLENA_MEDIA_NONE,
       PLENA_STATUS_WRONG_MACHINE,
       "juego.dsk: los discos .dsk necesitan otra maquina (zx-spectrum-plus3)",
       {"zx-spectrum-plus3"}},
      // A disk no reader takes names no machine: the reader says what is wrong.
      {"zx-spectrum-48k",
       "juego.dsk",
       {1, 2, 3},
       PLENA_MEDIA_NONE,
       PLENA_STATUS_CONTENT_UNRECOGNIZED,
       "juego.dsk: falta la cabecera del disco",
       {}},
      {"zx-spectrum-plus3",
       "juego.trd",
       trdos_disk,
       PLENA_MEDIA_NONE,
       PLENA_STATUS_WRONG_MACHINE,
       "juego.trd: los discos .trd necesitan otra maquina (pentagon-128k)",
       {"pentagon-128k"}},
      {"zx-spectrum-plus3",
       "juego.trd",
       {1, 2, 3},
       PLENA_MEDIA_NONE,
       PLENA_STATUS_CONTENT_UNRECOGNIZED,
       "juego.trd: .trd: falta el sector 9 de la pista 0",
       {}},
      {"zx-spectrum-48k",
       "juego.csw",
       {1, 2, 3},
       PLENA_MEDIA_NONE,
       PLENA_STATUS_MEDIA_UNSUPPORTED,
       "formato 'csw' todavia no soportado por el core sinclair-spectrum",
       {}},
      {"zx-spectrum-48k",
       "juego.rom",
       test::Bytes(16385, 0),
       PLENA_MEDIA_CARTRIDGE,
       PLENA_STATUS_CONTENT_UNRECOGNIZED,
       "cartucho de Interface 2: tiene que tener entre 1 y 16384 bytes",
       {}},
      {"zx-spectrum-48k",
       "juego.z80",
       test::z80_file(snapshot_source(true)),
       PLENA_MEDIA_NONE,
       PLENA_STATUS_WRONG_MACHINE,
       "juego.z80: snapshot de ZX Spectrum 128K: hace falta esa maquina",
       {"zx-spectrum-128k"}},
      {"zx-spectrum-48k",
       "juego.tap",
       ace_tape,
       PLENA_MEDIA_NONE,
       PLENA_STATUS_WRONG_MACHINE,
       "juego.tap: la cinta es de la Jupiter Ace (jupiter-ace)",
       {"jupiter-ace"}},
      {"zx-spectrum-48k",
       "juego.tap",
       tape_bytes,
       PLENA_MEDIA_DISK,
       PLENA_STATUS_CONTENT_UNRECOGNIZED,
       "contenido no reconocido para el ZX Spectrum: 'juego.tap'",
       {}},
      {"zx-spectrum-48k",
       "juego.dsk",
       tape_bytes,
       PLENA_MEDIA_TAPE,
       PLENA_STATUS_MEDIA_UNSUPPORTED,
       "formato 'dsk' todavia no soportado por el core sinclair-spectrum",
       {}},
      {"zx-spectrum-128k",
       "juego.z80",
       test::z80_file([] {
         // A 48K snapshot on a 128K machine is the one row that loads. It shows that only the
         // opposite direction is refused.
         auto s = snapshot_source(false);
         return s;
       }()),
       PLENA_MEDIA_NONE,
       PLENA_STATUS_OK,
       "",
       {}},
  };
  for (const Refusal& row : rows) {
    SCOPED_TRACE(std::string(row.machine) + " " + row.name);
    // A fresh machine for each row, so that the host's list holds nothing from an earlier refusal.
    Machine m(row.machine);
    EXPECT_EQ(m.core->load(row.name, row.bytes, row.kind), row.status);
    // The text is compared only for refusals, while the list of machines is checked for the
    // successful row too.
    if (row.status != PLENA_STATUS_OK) {
      EXPECT_EQ(m.core->error(), row.text);
    }
    EXPECT_EQ(m.host.other_machines, row.other_machine);
  }
}

TEST(SpectrumContent, CartridgesFillTheirPageAndPowerOn) {
  Machine m("zx-spectrum-plus3");  // no cartridge extensions: kind 3 still plugs it in
  ASSERT_EQ(m.core->load("uno.rom", test::Bytes{0x3E}, PLENA_MEDIA_CARTRIDGE), PLENA_STATUS_OK) << m.core->error();
  // The reference is used again after the second load, so this test counts on loading to change
  // the machine in place and not replace it.
  const SpectrumMachine& machine = m.core->machine().machine;
  EXPECT_TRUE(machine.cartridge);
  EXPECT_EQ(machine.peek(0), 0x3E);
  // A short cartridge is padded with 0xFF up to the end of its page.
  EXPECT_EQ(machine.peek(1), 0xFF);
  EXPECT_EQ(m.core->load("lleno.rom", test::Bytes(16384, 0x11), PLENA_MEDIA_CARTRIDGE), PLENA_STATUS_OK);
  EXPECT_EQ(machine.peek(0x3FFF), 0x11);
}

TEST(SpectrumContent, ASnapshotTakesItsPagingOnEachMachine) {
  Machine plus3("zx-spectrum-plus3");
  // The file is a 48K one, so the source's 0x13 plays no part and the machine must be set up to
  // look like a 48K.
  ASSERT_EQ(plus3.core->load("juego.z80", test::z80_file(snapshot_source(false))), PLENA_STATUS_OK)
      << plus3.core->error();
  const SpectrumMachine& m = plus3.core->machine().machine;
  // 0x30 selects bank 0, sets the ROM bit and locks further paging. With bit 2 of the second
  // register, 4, the two ROM bits pick ROM 3, the 48K BASIC of a +3.
  EXPECT_EQ(m.paging, 0x30);
  EXPECT_EQ(m.paging2, 4);
  EXPECT_EQ(m.peek(0x4000), 0x45);  // bank 5
  EXPECT_EQ(m.peek(0xC000), 0x40);  // bank 0
  EXPECT_EQ(m.cpu.pc, 0x8000);
  EXPECT_EQ(m.cpu.af, 0x1234);
  EXPECT_EQ(m.ula.border, 2);

  Machine m128("zx-spectrum-128k");
  ASSERT_EQ(m128.core->load("juego.z80", test::z80_file(snapshot_source(true))), PLENA_STATUS_OK);
  EXPECT_EQ(m128.core->machine().machine.paging, 0x13);
  // The 128K file brings its own paging: the low three bits of 0x13 give bank 3, which was filled
  // with 0x43.
  EXPECT_EQ(m128.core->machine().machine.peek(0xC000), 0x43);
}

// A 128K .sna with TR-DOS paged reads as a Pentagon file whose model was only guessed.
test::Bytes sna128_trdos() {
  // A 27-byte header, the 48K of memory as mapped, four bytes of 128K state and the five banks not
  // already in the 48K: 131103 bytes in all.
  test::Bytes file(27 + 49152 + 4 + 5 * 16384, 0);
  file[23] = 0x00;
  file[24] = 0xC0;  // SP
  file[27 + 49152] = 0x00;
  file[27 + 49152 + 1] = 0x80;  // PC
  file[27 + 49152 + 2] = 0x10;  // 0x7FFD: bank 0, ROM 1
  file[27 + 49152 + 3] = 1;     // TR-DOS paged
  return file;
}

TEST(SpectrumContent, A128kSnaWithTrdosPagedNeedsABetaInterface) {
  Machine scorpion("scorpion-zs256");
  ASSERT_EQ(scorpion.core->load("juego.sna", sna128_trdos()), PLENA_STATUS_OK) << scorpion.core->error();
  // The model was only a guess, so a Scorpion takes the file because it has the interface. The
  // plain 128K has none and is refused, with the guessed model as the suggestion.
  EXPECT_TRUE(scorpion.core->machine().machine.beta->paged);
  Machine m128("zx-spectrum-128k");
  EXPECT_EQ(m128.core->load("juego.sna", sna128_trdos()), PLENA_STATUS_WRONG_MACHINE);
  EXPECT_EQ(m128.core->error(), "juego.sna: snapshot de Pentagon 128K: hace falta esa maquina");
  EXPECT_EQ(m128.host.other_machines, (std::vector<std::string>{"pentagon-128k"}));
}

TEST(SpectrumContent, ARefusedSnapshotKeepsTheDisksInTheDrives) {
  Machine plus3("zx-spectrum-plus3");
  // This leaves a disk in drive A that counts as modified. Losing it to a refused load would lose
  // its changes.
  ASSERT_EQ(plus3.core->load("mio.dsk", {}, PLENA_MEDIA_NONE, 1), PLENA_STATUS_OK) << plus3.core->error();
  // A stored disk is read as a .dsk file, whatever the machine.
  const test::Bytes szx = test::szx_file(10, snapshot_source(true), 16, *media::new_formatted_disk({}));
  // The snapshot carries a disk of its own, so a load that changed disks before checking the
  // machine would replace mio.dsk.
  ASSERT_EQ(plus3.core->load("scorpion.szx", szx), PLENA_STATUS_WRONG_MACHINE);
  EXPECT_EQ(plus3.core->error(), "scorpion.szx: snapshot de Scorpion ZS-256: hace falta esa maquina");
  const auto units = plus3.core->units();
  ASSERT_GE(units.size(), 2u);
  // Stops here on a null name, since the comparison below needs a real string.
  ASSERT_NE(units[1].medium, nullptr);
  EXPECT_STREQ(units[1].medium, "mio.dsk");
  EXPECT_EQ(units[1].loaded, 1);
  EXPECT_EQ(units[1].modified, 1);

  // The Scorpion takes it, with its disk in drive A.
  Machine scorpion("scorpion-zs256");
  ASSERT_EQ(scorpion.core->load("scorpion.szx", szx), PLENA_STATUS_OK) << scorpion.core->error();
  const auto taken = scorpion.core->units();
  ASSERT_NE(taken[1].medium, nullptr);
  // The disk stored in a snapshot is named after it, with .dsk added.
  EXPECT_STREQ(taken[1].medium, "scorpion.szx.dsk");
  EXPECT_EQ(taken[1].loaded, 1);
  EXPECT_TRUE(scorpion.host.warnings.empty());
}

TEST(SpectrumContent, ATapeTypesTheBootKeysAndEmptiesDriveA) {
  Machine plus3("zx-spectrum-plus3");
  // A disk and a cartridge go in first, so that the tape load has something to remove.
  ASSERT_EQ(plus3.core->load("mio.dsk", {}, PLENA_MEDIA_NONE, 1), PLENA_STATUS_OK);
  ASSERT_EQ(plus3.core->load("c.rom", test::Bytes{1}, PLENA_MEDIA_CARTRIDGE), PLENA_STATUS_OK);
  // One block of length 2: the flag 0xFF and its checksum, which is also 0xFF because there are no
  // data bytes to combine with it.
  const test::Bytes tap{0x02, 0x00, 0xFF, 0xFF};
  ASSERT_EQ(plus3.core->load("juego.tap", tap), PLENA_STATUS_OK) << plus3.core->error();
  const SpectrumCoreMachine& core = plus3.core->machine();
  EXPECT_FALSE(core.machine.cartridge);
  // The keys are only queued at this point; they wait until the machine is ready for them.
  EXPECT_EQ(core.typist.state(), plena::TypistState::waiting_for_machine);
  EXPECT_EQ(core.start_up.origin, plena::TypingOrigin::boot_keys);
  EXPECT_FALSE(core.boot_from_disk);
  const auto units = plus3.core->units();
  // Unit 1 is drive A, now empty, and unit 0 is the tape deck holding the new file.
  EXPECT_EQ(units[1].loaded, 0);
  EXPECT_EQ(units[0].loaded, 1);
  EXPECT_STREQ(units[0].medium, "juego.tap");
}

TEST(SpectrumContent, ATrdosDiskWithoutBootGainsOneAndStartsTrdos) {
  Machine pentagon("pentagon-128k");
  ASSERT_EQ(pentagon.core->load("vacio.trd", media::new_trdos_disk()), PLENA_STATUS_OK) << pentagon.core->error();
  const SpectrumMachine& m = pentagon.core->machine().machine;
  EXPECT_TRUE(m.beta->paged);
  // Bit 4 selects the 48K BASIC ROM, the one TR-DOS works alongside, so it must be set together
  // with the paged interface.
  EXPECT_EQ(m.paging & 0x10, 0x10);
  // No keys are typed: TR-DOS is started by setting the machine's state directly, unlike the tape
  // case.
  EXPECT_EQ(pentagon.core->machine().typist.state(), plena::TypistState::idle);
  EXPECT_EQ(pentagon.core->units()[1].loaded, 1);
}

}  // namespace
}  // namespace plena::cores::spectrum
