/*
 * Checks the helpers that the machine listings share: column padding, the choice of machines by
 * pattern, the line printed when nothing matches, and the exit code after writing. filter_machines
 * hands back pointers into the catalogue it was given, so the tests compare ids or addresses, and
 * the catalogue has to outlive the result.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "tools/catalogue_fixture.hpp"
#include "tools/listing_frame.hpp"

namespace plena::cli {
namespace {

std::vector<std::string> ids(const std::vector<const MachineDefinition*>& machines) {
  std::vector<std::string> out;
  for (const MachineDefinition* machine : machines) out.push_back(machine->id);
  return out;
}

// The width is a minimum: 18 characters in a column of 20 get two spaces, while 20 or 21
// characters still get one, so that the next column stays apart.
TEST(PadColumn, PadsShortTextsAndKeepsOneSpaceAfterLongOnes) {
  const struct {
    std::string text;
    std::size_t width;
    std::string expected;
  } cases[] = {
      {"", 12, std::string(12, ' ')},
      {"zx-spectrum-plus2a", 20, "zx-spectrum-plus2a  "},
      {"abcdefghijklmnopqrst", 20, "abcdefghijklmnopqrst "},
      {"abcdefghijklmnopqrstu", 20, "abcdefghijklmnopqrstu "},
  };
  for (const auto& c : cases) EXPECT_EQ(pad_column(c.text, c.width), c.expected) << c.text;
}

TEST(FilterMachines, MatchesIdOrMameNameAndSkipsHiddenMachines) {
  const auto& catalogue = test::compiled_catalogue().definitions;
  EXPECT_EQ(filter_machines(catalogue, std::nullopt).size(), 19u);
  // No visible id starts with these letters. The machines come in through MAME names such as
  // spec128 and specpl2a, with case ignored, and keep the catalogue's order.
  EXPECT_EQ(ids(filter_machines(catalogue, "SPEC*")),
            (std::vector<std::string>{"zx-spectrum-128k", "zx-spectrum-48k", "zx-spectrum-plus2", "zx-spectrum-plus2a",
                                      "zx-spectrum-plus3"}));
  EXPECT_EQ(ids(filter_machines(catalogue, "zx8?")), std::vector<std::string>{"zx81"});
  EXPECT_TRUE(filter_machines(catalogue, "zx-spectrum-16k").empty());
  EXPECT_TRUE(filter_machines(catalogue, "test-pattern").empty());
}

TEST(FilterMachines, EmptyMameNameNeverMatches) {
  std::vector<MachineDefinition> catalogue(2);
  catalogue[0].id = "alpha";
  catalogue[1].id = "";
  catalogue[1].mame = "";
  // Only the machine whose id is itself empty matches the empty pattern.
  EXPECT_EQ(filter_machines(catalogue, "").size(), 1u);
  EXPECT_EQ(filter_machines(catalogue, "").front(), &catalogue[1]);
  // With both ids filled and both MAME names empty, the empty pattern finds neither machine.
  catalogue[1].id = "beta";
  EXPECT_TRUE(filter_machines(catalogue, "").empty());
}

TEST(PrintNoMatch, NamesThePatternOrNothing) {
  std::ostringstream with, without;
  print_no_match("zz*", with);
  print_no_match(std::nullopt, without);
  EXPECT_EQ(with.str(), "No hay maquinas que coincidan con 'zz*'.\n");
  EXPECT_EQ(without.str(), "No hay maquinas que coincidan con ''.\n");
}

// Takes every byte into its buffer and fails only when flushed, as a full disk
// behind a buffered standard output does.
struct FailsAtFlush : std::streambuf {
  // The three characters written below fit here; a write past 64 would fail at once through the
  // default overflow, before the flush under test.
  char buffer[64];
  FailsAtFlush() { setp(buffer, buffer + sizeof buffer); }
  int sync() override { return -1; }
};

TEST(OutputResult, AFailedFlushCountsAsFailedOutput) {
  FailsAtFlush buffer;
  std::ostream out(&buffer);
  out << "abc";
  // Shows that the write itself succeeded, so the 7 below comes from the flush.
  ASSERT_TRUE(out.good());
  EXPECT_EQ(output_result(out), 7);

  std::ostringstream fine;
  fine << "abc";
  // When the output went well, the caller's own code is passed through.
  EXPECT_EQ(output_result(fine, 5), 5);
}

}  // namespace
}  // namespace plena::cli
