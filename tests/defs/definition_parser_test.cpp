/*
 * Checks the parser that turns a JSON machine document into a typed definition or into a single
 * issue with file, pointer and message. Nearly every case starts from the shared Spectrum fixture
 * and applies a small JSON Patch, so the patch shows exactly what differs from a valid document. A
 * table of refused documents pins messages and the order of the checks, and the later tests cover
 * accepted limits, member values, defaults and moving. Since patches address list entries by
 * position, changes to the fixture's lists must be matched here.
 */
#include "defs/definition_parser.hpp"

#include <gtest/gtest.h>

#include <string>

#include "defs/definition_fixture.hpp"

namespace plena {
namespace {

using nlohmann::json;

// Only a label for the parser: the documents come from the fixture, and this path is expected back
// in the issues and in the definition's source member.
const std::filesystem::path source = "data/machines/zx-spectrum-48k.json";

// The fixture with a JSON Patch applied.
json mutated(const char* patch) { return test::spectrum_document().patch(json::parse(patch)); }

// One refused document: a patch and the issue it must produce. The patch itself has to apply to
// the fixture, since the JSON library throws otherwise; replace and remove therefore need a member
// that exists, while add can create one. Rows that leave out the last field compare the whole
// message.
struct BadDocument {
  const char* patch;  // applied to the fixture
  // Where the fault is reported, which is not always the member patched: a max_width of 320 under
  // a width of 352 is reported at /video, and an empty values list at the option's default.
  const char* pointer;
  const char* message;  // the exact message, or its beginning when `prefix`
  bool prefix = false;
};

// Rows with two faults fix the order of the checks, because only the first fault is returned: a
// bad dialect hides a bad option default, which in turn hides an unknown keyboard. Limits are
// tested one step outside: a 17-character mame name, nine drives, 4294967296 for 32 bits, and
// screen x 97, since 97 + 256 = 353 exceeds 352. Options added with /options/- land after the
// fixture's five, hence /options/5. Rows that retype fast_load also supply a default and values or
// limits fitting the new type, so the wrong type is the only fault left.
const BadDocument bad_documents[] = {
    // Format version and id come first; nothing after them is read on failure.
    {R"([{"op":"replace","path":"/schema_version","value":2}])", "/schema_version",
     "version de formato no soportada (se espera 1)"},
    {R"([{"op":"replace","path":"/schema_version","value":"1"}])", "/schema_version",
     "version de formato no soportada (se espera 1)"},
    {R"([{"op":"replace","path":"/schema_version","value":1.0}])", "/schema_version",
     "version de formato no soportada (se espera 1)"},
    {R"([{"op":"replace","path":"/schema_version","value":2},
        {"op":"replace","path":"/year","value":"x"}])",
     "/schema_version", "version de formato no soportada (se espera 1)"},
    {R"([{"op":"remove","path":"/schema_version"}])", "/schema_version", "campo obligatorio ausente"},
    {R"([{"op":"remove","path":"/id"}])", "/id", "campo obligatorio ausente"},
    {R"([{"op":"replace","path":"/id","value":48}])", "/id", "debe ser un texto"},
    {R"([{"op":"replace","path":"/id","value":"ZX-spectrum"}])", "/id",
     "solo minusculas, digitos y guiones simples: ZX-spectrum"},
    {R"([{"op":"replace","path":"/id","value":"zx--spectrum"}])", "/id",
     "solo minusculas, digitos y guiones simples: zx--spectrum"},
    {R"([{"op":"replace","path":"/id","value":"-zx"}])", "/id", "solo minusculas, digitos y guiones simples: -zx"},
    {R"([{"op":"replace","path":"/id","value":"zx-"}])", "/id", "solo minusculas, digitos y guiones simples: zx-"},
    {R"([{"op":"replace","path":"/id","value":""}])", "/id", "solo minusculas, digitos y guiones simples: "},
    {R"([{"op":"replace","path":"/id","value":"zx_48"},
        {"op":"replace","path":"/mame","value":"Bad"}])",
     "/id", "solo minusculas, digitos y guiones simples: zx_48"},
    // Identity.
    {R"([{"op":"replace","path":"/mame","value":"spectrum_48k_abcd"}])", "/mame",
     "solo minusculas, digitos y guion bajo (hasta 16): spectrum_48k_abcd"},
    {R"([{"op":"replace","path":"/mame","value":"spec-128"}])", "/mame",
     "solo minusculas, digitos y guion bajo (hasta 16): spec-128"},
    {R"([{"op":"replace","path":"/mame","value":""}])", "/mame", "solo minusculas, digitos y guion bajo (hasta 16): "},
    {R"([{"op":"replace","path":"/mame","value":5}])", "/mame", "debe ser un texto"},
    {R"([{"op":"add","path":"/hidden","value":"si"}])", "/hidden", "debe ser true o false"},
    {R"([{"op":"remove","path":"/name"}])", "/name", "campo obligatorio ausente"},
    {R"([{"op":"replace","path":"/name","value":null}])", "/name", "debe ser un texto"},
    {R"([{"op":"replace","path":"/manufacturer","value":3}])", "/manufacturer", "debe ser un texto"},
    {R"([{"op":"replace","path":"/family","value":[]}])", "/family", "debe ser un texto"},
    {R"([{"op":"add","path":"/region","value":false}])", "/region", "debe ser un texto"},
    {R"([{"op":"replace","path":"/year","value":1982.0}])", "/year", "debe ser un entero"},
    {R"([{"op":"replace","path":"/year","value":3000000000}])", "/year", "debe ser un entero"},
    {R"([{"op":"replace","path":"/year","value":-3000000000}])", "/year", "debe ser un entero"},
    {R"([{"op":"replace","path":"/year","value":"1982"}])", "/year", "debe ser un entero"},
    {R"([{"op":"remove","path":"/year"}])", "/year", "campo obligatorio ausente"},
    {R"([{"op":"remove","path":"/core"}])", "/core", "campo obligatorio ausente"},
    {R"([{"op":"replace","path":"/accuracy","value":"exact"}])", "/accuracy", "debe ser cycle_exact o functional"},
    {R"([{"op":"replace","path":"/accuracy","value":0}])", "/accuracy", "debe ser un texto"},
    // CPU, memory and chips.
    {R"([{"op":"remove","path":"/cpu"}])", "/cpu", "campo obligatorio ausente"},
    {R"([{"op":"replace","path":"/cpu","value":[]}])", "/cpu", "debe ser un objeto"},
    {R"([{"op":"remove","path":"/cpu/type"}])", "/cpu/type", "campo obligatorio ausente"},
    {R"([{"op":"replace","path":"/cpu/clock_hz","value":-1}])", "/cpu/clock_hz",
     "debe ser un entero sin signo (numero o texto \"0x...\")"},
    {R"([{"op":"replace","path":"/cpu/clock_hz","value":3.5e6}])", "/cpu/clock_hz",
     "debe ser un entero sin signo (numero o texto \"0x...\")"},
    {R"([{"op":"add","path":"/cpu/byte_order","value":"middle"}])", "/cpu/byte_order", "debe ser little o big"},
    {R"([{"op":"replace","path":"/memory","value":{}}])", "/memory", "debe ser una lista"},
    {R"([{"op":"remove","path":"/chips"}])", "/chips", "campo obligatorio ausente"},
    // Video.
    {R"([{"op":"replace","path":"/video","value":"352x296"}])", "/video", "debe ser un objeto"},
    {R"([{"op":"replace","path":"/video/width","value":0}])", "/video/width",
     "debe ser mayor que cero y entrar en 32 bits"},
    {R"([{"op":"replace","path":"/video/width","value":4294967296}])", "/video/width",
     "debe ser mayor que cero y entrar en 32 bits"},
    {R"([{"op":"replace","path":"/video/height","value":"alto"}])", "/video/height",
     "debe ser un entero sin signo (numero o texto \"0x...\")"},
    {R"([{"op":"replace","path":"/video/max_width","value":320}])", "/video",
     "max_width/max_height no pueden ser menores que width/height"},
    {R"([{"op":"replace","path":"/video/max_height","value":0}])", "/video/max_height",
     "debe ser mayor que cero y entrar en 32 bits"},
    {R"([{"op":"replace","path":"/video/aspect_ratio","value":0}])", "/video/aspect_ratio", "debe ser mayor que cero"},
    {R"([{"op":"replace","path":"/video/aspect_ratio","value":-1.5}])", "/video/aspect_ratio",
     "debe ser mayor que cero"},
    {R"([{"op":"remove","path":"/video/aspect_ratio"}])", "/video/aspect_ratio", "campo obligatorio ausente"},
    {R"([{"op":"replace","path":"/video/aspect_ratio","value":"4:3"}])", "/video/aspect_ratio", "debe ser un numero"},
    {R"([{"op":"replace","path":"/video/width","value":0},
        {"op":"replace","path":"/video/aspect_ratio","value":0}])",
     "/video/width", "debe ser mayor que cero y entrar en 32 bits"},
    {R"([{"op":"replace","path":"/video/refresh_hz","value":"50"}])", "/video/refresh_hz", "debe ser un numero"},
    {R"([{"op":"replace","path":"/video/screen/x","value":97}])", "/video/screen",
     "debe tener x, y, width y height y caer dentro de width x height"},
    {R"([{"op":"replace","path":"/video/screen","value":[]}])", "/video/screen",
     "debe tener x, y, width y height y caer dentro de width x height"},
    // BIOS list.
    {R"([{"op":"replace","path":"/bios","value":{}}])", "/bios", "debe ser una lista"},
    {R"([{"op":"replace","path":"/bios/0","value":"spectrum.rom"}])", "/bios/0", "debe ser un objeto"},
    {R"([{"op":"remove","path":"/bios/1/name"}])", "/bios/1/name", "campo obligatorio ausente"},
    {R"([{"op":"replace","path":"/bios/0/size","value":4294967296}])", "/bios/0/size", "tamano demasiado grande"},
    {R"([{"op":"replace","path":"/bios/0/size","value":"16K"}])", "/bios/0/size",
     "debe ser un entero sin signo (numero o texto \"0x...\")"},
    {R"([{"op":"replace","path":"/bios/0/crc32","value":"ddee531"}])", "/bios/0/crc32",
     "debe ser un texto de 8 digitos hexadecimales"},
    {R"([{"op":"replace","path":"/bios/0/crc32","value":"ddee531g"}])", "/bios/0/crc32",
     "debe ser un texto de 8 digitos hexadecimales"},
    {R"([{"op":"replace","path":"/bios/0/crc32","value":3723383583}])", "/bios/0/crc32",
     "debe ser un texto de 8 digitos hexadecimales"},
    {R"([{"op":"remove","path":"/bios/0/crc32"}])", "/bios/0/crc32", "campo obligatorio ausente"},
    {R"([{"op":"replace","path":"/bios/1/required","value":"no"}])", "/bios/1/required", "debe ser true o false"},
    {R"([{"op":"add","path":"/bios/0/alternates","value":["ddee531f", 5]}])", "/bios/0/alternates/1",
     "debe ser un texto de 8 digitos hexadecimales"},
    {R"([{"op":"add","path":"/bios/0/alternates","value":"ddee531f"}])", "/bios/0/alternates", "debe ser una lista"},
    {R"([{"op":"add","path":"/bios/0/variant","value":"English"}])", "/bios/0/variant",
     "minusculas, digitos y guiones (por ejemplo, english)"},
    {R"([{"op":"add","path":"/bios/0/variant","value":null}])", "/bios/0/variant", "debe ser un texto"},
    // Audio, disk drives, BASIC, input and boot.
    {R"([{"op":"replace","path":"/audio","value":[]}])", "/audio", "debe ser un objeto"},
    {R"([{"op":"replace","path":"/audio/output","value":"stereo"}])", "/audio/output", "debe ser none o tv"},
    {R"([{"op":"replace","path":"/media","value":"tape"}])", "/media", "debe ser un objeto"},
    {R"([{"op":"add","path":"/media/disk","value":1}])", "/media/disk", "debe ser un objeto"},
    {R"([{"op":"add","path":"/media/disk","value":{"drives":[]}}])", "/media/disk/drives",
     "debe tener de 1 a 8 nombres de unidad"},
    {R"([{"op":"add","path":"/media/disk","value":{"drives":["A","B","C","D","E","F","G","H","I"]}}])",
     "/media/disk/drives", "debe tener de 1 a 8 nombres de unidad"},
    {R"([{"op":"add","path":"/media/disk","value":{"drives":"A"}}])", "/media/disk/drives", "debe ser una lista"},
    {R"([{"op":"add","path":"/media/disk","value":{"drives":["A","B","A"]}}])", "/media/disk/drives/2",
     "repetido: \"A\""},
    {R"([{"op":"add","path":"/media/disk","value":{"drives":["A B"]}}])", "/media/disk/drives/0",
     "debe ser un texto de 1 a 4 caracteres ASCII visibles: \"A B\""},
    {R"([{"op":"add","path":"/media/disk","value":{"drives":["A","DRIVE"]}}])", "/media/disk/drives/1",
     "debe ser un texto de 1 a 4 caracteres ASCII visibles: \"DRIVE\""},
    {R"([{"op":"add","path":"/media/disk","value":{"drives":["A",""]}}])", "/media/disk/drives/1",
     "debe ser un texto de 1 a 4 caracteres ASCII visibles: \"\""},
    {R"([{"op":"add","path":"/media/disk","value":{"drives":[7]}}])", "/media/disk/drives/0",
     "debe ser un texto de 1 a 4 caracteres ASCII visibles: 7"},
    {R"([{"op":"add","path":"/media/disk","value":{"drives":["ñ"]}}])", "/media/disk/drives/0",
     "debe ser un texto de 1 a 4 caracteres ASCII visibles: \"ñ\""},
    {R"([{"op":"replace","path":"/basic","value":{}}])", "/basic/dialect", "campo obligatorio ausente"},
    {R"([{"op":"replace","path":"/basic/dialect","value":""}])", "/basic/dialect", "no puede estar vacio"},
    {R"([{"op":"replace","path":"/basic/dialect","value":""},
        {"op":"replace","path":"/options/0/default","value":"si"}])",
     "/basic/dialect", "no puede estar vacio"},
    {R"([{"op":"replace","path":"/input","value":5}])", "/input", "debe ser un objeto"},
    {R"([{"op":"replace","path":"/boot","value":[]}])", "/boot", "debe ser un objeto"},
    // Option declarations.
    {R"([{"op":"replace","path":"/options","value":{}}])", "/options", "debe ser una lista"},
    {R"([{"op":"replace","path":"/options/1","value":"fast_load"}])", "/options/1", "debe ser un objeto"},
    {R"([{"op":"remove","path":"/options/0/id"}])", "/options/0/id", "campo obligatorio ausente"},
    {R"([{"op":"replace","path":"/options/3/id","value":"joystick1"}])", "/options/3/id", "opcion repetida: joystick1"},
    {R"([{"op":"remove","path":"/options/2/label"}])", "/options/2/label", "campo obligatorio ausente"},
    {R"([{"op":"replace","path":"/options/2/tab","value":"otros"}])", "/options/2/tab",
     "debe ser general, peripherals, media o advanced"},
    {R"([{"op":"replace","path":"/options/0/requires_reset","value":1}])", "/options/0/requires_reset",
     "debe ser true o false"},
    {R"([{"op":"remove","path":"/options/3/default"}])", "/options/3/default", "campo obligatorio ausente"},
    {R"([{"op":"remove","path":"/options/3/type"}])", "/options/3/type", "campo obligatorio ausente"},
    {R"([{"op":"replace","path":"/options/3/type","value":"slider"}])", "/options/3/type",
     "debe ser choice, toggle o range"},
    {R"([{"op":"replace","path":"/options/2/default","value":"sinclair1"}])", "/options/2/default",
     "no coincide con ningun valor de la lista"},
    {R"([{"op":"replace","path":"/options/3/default","value":3}])", "/options/3/default",
     "no coincide con ningun valor de la lista"},
    {R"([{"op":"replace","path":"/options/3/values","value":[]}])", "/options/3/default",
     "no coincide con ningun valor de la lista"},
    {R"([{"op":"remove","path":"/options/3/values"}])", "/options/3/values", "campo obligatorio ausente"},
    {R"([{"op":"replace","path":"/options/3/values/0","value":"2"}])", "/options/3/values/0", "debe ser un objeto"},
    {R"([{"op":"remove","path":"/options/3/values/1/patch"}])", "/options/3/values/1/patch",
     "campo obligatorio ausente"},
    {R"([{"op":"replace","path":"/options/3/values/1/patch","value":{}}])", "/options/3/values/1/patch",
     "debe ser una lista"},
    {R"([{"op":"replace","path":"/options/1/default","value":"true"}])", "/options/1/default", "debe ser true o false"},
    {R"([{"op":"replace","path":"/options/0/content_crc32/1","value":"xyz"}])", "/options/0/content_crc32/1",
     "debe ser un CRC32 de 8 cifras hexadecimales"},
    {R"([{"op":"replace","path":"/options/0/patch_on","value":{}}])", "/options/0/patch_on", "debe ser una lista"},
    {R"([{"op":"replace","path":"/options/4/default","value":"5"}])", "/options/4/default", "debe ser un numero"},
    {R"([{"op":"replace","path":"/options/4/default","value":11}])", "/options/4/default", "fuera del rango min..max"},
    {R"([{"op":"replace","path":"/options/4/default","value":-0.5}])", "/options/4/default",
     "fuera del rango min..max"},
    {R"([{"op":"remove","path":"/options/4/min"}])", "/options/4/min", "campo obligatorio ausente"},
    // The built-in options keep their fixed shape.
    {R"([{"op":"replace","path":"/options/1/type","value":"choice"},
        {"op":"replace","path":"/options/1/default","value":"si"},
        {"op":"add","path":"/options/1/values","value":[{"id":"si","label":"Si","patch":[]}]}])",
     "/options/1/type", "fast_load debe ser toggle"},
    {R"([{"op":"replace","path":"/options/1/type","value":"range"},
        {"op":"replace","path":"/options/1/default","value":1},
        {"op":"add","path":"/options/1/min","value":0},
        {"op":"add","path":"/options/1/max","value":1}])",
     "/options/1/type", "fast_load debe ser toggle"},
    {R"([{"op":"add","path":"/options/-","value":{"id":"video_standard","label":"Norma",
        "tab":"advanced","type":"choice","default":"pal","requires_reset":true,
        "values":[{"id":"pal","label":"PAL","patch":[]}]}}])",
     "/options/5/tab", "video_standard va en la pestana general"},
    {R"([{"op":"add","path":"/options/-","value":{"id":"tape_sound","label":"Sonido",
        "tab":"advanced","type":"toggle","default":true,"requires_reset":true}}])",
     "/options/5/requires_reset", "tape_sound se cambia sin reiniciar"},
    {R"([{"op":"add","path":"/options/-","value":{"id":"ram_init","label":"RAM",
        "tab":"advanced","type":"choice","default":"zero",
        "values":[{"id":"zero","label":"Ceros","patch":[]}]}}])",
     "/options/5/requires_reset", "ram_init necesita reinicio"},
    {R"([{"op":"add","path":"/options/-","value":{"id":"video_standard","label":"Norma",
        "tab":"general","type":"choice","default":"pal","requires_reset":true,
        "values":[{"id":"pal","label":"PAL","patch":[]},
                  {"id":"pal60","label":"PAL 60","patch":[]}]}}])",
     "/options/5/values/1/id", "video_standard admite pal, ntsc o secam"},
    // The input section is read only when everything before it was clean.
    {R"([{"op":"replace","path":"/input/keyboard","value":"zx"}])", "/input/keyboard", "distribucion desconocida: zx"},
    {R"([{"op":"replace","path":"/input/keyboard","value":"zx"},
        {"op":"replace","path":"/options/4/default","value":11}])",
     "/options/4/default", "fuera del rango min..max"},
    {R"([{"op":"replace","path":"/input/joysticks/1","value":"magnum"}])", "/input/joysticks/1",
     "no es un tipo de ese puerto: \"magnum\""},
    // Every option patch must apply to the document on its own.
    {R"([{"op":"replace","path":"/options/2/values/2/patch/0/path","value":"/input/joysticks/5"}])",
     "/options/2/values/2/patch", "el parche de la opcion 'joystick1' no aplica: ", true},
    {R"([{"op":"replace","path":"/options/1/patch_off/0/path","value":"/media/disk/fast_load"}])",
     "/options/1/patch_off", "el parche de la opcion 'fast_load' no aplica: ", true},
    {R"([{"op":"add","path":"/options/0/patch_off","value":[{"op":"test","path":"/year","value":1}]}])",
     "/options/0/patch_off", "el parche de la opcion 'uspeech' no aplica: ", true},
    {R"([{"op":"add","path":"/options/0/patch_off","value":[{"op":"jump","path":"/year"}]}])", "/options/0/patch_off",
     "el parche de la opcion 'uspeech' no aplica: ", true},
    // Patches of options that are not toggles are only read by the patch test.
    {R"([{"op":"add","path":"/options/3/patch_on","value":5}])", "/options/3/patch_on",
     "el parche de la opcion 'issue' no aplica: ", true},
    {R"([{"op":"add","path":"/options/4/values","value":[{"id":"x","patch":[{"op":"remove","path":"/nada"}]}]}])",
     "/options/4/values/0/patch", "el parche de la opcion 'brightness' no aplica: ", true},
    {R"([{"op":"add","path":"/options/4/values","value":[3]}])", "/options/4/values/0", "debe ser un objeto"},
};

