/*
 * Checks how option values from the global, system and game layers are merged for one machine. A
 * small definition is built through the real parser, each row supplies the three layers and
 * perhaps a content CRC, and the test compares both the merged values and the log lines. Later
 * layers win, with the switch made by the CRC falling between system and game.
 */
#include "session/config_options.hpp"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "defs/definition_parser.hpp"

namespace plena {
namespace {

using nlohmann::json;

// Gives the rows three options: a is a plain toggle, b a toggle tied to CRC 0000abcd, and c a
// number from 0 to 10. The rows depend on these ids and limits.
MachineDefinition machine_with_options() {
  auto toggle = [](const char* id, json crc) {
    return json{{"id", id},
                {"label", id},
                {"tab", "general"},
                {"type", "toggle"},
                {"default", false},
                {"requires_reset", false},
                {"content_crc32", crc}};
  };
  json document = {
      {"schema_version", 1},
      {"id", "m"},
      {"name", "M"},
      {"manufacturer", "Plenumbra"},
      {"year", 2026},
      {"core", "test"},
      {"accuracy", "functional"},
      {"cpu", {{"type", "z80"}, {"clock_hz", 3500000}}},
      {"memory", json::array()},
      {"chips", json::array()},
      {"video", {{"width", 320}, {"height", 240}, {"aspect_ratio", 1.3333}, {"refresh_hz", 50.0}}},
      {"audio", {{"channels", 1}}},
      {"media", {{"snapshot", {{"extensions", {"bin"}}}}}},
      {"options",
       {toggle("a", json::array()),
        toggle("b", {"0000abcd"}),
        {{"id", "c"},
         {"label", "c"},
         {"tab", "general"},
         {"type", "range"},
         {"default", 1},
         {"requires_reset", false},
         {"min", 0},
         {"max", 10}}}},
  };
  auto parsed = parse_machine_definition("data/machines/m.json", std::move(document));
  EXPECT_TRUE(parsed) << parsed.error().text();
  return std::move(*parsed);
}

ConfigLayer layer(json options) {
  ConfigLayer result;
  result.options = std::move(options);
  return result;
}

// values holds just what some layer or the CRC set: option defaults are not filled in, as the
// Empty row shows. log lists the complete lines in order, so an empty one demands silence.
struct OptionsCase {
  const char* name;
  json global;
  json system;
  json game;
  std::optional<std::uint32_t> crc;
  json values;
  std::vector<std::string> log;
};

class ApplyConfigOptions : public testing::TestWithParam<OptionsCase> {};

TEST_P(ApplyConfigOptions, LayersInOrder) {
  const auto& c = GetParam();
  const auto definition = machine_with_options();
  std::vector<std::string> log;
  // Takes messages from debug level up and keeps the level prefix, so the rows also fix the
  // severity.
  const Logger logger{
      [&](LogLevel level, std::string_view text) { log.push_back(std::string(log_prefix(level)) + std::string(text)); },
      LogLevel::debug};
  const auto values = apply_config_options(definition, layer(c.global), layer(c.system), layer(c.game), logger, c.crc);
  EXPECT_EQ(json(values), c.values);
  EXPECT_EQ(log, c.log);
}

// An unknown id is reported from the system or game layer but skipped silently in the global one.
// A refused value leaves the earlier one: a stays true after "si", while c, given 11 with a
// maximum of 10 and nothing before it, is absent. For CRC 0xabcd b turns on over the system's
// false, yet the game's false wins.
INSTANTIATE_TEST_SUITE_P(
    Rows, ApplyConfigOptions,
    testing::Values(
        OptionsCase{"Empty", json::object(), json::object(), json::object(), std::nullopt, json::object(), {}},
        OptionsCase{"SystemOverGlobal",
                    {{"a", true}, {"c", 3}},
                    {{"a", false}},
                    json::object(),
                    std::nullopt,
                    {{"a", false}, {"c", 3}},
                    {}},
        OptionsCase{"GlobalSkipsUnknownSilently",
                    {{"zz", 1}},
                    json::object(),
                    json::object(),
                    std::nullopt,
                    json::object(),
                    {}},
        OptionsCase{"SystemAndGameLogUnknown",
                    json::object(),
                    {{"zz", 1}},
                    {{"yy", 2}},
                    std::nullopt,
                    json::object(),
                    {"aviso: config sistema: m no tiene la opcion 'zz', se ignora",
                     "aviso: config juego: m no tiene la opcion 'yy', se ignora"}},
        OptionsCase{"RefusedValueKeepsTheEarlierOne",
                    {{"a", true}},
                    {{"a", "si"}},
                    {{"c", 11}},
                    std::nullopt,
                    {{"a", true}},
                    {"aviso: config sistema: options.a: debe ser true o false, se ignora",
                     "aviso: config juego: options.c: fuera del rango min..max, se ignora"}},
        OptionsCase{
            "ContentCrcSwitchesItsOptionOn", json::object(), {{"b", false}}, json::object(), 0xabcd, {{"b", true}}, {}},
        OptionsCase{"GameOverContentCrc", json::object(), json::object(), {{"b", false}}, 0xabcd, {{"b", false}}, {}},
        OptionsCase{
            "OtherCrcSwitchesNothing", json::object(), json::object(), json::object(), 0xabce, json::object(), {}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace plena
