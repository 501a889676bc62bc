/*
 * Measures how deeply a JSON text nests in one pass over its characters, without parsing, and
 * words the refusal.
 */
#include "util/json_depth.hpp"

#include <fmt/format.h>

#include "util/util_messages.hpp"

namespace plena {

bool json_depth_within(std::string_view text, std::size_t limit) noexcept {
  std::size_t depth = 0;
  bool in_string = false;
  bool escaped = false;
  for (const char c : text) {
    if (in_string) {
      // An escaped character is skipped, so an escaped quote does not end the string.
      if (escaped) {
        escaped = false;
      } else if (c == '\\') {
        escaped = true;
      } else if (c == '"') {
        in_string = false;
      }
      continue;
    }
    switch (c) {
      case '"': in_string = true; break;
      case '[':
      case '{':
        if (++depth > limit) return false;
        break;
      case ']':
      case '}':
        // An unmatched closer is ignored at zero, where the unsigned count would otherwise wrap
        // round to a huge number.
        if (depth > 0) --depth;
        break;
      default: break;
    }
  }
  return true;
}

std::string json_too_deep_text(std::size_t limit) { return fmt::format(fmt::runtime(util_msg::json_too_deep), limit); }

}  // namespace plena
