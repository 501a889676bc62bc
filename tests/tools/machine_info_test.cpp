/*
 * Checks the JSON documents that describe machines: the full one for a single machine and the
 * short list of the visible ones. Definitions and a list of built-in cores go in; the document
 * comes back as ordered JSON, or is printed to a stream with an exit code of 0, 3 or 7. Member
 * order is part of what is checked, so the tests compare dumped text or key lists rather than JSON
 * values alone. Some tests use the compiled catalogue and pin its present contents; others build
 * small definitions to reach the fallbacks.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "defs/definition_catalogue.hpp"
#include "tools/catalogue_fixture.hpp"
#include "tools/input_info.hpp"
#include "tools/machine_info.hpp"

namespace plena::cli {
namespace {

using nlohmann::ordered_json;

// Cores are matched to machines by id, so the other fields keep their defaults. The default list
// covers the cores of the visible machines as well as the test core; a test that wants unavailable
// machines passes a shorter list.
std::vector<CoreRecord> built_in_cores(std::initializer_list<const char*> ids = {"test", "sinclair-spectrum",
                                                                                 "zx81-ace", "amstrad-cpc", "msx"}) {
  std::vector<CoreRecord> cores;
  for (const char* id : ids) {
    CoreRecord core;
    core.id = id;
    cores.push_back(core);
  }
  return cores;
}

// Returns the keys in the order they are stored. ordered_json keeps insertion order, so comparing
// this list checks the order of members as well as their presence.
std::vector<std::string> keys_of(const ordered_json& object) {
  std::vector<std::string> out;
  for (const auto& [key, value] : object.items()) out.push_back(key);
  return out;
}

// Collects log lines for later checks. The logger captures this object's address, so the object
// must stay in place and outlive the logger. Each text is copied, because a string_view need not
// stay valid after the call.
struct Logged {
  std::vector<std::pair<LogLevel, std::string>> lines;
  Logger logger() {
    return Logger{[this](LogLevel level, std::string_view text) { lines.emplace_back(level, std::string(text)); },
                  LogLevel::debug};
  }
};

// Pins the whole text, down to the single line feed after the last brace. The machine is hidden
// from listings but is found by its id. The aspect ratio is rounded to four decimals: 320 / 240
// gives 1.3333. Option members stand in alphabetical order, unlike the members around them, and
// the input object has no keyboard member here.
TEST(SystemInfo, GoldenDocumentOfTheTestPatternMachine) {
  std::ostringstream out;
  Logged log;
  EXPECT_EQ(
      show_system_info(test::compiled_catalogue().definitions, "test-pattern", built_in_cores(), log.logger(), out), 0);
  EXPECT_TRUE(log.lines.empty());
  EXPECT_EQ(out.str(), R"({
  "metadata_version": 1,
  "id": "test-pattern",
  "mame": "",
  "name": "Patron de prueba",
  "manufacturer": "Plenumbra",
  "family": "Plenumbra",
  "region": "",
  "year": 2026,
  "core": "test",
  "available": true,
  "accuracy": "cycle_exact",
  "cpu": {
    "type": "none",
    "clock_hz": 3500000
  },
  "video": {
    "width": 320,
    "height": 240,
    "max_width": 320,
    "max_height": 240,
    "aspect_ratio": 1.3333
  },
  "media": {
    "snapshot": [
      "bin"
    ]
  },
  "bios": [],
  "input": {
    "joysticks": {
      "ports": [
        "joystick"
      ],
      "port_devices": [
        [
          "joystick",
          "paddles",
          "analog",
          "mouse",
          "lightgun"
        ]
      ],
      "devices": [
        {
          "id": "joystick",
          "label": "Joystick",
          "kind": "peripheral",
          "device": "joystick",
          "buttons": {}
        },
        {
          "id": "paddles",
          "label": "Paddles",
          "kind": "peripheral",
          "device": "paddle",
          "buttons": {}
        },
        {
          "id": "analog",
          "label": "Analog",
          "kind": "peripheral",
          "device": "analog_joystick",
          "buttons": {}
        },
        {
          "id": "mouse",
          "label": "Mouse",
          "kind": "peripheral",
          "device": "mouse",
          "buttons": {}
        },
        {
          "id": "lightgun",
          "label": "Lightgun",
          "kind": "peripheral",
          "device": "lightgun",
          "buttons": {}
        }
      ]
    }
  },
  "options": [
    {
      "default": "a4",
      "id": "tone",
      "label": "Tono",
      "requires_reset": false,
      "tab": "general",
      "type": "choice",
      "values": [
        {
          "id": "a4",
          "label": "La 440 Hz",
          "patch": []
        },
        {
          "id": "a5",
          "label": "La 880 Hz",
          "patch": [
            {
              "op": "add",
              "path": "/tone_hz",
              "value": 880
            }
          ]
        }
      ]
    }
  ]
}
)");
}

TEST(SystemInfo, Spectrum48kMembersInTheirOrderAndForm) {
  std::ostringstream out;
  Logged log;
  ASSERT_EQ(
      show_system_info(test::compiled_catalogue().definitions, "zx-spectrum-48k", built_in_cores(), log.logger(), out),
      0);
  const std::string text = out.str();
  // Asserted because calling back() on an empty string is undefined.
  ASSERT_FALSE(text.empty());
  EXPECT_EQ(text.back(), '\n');
  EXPECT_TRUE(text.starts_with("{\n  \"metadata_version\": 1,\n  \"id\": \"zx-spectrum-48k\",\n")) << text;

  // Parsing into ordered_json keeps the order of the printed text; plain nlohmann::json would sort
  // the keys and make the next check meaningless.
  const ordered_json doc = ordered_json::parse(text);
  EXPECT_EQ(keys_of(doc), (std::vector<std::string>{"metadata_version", "id", "mame", "name", "manufacturer", "family",
                                                    "region", "year", "core", "available", "accuracy", "cpu", "video",
                                                    "media", "bios", "input", "options"}));
  EXPECT_EQ(doc["mame"], "spectrum");
  EXPECT_EQ(doc["available"], true);
  EXPECT_EQ(doc["cpu"].dump(), R"({"type":"z80","clock_hz":3500000})");
  // 352 / 296 is 1.18918..., printed as 1.1892.
  EXPECT_EQ(doc["video"].dump(),
            R"({"width":352,"height":296,"max_width":352,"max_height":296,"aspect_ratio":1.1892})");
  // These are the formats the definition declares, so csw and wav stand beside the others,
  // although the media listing sets them apart as having no reader yet.
  EXPECT_EQ(doc["media"].dump(),
            R"({"cartridge":["rom"],"snapshot":["sna","z80","szx"],"tape":["tap","tzx","csw","wav"]})");
  // Stops the test before the indexed reads below, since a const JSON array must not be read past
  // its end.
  ASSERT_EQ(doc["bios"].size(), 4u);
  EXPECT_EQ(doc["bios"][0].dump(),
            R"({"name":"spectrum.rom","size":16384,"crc32":"ddee531f","required":true,"alternates":[]})");
  EXPECT_EQ(doc["bios"][1]["required"], false);

  const ordered_json& input = doc["input"];
  EXPECT_EQ(keys_of(input), (std::vector<std::string>{"keyboard", "joysticks"}));
  EXPECT_EQ(input["keyboard"]["layout"], "zx-spectrum");
  EXPECT_EQ(input["keyboard"]["keys"].size(), 40u);
  EXPECT_EQ(input["keyboard"]["keys"][0].dump(), R"({"id":"caps_shift","label":"CAPS SHIFT"})");
  const ordered_json& joysticks = input["joysticks"];
  EXPECT_EQ(keys_of(joysticks), (std::vector<std::string>{"ports", "port_devices", "devices"}));
  EXPECT_EQ(joysticks["ports"].dump(), R"(["kempston","none"])");
  // The checks below index up to 5, so a wrong count has to end the test here.
  ASSERT_EQ(joysticks["devices"].size(), 10u);
  EXPECT_EQ(
      joysticks["devices"][0].dump(),
      R"({"id":"kempston","label":"Kempston","kind":"io_port","port_mask":"0x00e0","port_match":"0x0000",)"
      R"("device":"joystick","buttons":{"up":"0x08","down":"0x04","left":"0x02","right":"0x01","fire1":"0x10"}})");
  // A device of this kind maps its buttons to keyboard keys, so up is the key 9 and no port
  // members are printed. The io_port device above gives a bit for each button instead, such as
  // 0x08 for up.
  EXPECT_EQ(joysticks["devices"][1]["kind"], "keys");
  EXPECT_EQ(joysticks["devices"][1]["buttons"].dump(), R"({"up":"9","down":"8","left":"6","right":"7","fire1":"0"})");
  EXPECT_FALSE(joysticks["devices"][1].contains("port_mask"));
  EXPECT_EQ(joysticks["devices"][4].dump(),
            R"({"id":"kempston_mouse","label":"Kempston Mouse","kind":"peripheral","device":"mouse","buttons":{}})");
  // The label contains a closing parenthesis followed by a quote, which would end a plain raw
  // string, hence the j delimiter. This peripheral does print its port members, while the mouse
  // above has none.
  EXPECT_EQ(joysticks["devices"][5].dump(),
            R"j({"id":"gunstick","label":"Gunstick (MHT, Kempston)","kind":"peripheral","port_mask":"0x00e0",)j"
            R"("port_match":"0x0000","device":"lightgun","buttons":{}})");

  // Options keep the definition document's sorted keys, labels untranslated.
  ASSERT_TRUE(doc["options"].is_array());
  const ordered_json& fast_load = doc["options"][2];
  EXPECT_EQ(fast_load["id"], "fast_load");
  EXPECT_EQ(keys_of(fast_load),
            (std::vector<std::string>{"default", "id", "label", "patch_off", "requires_reset", "tab", "type"}));
  EXPECT_EQ(fast_load["label"], "Carga rápida de cinta");
}

// An upper-case id and a MAME name in either case lead to the same document, whose id is the
// definition's own and not the name that was asked for.
TEST(SystemInfo, NameIsLowerCasedAndFoundByIdOrMameName) {
  for (std::string_view name : {"ZX-Spectrum-48K", "spectrum", "SPECTRUM"}) {
    std::ostringstream out;
    Logged log;
    EXPECT_EQ(show_system_info(test::compiled_catalogue().definitions, name, built_in_cores(), log.logger(), out), 0);
    EXPECT_EQ(ordered_json::parse(out.str())["id"], "zx-spectrum-48k") << name;
  }
}

// The lookup ignores case, but the message keeps the user's spelling. The output stays empty, so a
// reader expecting JSON gets no partial document, and the reason goes to the log alone.
TEST(SystemInfo, UnknownMachinePrintsNothingLogsAsTypedAndGives3) {
  std::ostringstream out;
  Logged log;
  EXPECT_EQ(show_system_info(test::compiled_catalogue().definitions, "NoSuch", built_in_cores(), log.logger(), out), 3);
  EXPECT_EQ(out.str(), "");
  ASSERT_EQ(log.lines.size(), 1u);
  EXPECT_EQ(log.lines[0].first, LogLevel::error);
  EXPECT_EQ(log.lines[0].second, "maquina desconocida o con definicion invalida: NoSuch");
}

TEST(SystemsJson, VisibleMachinesWithIdentityAndCoreAvailability) {
  // Leaving out msx makes availability differ between machines, so the loop below can tell a real
  // lookup from a constant.
  const auto cores = built_in_cores({"test", "sinclair-spectrum", "zx81-ace", "amstrad-cpc"});
  const ordered_json doc = systems_json(test::compiled_catalogue().definitions, cores);
  EXPECT_EQ(keys_of(doc), (std::vector<std::string>{"metadata_version", "systems"}));
  EXPECT_EQ(doc["metadata_version"], 1);
  const ordered_json& systems = doc["systems"];
  ASSERT_EQ(systems.size(), 19u);
  for (const ordered_json& entry : systems) {
    EXPECT_NE(entry["id"], "test-pattern");
    EXPECT_NE(entry["id"], "zx-spectrum-16k");
    EXPECT_EQ(entry["available"], entry["core"] != "msx") << entry["id"];
  }
  EXPECT_EQ(systems[0].dump(),
            R"({"id":"cpc-464-plus","mame":"cpc464p","name":"CPC 464 Plus","manufacturer":"Amstrad",)"
            R"("family":"Amstrad CPC","region":"","year":1990,"core":"amstrad-cpc","available":true})");

  // An empty catalogue still gives the systems array, so a reader need not test for the member.
  EXPECT_EQ(systems_json({}, cores).dump(), R"({"metadata_version":1,"systems":[]})");
}

// The family was left empty and falls back to the manufacturer, while the unset year prints as 0.
// Accented letters are written as UTF-8, not as escapes.
TEST(SystemsJson, PrintedWithIndentAndOneLineFeed) {
  std::vector<MachineDefinition> catalogue(1);
  catalogue[0].id = "m";
  catalogue[0].name = "Máquina";
  catalogue[0].manufacturer = "Fábrica";
  catalogue[0].core = "test";
  std::ostringstream out;
  EXPECT_EQ(list_systems(catalogue, built_in_cores(), out), 0);
  EXPECT_EQ(out.str(),
            "{\n  \"metadata_version\": 1,\n  \"systems\": [\n    {\n      \"id\": \"m\",\n      \"mame\": \"\",\n"
            "      \"name\": \"Máquina\",\n      \"manufacturer\": \"Fábrica\",\n      \"family\": \"Fábrica\",\n"
            "      \"region\": \"\",\n      \"year\": 0,\n      \"core\": \"test\",\n      \"available\": true\n"
            "    }\n  ]\n}\n");
}

TEST(SystemInfo, SparseDefinitionGivesEmptyMembers) {
  MachineDefinition definition;
  definition.id = "bare";
  definition.manufacturer = "Nadie";
  definition.accuracy = Accuracy::functional;
  // The hexadecimal form is padded to eight digits, so 0x0123abcd gives 0123abcd and the alternate
  // 1 gives 00000001. The last field, v1, does not appear in the printed entry.
  definition.bios = {{"low.rom", 8192, 0x0123abcd, false, {0x00000001, 0xfedcba98}, "v1"}};
  // Names that match no known layout or table leave their members out, so input becomes an empty
  // object rather than an error.
  definition.input.keyboard = "no-such-layout";
  definition.input.joystick_table = "no-such-table";
  // The disk has no extensions array and is dropped; the tape has an empty one and stays, as an
  // empty list.
  definition.document = nlohmann::json::parse(R"({"media": {"disk": {"drives": 2}, "tape": {"extensions": []}}})");
  // With no cores passed, no machine can be available.
  const ordered_json doc = system_info_json(definition, {});
  EXPECT_EQ(doc["family"], "Nadie");
  EXPECT_EQ(doc["available"], false);
  EXPECT_EQ(doc["accuracy"], "functional");
  EXPECT_EQ(doc["media"].dump(), R"({"tape":[]})");
  EXPECT_EQ(doc["bios"].dump(), R"([{"name":"low.rom","size":8192,"crc32":"0123abcd","required":false,)"
                                R"("alternates":["00000001","fedcba98"]}])");
  EXPECT_EQ(doc["input"].dump(), "{}");
  EXPECT_EQ(doc["options"].dump(), "[]");

  definition.document = nlohmann::json::object();
  EXPECT_EQ(system_info_json(definition, {})["media"].dump(), "{}");
}

// For an io_port device the kind decides whether the port members appear, not their values: a mask
// of zero is printed as 0x0000 and not taken as absent.
TEST(JoystickDeviceJson, IoPortWithZeroPortValuesStillPrintsThem) {
  const JoystickTable* table = find_joystick_table("msx");
  ASSERT_NE(table, nullptr);
  const JoystickDevice* device = table->find_device("msx");
  ASSERT_NE(device, nullptr);
  const ordered_json json = joystick_device_json(*device);
  EXPECT_EQ(json["kind"], "io_port");
  EXPECT_EQ(json["port_mask"], "0x0000");
  EXPECT_EQ(json["port_match"], "0x0000");
  EXPECT_EQ(keys_of(json["buttons"]), (std::vector<std::string>{"up", "down", "left", "right", "fire1", "fire2"}));
}

TEST(SystemInfo, FailedOutputGives7AndInvalidUtf8Throws) {
  test::FailingStream failing;
  Logged log;
  EXPECT_EQ(show_system_info(test::compiled_catalogue().definitions, "zx81", built_in_cores(), log.logger(), failing),
            7);
  EXPECT_EQ(list_systems(test::compiled_catalogue().definitions, built_in_cores(), failing), 7);

  std::vector<MachineDefinition> catalogue(1);
  // The byte 0xff cannot occur in UTF-8, and nlohmann::json refuses to dump such text. The
  // exception leaves list_systems, so the caller gets no exit code in this case.
  catalogue[0].name = "\xff";
  std::ostringstream out;
  EXPECT_THROW(list_systems(catalogue, {}, out), nlohmann::json::exception);
}

}  // namespace
}  // namespace plena::cli
