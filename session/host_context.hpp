#pragma once
#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sdk/plena_core.h"
#include "session/core_records.hpp"
#include "session/linked_file.hpp"
#include "session/rom_image.hpp"
#include "util/log.hpp"

namespace plena {

// The host state behind one core instance, handed to the core as the callback's user
// data. It must outlive the instance and stay where it is: the core keeps its address,
// and the pointers the host answers with point into it.
struct HostContext {
  Logger logger;
  // BIOS, saves and states folders.
  std::array<std::filesystem::path, 3> folders_wide;
  std::array<std::string, 3> folders_utf8;
  std::vector<uint32_t> pixel_formats;
  std::vector<RomImage> rom_images;
  std::optional<AudioFormat> audio_format;
  std::optional<VideoGeometry> video_geometry;
  bool fast_loading = false;
  std::string other_machine;
  std::function<std::optional<LinkedFile>(std::string_view name)> resolve_linked_file;
  LinkedFile last_linked_file;
  std::function<std::optional<std::string>(plena_media_kind kind, std::string_view extension)> new_medium_file_name;
  std::string last_medium_name;
};

HostContext make_host_context(Logger logger, std::filesystem::path bios, std::filesystem::path saves,
                              std::filesystem::path states, std::vector<uint32_t> pixel_formats);

}  // namespace plena
