/*
 * Checks the recent-files list and the game profile, from the functions that build values in
 * memory to what ends up on disk. The saving tests use a FileConfigStore under a temporary
 * directory and a logger that collects its messages in a vector, so both the stored layer and the
 * warnings can be compared. Write failures are forced with a file size limit held in an inner
 * block.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "config/file_config_store.hpp"
#include "config/game_profile.hpp"
#include "config/recent_list.hpp"
#include "support/capture_logger.hpp"
#include "support/temp_dir.hpp"

namespace plena::config {
namespace {

using nlohmann::json;
using test::read_text;
using test::TempDir;

TEST(RecentList, NewestFirstWithoutRepeatsAndAtMostEight) {
  RecentList list;
  // Nine paths go in, one more than the list holds, so "a", the oldest, drops off the end.
  for (const char* path : {"a", "b", "c", "d", "e", "f", "g", "h", "i"}) list = merge_recent(std::move(list), path);
  EXPECT_EQ(list, (RecentList{"i", "h", "g", "f", "e", "d", "c", "b"}));
  // "b" is in last place here: it moves to the front, and the other seven keep their order.
  list = merge_recent(std::move(list), "b");
  EXPECT_EQ(list, (RecentList{"b", "i", "h", "g", "f", "e", "d", "c"}));
  list = merge_recent(std::move(list), "b");
  EXPECT_EQ(list.size(), 8u);
  // Paths are compared with their letter case, so "B" is a new entry and "b" only moves down one
  // place.
  list = merge_recent(std::move(list), "B");
  EXPECT_EQ(list[0], "B");
  EXPECT_EQ(list[1], "b");
}

TEST(RecentList, TheOpenedFileIsSavedAbsoluteIntoTheGlobalLayer) {
  TempDir root;
  std::vector<std::string> log;
  FileConfigStore store(root / "config", test::capture_logger(log));
  RecentList list{"viejo.tap"};
  save_recent_files(store, list, root / "juego.tap", test::capture_logger(log));
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0], (root / "juego.tap").string());
  EXPECT_EQ(store.load({ConfigScope::global, {}, std::nullopt}).recent, list);
  EXPECT_TRUE(log.empty());

  // The list in memory moves on even when the file cannot be written.
  {
    test::FileSizeLimit full(8);
    save_recent_files(store, list, root / "otro.tap", test::capture_logger(log));
  }
  EXPECT_EQ(list[0], (root / "otro.tap").string());
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0], "aviso: no se pudo guardar la lista de recientes: no se pudo escribir: " +
                        (root / "config/global.json").string() + ": el archivo pasa del limite de tamano del sistema");
}

TEST(GameProfile, ProfileObjectsPerScope) {
  const OptionValues two{{"fast_load", true}, {"issue", "2"}};
  struct Case {
    ConfigScope scope;
    bool with_machine;
    OptionValues options;
    const char* name;
    json expected;
  };
  // In these cases the game layer names its machine even with the flag false, the system layer
  // leaves it out even with the flag true, and the global layer follows the flag.
  const Case cases[] = {
      {ConfigScope::game, false, {}, "", {{"machine", "zx81"}}},
      {ConfigScope::game, false, two, "Juego", {{"machine", "zx81"}, {"name", "Juego"}, {"options", two}}},
      {ConfigScope::system, true, {}, "Juego", json::object()},
      {ConfigScope::global, false, {}, "", json::object()},
      {ConfigScope::global, true, two, "", {{"machine", "zx81"}, {"options", two}}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(make_profile_json(c.scope, "zx81", c.with_machine, c.options, c.name), c.expected) << c.expected;
  }
}

TEST(GameProfile, SavingKeepsTheOtherMembersOfTheGameLayer) {
  TempDir root;
  std::vector<std::string> log;
  FileConfigStore store(root / "config", test::capture_logger(log));
  // The file name is the game key in eight lower-case hex digits: 0xABCD gives 0000abcd.
  root.write(
      "config/games/0000abcd.json",
      R"({"schema_version":1,"machine":"zx81","name":"Viejo","cheats":[{"name":"vidas"}],"input":{"swap_ports":true}})");
  save_game_profile(store, 0xABCDu, "Nuevo", "zx-spectrum-48k", test::capture_logger(log));
  const auto layer = store.load({ConfigScope::game, {}, 0xABCDu});
  EXPECT_EQ(layer.machine, "zx-spectrum-48k");
  EXPECT_EQ(layer.name, "Nuevo");
  EXPECT_EQ(layer.cheats, json::parse(R"([{"name":"vidas"}])"));
  EXPECT_EQ(layer.input, (json{{"swap_ports", true}}));

  // Without a key there is no game file to write, and the call must return without a warning.
  save_game_profile(store, std::nullopt, "Nada", "zx81", test::capture_logger(log));
  EXPECT_TRUE(log.empty());

  {
    // Eight bytes are too few for the profile, so the write fails while this object lives.
    test::FileSizeLimit full(8);
    save_game_profile(store, 2u, "", "zx81", test::capture_logger(log));
  }
  const auto file = (root / "config/games/00000002.json").string();
  EXPECT_EQ(log, (std::vector<std::string>{"aviso: no se pudo guardar el perfil del juego (" + file +
                                           "): no se pudo escribir: " + file +
                                           ": el archivo pasa del limite de tamano del sistema"}));
}

}  // namespace
}  // namespace plena::config
