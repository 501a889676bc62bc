#pragma once
#include <expected>
#include <span>
#include <string>
#include <string_view>

#include "app/options.hpp"
#include "util/name_pattern.hpp"

namespace plena::cli {

// The arguments after the program name, each taken as UTF-8. Stops at the first error,
// returned as the complete message.
std::expected<Options, std::string> parse_command_line(std::span<const std::string_view> args);

}  // namespace plena::cli
