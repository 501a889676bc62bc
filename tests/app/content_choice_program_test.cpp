// Which file a run takes, which machine it proposes for one it cannot take, and when a run
// that stops after a load sees one: through the built program, with tapes, disks and
// archives made here. Skipped without the shared test data.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "archive/archive_fixtures.hpp"
#include "media/trdos.hpp"
#include "support/run_executable.hpp"
#include "support/temp_dir.hpp"
#include "support/testdata.hpp"

namespace {

using Bytes = std::vector<unsigned char>;

void put16(Bytes& out, unsigned value) {
  out.push_back(static_cast<unsigned char>(value & 0xFF));
  out.push_back(static_cast<unsigned char>(value >> 8 & 0xFF));
}

// A ROM-timed block of the Spectrum's LD-BYTES: flag, bytes, XOR checksum.
Bytes rom_block(unsigned char flag, const Bytes& bytes) {
  Bytes block{flag};
  block.insert(block.end(), bytes.begin(), bytes.end());
  unsigned char sum = 0;
  for (unsigned char b : block) sum ^= b;
  block.push_back(sum);
  return block;
}

// A BASIC program that prints a word: its header and its data.
std::vector<Bytes> basic_program() {
  const Bytes line = {0, 10, 8, 0, 0xF5, '"', 'H', 'O', 'L', 'A', '"', 0x0D};
  Bytes header = {0, 'h', 'o', 'l', 'a', ' ', ' ', ' ', ' ', ' ', ' '};
  put16(header, static_cast<unsigned>(line.size()));
  put16(header, 10);
  put16(header, static_cast<unsigned>(line.size()));
  return {rom_block(0x00, header), rom_block(0xFF, line)};
}

Bytes tap_file(const std::vector<Bytes>& blocks) {
  Bytes tap;
  for (const Bytes& block : blocks) {
    put16(tap, static_cast<unsigned>(block.size()));
    tap.insert(tap.end(), block.begin(), block.end());
  }
  return tap;
}

Bytes tzx_head() { return {'Z', 'X', 'T', 'a', 'p', 'e', '!', 0x1A, 1, 20}; }

// The program as standard-speed blocks of a .tzx.
Bytes spectrum_tzx() {
  Bytes tzx = tzx_head();
  for (const Bytes& block : basic_program()) {
    tzx.push_back(0x10);
    put16(tzx, 1000);
    put16(tzx, static_cast<unsigned>(block.size()));
    tzx.insert(tzx.end(), block.begin(), block.end());
  }
  return tzx;
}

// A record as the CPC's firmware writes it at 1000 baud (sync byte 0x2C, 256 bytes, a
// CRC), in a turbo-speed block: a tape no Spectrum ROM reads.
Bytes cpc_tzx() {
  Bytes data{0x2C};
  for (unsigned i = 0; i < 256; ++i) data.push_back(static_cast<unsigned char>(i));
  data.insert(data.end(), {0x12, 0x34, 0xFF, 0xFF, 0xFF, 0xFF});
  Bytes tzx = tzx_head();
  tzx.push_back(0x11);
  for (unsigned value : {2334u, 1167u, 1167u, 1167u, 2334u, 4096u}) put16(tzx, value);
  tzx.push_back(8);
  put16(tzx, 1000);
  tzx.insert(tzx.end(),
             {static_cast<unsigned char>(data.size() & 0xFF), static_cast<unsigned char>(data.size() >> 8), 0});
  tzx.insert(tzx.end(), data.begin(), data.end());
  return tzx;
}

class ContentChoice : public ::testing::Test {
 protected:
  bool add_roms(const std::vector<const char*>& names) {
    return plena::test::copy_testdata_roms(dir / "root" / "bios", names);
  }

  plena::test::ExecutableOutcome run(std::vector<std::string> args, const std::string& frames) {
    args.insert(args.end(), {"-headless", "-frames", frames, "-output", (dir / "captura").string(), "-datadir",
                             (dir / "root").string()});
    return plena::test::run_executable(PLENUMBRA_EXE, args);
  }

  nlohmann::json capture() { return nlohmann::json::parse(plena::test::read_text(dir / "captura.json")); }

