/*
 * Runs each input through the configuration store on a real folder, then through the input
 * bindings reader in memory. The store part loads the file, saves a known scale over it and reads
 * that back from disk.
 */
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include <nlohmann/json.hpp>

#include "config/file_config_store.hpp"
#include "config/hotkey_bindings.hpp"

namespace {

const std::filesystem::path& fuzz_folder() {
  // The process id keeps fuzzers running side by side out of each other's files.
  static const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("plena-fuzz-config-" + std::to_string(getpid()));
  return folder;
}

}  // namespace

// The bytes as a global layer file: loading never fails, a save over it merges or sets the
// file aside, and the hotkey reader takes any JSON.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto folder = fuzz_folder();
  // Each input starts from an empty folder, so files left by the last one cannot affect the
  // result.
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  {
    // The inner block closes the stream, which flushes the bytes before the store reads the file.
    std::ofstream out(folder / "global.json", std::ios::binary);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  plena::config::FileConfigStore store(folder, plena::Logger{});
  const plena::ConfigTarget global{plena::ConfigScope::global, {}, std::nullopt};
  const auto layer = store.load(global);
  if (layer.recent.size() > 8) __builtin_trap();
  if (!store.save(global, {{"ui", {{"scale", 3}}}, {"recent", nullptr}})) __builtin_trap();
  std::string error;
  const auto saved = plena::config::read_config_file(folder / "global.json", error);
  if (!saved || (*saved)["ui"]["scale"] != 3) __builtin_trap();

  const auto document = nlohmann::json::parse(data, data + size, nullptr, false);
  // A failed parse yields a discarded value, which is passed on deliberately: the reader has to
  // cope with it too.
  const auto bindings = plena::config::read_input_bindings(document);
  if (plena::config::read_input_bindings(plena::config::write_input_bindings(bindings)) != bindings) __builtin_trap();
  return 0;
}
