/*
 * Builds a Launcher from shipped or hand-written definitions and checks what its constructor
 * leaves behind: the extension list, the catalogue, the registered cores and the warnings in the
 * log. Cores are offered as an array of entry functions, each giving a pointer to a table.
 * changed_core spoils one field of a good fake table, so that a refusal has a single cause. Each
 * test has its own folder, log and in-memory LayerStore, so none depends on another.
 */
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "session/launcher_fixture.hpp"

namespace plena::test {
namespace {

// Each Change makes its own instantiation with its own static table, so the pointer stays valid
// after the call and the function fits in an array of plain entry pointers. The fake's table is
// copied first, which leaves the shared original unchanged.
template <class Change>
const plena_core_api* changed_core() {
  static const plena_core_api table = [] {
    plena_core_api api = *fake_core<spectrum_core>();
    Change{}(api);
    return api;
  }();
  return &table;
}

struct OldVersion {
  void operator()(plena_core_api& api) const { api.contract_version = 6; }
};
// Only the declared size shrinks, eight bytes under the 296 the program expects; the table in
// memory stays whole and its version stays 7.
struct ShortTable {
  void operator()(plena_core_api& api) const { api.table_size = 288; }
};
struct NullSlot {
  void operator()(plena_core_api& api) const { api.poke = nullptr; }
};

TEST(LauncherConstruction, ShippedDataGivesTheExtensionsInFirstSeenOrder) {
  TempDir root;
  std::vector<std::string> log;
  const Launcher launcher(folders_under(root), load_embedded_data_files(), fake_cores, std::size(fake_cores),
                          capture_logger(log), std::make_unique<LayerStore>());
  EXPECT_EQ(launcher.extensions,
            (std::vector<std::string>{"cpr", "sna", "cdt", "tzx", "dsk", "ace", "tap", "rom", "mx1", "mx2", "cas",
                                      "tsx", "z80", "szx", "trd", "scl", "csw", "wav", "bin", "p",   "81",  "p81"}));
  EXPECT_EQ(launcher.catalogue.definitions.size(), 21u);
  EXPECT_EQ(launcher.cores.size(), 5u);
  EXPECT_FALSE(launcher.translations.empty());
  EXPECT_FALSE(launcher.bios.has_value());
  // The streamed text is evaluated only when the check fails, so front() is not called on an empty
  // log.
  EXPECT_TRUE(log.empty()) << log.front();
  EXPECT_FALSE(std::filesystem::exists(root / "config")) << "construction reads and writes nothing";
}

TEST(LauncherConstruction, RefusedCoresAreLoggedAndTheOthersKept) {
  TempDir root;
  std::vector<std::string> log;
  // Entries 0, 2, 3, 4 and 6 are refused and logged in array order. Entries 1 and 5 remain and
  // become cores 0 and 1, so of two cores with the same id the first one wins.
  const plena_core_entry_fn entries[] = {&changed_core<OldVersion>,
                                         &fake_core<spectrum_core>,
                                         &changed_core<ShortTable>,
                                         &changed_core<NullSlot>,
                                         &fake_core<spectrum_core>,
                                         &fake_core<test_core>,
                                         nullptr};
  const Launcher launcher(folders_under(root), load_embedded_data_files(), entries, std::size(entries),
                          capture_logger(log), std::make_unique<LayerStore>());
  EXPECT_EQ(log,
            (std::vector<std::string>{
                "aviso: core descartado: version de contrato 6 (tabla de 296 bytes); el programa usa la 7 (296 bytes)",
                "aviso: core descartado: version de contrato 7 (tabla de 288 bytes); el programa usa la 7 (296 bytes)",
                "aviso: core descartado: la tabla del core tiene funciones nulas",
                "aviso: core descartado: core repetido: sinclair-spectrum",
                "aviso: core descartado: puerta de entrada nula",
            }));
  ASSERT_EQ(launcher.cores.size(), 2u);
  EXPECT_EQ(launcher.cores[0].id, "sinclair-spectrum");
  EXPECT_EQ(launcher.cores[1].id, "test");
  // Machines of a core that did not register stay in the catalogue.
  EXPECT_EQ(launcher.catalogue.definitions.size(), 21u);
}

TEST(LauncherConstruction, RefusedDefinitionsAndBadTranslationsAreWarnings) {
  TempDir root;
  std::vector<std::string> log;
  EmbeddedData data;
  // The three inputs give one warning each: a region text with no translation, a definition that
  // is cut-off JSON, and translations that are an array.
  data.definitions.push_back(definition_file("una", "test", {{"region", "Europa"}}));
  data.definitions.push_back({"data/machines/rota.json", "{"});
  data.translations_text = "[]";
  data.translations_path = "data/lang/machines.json";
  const Launcher launcher(folders_under(root), data, fake_cores, std::size(fake_cores), capture_logger(log),
                          std::make_unique<LayerStore>());
  ASSERT_EQ(launcher.catalogue.definitions.size(), 1u);
  ASSERT_EQ(log.size(), 3u);
  EXPECT_TRUE(log[0].starts_with("aviso: definicion descartada: data/machines/rota.json")) << log[0];
  EXPECT_TRUE(log[1].starts_with("aviso: traducciones de las definiciones: ")) << log[1];
  EXPECT_TRUE(log[2].ends_with("texto sin traducir en data/lang/machines.json: Europa")) << log[2];
  // The extension comes from the snapshot kind that definition_file writes; the refused definition
  // adds none.
  EXPECT_EQ(launcher.extensions, std::vector<std::string>{"bin"});
}

}  // namespace
}  // namespace plena::test