TEST(DefinitionParser, RefusesEachBadDocumentWithItsPlaceAndMessage) {
  for (const auto& c : bad_documents) {
    // Adds the patch text to failure messages, which is the only way to tell the rows apart.
    SCOPED_TRACE(c.patch);
    // Each row patches a fresh fixture, so no row sees the changes of another.
    const auto result = parse_machine_definition(source, mutated(c.patch));
    // An issue exists only when there is no value, so a row that parses ends the test here and the
    // rows after it are not run.
    ASSERT_FALSE(result.has_value());
    const auto& issue = result.error();
    // The issue must name the path passed in, as the document itself holds no file name.
    EXPECT_EQ(issue.file, source);
    EXPECT_EQ(issue.pointer, c.pointer);
    if (c.prefix) {
      // Searching backwards from position 0 can only match at the start, so this is a prefix test
      // that does not scan the rest of the message.
      EXPECT_EQ(issue.message.rfind(c.message, 0), 0u) << issue.message;
      // The fixed prefix must be followed by some detail on why the patch failed; its wording is
      // left open.
      EXPECT_GT(issue.message.size(), std::string(c.message).size());
    } else {
      // A full comparison, so changing a message in the parser means changing its rows here.
      EXPECT_EQ(issue.message, c.message);
    }
  }
}

