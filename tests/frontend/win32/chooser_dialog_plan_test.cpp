/*
 * Tests the rules behind a dialog for choosing a machine and its options. Small builders make
 * definitions and entries, MachineChooserModel holds the choice, and free functions work out the
 * captions, the tree, the tabs and the option rows. The entries point at the definitions, so the
 * Machines object of a test must outlive the model that uses it. The EnglishInterface fixture lets
 * tests compare captions with English words.
 */
#include "frontend/win32/chooser_dialog_plan.hpp"

#include <gtest/gtest.h>

#include "ui/english_interface.hpp"
#include "ui/ui_text.hpp"

namespace plena::frontend::win32 {
namespace {

using nlohmann::json;

// The id serves as the label too, and what is not set here, such as the limits of a range, keeps
// its default.
MachineOption option(std::string id, OptionTab tab, OptionType type, json default_value, bool reset = false) {
  MachineOption o;
  o.id = std::move(id);
  o.label = o.id;
  o.tab = tab;
  o.type = type;
  o.default_value = std::move(default_value);
  o.requires_reset = reset;
  return o;
}

MachineDefinition machine(std::string id, std::string family, std::int32_t year, std::vector<MachineOption> options) {
  MachineDefinition d;
  d.id = id;
  d.name = id;
  d.family = std::move(family);
  d.manufacturer = "Maker";
  d.year = year;
  d.options = std::move(options);
  return d;
}

// Every option starts at its default, so a test makes a change by setting another value and
// withdraws it by setting the default again.
MachineChooserEntry entry(const MachineDefinition& d) {
  MachineChooserEntry e{&d, {}, {}};
  for (const MachineOption& o : d.options) e.option_values[o.id] = o.default_value;
  return e;
}

// Two families; the "alpha" machine has options on two tabs, "beta" has none.
struct Machines {
  MachineDefinition alpha = machine("alpha", "Alpha", 1982,
                                    {option("model", OptionTab::general, OptionType::choice, "a", true),
                                     option("joystick", OptionTab::peripherals, OptionType::toggle, false),
                                     option("level", OptionTab::general, OptionType::range, 2.5),
                                     option("fast", OptionTab::general, OptionType::toggle, true)});
  MachineDefinition beta = machine("beta", "Beta", 1984, {});
  MachineDefinition gamma = machine("gamma", "Alpha", 1985, {});

