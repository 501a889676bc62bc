#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "defs/content_file.hpp"

namespace plena {

struct LaunchRequest {
  std::optional<std::string> machine;   // asked for explicitly
  std::optional<std::string> fallback;  // used when neither the request nor the game profile names one
  std::optional<std::filesystem::path> content;
};

enum class LaunchErrorKind : std::int32_t {
  machine_unknown = 0,
  core_missing = 1,
  options_invalid = 2,
  content_missing = 3,
  content_unreadable = 4,
  content_not_for_machine = 5,
  bios_unresolved = 6,
};

struct LaunchError {
  LaunchErrorKind kind = LaunchErrorKind::machine_unknown;
  std::string message;  // complete, shown or logged unchanged
};

LaunchError to_launch_error(ContentError error);

// The requests a machine switch tries in turn: with the content first when it is not the
// one already running, then always the machine alone, so a machine that refuses the file
// still starts empty.
std::vector<LaunchRequest> machine_switch_requests(const LaunchRequest& request,
                                                   const std::optional<std::filesystem::path>& running_content);

}  // namespace plena
