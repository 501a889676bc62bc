/*
 * Checks how the input section of a definition is parsed and how the screen rectangle is read from
 * its video section. Most input cases start from a Spectrum or an MSX section, alter it with a
 * merge patch, and compare either the parsed fields or the exact pointer and message of the issue.
 * parse_input_section says what is wrong and where, whereas read_video_screen gives a rectangle or
 * nothing.
 */
#include "defs/input_section.hpp"

#include <gtest/gtest.h>

namespace plena {
namespace {

using nlohmann::json;

json with_input(json input) { return json{{"id", "x"}, {"input", std::move(input)}}; }

// There is no port_devices here, so the ports fall back on joystick_devices. "none" is valid in
// joysticks although joystick_devices does not list it.
const json spectrum_input = {
    {"keyboard", "zx-spectrum"},         {"keyboard_focus", "program"},
    {"joystick_table", "zx-spectrum"},   {"joystick_devices", {"kempston", "sinclair1", "sinclair2", "cursor"}},
    {"joysticks", {"kempston", "none"}},
};

// One-element lists are written with json::array because a single braced text may become the text
// itself. A braced list made only of pairs that start with a text would become an object, which is
// why some cases below use json::array there too.
const json msx_input = {
    {"keyboard", "msx-int"},
    {"keyboard_focus", "machine"},
    {"joystick_table", "msx"},
    {"joystick_devices", {"cursor", "msx"}},
    {"port_devices", {{"cursor", "msx"}, json::array({"msx"})}},
    {"joysticks", {"cursor", "msx"}},
};

// A merge patch merges objects key by key, replaces a list whole, and removes a member whose new
// value is null. Patching joysticks to nullptr thus tests an absent list, not a null one.
json patched(json base, const json& changes) {
  base.merge_patch(changes);
  return base;
}

// An empty text counts as an absent key: it raises no issue and leaves the field at its default.
TEST(InputSection, AbsentOrEmptyGivesAnEmptySection) {
  for (const json& doc :
       {json{{"id", "x"}}, with_input(json::object()), with_input({{"keyboard", ""}, {"keyboard_focus", ""}})}) {
    const auto section = parse_input_section(doc);
    ASSERT_TRUE(section.has_value()) << doc.dump();
    EXPECT_TRUE(section->keyboard.empty());
    EXPECT_FALSE(section->keyboard_focus);
    EXPECT_TRUE(section->joystick_table.empty());
    EXPECT_TRUE(section->joystick_devices.empty());
    EXPECT_TRUE(section->joysticks.empty());
    EXPECT_TRUE(section->port_devices.empty());
  }
}

TEST(InputSection, SpectrumPortsGetTheWholeDeviceList) {
  const auto section = parse_input_section(with_input(spectrum_input));
  ASSERT_TRUE(section.has_value()) << section.error().message;
  EXPECT_EQ(section->keyboard, "zx-spectrum");
  // "program" gives false, the same as leaving the key out; "machine" gives true.
  EXPECT_FALSE(section->keyboard_focus);
  EXPECT_EQ(section->joystick_table, "zx-spectrum");
  EXPECT_EQ(section->joysticks, (std::vector<std::string>{"kempston", "none"}));
  // The number of joysticks entries sets the number of ports: two entries, so two lists, each a
  // full copy of joystick_devices.
  ASSERT_EQ(section->port_devices.size(), 2u);
  EXPECT_EQ(section->port_devices[0], section->joystick_devices);
  EXPECT_EQ(section->port_devices[1], section->joystick_devices);
}

TEST(InputSection, MsxPortsKeepTheirOwnLists) {
  const auto section = parse_input_section(with_input(msx_input));
  ASSERT_TRUE(section.has_value()) << section.error().message;
  EXPECT_TRUE(section->keyboard_focus);
  EXPECT_EQ(section->port_devices, (std::vector<std::vector<std::string>>{{"cursor", "msx"}, {"msx"}}));
}

// Repeats are fine in joysticks, since two ports may hold the same type, and in joystick_devices.
// Within one port's list in port_devices they are refused.
TEST(InputSection, AcceptedVariants) {
  const json accepted[] = {
      // Without a joystick table the joystick keys are not read at all.
      with_input({{"keyboard", "zx81"}, {"joysticks", 5}}),
      with_input({{"joystick_table", ""}, {"joysticks", 5}}),
      with_input(patched(spectrum_input, {{"joysticks", {"kempston", "kempston"}}})),
      with_input(patched(spectrum_input, {{"joysticks", {"none", "cursor", "sinclair1", "sinclair2"}}})),
      with_input(patched(spectrum_input,
                         {{"joystick_devices", {"kempston", "kempston"}}, {"joysticks", json::array({"kempston"})}})),
      with_input(patched(msx_input, {{"joysticks", {"msx", "msx"}}})),
  };
  for (const auto& doc : accepted) {
    const auto section = parse_input_section(doc);
    // The streamed text is evaluated only when the check fails, so error() is not called on a
    // section that holds a value.
    EXPECT_TRUE(section.has_value()) << doc.dump() << ": " << section.error().message;
  }
}

// A document with the exact issue it must give; an entry of a list is named by its index, as in
// /input/joystick_devices/1.
struct Refused {
  json document;
  const char* pointer;
  const char* message;
};

// Names match by exact case, so "ZX81" and "Kempston" are unknown. Unknown layouts and tables are
// printed bare, while device entries are printed as JSON, which keeps 7 apart from "7".
// port_devices needs one list per joysticks entry; the case with a repeated "cursor" cuts
// joysticks to one port so that its single list passes that count and the repeat is reached. In
// the case with joysticks "msx", "cursor", port 1 offers only "msx", so "cursor" is refused there
// although joystick_devices has it.
TEST(InputSection, RefusedSectionsNameTheirPlace) {
  const Refused cases[] = {
      {with_input(json::array()), "/input", "debe ser un objeto"},
      {with_input({{"keyboard", 3}}), "/input/keyboard", "debe ser un texto"},
      {with_input({{"keyboard", nullptr}}), "/input/keyboard", "debe ser un texto"},
      {with_input({{"keyboard", "ZX81"}}), "/input/keyboard", "distribucion desconocida: ZX81"},
      {with_input({{"keyboard_focus", true}}), "/input/keyboard_focus", "debe ser un texto"},
      {with_input({{"keyboard_focus", "Machine"}}), "/input/keyboard_focus", "debe ser program o machine: Machine"},
      {with_input({{"joystick_table", 1}}), "/input/joystick_table", "debe ser un texto"},
      {with_input({{"joystick_table", "kempston"}}), "/input/joystick_table", "tabla desconocida: kempston"},
      {with_input({{"joystick_table", "msx"}}), "/input/joystick_devices", "debe ser una lista"},
      {with_input({{"joystick_table", "msx"}, {"joystick_devices", "msx"}}), "/input/joystick_devices",
       "debe ser una lista"},
      {with_input(patched(spectrum_input, {{"joystick_devices", {"kempston", 7}}})), "/input/joystick_devices/1",
       "joystick desconocido: 7"},
      {with_input(patched(spectrum_input, {{"joystick_devices", json::array({"Kempston"})}})),
       "/input/joystick_devices/0", "joystick desconocido: \"Kempston\""},
      {with_input(patched(spectrum_input, {{"joysticks", nullptr}})), "/input/joysticks",
       "debe ser una lista de 1 a 4 puertos"},
      {with_input(patched(spectrum_input, {{"joysticks", json::array()}})), "/input/joysticks",
       "debe ser una lista de 1 a 4 puertos"},
      {with_input(patched(spectrum_input, {{"joysticks", {"none", "none", "none", "none", "none"}}})),
       "/input/joysticks", "debe ser una lista de 1 a 4 puertos"},
      {with_input(patched(spectrum_input, {{"joysticks", "kempston"}})), "/input/joysticks",
       "debe ser una lista de 1 a 4 puertos"},
      {with_input(patched(msx_input, {{"port_devices", json::array({json::array({"msx"})})}})), "/input/port_devices",
       "debe tener una lista por puerto de joysticks"},
      {with_input(patched(msx_input, {{"port_devices", "msx"}})), "/input/port_devices",
       "debe tener una lista por puerto de joysticks"},
      {with_input(patched(msx_input, {{"port_devices", {json::array({"msx"}), "msx"}}})), "/input/port_devices/1",
       "debe ser una lista"},
      {with_input(patched(msx_input, {{"port_devices", {{"msx", 2}, json::array({"msx"})}}})),
       "/input/port_devices/0/1", "no esta en joystick_devices: 2"},
      {with_input(patched(msx_input, {{"joystick_devices", json::array({"msx"})},
                                      {"port_devices", {json::array({"msx"}), json::array({"cursor"})}}})),
       "/input/port_devices/1/0", "no esta en joystick_devices: \"cursor\""},
      {with_input(patched(
           msx_input, {{"joysticks", json::array({"cursor"})}, {"port_devices", json::array({{"cursor", "cursor"}})}})),
       "/input/port_devices/0/1", "repetido: \"cursor\""},
      {with_input(patched(msx_input, {{"joysticks", {"msx", "cursor"}}})), "/input/joysticks/1",
       "no es un tipo de ese puerto: \"cursor\""},
      {with_input(patched(spectrum_input, {{"joysticks", {"kempston", 0}}})), "/input/joysticks/1",
       "no es un tipo de ese puerto: 0"},
      {with_input(patched(spectrum_input, {{"joysticks", json::array({"magnum"})}})), "/input/joysticks/0",
       "no es un tipo de ese puerto: \"magnum\""},
      // Entries of joystick_devices are checked before the joysticks list.
      {with_input(patched(spectrum_input, {{"joystick_devices", json::array({"nada"})}, {"joysticks", nullptr}})),
       "/input/joystick_devices/0", "joystick desconocido: \"nada\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.document.dump());
    const auto section = parse_input_section(c.document);
    ASSERT_FALSE(section.has_value());
    // The parser is given a document and no file name, so it leaves file empty.
    EXPECT_TRUE(section.error().file.empty());
    EXPECT_EQ(section.error().pointer, c.pointer);
    EXPECT_EQ(section.error().message, c.message);
  }
}

// The default picture is 352 by 296, so most cases vary only the screen. Width and height are json
// values so that a case can also pass null or a text.
json video(json screen, json width = 352, json height = 296) {
  return json{{"video", {{"width", width}, {"height", height}, {"screen", screen}}}};
}

TEST(VideoScreen, ReadsARectangleInsideThePicture) {
  const auto rect = read_video_screen(video({{"x", 48}, {"y", 48}, {"width", 256}, {"height", 192}}));
  ASSERT_TRUE(rect.has_value());
  EXPECT_EQ(rect->x, 48u);
  EXPECT_EQ(rect->y, 48u);
  EXPECT_EQ(rect->width, 256u);
  EXPECT_EQ(rect->height, 192u);

  // "0x160" is 352, so this rectangle covers the whole picture: 0 + 352 equals the width, and
  // touching the edge still counts as inside.
  const auto whole = read_video_screen(video({{"x", 0}, {"y", 0}, {"width", "0x160"}, {"height", 296}}));
  ASSERT_TRUE(whole.has_value());
  EXPECT_EQ(whole->width, 352u);

  // Hex and decimal texts work for the rectangle and for the picture size alike: "0x30" is 48 and
  // "0x128" is 296.
  const auto hex =
      read_video_screen(video({{"x", "0x30"}, {"y", 48}, {"width", 256}, {"height", 192}}, "352", "0x128"));
  ASSERT_TRUE(hex.has_value());
  EXPECT_EQ(hex->x, 48u);
}

// The edge cases are one too large: 97 + 256 = 353 exceeds 352, and 105 + 192 = 297 exceeds 296.
// The huge values guard the arithmetic: in 32 bits 4294967295 + 2 would wrap to 1 and seem to fit,
// and "4294967296" would be cut to 0. A size of 0 is refused, and so is 48.0, which is not an
// integer in JSON terms here.
TEST(VideoScreen, GivesNothingForIncompleteOrOutsideRectangles) {
  const json refused[] = {
      json::array(),
      json{{"video", 1}},
      json{{"video", {{"width", 352}, {"height", 296}}}},
      video("pantalla"),
      video({{"x", 48}, {"y", 48}, {"width", 256}}),
      video({{"x", 48}, {"y", 48}, {"width", 0}, {"height", 192}}),
      video({{"x", 48}, {"y", 48}, {"width", 256}, {"height", 0}}),
      video({{"x", -1}, {"y", 48}, {"width", 256}, {"height", 192}}),
      video({{"x", 48.0}, {"y", 48}, {"width", 256}, {"height", 192}}),
      video({{"x", 97}, {"y", 48}, {"width", 256}, {"height", 192}}),
      video({{"x", 48}, {"y", 105}, {"width", 256}, {"height", 192}}),
      video({{"x", 4294967295u}, {"y", 0}, {"width", 2}, {"height", 1}}),
      video({{"x", "4294967296"}, {"y", 0}, {"width", 2}, {"height", 1}}),
      video({{"x", 0}, {"y", 0}, {"width", 2}, {"height", 1}}, nullptr),
      video({{"x", 0}, {"y", 0}, {"width", 2}, {"height", 1}}, 352, "alto"),
  };
  for (const auto& doc : refused) {
    // An empty result carries no reason, so the document is printed to tell the cases apart.
    EXPECT_FALSE(read_video_screen(doc).has_value()) << doc.dump();
  }
}

}  // namespace
}  // namespace plena
