/*
 * Checks the table that turns the Spanish texts of machine definitions into other interface
 * languages. read_translations parses JSON into a map from source text to one string per language,
 * translate looks a text up in it, and untranslated_texts reports what a definition uses that the
 * table lacks. A broken file yields its first problem as an issue. The last test covers the shared
 * pointer to the table in use, which has to be put back to null.
 */
#include "defs/translations.hpp"

#include <gtest/gtest.h>

#include <string>

#include "data/embedded_data.hpp"

namespace plena {
namespace {

const std::filesystem::path file = "data/lang/machines.json";

// _leeme is an extra top-level key, so the tests that succeed also show that unknown keys are
// ignored.
std::string with_texts(const std::string& texts) {
  return R"({"schema_version": 1, "_leeme": "nota", "texts": )" + texts + "}";
}

TEST(ReadTranslations, ReadsEveryLanguageIntoItsColumn) {
  // xx is no known language and its value is not even a string, yet the entry is still accepted.
  const auto table = read_translations(file, with_texts(R"({
        "Japón": {"en": "Japan", "de": "Japan", "fr": "Japon", "it": "Giappone", "pt": "Japão", "xx": 1},
        "Ninguno": {"en": "None", "de": "Keiner", "fr": "Aucun", "it": "Nessuno", "pt": "Nenhum"}})"));
  ASSERT_TRUE(table.has_value());
  ASSERT_EQ(table->size(), 2u);
  // Column 0 is Spanish and repeats the key; the rest follow in the order en, de, fr, it, pt.
  const std::array<std::string, 6> japan = {"Japón", "Japan", "Japan", "Japon", "Giappone", "Japão"};
  EXPECT_EQ(table->at("Japón"), japan);
  EXPECT_EQ(translate(*table, "Ninguno", UiLanguage::de), "Keiner");
  EXPECT_EQ(translate(*table, "Ninguno", UiLanguage::es), "Ninguno");
  for (std::size_t language = 0; language < ui_language_count; ++language) {
    EXPECT_EQ(translate(*table, "Placa", static_cast<UiLanguage>(language)), "Placa");
  }
}

// pointer holds a JSON path for problems of the file's structure, but the source text itself for a
// problem with one entry.
struct BadFile {
  std::string text;
  std::string pointer;
  std::string message;
};

TEST(ReadTranslations, RefusesWithTheFirstProblem) {
  // A complete set of translations, so the row that uses it can fail only on its empty key.
  const std::string all = R"("en": "a", "de": "a", "fr": "a", "it": "a", "pt": "a")";
  // The second text is 33 characters long, so its end is reported at column 34. Version 1.0 is
  // refused although it equals 1, since the number must be an integer. With both en and fr
  // missing, en is the one named, as it comes first in column order.
  const BadFile cases[] = {
      {"", "",
       "no es un objeto JSON valido: linea 1, columna 1: se esperaba un objeto JSON ('{'), pero el texto termina"},
      {R"({"schema_version": 1, "texts": {})", "",
       "no es un objeto JSON valido: linea 1, columna 34: se esperaba ',' o '}', pero el texto termina"},
      {"[1, 2]", "", "no es un objeto JSON valido: linea 1, columna 1: se esperaba un objeto JSON ('{'), pero hay '['"},
      {R"({"texts": {}})", "/schema_version", "version de formato no soportada (se espera 1)"},
      {R"({"schema_version": 2, "texts": {}})", "/schema_version", "version de formato no soportada (se espera 1)"},
      {R"({"schema_version": 1.0, "texts": {}})", "/schema_version", "version de formato no soportada (se espera 1)"},
      {R"({"schema_version": "1", "texts": {}})", "/schema_version", "version de formato no soportada (se espera 1)"},
      {R"({"schema_version": 1})", "/texts", "falta el objeto de textos"},
      {with_texts("[]"), "/texts", "falta el objeto de textos"},
      {with_texts(R"({"Placa": "Board"})"), "Placa", "cada texto lleva un objeto con sus traducciones"},
      {with_texts(R"({"": {)" + all + "}}"), "", "cada texto lleva un objeto con sus traducciones"},
      {with_texts(R"({"Placa": {"en": "a", "de": "a", "it": "a", "pt": "a"}})"), "Placa", "falta la traduccion \"fr\""},
      {with_texts(R"({"Placa": {"de": "a", "it": "a", "pt": "a"}})"), "Placa", "falta la traduccion \"en\""},
      {with_texts(R"({"Placa": {"en": "a", "de": "a", "fr": "a", "it": "", "pt": "a"}})"), "Placa",
       "falta la traduccion \"it\""},
      {with_texts(R"({"Placa": {"en": "a", "de": "a", "fr": "a", "it": "a", "pt": 5}})"), "Placa",
       "falta la traduccion \"pt\""},
  };
  for (const BadFile& bad : cases) {
    const auto table = read_translations(file, bad.text);
    ASSERT_FALSE(table.has_value()) << bad.text;
    EXPECT_EQ(table.error().file, file) << bad.text;
    EXPECT_EQ(table.error().pointer, bad.pointer) << bad.text;
    EXPECT_EQ(table.error().message, bad.message) << bad.text;
  }
}

TEST(ReadTranslations, IssueTextJoinsPathPlaceAndMessage) {
  const auto table = read_translations(file, with_texts(R"({"Placa": "Board"})"));
  ASSERT_FALSE(table.has_value());
  EXPECT_EQ(translation_issue_text(table.error()),
            "data/lang/machines.json: Placa: cada texto lleva un objeto con sus traducciones");
  // An empty place is left out together with its separator.
  EXPECT_EQ(translation_issue_text(DefinitionIssue{file, "", "no es un objeto JSON valido"}),
            "data/lang/machines.json: no es un objeto JSON valido");
}

TEST(ShippedTranslations, LoadFromTheEmbeddedData) {
  const EmbeddedData data = load_embedded_data_files();
  const auto table = read_translations(data.translations_path, data.translations_text);
  ASSERT_TRUE(table.has_value()) << translation_issue_text(table.error());
  // An exact count: adding or removing a text in the shipped data means changing this number.
  EXPECT_EQ(table->size(), 68u);
  EXPECT_EQ(translate(*table, "Carga rápida de cinta", UiLanguage::pt), "Carregamento rápido de fita");
  EXPECT_EQ(translate(*table, "Placa", UiLanguage::fr), "Carte mère");
}

MachineDefinition machine_with_texts(std::string region) {
  MachineDefinition definition;
  definition.source = "data/machines/m.json";
  definition.region = std::move(region);
  MachineOption first;
  first.label = "Placa";
  first.values = {{"a", "Ninguno"}, {"b", "Sin traducir"}};
  MachineOption second;
  second.label = "";
  definition.options = {first, second};
  return definition;
}

TEST(UntranslatedTexts, NamesEveryTextWithoutEntryInOrder) {
  const auto table = read_translations(file, with_texts(R"({
        "Placa": {"en": "Board", "de": "Platine", "fr": "Carte mère", "it": "Scheda", "pt": "Placa"},
        "Ninguno": {"en": "None", "de": "Keiner", "fr": "Aucun", "it": "Nessuno", "pt": "Nenhum"}})"));
  ASSERT_TRUE(table.has_value());
  // Marte, Sin traducir and the empty label of the second option have no entry, which gives three
  // issues; Placa and Ninguno have one. The numbers in the pointers are zero-based.
  const auto issues = untranslated_texts(machine_with_texts("Marte"), *table);
  ASSERT_EQ(issues.size(), 3u);
  EXPECT_EQ(issues[0].text(), "data/machines/m.json: /region: texto sin traducir en data/lang/machines.json: Marte");
  EXPECT_EQ(issues[1].text(),
            "data/machines/m.json: /options/0/values/1/label: texto sin traducir en data/lang/machines.json: "
            "Sin traducir");
  EXPECT_EQ(issues[2].pointer, "/options/1/label");
  EXPECT_EQ(issues[2].message, "texto sin traducir en data/lang/machines.json: ");

  // An empty region is not reported, unlike an empty label. With an empty table the four labels
  // remain.
  const auto without_region = untranslated_texts(machine_with_texts(""), TranslationTable{});
  ASSERT_EQ(without_region.size(), 4u);
  EXPECT_EQ(without_region[0].pointer, "/options/0/label");
  EXPECT_EQ(without_region[1].pointer, "/options/0/values/0/label");
}

TEST(ActiveTranslations, StartsNullAndPointsWhereItIsSet) {
  EXPECT_EQ(active_translations(), nullptr);
  const TranslationTable table;
  set_active_translations(&table);
  EXPECT_EQ(active_translations(), &table);
  // The table is local to this test, so the shared pointer must be cleared before the table goes
  // out of scope.
  set_active_translations(nullptr);
}

}  // namespace
}  // namespace plena
