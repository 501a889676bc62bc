// The CP/M instruction exercisers: every group's CRC must match the real chip's.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "cpu/cpm_harness.hpp"
#include "support/testdata.hpp"

#ifndef PLENA_ZEX_PARTS
#error "PLENA_ZEX_PARTS says in how many parts the exerciser's groups run"
#endif

namespace plena::test {
namespace {

// Where the program's list of groups starts: the address its main loop loads into HL
// before reading the list (LD HL,nn; LD A,(HL); INC HL; OR (HL)), as an offset into the
// program, which CP/M loads at 0x0100.
std::optional<std::size_t> group_list(const std::vector<std::uint8_t>& program) {
  const std::uint8_t loop[] = {0x7E, 0x23, 0xB6};
  for (std::size_t at = 0; at + 6 <= program.size(); ++at) {
    if (program[at] != 0x21 || !std::equal(std::begin(loop), std::end(loop), program.begin() + at + 3)) continue;
    const std::size_t address = program[at + 1] | program[at + 2] << 8;
    if (address >= 0x100 && address - 0x100 < program.size()) return address - 0x100;
  }
  return std::nullopt;
}

// Keeps the groups of the list whose place in it leaves `part` over when divided by the
// number of parts, in their order, and ends the list after them; how many groups it kept
// and how many the whole list has. Every group sets up its own machine state and checks its
// own CRC, so any choice of them runs as in the whole list.
std::pair<int, int> keep_part(std::vector<std::uint8_t>& program, std::size_t list, int part, int parts) {
  std::vector<std::uint8_t> kept;
  int total = 0;
  for (std::size_t at = list; at + 1 < program.size() && (program[at] | program[at + 1]) != 0; at += 2, ++total) {
    if (total % parts != part) continue;
    kept.push_back(program[at]);
    kept.push_back(program[at + 1]);
  }
  kept.push_back(0);
  kept.push_back(0);
  std::copy(kept.begin(), kept.end(), program.begin() + static_cast<std::ptrdiff_t>(list));
  return {static_cast<int>(kept.size() / 2 - 1), total};
}

// The groups run in parts, each a test of its own that a parallel run takes beside the
// others: together they run the whole list once. Both programs are in one executable, built
// once.
class Z80Exerciser : public testing::TestWithParam<std::tuple<const char*, int>> {};

TEST_P(Z80Exerciser, ReportsNoErrors) {
  const auto [name, part] = GetParam();
  PLENA_REQUIRE_TESTDATA(path, std::string("z80/") + name + ".com");
  auto program = read_program(path);
  ASSERT_GT(program.size(), 256u);
  const auto list = group_list(program);
  ASSERT_TRUE(list.has_value()) << "no list of groups in the program";
  const auto [kept, total] = keep_part(program, *list, part, PLENA_ZEX_PARTS);
  ASSERT_GE(total, PLENA_ZEX_PARTS);
  const CpmRun run = run_cpm(program, 100'000'000'000ULL, [](const std::string& text) {
    std::fputs(text.c_str(), stdout);
    std::fflush(stdout);
  });
  EXPECT_TRUE(run.finished);
  EXPECT_EQ(run.output.find("ERROR"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("Tests complete"), std::string::npos) << run.output;
  std::ptrdiff_t passed = 0;
  for (std::size_t at = run.output.find("  OK"); at != std::string::npos; at = run.output.find("  OK", at + 1))
    ++passed;
  EXPECT_EQ(passed, kept) << run.output;
}

INSTANTIATE_TEST_SUITE_P(Part, Z80Exerciser,
                         testing::Combine(testing::Values("zexdoc", "zexall"), testing::Range(0, PLENA_ZEX_PARTS)),
                         [](const testing::TestParamInfo<Z80Exerciser::ParamType>& info) {
                           return std::string(std::get<0>(info.param)) + "_" + std::to_string(std::get<1>(info.param));
                         });

}  // namespace
}  // namespace plena::test
