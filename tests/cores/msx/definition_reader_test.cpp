/*
 * Checks how a machine definition in JSON becomes an MsxConfig, and how text becomes keyboard
 * presses. Documents start from shipped_definition, are used as they stand, edited in place or
 * changed by a JSON patch, and go through read_definition, which gives either a config or an error
 * with a code and a message. One table holds the config expected of each listed model; a second
 * pairs a small patch with the whole refusal message. The remaining tests cover variations that
 * must still be accepted, where file extensions end up, and split_text_lines called directly.
 * Edits address memory and chip entries by index, so reordering a shipped definition breaks them.
 */
#include "cores/msx/definition_reader.hpp"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/shipped_definition.hpp"

namespace plena::cores::msx {
namespace {

using nlohmann::json;
using plena::test::shipped_definition;

// One expected memory region. The slot is kept as text so that a row reads like the definition
// itself.
struct RegionRow {
  MsxRegionKind kind;
  const char* slot;
  std::uint32_t start;
  std::uint32_t size;
  // Zero when the definition gives no separate ROM size. Otherwise the ROM repeats to fill the
  // region: 0x4000 in a region of 0x10000 is four copies.
  std::uint32_t rom_size;
  // The alternative file names for the region's single bank, in order of listing; empty for RAM
  // and the mapper, which load nothing.
  std::vector<std::string> names;
};

// Turns an address back into the spelling definitions use: slot 3, subslot 0 gives "3-0" when
// expanded and "3" when not, so a wrong expanded flag shows up as a text mismatch. One digit per
// part is enough because slots and subslots run from 0 to 3.
std::string slot_text(const SlotAddress& address) {
  std::string text(1, static_cast<char>('0' + address.slot));
  if (address.expanded != 0) {
    text += '-';
    text += static_cast<char>('0' + address.subslot);
  }
  return text;
}

// The rows below fill this by position, so a field added in the middle shifts every value after
// it.
struct ShippedRow {
  const char* id;
  std::uint8_t vdp_kind;
  // Holds one of two flags, chosen by vdp_kind: the PAL flag of the TMS chip when the kind is 0,
  // the V9958 flag when it is 1.
  std::uint8_t pal_or_v9958;
  // Compared for every row, including those with a V99x8, where the config is expected to hold 54
  // for both values.
  std::uint32_t saturation_pr;
  std::uint32_t saturation_pb;
  std::uint8_t vdp_ports;
  std::uint8_t ppi_ports;
  std::uint8_t jis_keyboard;
  std::vector<RegionRow> regions;
  std::vector<std::string> cartridge_slots;
  std::uint64_t drives;
  // Also compared on models without drives, where philips is the expected value.
  DiskInterfaceKind disk_interface;
  std::uint8_t ym2413, reset_status, rp5c01;
  std::uint8_t has_kanji;
  // Expected to be 0x20000 even when has_kanji is 0, so the size alone does not tell whether a
  // kanji ROM exists.
  std::uint64_t kanji_size;
  const char* keyboard;
  double pixel_aspect;
  // Chooses three expectations at once: the "dsk" extension and the two disk boot texts, all empty
  // when this is false.
  bool disk_boot;
};

TEST(MsxDefinitionReader, ShippedDefinitionsGiveTheirRecords) {
  using K = MsxRegionKind;
  // Regions are listed in the order read_definition gives them. Cartridge slots and the kanji ROM
  // are not among them, as they land in fields of their own, so a region's index can be lower than
  // its index in the definition's "memory" list: the NMS 8250's disk is memory entry 5 but region
  // 3.
  const std::vector<ShippedRow> rows = {
      {"msx-cf3000",
       0,
       0,
       54,
       54,
       2,
       4,
       0,
       {{K::rom, "0", 0, 0x8000, 0, {"3000bios.rom"}}, {K::ram, "1", 0, 0x10000, 0, {}}},
       {"2", "3"},
       0,
       DiskInterfaceKind::philips,
       0,
       0,
       0,
       0,
       0x20000,
       "msx-jp",
       1.0,
       false},
      {"msx-vg8020",
       0,
       1,
       75,
       50,
       8,
       8,
       0,
       {{K::rom, "0", 0, 0x8000, 0, {"8020-00bios.rom"}}, {K::ram, "3", 0, 0x10000, 0, {}}},
       {"1", "2"},
       0,
       DiskInterfaceKind::philips,
       0,
       0,
       0,
       0,
       0x20000,
       "msx-int",
       1.0,
       false},
      {"msx-nms8250",
       1,
       0,
       54,
       54,
       8,
       8,
       0,
       {{K::rom, "0", 0, 0x8000, 0, {"d23c256eac.ic119"}},
        {K::rom, "3-0", 0, 0x10000, 0x4000, {"d23128ec.ic118"}},
        {K::mapper, "3-2", 0, 0x20000, 0, {}},
        {K::disk, "3-3", 0, 0x10000, 0, {"jq00014.ic117", "v1.08.ic117"}}},
       {"1", "2"},
       1,
       DiskInterfaceKind::philips,
       0,
       0,
       1,
       0,
       0x20000,
       "msx-int",
       0.5,
       true},
      {"msx-mlg30-2",
       1,
       0,
       54,
       54,
       8,
       8,
       1,
       {{K::rom, "0", 0, 0x8000, 0, {"g30bios.rom"}},
        {K::rom, "3-0", 0, 0x4000, 0, {"g30ext.rom"}},
        {K::disk, "3-0", 0x4000, 0x4000, 0, {"g30disk.rom"}},
        {K::mapper, "3-2", 0, 0x20000, 0, {}}},
       {"1", "2"},
       2,
       DiskInterfaceKind::philips,
       0,
       0,
       1,
       1,
       0x20000,
       "msx-jp",
       0.5,
       true},
      {"msx-phc70fd2",
       1,
       1,
       54,
       54,
       4,
       4,
       1,
       {{K::rom, "0", 0, 0x8000, 0, {"70f2bios.rom"}},
        {K::mapper, "3-0", 0, 0x10000, 0, {}},
        {K::rom, "3-1", 0, 0x4000, 0, {"70f2ext.rom"}},
        {K::rom, "3-1", 0x4000, 0x8000, 0, {"70f2kdr.rom"}},
        {K::disk, "3-2", 0x4000, 0x8000, 0, {"70f2disk.rom"}},
        {K::rom, "3-3", 0x4000, 0x4000, 0, {"70f2mus.rom"}},
        {K::rom, "3-3", 0x8000, 0x4000, 0, {"70f2bas.rom"}}},
       {"1", "2"},
       2,
       DiskInterfaceKind::tc8566af,
       1,
       1,
       1,
       1,
       0x40000,
       "msx-jp",
       0.5,
       true},
  };
  for (const ShippedRow& row : rows) {
    SCOPED_TRACE(row.id);
    const auto read = read_definition(shipped_definition(row.id));
    ASSERT_TRUE(read.has_value()) << read.error().message;
    const MsxConfig& c = *read;
    EXPECT_EQ(c.vdp_kind, row.vdp_kind);
    // Only the member that belongs to the row's video chip is looked at; the other chip's flag
    // goes unchecked.
    EXPECT_EQ(row.vdp_kind == 0 ? c.tms.pal : c.v99x8.v9958, row.pal_or_v9958);
    EXPECT_EQ(c.tms.saturation_pr, row.saturation_pr);
    EXPECT_EQ(c.tms.saturation_pb, row.saturation_pb);
    EXPECT_EQ(c.vdp_ports, row.vdp_ports);
    EXPECT_EQ(c.ppi_ports, row.ppi_ports);
    EXPECT_EQ(c.jis_keyboard, row.jis_keyboard);
    // Both lists must match the row's length before the loop, which indexes them side by side; a
    // fatal check stops it from reading past the end.
    ASSERT_EQ(c.regions.size(), row.regions.size());
    ASSERT_EQ(c.region_sources.size(), row.regions.size());
    for (std::size_t i = 0; i < row.regions.size(); ++i) {
      const RegionRow& want = row.regions[i];
      const MsxMemoryRegion& got = c.regions[i];
      EXPECT_EQ(got.kind, want.kind) << i;
      EXPECT_EQ(slot_text(got.address()), want.slot) << i;
      EXPECT_EQ(got.start, want.start) << i;
      EXPECT_EQ(got.size, want.size) << i;
      EXPECT_EQ(got.rom_size, want.rom_size) << i;
      if (want.names.empty()) {
        EXPECT_TRUE(c.region_sources[i].empty()) << i;
      } else {
        // The outer list is the banks and the inner one the variants of a bank. The NMS 8250's
        // disk ROM has one bank with two accepted files.
        ASSERT_EQ(c.region_sources[i].size(), 1u) << i;
        EXPECT_EQ(c.region_sources[i][0], want.names) << i;
      }
    }
    // Every row here has exactly two cartridge slots, so both entries must be present.
    for (std::size_t i = 0; i < 2; ++i) {
      EXPECT_EQ(c.cartridge_slots[i].present, 1);
      EXPECT_EQ(slot_text(c.cartridge_slots[i].address), row.cartridge_slots[i]);
    }
    EXPECT_EQ(c.drives, row.drives);
    EXPECT_EQ(c.disk_interface, row.disk_interface);
    EXPECT_EQ(c.has_ym2413, row.ym2413);
    EXPECT_EQ(c.has_reset_status, row.reset_status);
    EXPECT_EQ(c.has_rp5c01, row.rp5c01);
    EXPECT_EQ(c.has_kanji, row.has_kanji);
    EXPECT_EQ(c.kanji_size, row.kanji_size);
    ASSERT_NE(c.keyboard, nullptr);
    EXPECT_EQ(c.keyboard->id, row.keyboard);
    EXPECT_DOUBLE_EQ(c.pixel_aspect, row.pixel_aspect);
    EXPECT_EQ(c.tape_extensions, (std::vector<std::string>{"cas", "tsx"}));
    EXPECT_EQ(c.cartridge_extensions, (std::vector<std::string>{"rom", "mx1", "mx2"}));
    EXPECT_EQ(c.disk_extensions, row.disk_boot ? std::vector<std::string>{"dsk"} : std::vector<std::string>{});
    EXPECT_TRUE(c.unsupported_extensions.empty());
    // All four switches are expected on for every row, disk_fast_load too on models without a
    // drive.
    EXPECT_TRUE(c.tape_fast_load && c.tape_auto_play && c.tape_sound && c.disk_fast_load);
    // "CLOAD", "RUN", each line with its line feed.
    ASSERT_EQ(c.boot_tape_basic.size(), 2u);
    // Each character takes three entries, so the five letters of CLOAD and its line feed make 6 *
    // 3 = 18.
    EXPECT_EQ(c.boot_tape_basic[0].size(), 18u);
    ASSERT_EQ(c.boot_tape_ascii.size(), 1u);
    ASSERT_EQ(c.boot_tape_binary.size(), 1u);
    // The {name} mark must come through unreplaced, since the config is read before any disk is
    // known.
    EXPECT_EQ(c.boot_disk_basic, row.disk_boot ? "RUN\"{name}\n" : "");
    EXPECT_EQ(c.boot_disk_binary, row.disk_boot ? "BLOAD\"{name}\",R\n" : "");
    // The sources are compared only where a kanji ROM exists: one bank with one file.
    if (row.has_kanji != 0) {
      ASSERT_EQ(c.kanji_sources.size(), 1u);
      EXPECT_EQ(c.kanji_sources[0].size(), 1u);
    }
    ASSERT_NE(c.input.table, nullptr);
    EXPECT_EQ(c.input.port_devices.size(), 2u);
  }
}

// A shipped model, the JSON patch that spoils it, and the full message expected, prefix and path
// included.
struct RefusalCase {
  const char* base;
  json patch;
  const char* text;
};

TEST(MsxDefinitionReader, RefusalsNameTheirPlace) {
  // Builds a patch of a single operation. A "remove" carries no value, so the default null is left
  // out of it.
  const auto op = [](const char* kind, const char* path, json value = nullptr) {
    json entry = {{"op", kind}, {"path", path}};
    // The string_view makes this compare characters; two const char pointers would compare by
    // address.
    if (std::string_view(kind) != "remove") entry["value"] = std::move(value);
    return json::array({entry});
  };
  // A JSON patch can replace only what exists. Cases that introduce a key, such as the mapper's
  // "start", use "add" instead, and "/memory/-" appends to the list.
  const auto replace = [&](const char* path, json value) { return op("replace", path, std::move(value)); };
  const auto remove = [&](const char* path) { return op("remove", path); };
  // Shared by three spellings: "4" is out of range, "03" lacks the dash, and "3-4" has a bad
  // subslot.
  const char* slot_invalid = "definicion: /memory/1/slot: un slot de 0 a 3 o \"p-s\"";
  // A path names the entry at fault, while "/" marks rules that concern the machine as a whole.
  // Some neighbours differ only in which check answers: 9 ports fail the range of 2 to 8 at their
  // own path, while 4 pass it and fail the rule for the TMS9918. Likewise a disk region of 0x10000
  // moved to 0x8000 would end at 0x18000 and fails the page rule, but shrunk to 0x4000 it fits and
  // fails for missing page 1. With slot and region both gone, the slot is reported.
  const std::vector<RefusalCase> cases = {
      {"msx-cf3000", replace("/memory/1/slot", "4"), slot_invalid},
      {"msx-cf3000", replace("/memory/1/slot", "03"), slot_invalid},
      {"msx-cf3000", replace("/memory/1/slot", "3-4"), slot_invalid},
      {"msx-cf3000",
       json::array({{{"op", "remove"}, {"path", "/memory/1/slot"}}, {{"op", "remove"}, {"path", "/memory/1/region"}}}),
       "definicion: /memory/1/slot: falta el slot (\"p\" o \"p-s\")"},
      {"msx-cf3000", remove("/memory/1/region"),
       "definicion: /memory/1/region: rom, ram, mapper, disk, kanji o cartridge"},
      {"msx-cf3000", replace("/memory/1/region", "flash"),
       "definicion: /memory/1/region: rom, ram, mapper, disk, kanji o cartridge"},
      {"msx-cf3000", op("add", "/memory/-", {{"region", "cartridge"}, {"slot", "1"}}),
       "definicion: /memory/4: como mucho dos ranuras de cartucho"},
      {"msx-cf3000", remove("/memory/1/size"), "definicion: /memory/1/size: falta"},
      {"msx-cf3000", replace("/memory/1/size", "0x100000000"), "definicion: /memory/1: fuera de rango"},
      {"msx-nms8250", op("add", "/memory/4/start", "0x4000"),
       "definicion: /: la RAM con mapper va desde 0 en segmentos de 16 KB (64 KB a 4 MB)"},
      {"msx-nms8250", replace("/memory/3/slot", "3-2"),
       "definicion: /: dos zonas de memoria en el mismo slot se pisan"},
      {"msx-nms8250", replace("/memory/3/slot", "3"),
       "definicion: /: un slot primario expandido lleva subslot en todo"},
      {"msx-nms8250", replace("/memory/3/rom_size", "0x6000"),
       "definicion: /: una ROM que se repite tiene que llenar la zona en partes iguales"},
      {"msx-nms8250", replace("/memory/5/start", "0x8000"), "definicion: /: la memoria va en paginas enteras de 16 KB"},
      {"msx-nms8250",
       json::array({{{"op", "replace"}, {"path", "/memory/5/start"}, {"value", "0x8000"}},
                    {{"op", "replace"}, {"path", "/memory/5/size"}, {"value", "0x4000"}}}),
       "definicion: /: la interfaz de disco tiene que estar en la pagina 1"},
      {"msx-nms8250", replace("/memory/5/size", "0x4000"),
       "definicion: /: la interfaz de disco tiene que estar en la pagina 1"},
      {"msx-nms8250", remove("/chips/3/params/interface"),
       "definicion: /chips/3/params/interface: la interfaz de disco: philips"},
      {"msx-nms8250", replace("/chips/3/params/drives", 3), "definicion: /chips/3/params/drives: de 1 a 2"},
      {"msx-nms8250", remove("/chips/3"),
       "definicion: /: la interfaz de disco va con una o dos disqueteras, y al reves"},
      {"msx-nms8250", op("add", "/memory/-", {{"region", "mapper"}, {"slot", "3-1"}, {"size", "0x10000"}}),
       "definicion: /: como mucho una RAM con mapper y una interfaz de disco"},
      {"msx-cf3000",
       op("add", "/memory/-", {{"region", "ram"}, {"slot", "2"}, {"start", "0xC000"}, {"size", "0x4000"}}),
       "definicion: /: una ranura de cartucho en un slot ocupado"},
      {"msx-cf3000", replace("/memory/0/start", "0x8000"),
       "definicion: /: falta la ROM del sistema en 0x0000 del slot 0"},
      {"msx-cf3000", replace("/chips/0/params/ports", 4),
       "definicion: /: puertos: 2 u 8 del TMS9918, 4 u 8 del V9938 y 4 u 8 del 8255"},
      {"msx-cf3000", replace("/chips/0/params/ports", 9), "definicion: /chips/0/params/ports: de 2 a 8"},
      {"msx-cf3000", replace("/chips/0/params/saturation_pr", 101),
       "definicion: /chips/0/params/saturation_pr: de 0 a 100"},
      {"msx-cf3000", remove("/chips/0"),
       "definicion: /chips: falta el chip de video (tms9918a, tms9929a, v9938 o v9958)"},
      {"msx-cf3000", op("add", "/chips/1/params/stereo", "abc"),
       "definicion: /chips: hace falta el ay-3-8910 (o ym2149) mono con clock_divider 2"},
      {"msx-cf3000", replace("/chips/1/type", "ay-3-8912"),
       "definicion: /chips: hace falta el ay-3-8910 (o ym2149) mono con clock_divider 2"},
      {"msx-cf3000", replace("/chips/1/params/clock_divider", 4),
       "definicion: /chips: hace falta el ay-3-8910 (o ym2149) mono con clock_divider 2"},
      {"msx-cf3000", replace("/chips/1/params/jis_keyboard", 1),
       "definicion: /chips/1/params/jis_keyboard: debe ser true o false"},
      {"msx-mlg30-2", op("add", "/memory/6/size", "0x30000"),
       "definicion: /memory/6/size: la ROM de kanji es de 0x20000 o 0x40000 bytes"},
      {"msx-cf3000", replace("/audio/channels", 2), "definicion: /audio/channels: el MSX es mono (1)"},
      {"msx-cf3000", replace("/cpu/clock_hz", 3500000), "definicion: /cpu/clock_hz: la maquina va a 3579545 Hz"},
      {"msx-cf3000", replace("/video/width", 576),
       "definicion: /video: 576x240 no coincide con la imagen del borde elegido (288x240)"},
      {"msx-cf3000", replace("/input/keyboard", "zx-spectrum"), "definicion: /: el teclado del MSX tiene 11 filas"},
      {"msx-nms8250", replace("/boot/disk/basic", "RUN\n"), "definicion: /boot/disk/basic: falta {name}"},
      {"msx-cf3000", replace("/boot/tape/basic", "CLOAD \"á\"\n"),
       "definicion: /boot/tape/basic: no se puede tipear 'á'"},
      // A value of the wrong JSON type is refused at its place, never thrown.
      {"msx-cf3000", replace("/memory/1/slot", 1), "definicion: /memory/1/slot: falta el slot (\"p\" o \"p-s\")"},
      {"msx-cf3000", replace("/memory/1/region", json::array()),
       "definicion: /memory/1/region: rom, ram, mapper, disk, kanji o cartridge"},
      {"msx-cf3000", replace("/memory/1", 7), "definicion: /memory/1: debe ser un objeto"},
      {"msx-cf3000", replace("/memory", json::object()), "definicion: /memory: debe ser una lista"},
      {"msx-cf3000", replace("/chips/0/type", json::object()), "definicion: /chips/0/type: debe ser un texto"},
      {"msx-cf3000", replace("/chips/0/params", "x"), "definicion: /chips/0/params: debe ser un objeto"},
      {"msx-cf3000", replace("/media/tape/extensions/0", 5),
       "definicion: /media/tape/extensions: cada extension es un texto"},
      {"msx-cf3000", replace("/boot/tape/ascii", json::array()), "definicion: /boot/tape/ascii: debe ser un texto"},
      {"msx-cf3000", replace("/memory/0/source", 3),
       "definicion: /memory/0/source: debe ser bios:<archivo> con 1 banco(s) (o una ROM cada varios bancos) separados "
       "por coma y variantes separadas por |"},
  };
  for (const RefusalCase& c : cases) {
    // The cases have no names, so the patch itself identifies the one that fails.
    SCOPED_TRACE(c.patch.dump());
    // patch() returns a changed copy, so no case sees the edits of another.
    const json document = shipped_definition(c.base).patch(c.patch);
    const auto read = read_definition(document);
    ASSERT_FALSE(read.has_value());
    // Every refusal shares this code, which leaves the message as the only thing that tells them
    // apart.
    EXPECT_EQ(read.error().code, PLENA_STATUS_INVALID_ARGUMENT);
    EXPECT_EQ(read.error().message, c.text);
  }
}

TEST(MsxDefinitionReader, AcceptedVariations) {
  // A mapper without "start", a rom filling its region in equal parts, a rom in another
  // subslot of the mapper's slot.
  json document = shipped_definition("msx-nms8250");
  // Guards the premise of the next line: the mapper is entry 4 and really has no "start".
  EXPECT_FALSE(document["memory"][4].contains("start"));
  EXPECT_TRUE(read_definition(document).has_value());
  // Two copies of 0x8000 fill the region of 0x10000 exactly; the refusal table has 0x6000, which
  // does not divide it.
  document["memory"][3]["rom_size"] = "0x8000";
  EXPECT_TRUE(read_definition(document).has_value());
  // "3-3" is subslot 3 of primary slot 3.
  const auto read = read_definition(shipped_definition("msx-nms8250"));
  ASSERT_TRUE(read.has_value());
  // Region 3 is the disk interface. The last 1 is the expanded flag, without which subslot 3 would
  // have no meaning.
  EXPECT_EQ(read->regions[3].address(), (SlotAddress{3, 3, 1}));
}

// An extension is unsupported either because the reader does not know the format or because the
// machine lacks the device for it.
TEST(MsxDefinitionReader, UndeclaredFormatsLandInTheUnsupportedList) {
  json document = shipped_definition("msx-cf3000");
  document["media"]["tape"]["extensions"].push_back("wav");
  // This model has no disk drive, so "dsk" must move to the unsupported list although the
  // definition offers it.
  document["media"]["disk"] = {{"extensions", {"dsk"}}};
  const auto read = read_definition(document);
  ASSERT_TRUE(read.has_value()) << read.error().message;
  EXPECT_EQ(read->tape_extensions, (std::vector<std::string>{"cas", "tsx"}));
  // The comparison includes order: "dsk" comes before "wav", even though "wav" was added to the
  // document first.
  EXPECT_EQ(read->unsupported_extensions, (std::vector<std::string>{"dsk", "wav"}));
  EXPECT_TRUE(read->disk_extensions.empty());
}

TEST(MsxDefinitionReader, CartridgeExtensionsNeedASlot) {
  json document = shipped_definition("msx-cf3000");
  // Keeps the system ROM and the RAM and drops both cartridge slots. The new array is built from
  // copies before the assignment replaces the old one.
  document["memory"] = json::array({document["memory"][0], document["memory"][1]});
  const auto read = read_definition(document);
  ASSERT_TRUE(read.has_value()) << read.error().message;
  EXPECT_TRUE(read->cartridge_extensions.empty());
  // The cartridge extensions are moved here rather than lost, and their absence of a slot is no
  // error.
  EXPECT_EQ(read->unsupported_extensions, (std::vector<std::string>{"rom", "mx1", "mx2"}));
}

TEST(MsxDefinitionReader, SplitTextLinesHoldsEachPress) {
  const KeyboardLayout* layout = find_keyboard_layout("msx-int");
  ASSERT_NE(layout, nullptr);
  const auto lines = split_text_lines("CLOAD\nRUN\n", *layout);
  ASSERT_TRUE(lines.has_value()) << lines.error();
  ASSERT_EQ(lines->size(), 2u);
  // Three entries per key, line feed included: 6 * 3 for CLOAD and 4 * 3 for RUN.
  EXPECT_EQ((*lines)[0].size(), 18u);
  EXPECT_EQ((*lines)[1].size(), 12u);
  for (const KeyLine& line : *lines) {
    // The first key of every line waits 8, and its second and third entries follow with no wait.
    // Entry 3 starts the second key, for which only a lower bound of 3 is asserted.
    EXPECT_EQ(line[0].wait, 8u);
    EXPECT_EQ(line[1].wait, 0u);
    EXPECT_EQ(line[2].wait, 0u);
    EXPECT_GE(line[3].wait, 3u);
    // The line feed is typed as the return key, and the line's last entry still has that key in
    // it.
    EXPECT_EQ(line.back().keys.main_key(), "return");
  }
  // Empty text gives no lines at all, not one empty line.
  EXPECT_TRUE(split_text_lines("", *layout)->empty());
  // Text that does not end in a line feed still gives its last line.
  const auto last = split_text_lines("RUN", *layout);
  ASSERT_TRUE(last.has_value());
  EXPECT_EQ(last->size(), 1u);
  // One character that cannot be typed fails the whole text, even after a good first line. The
  // message here has no path; the refusal table expects the same words behind "/boot/tape/basic".
  EXPECT_EQ(split_text_lines("A\ná", *layout).error(), "no se puede tipear 'á'");
}

}  // namespace
}  // namespace plena::cores::msx
