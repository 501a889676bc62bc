#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "defs/content_file.hpp"
#include "defs/machine_definition.hpp"
#include "devices/typing_options.hpp"
#include "session/core_host.hpp"
#include "session/input_script.hpp"
#include "session/rom_image.hpp"
#include "util/log.hpp"

namespace plena {

struct BasicProgram {
  std::string text;
  TypingOptions options;
};

// Everything an emulation session starts with. It is moved into the session whole;
// `core` and `definition` point into the launcher, which outlives every session.
struct SessionConfig {
  SessionConfig() = default;
  SessionConfig(const SessionConfig&) = delete;
  SessionConfig& operator=(const SessionConfig&) = delete;
  SessionConfig(SessionConfig&&) = default;
  SessionConfig& operator=(SessionConfig&&) = default;

  const CoreRecord* core = nullptr;
  const MachineDefinition* definition = nullptr;
  nlohmann::json document;  // the definition with the chosen options patched in
  Logger logger;
  std::filesystem::path bios_folder;
  std::filesystem::path saves_folder;   // the user's saves folder / machine id
  std::filesystem::path states_folder;  // the user's states folder / machine id
  std::vector<RomImage> rom_images;
  std::vector<std::uint32_t> pixel_formats{PLENA_PIXEL_XRGB8888};
  std::uint32_t audio_latency_ms = 150;
  std::uint64_t audio_full_waits = 500;  // milliseconds a frame waits for room in a full audio ring
  bool start_paused = false;
  bool fast_load_turbo = false;
  std::optional<Content> initial_content;
  std::function<void(std::string_view)> trace_sink;
  std::string type_text;
  std::uint64_t type_at_frame = 0;
  std::optional<BasicProgram> basic_program;
  bool rewind_enabled = false;
  std::uint64_t rewind_budget = 0x4000000;
  std::string new_tape_name = "Cinta nueva";
  std::string new_disk_name = "Disco nuevo";
  std::optional<InputScript> input_script;
};

// What the launcher hands back for a run: the session's part and what the front ends
// need beside it.
struct SessionSetup {
  SessionConfig config;
  std::map<std::string, nlohmann::json> option_values;
  std::optional<std::filesystem::path> content_path;
  std::optional<std::uint32_t> content_crc32;
  std::string content_name;
  std::optional<Playlist> content_list;
};

}  // namespace plena