// A document that is null, a list, a text or a number is refused in the same way as an object
// without schema_version, the first member read. The parser must therefore look the member up
// without assuming an object.
TEST(DefinitionParser, RefusesDocumentsThatAreNotObjects) {
  for (const json& doc : {json(), json::array(), json("texto"), json(1)}) {
    const auto result = parse_machine_definition(source, doc);
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error().pointer, "/schema_version");
    EXPECT_EQ(result.error().message, "campo obligatorio ausente");
    // text() joins file, pointer and message with a colon and a space, the form a user would read.
    EXPECT_EQ(result.error().text(), "data/machines/zx-spectrum-48k.json: /schema_version: campo obligatorio ausente");
  }
}

// The counterpart of the refused table: values at or just inside the limits, and alternative
// spellings that must stay valid.
TEST(DefinitionParser, AcceptsVariants) {
  // Some entries sit on the edge of a rule: a mame name of 16 characters, 2147483647 as the
  // largest year, a four-character drive name, and the brightness defaults 0 and 10.0, equal to
  // min and max. Others fix what is optional or flexible: a toggle without patch_off, a missing
  // screen, upper-case CRC digits, hexadecimal text for the clock, an integer aspect ratio, and a
  // video_standard offering just two of its three allowed ids.
  const char* accepted[] = {
      R"([{"op":"replace","path":"/id","value":"msx-mlg30-2"}])",
      R"([{"op":"replace","path":"/mame","value":"abcdefghij_12345"}])",
      R"([{"op":"replace","path":"/year","value":-5}])",
      R"([{"op":"replace","path":"/year","value":2147483647}])",
      R"([{"op":"replace","path":"/cpu/clock_hz","value":"0x355F48"}])",
      R"([{"op":"replace","path":"/video/aspect_ratio","value":2}])",
      R"([{"op":"replace","path":"/bios/0/crc32","value":"DDEE531F"}])",
      R"([{"op":"add","path":"/bios/0/variant","value":"rev2"}])",
      R"([{"op":"add","path":"/media/disk","value":{"drives":["A","B","~!@#"]}}])",
      R"([{"op":"replace","path":"/options/4/default","value":0}])",
      R"([{"op":"replace","path":"/options/4/default","value":10.0}])",
      R"([{"op":"remove","path":"/options/1/patch_off"}])",
      R"([{"op":"add","path":"/options/-","value":{"id":"video_standard","label":"Norma",
            "tab":"general","type":"choice","default":"ntsc","requires_reset":true,
            "values":[{"id":"pal","label":"PAL","patch":[]},
                      {"id":"ntsc","label":"NTSC","patch":[]}]}}])",
      R"([{"op":"remove","path":"/video/screen"}])",
  };
  // Failures here do not end the loop, so a single run lists every variant that is refused.
  for (const char* patch : accepted) {
    const auto result = parse_machine_definition(source, mutated(patch));
    // The streamed text is evaluated only when the check fails, so error() is not touched for a
    // document that was accepted.
    EXPECT_TRUE(result.has_value()) << patch << ": " << result.error().text();
  }
}

