/*
 * Checks the data files built into the program against the source tree, and the loader that sorts
 * them into machine definitions and translations. One list of expected paths serves both the table
 * tests and the loader test on the real data, while the bytes to compare come from disk under
 * PLENA_DATA_SOURCE_DIR, which the build has to define. The last two tests hand the loader small
 * tables of their own, to pin down which paths it takes and which it skips.
 */
#include "data/embedded_data.hpp"

#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <iterator>
#include <string>

namespace plena {
namespace {

// The rows are in byte order, where '-' (0x2D) sorts before '.' (0x2E) and before digits:
// cpc-464-plus.json precedes cpc-464.json, and the zx-spectrum files precede zx81.json. The
// translations file comes first, so definition i is row i + 1. A new data file needs a row at its
// sorted place, a larger array size and a larger definition count in the sorting test.
constexpr std::array<std::string_view, 22> expected_paths = {"lang/machines.json",
                                                             "machines/cpc-464-plus.json",
                                                             "machines/cpc-464.json",
                                                             "machines/cpc-6128-plus.json",
                                                             "machines/cpc-6128.json",
                                                             "machines/gx4000.json",
                                                             "machines/jupiter-ace.json",
                                                             "machines/msx-cf3000.json",
                                                             "machines/msx-mlg30-2.json",
                                                             "machines/msx-nms8250.json",
                                                             "machines/msx-phc70fd2.json",
                                                             "machines/msx-vg8020.json",
                                                             "machines/pentagon-128k.json",
                                                             "machines/scorpion-zs256.json",
                                                             "machines/test-pattern.json",
                                                             "machines/zx-spectrum-128k.json",
                                                             "machines/zx-spectrum-16k.json",
                                                             "machines/zx-spectrum-48k.json",
                                                             "machines/zx-spectrum-plus2.json",
                                                             "machines/zx-spectrum-plus2a.json",
                                                             "machines/zx-spectrum-plus3.json",
                                                             "machines/zx81.json"};

// Reads in binary mode, so that no platform changes line ends and sizes compare exactly. A file
// that can't be opened records a failure and gives an empty string.
std::string read_source_file(std::string_view relative) {
  std::ifstream in(std::filesystem::path(PLENA_DATA_SOURCE_DIR) / relative, std::ios::binary);
  EXPECT_TRUE(in) << relative;
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(EmbeddedFiles, TableHoldsTheDataFilesInByteOrder) {
  const auto files = embedded_files();
  // Stops on a different size, because the loop uses the same index for both lists.
  ASSERT_EQ(files.size(), expected_paths.size());
  for (std::size_t i = 0; i < files.size(); ++i) {
    EXPECT_EQ(files[i].path, expected_paths[i]) << "row " << i;
    if (i > 0) {
      // Strictly less, so a repeated path fails as well as a misplaced one.
      EXPECT_LT(files[i - 1].path, files[i].path) << "row " << i;
    }
  }
}

TEST(EmbeddedFiles, TextsAreTheBytesOfTheSourceFiles) {
  for (const EmbeddedFile& file : embedded_files()) {
    const std::string on_disk = read_source_file(file.path);
    ASSERT_FALSE(on_disk.empty()) << file.path;
    EXPECT_EQ(file.text.size(), on_disk.size()) << file.path;
    // Compared as a boolean, so that a mismatch reports the path instead of printing two whole
    // files.
    EXPECT_TRUE(file.text == on_disk) << file.path;
    // Catches a string terminator counted as part of the text.
    EXPECT_NE(file.text.back(), '\0') << file.path;
  }
}

TEST(EmbeddedData, SortsDefinitionsAndTranslations) {
  const EmbeddedData data = load_embedded_data_files();
  ASSERT_EQ(data.definitions.size(), 21u);
  for (std::size_t i = 0; i < data.definitions.size(); ++i) {
    // Skips row 0, the translations file.
    const std::string_view row = expected_paths[i + 1];
    EXPECT_EQ(data.definitions[i].path, std::filesystem::path("data") / row);
    EXPECT_EQ(data.definitions[i].text, read_source_file(row));
  }
  EXPECT_EQ(data.definitions.back().path.generic_string(), "data/machines/zx81.json");
  EXPECT_EQ(data.translations_path, std::filesystem::path("data") / "lang/machines.json");
  EXPECT_EQ(data.translations_text, read_source_file("lang/machines.json"));
}

// A definition is a row that starts with machines/ and ends with .json, even with nothing between
// them, as in machines/.json. Translations need the exact path lang/machines.json. The other three
// rows each miss by a folder, a file name or an extension, and the definitions kept stay in table
// order.
TEST(EmbeddedData, SkipsRowsThatAreNeitherDefinitionsNorTranslations) {
  const std::array<EmbeddedFile, 6> rows = {{
      {"lang/other.json", "otro"},
      {"lang/machines.json", "traducciones"},
      {"machines/.json", "vacio"},
      {"machines/notas.txt", "texto"},
      {"machines/zx81.json", "zx81"},
      {"otros/zx81.json", "fuera"},
  }};
  const EmbeddedData data = load_embedded_data_files(rows);
  ASSERT_EQ(data.definitions.size(), 2u);
  EXPECT_EQ(data.definitions[0].path.generic_string(), "data/machines/.json");
  EXPECT_EQ(data.definitions[0].text, "vacio");
  EXPECT_EQ(data.definitions[1].path.generic_string(), "data/machines/zx81.json");
  EXPECT_EQ(data.definitions[1].text, "zx81");
  EXPECT_EQ(data.translations_text, "traducciones");
  EXPECT_EQ(data.translations_path.generic_string(), "data/lang/machines.json");
}

// The first row differs from the translations path by one trailing letter, so a loader that only
// compared the beginning would fail here.
TEST(EmbeddedData, WithoutTranslationsRowBothMembersStayEmpty) {
  const std::array<EmbeddedFile, 2> rows = {{
      {"lang/machines.jsonx", "casi"},
      {"machines/zx81.json", "zx81"},
  }};
  const EmbeddedData data = load_embedded_data_files(rows);
  EXPECT_EQ(data.definitions.size(), 1u);
  EXPECT_TRUE(data.translations_text.empty());
  EXPECT_TRUE(data.translations_path.empty());
}

}  // namespace
}  // namespace plena
