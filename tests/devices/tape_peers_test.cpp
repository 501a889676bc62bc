// The deck's edges against tape2pulses, and the TZX reader and writers against tzxlist and
// tapeconv (fuse-emulator-utils).
#include <gtest/gtest.h>

#include <sstream>

#include "devices/tape_player.hpp"
#include "media/peer_tools.hpp"
#include "media/tap_file.hpp"
#include "media/tzx_builder.hpp"
#include "media/tzx_file.hpp"
#include "support/temp_dir.hpp"

namespace plena {
namespace {

using namespace media;
using Edges = std::vector<std::pair<std::uint64_t, int>>;

// "T-states since the previous edge : level", one line per edge.
Edges tool_edges(const std::string& tool, const std::filesystem::path& tape, const test::TempDir& dir) {
  const auto out = dir / "pulses.txt";
  EXPECT_EQ(test::run_executable(tool, {tape.string(), out.string()}).code, 0);
  Edges edges;
  std::istringstream lines(test::read_text(out));
  std::uint64_t length = 0;
  char colon = 0;
  int level = 0;
  while (lines >> length >> colon >> level) edges.emplace_back(length, level);
  return edges;
}

// The deck at 3.5 MHz: every applied event that changes the level or ends a pause.
Edges player_edges(Tape tape) {
  TapePlayer player;
  player.set_blocks(std::move(tape));
  player.play(0);
  Edges edges;
  std::uint64_t last = 0;
  while (player.playing) {
    const std::uint64_t at = player.next_edge;
    const PulseCode code = player.pending;
    player.catch_up(at);
    if (code == PulseCode::keep || code == PulseCode::stop) continue;
    edges.emplace_back(at - last, player.level ? 1 : 0);
    last = at;
  }
  return edges;
}

// Where two edge lists part, with a few edges either side, for a readable failure.
std::string first_difference(const Edges& ours, const Edges& theirs) {
  std::size_t i = 0;
  while (i < ours.size() && i < theirs.size() && ours[i] == theirs[i]) ++i;
  if (i == ours.size() && i == theirs.size()) return {};
  std::string text =
      "edge " + std::to_string(i) + " of " + std::to_string(ours.size()) + "/" + std::to_string(theirs.size()) + ":";
  const auto show = [&](const Edges& e) {
    text += "\n ";
    for (std::size_t k = i < 3 ? 0 : i - 3; k < std::min(e.size(), i + 4); ++k)
      text += " " + std::to_string(e[k].first) + ":" + std::to_string(e[k].second);
  };
  show(ours);
  show(theirs);
  return text;
}

TEST(TapePeers, ZmakebasTapePlaysTheEdgesOfTape2pulses) {
  PLENA_REQUIRE_TOOL(zmakebas, "zmakebas");
  PLENA_REQUIRE_TOOL(tape2pulses, "tape2pulses");
  test::TempDir dir;
  const auto tap = test::zmakebas_tape(zmakebas, dir);
  ASSERT_FALSE(tap.empty());
  auto tape = read_tap(test::read_bytes(tap), "prueba.tap");
  ASSERT_TRUE(tape);
  EXPECT_EQ(first_difference(player_edges(*tape), tool_edges(tape2pulses, tap, dir)), "");
}

TEST(TapePeers, TzxSignalBlocksPlayTheEdgesOfTape2pulses) {
  PLENA_REQUIRE_TOOL(tape2pulses, "tape2pulses");
  test::TempDir dir;
  const auto path = dir / "senal.tzx";
  test::write_bytes(path, test::tzx_signal_blocks().bytes);
  auto tape = read_tzx(test::read_bytes(path), "senal.tzx");
  ASSERT_TRUE(tape);
  Edges theirs = tool_edges(tape2pulses, path, dir);
  // Where the tool and the deck differ by design: the deck ends every pause low, while
  // tape2pulses flips the level there. The last block's data ends low, so its 10 ms pause
  // ends high in the tool's list.
  ASSERT_FALSE(theirs.empty());
  EXPECT_EQ(theirs.back(), std::make_pair(std::uint64_t{35000}, 1));
  theirs.back().second = 0;
  EXPECT_EQ(first_difference(player_edges(*tape), theirs), "");
}

}  // namespace
}  // namespace plena
