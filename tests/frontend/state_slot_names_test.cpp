// Files whose names once met in one state slot file, each saved to slot 1 with F2: each keeps
// a slot file of its own, the one F4 loads for it; names that need no escaping keep the slot
// files they always had.
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <map>
#include <span>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "frontend/window_app_fixture.hpp"
#include "sdk/state_file.hpp"
#include "util/crc32.hpp"
#include "util/file_io.hpp"

namespace plena::frontend {
namespace {

namespace fs = std::filesystem;

class StateSlotNames : public StartedApp {
 protected:
  fs::path states() const { return root.path() / "states" / "test-pattern"; }

  // The slot files there are, with the bytes of each.
  std::map<fs::path, std::vector<std::uint8_t>> slot_files() const {
    std::map<fs::path, std::vector<std::uint8_t>> files;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(states(), error)) {
      if (auto bytes = read_file(entry.path(), 1 << 20)) files[entry.path().filename()] = std::move(*bytes);
    }
    return files;
  }

  // The chosen slot saved with F2 or loaded with F4: the status the window gave it, once it
  // is `awaited` or after some frames.
  std::string press(config::HotkeyAction action, std::string_view awaited) {
    inside(app).status().clear();
    app.run_hotkey(action);
    frames_until(app, [&] { return app.status().text() == awaited; });
    return std::string(app.status().text());
  }
};

// The test machine keeps the CRC-32 of its content in its state.
bool holds_crc(const std::vector<std::uint8_t>& file, std::uint32_t crc) {
  const auto read = sdk::read_state_file(file);
  if (!read) return false;
  const std::vector<std::uint8_t>& state = read->state;
  const std::uint8_t le[] = {static_cast<std::uint8_t>(crc), static_cast<std::uint8_t>(crc >> 8),
                             static_cast<std::uint8_t>(crc >> 16), static_cast<std::uint8_t>(crc >> 24)};
  return std::search(state.begin(), state.end(), std::begin(le), std::end(le)) != state.end();
}

TEST_F(StateSlotNames, EachFileKeepsItsOwnStates) {
  set_current_ui_language(UiLanguage::en);
  // A byte that is not text and its printed form, a '\' taken for a folder, characters
  // once made '_'.
  const std::string names[] = {
      "a\xF1"
      "b.bin",
      "a\\xf1b.bin",
      "xf1b.bin",
      "x\\plain.bin",
      "plain.bin",
      "q?x.bin",
      "q*x.bin"};
  const fs::path media = root.path() / "media";
  fs::create_directories(media);
  std::vector<std::uint32_t> crcs;
  for (std::size_t i = 0; i < std::size(names); ++i) {
    const std::string bytes = fmt::format("content {}", i);
    ASSERT_TRUE(write_file(media / names[i], std::string_view(bytes)).has_value());
    crcs.push_back(crc32_of(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size())));
  }
  const std::string saved(current_ui_text(UiText::state_saved));
  for (std::size_t i = 0; i < std::size(names); ++i) {
    ASSERT_TRUE(app.start_machine(setup("test-pattern", media / names[i]), false).has_value()) << i;
    ASSERT_EQ(press(config::HotkeyAction::save_state, saved), saved) << i;
  }
  const auto files = slot_files();
  EXPECT_EQ(files.size(), std::size(names));
  for (std::size_t i = 0; i < std::size(names); ++i) {
    const auto holding =
        std::count_if(files.begin(), files.end(), [&](const auto& file) { return holds_crc(file.second, crcs[i]); });
    EXPECT_EQ(holding, 1) << "the state of " << i << " is in " << holding << " files";
  }
  for (const auto& [name, bytes] : files) {
    const auto held = std::count_if(crcs.begin(), crcs.end(), [&](std::uint32_t crc) { return holds_crc(bytes, crc); });
    EXPECT_EQ(held, 1) << name;
  }
  // The names that need no escaping have the slot files they always had.
  ASSERT_TRUE(files.contains("plain.bin.1.state"));
  EXPECT_TRUE(holds_crc(files.at("plain.bin.1.state"), crcs[4]));
  ASSERT_TRUE(files.contains("xf1b.bin.1.state"));
  EXPECT_TRUE(holds_crc(files.at("xf1b.bin.1.state"), crcs[2]));

  // F4 on a file whose state is gone finds none, where it once found another file's.
  for (const auto& [name, bytes] : files) {
    if (holds_crc(bytes, crcs[3])) fs::remove(states() / name);
  }
  ASSERT_TRUE(app.start_machine(setup("test-pattern", media / names[3]), false).has_value());
  const std::string empty = format_text(current_ui_text(UiText::slot_empty), 1);
  EXPECT_EQ(press(config::HotkeyAction::load_state, empty), empty);
  // Another still has its own to load.
  ASSERT_TRUE(app.start_machine(setup("test-pattern", media / names[6]), false).has_value());
  const std::string loaded(current_ui_text(UiText::state_loaded));
  EXPECT_EQ(press(config::HotkeyAction::load_state, loaded), loaded);
}

}  // namespace
}  // namespace plena::frontend