// Parses the untouched fixture and compares members one by one, so that a value read from the
// wrong key or given the wrong default shows up by name.
TEST(DefinitionParser, FillsTheMembersAndKeepsTheDocument) {
  const auto doc = test::spectrum_document();
  const auto result = parse_machine_definition(source, doc);
  // Everything below reads through the result, so the test must stop here if the fixture is
  // refused.
  ASSERT_TRUE(result.has_value()) << result.error().text();
  const auto& def = *result;
  EXPECT_EQ(def.id, "zx-spectrum-48k");
  EXPECT_EQ(def.mame, "spectrum");
  EXPECT_EQ(def.name, "ZX Spectrum 48K");
  // The fixture has no hidden member; absence means a visible machine.
  EXPECT_FALSE(def.hidden);
  EXPECT_EQ(def.manufacturer, "Sinclair Research");
  EXPECT_EQ(def.family, "ZX Spectrum");
  // An absent region gives an empty text, not an error.
  EXPECT_EQ(def.region, "");
  EXPECT_EQ(def.year, 1982);
  EXPECT_EQ(def.core, "sinclair-spectrum");
  EXPECT_EQ(def.accuracy, Accuracy::cycle_exact);
  EXPECT_EQ(def.cpu_type, "z80");
  EXPECT_EQ(def.clock_hz, 3500000u);
  // No byte_order is given in the fixture, and the default is little-endian.
  EXPECT_FALSE(def.big_endian);
  EXPECT_EQ(def.width, 352u);
  EXPECT_EQ(def.height, 296u);
  EXPECT_EQ(def.max_width, 352u);
  EXPECT_EQ(def.max_height, 296u);
  EXPECT_DOUBLE_EQ(def.aspect_ratio, 1.1892);
  EXPECT_DOUBLE_EQ(def.refresh_hz, 50.08);
  // The output value "tv" becomes a flag; the other value the parser allows is "none".
  EXPECT_TRUE(def.tv_audio);
  // The fixture's media has no disk entry, so there are no drive names.
  EXPECT_TRUE(def.disk_drives.empty());
  EXPECT_EQ(def.basic_dialect, "zx-spectrum-48");
  ASSERT_EQ(def.bios.size(), 2u);
  EXPECT_EQ(def.bios[0].name, "spectrum.rom");
  EXPECT_EQ(def.bios[0].size, 16384u);
  // The eight hexadecimal digits are stored as a number, so the case used in the file no longer
  // matters.
  EXPECT_EQ(def.bios[0].crc32, 0xddee531fu);
  EXPECT_TRUE(def.bios[0].required);
  EXPECT_FALSE(def.bios[1].required);
  EXPECT_EQ(def.input.keyboard, "zx-spectrum");
  EXPECT_EQ(def.input.joysticks, (std::vector<std::string>{"kempston", "none"}));
  // The definition keeps the whole document beside the typed members, including sections such as
  // memory that have no member checked here.
  EXPECT_EQ(def.document, doc);
  EXPECT_EQ(def.source, source);

  // Options keep their order in the document, so the indices below are the ones listed in the
  // fixture's comment.
  ASSERT_EQ(def.options.size(), 5u);
  const auto& uspeech = def.options[0];
  EXPECT_EQ(uspeech.type, OptionType::toggle);
  EXPECT_EQ(uspeech.tab, OptionTab::peripherals);
  EXPECT_TRUE(uspeech.requires_reset);
  // default_value is compared with a bool here and with a number for brightness, so its type
  // follows the kind of option.
  EXPECT_EQ(uspeech.default_value, false);
  // The second CRC is written in upper case in the fixture and the first in lower case; both give
  // plain numbers.
  EXPECT_EQ(uspeech.content_crc32, (std::vector<std::uint32_t>{0x969108b3, 0xf35496b8}));
  // Members that belong to other kinds of option stay empty or zero: a toggle has no value list
  // and no range.
  EXPECT_TRUE(uspeech.values.empty());
  EXPECT_EQ(uspeech.min, 0);
  EXPECT_EQ(uspeech.max, 0);
  const auto& joystick = def.options[2];
  EXPECT_EQ(joystick.type, OptionType::choice);
  // joystick1 does not give requires_reset, so this checks the default, unlike fast_load, which
  // writes false itself.
  EXPECT_FALSE(joystick.requires_reset);
  ASSERT_EQ(joystick.values.size(), 3u);
  // Values also keep their order: none, kempston, cursor.
  EXPECT_EQ(joystick.values[2].id, "cursor");
  EXPECT_EQ(joystick.values[2].label, "Cursor (Protek/AGF)");
  // The accented letter must come through unchanged from the JSON text to the label.
  EXPECT_EQ(def.options[1].label, "Carga rápida de cinta");
  const auto& brightness = def.options[4];
  EXPECT_EQ(brightness.type, OptionType::range);
  EXPECT_EQ(brightness.min, 0);
  EXPECT_EQ(brightness.max, 10);
  EXPECT_EQ(brightness.default_value, 5);
}

