/*
 * Checks how machine definition files are read into a set of documents and how one document is
 * merged with the bases it names in extends. File texts are built in memory or taken from the
 * embedded data, read gathers documents and issues into a Loaded, and merged resolves one id from
 * it. Refused files show up as issues of the read step, while a bad extends is reported when its
 * chain is merged. The ShippedChains tests depend on the contents of the embedded definitions, the
 * others on their own inputs.
 */
#include "defs/definition_chain.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace plena {
namespace {

using nlohmann::json;

TextFile file(std::string name, std::string text) {
  return TextFile{std::filesystem::path("data") / ("machines/" + name + ".json"), std::move(text)};
}

// extra is laid over the two default members with update, so a key it repeats replaces the default
// value.
TextFile machine(const std::string& id, const json& extra = json::object()) {
  json document = {{"schema_version", 1}, {"id", id}};
  document.update(extra);
  return file(id, document.dump());
}

struct Loaded {
  DefinitionDocuments documents;
  std::vector<DefinitionIssue> issues;
};

Loaded read(const std::vector<TextFile>& files) {
  Loaded loaded;
  loaded.documents = read_definition_documents(files, loaded.issues);
  return loaded;
}

// index.at throws for an id that was not loaded, so callers pass ids of accepted documents; a
// broken chain comes back as the error value instead.
std::expected<json, DefinitionIssue> merged(const Loaded& loaded, const std::string& id) {
  return merge_definition_chain(loaded.documents, loaded.documents.index.at(id));
}

class ShippedChains : public ::testing::Test {
 protected:
  void SetUp() override { loaded_ = read(load_embedded_data_files().definitions); }
  // Gives the document as read, before any merge, so a test can tell which file a merged value
  // came from.
  const json& own(const std::string& id) const {
    return loaded_.documents.documents[loaded_.documents.index.at(id)].document;
  }
  Loaded loaded_;
};

TEST_F(ShippedChains, EveryDocumentMergesWithItsBases) {
  EXPECT_TRUE(loaded_.issues.empty());
  // An exact count: adding or dropping an embedded definition means changing this number too.
  ASSERT_EQ(loaded_.documents.documents.size(), 21u);
  for (const auto& [id, position] : loaded_.documents.index) {
    const auto document = merge_definition_chain(loaded_.documents, position);
    ASSERT_TRUE(document.has_value()) << document.error().text();
    // The merge consumes extends, and the id stays that of the resolved document rather than of a
    // base.
    EXPECT_FALSE(document->contains("extends")) << id;
    EXPECT_EQ(document->at("id"), id);
  }
}

TEST_F(ShippedChains, TheLastDocumentOfTheChainWins) {
  const auto plus3 = merged(loaded_, "zx-spectrum-plus3");
  ASSERT_TRUE(plus3.has_value());
  EXPECT_EQ(plus3->at("year"), own("zx-spectrum-plus3").at("year"));
  // manufacturer matches the plus2 document and core the 48K one, so a single result gathers
  // values from several files.
  EXPECT_EQ(plus3->at("manufacturer"), own("zx-spectrum-plus2").at("manufacturer"));
  EXPECT_EQ(plus3->at("chips"), own("zx-spectrum-plus3").at("chips"));
  EXPECT_EQ(plus3->at("core"), own("zx-spectrum-48k").at("core"));
  EXPECT_EQ(plus3->at("mame"), "specpls3");
}

TEST_F(ShippedChains, MameNameAndHiddenFlagAreNotInherited) {
  const auto small = merged(loaded_, "zx-spectrum-16k");
  ASSERT_TRUE(small.has_value());
  // The 48K document has a mame name, checked below, yet the 16K result has none, while core is
  // still filled in.
  EXPECT_FALSE(small->contains("mame"));
  EXPECT_EQ(small->at("hidden"), true);
  EXPECT_EQ(small->at("core"), "sinclair-spectrum");
  const auto spectrum = merged(loaded_, "zx-spectrum-48k");
  ASSERT_TRUE(spectrum.has_value());
  EXPECT_FALSE(spectrum->contains("hidden"));
  EXPECT_EQ(spectrum->at("mame"), "spectrum");
}

TEST_F(ShippedChains, NullRemovesAnInheritedKind) {
  const auto pentagon = merged(loaded_, "pentagon-128k");
  ASSERT_TRUE(pentagon.has_value());
  const json& media = pentagon->at("media");
  const json& base = own("zx-spectrum-48k").at("media");
  // Without this check the next one would also pass if the base had no cartridge to remove.
  ASSERT_TRUE(base.contains("cartridge"));
  EXPECT_FALSE(media.contains("cartridge"));
  EXPECT_EQ(media.at("tape"), base.at("tape"));
  EXPECT_EQ(media.at("snapshot"), base.at("snapshot"));
}

TEST_F(ShippedChains, TwoChainsUseTheFullDepth) {
  // One more base under the roots of the two longest chains pushes them over.
  std::vector<TextFile> files = load_embedded_data_files().definitions;
  for (TextFile& f : files) {
    json document = json::parse(f.text);
    if (document["id"] == "zx-spectrum-48k" || document["id"] == "msx-cf3000") {
      // The former roots now hang from raiz, which adds one link to each chain above them.
      document["extends"] = "raiz";
      f.text = document.dump();
    }
  }
  // The base goes last in the list, after the documents that name it, so bases are looked up by id
  // and not by file order.
  files.push_back(machine("raiz"));
  const Loaded deeper = read(files);
  for (const std::string id : {"zx-spectrum-plus3", "msx-phc70fd2"}) {
    const auto document = merged(deeper, id);
    ASSERT_FALSE(document.has_value()) << id;
    EXPECT_EQ(document.error().pointer, "/extends");
    EXPECT_EQ(document.error().message, "mas de 4 niveles de herencia");
  }
  // These chains are at least one link shorter, so they still resolve with the extra base.
  EXPECT_TRUE(merged(deeper, "zx-spectrum-plus2a").has_value());
  EXPECT_TRUE(merged(deeper, "msx-mlg30-2").has_value());
}

TEST(ReadDefinitionDocuments, RefusesBadFilesAndKeepsTheFirstOfAnId) {
  const Loaded loaded = read({
      file("roto", "{\"id\": \"roto\""),
      file("comentario", "{\"id\": \"c\"} // nota"),
      file("lista", "[1]"),
      file("sin-id", R"({"schema_version": 1})"),
      file("id-numero", R"({"id": 5})"),
      machine("a"),
      file("otra-a", R"({"id": "a", "name": "segunda"})"),
      machine("b"),
  });
  // Refused files take no position: a and b come sixth and eighth in the input but get 0 and 1.
  ASSERT_EQ(loaded.documents.documents.size(), 2u);
  EXPECT_EQ(loaded.documents.index.at("a"), 0u);
  EXPECT_EQ(loaded.documents.index.at("b"), 1u);
  // Only the second file with id a has a name, so its absence shows that the first one was kept.
  EXPECT_FALSE(loaded.documents.documents[0].document.contains("name"));
  // Issues follow the input order. Columns count from 1: the text of roto has 13 characters, so
  // its end is reported at column 14.
  const std::vector<std::string> texts = {
      "data/machines/roto.json: JSON invalido: linea 1, columna 14: se esperaba ',' o '}', pero el texto termina",
      "data/machines/comentario.json: JSON invalido: linea 1, columna 13: se esperaba el final del texto, pero hay un "
      "comentario ('//'), que JSON no admite",
      "data/machines/lista.json: debe ser un objeto JSON",
      "data/machines/sin-id.json: /id: campo obligatorio ausente",
      "data/machines/id-numero.json: /id: campo obligatorio ausente",
      "data/machines/otra-a.json: /id: id repetido (ya definido en data/machines/a.json)",
  };
  ASSERT_EQ(loaded.issues.size(), texts.size());
  for (std::size_t i = 0; i < texts.size(); ++i) EXPECT_EQ(loaded.issues[i].text(), texts[i]);
}

TEST(MergeDefinitionChain, RefusesBrokenChainsUnderTheResolvedFile) {
  // base-rota never yields an id, so its child sees a base that does not exist. The n documents
  // form a line in which the digit is the number of links down to n0.
  const Loaded loaded = read({
      file("base-rota", "{"),
      machine("hija-de-rota", {{"extends", "base-rota"}}),
      machine("sin-base", {{"extends", "nadie"}}),
      machine("nula", {{"extends", nullptr}}),
      machine("numero", {{"extends", 3}}),
      machine("propia", {{"extends", "propia"}}),
      machine("a", {{"extends", "b"}}),
      machine("b", {{"extends", "a"}}),
      machine("nieta", {{"extends", "numero"}}),
      machine("n0"),
      machine("n1", {{"extends", "n0"}}),
      machine("n2", {{"extends", "n1"}}),
      machine("n3", {{"extends", "n2"}}),
      machine("n4", {{"extends", "n3"}}),
      machine("n5", {{"extends", "n4"}}),
  });
  struct Case {
    std::string id;
    std::string message;
  };
  // The error carries the file being resolved even when the fault lies in a base: nieta is blamed
  // for the numeric extends of numero.
  const Case cases[] = {
      {"hija-de-rota", "no existe la maquina base base-rota"},
      {"sin-base", "no existe la maquina base nadie"},
      {"nula", "debe ser un texto"},
      {"numero", "debe ser un texto"},
      {"propia", "herencia circular (propia)"},
      {"a", "herencia circular (a)"},
      {"b", "herencia circular (b)"},
      {"nieta", "debe ser un texto"},
      {"n5", "mas de 4 niveles de herencia"},
  };
  for (const Case& c : cases) {
    const auto document = merged(loaded, c.id);
    ASSERT_FALSE(document.has_value()) << c.id;
    EXPECT_EQ(document.error().file, std::filesystem::path("data") / ("machines/" + c.id + ".json"));
    EXPECT_EQ(document.error().pointer, "/extends") << c.id;
    EXPECT_EQ(document.error().message, c.message) << c.id;
  }
  // Four links are the limit and still merge; n5 above, with five, is refused.
  const auto four = merged(loaded, "n4");
  ASSERT_TRUE(four.has_value());
  EXPECT_EQ(four->at("id"), "n4");
}

TEST(MergeDefinitionChain, MergesMemberByMemberAndReplacesArraysWhole) {
  const Loaded loaded = read({
      machine("base", {{"mame", "base"},
                       {"hidden", true},
                       {"video", {{"width", 256}, {"height", 192}, {"extra", 1}}},
                       {"list", {1, 2, 3}},
                       {"gone", "x"}}),
      machine("hija", {{"extends", "base"},
                       {"video", {{"width", 320}, {"extra", nullptr}}},
                       {"list", {9}},
                       {"gone", nullptr},
                       {"hidden", false}}),
  });
  const auto document = merged(loaded, "hija");
  ASSERT_TRUE(document.has_value());
  // width is replaced and height inherited inside video, the null members vanish at both levels,
  // and the base's mame is not passed on.
  const json expected = {{"schema_version", 1},
                         {"id", "hija"},
                         {"hidden", false},
                         {"video", {{"width", 320}, {"height", 192}}},
                         {"list", {9}}};
  EXPECT_EQ(*document, expected);
}

}  // namespace
}  // namespace plena
