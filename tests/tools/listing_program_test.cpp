// The listing commands through the built program, as a front end or a user runs them.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/forged_crc.hpp"
#include "support/run_executable.hpp"
#include "support/temp_dir.hpp"
#include "support/testdata.hpp"

namespace {

using Outcome = plena::test::ExecutableOutcome;

// Runs the program on a data root of its own, whose bios folder is empty.
class ListingProgram : public ::testing::Test {
 protected:
  Outcome run(std::vector<std::string> args, const std::string& stdout_path = {}) {
    args.insert(args.begin(), {"-datadir", (dir / "root").string()});
    return plena::test::run_executable(PLENUMBRA_EXE, args, stdout_path);
  }

  plena::test::TempDir dir;
};

TEST_F(ListingProgram, MachineListings) {
  const Outcome full = run({"-listfull", "SPECPL2?"});
  EXPECT_EQ(full.code, 0) << full.err;
  EXPECT_EQ(full.out,
            "Nombre:             MAME:       Descripcion:\n"
            "zx-spectrum-plus2a  specpl2a    \"ZX Spectrum +2A\" (Amstrad, 1987)\n");

  const Outcome media = run({"-listmedia", "zx81"});
  EXPECT_EQ(media.code, 0) << media.err;
  EXPECT_EQ(media.out,
            "Maquina:            Medio:      Extensiones:\n"
            "zx81                cinta       .p .81 .p81 .tzx\n");

  // Declared tape formats that nothing reads are set apart, not offered as if they loaded.
  const Outcome spectrum = run({"-listmedia", "zx-spectrum-48k"});
  EXPECT_EQ(spectrum.code, 0) << spectrum.err;
  EXPECT_EQ(spectrum.out,
            "Maquina:            Medio:      Extensiones:\n"
            "zx-spectrum-48k     cartucho    .rom\n"
            "                    snapshot    .sna .z80 .szx\n"
            "                    cinta       .tap .tzx  (todavia sin lector: .csw .wav)\n");

  const Outcome roms = run({"-listroms", "gx4000"});
  EXPECT_EQ(roms.code, 0) << roms.err;
  EXPECT_EQ(roms.out, "gx4000 (GX4000) no necesita ROMs de arranque.\n");

  const Outcome all = run({"-listfull"});
  EXPECT_EQ(all.code, 0) << all.err;
  EXPECT_NE(all.out.find("\nzx81                zx81        \"ZX81\" (Sinclair Research, 1981)\n"), std::string::npos);
}

TEST_F(ListingProgram, NoMatchGives3) {
  for (const char* command : {"-listfull", "-listmedia", "-listroms", "-verifyroms"}) {
    const Outcome o = run({command, "zz*"});
    EXPECT_EQ(o.code, 3) << command;
    EXPECT_EQ(o.out, "No hay maquinas que coincidan con 'zz*'.\n") << command;
  }
}

TEST_F(ListingProgram, VerifyRomsWithAnEmptyBiosFolderGives5) {
  const Outcome o = run({"-verifyroms", "zx81"});
  EXPECT_EQ(o.code, 5) << o.err;
  EXPECT_EQ(o.out,
            "zx81: zx81a.rom (8192 bytes, CRC32 4b1dd6eb) - NO ENCONTRADA\n"
            "zx81: INCOMPLETO\n"
            "\n"
            "1 maquinas con ROMs de arranque: 0 correctas, 1 incompletas.\n");
  EXPECT_NE(o.err.find("revisando las ROMs de arranque de "), std::string::npos) << o.err;
}

TEST_F(ListingProgram, ValidateTheCompiledDefinitions) {
  const Outcome o = run({"-validate"});
  EXPECT_EQ(o.code, 0) << o.err;
  EXPECT_EQ(o.out, "21 definiciones correctas, 0 con errores, 0 textos sin traducir.\n");
}

TEST_F(ListingProgram, MachineInformationDocuments) {
  const Outcome systems = run({"-listsystems"});
  EXPECT_EQ(systems.code, 0) << systems.err;
  EXPECT_TRUE(systems.out.starts_with("{\n  \"metadata_version\": 1,\n  \"systems\": [\n    {\n")) << systems.out;
  EXPECT_EQ(systems.out.find("\"test-pattern\""), std::string::npos);
  EXPECT_TRUE(systems.out.ends_with("\n  ]\n}\n"));

  const Outcome info = run({"-systeminfo", "ZX-SPECTRUM-48K"});
  EXPECT_EQ(info.code, 0) << info.err;
  EXPECT_TRUE(info.out.starts_with("{\n  \"metadata_version\": 1,\n  \"id\": \"zx-spectrum-48k\",\n")) << info.out;
  EXPECT_TRUE(info.out.ends_with("\n  ]\n}\n"));

  // The test-pattern core is always built in; the hidden machine is found by its id.
  const Outcome test_pattern = run({"-systeminfo", "test-pattern"});
  EXPECT_EQ(test_pattern.code, 0) << test_pattern.err;
  EXPECT_NE(test_pattern.out.find("\n  \"mame\": \"\",\n"), std::string::npos);
  EXPECT_NE(test_pattern.out.find("\n  \"available\": true,\n"), std::string::npos);

  const Outcome unknown = run({"-systeminfo", "nosuch"});
  EXPECT_EQ(unknown.code, 3);
  EXPECT_EQ(unknown.out, "");
  EXPECT_NE(unknown.err.find("maquina desconocida o con definicion invalida: nosuch"), std::string::npos)
      << unknown.err;
}

TEST_F(ListingProgram, UnwritableOutputGives7) {
  if (access("/dev/full", W_OK) != 0) PLENA_SKIP_ABSENT() << "no /dev/full";
  for (const char* command : {"-listfull", "-listmedia", "-listroms", "-validate", "-listsystems"}) {
    const Outcome o = run({command}, "/dev/full");
    EXPECT_EQ(o.code, 7) << command;
    EXPECT_NE(o.err.find("error: no se pudo escribir la salida: no queda espacio donde va la salida\n"),
              std::string::npos)
        << command << ": " << o.err;
  }
  EXPECT_EQ(run({"-systeminfo", "zx81"}, "/dev/full").code, 7);
}

// A file of the ROM's name that holds something else is told as there, with its CRC-32 and
// the one expected, by the listing and by a run: the user is not sent looking for it.
TEST_F(ListingProgram, ARomOfTheRightNameWithAnotherCrcIsToldAsSuch) {
  for (const std::string name : {"zx81a.rom", "otras/ZX81A.ROM"}) {
    std::filesystem::remove_all(dir / "root");
    dir.write("root/bios/" + name, plena::test::with_crc(std::vector<std::uint8_t>(8188, 0x5A), 0x12345678));
    const std::string told = "bios/" + name + " está, pero su CRC es 12345678 y se espera 4b1dd6eb";
    const Outcome listed = run({"-verifyroms", "zx81"});
    EXPECT_EQ(listed.code, 5) << listed.err;
    EXPECT_EQ(listed.out, "zx81: zx81a.rom (8192 bytes) - " + told +
                              "\nzx81: INCOMPLETO\n\n1 maquinas con ROMs de arranque: 0 correctas, 1 incompletas.\n");
    const Outcome ran = run({"zx81", "-headless", "-frames", "2", "-output", (dir / "captura").string()});
    EXPECT_EQ(ran.code, 5) << ran.err;
    EXPECT_NE(ran.err.find("BIOS faltante para zx81: zx81a.rom: " + told + "."), std::string::npos) << ran.err;
    EXPECT_EQ(ran.err.find("NO ENCONTRADA"), std::string::npos) << ran.err;
  }
}

// An index that places the ROM's file under a wrong CRC-32 does not hide it: the files are
// read again before the list calls the ROM missing, and the index is mended.
TEST_F(ListingProgram, AStaleBiosIndexDoesNotHideAPresentRom) {
  dir.write("root/bios/cualquiera.bin", plena::test::with_crc(std::vector<std::uint8_t>(8188, 0x5A), 0x4b1dd6eb));
  ASSERT_EQ(run({"-verifyroms", "zx81"}).code, 0);
  const auto cache = dir / "root" / "config" / "bios-index.json";
  std::string text = plena::test::read_text(cache);
  const std::string whole = "[1260246763,8192,0,0]";  // the CRC-32 4b1dd6eb of all 8192 bytes
  ASSERT_NE(text.find(whole), std::string::npos) << text;
  text.replace(text.find(whole), whole.size(), "[1260246764,8192,0,0]");
  dir.write("root/config/bios-index.json", text);

  const Outcome o = run({"-verifyroms", "zx81"});
  EXPECT_EQ(o.code, 0) << o.out << o.err;
  EXPECT_TRUE(o.out.starts_with("zx81: correcto\n")) << o.out;
  EXPECT_NE(o.err.find("bios: el indice guardado no coincidia con los archivos; se rehizo leyendolos\n"),
            std::string::npos)
      << o.err;
  EXPECT_NE(plena::test::read_text(cache).find(whole), std::string::npos);
}

// A damaged index of the bios folder is rebuilt, and the log says what was wrong with it.
TEST_F(ListingProgram, DamagedBiosIndexIsRebuiltWithItsReason) {
  const struct {
    const char* text;
    const char* reason;
  } cases[] = {
      {"{\"files\":[],\"schema_ver", "el archivo no es JSON valido (danado o cortado)"},
      {"[1, 2]", "el archivo no tiene un objeto JSON"},
      {"{\"files\":[],\"schema_version\":7}", "indice de otra version (se espera la 1)"},
  };
  for (const auto& c : cases) {
    dir.write("root/config/bios-index.json", std::string_view(c.text));
    const Outcome o = run({"-verifyroms", "zx81"});
    EXPECT_EQ(o.code, 5) << o.err;
    EXPECT_NE(o.err.find(std::string("bios: se descarta el indice guardado (") + c.reason + "); se arma de nuevo\n"),
              std::string::npos)
        << o.err;
  }
}

}  // namespace
