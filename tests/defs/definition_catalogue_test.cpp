/*
 * Tests the catalogue loader, which turns definition files into parsed machines plus a list of
 * issues, and find_definition, which looks a machine up by id or MAME name. One group loads the
 * shipped files and expects no issues. The other builds small sets from copies of one shipped
 * document to provoke bad inheritance and clashing names. A refused file must leave an issue
 * without stopping the rest, and the order of machines and issues is checked too.
 */
#include "defs/definition_catalogue.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "defs/translations.hpp"

namespace plena {
namespace {

using nlohmann::json;

std::vector<std::string> ids_of(const LoadedDefinitions& loaded) {
  std::vector<std::string> ids;
  for (const MachineDefinition& definition : loaded.definitions) ids.push_back(definition.id);
  return ids;
}

TEST(ShippedCatalogue, LoadsEveryDefinitionInFileOrder) {
  const LoadedDefinitions loaded = load_definition_catalogue(load_embedded_data_files().definitions);
  // Reports each issue as its own failure, so one run shows them all.
  for (const DefinitionIssue& issue : loaded.issues) ADD_FAILURE() << issue.text();
  // This is the order of the file names, not of the bare ids: "cpc-464-plus.json" comes before
  // "cpc-464.json" because "-" sorts before ".".
  const std::vector<std::string> expected = {"cpc-464-plus",
                                             "cpc-464",
                                             "cpc-6128-plus",
                                             "cpc-6128",
                                             "gx4000",
                                             "jupiter-ace",
                                             "msx-cf3000",
                                             "msx-mlg30-2",
                                             "msx-nms8250",
                                             "msx-phc70fd2",
                                             "msx-vg8020",
                                             "pentagon-128k",
                                             "scorpion-zs256",
                                             "test-pattern",
                                             "zx-spectrum-128k",
                                             "zx-spectrum-16k",
                                             "zx-spectrum-48k",
                                             "zx-spectrum-plus2",
                                             "zx-spectrum-plus2a",
                                             "zx-spectrum-plus3",
                                             "zx81"};
  EXPECT_EQ(ids_of(loaded), expected);

  const MachineDefinition* small = find_definition(loaded.definitions, "zx-spectrum-16k");
  ASSERT_NE(small, nullptr);
  EXPECT_TRUE(small->mame.empty());
  EXPECT_TRUE(small->hidden);
  // The base's MAME name must be gone from the merged document too, not just from the parsed
  // field.
  EXPECT_FALSE(small->document.contains("mame"));
  const MachineDefinition* spectrum = find_definition(loaded.definitions, "spectrum");
  ASSERT_NE(spectrum, nullptr);
  EXPECT_EQ(spectrum->id, "zx-spectrum-48k");
  EXPECT_FALSE(spectrum->hidden);
  // The id and the MAME name lead to the same object.
  EXPECT_EQ(find_definition(loaded.definitions, "zx-spectrum-48k"), spectrum);
  EXPECT_EQ(find_definition(loaded.definitions, "gx4000")->mame, "gx4000");
  EXPECT_EQ(find_definition(loaded.definitions, "Spectrum"), nullptr);
  // Machines such as the 16K have an empty MAME name, and an empty search must not match them.
  EXPECT_EQ(find_definition(loaded.definitions, ""), nullptr);
  EXPECT_EQ(find_definition(loaded.definitions, "specpls3")->id, "zx-spectrum-plus3");
  EXPECT_EQ(find_definition(loaded.definitions, "specpls3")->source,
            std::filesystem::path("data") / "machines/zx-spectrum-plus3.json");
}

TEST(ShippedCatalogue, EveryTextHasItsTranslations) {
  const EmbeddedData data = load_embedded_data_files();
  const LoadedDefinitions loaded = load_definition_catalogue(data.definitions);
  const auto table = read_translations(data.translations_path, data.translations_text);
  ASSERT_TRUE(table.has_value()) << translation_issue_text(table.error());
  ASSERT_EQ(loaded.definitions.size(), 21u);
  std::size_t texts = 0;
  for (const MachineDefinition& definition : loaded.definitions) {
    for (const DefinitionIssue& issue : untranslated_texts(definition, *table)) ADD_FAILURE() << issue.text();
    texts += definition.options.size() + (definition.region.empty() ? 0 : 1);
  }
  // Guards against a pass with nothing to check. The sum takes in options and regions only, not
  // the labels of the choices.
  EXPECT_GT(texts, 0u);
}

// Fixture documents are copies of the shipped 48K with another identity.
class CatalogueFixture : public ::testing::Test {
 protected:
  // The MAME name is removed first, or all copies would claim the same one; changes can put
  // another back. They are applied last as a merge patch, so a null in them deletes the field.
  // Each copy is complete in itself, and "extends" only adds the link to a base.
  TextFile variant(const std::string& id, const json& changes) const {
    json document = base_;
    document["id"] = id;
    document.erase("mame");
    document.merge_patch(changes);
    return TextFile{std::filesystem::path("data") / ("machines/" + id + ".json"), document.dump()};
  }
  static std::vector<std::string> texts_of(const LoadedDefinitions& loaded) {
    std::vector<std::string> texts;
    for (const DefinitionIssue& issue : loaded.issues) texts.push_back(issue.text());
    return texts;
  }
  void SetUp() override {
    for (const TextFile& file : load_embedded_data_files().definitions) {
      json document = json::parse(file.text);
      if (document["id"] == "zx-spectrum-48k") base_ = document;
    }
    // base_ stays null when the 48K is not among the definitions, and then no test of the fixture
    // runs.
    ASSERT_TRUE(base_.is_object());
  }
  json base_;
};

// From "uno" to "n4" there are five documents and four levels of inheritance, which is still
// allowed; "n5" adds the fifth level and is refused. The second "uno" loses to the first. "hija"
// fails because its base "rota" is not valid JSON and so never becomes a document it could extend.
TEST_F(CatalogueFixture, RefusesCyclesDepthAndDuplicateIds) {
  const LoadedDefinitions loaded = load_definition_catalogue(std::vector<TextFile>{
      variant("uno", {{"mame", "uno"}}),
      variant("dos", {{"extends", "uno"}, {"name", "Dos"}}),
      variant("uno", {{"name", "Otro uno"}}),
      variant("a", {{"extends", "b"}}),
      variant("b", {{"extends", "a"}}),
      variant("n1", {{"extends", "uno"}}),
      variant("n2", {{"extends", "n1"}}),
      variant("n3", {{"extends", "n2"}}),
      variant("n4", {{"extends", "n3"}}),
      variant("n5", {{"extends", "n4"}}),
      TextFile{"data/machines/rota.json", "{\"id\": "},
      variant("hija", {{"extends", "rota"}}),
  });
  EXPECT_EQ(ids_of(loaded), (std::vector<std::string>{"uno", "dos", "n1", "n2", "n3", "n4"}));
  // Repeated ids and bad JSON are reported first, inheritance problems after them, each group in
  // file order. The broken text is seven characters long, so the error is at column 8, just past
  // its end.
  const std::vector<std::string> texts = {
      "data/machines/uno.json: /id: id repetido (ya definido en data/machines/uno.json)",
      "data/machines/rota.json: JSON invalido: linea 1, columna 8: se esperaba un valor, pero el texto termina",
      "data/machines/a.json: /extends: herencia circular (a)",
      "data/machines/b.json: /extends: herencia circular (b)",
      "data/machines/n5.json: /extends: mas de 4 niveles de herencia",
      "data/machines/hija.json: /extends: no existe la maquina base rota",
  };
  EXPECT_EQ(texts_of(loaded), texts);
  EXPECT_EQ(loaded.definitions[1].name, "Dos");
  EXPECT_TRUE(loaded.definitions[1].mame.empty());
}

// A MAME name may equal the machine's own id, as in "propio", but not another machine's id or a
// name already taken. "quinto" clashes with "tardio", which comes after it, so ids count whatever
// their position. The id "malo" is also reserved, although that file is itself refused for lacking
// its year.
TEST_F(CatalogueFixture, RefusesMameNamesThatNameAnotherMachine) {
  const LoadedDefinitions loaded = load_definition_catalogue(std::vector<TextFile>{
      variant("propio", {{"mame", "propio"}}),
      variant("primero", {{"mame", "compartido"}}),
      variant("segundo", {{"mame", "compartido"}}),
      variant("tercero", {{"mame", "primero"}}),
      variant("cuarto", {{"mame", "malo"}}),
      variant("malo", {{"year", nullptr}}),
      variant("quinto", {{"mame", "tardio"}}),
      variant("tardio", json::object()),
  });
  EXPECT_EQ(ids_of(loaded), (std::vector<std::string>{"propio", "primero", "tardio"}));
  // Five of the eight files are refused, and the issues follow file order: the one for "malo"
  // stands between those of "cuarto" and "quinto".
  ASSERT_EQ(loaded.issues.size(), 5u);
  EXPECT_EQ(loaded.issues[0].text(), "data/machines/segundo.json: /mame: nombre de MAME repetido: compartido");
  EXPECT_EQ(loaded.issues[1].text(), "data/machines/tercero.json: /mame: nombre de MAME repetido: primero");
  EXPECT_EQ(loaded.issues[2].text(), "data/machines/cuarto.json: /mame: nombre de MAME repetido: malo");
  EXPECT_EQ(loaded.issues[3].file, std::filesystem::path("data/machines/malo.json"));
  EXPECT_EQ(loaded.issues[3].pointer, "/year");
  EXPECT_EQ(loaded.issues[4].text(), "data/machines/quinto.json: /mame: nombre de MAME repetido: tardio");
}

TEST(FindDefinition, PrefersIdsOverMameNames) {
  std::vector<MachineDefinition> definitions(3);
  definitions[0].id = "alfa";
  definitions[0].mame = "beta";
  definitions[1].id = "beta";
  definitions[2].id = "gamma";
  // The first machine has "beta" as its MAME name and comes earlier, yet the second wins by its
  // id. Ids must therefore be searched through the whole list before any MAME name is considered.
  EXPECT_EQ(find_definition(definitions, "beta"), &definitions[1]);
  EXPECT_EQ(find_definition(definitions, "alfa"), &definitions[0]);
  EXPECT_EQ(find_definition(definitions, ""), nullptr);
  EXPECT_EQ(find_definition(definitions, "delta"), nullptr);
  // An empty search does match an empty id. Only empty MAME names are passed over, which is why
  // the same search found nothing before.
  definitions[2].id = "";
  EXPECT_EQ(find_definition(definitions, ""), &definitions[2]);
}

}  // namespace
}  // namespace plena
