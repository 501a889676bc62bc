/*
 * Checks the model behind the machine chooser without drawing it. set_entries() sorts the entries,
 * selects the current machine and sets the scope; the search text and the completeness filter then
 * decide what matches() lets through, and take_choice() closes the model and returns the machine,
 * the scope and the changed options. Entries point to their definitions, so those must outlive the
 * model: some cases use the compiled-in catalogue, others definitions local to the test.
 */
#include "ui/machine_chooser_model.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include "data/embedded_data.hpp"
#include "defs/definition_catalogue.hpp"
#include "defs/ui_language.hpp"
#include "english_interface.hpp"

namespace plena::frontend {
namespace {

using nlohmann::json;

// The compiled-in catalogue, read once for all the cases here.
const std::vector<MachineDefinition>& catalogue() {
  // Static, since the entries made from it keep pointers into this vector for as long as a test
  // runs.
  static const std::vector<MachineDefinition> definitions =
      load_definition_catalogue(load_embedded_data_files().definitions).definitions;
  return definitions;
}

// Gives each machine the default value of its options and no missing BIOS file, so it counts as
// complete and unchanged until a test alters it.
std::vector<MachineChooserEntry> catalogue_entries() {
  std::vector<MachineChooserEntry> entries;
  for (const MachineDefinition& definition : catalogue()) {
    MachineChooserEntry entry{&definition, {}, {}};
    for (const MachineOption& option : definition.options) entry.option_values[option.id] = option.default_value;
    entries.push_back(std::move(entry));
  }
  return entries;
}

// Positions are looked up after set_entries(), because sorting changes them. EXPECT_NE records a
// failure but does not stop, so an unknown id returns entries.size(), one past the last entry.
std::uint64_t index_of(const MachineChooserModel& model, std::string_view id) {
  const auto at = std::find_if(model.entries.begin(), model.entries.end(),
                               [&](const MachineChooserEntry& e) { return e.definition->id == id; });
  EXPECT_NE(at, model.entries.end()) << id;
  return static_cast<std::uint64_t>(at - model.entries.begin());
}

using MachineChooser = EnglishInterface;

TEST_F(MachineChooser, SortsByGroupThenYearThenName) {
  MachineChooserModel model;
  model.set_entries(catalogue_entries(), "zx-spectrum-48k", false, false);
  ASSERT_TRUE(model.open);
  EXPECT_LT(index_of(model, "zx-spectrum-48k"), index_of(model, "zx-spectrum-128k"));
  EXPECT_LT(index_of(model, "zx-spectrum-plus2a"), index_of(model, "zx-spectrum-plus3"));
  // Each entry is compared with the one before it, which is enough to show that the whole list is
  // in order.
  for (std::size_t i = 1; i < model.entries.size(); ++i) {
    const MachineDefinition& a = *model.entries[i - 1].definition;
    const MachineDefinition& b = *model.entries[i].definition;
    EXPECT_LE(machine_group_text(a), machine_group_text(b)) << a.id << " " << b.id;
    // Years are compared only inside a group, since the next group may well begin with an older
    // machine.
    if (machine_group_text(a) == machine_group_text(b)) {
      EXPECT_LE(a.year, b.year) << a.id << " " << b.id;
    }
  }
  const auto groups = model.group_names();
  EXPECT_NE(std::find(groups.begin(), groups.end(), "ZX Spectrum"), groups.end());
  // The test pattern has no family: it is filed under its manufacturer.
  const MachineDefinition& pattern = *model.entries[index_of(model, "test-pattern")].definition;
  ASSERT_TRUE(pattern.family.empty());
  EXPECT_EQ(machine_group_text(pattern), pattern.manufacturer);
  EXPECT_NE(std::find(groups.begin(), groups.end(), pattern.manufacturer), groups.end());
  EXPECT_EQ(model.selected, index_of(model, "zx-spectrum-48k"));
  EXPECT_EQ(model.initial, model.selected);
}

TEST_F(MachineChooser, ScopeFollowsStartAndGameProfile) {
  MachineChooserModel model;
  // The third argument stands for a game profile and the fourth for the program's start. Start
  // wins when both are true, giving the global scope; a profile alone gives the game scope, and
  // neither gives the system scope.
  model.set_entries(catalogue_entries(), "zx81", true, true);
  EXPECT_EQ(model.scope, ConfigScope::global);
  model.set_entries(catalogue_entries(), "zx81", true, false);
  EXPECT_EQ(model.scope, ConfigScope::game);
  model.set_entries(catalogue_entries(), "zx81", false, false);
  EXPECT_EQ(model.scope, ConfigScope::system);
  // A machine id that is not in the list selects the first entry.
  model.set_entries(catalogue_entries(), "no-such-machine", false, false);
  EXPECT_EQ(model.selected, 0u);
  // An empty list leaves the chooser closed, even after earlier calls that had entries.
  model.set_entries({}, "zx81", false, false);
  EXPECT_FALSE(model.open);
}

TEST_F(MachineChooser, SearchIgnoresAsciiCaseAndOnlyCompleteHidesIncompleteMachines) {
  auto entries = catalogue_entries();
  for (MachineChooserEntry& entry : entries) {
    // Two machines are made incomplete: the 128K, which the filter must hide, and the ZX81, which
    // it must keep because it is passed as the current one. The pointers lead into the catalogue,
    // so moving the entries into the model does not disturb them.
    if (entry.definition->id == "zx-spectrum-128k" || entry.definition->id == "zx81") {
      entry.missing_bios.push_back(&entry.definition->bios.at(0));
    }
  }
  MachineChooserModel model;
  model.set_entries(std::move(entries), "zx81", false, false);
  // Stays valid for the whole test, since the search text and the filter change what matches()
  // answers but not the order of the entries.
  const std::uint64_t spectrum = index_of(model, "zx-spectrum-48k");
  for (const std::string_view text : {"spectrum", "SPEC", "48k"}) {
    model.search = text;
    EXPECT_TRUE(model.matches(spectrum)) << text;
  }
  model.search = "spectrum 48k plus";
  EXPECT_FALSE(model.matches(spectrum));
  model.search.clear();
  EXPECT_TRUE(model.only_complete);
  EXPECT_FALSE(model.matches(index_of(model, "zx-spectrum-128k")));
  EXPECT_TRUE(model.matches(index_of(model, "zx81")));  // incomplete, but the running one
  model.only_complete = false;
  EXPECT_TRUE(model.matches(index_of(model, "zx-spectrum-128k")));
  // One past the last entry is answered with false.
  EXPECT_FALSE(model.matches(model.entries.size()));
}

// A group is listed only with a machine the filters let through; a selection they hide
// moves to the first machine listed, and with none listed there is nothing to start.
TEST_F(MachineChooser, GroupsAndTheSelectionFollowTheFilters) {
  MachineChooserModel model;
  model.set_entries(catalogue_entries(), "zx-spectrum-48k", false, true);
  model.only_complete = false;
  model.search = "128";
  std::vector<std::string> listed;
  for (const auto& group : model.group_names()) {
    if (model.group_listed(group)) listed.push_back(group);
  }
  EXPECT_EQ(listed, (std::vector<std::string>{"Amstrad CPC", "ZX Spectrum"}));
  EXPECT_TRUE(model.keep_selection_listed());
  EXPECT_TRUE(model.matches(model.selected));
  EXPECT_EQ(model.take_choice().machine_id, model.entries[model.selected].definition->id);

  // A selection that passes the filters is left where it is, even when it is not the first machine
  // listed.
  model.selected = index_of(model, "zx-spectrum-128k");
  EXPECT_TRUE(model.keep_selection_listed());
  EXPECT_EQ(model.selected, index_of(model, "zx-spectrum-128k"));

  model.search = "zzz";
  EXPECT_FALSE(model.keep_selection_listed());
  for (const auto& group : model.group_names()) EXPECT_FALSE(model.group_listed(group)) << group;
}

TEST_F(MachineChooser, InfoTextUsesTheLanguagesDecimalSeparator) {
  MachineChooserModel model;
  model.set_entries(catalogue_entries(), "zx-spectrum-48k", false, false);
  EXPECT_EQ(model.column_text(), "ZX Spectrum 48K (1982)");
  EXPECT_NE(model.info_text().find("Sinclair Research · CPU Z80 at 3.50 MHz · BIOS: "), std::string::npos)
      << model.info_text();
  // The text is put together anew at each call, so the same model follows the language without
  // another set_entries().
  set_current_ui_language(UiLanguage::es);
  EXPECT_NE(model.info_text().find("3,50 MHz"), std::string::npos) << model.info_text();
}

TEST_F(MachineChooser, BiosStateAndMissingFileLines) {
  MachineDefinition with_rom;
  with_rom.id = "rom-machine";
  with_rom.name = "Rom Machine";
  with_rom.manufacturer = "Maker";
  with_rom.cpu_type = "z80";
  with_rom.clock_hz = 4'000'000;
  with_rom.bios = {{"a.rom", 16384, 0x1234abcd}, {"b.rom", 8192, 0xdeadbeef}};
  // Copied before its BIOS list is cleared, so the maker, processor and clock agree and only the
  // BIOS part of the text can differ.
  MachineDefinition without_rom = with_rom;
  without_rom.id = "rom-less";
  without_rom.bios.clear();

  MachineChooserModel model;
  model.set_entries({{&with_rom, {&with_rom.bios[0], &with_rom.bios[1]}, {}}, {&without_rom, {}, {}}}, "rom-machine",
                    false, false);
  EXPECT_EQ(model.info_text(), "Maker · CPU Z80 at 4.00 MHz · BIOS: 2 files missing");
  EXPECT_EQ(model.bios_lines(), (std::vector<std::string>{"Missing a.rom (CRC32 1234abcd, 16384 bytes)",
                                                          "Missing b.rom (CRC32 deadbeef, 8192 bytes)"}));
  // The two entries tie on group, year and name and keep the order they were given in, so index 1
  // is the machine without a BIOS.
  model.selected = 1;
  EXPECT_EQ(model.info_text(), "Maker · CPU Z80 at 4.00 MHz · BIOS: no BIOS needed");
  EXPECT_TRUE(model.bios_lines().empty());
  model.selected = 0;
  // The count comes from the missing files alone: one left of two also switches the text to the
  // singular.
  model.entries[0].missing_bios.pop_back();
  EXPECT_EQ(model.info_text(), "Maker · CPU Z80 at 4.00 MHz · BIOS: 1 file missing");
  set_current_ui_language(UiLanguage::de);
  EXPECT_EQ(model.info_text(), "Maker · CPU Z80 mit 4,00 MHz · BIOS: 1 Datei fehlt");
  set_current_ui_language(UiLanguage::en);
  // With nothing missing the text is "complete", because this definition does list BIOS files; the
  // other machine lists none and needs none.
  model.entries[0].missing_bios.clear();
  EXPECT_EQ(model.info_text(), "Maker · CPU Z80 at 4.00 MHz · BIOS: complete");
}

TEST_F(MachineChooser, RestartOnlyForAnotherMachineOrAResetOption) {
  MachineDefinition machine;
  machine.id = "m";
  machine.name = "M";
  // One option that can change while the machine runs and one that needs a reset, to tell the two
  // cases apart.
  machine.options = {MachineOption{.id = "speed",
                                   .label = "Velocidad",
                                   .default_value = "normal",
                                   .requires_reset = false,
                                   .values = {{"normal", "Normal"}, {"fast", "Rápido"}}},
                     MachineOption{.id = "ram", .label = "Memoria RAM", .default_value = 16, .requires_reset = true}};
  MachineDefinition other = machine;
  other.id = "n";
  other.name = "N";
  const OptionValues values = {{"speed", "normal"}, {"ram", 16}};

  MachineChooserModel model;
  model.set_entries({{&machine, {}, values}, {&other, {}, values}}, "m", true, false);
  EXPECT_FALSE(model.restart_needed());
  model.set_option_value(machine.options[0], "fast");
  EXPECT_FALSE(model.restart_needed());
  model.set_option_value(machine.options[1], 48);
  EXPECT_TRUE(model.restart_needed());
  // The need for a restart is judged against the values the model was given, so going from 16 to
  // 48 and back to 16 takes it away again.
  model.set_option_value(machine.options[1], 16);
  EXPECT_FALSE(model.restart_needed());
  EXPECT_EQ(model.value_label(machine.options[0], "normal"), "Normal");
  // A value that is not among the option's listed ones is shown as its JSON text.
  EXPECT_EQ(model.value_label(machine.options[0], json{{"x", 1}}), R"({"x":1})");

  const MachineChoice same = model.take_choice();
  EXPECT_FALSE(model.open);
  // Only what differs from the given values is returned: speed went from normal to fast, while ram
  // is back at 16 and is left out.
  EXPECT_EQ(same, (MachineChoice{"m", ConfigScope::game, {{"speed", "fast"}}}));

  model.set_entries({{&machine, {}, values}, {&other, {}, values}}, "m", false, false);
  EXPECT_EQ(model.take_choice(), (MachineChoice{"m", ConfigScope::system, {}}));
  model.selected = 1;
  EXPECT_TRUE(model.restart_needed());
  // At the program's start no machine is running, so even a different one calls for no restart.
  model.startup = true;
  EXPECT_FALSE(model.restart_needed());
}

}  // namespace
}  // namespace plena::frontend
