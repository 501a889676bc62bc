// The TZX reader and writers against tzxlist and tapeconv (fuse-emulator-utils).
#include <gtest/gtest.h>

#include <regex>

#include "media/peer_tools.hpp"
#include "media/tap_file.hpp"
#include "media/tzx_builder.hpp"
#include "media/tzx_file.hpp"
#include "support/temp_dir.hpp"

namespace plena::media {
namespace {

using Lines = std::vector<std::string>;

// The label goes into the pattern unescaped, so it must hold no regex metacharacters. Returns the
// digits after the label and optional whitespace, or "?" when there are none, which then shows up
// in the compared line.
std::string number_after(const std::string& text, const std::string& label) {
  std::smatch m;
  return std::regex_search(text, m, std::regex(label + "\\s*(\\d+)")) ? m[1].str() : "?";
}

std::string number_before(const std::string& text, const std::string& label) {
  std::smatch m;
  return std::regex_search(text, m, std::regex("(\\d+)" + label)) ? m[1].str() : "?";
}

// The search restarts one character after each match, so overlapping matches count too: "aa" is
// found twice in "aaa".
std::size_t count_of(const std::string& text, const std::string& word) {
  std::size_t n = 0;
  for (std::size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) ++n;
  return n;
}

// tzxlist's listing as one line per signal block, loops expanded.
Lines tool_listing(const std::string& tzxlist, const std::filesystem::path& path) {
  const auto listed = test::run_executable(tzxlist, {path.string()});
  EXPECT_EQ(listed.code, 0);
  Lines out, loop;
  // A count of -1 means outside a loop. Any other value, 0 included, sends lines to the loop
  // buffer until the loop's end block.
  int loop_count = -1;
  const std::regex header("Block type 0x([0-9a-fA-F]{2})");
  const std::string& text = listed.out;
  std::size_t at = text.find("--= Block #");
  while (at != std::string::npos) {
    const std::size_t next = text.find("--= Block #", at + 1);
    const std::string block = text.substr(at, next == std::string::npos ? std::string::npos : next - at);
    // Advancing here, before any continue below, keeps the scan moving past blocks that produce no
    // line.
    at = next;
    std::smatch m;
    if (!std::regex_search(block, m, header)) continue;
    const int id = std::stoi(m[1].str(), nullptr, 16);
    std::string line;
    switch (id) {
      case 0x10:
        line = "data " + number_after(block, "Block length:") + " pause " + number_after(block, "Pause length:");
        break;
      case 0x11:
      case 0x14:
        line = "data " + number_after(block, "Data length:") + " pause " + number_after(block, "Pause length:");
        break;
      case 0x12: line = "tone " + number_before(block, " pulses of") + " x " + number_after(block, "pulses of"); break;
      case 0x13: line = "pulses " + std::to_string(count_of(block, "Pulse ")); break;
      case 0x15:
        line = "direct " + number_after(block, "Length:") + " pause " + number_after(block, "Pause length:");
        break;
      case 0x20: line = "pause " + number_after(block, "Length:"); break;
      // stoi throws on the "?" of a failed match, so a listing without a count stops the test
      // instead of being compared.
      case 0x24: loop_count = std::stoi(number_after(block, "Count:")); continue;
      case 0x25:
        // A count of 0 still gives one copy, matching how read_tzx expands loops.
        for (int i = 0; i < std::max(loop_count, 1); ++i) out.insert(out.end(), loop.begin(), loop.end());
        loop.clear();
        loop_count = -1;
        continue;
      // This text never equals the "other" that Listing gives, so an ID without its own line here
      // makes the comparison fail.
      default: line = "block " + m[1].str();
    }
    (loop_count >= 0 ? loop : out).push_back(line);
  }
  return out;
}

// Visitor producing the same wording as tool_listing, so the two lists compare as plain strings.
// Sizes, counts and pauses are covered; pulse lengths appear only for tones. The template is
// chosen just for block types without an exact overload.
struct Listing {
  std::string operator()(const DataBlock& b) const {
    return "data " + std::to_string(b.data.size()) + " pause " + std::to_string(b.pause_ms);
  }
  std::string operator()(const ToneBlock& b) const {
    return "tone " + std::to_string(b.count) + " x " + std::to_string(b.pulse);
  }
  std::string operator()(const PulsesBlock& b) const { return "pulses " + std::to_string(b.pulses.size()); }
  std::string operator()(const DirectBlock& b) const {
    return "direct " + std::to_string(b.samples.size()) + " pause " + std::to_string(b.pause_ms);
  }
  std::string operator()(const PauseBlock& b) const { return "pause " + std::to_string(b.ms); }
  template <class Other>
  std::string operator()(const Other&) const {
    return "other";
  }
};

Lines our_listing(const Tape& tape) {
  Lines out;
  for (const TapeBlock& block : tape) out.push_back(std::visit(Listing{}, block));
  return out;
}

// Gives 13 lines once expanded: five shared signal blocks, three passes over a tone and a pulse
// block, a pause and a direct recording.
test::Tzx signal_fixture() {
  test::Tzx t = test::tzx_signal_blocks();
  t.raw({0x24}).u16(3).tone(1, 2).raw({0x13, 1}).u16(9).raw({0x25});
  t.raw({0x20}).u16(0);
  t.raw({0x15}).u16(79).u16(3).raw({4}).u24(1).raw({0xC0});
  return t;
}

TEST(TzxPeers, TzxlistListsTheSameBlocks) {
  PLENA_REQUIRE_TOOL(tzxlist, "tzxlist");
  test::TempDir dir;
  const DataBlock rom[] = {spectrum_rom_block({0x00, 1, 2}, 1000), spectrum_rom_block({0xFF, 3}, 0)};
  // A block with non-ROM timing goes only into the CPC file, since write_tzx refuses it.
  DataBlock turbo = rom[1];
  turbo.rom_timing = false;
  turbo.pilot_count = 50;
  turbo.used_bits = 6;
  turbo.pause_ms = 7;
  const DataBlock cpc[] = {turbo, rom[0]};
  const std::pair<const char*, std::vector<std::uint8_t>> files[] = {
      {"senal.tzx", signal_fixture().bytes},
      {"rom.tzx", *write_tzx({}, rom)},
      {"cpc.cdt", *write_cpc_tzx({}, cpc)},
      {"appended.tzx", *write_tzx(signal_fixture().bytes, rom)},
  };
  for (const auto& [name, bytes] : files) {
    const auto path = dir / name;
    // The tool reads the file from disk while read_tzx gets the same bytes from memory.
    test::write_bytes(path, bytes);
    const auto tape = read_tzx(bytes, name);
    ASSERT_TRUE(tape) << name;
    EXPECT_EQ(our_listing(*tape), tool_listing(tzxlist, path)) << name;
  }
}

// The same BASIC program is read twice, as the TAP from zmakebas and as the TZX that tapeconv
// makes from it. Whole tapes are compared, so blocks from the two formats must be equal in data
// and in their other fields.
TEST(TzxPeers, TapeconvTzxReadsAsTheTap) {
  PLENA_REQUIRE_TOOL(zmakebas, "zmakebas");
  PLENA_REQUIRE_TOOL(tapeconv, "tapeconv");
  test::TempDir dir;
  const auto tap = test::zmakebas_tape(zmakebas, dir);
  const auto tzx = dir / "prueba.tzx";
  // An empty path stops the test before tapeconv is run on it.
  ASSERT_FALSE(tap.empty());
  ASSERT_EQ(test::run_executable(tapeconv, {tap.string(), tzx.string()}).code, 0);
  const auto from_tap = read_tap(test::read_bytes(tap), "");
  const auto from_tzx = read_tzx(test::read_bytes(tzx), "");
  ASSERT_TRUE(from_tap);
  ASSERT_TRUE(from_tzx);
  EXPECT_EQ(*from_tzx, *from_tap);
}

}  // namespace
}  // namespace plena::media