  // Fills in what option() takes no argument for. The indexes follow the list above: 0 is "model"
  // and 2 is "level".
  Machines() {
    alpha.options[0].values = {{"a", "Model A"}, {"b", "Model B"}};
    alpha.options[2].max = 10;
  }
  // This is not the sorted order: index 0 is beta here, but alpha once the model has sorted the
  // entries.
  std::vector<MachineChooserEntry> entries() const { return {entry(beta), entry(gamma), entry(alpha)}; }
};

using ChooserDialog = EnglishInterface;

TEST(ChooserRange, TrackbarPositionAndValue) {
  MachineOption range = option("r", OptionTab::general, OptionType::range, 0.0);
  range.max = 10;
  // On a range of 0 to 10 one trackbar step is worth 0.1, so 2.5 lands on 25 and position 40 comes
  // back as 4.0.
  EXPECT_EQ(range_position(range, 2.5), 25);
  EXPECT_EQ(range_position(range, "x"), 0);  // not a number: the minimum
  const json value = range_value(range, 40);
  EXPECT_TRUE(value.is_number_float());
  EXPECT_DOUBLE_EQ(value.get<double>(), 4.0);
  // A range with no width, or below with its maximum under its minimum, has no usable span to
  // divide by and gives position 0.
  range.min = 5;
  range.max = 5;
  EXPECT_EQ(range_position(range, 5.0), 0);
  range.max = 1;
  EXPECT_EQ(range_position(range, 3.0), 0);
}

TEST_F(ChooserDialog, ConfirmCaptionFollowsTheChanges) {
  const Machines m;
  MachineChooserModel model;
  model.set_entries(m.entries(), "alpha", false, true);
  const MachineOption& reset_option = m.alpha.options[0];
  // The last argument above marks a first choice: the caption stays "Start" and no restart is
  // announced, even though this option needs a reset.
  model.set_option_value(reset_option, "b");
  EXPECT_EQ(ui_text(chooser_confirm_text(model)), "Start");
  EXPECT_FALSE(chooser_restart_note(model));
  EXPECT_EQ(model.take_choice().scope, ConfigScope::global);

  model.set_entries(m.entries(), "alpha", false, false);
  EXPECT_EQ(ui_text(chooser_confirm_text(model)), "OK");
  model.set_option_value(m.alpha.options[3], false);  // no restart for this one
  EXPECT_EQ(ui_text(chooser_confirm_text(model)), "OK");
  model.set_option_value(reset_option, "b");
  EXPECT_EQ(ui_text(chooser_confirm_text(model)), "Apply and restart");
  EXPECT_EQ(chooser_restart_note(model), std::optional<UiText>(UiText::chooser_restart_note));
  // The comparison is with the starting value, so going back to "a" withdraws the restart although
  // the other option is still changed.
  model.set_option_value(reset_option, "a");
  EXPECT_EQ(ui_text(chooser_confirm_text(model)), "OK");
  EXPECT_EQ(ui_text(chooser_title_text(true)), "Choose machine");
  EXPECT_EQ(ui_text(chooser_title_text(false)), "Hardware");
}

TEST_F(ChooserDialog, TreeGroupsBoldCurrentAndEmptySearch) {
  const Machines m;
  MachineChooserModel model;
  std::vector<MachineChooserEntry> entries = m.entries();
  BiosEntry rom;
  entries[0].missing_bios.push_back(&rom);  // beta lacks a file, but is not current
  model.set_entries(std::move(entries), "no-such-machine", false, false);
  model.only_complete = false;
  // Sorted: alpha (Alpha, 1982), gamma (Alpha, 1985), beta; the unknown id picks the first.
  ASSERT_EQ(model.selected, 0u);
  std::vector<ChooserTreeGroup> tree = plan_chooser_tree(model);
  ASSERT_EQ(tree.size(), 2u);
  EXPECT_EQ(tree[0].name, "Alpha");
  ASSERT_EQ(tree[0].items.size(), 2u);
  EXPECT_EQ(tree[0].items[0].text, "alpha");
  // Item data is the sorted index plus one, so alpha is 1, beta is 3, and 0 matches no machine.
  EXPECT_EQ(tree[0].items[0].data, 1u);
  EXPECT_TRUE(tree[0].items[0].bold);
  EXPECT_FALSE(tree[0].items[1].bold);
  EXPECT_EQ(tree[1].items[0].text, "beta (BIOS missing)");
  EXPECT_EQ(tree[1].items[0].data, 3u);

  model.only_complete = true;
  EXPECT_EQ(plan_chooser_tree(model).size(), 1u);  // beta's group goes with it

  EXPECT_TRUE(select_tree_item(model, 2));
  EXPECT_EQ(model.selected, 1u);
  // 0 lies below the first item and 4 just past the three machines. A refused value leaves the
  // selection alone.
  for (const std::uint64_t ignored : {0u, 4u, 99u}) EXPECT_FALSE(select_tree_item(model, ignored));
  EXPECT_EQ(model.selected, 1u);
  // A search that hides every machine does not undo the selection, so gamma is still what gets
  // chosen.
  model.search = "zzz";
  EXPECT_TRUE(plan_chooser_tree(model).empty());
  EXPECT_EQ(model.take_choice().machine_id, "gamma");
}

TEST_F(ChooserDialog, TabsAndOptionRows) {
  const Machines m;
  // A tab is offered only if some option belongs to it, so a machine without options has no tabs.
  EXPECT_EQ(chooser_tab_categories(m.alpha), (std::vector<std::uint32_t>{0, 1}));
  EXPECT_TRUE(chooser_tab_categories(m.beta).empty());
  EXPECT_EQ(ui_text(chooser_tab_text(1)), "Peripherals");

  const std::vector<OptionRowPlan> general = plan_option_rows(m.alpha, 0);
  ASSERT_EQ(general.size(), 3u);
  // Rows start at id 300 and y 77 and advance by 1 and 18, so the third is 302 at 113. The other
  // tab starts again at 300, which is why an id must be looked up among the rows of the tab on
  // show.
  const std::vector<std::pair<int, int>> places = {{300, 77}, {301, 95}, {302, 113}};
  for (std::size_t k = 0; k < general.size(); ++k) {
    EXPECT_EQ(std::make_pair(general[k].id, general[k].y), places[k]);
  }
  // The joystick option belongs to the other tab and takes no row here, so row 1 holds option 2.
  EXPECT_EQ(general[1].option, &m.alpha.options[2]);
  EXPECT_EQ(option_of_control(general, 302), &m.alpha.options[3]);
  EXPECT_EQ(option_of_control(general, 303), nullptr);
  EXPECT_EQ(option_of_control(general, 299), nullptr);
  const std::vector<OptionRowPlan> peripherals = plan_option_rows(m.alpha, 1);
  ASSERT_EQ(peripherals.size(), 1u);
  EXPECT_EQ(peripherals[0].id, 300);

  MachineChooserModel model;
  model.set_entries(m.entries(), "alpha", false, false);
  const MachineOption& choice = m.alpha.options[0];
  EXPECT_EQ(choice_value_index(choice, current_option_value(model, choice)), std::optional<std::size_t>(0));
  model.set_option_value(choice, "b");
  EXPECT_EQ(choice_value_index(choice, current_option_value(model, choice)), std::optional<std::size_t>(1));
  // An unknown text and a value that is not text both match no choice.
  EXPECT_FALSE(choice_value_index(choice, "c"));
  EXPECT_FALSE(choice_value_index(choice, 1));
}

TEST_F(ChooserDialog, ScopeRadios) {
  const Machines m;
  MachineChooserModel model;
  model.set_entries(m.entries(), "beta", false, false);
  EXPECT_EQ(model.scope, ConfigScope::system);
  choose_scope(model, ConfigScope::game);  // no game: its radio is disabled
  EXPECT_EQ(model.scope, ConfigScope::system);
  choose_scope(model, ConfigScope::global);
  EXPECT_EQ(model.scope, ConfigScope::global);
  model.set_entries(m.entries(), "beta", true, true);
  choose_scope(model, ConfigScope::system);  // first choice always saves for everything
  EXPECT_EQ(model.scope, ConfigScope::global);
}

}  // namespace
}  // namespace plena::frontend::win32
