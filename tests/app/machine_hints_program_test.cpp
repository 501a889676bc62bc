// A machine is named for a file only when that machine takes it. The launcher's answer for
// empty, random, zeroed, cut and whole files of every extension, loose and inside a .zip and
// a .7z, handed to a machine of every family, is checked by loading the file into each
// machine named; a few whole runs show what the program says.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <future>
#include <iostream>
#include <map>
#include <random>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "app/data_root.hpp"
#include "archive/archive_fixtures.hpp"
#include "config/file_config_store.hpp"
#include "cores/msx/cbios_machines.hpp"
#include "data/embedded_data.hpp"
#include "media/cas_tape.hpp"
#include "media/dsk.hpp"
#include "media/msx_disk.hpp"
#include "media/trdos.hpp"
#include "sdk/plena_core.h"
#include "session/launcher.hpp"
#include "support/capture_logger.hpp"
#include "support/core_host.hpp"
#include "support/run_executable.hpp"
#include "support/shipped_definition.hpp"
#include "support/temp_dir.hpp"
#include "support/testdata.hpp"
#include "tests/cores/spectrum/snapshot_files.hpp"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;
using Outcome = plena::test::ExecutableOutcome;

Bytes operator+(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

Bytes text_bytes(std::string_view text) { return Bytes(text.begin(), text.end()); }

void put16(Bytes& b, std::size_t at, std::uint16_t v) {
  b[at] = static_cast<std::uint8_t>(v);
  b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}

void put32(Bytes& b, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// A Spectrum tape block: flag, data and the XOR of both.
Bytes checked_block(Bytes block) {
  std::uint8_t sum = 0;
  for (const std::uint8_t b : block) sum ^= b;
  block.push_back(sum);
  return block;
}

// A header and its 16 bytes of code, as the Spectrum's SAVE "juego" CODE writes them.
std::vector<Bytes> spectrum_blocks() {
  Bytes header = Bytes{0x00, 0x03} + text_bytes("juego     ") + Bytes{16, 0, 0x00, 0x80, 0x00, 0x80};
  return {checked_block(header), checked_block(Bytes{0xFF} + Bytes(16, 0xC9))};
}

Bytes tap_of(const std::vector<Bytes>& blocks) {
  Bytes out;
  for (const Bytes& block : blocks) {
    Bytes length(2);
    put16(length, 0, static_cast<std::uint16_t>(block.size()));
    out = out + length + block;
  }
  return out;
}

Bytes tzx_of(const std::vector<Bytes>& blocks) {
  Bytes out = text_bytes("ZXTape!\x1A") + Bytes{1, 20};
  for (const Bytes& block : blocks) {
    Bytes head{0x10, 0, 0, 0, 0};
    put16(head, 1, 1000);
    put16(head, 3, static_cast<std::uint16_t>(block.size()));
    out = out + head + block;
  }
  return out;
}

// The Ace keeps no flag byte: a 26-byte header of a bytes file, then its data.
Bytes ace_tap() {
  Bytes header = Bytes{0x20} + text_bytes("juego     ") + Bytes(15, 0);
  put16(header, 11, 16);
  put16(header, 13, 0x4000);
  return tap_of({header, Bytes(17, 0x55)});
}

// An Ace snapshot of the 35K machine: RAM up to 0xC000, zero registers, the end marker.
Bytes ace_snapshot() { return Bytes(0x80, 0) + Bytes{0x00, 0xC0} + Bytes{0xED, 0x00}; }

// One that needs the 48 KB RAM pack: its RAM reaches the top of the memory (stored as 0).
Bytes ace_snapshot_51k() { return Bytes(0x80, 0) + Bytes{0x00, 0x00} + Bytes{0xED, 0x00}; }

// A snapshot of the 128K, its eight banks zeroed: .z80, .szx, and .sna with its paging byte.
plena::cores::spectrum::test::SnapshotSource spectrum_128k_source() {
  plena::cores::spectrum::test::SnapshotSource source;
  source.is_128k = true;
  source.registers.sp = 0x8000;
  for (Bytes& bank : source.banks) bank.assign(0x4000, 0);
  return source;
}

Bytes spectrum_128k_z80() { return plena::cores::spectrum::test::z80_file(spectrum_128k_source()); }

Bytes spectrum_128k_szx() { return plena::cores::spectrum::test::szx_file(2, spectrum_128k_source(), 8); }

Bytes spectrum_128k_sna() {
  Bytes bytes(49179 + 4 + 5 * 0x4000, 0);
  bytes[24] = 0x80;
  return bytes;
}

// A 48K .sna whose stack, at 0x8000, holds where it goes on.
Bytes spectrum_sna() {
  Bytes bytes(49179, 0);
  bytes[24] = 0x80;
  return bytes;
}

// A 48K .z80 of the first version, stored without compression, going on at 0x8000.
Bytes spectrum_z80() {
  Bytes header(30, 0);
  put16(header, 6, 0x8000);
  put16(header, 8, 0xFF00);
  return header + Bytes(49152, 0);
}

Bytes szx_chunk(std::string_view id, const Bytes& data) {
  Bytes head = text_bytes(id) + Bytes(4, 0);
  put32(head, 4, static_cast<std::uint32_t>(data.size()));
  return head + data;
}

Bytes spectrum_szx() {
  Bytes registers(37, 0);
  put16(registers, 22, 0x8000);
  Bytes out = text_bytes("ZXST") + Bytes{1, 4, 1, 0} + szx_chunk("Z80R", registers);
  for (const std::uint8_t page : {5, 2, 0}) out = out + szx_chunk("RAMP", Bytes{0, 0, page} + Bytes(16384, 0));
  return out;
}

Bytes cpc_sna() {
  Bytes bytes(0x100 + 0x10000, 0);
  std::copy_n("MV - SNA", 8, bytes.begin());
  bytes[0x6B] = 64;
  return bytes;
}

// A snapshot of the third version: its RAM and the model it was taken on, by the file's
// code (2 the 6128, 4 the 6128 Plus, 6 the GX4000).
Bytes cpc_model_sna(std::uint8_t model, std::uint16_t kilobytes) {
  Bytes bytes(0x100 + kilobytes * std::size_t{1024}, 0);
  std::copy_n("MV - SNA", 8, bytes.begin());
  bytes[0x10] = 3;
  put16(bytes, 0x6B, kilobytes);
  bytes[0x6D] = model;
  return bytes;
}

Bytes cpc_cartridge() {
  Bytes out = text_bytes("RIFF") + Bytes(4, 0) + text_bytes("AMS!") + szx_chunk("cb00", Bytes(16384, 0xC9));
  put32(out, 4, static_cast<std::uint32_t>(out.size() - 8));
  return out;
}

Bytes interface2_cartridge() { return Bytes{0xF3, 0xAF} + Bytes(16382, 0); }

// An MSX cartridge header: "AB" and the address of the code it runs.
Bytes msx_cartridge() {
  Bytes bytes(16384, 0xC9);
  bytes[0] = 'A';
  bytes[1] = 'B';
  put16(bytes, 2, 0x4010);
  return bytes;
}

Bytes msx_tape() {
  const Bytes header = Bytes(10, 0xD0) + text_bytes("JUEGO ");
  const Bytes mark(plena::media::CAS_HEADER.begin(), plena::media::CAS_HEADER.end());
  return mark + header + mark + Bytes{0x00, 0x90, 0x0F, 0x90, 0x00, 0x90} + Bytes(16, 0xC9);
}

// A TR-DOS archive of one 256-byte code file, with the sum of its bytes at the end.
Bytes scl_file() {
  Bytes out =
      text_bytes("SINCLAIR") + Bytes{1} + text_bytes("juego   C") + Bytes{0x00, 0x80, 0x00, 0x01, 1} + Bytes(256, 0xC9);
  std::uint32_t sum = 0;
  for (const std::uint8_t b : out) sum += b;
  Bytes tail(4);
  put32(tail, 0, sum);
  return out + tail;
}

// A ZX81 program is its memory from 0x4009: any bytes up to the size of its RAM.
Bytes zx81_program() { return Bytes(116, 0) + Bytes{0x76, 0x80}; }

Bytes csw_file() {
  return text_bytes("Compressed Square Wave\x1A") + Bytes{2, 0, 0x44, 0xAC, 0, 0, 1, 0} + Bytes(64, 1);
}

Bytes wav_file() {
  Bytes out = text_bytes("RIFF") + Bytes(4, 0) + text_bytes("WAVEfmt ") + Bytes{16, 0, 0, 0, 1, 0, 1, 0} +
              Bytes{0x44, 0xAC, 0, 0, 0x44, 0xAC, 0, 0, 1, 0, 8, 0} + text_bytes("data") + Bytes{64, 0, 0, 0} +
              Bytes(64, 0x80);
  put32(out, 4, static_cast<std::uint32_t>(out.size() - 8));
  return out;
}

struct Real {
  const char* extension;
  const char* made_for;  // a machine that reads it
  Bytes bytes;
};

std::vector<Real> real_files() {
  plena::media::NewDiskFormat cpc_format;
  cpc_format.first_sector = 0xC1;
  const Bytes trd = plena::media::new_trdos_disk();
  return {
      {"tap", "zx-spectrum-48k", tap_of(spectrum_blocks())},
      {"tap", "jupiter-ace", ace_tap()},
      {"tzx", "zx-spectrum-48k", tzx_of(spectrum_blocks())},
      {"cdt", "cpc-464", tzx_of(spectrum_blocks())},
      {"csw", "zx-spectrum-48k", csw_file()},
      {"wav", "zx-spectrum-48k", wav_file()},
      {"sna", "zx-spectrum-48k", spectrum_sna()},
      {"sna", "cpc-464", cpc_sna()},
      {"sna", "cpc-6128", cpc_model_sna(2, 128)},
      {"sna", "cpc-6128-plus", cpc_model_sna(4, 128)},
      {"z80", "zx-spectrum-48k", spectrum_z80()},
      {"szx", "zx-spectrum-48k", spectrum_szx()},
      {"rom", "zx-spectrum-48k", interface2_cartridge()},
      {"rom", "msx-cf3000", msx_cartridge()},
      {"mx1", "msx-cf3000", msx_cartridge()},
      {"mx2", "msx-cf3000", msx_cartridge()},
      {"dsk", "zx-spectrum-plus3", *plena::media::new_formatted_disk({})},
      {"dsk", "cpc-6128", *plena::media::new_formatted_disk(cpc_format)},
      {"dsk", "msx-nms8250", plena::media::new_msx_disk()},
      {"trd", "pentagon-128k", trd},
      {"scl", "pentagon-128k", scl_file()},
      {"p", "zx81", zx81_program()},
      {"81", "zx81", zx81_program()},
      {"p81", "zx81", text_bytes("JUEG") + Bytes{'O' - 'A' + 38 + 0x80} + zx81_program()},
      {"ace", "jupiter-ace", ace_snapshot()},
      {"cas", "msx-cf3000", msx_tape()},
      {"tsx", "msx-cf3000", tzx_of(spectrum_blocks())},
      {"cpr", "gx4000", cpc_cartridge()},
      {"bin", "test-pattern", Bytes(256, 0x5A)},
  };
}

// A machine of every family, and the Pentagon and the Plus for the formats only they read.
constexpr const char* running_machines[] = {"zx-spectrum-48k", "pentagon-128k", "zx81",        "jupiter-ace",
                                            "cpc-464",         "cpc-6128-plus", "msx-nms8250", "test-pattern"};

struct Variant {
  std::string kind;
  Bytes bytes;
  std::uint32_t seed = 0;
};

std::vector<Variant> variants_of(const Bytes& real, std::uint32_t seed) {
  std::mt19937 random(seed);
  Bytes noise(real.size());
  for (std::uint8_t& b : noise) b = static_cast<std::uint8_t>(random());
  return {{"vacio", {}},
          {"azar", noise, seed},
          {"ceros", Bytes(real.size(), 0)},
          {"cortado", Bytes(real.begin(), real.begin() + static_cast<std::ptrdiff_t>(real.size() / 2))},
          {"entero", real}};
}

const plena_core_api* core_api(std::string_view core) {
  for (const plena_core_entry_fn entry : plena_builtin_cores) {
    if (entry == nullptr) continue;
    const plena_core_api* api = entry();
    plena_core_info info{};
    if (api->info(&info) == PLENA_STATUS_OK && core == info.id) return api;
  }
  return nullptr;
}

class MachineHints : public ::testing::Test {
 protected:
  MachineHints()
      : folders(with_test_roms(plena::user_folders(dir / "datos"))),
        launcher(folders, plena::load_embedded_data_files(), built_cores().data(), built_cores().size(),
                 plena::test::capture_logger(log),
                 std::make_unique<plena::config::FileConfigStore>(folders.config, quiet())) {}

  // The boot ROMs come from the test data, found by their CRC-32 as the program finds them.
  static plena::UserFolders with_test_roms(plena::UserFolders folders) {
    if (const auto testdata = plena::test::testdata_dir()) folders.bios = *testdata / "roms";
    return folders;
  }

  static const std::vector<plena_core_entry_fn>& built_cores() {
    static const std::vector<plena_core_entry_fn> built = [] {
      std::vector<plena_core_entry_fn> out;
      for (const plena_core_entry_fn entry : plena_builtin_cores) {
        if (entry != nullptr) out.push_back(entry);
      }
      return out;
    }();
    return built;
  }

  plena::Logger quiet() { return plena::test::capture_logger(log); }

  const plena::MachineDefinition& machine(std::string_view id) const {
    for (const auto& definition : launcher.catalogue.definitions) {
      if (definition.id == id) return definition;
    }
    throw std::runtime_error("no such machine");
  }

  // Whether `id`, started with its boot ROMs, takes the file; its refusal otherwise.
  std::optional<std::string> refusal(const std::string& id, const std::string& name, const Bytes& bytes) {
    const auto key = id + '\n' + name + '\n' + std::string(bytes.begin(), bytes.end());
    if (const auto known = verdicts.find(key); known != verdicts.end()) return known->second;
    const plena::MachineDefinition& definition = machine(id);
    plena::test::RecordingHost host;
    if (definition.core == "msx") {
      if (!plena::cores::msx::test::add_cbios_stand_ins(host, definition.document)) {
        return verdicts[key] = "cbios is not installed";
      }
    } else {
      auto setup = launcher.make_session_config({id, std::nullopt, std::nullopt});
      if (!setup) return verdicts[key] = "not set up: " + setup.error().message;
      for (auto& image : setup->config.rom_images) host.roms[image.name] = std::move(image.bytes);
    }
    const plena_core_api* api = core_api(definition.core);
    if (api == nullptr) return verdicts[key] = "no core " + definition.core;
    plena::test::CoreInstance core(*api, id.c_str(), host, definition.document);
    if (core.status() != PLENA_STATUS_OK) return verdicts[key] = "not started: " + core.error();
    if (core.load(name, bytes) != PLENA_STATUS_OK) return verdicts[key] = core.error();
    return verdicts[key] = std::nullopt;
  }

  plena::test::TempDir dir;
  std::vector<std::string> log;
  plena::UserFolders folders;
  plena::Launcher launcher;
  std::map<std::string, std::optional<std::string>> verdicts;
};

struct Tally {
  int files = 0;
  int named = 0;
  int taken = 0;
};

struct Case {
  const Real* real;
  Variant variant;
  std::string member;
};

TEST_F(MachineHints, EveryMachineNamedTakesTheFile) {
  if (!plena::test::testdata_dir()) PLENA_SKIP_ABSENT() << "test data absent: the boot ROMs";
  if (!fs::exists("/usr/bin/7z")) PLENA_SKIP_ABSENT() << "7z absent";
  const std::vector<Real> reals = real_files();
  std::vector<Case> cases;
  std::uint32_t seed = 0x1190;
  std::string seven_zip_jobs;
  for (const Real& real : reals) {
    for (Variant& variant : variants_of(real.bytes, ++seed)) {
      const std::string member = fmt::format("juego{}.{}", cases.size(), real.extension);
      const fs::path loose = dir.write(member, std::vector<unsigned char>(variant.bytes.begin(), variant.bytes.end()));
      const auto zip_bytes = plena::test::make_zip({{member, variant.bytes}}).bytes;
      dir.write(member + ".zip", std::vector<unsigned char>(zip_bytes.begin(), zip_bytes.end()));
      seven_zip_jobs += (dir / (member + ".7z")).string() + "\n" + loose.string() + "\n";
      cases.push_back({&real, std::move(variant), member});
    }
  }
  // Debian's 7z makes the .7z files, four at a time: one after the other they would take
  // most of the test's time.
  std::ofstream(dir / "7z-jobs") << seven_zip_jobs;
  ASSERT_TRUE(plena::test::run_quiet("xargs -d '\\n' -P 4 -n 2 /usr/bin/7z a -bd -y < " +
                                     plena::test::quoted(dir / "7z-jobs")));

  std::map<std::string, Tally> tally;
  for (const Case& c : cases) {
    const std::string_view extension = c.real->extension;
    for (const fs::path& file : {dir / c.member, dir / (c.member + ".zip"), dir / (c.member + ".7z")}) {
      ASSERT_TRUE(fs::exists(file)) << file;
      for (const char* running : running_machines) {
        Tally& row = tally[std::string(extension)];
        ++row.files;
        const auto named = launcher.suggest_machine(file, machine(running));
        if (!named) continue;
        ++row.named;
        const auto refused = refusal(*named, c.member, c.variant.bytes);
        if (!refused) ++row.taken;
        EXPECT_FALSE(refused) << file.filename().string() << " (" << c.variant.kind << ", from " << c.real->made_for
                              << ", seed " << c.variant.seed << ") on " << running << " names " << *named
                              << ", which refuses it: " << *refused;
      }
    }
    // A whole file of one family is named a machine from the test pattern; a .tzx, which
    // several families read, and a .csw or .wav, which none reads yet, are not.
    if (c.variant.kind == "entero" && extension != "bin") {
      const bool one_family = extension != "tzx" && extension != "csw" && extension != "wav";
      EXPECT_EQ(launcher.suggest_machine(dir / c.member, machine("test-pattern")).has_value(), one_family)
          << c.member << " from " << c.real->made_for;
    }
  }
  std::string summary = "extension: archivos, con maquina nombrada, tomados por ella\n";
  for (const auto& [extension, row] : tally) {
    summary += fmt::format("  .{}: {}, {}, {}\n", extension, row.files, row.named, row.taken);
  }
  std::cout << summary;
}

// What the program says: a .ace no Ace can read names no machine on three families, and the
// Ace says why; an empty .rom names no Spectrum from the Pentagon; a whole snapshot is named
// the Ace, which then runs it.
class MachineHintRuns : public ::testing::Test {
 protected:
  Outcome run(std::vector<std::string> args) {
    return plena::test::run_executable(
        PLENUMBRA_EXE, plena::test::headless_run_arguments(std::move(args), 2, dir / "root", "captura"));
  }
  bool add_roms(const std::vector<const char*>& names) {
    return plena::test::copy_testdata_roms(dir / "root" / "bios", names);
  }
  // The file loose, in a .zip and in a .7z; nothing when the .7z cannot be made.
  std::vector<fs::path> loose_and_archived(const std::string& name, const Bytes& bytes) {
    const fs::path loose = dir.write(name, std::vector<unsigned char>(bytes.begin(), bytes.end()));
    const auto zip = plena::test::make_zip({{name, bytes}}).bytes;
    const fs::path zipped = dir.write(name + ".zip", std::vector<unsigned char>(zip.begin(), zip.end()));
    const fs::path seven = dir / (name + ".7z");
    if (!plena::test::run_quiet("/usr/bin/7z a -bd -y " + plena::test::quoted(seven) + " " +
                                plena::test::quoted(loose))) {
      return {};
    }
    return {loose, zipped, seven};
  }
  plena::test::TempDir dir;
};

// The machine a snapshot states is named wherever its bytes are: loose, in a .zip or in a
// .7z, the GX4000 names the 6128 Plus for one of the Plus and the 464 for one that states no
// model, which then run them, and names no machine for one of its own, which no machine
// resumes.
TEST_F(MachineHintRuns, ASnapshotNamesTheModelItStatesLooseOrInAnArchive) {
  if (!add_roms({"plus_en.bin", "cpc464.rom"})) PLENA_SKIP_ABSENT() << "test data absent: CPC ROMs";
  if (!fs::exists("/usr/bin/7z")) PLENA_SKIP_ABSENT() << "7z absent";
  const struct {
    const char* name;
    Bytes bytes;
    std::string named;  // empty: none
  } cases[] = {
      {"plus.sna", cpc_model_sna(4, 128), "cpc-6128-plus"},
      {"primera.sna", cpc_sna(), "cpc-464"},  // states no model: any CPC's, the first
      {"consola.sna", cpc_model_sna(6, 64), ""},
  };
  for (const auto& c : cases) {
    const std::vector<fs::path> files = loose_and_archived(c.name, c.bytes);
    ASSERT_EQ(files.size(), 3u) << c.name;
    for (const fs::path& file : files) {
      SCOPED_TRACE(file.filename().string());
      const Outcome o = run({"gx4000", file.string()});
      EXPECT_EQ(o.code, 3) << o.err;
      if (c.named.empty()) {
        EXPECT_EQ(o.err.find("elija la maquina"), std::string::npos) << o.err;
      } else {
        EXPECT_NE(o.err.find("para abrirlo, elija la maquina " + c.named + " (-machine " + c.named + ")"),
                  std::string::npos)
            << o.err;
        const Outcome named = run({c.named, file.string()});
        EXPECT_EQ(named.code, 0) << named.err;
      }
    }
  }
}

// The machine a file names is the same from every machine that refuses it, wherever the
// file is: loose, in a .zip or in a .7z; and the machine named runs it as it is. A disk of
// the +3 is the +3's, also from a CPC whose drive reads any .dsk; a CPC data disk the 6128's,
// also from the 464 Plus; a snapshot names a machine with memory enough for it, or none.
TEST_F(MachineHintRuns, EveryOtherMachineNamesTheSameOneAndItRunsTheFile) {
  if (!add_roms({"spectrum.rom", "zx128_0.rom", "zx128_1.rom", "zxp2_0.rom", "zxp2_1.rom", "40092.ic7", "40093.ic8",
                 "128p-0.rom", "trd503.rom", "scorp294.rom", "zx81b.rom", "rom-a.z1", "rom-b.z2", "cpc464.rom",
                 "cpc6128.rom", "cpcados.rom", "plus_en.bin"})) {
    PLENA_SKIP_ABSENT() << "test data absent: the boot ROMs";
  }
  if (!fs::exists("/usr/bin/7z")) PLENA_SKIP_ABSENT() << "7z absent";
  plena::media::NewDiskFormat cpc_format;
  cpc_format.first_sector = 0xC1;
  const struct {
    const char* name;
    Bytes bytes;
    std::string named;  // empty: none
  } cases[] = {
      {"plus3.dsk", *plena::media::new_formatted_disk({}), "zx-spectrum-plus3"},
      {"cpc.dsk", *plena::media::new_formatted_disk(cpc_format), "cpc-6128"},
      {"grande.ace", ace_snapshot_51k(), ""},
      {"juego.ace", ace_snapshot(), "jupiter-ace"},
      {"s128.z80", spectrum_128k_z80(), "zx-spectrum-128k"},
      {"s128.sna", spectrum_128k_sna(), "zx-spectrum-128k"},
      {"s128.szx", spectrum_128k_szx(), "zx-spectrum-128k"},
      {"c464-128k.sna", cpc_model_sna(0, 128), "cpc-6128"},  // a 464 with 128 KB: a 6128's memory
      {"c192k.sna", cpc_model_sna(2, 192), ""},              // no model has that much
  };
  // Every machine of the catalogue that starts with the ROMs of the test data.
  const std::vector<std::string> machines{
      "zx-spectrum-48k",   "zx-spectrum-128k", "zx-spectrum-plus2", "zx-spectrum-plus2a",
      "zx-spectrum-plus3", "pentagon-128k",    "scorpion-zs256",    "zx81",
      "jupiter-ace",       "cpc-464",          "cpc-464-plus",      "cpc-6128",
      "cpc-6128-plus",     "gx4000",           "test-pattern"};
  // The first run writes the ROM index, which the runs side by side then only read.
  run({"test-pattern"});
  const std::string hint = "para abrirlo, elija la maquina ";
  for (const auto& c : cases) {
    const std::vector<fs::path> files = loose_and_archived(c.name, c.bytes);
    ASSERT_EQ(files.size(), 3u) << c.name;
    for (const fs::path& file : files) {
      // Four runs at a time: a refusal writes nothing.
      for (std::size_t first = 0; first < machines.size(); first += 4) {
        const std::size_t end = std::min(first + 4, machines.size());
        std::vector<std::future<Outcome>> batch;
        for (std::size_t i = first; i < end; ++i) {
          batch.push_back(std::async(std::launch::async, [&, i] { return run({machines[i], file.string()}); }));
        }
        for (std::size_t i = first; i < end; ++i) {
          const Outcome o = batch[i - first].get();
          SCOPED_TRACE(file.filename().string() + " on " + machines[i]);
          if (o.code == 0) continue;  // the machine takes it
          EXPECT_EQ(o.code, 3) << o.err;
          const auto at = o.err.find(hint);
          const auto from = at + hint.size();
          const std::string named = at == std::string::npos ? "" : o.err.substr(from, o.err.find(' ', from) - from);
          EXPECT_EQ(named, c.named) << o.err;
        }
      }
      if (!c.named.empty()) {
        const Outcome o = run({c.named, file.string()});
        EXPECT_EQ(o.code, 0) << file.filename().string() << " on " << c.named << ": " << o.err;
      }
    }
  }
}

TEST_F(MachineHintRuns, AnAceNoAceReadsNamesNoMachine) {
  if (!add_roms({"spectrum.rom", "zx81b.rom", "cpc464.rom", "rom-a.z1", "rom-b.z2"})) {
    PLENA_SKIP_ABSENT() << "test data absent: the boot ROMs";
  }
  const Bytes whole = ace_snapshot();
  const fs::path empty = dir.write("z.ace", std::string_view());
  const fs::path cut = dir.write("cortado.ace", std::vector<unsigned char>(whole.begin(), whole.end() - 2));
  for (const fs::path& file : {empty, cut}) {
    for (const char* family : {"zx-spectrum-48k", "zx81", "cpc-464"}) {
      SCOPED_TRACE(file.filename().string() + " on " + family);
      const Outcome o = run({family, file.string()});
      EXPECT_EQ(o.code, 3) << o.err;
      EXPECT_EQ(o.err.find("elija la maquina"), std::string::npos) << o.err;
    }
    const Outcome ace = run({"jupiter-ace", file.string()});
    EXPECT_NE(ace.err.find(".ace: falta el marcador de fin (ED 00)"), std::string::npos) << ace.err;
  }
}

TEST_F(MachineHintRuns, AnEmptyCartridgeNamesNoSpectrum) {
  if (!add_roms({"128p-0.rom", "zx128_1.rom", "trd503.rom"})) PLENA_SKIP_ABSENT() << "test data absent: Pentagon ROMs";
  const fs::path empty = dir.write("vacio.rom", std::string_view());
  const Outcome o = run({"pentagon-128k", empty.string()});
  EXPECT_EQ(o.code, 3) << o.err;
  EXPECT_EQ(o.err.find("elija la maquina"), std::string::npos) << o.err;
}

TEST_F(MachineHintRuns, AWholeAceSnapshotIsNamedTheAceWhichRunsIt) {
  if (!add_roms({"spectrum.rom", "rom-a.z1", "rom-b.z2"})) PLENA_SKIP_ABSENT() << "test data absent: the boot ROMs";
  const Bytes whole = ace_snapshot();
  const fs::path file = dir.write("juego.ace", std::vector<unsigned char>(whole.begin(), whole.end()));
  const Outcome spectrum = run({"zx-spectrum-48k", file.string()});
  EXPECT_EQ(spectrum.code, 3) << spectrum.err;
  EXPECT_NE(spectrum.err.find("para abrirlo, elija la maquina jupiter-ace (-machine jupiter-ace)"), std::string::npos)
      << spectrum.err;
  const Outcome ace = run({"jupiter-ace", file.string()});
  EXPECT_EQ(ace.code, 0) << ace.err;
}

}  // namespace
