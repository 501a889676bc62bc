/*
 * Checks read_definition, which turns a machine's JSON definition into a SpectrumConfig or an
 * error. One table compares the records of eight shipped machines. A second edits a shipped
 * document and expects a refusal with an exact message, and a third makes edits that must still be
 * accepted. Expected values mirror the shipped definitions, so changing one of those can break a
 * row here with no change to the reader.
 */
#include "cores/spectrum/definition_reader.hpp"

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cores/spectrum/definition_fixture.hpp"
#include "cores/spectrum/ula.hpp"

namespace plena::cores::spectrum {
namespace {

using nlohmann::json;
using test::shipped_definition;

// Rows are filled by position, so a new field must go in at the same place in the struct and in
// the rows. Swapping neighbours of one type, such as ay, fdc and beta, would still compile and
// compare the wrong values.
struct ShippedRow {
  const char* id;
  std::uint32_t clock;
  std::uint32_t rom_banks;
  std::uint32_t tape_rom;
  // One number per ROM group: how many file names it lists. A group can cover several banks: the
  // plus2a has four banks and {4, 4}, so two groups of two banks with four names each.
  std::vector<std::size_t> group_sizes;
  std::uint32_t ram_banks;
  PagingScheme paging;
  // Ascending, as the test's loop collects them. Without paging, index 0 is the 16 KB page at
  // 0x4000, so {0} means 0x4000 to 0x7FFF; with paging these are RAM bank numbers.
  std::vector<std::uint32_t> contended;
  const char* model;
  // The other three borders are 48 throughout the table. With 192 picture lines, 48 + 192 + 56
  // gives 296 lines, and the Pentagon's 48 + 192 + 48 gives 288.
  std::uint32_t border_bottom;
  bool ay;
  bool fdc;
  bool beta;
  std::uint32_t height;
  double aspect;
  UlaBoard board;
  // Follows the disk hardware: dsk goes with fdc, trd and scl with beta, and a machine with
  // neither has an empty list.
  std::vector<std::string> disks;
  std::vector<std::string> cartridges;
  BasicDialect dialect;
};

// Values shared by the eight machines, such as the side borders and the tape extensions, are
// written in the loop and not in the table; a machine that differs in one needs a new column.
TEST(SpectrumDefinitionReader, ShippedDefinitionsGiveTheirRecords) {
  const std::vector<ShippedRow> rows = {
      {"zx-spectrum-16k",
       3500000,
       1,
       0,
       {1},
       1,
       PagingScheme::none,
       {0},
       "48k",
       56,
       false,
       false,
       false,
       296,
       1.0000091,
       UlaBoard::issue3,
       {},
       {"rom"},
       BasicDialect::basic48},
      {"zx-spectrum-48k",
       3500000,
       1,
       0,
       {1},
       3,
       PagingScheme::none,
       {0},
       "48k",
       56,
       false,
       false,
       false,
       296,
       1.0000091,
       UlaBoard::issue3,
       {},
       {"rom"},
       BasicDialect::basic48},
      {"zx-spectrum-128k",
       3546900,
       2,
       1,
       {2, 2},
       8,
       PagingScheme::spectrum128,
       {1, 3, 5, 7},
       "128k",
       56,
       true,
       false,
       false,
       296,
       1.0000091,
       UlaBoard::issue3,
       {},
       {"rom"},
       BasicDialect::basic128},
      {"zx-spectrum-plus2",
       3546900,
       2,
       1,
       {3, 3},
       8,
       PagingScheme::spectrum128,
       {1, 3, 5, 7},
       "128k",
       56,
       true,
       false,
       false,
       296,
       1.0000091,
       UlaBoard::issue3,
       {},
       {"rom"},
       BasicDialect::basic128},
      {"zx-spectrum-plus2a",
       3546900,
       4,
       3,
       {4, 4},
       8,
       PagingScheme::plus3,
       {4, 5, 6, 7},
       "plus2a",
       56,
       true,
       false,
       false,
       296,
       1.0000091,
       UlaBoard::plus2a,
       {},
       {"rom"},
       BasicDialect::basic128},
      {"zx-spectrum-plus3",
       3546900,
       4,
       3,
       {6, 6},
       8,
       PagingScheme::plus3,
       {4, 5, 6, 7},
       "plus2a",
       56,
       true,
       true,
       false,
       296,
       1.0000091,
       UlaBoard::plus2a,
       {"dsk"},
       {"rom"},
       BasicDialect::basic128},
      {"pentagon-128k",
       3500000,
       2,
       1,
       {2, 2},
       8,
       PagingScheme::spectrum128,
       {},
       "pentagon",
       48,
       true,
       false,
       true,
       288,
       0.9999818,
       UlaBoard::issue3,
       {"trd", "scl"},
       {},
       BasicDialect::basic128},
      {"scorpion-zs256",
       3500000,
       4,
       1,
       {3, 3, 3, 3},
       16,
       PagingScheme::scorpion,
       {},
       "scorpion",
       56,
       true,
       false,
       true,
       296,
       1.0000091,
       UlaBoard::issue3,
       {"trd", "scl"},
       {},
       BasicDialect::basic128},
  };
  for (const ShippedRow& row : rows) {
    SCOPED_TRACE(row.id);
    auto read = read_definition(shipped_definition(row.id));
    // A failed read has no config for *read to give, so the test must stop here. ASSERT leaves the
    // whole test, and the rows after a failing one do not run.
    ASSERT_TRUE(read.has_value()) << read.error().message;
    const SpectrumConfig& config = *read;
    EXPECT_EQ(config.cpu_clock_hz, row.clock);
    EXPECT_EQ(config.rom_banks, row.rom_banks);
    EXPECT_EQ(config.tape_rom, row.tape_rom);
    std::vector<std::size_t> groups;
    for (const auto& group : config.rom_sources) {
      groups.push_back(group.size());
    }
    EXPECT_EQ(groups, row.group_sizes);
    EXPECT_EQ(config.ram_banks, row.ram_banks);
    EXPECT_EQ(config.paging, row.paging);
    std::vector<std::uint32_t> contended;
    // Sixteen is the largest RAM bank count the reader takes, so the loop also fails if a bank
    // beyond a smaller machine's RAM is marked.
    for (std::uint32_t bank = 0; bank < 16; ++bank) {
      if (config.contended[bank]) {
        contended.push_back(bank);
      }
    }
    EXPECT_EQ(contended, row.contended);
    EXPECT_EQ(config.ula_model->name, row.model);
    EXPECT_EQ(config.border_left, 48u);
    EXPECT_EQ(config.border_right, 48u);
    EXPECT_EQ(config.border_top, 48u);
    EXPECT_EQ(config.border_bottom, row.border_bottom);
    EXPECT_EQ(config.board, row.board);
    EXPECT_EQ(config.ay.has_value(), row.ay);
    if (config.ay) {
      EXPECT_EQ(config.ay->tstates_per_step, 16u);
      EXPECT_EQ(config.ay->port_a_input, 0xBF);
      EXPECT_EQ(config.ay->stereo, 0);
    }
    EXPECT_EQ(config.fdc.has_value(), row.fdc);
    if (config.fdc) {
      EXPECT_EQ(config.fdc->drive_b_sides, 2u);
      EXPECT_EQ(config.fdc->drive_b_cylinders, 80u);
      EXPECT_TRUE(config.fdc->drive_b_present);
    }
    EXPECT_EQ(config.beta128, row.beta);
    // The table holds seven decimals, and half a unit in the last one is 0.00000005.
    EXPECT_NEAR(config.pixel_aspect, row.aspect, 5e-8);
    EXPECT_EQ(config.audio_channels, 1u);
    EXPECT_EQ(config.tape_extensions, (std::vector<std::string>{"tap", "tzx"}));
    // Extensions the reader does not recognise are kept here instead of causing a refusal. These
    // two come from the tape list: the capital extensions row in AcceptedVariants replaces that
    // list and they disappear.
    EXPECT_EQ(config.unknown_extensions, (std::vector<std::string>{"csw", "wav"}));
    EXPECT_EQ(config.snapshot_extensions, (std::vector<std::string>{"sna", "z80", "szx"}));
    EXPECT_EQ(config.disk_extensions, row.disks);
    EXPECT_EQ(config.cartridge_extensions, row.cartridges);
    EXPECT_EQ(config.basic_dialect, row.dialect);
    ASSERT_NE(config.keyboard, nullptr);
    EXPECT_EQ(config.keyboard->id, "zx-spectrum");
    EXPECT_TRUE(config.tape_fast_load);
    EXPECT_TRUE(config.tape_auto_play);
    EXPECT_TRUE(config.tape_sound);
  }
}

// Covers the two ways to supply the TR-DOS ROM: the Pentagon names a separate file, and the
// Scorpion keeps it in bank 3 of its system ROM. A definition giving both is refused in
// RefusalsNameThePlace.
TEST(SpectrumDefinitionReader, PentagonAndScorpionDiskInterfaces) {
  auto pentagon = read_definition(shipped_definition("pentagon-128k"));
  ASSERT_TRUE(pentagon.has_value()) << pentagon.error().message;
  EXPECT_EQ(pentagon->trdos_rom_names, (std::vector<std::string>{"trd503.rom"}));
  EXPECT_FALSE(pentagon->trdos_rom_bank.has_value());
  EXPECT_TRUE(pentagon->disk_boot_trdos);

  auto scorpion = read_definition(shipped_definition("scorpion-zs256"));
  ASSERT_TRUE(scorpion.has_value()) << scorpion.error().message;
  EXPECT_EQ(scorpion->trdos_rom_bank, 3u);
  EXPECT_TRUE(scorpion->trdos_rom_names.empty());
  EXPECT_TRUE(scorpion->disk_boot_trdos);
  // The Scorpion's boot text starts with "{down}": Caps Shift with 6.
  ASSERT_FALSE(scorpion->tape_boot_keys.empty());
  EXPECT_EQ(scorpion->tape_boot_keys.front().keys, (KeyCombo{"caps_shift", "6"}));
}

// The pixel aspect is the definition's aspect_ratio times picture height over width: the integer
// aspect row in AcceptedVariants gives 1 * 296 / 352, about 0.8409. The height depends on the
// borders, so the Pentagon's factor is 288 / 352 instead.
TEST(SpectrumDefinitionReader, BordersGiveTheFramePicture) {
  auto read = read_definition(shipped_definition("zx-spectrum-48k"));
  ASSERT_TRUE(read.has_value());
  EXPECT_DOUBLE_EQ(std::round(read->pixel_aspect * 1e7) / 1e7, 1.0000091);
  auto pentagon = read_definition(shipped_definition("pentagon-128k"));
  ASSERT_TRUE(pentagon.has_value());
  EXPECT_DOUBLE_EQ(std::round(pentagon->pixel_aspect * 1e7) / 1e7, 0.9999818);
}

struct Refusal {
  const char* name;
  const char* machine;
  std::function<void(json&)> change;
  // Compared whole, prefix included, so rewording an error or reordering the JSON lists means
  // updating rows. Paths count from zero: in the rows that use them, /memory/0 is the ROM region
  // and /memory/1 the RAM.
  std::string message;
};

// Errors come from several depths. Wrong types, ranges and names carry the path of the field, the
// ULA's own limits are reported at /chips (ula-spectrum), and bad combinations of valid fields at
// /memory. A clock of 0 fits 32 bits and gets the ULA's text, while 5000000000 exceeds 4294967295
// and is refused at /cpu/clock_hz.
TEST(SpectrumDefinitionReader, RefusalsNameThePlace) {
  // Several rows sit just past a limit: contended bank 8 fails because 8 banks run from 0 to 7, a
  // left border of 44 is not a multiple of 8, and three ROM groups cannot share four banks evenly.
  const std::vector<Refusal> rows = {
      {"cpu type not a text", "zx-spectrum-48k", [](json& d) { d["cpu"]["type"] = 5; },
       "definicion: /cpu/type: debe ser un texto"},
      {"cpu type other", "zx-spectrum-48k", [](json& d) { d["cpu"]["type"] = "6502"; },
       "definicion: /cpu/type: debe ser z80"},
      {"clock zero", "zx-spectrum-48k", [](json& d) { d["cpu"]["clock_hz"] = 0; },
       "definicion: /chips (ula-spectrum): reloj y tasa de sonido tienen que ser mayores que 0"},
      {"clock beyond 32 bits", "zx-spectrum-48k", [](json& d) { d["cpu"]["clock_hz"] = 5000000000ull; },
       "definicion: /cpu/clock_hz: fuera de rango"},
      {"memory absent", "zx-spectrum-48k", [](json& d) { d.erase("memory"); },
       "definicion: /memory: debe ser una lista"},
      {"region not a text", "zx-spectrum-48k", [](json& d) { d["memory"][0]["region"] = 1; },
       "definicion: /memory/0/region: debe ser un texto"},
      {"region other", "zx-spectrum-48k", [](json& d) { d["memory"][0]["region"] = "eprom"; },
       "definicion: /memory/0/region: debe ser rom o ram"},
      {"flat ram 0x8000", "zx-spectrum-48k", [](json& d) { d["memory"][1]["size"] = "0x8000"; },
       "definicion: /memory/1: la RAM va en 0x4000 con 0x4000 o 0xC000"},
      {"ram elsewhere", "zx-spectrum-48k", [](json& d) { d["memory"][1]["start"] = "0x8000"; },
       "definicion: /memory/1/start: la RAM va en 0x4000"},
      {"contended to 0x7FFE", "zx-spectrum-48k",
       [](json& d) {
         // Range ends are inclusive and the page at 0x4000 ends at 0x7FFF, so this range is one
         // byte short of a whole page.
         d["memory"][1]["contended"] = json::array({"0x4000", "0x7FFE"});
       },
       "definicion: /memory/1/contended: rango de paginas de 16 KB completas dentro de la RAM"},
      {"contended past the 16K", "zx-spectrum-16k",
       [](json& d) {
         // Two whole pages, but the 16k has RAM for the first alone: it ends at 0x7FFF, and 0x8000
         // to 0xBFFF lies outside.
         d["memory"][1]["contended"] = json::array({"0x4000", "0xBFFF"});
       },
       "definicion: /memory/1/contended: rango de paginas de 16 KB completas dentro de la RAM"},
      {"rom banks 5", "zx-spectrum-128k", [](json& d) { d["memory"][0]["banks"] = 5; },
       "definicion: /memory/0/banks: entre 1 y 4"},
      {"rom of two pages without banks", "zx-spectrum-48k", [](json& d) { d["memory"][0]["size"] = "0x8000"; },
       "definicion: /memory/0: la ROM va en 0x0000, con 0x4000 por banco en size"},
      {"three rom groups on four banks", "zx-spectrum-plus2a",
       [](json& d) { d["memory"][0]["source"] = "bios:a.rom,b.rom,c.rom"; },
       "definicion: /memory/0/source: debe ser bios:<archivo> con 4 banco(s) (o una ROM cada varios bancos) "
       "separados por coma y variantes separadas por |"},
      {"ram banks without their size", "zx-spectrum-128k", [](json& d) { d["memory"][1]["banks"] = 7; },
       "definicion: /memory/1: entre 1 y 16 bancos, con 0x4000 por banco en size"},
      {"paging other", "zx-spectrum-128k", [](json& d) { d["memory"][1]["paging"] = "48k"; },
       "definicion: /memory/1/paging: debe ser 128k, plus3 o scorpion"},
      {"paging not a text", "zx-spectrum-128k", [](json& d) { d["memory"][1]["paging"] = 128; },
       "definicion: /memory/1/paging: debe ser un texto"},
      {"contended bank 8 of 8", "zx-spectrum-128k", [](json& d) { d["memory"][1]["contended_banks"][1] = 8; },
       "definicion: /memory/1/contended_banks/1: ese banco no existe"},
      {"contended banks not a list", "zx-spectrum-128k", [](json& d) { d["memory"][1]["contended_banks"] = 1; },
       "definicion: /memory/1/contended_banks: debe ser una lista"},
      {"no ram region", "zx-spectrum-48k", [](json& d) { d["memory"].erase(1); },
       "definicion: /memory: hace falta una region rom y una ram"},
      {"chips absent", "zx-spectrum-48k", [](json& d) { d.erase("chips"); }, "definicion: /chips: debe ser una lista"},
      {"no ula", "zx-spectrum-48k", [](json& d) { d["chips"].erase(0); },
       "definicion: /chips: falta el chip ula-spectrum"},
      {"chip type not a text", "zx-spectrum-48k", [](json& d) { d["chips"][0]["type"] = true; },
       "definicion: /chips/0/type: debe ser un texto"},
      {"ula params not an object", "zx-spectrum-48k", [](json& d) { d["chips"][0]["params"] = "48k"; },
       "definicion: /chips/0/params: debe ser un objeto"},
      {"model unknown", "zx-spectrum-48k", [](json& d) { d["chips"][0]["params"]["model"] = "ts2068"; },
       "definicion: /chips/0/params/model: modelo desconocido: ts2068"},
      {"model not a text", "zx-spectrum-48k", [](json& d) { d["chips"][0]["params"]["model"] = 48; },
       "definicion: /chips/0/params/model: debe ser un texto"},
      {"issue 4", "zx-spectrum-48k", [](json& d) { d["chips"][0]["params"]["issue"] = 4; },
       "definicion: /chips/0/params/issue: debe ser 2 o 3"},
      {"issue on the plus2a", "zx-spectrum-plus2a", [](json& d) { d["chips"][0]["params"]["issue"] = 3; },
       "definicion: /chips/0/params/issue: el modelo plus2a tiene su propia placa"},
      {"left border 44", "zx-spectrum-48k", [](json& d) { d["chips"][0]["params"]["border"]["left"] = 44; },
       "definicion: /chips (ula-spectrum): los bordes izquierdo y derecho van de 8 en 8 pixeles"},
      {"bottom border 60", "zx-spectrum-48k", [](json& d) { d["chips"][0]["params"]["border"]["bottom"] = 60; },
       "definicion: /chips (ula-spectrum): borde fuera de rango (maximo 48 izquierda, 48 derecha, 48 arriba, 56 "
       "abajo)"},
      {"stereo abc with one channel", "zx-spectrum-128k", [](json& d) { d["chips"][2]["params"]["stereo"] = "abc"; },
       "definicion: /audio/channels: 1 no coincide con el sonido de la maquina (2)"},
      {"two channels without a sound chip", "zx-spectrum-48k", [](json& d) { d["audio"]["channels"] = 2; },
       "definicion: /audio/channels: 2 no coincide con el sonido de la maquina (1)"},
      {"keyboard not a text", "zx-spectrum-48k", [](json& d) { d["input"]["keyboard"] = 1; },
       "definicion: /input/keyboard: debe ser un texto"},
      {"keyboard unknown", "zx-spectrum-48k", [](json& d) { d["input"]["keyboard"] = "qwerty"; },
       "definicion: /input/keyboard: distribucion desconocida: qwerty"},
      {"pentagon picture of 296 lines", "pentagon-128k", [](json& d) { d["video"]["height"] = 296; },
       "definicion: /video: 352x296 no coincide con la imagen del borde elegido (352x288)"},
      {"aspect as a text", "zx-spectrum-48k", [](json& d) { d["video"]["aspect_ratio"] = "1.2"; },
       "definicion: /video/aspect_ratio: numero mayor que 0"},
      {"aspect zero", "zx-spectrum-48k", [](json& d) { d["video"]["aspect_ratio"] = 0; },
       "definicion: /video/aspect_ratio: numero mayor que 0"},
      {"media not an object", "zx-spectrum-48k", [](json& d) { d["media"] = json::array(); },
       "definicion: /media: debe ser un objeto"},
      {"extension not a text", "zx-spectrum-48k", [](json& d) { d["media"]["tape"]["extensions"][0] = 1; },
       "definicion: /media/tape/extensions: cada extension es un texto"},
      {"dsk on a 48K", "zx-spectrum-48k",
       [](json& d) {
         // The nested braces build an object whose extensions value is an array with one text. The
         // extension is a known one; what the 48k lacks is the controller to go with it.
         d["media"]["disk"] = {{"extensions", {"dsk"}}};
       },
       "definicion: /media/disk: hace falta el chip upd765a (la disquetera) o beta128 (la interfaz Beta)"},
      {"both type and keys", "zx-spectrum-48k", [](json& d) { d["boot"]["tape"]["keys"] = "{down}"; },
       "definicion: /boot/tape/keys: type o keys, no los dos"},
      {"boot keys not a text", "scorpion-zs256", [](json& d) { d["boot"]["tape"]["keys"] = 1; },
       "definicion: /boot/tape/keys: debe ser un texto"},
      {"trdos without a beta 128", "zx-spectrum-plus3", [](json& d) { d["boot"]["disk"]["start"] = "trdos"; },
       "definicion: /boot/disk/start: hace falta el chip beta128 (la interfaz Beta)"},
      {"disk start other", "pentagon-128k", [](json& d) { d["boot"]["disk"]["start"] = "basic"; },
       "definicion: /boot/disk/start: debe ser trdos"},
      {"beta 128 with rom and rom_bank", "scorpion-zs256",
       [](json& d) {
         // Finds the chip by type, so the edit does not depend on its position, though the
         // expected path does. The Scorpion already gives rom_bank, so adding rom creates the
         // conflict.
         for (json& chip : d["chips"]) {
           if (chip["type"] == "beta128") chip["params"]["rom"] = "trd503.rom";
         }
       },
       "definicion: /chips/3/params/rom: rom o rom_bank, no los dos (la ROM de TR-DOS)"},
      {"uspeech without speech rom", "zx-spectrum-48k",
       [](json& d) {
         // The 48k lists two chips, at 0 and 1, so the appended one is /chips/2. Its rom is given
         // so that the missing speech_rom is what gets reported.
         d["chips"].push_back({{"type", "uspeech"}, {"params", {{"rom", "currah.rom"}}}});
       },
       "definicion: /chips/2/params/speech_rom: el nombre de la ROM (variantes separadas por |)"},
      {"dialect unknown", "zx-spectrum-48k", [](json& d) { d["basic"]["dialect"] = "zx81"; },
       "definicion: /basic/dialect: dialecto desconocido: zx81"},
      {"dialect missing", "zx-spectrum-48k", [](json& d) { d["basic"] = json::object(); },
       "definicion: /basic/dialect: dialecto desconocido: "},
      {"dialect not a text", "zx-spectrum-48k", [](json& d) { d["basic"]["dialect"] = 48; },
       "definicion: /basic/dialect: debe ser un texto"},
      {"basic not an object", "zx-spectrum-48k", [](json& d) { d["basic"] = "48"; },
       "definicion: /basic: debe ser un objeto"},
      {"flat rom with two banks", "zx-spectrum-48k",
       [](json& d) {
         // Both values have to change: two banks need 2 * 0x4000 = 0x8000 in size, or the region
         // itself would be refused. Once they agree, the limit of one ROM without paging is what
         // stops the document.
         d["memory"][0]["banks"] = 2;
         d["memory"][0]["size"] = "0x8000";
       },
       "definicion: /memory: sin paginacion: una ROM y hasta 3 bancos de RAM (48 KB)"},
      {"fdc on 128k paging", "zx-spectrum-128k",
       [](json& d) {
         // The chip passes without params; the refusal is the paging rule that check_definition
         // also states in the rules test, here with a path in front.
         d["chips"].push_back({{"type", "upd765a"}});
       },
       "definicion: /memory: la disquetera solo va con la paginacion del +3"},
      {"tape rom beyond the banks", "zx-spectrum-128k", [](json& d) { d["memory"][0]["tape_rom"] = 2; },
       "definicion: /memory: la ROM de la cinta no existe"},
  };
  for (const Refusal& row : rows) {
    SCOPED_TRACE(row.name);
    // A new copy for the row, because change edits it in place and the next row must start from
    // the shipped values.
    json document = shipped_definition(row.machine);
    row.change(document);
    auto read = read_definition(document);
    ASSERT_FALSE(read.has_value());
    EXPECT_EQ(read.error().code, PLENA_STATUS_INVALID_ARGUMENT);
    EXPECT_EQ(read.error().message, row.message);
  }
}

// Counterpart of RefusalsNameThePlace: edits near a limit or in a less usual form that the reader
// must take. A row checks the fields its edit affects, not the rest of the record.
TEST(SpectrumDefinitionReader, AcceptedVariants) {
  struct Accepted {
    const char* name;
    const char* machine;
    std::function<void(json&)> change;
    std::function<void(const SpectrumConfig&)> check;
  };
  const std::vector<Accepted> rows = {
      {"issue 2", "zx-spectrum-48k", [](json& d) { d["chips"][0]["params"]["issue"] = 2; },
       [](const SpectrumConfig& c) { EXPECT_EQ(c.board, UlaBoard::issue2); }},
      {"issue as a text", "zx-spectrum-48k", [](json& d) { d["chips"][0]["params"]["issue"] = "3"; },
       [](const SpectrumConfig& c) { EXPECT_EQ(c.board, UlaBoard::issue3); }},
      {"upper pages contended", "zx-spectrum-48k",
       [](json& d) {
         // Replaces the shipped range, so the page at 0x4000 is no longer contended. Indexes count
         // pages from there: (0x8000 - 0x4000) / 0x4000 = 1, and 0xC000 gives 2.
         d["memory"][1]["contended"] = json::array({"0x8000", "0xFFFF"});
       },
       [](const SpectrumConfig& c) {
         EXPECT_FALSE(c.contended[0]);
         EXPECT_TRUE(c.contended[1]);
         EXPECT_TRUE(c.contended[2]);
       }},
      {"flat ram without contention", "zx-spectrum-48k", [](json& d) { d["memory"][1].erase("contended"); },
       [](const SpectrumConfig& c) { EXPECT_FALSE(c.contended[0]); }},
      {"stereo abc with two channels", "zx-spectrum-128k",
       [](json& d) {
         // Stereo abc needs two channels, and audio/channels has to agree with the sound hardware.
         // Changing this line alone gives the refusal in the table above.
         d["chips"][2]["params"]["stereo"] = "abc";
         d["audio"]["channels"] = 2;
       },
       [](const SpectrumConfig& c) {
         EXPECT_EQ(c.audio_channels, 2u);
         EXPECT_EQ(c.ay->stereo, 1);
       }},
      {"capital extensions are unknown", "zx-spectrum-48k",
       [](json& d) {
         // Matching is case-sensitive: TAP is not taken as tap, yet it does not stop the read and
         // lands among the unknown extensions.
         d["media"]["tape"]["extensions"] = json::array({"TAP", "tzx"});
       },
       [](const SpectrumConfig& c) {
         EXPECT_EQ(c.tape_extensions, (std::vector<std::string>{"tzx"}));
         EXPECT_EQ(c.unknown_extensions, (std::vector<std::string>{"TAP"}));
       }},
      {"img disk without controller", "zx-spectrum-48k",
       [](json& d) {
         // Unlike dsk, img is not tied to a controller, so it is accepted as unknown. It comes
         // ahead of the csw and wav from the tape list, which is why front() finds it.
         d["media"]["disk"] = {{"extensions", {"img"}}};
       },
       [](const SpectrumConfig& c) { EXPECT_EQ(c.unknown_extensions.front(), "img"); }},
      {"mikroplus empties the tape boot keys", "zx-spectrum-48k",
       [](json& d) {
         // The names are split at the bar and keep their order. The 48k's definition has a boot
         // text for tape, but with this chip present the reader leaves tape_boot_keys empty.
         d["chips"].push_back({{"type", "mikroplus"}, {"params", {{"rom", "a.rom|b.rom"}}}});
       },
       [](const SpectrumConfig& c) {
         EXPECT_TRUE(c.mikroplus);
         EXPECT_EQ(c.mikroplus_rom_names, (std::vector<std::string>{"a.rom", "b.rom"}));
         EXPECT_TRUE(c.tape_boot_keys.empty());
       }},
      {"no basic", "zx-spectrum-48k", [](json& d) { d.erase("basic"); },
       [](const SpectrumConfig& c) { EXPECT_FALSE(c.basic_dialect.has_value()); }},
      {"integer aspect", "zx-spectrum-48k", [](json& d) { d["video"]["aspect_ratio"] = 1; },
       [](const SpectrumConfig& c) { EXPECT_DOUBLE_EQ(c.pixel_aspect, 296.0 / 352.0); }},
      {"second ula and odd chips ignored", "zx-spectrum-48k",
       [](json& d) {
         // An entry that is not an object is skipped, whereas an object whose type is not a text
         // is refused in the other table.
         d["chips"].push_back(3);
         // The first ULA in the list wins; if this one were used, the model name would be pentagon
         // instead of 48k.
         d["chips"].push_back({{"type", "ula-spectrum"}, {"params", {{"model", "pentagon"}}}});
       },
       [](const SpectrumConfig& c) { EXPECT_EQ(c.ula_model->name, "48k"); }},
  };
  for (const Accepted& row : rows) {
    SCOPED_TRACE(row.name);
    json document = shipped_definition(row.machine);
    row.change(document);
    auto read = read_definition(document);
    ASSERT_TRUE(read.has_value()) << read.error().message;
    row.check(*read);
  }
}

}  // namespace
}  // namespace plena::cores::spectrum