  plena::test::TempDir dir;
};

// A tape the machine's loader cannot read plays to its end while the loader still waits:
// no load has ended, and the run goes to its last frame. The same machine's own tape
// ends the run after its load.
TEST_F(ContentChoice, OnlyTheMachinesOwnLoaderEndsARunAfterTheLoad) {
  if (!add_roms({"spectrum.rom", "cpc464.rom", "cpc6128.rom", "cpcados.rom"}))
    PLENA_SKIP_ABSENT() << "test data absent: the Spectrum and CPC ROMs";
  const auto spectrum = dir.write("programa.tzx", spectrum_tzx());
  const auto cpc = dir.write("registro.tzx", cpc_tzx());
  const struct {
    const char* machine;
    std::filesystem::path tape;
    const char* stop;
  } cases[] = {
      {"zx-spectrum-48k", cpc, "frames"},
      {"cpc-6128", spectrum, "frames"},
      {"cpc-464", spectrum, "frames"},
      {"zx-spectrum-48k", spectrum, "load_end"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.machine) + " " + c.tape.filename().string());
    const auto o = run({c.machine, c.tape.string(), "-stop_after_load", "1"}, "1500");
    ASSERT_EQ(o.code, 0) << o.err;
    const auto record = capture();
    EXPECT_EQ(record["stop"], c.stop);
    if (std::string(c.stop) == "frames") {
      EXPECT_EQ(record["frames"], 1500);
    } else {
      EXPECT_LT(record["frames"].get<int>(), 1500);
    }
  }
}

// A container with a tape and a disk: the +3 takes the disk, which its list of media puts
// before tapes, whatever the members' order; the 48K, which reads no disk, the tape.
TEST_F(ContentChoice, AnArchiveGivesTheMemberTheMachinePrefers) {
  if (!add_roms({"spectrum.rom", "40092.ic7", "40093.ic8"})) PLENA_SKIP_ABSENT() << "test data absent: the ROMs";
  const Bytes tape = tap_file(basic_program());
  // A +3 disk as its drive reads it: one track of nine 512-byte sectors numbered from 1.
  Bytes disk(256 + 256 + 9 * 512, 0);
  const std::string signature = "EXTENDED CPC DSK File\r\nDisk-Info\r\n";
  std::copy(signature.begin(), signature.end(), disk.begin());
  disk[0x30] = 1;
  disk[0x31] = 1;
  disk[0x34] = static_cast<unsigned char>((256 + 9 * 512) >> 8);
  const std::string track = "Track-Info\r\n";
  std::copy(track.begin(), track.end(), disk.begin() + 256);
  disk[256 + 0x14] = 2;
  disk[256 + 0x15] = 9;
  disk[256 + 0x16] = 0x4E;
  disk[256 + 0x17] = 0xE5;
  for (unsigned s = 0; s < 9; ++s) {
    unsigned char* info = disk.data() + 256 + 0x18 + 8 * s;
    info[2] = static_cast<unsigned char>(s + 1);
    info[3] = 2;
    info[6] = 0x00;
    info[7] = 0x02;
  }
  const auto zip = dir.write("juego.zip", plena::test::make_zip({{"game.tap", tape}, {"disk.dsk", disk}}).bytes);
  const auto loose_tape = dir.write("game.tap", tape);
  const auto loose_disk = dir.write("disk.dsk", disk);
  // The picture after the start: the +3 boots its disk or loads its tape, and tells them apart.
  const auto picture = [&](const char* machine, const std::filesystem::path& content) {
    const auto o = run({machine, content.string()}, "700");
    EXPECT_EQ(o.code, 0) << o.err;
    return o.code == 0 ? capture()["video_crc32"].get<std::string>() : std::string();
  };
  const std::string plus3_zip = picture("zx-spectrum-plus3", zip);
  EXPECT_EQ(plus3_zip, picture("zx-spectrum-plus3", loose_disk));
  EXPECT_NE(plus3_zip, picture("zx-spectrum-plus3", loose_tape));
  EXPECT_EQ(picture("zx-spectrum-48k", zip), picture("zx-spectrum-48k", loose_tape));
}

// A TR-DOS disk names the same machine to open it with, whichever machine refused it.
TEST_F(ContentChoice, ATrDosDiskProposesOneMachineFromEveryOther) {
  if (!add_roms({"spectrum.rom", "40092.ic7", "40093.ic8", "cpc6128.rom", "cpcados.rom", "zx81b.rom"}))
    PLENA_SKIP_ABSENT() << "test data absent: the ROMs";
  const auto trd = plena::media::new_trdos_disk();
  const auto disk = dir.write("juego.trd", Bytes(trd.begin(), trd.end()));
  for (const char* machine : {"zx-spectrum-48k", "zx-spectrum-plus3", "cpc-6128", "zx81"}) {
    SCOPED_TRACE(machine);
    const auto o = run({machine, disk.string()}, "5");
    EXPECT_EQ(o.code, 3) << o.err;
    EXPECT_NE(o.err.find("error: para abrirlo, elija la maquina pentagon-128k (-machine pentagon-128k)\n"),
              std::string::npos)
        << o.err;
  }
}

}  // namespace
