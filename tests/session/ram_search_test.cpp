/*
 * Checks the search that narrows RAM addresses down to the ones holding a wanted value. start
 * makes every address a candidate, each refine keeps those that satisfy a mode against the given
 * RAM, and report gives the count and, for short lists, the addresses with their values. Relative
 * modes compare with the RAM of the previous step, so the order of calls matters, and the RAM must
 * keep the same size throughout.
 */
#include "session/ram_search.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace plena {
namespace {

TEST(RamSearch, StartCountsEveryAddressThatHoldsAWholeValue) {
  const std::vector<uint8_t> ram(49152, 0);
  RamSearch narrow;
  narrow.start(ram, false, false);
  EXPECT_EQ(narrow.report(ram).count, 49152u);
  RamSearch wide;
  // A wide value takes two bytes, so the last of the 49152 addresses has no second byte and 49151
  // remain.
  wide.start(ram, true, false);
  const RamSearchReport report = wide.report(ram);
  EXPECT_TRUE(report.active);
  EXPECT_TRUE(report.wide);
  EXPECT_EQ(report.count, 49151u);
  // The list stays empty because there are far more candidates than a report lists; count still
  // gives the full number.
  EXPECT_TRUE(report.entries.empty());
}

// One byte cannot hold a two-byte value, so the search never becomes active, which differs from an
// active search with no candidates left.
TEST(RamSearch, RamTooSmallLeavesTheSearchInactive) {
  const std::vector<uint8_t> one{7};
  RamSearch search;
  search.start(one, true, false);
  const RamSearchReport report = search.report(one);
  EXPECT_FALSE(report.active);
  EXPECT_EQ(report.count, 0u);
}

// One refine step: the search starts on before, is refined with after, and must keep exactly the
// addresses in kept, in ascending order.
struct RefineCase {
  // Becomes part of the test name, so it must be unique and hold just letters, digits and
  // underscores.
  const char* what;
  std::vector<uint8_t> before;
  std::vector<uint8_t> after;
  RamSearchMode mode;
  // Wider than a byte and signed, so that a case can ask for values no byte can hold. The modes
  // that compare with the previous RAM are given 0 here.
  int32_t value;
  std::vector<uint32_t> kept;
};

class RamSearchRefine : public ::testing::TestWithParam<RefineCase> {};

TEST_P(RamSearchRefine, KeepsTheAddressesTheModeSelects) {
  const RefineCase& c = GetParam();
  RamSearch search;
  search.start(c.before, false, false);
  search.refine(c.after, c.mode, c.value);
  const RamSearchReport report = search.report(c.after);
  std::vector<uint32_t> addresses;
  for (const auto& entry : report.entries) {
    addresses.push_back(entry.address);
    // The report shows the value from the RAM passed to it, not the one from the start of the
    // search.
    EXPECT_EQ(entry.value, c.after[entry.address]);
  }
  EXPECT_EQ(addresses, c.kept);
  EXPECT_EQ(report.count, c.kept.size());
}

// Shared starting RAM. Going to {4, 5, 2, 9, 1}, addresses 0 and 4 rise, 2 falls, and 1 and 3
// stay.
const std::vector<uint8_t> before{3, 5, 3, 9, 0};
// The value is compared whole, not cut to a byte: 0x103 would become 3 and wrongly match addresses
// 0 and 2. For the same reason -1 equals nothing and differs from every byte. A mode outside the
// enum keeps no address.
INSTANTIATE_TEST_SUITE_P(
    Modes, RamSearchRefine,
    ::testing::Values(RefineCase{"equal", before, {3, 3, 4, 3, 0}, RamSearchMode::equal, 3, {0, 1, 3}},
                      RefineCase{"not_equal", before, {3, 3, 4, 3, 0}, RamSearchMode::not_equal, 3, {2, 4}},
                      RefineCase{"increased", before, {4, 5, 2, 9, 1}, RamSearchMode::increased, 0, {0, 4}},
                      RefineCase{"decreased", before, {4, 5, 2, 9, 1}, RamSearchMode::decreased, 0, {2}},
                      RefineCase{"changed", before, {4, 5, 2, 9, 1}, RamSearchMode::changed, 0, {0, 2, 4}},
                      RefineCase{"unchanged", before, {4, 5, 2, 9, 1}, RamSearchMode::unchanged, 0, {1, 3}},
                      RefineCase{"negative_equal", before, before, RamSearchMode::equal, -1, {}},
                      RefineCase{"too_big_equal", before, before, RamSearchMode::equal, 0x103, {}},
                      RefineCase{"negative_not_equal", before, before, RamSearchMode::not_equal, -1, {0, 1, 2, 3, 4}},
                      RefineCase{"unknown_mode", before, before, static_cast<RamSearchMode>(9), 0, {}}),
    [](const auto& info) { return std::string(info.param.what); });

TEST(RamSearch, EachRefineComparesWithThePreviousStep) {
  std::vector<uint8_t> ram{3, 3, 1, 3};
  RamSearch search;
  search.start(ram, false, false);
  search.refine(ram, RamSearchMode::equal, 3);
  // Addresses 0, 1 and 3 survived the search for 3. Now 0 falls to 2 and 3 falls to 1, while 1
  // stays at 3. Address 2 falls as well, but it was already out and must not return.
  ram = {2, 3, 0, 1};
  search.refine(ram, RamSearchMode::decreased, 0);
  const RamSearchReport report = search.report(ram);
  ASSERT_EQ(report.entries.size(), 2u);
  EXPECT_EQ(report.entries[0].address, 0u);
  EXPECT_EQ(report.entries[1].address, 3u);
  EXPECT_TRUE(report.active);
}

// The third argument of start selects high byte first: 0x12, 0x34 reads as 0x1234 with it and as
// 0x3412 without it.
TEST(RamSearch, WideValuesFollowTheByteOrder) {
  const std::vector<uint8_t> ram{0x12, 0x34};
  RamSearch big;
  big.start(ram, true, true);
  big.refine(ram, RamSearchMode::equal, 0x1234);
  EXPECT_EQ(big.report(ram).count, 1u);
  RamSearch little;
  little.start(ram, true, false);
  const RamSearchReport report = little.report(ram);
  ASSERT_EQ(report.entries.size(), 1u);
  EXPECT_EQ(report.entries[0].value, 0x3412u);
}

TEST(RamSearch, ARamOfAnotherSizeEndsTheSearch) {
  RamSearch search;
  search.start(std::vector<uint8_t>(16, 0), false, false);
  const std::vector<uint8_t> other(32, 0);
  // With 32 bytes instead of 16 the old candidates no longer describe this RAM, so even a mode
  // that would keep everything ends the search.
  search.refine(other, RamSearchMode::unchanged, 0);
  EXPECT_FALSE(search.report(other).active);
}

TEST(RamSearch, ResetLeavesAnInactiveNarrowSearch) {
  const std::vector<uint8_t> ram(8, 1);
  RamSearch search;
  search.start(ram, true, true);
  search.reset();
  const RamSearchReport report = search.report(ram);
  EXPECT_FALSE(report.active);
  // reset clears the width too, although the search was started wide.
  EXPECT_FALSE(report.wide);
  EXPECT_EQ(report.count, 0u);
}

TEST(RamSearch, DroppingEveryCandidateKeepsTheSearchActive) {
  const std::vector<uint8_t> ram(8, 1);
  RamSearch search;
  search.start(ram, false, false);
  // The unknown mode drops all eight candidates at once. The search stays active with a count of
  // 0, so a user can tell an exhausted search from one never started.
  search.refine(ram, static_cast<RamSearchMode>(9), 0);
  const RamSearchReport report = search.report(ram);
  EXPECT_TRUE(report.active);
  EXPECT_EQ(report.count, 0u);
  EXPECT_TRUE(report.entries.empty());
}

TEST(RamSearch, ReportListsAtMostAHundredCandidates) {
  // At 100 candidates all are listed; at 101 the list is empty rather than cut to the first
  // hundred.
  for (const auto& [size, listed] : {std::pair<size_t, size_t>{100, 100}, {101, 0}}) {
    const std::vector<uint8_t> ram(size, 0);
    RamSearch search;
    search.start(ram, false, false);
    EXPECT_EQ(search.report(ram).entries.size(), listed) << size;
  }
}

}  // namespace
}  // namespace plena
