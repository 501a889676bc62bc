#pragma once
#include <string_view>

namespace plena::cli {

// Case-insensitive (ASCII) wildcard match of the whole text: '*' any run of bytes,
// '?' exactly one byte. Used for machine names on the command line and in listings.
bool matches_pattern(std::string_view pattern, std::string_view text) noexcept;

}  // namespace plena::cli
