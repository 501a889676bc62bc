/*
 * Checks validate_definitions by its return value and its printed report: 0 when all is in order,
 * 3 when a definition was left out or a text has no translation, 7 when the output fails. The
 * compiled-in catalogue is tried first, then definitions and issues made by hand, all against the
 * compiled-in translations.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "tools/catalogue_fixture.hpp"
#include "tools/definition_check.hpp"

namespace plena::cli {
namespace {

TEST(ValidateDefinitions, CompiledCatalogueIsCleanHiddenOnesCounted) {
  const auto& catalogue = test::compiled_catalogue();
  std::ostringstream out;
  EXPECT_EQ(validate_definitions(catalogue.definitions, catalogue.issues, test::compiled_translations(), out), 0);
  // The number is part of the expected text, so adding or removing a compiled-in machine means
  // changing it here.
  EXPECT_EQ(out.str(), "21 definiciones correctas, 0 con errores, 0 textos sin traducir.\n");
}

TEST(ValidateDefinitions, LeftOutDefinitionsAndUntranslatedTextsGive3) {
  MachineDefinition definition;
  definition.id = "rara";
  definition.source = "data/machines/rara.json";
  definition.region = "Marte";
  MachineOption option;
  // This label draws no line in the report below; only the region and the value's label count as
  // untranslated.
  option.label = "Placa";
  option.values = {{"a", "Sin traducir"}};
  definition.options = {option};
  const std::vector<MachineDefinition> definitions{definition};
  // The second issue has an empty JSON pointer, and its line goes straight from the file name to
  // the message.
  const std::vector<DefinitionIssue> issues{{"data/machines/otra.json", "/video/width", "falta"},
                                            {"data/machines/mas.json", "", "no es JSON"}};

  std::ostringstream out;
  EXPECT_EQ(validate_definitions(definitions, issues, test::compiled_translations(), out), 3);
  EXPECT_EQ(out.str(),
            "data/machines/otra.json: /video/width: falta\n"
            "data/machines/mas.json: no es JSON\n"
            "data/machines/rara.json: /region: texto sin traducir en data/lang/machines.json: Marte\n"
            "data/machines/rara.json: /options/0/values/0/label: texto sin traducir en data/lang/machines.json: "
            "Sin traducir\n"
            "1 definiciones correctas, 2 con errores, 2 textos sin traducir.\n");

  std::ostringstream only_issues;
  // Either cause is enough for 3 without the other.
  EXPECT_EQ(validate_definitions({}, issues, test::compiled_translations(), only_issues), 3);

  std::ostringstream only_texts;
  EXPECT_EQ(validate_definitions(definitions, {}, test::compiled_translations(), only_texts), 3);
}

TEST(ValidateDefinitions, FailedOutputGives7) {
  test::FailingStream out;
  // There are no issues or texts to report, so the 7 comes from the stream alone.
  EXPECT_EQ(validate_definitions({}, {}, test::compiled_translations(), out), 7);
}

}  // namespace
}  // namespace plena::cli
