/*
 * Saves state files to a real directory and checks what is left there after success and after
 * failure. A good save must be readable through read_state_file and leave no temporary; a failed
 * one must report its cause and leave existing content alone. Leftovers are looked for with
 * temporaries_of, so these tests do not depend on how a temporary is named.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "sdk/state_file.hpp"
#include "support/temp_dir.hpp"

namespace plena::sdk {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes read_bytes(const std::filesystem::path& path) {
  const std::string text = plena::test::read_text(path);
  return Bytes(text.begin(), text.end());
}

TEST(SaveStateFile, RoundTripsThroughDiskAndReplaces) {
  plena::test::TempDir dir;
  const auto target = dir / "states" / "test-pattern.1.state";
  const StateFile header{"test-pattern", "0.1.0", {}, {}};
  // These three bytes are no valid block, yet they are saved: the state is opaque at this level.
  // The second save must replace them completely.
  ASSERT_TRUE(save_state_file(target, header, Bytes{1, 2, 3}).has_value());
  const Bytes state{4, 't', 'e', 's', 't', 2, 0, 0, 0, 0, 0};
  ASSERT_TRUE(save_state_file(target, header, state).has_value());
  EXPECT_TRUE(plena::test::temporaries_of(target).empty());
  const auto back = read_state_file(read_bytes(target));
  ASSERT_TRUE(back.has_value()) << back.error();
  EXPECT_EQ(back->machine_id, "test-pattern");
  EXPECT_EQ(back->state, state);
}

TEST(SaveStateFile, FailureNamesTheTargetAndLeavesNoTemporary) {
  plena::test::TempDir dir;
  const auto target = dir / "occupied";
  // The content inside keeps a file from taking the directory's place, and it must still be there
  // afterwards.
  std::filesystem::create_directories(target / "inside");
  const auto result = save_state_file(target, StateFile{"m", "1", {}, {}}, Bytes{1});
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error(), "no se pudo escribir: " + target.string());
  EXPECT_TRUE(plena::test::temporaries_of(target).empty());
  EXPECT_TRUE(std::filesystem::is_directory(target / "inside"));
}

TEST(SaveStateFile, ReportsTheWritersErrorAndWritesNothing) {
  plena::test::TempDir dir;
  const StateFile header{std::string(65536, 'm'), "0.1.0", {}, {}};
  const auto result = save_state_file(dir / "x.state", header, {});
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error(), "cabecera de estado demasiado grande");
  // The header fails while the bytes are being built, so the target must not exist, not even
  // empty.
  EXPECT_FALSE(std::filesystem::exists(dir / "x.state"));
}

}  // namespace
}  // namespace plena::sdk
