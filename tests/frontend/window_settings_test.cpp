// What the window keeps in the configuration layers between runs.
#include <gtest/gtest.h>

#include "config/file_config_store.hpp"
#include "frontend/window_settings.hpp"
#include "support/temp_dir.hpp"
#include "util/path_text.hpp"

namespace plena::frontend {
namespace {

// Each test gets its own temporary folder, so nothing kept by one can reach another.
class WindowSettingsTest : public testing::Test {
 protected:
  // Declared before the store, whose initializer uses both the folder and the logger; members are
  // built in this order and destroyed in reverse.
  test::TempDir root;
  Logger logger;
  config::FileConfigStore store{root / "config", logger};
};

TEST_F(WindowSettingsTest, PreferencesAndRecentFilesComeBackInTheNextRun) {
  WindowSettings first(&store, logger);
  first.load_global();
  config::UiPreferences changed = first.preferences();
  changed.scale = 3;
  changed.muted = true;
  // Changes only what `first` holds; the save on the next line is what puts it in the store.
  first.exchange_preferences(changed);
  first.save_preferences();
  first.save_recent_files(root / "juego.tap");

  // A second object on the same store stands for the next run: it shares no memory with `first`,
  // so what it loads has to come from what was saved.
  WindowSettings next(&store, logger);
  next.load_global();
  EXPECT_EQ(next.preferences(), changed);
  EXPECT_EQ(next.recent_files(), std::vector<std::string>{path_to_utf8(root / "juego.tap")});
}

TEST_F(WindowSettingsTest, CheatsLiveInTheGamesOwnLayer) {
  MachineDefinition definition;
  definition.id = "zx-spectrum-48k";
  WindowSettings settings(&store, logger);
  settings.find_game_profile(definition.id, std::nullopt);
  EXPECT_FALSE(settings.game_profile_active());
  // A game has its profile before anything is kept in it.
  settings.find_game_profile(definition.id, 0x1234);
  EXPECT_TRUE(settings.game_profile_active());

  const std::vector<Cheat> list{Cheat{"vidas", 0x5c00, false, 9, cheat_mode_frame, true}};
  // Taking the list and saving it are separate steps; the save names the machine and the CRC-32
  // that the later load must repeat.
  settings.take_cheats(list);
  ASSERT_TRUE(settings.save_cheats(definition.id, 0x1234).has_value());
  WindowSettings next(&store, logger);
  next.load_cheats(&definition, 0x1234);
  EXPECT_EQ(next.cheats(), list);
  // `next` still holds the cheat loaded above, so this also shows that a load without a CRC-32
  // empties the list.
  next.load_cheats(&definition, std::nullopt);
  EXPECT_TRUE(next.cheats().empty()) << "a content without CRC-32 has no game layer";
}

TEST_F(WindowSettingsTest, WithoutAStoreTheDefaultsHoldAndNothingIsWritten) {
  WindowSettings settings(nullptr, logger);
  settings.load_global();
  EXPECT_EQ(settings.preferences(), config::UiPreferences{});
  settings.save_preferences();
  settings.save_recent_files(root / "juego.tap");
  EXPECT_TRUE(settings.recent_files().empty());
  settings.find_game_profile("zx81", 1);
  EXPECT_FALSE(settings.game_profile_active());
  // With no store, saving cheats counts as success, so callers need no special case.
  EXPECT_TRUE(settings.save_cheats("zx81", 1).has_value());
  // The fixture's own store points at this folder, so the check also relies on building a store
  // creating nothing on disk.
  EXPECT_FALSE(std::filesystem::exists(root / "config"));
}

}  // namespace
}  // namespace plena::frontend
