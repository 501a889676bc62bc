/*
 * Checks how a machine's display name is built: the name, then its region in parentheses,
 * translated through a table keyed by the region text. An empty region adds no parentheses, and a
 * missing table or entry leaves the region as written. One test passes language and table as
 * arguments, the other sets them as shared state first.
 */
#include "defs/display_name.hpp"

#include <gtest/gtest.h>

namespace plena {
namespace {

MachineDefinition machine(std::string name, std::string region) {
  MachineDefinition definition;
  definition.name = std::move(name);
  definition.region = std::move(region);
  return definition;
}

TEST(MachineDisplayName, ShowsTheRegionInTheInterfaceLanguage) {
  TranslationTable table;
  table.emplace("Japón", std::array<std::string, 6>{"Japón", "Japan", "Japan", "Japon", "Giappone", "Japão"});
  const MachineDefinition cf3000 = machine("CF-3000", "Japón");
  EXPECT_EQ(machine_display_name(cf3000, UiLanguage::en, &table), "CF-3000 (Japan)");
  EXPECT_EQ(machine_display_name(cf3000, UiLanguage::it, &table), "CF-3000 (Giappone)");
  EXPECT_EQ(machine_display_name(cf3000, UiLanguage::en, nullptr), "CF-3000 (Japón)");
  EXPECT_EQ(machine_display_name(machine("ZX81", ""), UiLanguage::en, &table), "ZX81");
  EXPECT_EQ(machine_display_name(machine("X", "Marte"), UiLanguage::fr, &table), "X (Marte)");
}

TEST(MachineDisplayName, ReadsTheCurrentLanguageAndActiveTranslations) {
  TranslationTable table;
  table.emplace("Europa", std::array<std::string, 6>{"Europa", "Europe", "Europa", "Europe", "Europa", "Europa"});
  const MachineDefinition vg8020 = machine("VG 8020", "Europa");
  const UiLanguage before = current_ui_language();
  set_current_ui_language(UiLanguage::en);
  EXPECT_EQ(machine_display_name(vg8020), "VG 8020 (Europa)");
  set_active_translations(&table);
  EXPECT_EQ(machine_display_name(vg8020), "VG 8020 (Europe)");
  // The table is a local of this test, so its pointer must be withdrawn before it goes out of
  // scope.
  set_active_translations(nullptr);
  set_current_ui_language(before);
}

}  // namespace
}  // namespace plena
