/*
 * Checks that replacing a file on disk either takes full effect or leaves what was there
 * untouched, with no ".tmp" file beside the target in either case. The first two tests call
 * replace_file directly with raw bytes; the last two reach the disk through save_state_file, which
 * adds the state file format on top. Each test works in its own TempDir, so they share no state
 * and can run in any order.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <vector>

#include "sdk/replace_file.hpp"
#include "sdk/state_file.hpp"
#include "support/temp_dir.hpp"

namespace plena::sdk {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes read_bytes(const std::filesystem::path& path) {
  const std::string text = plena::test::read_text(path);
  return Bytes(text.begin(), text.end());
}

TEST(ReplaceFile, WritesThroughATemporaryAndReplaces) {
  plena::test::TempDir dir;
  const auto target = dir / "states" / "m.1.state";
  // The test does not create "states" itself, so success here also needs the parent directory to
  // be made on the way.
  ASSERT_TRUE(replace_file(target, Bytes{1, 2, 3}).has_value());
  EXPECT_EQ(read_bytes(target), (Bytes{1, 2, 3}));
  ASSERT_TRUE(replace_file(target, Bytes{9}).has_value());
  EXPECT_EQ(read_bytes(target), Bytes{9});
  EXPECT_FALSE(std::filesystem::exists(dir / "states" / "m.1.state.tmp"));
}

TEST(ReplaceFile, FailureNamesTheTargetAndLeavesNoTemporary) {
  plena::test::TempDir dir;
  const auto target = dir / "occupied";
  // A non-empty directory in the target's place cannot be replaced by a file, which forces the
  // failure after the path itself has proved valid.
  std::filesystem::create_directories(target / "inside");
  const auto result = replace_file(target, Bytes{1});
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error(), "no se pudo escribir: " + target.string());
  EXPECT_FALSE(std::filesystem::exists(dir / "occupied.tmp"));
  EXPECT_TRUE(std::filesystem::is_directory(target / "inside"));
}

TEST(ReplaceFile, StateFileRoundTripsThroughDisk) {
  plena::test::TempDir dir;
  const auto target = dir / "test-pattern.1.state";
  const StateFile header{"test-pattern", "0.1.0", {}, {}};
  // An empty state block: name length 4, "test", version 2 in two bytes, payload size 0 in four.
  const Bytes state{4, 't', 'e', 's', 't', 2, 0, 0, 0, 0, 0};
  ASSERT_TRUE(save_state_file(target, header, state).has_value());
  EXPECT_FALSE(std::filesystem::exists(dir / "test-pattern.1.state.tmp"));
  const auto back = read_state_file(read_bytes(target));
  ASSERT_TRUE(back.has_value()) << back.error();
  EXPECT_EQ(back->machine_id, "test-pattern");
  EXPECT_EQ(back->state, state);
}

TEST(ReplaceFile, SaveStateFileReportsTheWritersError) {
  plena::test::TempDir dir;
  // One character more than a 16-bit length can hold (65535), so the header is refused before a
  // file appears.
  const StateFile header{std::string(65536, 'm'), "0.1.0", {}, {}};
  const auto result = save_state_file(dir / "x.state", header, {});
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error(), "cabecera de estado demasiado grande");
  EXPECT_FALSE(std::filesystem::exists(dir / "x.state"));
}

}  // namespace
}  // namespace plena::sdk
