/*
 * Exercises the state behind a cheat search window. Search reports fill a candidate list, a chosen
 * candidate supplies the address of a new cheat, and edits to the cheat list leave as requests
 * through take(). A value out of range sets a message in the model and produces no request. Row
 * changes arrive as old and new list state bits, and the difference between them decides whether a
 * row was selected or its box ticked.
 */
#include "frontend/win32/cheats_window_plan.hpp"

#include <gtest/gtest.h>

#include "defs/ui_language.hpp"
#include "ui/ui_text.hpp"

namespace plena::frontend::win32 {
namespace {

// The count is given apart from the entries, so a report can announce more matches than it lists.
// With wide left false, values are limited to 255.
RamSearchReport report(std::uint64_t count, std::vector<RamSearchEntry> entries, bool wide = false) {
  RamSearchReport r;
  r.active = true;
  r.wide = wide;
  r.count = count;
  r.entries = std::move(entries);
  return r;
}

// Addresses are upper-case hex with at least four digits and values are decimal: 0x1F shows as
// 001F, while 0x10000 grows to five digits.
TEST(CheatsWindow, RowTexts) {
  EXPECT_EQ(candidate_row_texts({0x1F, 7}), (std::array<std::string, 2>{"001F", "7"}));
  EXPECT_EQ(candidate_row_texts({0xBEEF, 65535}), (std::array<std::string, 2>{"BEEF", "65535"}));
  EXPECT_EQ(cheat_row_texts(Cheat{"Vidas", 0x5C3A, false, 9, cheat_mode_frame, true}),
            (std::array<std::string, 4>{"Vidas", "5C3A", "9", std::string(ui_text(UiText::cheats_hold))}));
  EXPECT_EQ(cheat_row_texts(Cheat{"", 0x10000, true, 300, cheat_mode_once, false})[3], ui_text(UiText::cheats_once));
  EXPECT_EQ(cheat_row_texts(Cheat{"", 0x10000, true, 300, cheat_mode_once, false})[1], "10000");
  // A mode past the last list item, such as 6 or 255, falls back to item 0.
  const std::pair<std::uint8_t, int> items[] = {{0, 0}, {2, 2}, {5, 5}, {6, 0}, {255, 0}};
  for (const auto& [mode, item] : items) EXPECT_EQ(filter_item(mode), item) << int{mode};
}

TEST(CheatsWindow, ManyCandidatesLeaveTheListEmpty) {
  CheatsWindowState state;
  state.model.set_search_report(report(150, {}));
  EXPECT_EQ(candidates_text(state.model.search), format_text(ui_text(UiText::cheats_too_many_candidates), 150, 100));
  EXPECT_TRUE(state.model.candidates.empty());
  EXPECT_EQ(selected_candidate_row(state.model), std::nullopt);
}

TEST(CheatsWindow, FilterValueOutOfRangeShowsTheLimitAndMergesNothing) {
  CheatsWindowState state;
  state.model.set_search_report(report(3, {{1, 1}, {2, 2}, {3, 3}}));
  // 300 does not fit a byte-sized search, so the text stays in the field for correction while the
  // refine request is withheld.
  state.filter("300");
  EXPECT_EQ(state.model.message, format_text(ui_text(UiText::cheats_value_range), 255));
  EXPECT_EQ(state.model.filter_value, "300");
  const CheatsModelRequests none = state.take();
  EXPECT_FALSE(none.refine);
  EXPECT_FALSE(none.new_search);

  // A good value clears the line and merges the filter.
  state.filter("200");
  EXPECT_EQ(state.model.message, "");
  EXPECT_EQ(state.take().refine, (CheatRefine{0, 200}));

  // "Increased" compares with no value: the field goes grey and keeps its text.
  state.choose_filter(2);
  EXPECT_FALSE(cheats_enabling(state.model).filter_value);
  state.choose_filter(6);  // past the list
  EXPECT_EQ(state.model.filter, 2);
  state.choose_filter(0);
  EXPECT_TRUE(cheats_enabling(state.model).filter_value);
  EXPECT_EQ(state.model.filter_value, "200");
}

TEST(CheatsWindow, EnablingFollowsSearchAndSelections) {
  CheatsWindowState state;
  state.opened({Cheat{"A", 0x4000, false, 1, cheat_mode_frame, false}}, false);
  EXPECT_EQ(cheats_enabling(state.model), (CheatsEnabling{true, false, false, false}));
  state.model.set_search_report(report(2, {{0x6000, 5}, {0x6001, 6}}));
  EXPECT_TRUE(state.candidate_row_changed(1, 0, list_state_selected));
  EXPECT_EQ(selected_candidate_row(state.model), 1u);
  EXPECT_EQ(cheats_enabling(state.model), (CheatsEnabling{true, true, true, false}));
  // A report without the chosen address takes the choice and Add as cheat away.
  state.model.set_search_report(report(1, {{0x6000, 5}}));
  EXPECT_FALSE(cheats_enabling(state.model).add);
  EXPECT_EQ(selected_candidate_row(state.model), std::nullopt);
  // A selection that stays selected is no new choice.
  EXPECT_FALSE(state.candidate_row_changed(0, list_state_selected, list_state_selected));
  EXPECT_EQ(state.cheat_row_changed(0, 0, list_state_selected), CheatRowChange::select);
  EXPECT_TRUE(cheats_enabling(state.model).change_remove);
  EXPECT_EQ(state.model.name_text, "A");
}

// A Windows list view keeps the number of the box image in bits 12 to 15 of the row state: image
// 1, or 0x1000, is unticked and image 2, or 0x2000, is ticked.
TEST(CheatsWindow, OnlyANewCheckBoxImageSwitchesACheat) {
  const std::uint32_t off = cheat_state_image(false);
  const std::uint32_t on = cheat_state_image(true);
  EXPECT_EQ(off, 0x1000u);
  EXPECT_EQ(on, 0x2000u);
  struct Case {
    std::uint32_t old_state;
    std::uint32_t new_state;
    CheatRowChange change;
  };
  const Case cases[] = {
      {off, on, CheatRowChange::enable},
      {on, off, CheatRowChange::disable},
      {off | list_state_selected, on | list_state_selected, CheatRowChange::enable},
      {off, off | list_state_selected, CheatRowChange::select},
      {0, list_state_selected, CheatRowChange::select},  // no image part: a selection only
      {on, on, CheatRowChange::none},
      {on | list_state_selected, on, CheatRowChange::none},
  };
  // In the third case the selected bit is in both states and cancels out, so only the image change
  // from 0x1000 to 0x2000 remains and the cheat is enabled. Losing the selection, as in the last
  // case, is no event.
  for (const Case& c : cases)
    EXPECT_EQ(cheat_row_change(c.old_state, c.new_state), c.change) << c.old_state << " " << c.new_state;

  CheatsWindowState state;
  state.opened({Cheat{"A", 0x4000, false, 1, cheat_mode_once, false}, Cheat{"B", 0x4001, false, 2}}, true);
  // Selecting a row must not look like an edit, or a plain click would send the cheat list again.
  EXPECT_EQ(state.cheat_row_changed(1, off, off | list_state_selected), CheatRowChange::select);
  EXPECT_FALSE(state.model.cheats[1].enabled);
  EXPECT_FALSE(state.take().cheats);

  EXPECT_EQ(state.cheat_row_changed(0, off, on), CheatRowChange::enable);
  EXPECT_TRUE(state.model.cheats[0].enabled);
  const CheatsModelRequests enabled = state.take();
  ASSERT_TRUE(enabled.cheats);
  EXPECT_TRUE((*enabled.cheats)[0].enabled);
  ASSERT_EQ(enabled.pokes.size(), 1u);        // a write-once cheat writes as it is switched on
  EXPECT_EQ(state.model.selected_cheat, 1u);  // ticking does not select
}

TEST(CheatsWindow, EditingTheList) {
  CheatsWindowState state;
  state.opened({}, true);
  state.model.set_search_report(report(1, {{0x7000, 3}}));
  state.add("Nada", "1");  // no candidate chosen
  EXPECT_FALSE(state.take().cheats);
  // Choosing a candidate also copies its current value, 3, into the value box.
  state.candidate_row_changed(0, 0, list_state_selected);
  EXPECT_EQ(state.model.value_text, "3");
  state.choose_mode(1);
  state.choose_mode(2);  // past the list
  EXPECT_EQ(state.model.mode, 1);
  state.add("Vidas", "300");
  EXPECT_EQ(state.model.message, format_text(ui_text(UiText::cheats_value_range), 255));
  EXPECT_FALSE(state.take().cheats);
  state.add("Vidas", "9");
  EXPECT_EQ(state.model.message, "");
  CheatsModelRequests added = state.take();
  ASSERT_TRUE(added.cheats);
  // The address comes from the chosen candidate, the mode from the mode list, and the name and
  // value from the call. The new cheat starts enabled and becomes the selected one.
  EXPECT_EQ(added.cheats->at(0), (Cheat{"Vidas", 0x7000, false, 9, cheat_mode_once, true}));
  EXPECT_EQ(state.model.selected_cheat, 0u);

  // An empty name keeps the old one, so only the value changes.
  state.change("", "7");
  added = state.take();
  ASSERT_TRUE(added.cheats);
  EXPECT_EQ(added.cheats->at(0).name, "Vidas");
  EXPECT_EQ(added.cheats->at(0).value, 7u);

  state.model.message = "viejo";
  state.remove();
  EXPECT_EQ(state.model.message, "");
  // The request must hold an empty list: with no list at all, the receiver could not tell that the
  // last cheat is gone.
  EXPECT_EQ(state.take().cheats, std::vector<Cheat>{});
  EXPECT_FALSE(cheats_enabling(state.model).change_remove);
}

TEST(CheatsWindow, RequestsPileUpUntilTaken) {
  CheatsWindowState state;
  state.opened({}, false);
  state.new_search();
  state.model.value_size = 1;
  state.new_search();
  state.closed();
  const CheatsModelRequests taken = state.take();
  // The request carries the value size of the last call and is not a count: two searches were
  // asked for, and 1 is the size set between them.
  EXPECT_EQ(taken.new_search, 1);
  EXPECT_TRUE(taken.closed);
  EXPECT_FALSE(state.model.window_open);
  EXPECT_FALSE(state.take().closed);
}

}  // namespace
}  // namespace plena::frontend::win32
