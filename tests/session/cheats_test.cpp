/*
 * Checks the JSON form of cheat lists and the filter that keeps pokes inside RAM. Reading drops a
 * bad entry and counts it in the caller's variable while the good ones go on; the filter drops bad
 * pokes and reports them in one message.
 */
#include "session/cheats.hpp"

#include <gtest/gtest.h>

namespace plena {
namespace {

using nlohmann::json;

TEST(Cheats, WriteAndReadGiveTheSameList) {
  const std::vector<Cheat> cheats{{"Vidas", 0x5C00, false, 9, cheat_mode_frame, true},
                                  {"Energía", 0xFFFF, true, 0xFFFF, cheat_mode_once, false}};
  const json written = write_cheats(cheats);
  EXPECT_EQ(written.dump(),
            R"([{"address":23552,"enabled":true,"mode":"frame","name":"Vidas","size":1,"value":9},)"
            R"({"address":65535,"enabled":false,"mode":"once","name":"Energía","size":2,"value":65535}])");
  // Starts at 7 to show that reading sets the count afresh and does not add to it.
  uint64_t invalid = 7;
  EXPECT_EQ(read_cheats(json::parse(written.dump()), invalid), cheats);
  EXPECT_EQ(invalid, 0u);
}

TEST(Cheats, AnEmptyListIsAnEmptyArray) { EXPECT_EQ(write_cheats({}).dump(), "[]"); }

TEST(Cheats, MixedArrayKeepsTheValidEntries) {
  const json good = {{"address", 100}, {"enabled", true}, {"mode", "frame"},
                     {"name", "a"},    {"size", 2},       {"value", 300}};
  // 300 needs two bytes, so the same entry with size 1 is invalid; the bare 7 is the second one
  // counted.
  json narrow = good;
  narrow["size"] = 1;
  uint64_t invalid = 0;
  const auto cheats = read_cheats(json::array({good, narrow, 7}), invalid);
  ASSERT_EQ(cheats.size(), 1u);
  EXPECT_EQ(cheats[0].value, 300u);
  EXPECT_TRUE(cheats[0].wide);
  EXPECT_EQ(invalid, 2u);
}

TEST(Cheats, EntriesWithABadFieldAreCounted) {
  const json good = {{"address", 100}, {"enabled", true}, {"mode", "once"}, {"name", "a"}, {"size", 1}, {"value", 255}};
  // One field is spoiled at a time: 256 is one above what size 1 holds, and 0x100000000 is one
  // above what 32 bits hold.
  const std::vector<std::pair<const char*, json>> changes{
      {"size", 3},       {"mode", "siempre"},         {"address", -1}, {"value", 256}, {"address", 1.5}, {"name", 5},
      {"enabled", "si"}, {"address", 0x100000000ull}, {"value", -3}};
  for (const auto& [key, bad] : changes) {
    json entry = good;
    entry[key] = bad;
    uint64_t invalid = 0;
    EXPECT_TRUE(read_cheats(json::array({entry}), invalid).empty()) << key << " " << bad;
    EXPECT_EQ(invalid, 1u) << key;
  }
  json missing = good;
  missing.erase("enabled");
  uint64_t invalid = 0;
  EXPECT_TRUE(read_cheats(json::array({missing}), invalid).empty());
  EXPECT_EQ(invalid, 1u);
}

TEST(Cheats, ANonArrayGivesNothingAndNoCount) {
  uint64_t invalid = 5;
  EXPECT_TRUE(read_cheats(json::object(), invalid).empty());
  EXPECT_EQ(invalid, 0u);
}

TEST(Cheats, PokesOutsideTheRamAreDroppedWithOneMessage) {
  // 49152 is 0xC000, so BFFF is the last byte. Offset 1 from BFFF falls outside and so does C000
  // itself; the message names only the first, while BFFE with offset 1 still fits.
  const PokeCheck check = check_pokes({{0xBFFF, 0, 1}, {0xBFFF, 1, 2}, {0x1000, 0, 3}, {0xC000, 0, 4}}, 49152);
  ASSERT_EQ(check.kept.size(), 2u);
  EXPECT_EQ(check.kept[0].value, 1u);
  EXPECT_EQ(check.kept[1].value, 3u);
  EXPECT_EQ(check.message, "truco fuera de la memoria: direccion BFFF, la RAM tiene 49152 bytes (se ignora)");
  EXPECT_FALSE(check_pokes({{0xBFFE, 1, 1}}, 49152).message);
}

}  // namespace
}  // namespace plena
