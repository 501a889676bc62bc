/*
 * Checks how a set of option values turns a machine definition into a final JSON document. Each
 * value, given or default, is validated and selects a JSON Patch held in the definition's own
 * document; the patches are then applied to produce a separate result. check_option_value covers
 * validating one value and option_value_patches selecting its patch, while apply_option_values
 * does the whole job. Failures come back as an issue with a file, a dotted place and a message,
 * and nothing may be thrown.
 */
#include "defs/option_values.hpp"

#include <gtest/gtest.h>

#include "defs/definition_fixture.hpp"
#include "defs/definition_parser.hpp"

namespace plena {
namespace {

using nlohmann::json;

MachineDefinition spectrum() {
  auto def = parse_machine_definition("data/machines/zx-spectrum-48k.json", test::spectrum_document());
  EXPECT_TRUE(def.has_value());
  return std::move(*def);
}

// In each row one of changes and issue_text is null: a non-null issue_text means the values must
// be refused.
struct ValuesCase {
  const char* values;      // the option-values set as a JSON object
  const char* changes;     // JSON Patch that turns the document into the expected one
  const char* issue_text;  // or the expected issue's text
  bool prefix = false;
};

const ValuesCase cases[] = {
    // Defaults take part: every option applies the patch of its default.
    {R"({})", "[]", nullptr},
    {R"({"fast_load": true, "issue": "3", "joystick1": "kempston"})", "[]", nullptr},
    {R"({"fast_load": false})", R"([{"op":"replace","path":"/media/tape/fast_load","value":false}])", nullptr},
    {R"({"issue": "2", "joystick1": "cursor"})",
     R"([{"op":"replace","path":"/chips/0/params/issue","value":2},
         {"op":"replace","path":"/input/joysticks/0","value":"cursor"}])",
     nullptr},
    {R"({"uspeech": true, "joystick1": "none"})",
     R"([{"op":"add","path":"/chips/-","value":{"type":"uspeech","params":{"rom":"currah.rom"}}},
         {"op":"replace","path":"/input/joysticks/0","value":"none"}])",
     nullptr},
    {R"({"brightness": 0})", "[]", nullptr},
    {R"({"brightness": 10.0})", "[]", nullptr},
    {R"({"brightness": 7})", "[]", nullptr},
    // Refused values name the option with a dotted place.
    {R"({"fast_load": "false"})", nullptr,
     "data/machines/zx-spectrum-48k.json: options.fast_load: debe ser true o false"},
    {R"({"uspeech": 1})", nullptr, "data/machines/zx-spectrum-48k.json: options.uspeech: debe ser true o false"},
    {R"({"issue": "4"})", nullptr, "data/machines/zx-spectrum-48k.json: options.issue: valor inexistente: \"4\""},
    {R"({"issue": 3})", nullptr, "data/machines/zx-spectrum-48k.json: options.issue: valor inexistente: 3"},
    {R"({"joystick1": null})", nullptr,
     "data/machines/zx-spectrum-48k.json: options.joystick1: valor inexistente: null"},
    {R"({"joystick1": "Cursor Ñ"})", nullptr,
     "data/machines/zx-spectrum-48k.json: options.joystick1: valor inexistente: \"Cursor Ñ\""},
    {R"({"brightness": "5"})", nullptr,
     "data/machines/zx-spectrum-48k.json: options.brightness: fuera del rango min..max"},
    {R"({"brightness": 10.5})", nullptr,
     "data/machines/zx-spectrum-48k.json: options.brightness: fuera del rango min..max"},
    {R"({"brightness": -1})", nullptr,
     "data/machines/zx-spectrum-48k.json: options.brightness: fuera del rango min..max"},
    {R"({"nada": true, "fast_load": false})", nullptr,
     "data/machines/zx-spectrum-48k.json: options.nada: opcion desconocida"},
    {R"({"Issue": "3"})", nullptr, "data/machines/zx-spectrum-48k.json: options.Issue: opcion desconocida"},
    // Entries are checked in ascending id order.
    {R"({"zeta": 1, "issue": "9"})", nullptr,
     "data/machines/zx-spectrum-48k.json: options.issue: valor inexistente: \"9\""},
    {R"({"issue": "9", "aaa": 1})", nullptr, "data/machines/zx-spectrum-48k.json: options.aaa: opcion desconocida"},
};

