/*
 * Checks the translation table against the compiled-in definitions in both directions: each text a
 * merged definition shows needs an entry, and each entry must be used by some definition. SetUp
 * parses the table into file and gathers the texts of the merged definitions into places, and the
 * tests only compare the two. Exact counts and a few complete rows guard the content of the table
 * itself.
 */
#include "data/embedded_data.hpp"
#include "data/machine_documents.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace plena::test {
namespace {

using nlohmann::json;

// The languages each entry must have. Adding one here makes every entry need it, and the complete
// rows compared in the last test need it too.
constexpr const char* languages[] = {"en", "de", "fr", "it", "pt"};

// The machine id and the JSON pointer into the merged document only serve the failure message; the
// text is the key looked up in the table.
struct TextPlace {
  std::string machine;
  std::string pointer;
  std::string text;
};

// The texts of a definition that reach the user in the interface language: its region
// when it has one, each option's label and each choice's label.
std::vector<TextPlace> translatable_texts(const std::string& machine, const json& doc) {
  std::vector<TextPlace> out;
  if (!doc.value("region", "").empty()) out.push_back({machine, "/region", doc["region"]});
  const json options = doc.value("options", json::array());
  // The second option's first choice gets the pointer "/options/1/values/0/label". A missing label
  // is kept as an empty text, not skipped, so it fails the lookup later instead of going
  // unnoticed.
  for (std::size_t i = 0; i < options.size(); ++i) {
    const std::string option = "/options/" + std::to_string(i);
    out.push_back({machine, option + "/label", options[i].value("label", "")});
    const json values = options[i].value("values", json::array());
    for (std::size_t j = 0; j < values.size(); ++j) {
      out.push_back({machine, option + "/values/" + std::to_string(j) + "/label", values[j].value("label", "")});
    }
  }
  return out;
}

class ShippedTranslations : public ::testing::Test {
 protected:
  void SetUp() override {
    const EmbeddedData data = load_embedded_data_files();
    // Parsing does not throw and does not accept comments. Bad text gives a discarded value, which
    // the next check stops; a fatal failure in SetUp keeps the test body from running.
    file = json::parse(data.translations_text, nullptr, false, false);
    ASSERT_TRUE(file.is_object());
    ASSERT_TRUE(file.contains("texts") && file["texts"].is_object());
    const std::vector<MachineDocument> docs = machine_documents();
    for (const MachineDocument& doc : docs) {
      for (TextPlace& place : translatable_texts(doc.id, effective_document(docs, doc))) {
        places.push_back(std::move(place));
      }
    }
  }

  json file;
  std::vector<TextPlace> places;
};

// file is not const, so a missing "schema_version" reads as a null and fails the checks.
TEST_F(ShippedTranslations, FileHasItsVersionAndNote) {
  EXPECT_TRUE(file["schema_version"].is_number_integer());
  EXPECT_EQ(file["schema_version"], 1);
  EXPECT_TRUE(file.contains("_leeme") && file["_leeme"].is_string());
}

TEST_F(ShippedTranslations, EveryEntryHasFiveNonEmptyLanguages) {
  // Both counts in this test are exact and have to change together with the table.
  EXPECT_EQ(file["texts"].size(), 68u);
  std::size_t same_everywhere = 0;
  for (const auto& [key, entry] : file["texts"].items()) {
    ASSERT_FALSE(key.empty());
    ASSERT_TRUE(entry.is_object()) << key;
    bool same = true;
    for (const char* language : languages) {
      ASSERT_TRUE(entry.contains(language) && entry[language].is_string()) << key << " " << language;
      EXPECT_FALSE(entry[language].get<std::string>().empty()) << key << " " << language;
      // Stays true only if all five languages repeat the key. "Placa" does not count: its
      // Portuguese text equals the key, but its English one is "Board".
      same = same && entry[language] == key;
    }
    same_everywhere += same ? 1 : 0;
  }
  // Proper names such as "Kempston" stay as they are in every language.
  EXPECT_EQ(same_everywhere, 22u);
}

TEST_F(ShippedTranslations, EveryDefinitionTextIsTranslated) {
  ASSERT_FALSE(places.empty());
  for (const TextPlace& place : places) {
    EXPECT_TRUE(file["texts"].contains(place.text)) << "texto sin traducir en data/lang/machines.json: " << place.text
                                                    << " (" << place.machine << place.pointer << ")";
  }
}

TEST_F(ShippedTranslations, EveryEntryBelongsToADefinition) {
  // Several machines can share a text, so repeats collapse into one before the comparison.
  std::set<std::string> used;
  for (const TextPlace& place : places) used.insert(place.text);
  for (const auto& [key, entry] : file["texts"].items()) EXPECT_TRUE(used.contains(key)) << key;
}

// Rows are compared as whole objects: an extra or missing language fails just like a changed word,
// while the order of the languages does not matter.
TEST_F(ShippedTranslations, GivenRowsReadAsWritten) {
  const json& texts = file["texts"];
  EXPECT_EQ(texts["Japón"],
            (json{{"en", "Japan"}, {"de", "Japan"}, {"fr", "Japon"}, {"it", "Giappone"}, {"pt", "Japão"}}));
  EXPECT_EQ(texts["Ninguno"],
            (json{{"en", "None"}, {"de", "Keiner"}, {"fr", "Aucun"}, {"it", "Nessuno"}, {"pt", "Nenhum"}}));
  EXPECT_EQ(texts["Placa"],
            (json{{"en", "Board"}, {"de", "Platine"}, {"fr", "Carte mère"}, {"it", "Scheda"}, {"pt", "Placa"}}));
  EXPECT_EQ(texts["Norma de video"], (json{{"en", "Video standard"},
                                           {"de", "Videonorm"},
                                           {"fr", "Norme vidéo"},
                                           {"it", "Standard video"},
                                           {"pt", "Padrão de vídeo"}}));
  EXPECT_EQ(texts["Carga rápida de cinta"], (json{{"en", "Fast tape loading"},
                                                  {"de", "Schnelles Laden vom Band"},
                                                  {"fr", "Chargement rapide de cassette"},
                                                  {"it", "Caricamento rapido da cassetta"},
                                                  {"pt", "Carregamento rápido de fita"}}));
}

}  // namespace
}  // namespace plena::test
