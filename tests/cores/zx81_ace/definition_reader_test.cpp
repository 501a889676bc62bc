/*
 * Checks how the ZX81 and Ace definition readers turn a machine's JSON into settings, and the
 * exact place and text they report when they refuse one. The reader tests start from a definition
 * compiled into the program, replace a few values on a copy by JSON pointer, and read the result.
 * Accepted documents are checked setting by setting, while refused ones go through one table loop
 * shared by both machines. The last test leaves the readers aside and drives the key-name parser
 * that boot texts depend on.
 */
#include "cores/zx81_ace/definition_reader.hpp"

#include <string>
#include <string_view>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "data/embedded_data.hpp"

namespace plena::cores::zx81_ace {
namespace {

using nlohmann::json;

// Looks the file up by its exact embedded path. When none matches, the test is marked failed but
// goes on with an empty object, because gtest's fatal macros cannot be used in a function that
// returns a value.
json compiled_definition(std::string_view file) {
  for (const EmbeddedFile& entry : embedded_files()) {
    if (entry.path == file) return json::parse(entry.text);
  }
  ADD_FAILURE() << "no compiled-in " << file;
  return json::object();
}

// The document is parsed afresh on each call, so a test can alter its copy without touching
// another's.
json zx81() { return compiled_definition("machines/zx81.json"); }
json ace() { return compiled_definition("machines/jupiter-ace.json"); }

// A definition with the values at the pointers replaced (or added).
json patched(json document, std::initializer_list<std::pair<std::string, json>> changes) {
  // The non-const lookup by pointer creates a missing member, which is how a value gets added as
  // well as replaced. Changes apply in list order, so a later pointer can reach into a value set
  // by an earlier one.
  for (const auto& [pointer, value] : changes) document[json::json_pointer(pointer)] = value;
  return document;
}

TEST(Zx81DefinitionTest, CompiledDefinitionGivesItsSettings) {
  const auto config = read_zx81_definition(zx81());
  ASSERT_TRUE(config) << config.error().message;
  EXPECT_EQ(config->ram_size, 0x4000U);
  EXPECT_TRUE(config->port_bit6);
  // The picture is 256 x 192 inside 352 x 288, which leaves 96 pixels across and 96 down: 192 over
  // the four sides.
  EXPECT_EQ(config->border_left + config->border_right + config->border_top + config->border_bottom, 192U);
  ASSERT_NE(config->keyboard_layout, nullptr);
  EXPECT_EQ(config->keyboard_layout->id, "zx81");
  ASSERT_EQ(config->rom_sources.size(), 1U);
  EXPECT_EQ(config->rom_sources[0], (std::vector<std::string>{"zx81a.rom", "zx81b.rom", "zx81.rom"}));
  EXPECT_EQ(config->tape_extensions, (std::vector<std::string>{"p", "81", "p81", "tzx"}));
  EXPECT_TRUE(config->other_extensions.empty());
  // The host gets back the definition's display aspect: pixel aspect x width / height.
  EXPECT_NEAR(config->aspect_ratio * 352.0 / 288.0, 1.3162, 1e-9);
  // j"" and Enter, each press held three frames after at least six released ones.
  ASSERT_EQ(config->boot_tape_keys.size(), 12U);
  // Four keys at three entries each make the 12. Entry 0 opens the first press, entry 1 goes on
  // holding it and so has no wait, and entry 3 opens the second press after the released frames.
  EXPECT_EQ(config->boot_tape_keys[0].wait, 8U);
  EXPECT_EQ(config->boot_tape_keys[1].wait, 0U);
  EXPECT_EQ(config->boot_tape_keys[3].wait, 6U);
  EXPECT_EQ(config->input_map.joysticks.size(), 1U);
}

TEST(Zx81DefinitionTest, OneKilobyteOptionAndBordersAtTheTelevisionsEdge) {
  const auto small = read_zx81_definition(patched(zx81(), {{"/memory/1/size", "0x0400"}}));
  ASSERT_TRUE(small) << small.error().message;
  EXPECT_EQ(small->ram_size, 1024U);

  // The video size has to move with the border: 256 + 88 + 72 = 416 across and 192 + 56 + 72 = 320
  // down. These are the largest borders accepted; the refusal test below adds one pixel to each
  // side in turn.
  const json widest =
      patched(zx81(), {{"/chips/0/params/border", {{"left", 88}, {"right", 72}, {"top", 56}, {"bottom", 72}}},
                       {"/video/width", 416},
                       {"/video/height", 320}});
  const auto tv = read_zx81_definition(widest);
  ASSERT_TRUE(tv) << tv.error().message;
  EXPECT_EQ(tv->border_left, 88U);
  EXPECT_EQ(tv->border_bottom, 72U);

  // A chip entry without params is accepted too, and its default borders again add up to 192, in
  // step with the video size left unchanged in the document.
  const auto bare_chip = read_zx81_definition(patched(zx81(), {{"/chips", json::array({{{"type", "ula-zx81"}}})}}));
  ASSERT_TRUE(bare_chip) << bare_chip.error().message;
  EXPECT_EQ(bare_chip->border_left + bare_chip->border_right + bare_chip->border_top + bare_chip->border_bottom, 192U);
}

// One row of a refusal table: a label for the failure trace, the document to read and the whole
// message expected, compared exactly and not by a fragment.
struct Refusal {
  const char* what;
  json document;
  const char* message;
};

// Runs every row through the reader that the flag picks. Each document must be one that reader
// refuses, since error() is taken without first asking whether the read succeeded.
void expect_refusals(const std::vector<Refusal>& cases, bool ace_reader) {
  for (const Refusal& c : cases) {
    SCOPED_TRACE(c.what);
    const auto error = ace_reader ? read_ace_definition(c.document).error() : read_zx81_definition(c.document).error();
    EXPECT_EQ(error.code, PLENA_STATUS_INVALID_ARGUMENT);
    EXPECT_EQ(error.message, c.message);
  }
}

TEST(Zx81DefinitionTest, RefusalsNameThePlace) {
  const json border = {{"left", 88}, {"right", 72}, {"top", 56}, {"bottom", 72}};
  // Widens one side of the largest border by a pixel and works out the video size again, so the
  // two still agree and only the television's limit is broken. For "left" that is 89, with a width
  // of 256 + 89 + 72 = 417. The copy keeps the shared border unchanged for the next call.
  auto one_more = [&](const char* side) {
    json b = border;
    b[side] = b[side].get<int>() + 1;
    const int width = 256 + b["left"].get<int>() + b["right"].get<int>();
    const int height = 192 + b["top"].get<int>() + b["bottom"].get<int>();
    return patched(zx81(), {{"/chips/0/params/border", b}, {"/video/width", width}, {"/video/height", height}});
  };
  const char* tv = "definicion: /memory: el borde no entra en la imagen del televisor";
  // The RAM rows reach two different checks. 0x0C00 (3072 bytes) is under the maximum but is not
  // one of the listed sizes, so the message names /memory; 0x8000 is over the 0x4000 maximum and
  // the message names the size field itself.
  expect_refusals(
      {
          {"3 KB", patched(zx81(), {{"/memory/1/size", "0x0C00"}}),
           "definicion: /memory: RAM de 3072 bytes: tiene que ser 1, 2, 4, 8 o 16 KB"},
          {"512 bytes", patched(zx81(), {{"/memory/1/size", "0x0200"}}),
           "definicion: /memory: RAM de 512 bytes: tiene que ser 1, 2, 4, 8 o 16 KB"},
          {"32 KB", patched(zx81(), {{"/memory/1/size", "0x8000"}}),
           "definicion: /memory/1/size: como mucho 0x4000 (16 KB)"},
          {"RAM start", patched(zx81(), {{"/memory/1/start", "0x2000"}}),
           "definicion: /memory/1/start: la RAM empieza en 0x4000"},
          {"ROM size", patched(zx81(), {{"/memory/0/size", "0x4000"}}),
           "definicion: /memory/0: la ROM va en 0x0000, con size 0x2000"},
          {"clock", patched(zx81(), {{"/cpu/clock_hz", 3500000}}),
           "definicion: /cpu/clock_hz: la maquina va a 3250000 Hz"},
          {"left", one_more("left"), tv},
          {"right", one_more("right"), tv},
          {"top", one_more("top"), tv},
          {"bottom", one_more("bottom"), tv},
          {"no chip", patched(zx81(), {{"/chips", json::array({{{"type", "video-ace"}}})}}),
           "definicion: /chips: falta el chip ula-zx81"},
          {"chips not a list", patched(zx81(), {{"/chips", json::object()}}), "definicion: /chips: debe ser una lista"},
          {"border text", patched(zx81(), {{"/chips/0/params/border/top", "x"}}),
           "definicion: /chips/0/params/border/top: debe ser un entero sin signo"},
          {"stereo", patched(zx81(), {{"/audio/channels", 2}}), "definicion: /audio/channels: la maquina es mono (1)"},
      },
      false);

  // The audio section may be left out altogether; the mono rule in the table above applies to a
  // channel count that is given.
  json silent = zx81();
  silent.erase("audio");
  EXPECT_TRUE(read_zx81_definition(silent));
}

TEST(AceDefinitionTest, CompiledDefinitionGivesItsSettings) {
  const auto config = read_ace_definition(ace());
  ASSERT_TRUE(config) << config.error().message;
  EXPECT_EQ(config->pack_size, 0x8000U);
  ASSERT_EQ(config->rom_sources.size(), 2U);
  EXPECT_EQ(config->rom_sources[1], (std::vector<std::string>{"rom-b.z2"}));
  EXPECT_EQ(config->tape_extensions, (std::vector<std::string>{"tap", "tzx"}));
  EXPECT_EQ(config->ace_extensions, (std::vector<std::string>{"ace"}));
  EXPECT_TRUE(config->other_extensions.empty());
  EXPECT_EQ(config->boot_tape_text, "load {name}\n");
  // Enter, held four frames after at least three released ones.
  ASSERT_EQ(config->boot_snapshot_keys.size(), 4U);
  EXPECT_EQ(config->boot_snapshot_keys[0].wait, 8U);

  // The definition's size counts the machine's own 1 KB together with the pack, so 0x4400 - 0x0400
  // = 0x4000 and a bare 0x0400 means no pack. The first element is spelled std::pair because the
  // element type of the list is deduced from it.
  for (auto [size, pack] : {std::pair{"0x0400", 0}, {"0x4400", 0x4000}, {"0xC400", 0xC000}}) {
    const auto sized = read_ace_definition(patched(ace(), {{"/memory/1/size", size}}));
    ASSERT_TRUE(sized) << size;
    EXPECT_EQ(sized->pack_size, static_cast<std::uint64_t>(pack));
  }
}

TEST(AceDefinitionTest, RefusalsNameThePlace) {
  // The size is checked for range before the pack is judged. 0x2400 is in range and leaves 0x2400
  // - 0x0400 = 8192 bytes, which is no valid pack, so /memory is named; 0xC800 and 0x0200 fall
  // outside the range and /memory/1/size is named.
  expect_refusals(
      {
          {"8 KB pack", patched(ace(), {{"/memory/1/size", "0x2400"}}),
           "definicion: /memory: ampliacion de RAM de 8192 bytes: tiene que ser 0, 16, 32 o 48 KB"},
          {"over 49 KB", patched(ace(), {{"/memory/1/size", "0xC800"}}),
           "definicion: /memory/1/size: de 0x0400 (1 KB) a 0xC400 (1 KB y la ampliacion de 48 KB)"},
          {"under 1 KB", patched(ace(), {{"/memory/1/size", "0x0200"}}),
           "definicion: /memory/1/size: de 0x0400 (1 KB) a 0xC400 (1 KB y la ampliacion de 48 KB)"},
          {"RAM start", patched(ace(), {{"/memory/1/start", "0x4000"}}),
           "definicion: /memory/1/start: la RAM empieza en 0x3C00"},
          {"one ROM", patched(ace(), {{"/memory/0/source", "bios:a,b,c"}}),
           "definicion: /memory/0/source: debe ser bios:<archivo> con 2 banco(s) (o una ROM cada varios bancos) "
           "separados por coma y variantes separadas por |"},
          {"border", patched(ace(), {{"/chips/0/params/border/left", 76}, {"/video/width", 380}}),
           "definicion: /memory: el borde no entra en la imagen"},
          {"untypable boot text", patched(ace(), {{"/boot/tape/keys", "load {name}\u00e9"}}),
           "definicion: /boot/tape/keys: no se puede tipear '\u00e9'"},
          {"stereo", patched(ace(), {{"/audio/channels", 2}}), "definicion: /audio/channels: la maquina es mono (1)"},
      },
      true);
}

TEST(AceDefinitionTest, KeyNamesFillTheFirstToken) {
  const auto* layout = find_keyboard_layout("jupiter-ace");
  ASSERT_NE(layout, nullptr);
  const auto once = parse_key_names("load {name}\n", "ab", *layout);
  ASSERT_TRUE(once);
  // l o a d space a b Enter, each held four frames.
  EXPECT_EQ(once->size(), 8U * 4U);
  // Only the first token takes the name; the second is typed as it stands.
  const auto twice = parse_key_names("{name}{name}", "b", *layout);
  ASSERT_TRUE(twice);
  // One key for the name "b" plus the six characters of the literal "{name}" make seven keys of
  // four entries each.
  EXPECT_EQ(twice->size(), 7U * 4U);
  EXPECT_EQ((*twice)[0].keys.main_key(), "b");
  // The inserted name is held to the same keyboard as the text around it. The parser's error has
  // no place in it; in the refusal table above, the reader's message for the same character
  // carries the /boot/tape/keys prefix.
  const auto untypable = parse_key_names("{name}", "\u00e9", *layout);
  ASSERT_FALSE(untypable);
  EXPECT_EQ(untypable.error(), "no se puede tipear '\u00e9'");
}

}  // namespace
}  // namespace plena::cores::zx81_ace