TEST(ApplyOptionValues, AppliesValidValuesAndDefaultsAndRefusesInvalidOnes) {
  const auto def = spectrum();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.values);
    OptionValues values;
    // Kept in a named variable because items() refers to the object it was called on; with a
    // temporary, the loop would read a destroyed value before C++23.
    const json given = json::parse(c.values);
    for (const auto& [id, value] : given.items()) values[id] = value;
    const auto result = apply_option_values(def, values);
    if (c.issue_text) {
      ASSERT_FALSE(result.has_value());
      EXPECT_EQ(result.error().text(), c.issue_text);
      continue;
    }
    ASSERT_TRUE(result.has_value()) << result.error().text();
    EXPECT_EQ(*result, def.document.patch(json::parse(c.changes)));
  }
}

TEST(ApplyOptionValues, APatchThatFailsLeavesNothingHalfApplied) {
  auto def = spectrum();
  const auto before = apply_option_values(def, {{"fast_load", false}});
  ASSERT_TRUE(before.has_value());

  // A definition changed after loading, whose patch no longer applies.
  def.document["options"][1]["patch_off"] = json::parse(R"([
        {"op":"replace","path":"/year","value":1983},
        {"op":"test","path":"/year","value":1982}])");
  const auto result = apply_option_values(def, {{"fast_load", false}});
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error().pointer, "options.fast_load");
  // rfind with position 0 matches only at the start, so this checks the prefix and leaves the rest
  // of the message open.
  EXPECT_EQ(result.error().message.rfind("el parche no aplica: ", 0), 0u) << result.error().message;
  EXPECT_EQ(before->at("media").at("tape").at("fast_load"), false);
  EXPECT_EQ(before->at("year"), 1982);
}

TEST(CheckOptionValue, ChecksOneStoredValue) {
  const auto def = spectrum();
  EXPECT_TRUE(check_option_value(def, "joystick1", "cursor").has_value());
  EXPECT_TRUE(check_option_value(def, "brightness", 3.5).has_value());
  const auto unknown = check_option_value(def, "joystick2", "none");
  ASSERT_FALSE(unknown.has_value());
  EXPECT_EQ(unknown.error().file, def.source);
  EXPECT_EQ(unknown.error().pointer, "options.joystick2");
  EXPECT_EQ(unknown.error().message, "opcion desconocida");
}

TEST(OptionValuePatches, PointsIntoTheOptionEntry) {
  const auto def = spectrum();
  const json& joystick = *def.option_json("joystick1");
  const auto patch = option_value_patches(def.options[2], joystick, "cursor");
  ASSERT_TRUE(patch.has_value());
  // The result is the address of the patch inside the option's JSON entry, not a copy, so it is
  // valid only while def is alive and unchanged.
  EXPECT_EQ(*patch, &joystick["values"][2]["patch"]);
  const auto none = option_value_patches(def.options[1], *def.option_json("fast_load"), true);
  ASSERT_TRUE(none.has_value());
  // Success with a null pointer means the value is valid and there is nothing to apply.
  EXPECT_EQ(*none, nullptr);
  EXPECT_EQ(def.option_json("nada"), nullptr);
}

TEST(ApplyOptionValues, AHandBuiltDefinitionNeverThrows) {
  // Options declared without matching entries in the document.
  MachineDefinition def;
  def.source = "a.json";
  def.document = json{{"id", "a"}};
  MachineOption choice;
  choice.id = "c";
  choice.type = OptionType::choice;
  choice.default_value = "x";
  MachineOption toggle;
  toggle.id = "t";
  toggle.type = OptionType::toggle;
  toggle.default_value = true;
  def.options = {toggle, choice};

  EXPECT_TRUE(check_option_value(def, "t", false).has_value());
  const auto result = apply_option_values(def, {});
  ASSERT_FALSE(result.has_value());
  // With no values given the defaults apply. The toggle passes without a document entry, but the
  // choice must find x among its entry's values, and there are none.
  EXPECT_EQ(result.error().text(), "a.json: options.c: valor inexistente: \"x\"");

  // A value entry without a patch applies nothing; a patch of the wrong type is refused.
  def.document["options"] = json::parse(R"([
        {"id":"t","patch_on":{"op":"remove"}},
        {"id":"c","values":[{"label":"sin id"},{"id":"x"}]}])");
  const auto fine = apply_option_values(def, {{"t", false}});
  ASSERT_TRUE(fine.has_value());
  EXPECT_EQ(*fine, def.document);
  const auto bad = apply_option_values(def, {{"t", true}});
  ASSERT_FALSE(bad.has_value());
  EXPECT_EQ(bad.error().pointer, "options.t");
  EXPECT_EQ(bad.error().message.rfind("el parche no aplica: ", 0), 0u);
}

}  // namespace
}  // namespace plena
