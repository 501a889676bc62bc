/*
 * Runs the launcher with a FileConfigStore on a temporary folder, so that settings travel from a
 * JSON file through the store into the session config. A layer that cannot be parsed is logged and
 * skipped, and the session is still set up.
 */
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "config/file_config_store.hpp"
#include "session/launcher_fixture.hpp"

namespace plena::test {
namespace {

class RealStoreLauncher : public testing::Test {
 protected:
  RealStoreLauncher()
      : launcher(folders_under(root), load_embedded_data_files(), fake_cores, std::size(fake_cores),
                 capture_logger(log), std::make_unique<config::FileConfigStore>(root / "config", capture_logger(log))) {
  }

  // root and log come before launcher because its initializer uses both, and members are destroyed
  // in reverse order, so they outlive it.
  TempDir root;
  std::vector<std::string> log;
  Launcher launcher;
};

TEST_F(RealStoreLauncher, SystemLayerOptionsReachTheRun) {
  root.write("config/test-pattern/system.json", R"({"schema_version":1,"options":{"tone":"a5"}})");
  LaunchRequest request;
  request.machine = "test-pattern";
  const auto setup = launcher.make_session_config(request);
  ASSERT_TRUE(setup) << setup.error().message;
  EXPECT_EQ(setup->option_values.at("tone"), "a5");
  // The choice "a5" turns into 880 in the document; the default of 0 makes a missing entry fail
  // the comparison.
  EXPECT_EQ(setup->config.document.value("tone_hz", 0), 880);
}

TEST_F(RealStoreLauncher, ABrokenLayerIsLoggedAndTheRunGoesOn) {
  // The text stops after 30 characters, so the parser reports column 31, where a value should
  // start.
  root.write("config/test-pattern/system.json", R"({"schema_version":1,"options":)");
  LaunchRequest request;
  request.machine = "test-pattern";
  log.clear();
  const auto setup = launcher.make_session_config(request);
  ASSERT_TRUE(setup) << setup.error().message;
  EXPECT_TRUE(setup->option_values.empty());
  const std::string expected = "aviso: config sistema ignorada (" +
                               (root / "config/test-pattern/system.json").string() +
                               "): JSON invalido: linea 1, columna 31: se esperaba un valor, pero el texto termina";
  EXPECT_NE(std::find(log.begin(), log.end(), expected), log.end());
}

}  // namespace
}  // namespace plena::test
