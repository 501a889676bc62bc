/*
 * Reads the CPC definitions through read_definition and checks either the CpcConfig that comes out
 * or the exact error. The shipped documents are first shown to be accepted; the other tests then
 * edit a copy with changed or without, so a refusal can be put down to that edit. The expected
 * errors name a JSON pointer before the text, which ties these tests to the order of the lists in
 * the shipped documents.
 */
#include "cores/cpc/definition_reader.hpp"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/shipped_definition.hpp"

namespace plena::cores::cpc {
namespace {

using nlohmann::json;
using plena::test::shipped_definition;

// What one shipped definition must give. Zero b_sides stands for no drive B, and an empty tapes
// list for no tape support, so neither has a flag of its own here. The key fields count entries of
// the boot key lists, not characters: a character takes two entries.
struct ShippedRow {
  const char* id;
  bool asic;
  std::uint64_t extra_banks;
  std::uint8_t crtc;
  bool fdc;
  std::uint32_t b_sides;
  std::uint32_t b_cylinders;
  std::vector<std::string> tapes;
  std::vector<std::string> disks;
  std::vector<std::string> cartridges;
  std::size_t tape_keys;
  std::size_t cpm_keys;
  std::string disk_text;
  std::size_t menu_keys;
  std::uint32_t menu_frames;
};

TEST(CpcDefinitionReader, ShippedDefinitionsGiveTheirRecords) {
  const std::vector<std::string> tape{"cdt", "tzx"};
  const std::vector<std::string> dsk{"dsk"};
  const std::vector<std::string> cpr{"cpr"};
  // Every typed character is held for 2 frames: "run\"\n\n" is 6 characters, 12 presses.
  const std::vector<ShippedRow> rows = {
      {"cpc-464", false, 0, 1, false, 0, 0, tape, {}, {}, 12, 0, "", 0, 0},
      {"cpc-6128", false, 1, 1, true, 2, 80, tape, dsk, {}, 24, 10, "run\"{name}\n", 0, 0},
      {"cpc-464-plus", true, 0, 3, false, 0, 0, tape, {}, cpr, 12, 0, "", 2, 50},
      {"cpc-6128-plus", true, 1, 3, true, 2, 80, tape, dsk, cpr, 24, 10, "run\"{name}\n", 2, 50},
      {"gx4000", true, 0, 3, false, 0, 0, {}, {}, cpr, 0, 0, "", 0, 0},
  };
  for (const ShippedRow& row : rows) {
    SCOPED_TRACE(row.id);
    auto read = read_definition(shipped_definition(row.id));
    // The assertion leaves the whole test, so no later row runs; going on would dereference a
    // result that holds an error.
    ASSERT_TRUE(read.has_value()) << read.error().message;
    const CpcConfig& config = *read;
    EXPECT_EQ(config.has_asic, row.asic);
    EXPECT_EQ(config.ram_extra_banks, row.extra_banks);
    EXPECT_EQ(config.crtc_type, row.crtc);
    EXPECT_EQ(config.manufacturer, 7);
    EXPECT_TRUE(config.refresh_50hz);
    EXPECT_EQ(config.has_fdc, row.fdc);
    EXPECT_EQ(config.drive_b_present, row.b_sides != 0);
    EXPECT_EQ(config.drive_b_sides, row.b_sides);
    EXPECT_EQ(config.drive_b_cylinders, row.b_cylinders);
    EXPECT_EQ(config.tape_supported, !row.tapes.empty());
    EXPECT_EQ(config.tape_extensions, row.tapes);
    EXPECT_EQ(config.disk_extensions, row.disks);
    EXPECT_EQ(config.cartridge_extensions, row.cartridges);
    // The GX4000 alone takes no snapshots. row.id is a plain pointer, and the std::string beside
    // it makes the comparison go by content instead of by address.
    EXPECT_EQ(config.snapshot_extensions,
              row.id == std::string("gx4000") ? std::vector<std::string>{} : std::vector<std::string>{"sna"});
    EXPECT_EQ(config.ay_stereo, 1);
    // The configured ratio is that of one pixel: about 0.4616 over a picture of 768 by 272 gives
    // 1.3032 for the whole.
    EXPECT_NEAR(config.aspect_ratio * 768 / 272, 1.3032, 1e-9);
    EXPECT_EQ(config.tape_boot_keys.size(), row.tape_keys);
    EXPECT_EQ(config.cpm_boot_keys.size(), row.cpm_keys);
    EXPECT_EQ(config.disk_boot_text, row.disk_text);
    EXPECT_EQ(config.menu_boot_keys.size(), row.menu_keys);
    EXPECT_EQ(config.menu_boot_frames, row.menu_frames);
    // With the ASIC the system comes in a cartridge, so no ROM sources are expected. The 6128 Plus
    // therefore has a disk controller and still no AMSDOS source.
    EXPECT_EQ(config.system_rom_sources.empty(), row.asic);
    EXPECT_EQ(config.amsdos_rom_sources.empty(), !row.fdc || row.asic);
  }
}

TEST(CpcDefinitionReader, PlusMenuKeysPressF1TwoFramesAfterTheWait) {
  auto read = read_definition(shipped_definition("cpc-6128-plus"));
  ASSERT_TRUE(read.has_value()) << read.error().message;
  const auto& keys = read->menu_boot_keys;
  // One press of F1 is two entries, one for each frame it is held. Only the first carries the
  // wait; a wait on the second would part the two.
  ASSERT_EQ(keys.size(), 2u);
  EXPECT_EQ(keys[0].keys.key1, "f1");
  EXPECT_GE(keys[0].wait, 2u);
  EXPECT_EQ(keys[1].keys.key1, "f1");
  EXPECT_EQ(keys[1].wait, 0u);
  EXPECT_EQ(read->cartridge_size, 0x20000u);
}

// Sets one value in a copy of a shipped definition, whatever type was there before. A pointer
// ending in "-" appends to an array, which is how the "Plus with a ROM" row adds a region.
json changed(const char* id, const std::string& pointer, const json& value) {
  json document = shipped_definition(id);
  document[json::json_pointer(pointer)] = value;
  return document;
}

// Removes one element or member from a copy of a shipped definition. In an array the later
// elements move down, so a pointer used on the result may name another element than before.
json without(const char* id, const std::string& pointer) {
  json document = shipped_definition(id);
  const json::json_pointer path(pointer);
  json& parent = document[path.parent_pointer()];
  // An array erases by number and an object by key, so the last part of the pointer, which is
  // text, has to be converted for an array.
  if (parent.is_array()) {
    parent.erase(static_cast<std::size_t>(std::stoul(path.back())));
  } else {
    parent.erase(path.back());
  }
  return document;
}

struct RefusalRow {
  const char* name;
  json document;
  const char* message;
};

TEST(CpcDefinitionReader, RefusesWithThePointerAndText) {
  // A pointer holds only for its own model: /memory/0 is the system ROM on the 464 and the
  // cartridge on the 6128 Plus. Rules that join several parts, such as the CRTC type with the
  // ASIC, report "/" and not the value changed. The cartridge rows sit around the limits: 0x4001
  // is no whole number of 0x4000 banks, 0x84000 is 33 banks where 32 are the most, and 0 is none.
  const std::vector<RefusalRow> rows = {
      {"464 with type 3", changed("cpc-464", "/chips/1/params/crtc_type", 3),
       "definicion: /: el CRTC de tipo 3 va solo y siempre con el ASIC"},
      {"Plus with type 1", changed("cpc-6128-plus", "/chips/1/params/crtc_type", 1),
       "definicion: /: el CRTC de tipo 3 va solo y siempre con el ASIC"},
      {"type 4", changed("cpc-464", "/chips/1/params/crtc_type", 4), "definicion: /chips/1/params/crtc_type: de 0 a 3"},
      {"manufacturer 8", changed("cpc-464", "/chips/2/params/manufacturer", 8),
       "definicion: /chips/2/params/manufacturer: de 0 a 7"},
      {"refresh 55", changed("cpc-464", "/chips/2/params/refresh_hz", 55),
       "definicion: /chips: i8255: refresh_hz debe ser 50 o 60"},
      {"RAM 0x30000", changed("cpc-6128", "/memory/2/size", "0x30000"), "definicion: /: la RAM: 64 o 128 KB"},
      {"RAM 0x18000", changed("cpc-6128", "/memory/2/size", "0x18000"),
       "definicion: /memory/2: la RAM empieza en 0x0000 y es de 0x10000 o 0x20000"},
      {"cartridge 0x4001", changed("cpc-6128-plus", "/memory/0/size", "0x4001"),
       "definicion: /memory/0: el cartucho empieza en 0x0000 y es de bancos de 0x4000, hasta 0x80000"},
      {"cartridge 0x84000", changed("cpc-6128-plus", "/memory/0/size", "0x84000"),
       "definicion: /memory/0: el cartucho empieza en 0x0000 y es de bancos de 0x4000, hasta 0x80000"},
      {"cartridge 0", changed("cpc-6128-plus", "/memory/0/size", "0x0"),
       "definicion: /memory/0: el cartucho empieza en 0x0000 y es de bancos de 0x4000, hasta 0x80000"},
      {"Plus with a ROM", changed("cpc-6128-plus", "/memory/-", json{{"region", "rom"}, {"start", "0xC000"}}),
       "definicion: /memory: con el ASIC no hay ROM: el sistema es un cartucho"},
      {"disk keys without name", changed("cpc-6128", "/boot/disk/keys", "run\"disc\n"),
       "definicion: /boot/disk/keys: le falta {name}"},
      {"two channels with mono", changed("cpc-464", "/chips/3/params/stereo", "mono"),
       "definicion: /audio/channels: 1 con el sonido del AY elegido"},
      {"disk without AMSDOS", without("cpc-6128", "/memory/1"),
       "definicion: /memory: con disquetera hace falta la ROM de AMSDOS en 0xC000"},
      {"AMSDOS numbered 6", changed("cpc-6128", "/memory/1/rom_number", 6),
       "definicion: /memory/1/rom_number: AMSDOS es la ROM de arriba 7"},
      {"system ROM of 16 KB", changed("cpc-464", "/memory/0/size", "0x4000"),
       "definicion: /memory/0/size: la ROM del sistema es de 0x8000"},
      {"no system ROM", without("cpc-464", "/memory/0"), "definicion: /memory: falta la ROM del sistema en 0x0000"},
      {"no RAM", without("gx4000", "/memory/0"), "definicion: /memory: falta la region ram"},
      {"chips not a list", changed("cpc-464", "/chips", json::object()), "definicion: /chips: debe ser una lista"},
      {"AY divided by 2", changed("cpc-464", "/chips/3/params/clock_divider", 2),
       "definicion: /chips: hace falta el ay-3-8912 con clock_divider 4 (1 MHz)"},
      {"keyboard of another machine", changed("cpc-464", "/input/keyboard", "zx-spectrum"),
       "definicion: /: el teclado del CPC tiene 10 filas"},
      {"untypable boot key", changed("cpc-464", "/boot/tape/keys", "run\"\u00e9"),
       "definicion: /boot/tape/keys: no se puede tipear '\u00e9'"},
  };
  for (const RefusalRow& row : rows) {
    SCOPED_TRACE(row.name);
    auto read = read_definition(row.document);
    ASSERT_FALSE(read.has_value());
    EXPECT_EQ(read.error().code, PLENA_STATUS_INVALID_ARGUMENT);
    EXPECT_EQ(read.error().message, row.message);
  }
}

TEST(CpcDefinitionReader, AcceptsTheEdgesOfTheRules) {
  // 0x80000 is exactly 32 banks of 0x4000, the largest size accepted.
  auto full_cartridge = read_definition(changed("cpc-6128-plus", "/memory/0/size", "0x80000"));
  ASSERT_TRUE(full_cartridge.has_value()) << full_cartridge.error().message;
  EXPECT_EQ(full_cartridge->cartridge_size, 0x80000u);

  // With no parameters at all the type comes out as 3, the one that goes with the ASIC.
  auto no_type = read_definition(without("cpc-6128-plus", "/chips/1/params"));
  ASSERT_TRUE(no_type.has_value()) << no_type.error().message;
  EXPECT_EQ(no_type->crtc_type, 3);

  auto no_refresh = read_definition(without("cpc-464", "/chips/2/params/refresh_hz"));
  ASSERT_TRUE(no_refresh.has_value());
  EXPECT_TRUE(no_refresh->refresh_50hz);
  auto sixty = read_definition(changed("cpc-464", "/chips/2/params/refresh_hz", 60));
  ASSERT_TRUE(sixty.has_value());
  EXPECT_FALSE(sixty->refresh_50hz);

  // The name may appear more than once, and the reader leaves the marks in the text unfilled.
  auto two_names = read_definition(changed("cpc-6128", "/boot/disk/keys", "run\"{name}\n|{name}\n"));
  ASSERT_TRUE(two_names.has_value()) << two_names.error().message;
  EXPECT_EQ(two_names->disk_boot_text, "run\"{name}\n|{name}\n");

  // Without menu keys the frames count is not looked at: even a text in its place gives no error,
  // and the result is 0.
  json frames_only = without("cpc-6128-plus", "/boot/menu/keys");
  frames_only["boot"]["menu"]["frames"] = "many";
  auto frames = read_definition(frames_only);
  ASSERT_TRUE(frames.has_value()) << frames.error().message;
  EXPECT_EQ(frames->menu_boot_frames, 0u);

  // Mono needs both edits, since two channels with a chosen mono sound are refused.
  json mono = changed("cpc-464", "/chips/3/params/stereo", "mono");
  mono["audio"]["channels"] = 1;
  auto read_mono = read_definition(mono);
  ASSERT_TRUE(read_mono.has_value());
  EXPECT_EQ(read_mono->ay_stereo, 0);

  // Media the model has no device for are not an error: their extensions go to other_extensions
  // and leave the disk and cartridge lists empty. They come out as cpr, dsk although disk is added
  // first.
  json foreign = shipped_definition("cpc-464");
  foreign["media"]["disk"] = {{"extensions", {"dsk"}}};
  foreign["media"]["cartridge"] = {{"extensions", {"cpr"}}};
  auto others = read_definition(foreign);
  ASSERT_TRUE(others.has_value()) << others.error().message;
  EXPECT_TRUE(others->disk_extensions.empty());
  EXPECT_TRUE(others->cartridge_extensions.empty());
  // The outer parentheses keep the macro from splitting its arguments at the comma inside the
  // braces.
  EXPECT_EQ(others->other_extensions, (std::vector<std::string>{"cpr", "dsk"}));
}

TEST(CpcDefinitionReader, WrongTypesGetTheSharedReadersTexts) {
  auto read = read_definition(changed("cpc-464", "/chips/1/params/crtc_type", "one"));
  ASSERT_FALSE(read.has_value());
  EXPECT_EQ(read.error().code, PLENA_STATUS_INVALID_ARGUMENT);
  // Only the pointer in front is fixed here, not the wording after it; the message is streamed
  // because a failed EXPECT_TRUE would not show it.
  EXPECT_TRUE(read.error().message.starts_with("definicion: /chips/1/params/crtc_type: ")) << read.error().message;
  auto boot = read_definition(changed("cpc-464", "/boot/tape/keys", 3));
  ASSERT_FALSE(boot.has_value());
  EXPECT_EQ(boot.error().message, "definicion: /boot/tape/keys: debe ser un texto");
}

}  // namespace
}  // namespace plena::cores::cpc
