#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace plena {

// Deeper than any file the program writes or a person would. Copying, printing and
// comparing a parsed value recurse once per level, so a deeper document could use up the
// stack long before it reaches any size limit.
inline constexpr std::size_t max_json_depth = 256;

// Whether the arrays and objects of a JSON text nest no deeper than `limit`, counted on
// the raw text, so it can be asked before anything is built from it. Brackets inside
// strings do not count; a text that is no valid JSON is left to the parser to refuse.
bool json_depth_within(std::string_view text, std::size_t limit = max_json_depth) noexcept;

// The message for a text refused by json_depth_within, without the file's name.
std::string json_too_deep_text(std::size_t limit = max_json_depth);

}  // namespace plena
