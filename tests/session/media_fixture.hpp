/*
 * Shared set-up for tests of the working-copy store. It lays out a temporary tree with separate
 * folders for saves and originals, builds stores whose callbacks append to plain vectors, and
 * predicts the path of a copy from its name and original bytes. Tests drive the store with the
 * fake port, then compare files and recorded calls.
 */
#pragma once
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "session/media_persistence.hpp"
#include "support/temp_dir.hpp"
#include "tests/session/fake_media_port.hpp"
#include "util/crc32.hpp"

namespace plena::test {

inline std::vector<uint8_t> bytes_of(std::string_view text) { return {text.begin(), text.end()}; }

// A machine's saves folder in a temporary user folder, with everything the store
// logs, reports and announces kept for the checks.
struct MediaFixture {
  // Must stay ahead of saves and originals, whose initializers use it.
  TempDir dir;
  std::filesystem::path saves = dir / "saves" / "zx-spectrum-48k";
  std::filesystem::path originals = dir / "originales";
  std::vector<std::pair<LogLevel, std::string>> logs;
  std::vector<SessionError> errors;
  std::vector<std::pair<uint32_t, std::filesystem::path>> written;
  FakeMediaPort port;

  // The callbacks capture this, so the fixture must stay in place and outlive the store. Stores
  // made one after another share the folders and the vectors, which lets a test play a second
  // session.
  std::unique_ptr<MediaPersistence> make_store(std::vector<std::filesystem::path> linked_folders = {}) {
    MediaPersistenceSetup setup;
    setup.saves_folder = saves;
    setup.machine_id = "zx-spectrum-48k";
    setup.linked_file_folders = std::move(linked_folders);
    Logger logger{[this](LogLevel level, std::string_view text) { logs.emplace_back(level, std::string(text)); },
                  LogLevel::debug};
    MediaPersistenceEvents events{
        [this](SessionError error) { errors.push_back(std::move(error)); },
        [this](uint32_t unit, const std::filesystem::path& path) { written.emplace_back(unit, path); }};
    return std::make_unique<MediaPersistence>(std::move(setup), std::move(logger), std::move(events));
  }

  Content original(std::string name, std::string_view bytes) {
    Content content;
    content.kind = 1;
    content.name = name;
    content.bytes = bytes_of(bytes);
    // The content keeps its full name, but the file goes under the last component: "a/b.tap" is
    // written as "b.tap".
    content.path = dir.write(originals / last_component(name), bytes);
    return content;
  }

  std::filesystem::path copy_path(std::string_view name, std::string_view original_bytes, uint32_t number = 1) {
    return saves / working_copy_file_name(name, crc32_of(bytes_of(original_bytes)), number);
  }

  // Matches the whole text and the exact level, not a substring.
  bool logged(LogLevel level, std::string_view text) const {
    for (const auto& [l, t] : logs) {
      if (l == level && t == text) return true;
    }
    return false;
  }

 private:
  static std::string last_component(const std::string& name) {
    // Splits at either slash on every platform; a name ending in one gives an empty string.
    const auto sep = name.find_last_of("/\\");
    return sep == std::string::npos ? name : name.substr(sep + 1);
  }
};

}  // namespace plena::test
