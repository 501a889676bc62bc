#pragma once
#include <cstdint>
#include <string>

namespace plena::media {

// What every media reader and writer returns instead of a value when a file cannot be
// used. The message starts with the format's extension, e.g. ".tap: bloque 2 truncado".
struct FormatError {
  std::int32_t code = 0;
  std::string message;
};

// The codes of FormatError.
inline constexpr std::int32_t format_truncated = 0;
inline constexpr std::int32_t format_invalid = 1;
inline constexpr std::int32_t format_unsupported = 2;
inline constexpr std::int32_t format_limit = 3;

}  // namespace plena::media
