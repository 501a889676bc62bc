/*
 * Checks the model behind a memory search and its list of cheats. Search reports supply
 * candidates; choosing a candidate or a cheat fills the edit fields, and adding, updating,
 * enabling or removing changes the model's list. Each such change also returns requests: the new
 * list and, for write-once cheats, the pokes to make now. Refusals come back as an error text,
 * empty when there was simply nothing chosen, and apply_requests turns either outcome into the
 * window's message and the pending requests.
 */
#include "ui/cheats_model.hpp"

#include <gtest/gtest.h>

#include "defs/ui_language.hpp"
#include "english_interface.hpp"

namespace plena::frontend {
namespace {

class Cheats : public EnglishInterface {
 protected:
  static RamSearchReport report(bool wide, std::vector<RamSearchEntry> entries) {
    RamSearchReport r;
    r.active = true;
    r.wide = wide;
    // The count has to be read before the entries are moved out in the next line; afterwards it
    // could read as zero.
    r.count = entries.size();
    r.entries = std::move(entries);
    return r;
  }
};

// Hexadecimal needs a mark (#, $ or 0x), so a bare "1F" is refused. Blanks are dropped at the ends
// only, signs are not accepted, and the limit is inclusive. Numbers too large must fail instead of
// wrapping: 4294967296 would become 0 in 32 bits, and seventeen hexadecimal digits take 68 bits,
// more than a 64-bit total can hold.
TEST(ParseCheatNumber, ReadsDecimalAndMarkedHexadecimal) {
  struct Case {
    std::string_view text;
    std::uint32_t limit;
    std::optional<std::uint32_t> expected;
  };
  const Case cases[] = {
      {"#1F", 0xFF, 31},
      {"#1f", 0xFF, 31},
      {"$1f", 0xFF, 31},
      {"0x1F", 0xFF, 31},
      {"0X1f", 0xFF, 31},
      {" 31\t", 0xFF, 31},
      {"\t 0 ", 0xFF, 0},
      {"007", 0xFF, 7},
      {"", 0xFF, std::nullopt},
      {" \t ", 0xFF, std::nullopt},
      {"#", 0xFF, std::nullopt},
      {"$", 0xFF, std::nullopt},
      {"0x", 0xFF, std::nullopt},
      {"-1", 0xFF, std::nullopt},
      {"+1", 0xFF, std::nullopt},
      {"1 2", 0xFF, std::nullopt},
      {"#1G", 0xFF, std::nullopt},
      {"1F", 0xFF, std::nullopt},
      {"x1F", 0xFF, std::nullopt},
      {"256", 0xFF, std::nullopt},
      {"255", 0xFF, 255},
      {"256", 0xFFFF, 256},
      {"#FFFF", 0xFFFF, 0xFFFF},
      {"65536", 0xFFFF, std::nullopt},
      {"4294967295", 0xFFFFFFFF, 0xFFFFFFFF},
      {"4294967296", 0xFFFFFFFF, std::nullopt},
      {"18446744073709551615", 0xFFFFFFFF, std::nullopt},
      {"123456789012345678901", 0xFFFFFFFF, std::nullopt},
      {"#FFFFFFFFFFFFFFFFF", 0xFFFFFFFF, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(parse_cheat_number(c.text, c.limit), c.expected) << "\"" << c.text << "\"";
}

TEST_F(Cheats, CandidateLineFollowsTheSearch) {
  EXPECT_EQ(candidates_text({}), "No search: press New search to start.");
  EXPECT_EQ(candidates_text({true, 0, 100}), "100 candidates");
  // One candidate in the singular, in every language by its own rule (French counts none
  // as one too).
  const struct {
    UiLanguage language;
    std::uint64_t count;
    const char* text;
  } counted[] = {{UiLanguage::en, 1, "1 candidate"},  {UiLanguage::en, 0, "0 candidates"},
                 {UiLanguage::es, 1, "1 candidato"},  {UiLanguage::de, 1, "1 Kandidat"},
                 {UiLanguage::de, 2, "2 Kandidaten"}, {UiLanguage::fr, 0, "0 candidat"},
                 {UiLanguage::fr, 2, "2 candidats"},  {UiLanguage::it, 1, "1 candidato"},
                 {UiLanguage::pt, 1, "1 candidato"},  {UiLanguage::pt, 3, "3 candidatos"}};
  for (const auto& c : counted) {
    set_current_ui_language(c.language);
    EXPECT_EQ(candidates_text({true, 0, c.count}), c.text) << ui_language_code(c.language);
  }
  // The loop leaves the interface in Portuguese, and the texts below are expected in English.
  set_current_ui_language(UiLanguage::en);
  EXPECT_EQ(candidates_text({true, 0, 101}), "101 candidates: keep filtering to see them (up to 100 are shown).");

  CheatsModel model;
  // One result over the 100 that can be shown: the report has a count but no entries, so the line
  // must come from the count and not from the size of the candidate list.
  RamSearchReport many;
  many.active = true;
  many.count = 101;
  model.set_search_report(many);
  EXPECT_TRUE(model.candidates.empty());
  EXPECT_EQ(candidates_text(model.search), "101 candidates: keep filtering to see them (up to 100 are shown).");
}

// While a search runs, its own report decides between bytes and pairs, and so the highest value:
// 65535 for pairs, even with value_size back at 0. Otherwise 1000 would be refused although the
// search compares pairs.
TEST_F(Cheats, RefineKeepsTheLimitOfTheRunningSearch) {
  CheatsModel model;
  model.value_size = 1;
  model.set_search_report(report(true, {}));
  model.value_size = 0;  // the radio button goes back to bytes
  model.filter_value = "1000";
  const CheatsResult pairs = model.search_request();
  ASSERT_TRUE(pairs.has_value());
  EXPECT_EQ(pairs->refine, (CheatRefine{0, 1000}));

  model.filter_value = "65536";
  EXPECT_EQ(model.search_request().error(), "The value must be a number from 0 to 65535.");

  // An inactive report ends the search, so the limit follows value_size again; at 0 that is 255,
  // and 256 is one too many.
  model.set_search_report(RamSearchReport{});
  model.filter_value = "256";
  EXPECT_EQ(model.search_request().error(), "The value must be a number from 0 to 255.");

  model.filter = 3;  // decreased: the value field is not read
  // The field still holds 256, which was refused a moment ago; this filter goes through
  // regardless, with 0 as its value.
  const CheatsResult decreased = model.search_request();
  ASSERT_TRUE(decreased.has_value());
  EXPECT_EQ(decreased->refine, (CheatRefine{3, 0}));
  EXPECT_FALSE(decreased->cheats);
}

TEST_F(Cheats, AddingNamesTheCheatAndPokesOnlyWriteOnceCheats) {
  CheatsModel model;
  model.set_cheats({Cheat{"Lives", 0x5000, false, 3, cheat_mode_frame, true}}, true);
  model.set_search_report(report(false, {{0x6000, 9}, {0x6001, 4}}));
  model.select_candidate(1);
  EXPECT_EQ(model.selected_candidate, 0x6001u);
  EXPECT_EQ(model.value_text, "4");

  // The name field is empty, so the cheat is named by its place in the list, the second. Adding
  // selects the new cheat and drops the candidate, so a repeated press cannot add it twice.
  const CheatsResult hold = model.add_cheat();
  ASSERT_TRUE(hold.has_value());
  ASSERT_TRUE(hold->cheats);
  EXPECT_EQ(hold->cheats->back(), (Cheat{"Cheat 2", 0x6001, false, 4, cheat_mode_frame, true}));
  EXPECT_TRUE(hold->pokes.empty());
  EXPECT_EQ(model.selected_cheat, 1u);
  EXPECT_FALSE(model.selected_candidate);

  // The candidate has to be chosen again because adding cleared it. The typed name loses its outer
  // blanks, and the write-once mode makes the request carry a poke of #FF, 255, next to the list.
  model.select_candidate(0);
  model.name_text = "  Energy\t";
  model.value_text = "#FF";
  model.mode = cheat_mode_once;
  const CheatsResult once = model.add_cheat();
  ASSERT_TRUE(once.has_value());
  EXPECT_EQ(once->cheats->back(), (Cheat{"Energy", 0x6000, false, 255, cheat_mode_once, true}));
  ASSERT_EQ(once->pokes.size(), 1u);
  EXPECT_EQ(once->pokes[0].address, 0x6000u);
  EXPECT_EQ(once->pokes[0].value, 255u);

  // Without a chosen candidate nothing is added and the window's message clears.
  const CheatsResult nothing = model.add_cheat();
  ASSERT_FALSE(nothing.has_value());
  EXPECT_EQ(nothing.error(), "");
  EXPECT_EQ(model.cheats.size(), 3u);
}

// The size comes from the search report, not from the model's own size choice, which this test
// never sets. The value 300 would not fit in a byte.
TEST_F(Cheats, AddingUsesThePairSizeOfTheSearch) {
  CheatsModel model;
  model.set_cheats({}, false);
  model.set_search_report(report(true, {{0x7000, 300}}));
  model.select_candidate(0);
  const CheatsResult added = model.add_cheat();
  ASSERT_TRUE(added.has_value());
  EXPECT_TRUE(added->cheats->back().wide);
  EXPECT_EQ(added->cheats->back().value, 300u);
}

// The choice is kept by address, not by position: 0x6001 moves from index 1 to index 0 and stays
// chosen. Once the address is missing from a report the choice is dropped, and adding is refused.
TEST_F(Cheats, ReportWithoutTheChosenCandidateClearsIt) {
  CheatsModel model;
  model.set_search_report(report(false, {{0x6000, 9}, {0x6001, 4}}));
  model.select_candidate(1);
  model.set_search_report(report(false, {{0x6001, 3}}));
  EXPECT_EQ(model.selected_candidate, 0x6001u);
  model.set_search_report(report(false, {{0x6000, 8}}));
  EXPECT_FALSE(model.selected_candidate);
  EXPECT_FALSE(model.add_cheat().has_value());
}

TEST_F(Cheats, UpdateKeepsAddressSizeEnabledAndAnEmptyNamesOldName) {
  CheatsModel model;
  model.set_cheats({Cheat{"Lives", 0x5000, true, 3, cheat_mode_frame, false}}, true);
  model.select_cheat(0);
  EXPECT_EQ(model.name_text, "Lives");
  model.name_text = " ";
  // 1000 is accepted because the limit follows the size of the cheat being edited, a pair here; no
  // search is running.
  model.value_text = "1000";
  model.mode = cheat_mode_once;
  const CheatsResult updated = model.update_cheat();
  ASSERT_TRUE(updated.has_value());
  EXPECT_EQ(model.cheats[0], (Cheat{"Lives", 0x5000, true, 1000, cheat_mode_once, false}));
  EXPECT_TRUE(updated->pokes.empty());  // disabled: nothing written

  // A refused value leaves the cheat as it was, so the 1000 from the earlier update remains.
  model.value_text = "70000";
  EXPECT_EQ(model.update_cheat().error(), "The value must be a number from 0 to 65535.");
  EXPECT_EQ(model.cheats[0].value, 1000u);

  model.select_cheat(std::nullopt);
  EXPECT_EQ(model.update_cheat().error(), "");
}

// Enabling a write-once cheat pokes right away, while a cheat held every frame only changes the
// list. Setting the state it already has, or an index past the end, returns no list, so callers
// can tell that nothing changed.
TEST_F(Cheats, EnablingAndRemoving) {
  CheatsModel model;
  model.set_cheats({Cheat{"A", 1, false, 1, cheat_mode_once, false}, Cheat{"B", 2, false, 2, cheat_mode_frame, false}},
                   true);
  const CheatsModelRequests once = model.set_enabled(0, true);
  ASSERT_TRUE(once.cheats);
  EXPECT_EQ(once.pokes.size(), 1u);
  const CheatsModelRequests hold = model.set_enabled(1, true);
  ASSERT_TRUE(hold.cheats);
  EXPECT_TRUE(hold.pokes.empty());
  EXPECT_FALSE(model.set_enabled(1, true).cheats);  // no change
  EXPECT_FALSE(model.set_enabled(5, true).cheats);

  EXPECT_FALSE(model.remove_cheat().cheats);  // nothing chosen
  model.select_cheat(0);
  // Removal also clears the choice and the edit fields; otherwise index 0 would now point at "B"
  // while the fields still described "A".
  const CheatsModelRequests removed = model.remove_cheat();
  ASSERT_TRUE(removed.cheats);
  ASSERT_EQ(removed.cheats->size(), 1u);
  EXPECT_EQ(removed.cheats->front().name, "B");
  EXPECT_FALSE(model.selected_cheat);
  EXPECT_EQ(model.name_text, "");
}

// Pokes accumulate, earlier ones first, because when two write the same address the last one
// decides the value. The cheat list is a complete replacement, so only the newer one counts. A
// new_search absent from the second request leaves the first one's value alone.
TEST(CheatsRequests, MergeKeepsBothPokesInOrderAndTheLaterList) {
  CheatsModelRequests first;
  first.pokes = {{1, 0, 10}};
  first.cheats = std::vector<Cheat>{Cheat{"old"}};
  first.new_search = 0;
  CheatsModelRequests second;
  second.pokes = {{2, 0, 20}, {3, 1, 300}};
  second.cheats = std::vector<Cheat>{Cheat{"new"}};
  second.refine = CheatRefine{4, 0};
  second.closed = true;
  merge_cheats_requests(first, std::move(second));
  ASSERT_EQ(first.pokes.size(), 3u);
  EXPECT_EQ(first.pokes[0].address, 1u);
  EXPECT_EQ(first.pokes[2].address, 3u);
  ASSERT_TRUE(first.cheats);
  EXPECT_EQ(first.cheats->front().name, "new");
  EXPECT_EQ(first.new_search, 0);
  EXPECT_EQ(first.refine, (CheatRefine{4, 0}));
  EXPECT_TRUE(first.closed);
}

// An error replaces the message; a success clears it and merges its requests into the pending
// ones.
TEST_F(Cheats, ApplyingAnOutcomeSetsOrClearsTheMessage) {
  CheatsModel model;
  CheatsModelRequests pending;
  model.apply_requests(std::unexpected(std::string("bad")), pending);
  EXPECT_EQ(model.message, "bad");
  CheatsModelRequests ok;
  ok.new_search = 1;
  model.apply_requests(std::move(ok), pending);
  EXPECT_EQ(model.message, "");
  EXPECT_EQ(pending.new_search, 1);

  model.message = "old";
  // Loading a profile's cheats also opens the window, asks for focus and removes the message left
  // from before.
  model.load_profile_cheats({Cheat{"A"}}, true);
  EXPECT_TRUE(model.window_open);
  EXPECT_TRUE(model.focus_request);
  EXPECT_EQ(model.message, "");
  EXPECT_EQ(model.cheats.size(), 1u);
}

}  // namespace
}  // namespace plena::frontend
