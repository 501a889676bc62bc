/*
 * Takes the compiled-in definitions through the steps a machine needs: merge over the base chain,
 * parse, apply option values, parse the input section. effective_documents does the merge by
 * itself with throwing calls, so a broken document ends the test with an exception. Its result is
 * keyed by id and keeps each file path, which the parser uses in its error texts.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "data/embedded_data.hpp"
#include "defs/definition_parser.hpp"
#include "defs/input_section.hpp"
#include "defs/option_values.hpp"

namespace plena {
namespace {

using nlohmann::json;

// The effective documents of the compiled-in definitions: each merged over its
// base chain, the base's "mame" and "hidden" not inherited.
std::map<std::string, std::pair<std::filesystem::path, json>> effective_documents() {
  // All documents are gathered before the first merge, because a base may come later in the table
  // than a machine that extends it.
  std::map<std::string, std::pair<std::filesystem::path, json>> own;
  for (const auto& file : load_embedded_data_files().definitions) {
    auto doc = json::parse(file.text);
    auto id = doc.at("id").get<std::string>();
    own[id] = {file.path, std::move(doc)};
  }
  std::map<std::string, std::pair<std::filesystem::path, json>> out;
  for (const auto& [id, entry] : own) {
    std::vector<const json*> chain{&entry.second};
    // at() throws when the base is missing. There is no check for loops here, so the chains must
    // end. The pointers stay good because own no longer changes.
    while (chain.back()->contains("extends")) {
      chain.push_back(&own.at(chain.back()->at("extends").get<std::string>()).second);
    }
    json merged = *chain.back();
    for (auto it = chain.rbegin() + 1; it != chain.rend(); ++it) merged.merge_patch(**it);
    merged.erase("extends");
    if (!entry.second.contains("mame")) merged.erase("mame");
    if (!entry.second.contains("hidden")) merged.erase("hidden");
    out[id] = {entry.first, std::move(merged)};
  }
  return out;
}

TEST(CompiledDefinitions, EveryDocumentParsesAndEveryOptionValueApplies) {
  const auto documents = effective_documents();
  // A repeated id would overwrite its earlier entry and lower this count.
  EXPECT_EQ(documents.size(), 21u);
  for (const auto& [id, entry] : documents) {
    SCOPED_TRACE(id);
    const auto def = parse_machine_definition(entry.first, entry.second);
    ASSERT_TRUE(def.has_value()) << def.error().text();
    EXPECT_EQ(def->id, id);

    // The first set is empty and stands for the defaults. Each further set changes a single
    // option: one with three choices adds three sets, and a toggle adds true and false.
    // Combinations of options are not tried.
    std::vector<OptionValues> sets{{}};
    for (const auto& option : def->options) {
      for (const auto& value : option.values) sets.push_back({{option.id, value.id}});
      if (option.type == OptionType::toggle) {
        sets.push_back({{option.id, true}});
        sets.push_back({{option.id, false}});
      }
    }
    for (const auto& values : sets) {
      const auto effective = apply_option_values(*def, values);
      ASSERT_TRUE(effective.has_value()) << effective.error().text();
      const auto input = parse_input_section(*effective);
      EXPECT_TRUE(input.has_value()) << json(values).dump() << ": " << input.error().pointer << ": "
                                     << input.error().message;
    }
  }
}

TEST(CompiledDefinitions, Spectrum48kDefaultsApplyTheirPatches) {
  const auto documents = effective_documents();
  const auto& [path, doc] = documents.at("zx-spectrum-48k");
  const auto def = parse_machine_definition(path, doc);
  ASSERT_TRUE(def.has_value()) << def.error().text();
  EXPECT_EQ(def->mame, "spectrum");
  EXPECT_EQ(def->bios.size(), 4u);
  EXPECT_EQ(def->bios[0].crc32, 0xddee531fu);
  // Choosing nothing must give back the parsed document itself.
  EXPECT_EQ(*apply_option_values(*def, {}), def->document);

  // An unknown choice is an error that names the file, the option and the value; it does not fall
  // back to the default.
  const auto issue = apply_option_values(*def, {{"issue", "4"}});
  ASSERT_FALSE(issue.has_value());
  EXPECT_EQ(issue.error().text(), "data/machines/zx-spectrum-48k.json: options.issue: valor inexistente: \"4\"");
  const auto off = apply_option_values(*def, {{"fast_load", false}});
  ASSERT_TRUE(off.has_value());
  EXPECT_EQ(off->at("media").at("tape").at("fast_load"), false);

  // A derived machine inherits neither the MAME name nor the hidden flag.
  const auto sixteen =
      parse_machine_definition(documents.at("zx-spectrum-16k").first, documents.at("zx-spectrum-16k").second);
  ASSERT_TRUE(sixteen.has_value()) << sixteen.error().text();
  EXPECT_TRUE(sixteen->mame.empty());
  EXPECT_TRUE(sixteen->hidden);
}

}  // namespace
}  // namespace plena