// Covers the sections and members a definition may leave out and the value each one takes when
// absent.
TEST(DefinitionParser, OptionalSectionsGiveEmptyMembers) {
  // options has to go together with media and input: the patch_off of fast_load replaces
  // /media/tape/fast_load and the values of joystick1 replace /input/joysticks/0, and a patch that
  // does not apply would have the document refused.
  const auto result = parse_machine_definition(source, mutated(R"([
        {"op":"remove","path":"/family"}, {"op":"remove","path":"/mame"},
        {"op":"remove","path":"/audio"}, {"op":"remove","path":"/basic"},
        {"op":"remove","path":"/media"}, {"op":"remove","path":"/bios"},
        {"op":"remove","path":"/options"}, {"op":"remove","path":"/input"},
        {"op":"remove","path":"/boot"},
        {"op":"remove","path":"/video/max_width"}, {"op":"remove","path":"/video/max_height"},
        {"op":"remove","path":"/video/refresh_hz"}, {"op":"remove","path":"/video/screen"},
        {"op":"add","path":"/tone_hz","value":880},
        {"op":"add","path":"/cpu/byte_order","value":"big"},
        {"op":"replace","path":"/accuracy","value":"functional"}])"));
  ASSERT_TRUE(result.has_value()) << result.error().text();
  const auto& def = *result;
  EXPECT_TRUE(def.family.empty());
  EXPECT_TRUE(def.mame.empty());
  EXPECT_FALSE(def.hidden);
  // Without an audio section the flag is off, so television sound has to be asked for.
  EXPECT_FALSE(def.tv_audio);
  EXPECT_TRUE(def.basic_dialect.empty());
  EXPECT_TRUE(def.bios.empty());
  EXPECT_TRUE(def.options.empty());
  EXPECT_TRUE(def.disk_drives.empty());
  EXPECT_TRUE(def.input.keyboard.empty());
  // Missing maximum sizes fall back to the picture's own width and height, 352 and 296, which also
  // meets the rule that a maximum is never below the size.
  EXPECT_EQ(def.max_width, 352u);
  EXPECT_EQ(def.max_height, 296u);
  // Zero stands for a refresh rate that was not given.
  EXPECT_EQ(def.refresh_hz, 0);
  // The explicit "big" is read here, as the fixture itself leaves byte_order out.
  EXPECT_TRUE(def.big_endian);
  EXPECT_EQ(def.accuracy, Accuracy::functional);
  // Keys the host does not read reach the core unchanged.
  EXPECT_EQ(def.document.at("tone_hz"), 880);
  // memory was not touched by the patch, so it must equal the fixture's section exactly.
  EXPECT_EQ(def.document.at("memory"), test::spectrum_document().at("memory"));
}

