/*
 * Feeds damaged machine definitions to the parser and to the readers that run on an accepted
 * definition, and checks that bad data comes back as an issue or an ordinary result, not as an
 * exception. One test overwrites the fixture one value at a time, another swaps its input and
 * video sections, and the last plants bytes that are not UTF-8. Each damaged document starts from
 * a clean copy of the fixture, so faults do not pile up.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "defs/definition_fixture.hpp"
#include "defs/definition_parser.hpp"
#include "defs/input_section.hpp"
#include "defs/option_values.hpp"

namespace plena {
namespace {

using nlohmann::json;

// Walks depth first and lists a parent before its members; the root, whose pointer is empty, is
// left out. {"a": [5]} gives /a and /a/0. Keys are joined without escaping, so the fixture's keys
// must hold neither / nor ~.
void collect_pointers(const json& value, const std::string& pointer, std::vector<std::string>& out) {
  if (!pointer.empty()) out.push_back(pointer);
  if (value.is_object()) {
    for (const auto& [key, member] : value.items()) {
      collect_pointers(member, pointer + "/" + key, out);
    }
  } else if (value.is_array()) {
    for (std::size_t i = 0; i < value.size(); ++i) {
      collect_pointers(value[i], pointer + "/" + std::to_string(i), out);
    }
  }
}

// Every value of the fixture, replaced in turn by a value of each JSON type:
// the parser answers with a definition or an issue naming a place, and nothing
// downstream of an accepted definition throws.
TEST(DefinitionRobustness, AValueOfAnyTypeAnywhereIsADefinitionErrorNotAnException) {
  const json base = test::spectrum_document();
  std::vector<std::string> pointers;
  collect_pointers(base, "", pointers);
  const json replacements[] = {nullptr,
                               true,
                               -1,
                               0,
                               1.5,
                               "x",
                               "0x10",
                               json::array(),
                               json::object(),
                               json::array({1, "a"}),
                               json{{"op", "remove"}}};
  std::size_t accepted = 0;
  std::size_t refused = 0;
  for (const auto& pointer : pointers) {
    for (const auto& replacement : replacements) {
      json doc = base;
      doc[json::json_pointer(pointer)] = replacement;
      SCOPED_TRACE(pointer + " = " + replacement.dump());
      // The optional lets the result outlive the assertion: it starts empty and emplace fills it
      // inside the macro.
      std::optional<std::expected<MachineDefinition, DefinitionIssue>> result;
      ASSERT_NO_THROW(result.emplace(parse_machine_definition("m.json", doc)));
      if (!*result) {
        ++refused;
        // Searching backwards from index 0 can match only at index 0, so this demands a pointer
        // that starts with a slash; an empty one fails.
        EXPECT_EQ(result->error().pointer.rfind('/', 0), 0u) << result->error().pointer;
        EXPECT_FALSE(result->error().message.empty());
        continue;
      }
      ++accepted;
      const auto& def = **result;
      ASSERT_NO_THROW({
        const auto effective = apply_option_values(def, {});
        if (effective) (void)parse_input_section(*effective);
        for (const auto& option : def.options) {
          (void)check_option_value(def, option.id, replacement);
        }
        (void)read_video_screen(def.document);
      });
    }
  }
  // Without both counts, a parser that refused everything would pass the loop and leave the
  // downstream calls unrun.
  EXPECT_GT(accepted, 0u);
  EXPECT_GT(refused, 0u);
}

TEST(DefinitionRobustness, InputSectionAndScreenTakeAnyValue) {
  const json values[] = {
      nullptr, 1, "x", json::array(), json::object(), json::array({json::object()}), json{{"joysticks", 1}}};
  for (const auto& value : values) {
    for (const char* key : {"input", "video"}) {
      json doc = test::spectrum_document();
      doc[key] = value;
      EXPECT_NO_THROW((void)parse_input_section(doc)) << key << " " << value.dump();
      EXPECT_NO_THROW((void)read_video_screen(doc)) << key << " " << value.dump();
    }
    // Here the value is the whole document, so the readers also meet a root that is no object.
    EXPECT_NO_THROW((void)parse_input_section(value));
    EXPECT_NO_THROW((void)read_video_screen(value));
  }
}

// Documents built in memory (merges, patches) may hold texts that are not
// UTF-8; quoting them in a message must not throw.
TEST(DefinitionRobustness, InvalidUtf8IsQuotedWithoutThrowing) {
  json doc = test::spectrum_document();
  // Neither 0xff nor 0xfe can occur in UTF-8, so each turns into its own U+FFFD (ef bf bd) in the
  // message.
  doc["media"]["disk"] = {{"drives", json::array({"\xff\xfe"})}};
  const auto result = parse_machine_definition("m.json", doc);
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error().pointer, "/media/disk/drives/0");
  EXPECT_EQ(result.error().message,
            "debe ser un texto de 1 a 4 caracteres ASCII visibles: \"\xef\xbf\xbd\xef\xbf\xbd\"");

  doc = test::spectrum_document();
  doc["input"]["joystick_devices"] = json::array({"\xc3"});
  const auto input = parse_input_section(doc);
  ASSERT_FALSE(input.has_value());
  EXPECT_EQ(input.error().message, "joystick desconocido: \"\xef\xbf\xbd\"");
}

}  // namespace
}  // namespace plena
