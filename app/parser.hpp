#pragma once
#include <expected>
#include <span>
#include <string>
#include <string_view>

#include "app/options.hpp"

namespace plena::cli {

// The arguments after the program name, each taken as UTF-8. Stops at the first error,
// returned as the complete message.
std::expected<Options, std::string> parse_command_line(std::span<const std::string_view> args);

// Case-insensitive (ASCII) wildcard match: '*' any run of bytes, '?' exactly one byte.
bool matches_pattern(std::string_view pattern, std::string_view text) noexcept;

}  // namespace plena::cli