// Reads the optional details the plain fixture lacks: hidden, region, alternative CRCs, a BIOS
// variant and drive names.
TEST(DefinitionParser, ReadsBiosAndDriveDetails) {
  // The new width is the fixture's own 352 in hexadecimal text, so the maximum size and the screen
  // still fit and only the number format is put to the test.
  const auto result = parse_machine_definition(source, mutated(R"([
        {"op":"add","path":"/hidden","value":true},
        {"op":"add","path":"/region","value":"Japón"},
        {"op":"replace","path":"/video/width","value":"0x160"},
        {"op":"remove","path":"/bios/1/required"},
        {"op":"add","path":"/bios/1/alternates","value":["00000001","ABCDEF12"]},
        {"op":"add","path":"/bios/1/variant","value":"rev2"},
        {"op":"add","path":"/media/disk","value":{"drives":["A","B"]}}])"));
  ASSERT_TRUE(result.has_value()) << result.error().text();
  EXPECT_TRUE(result->hidden);
  EXPECT_EQ(result->region, "Japón");
  // 0x160 is 256 + 96 = 352.
  EXPECT_EQ(result->width, 352u);
  // The fixture marks this BIOS as not required; once the member is removed it counts as required,
  // so an optional file must say so.
  EXPECT_TRUE(result->bios[1].required);
  // Leading zeros and upper case are accepted: "00000001" becomes 1.
  EXPECT_EQ(result->bios[1].alternates, (std::vector<std::uint32_t>{1, 0xabcdef12}));
  EXPECT_EQ(result->bios[1].variant, "rev2");
  // Drive names keep the order of the list.
  EXPECT_EQ(result->disk_drives, (std::vector<std::string>{"A", "B"}));
}

// Fixes the state a definition is left in after a move, and that a copy leaves its original
// intact.
TEST(DefinitionParser, MovingADefinitionEmptiesTheSource) {
  // Taking the value directly relies on the fixture being accepted, which
  // FillsTheMembersAndKeepsTheDocument checks.
  auto def = *parse_machine_definition(source, test::spectrum_document());
  const auto copy = def;
  // Compares the documents before the move, while def still holds its own.
  EXPECT_EQ(copy.document, def.document);
  // If the type lost its move constructor, this line would still compile but copy, and the checks
  // on def below would fail.
  const auto moved = std::move(def);
  EXPECT_EQ(moved.id, "zx-spectrum-48k");
  // The standard leaves a moved-from string valid but with unspecified contents, so the emptiness
  // checked here is a promise of this type and not of the language.
  EXPECT_TRUE(def.id.empty());  // NOLINT(bugprone-use-after-move)
  // The option list is handed over with the rest, so the old object keeps no options that could be
  // mistaken for a usable definition.
  EXPECT_TRUE(def.options.empty());
}

}  // namespace
}  // namespace plena
