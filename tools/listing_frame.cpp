/*
 * Supplies steps the catalogue commands share: choosing machines, padding columns, reporting a
 * pattern without matches and turning the stream's state into an exit code. A listing filters
 * first, prints, and calls output_result last, so a write that failed earlier still shows.
 */
#include "tools/listing_frame.hpp"

#include <fmt/format.h>

#include "tools/listing_messages.hpp"
#include "util/name_pattern.hpp"
#include "util/user_text.hpp"

namespace plena::cli {

std::string pad_column(std::string_view text, std::size_t width) {
  std::string out(text);
  // With width 5, "abc" grows to 5 bytes and "abcde" to 6.
  out.resize(text.size() < width ? width : text.size() + 1, ' ');
  return out;
}

std::vector<const MachineDefinition*> filter_machines(std::span<const MachineDefinition> catalogue,
                                                      std::optional<std::string_view> pattern) {
  std::vector<const MachineDefinition*> out;
  for (const MachineDefinition& definition : catalogue) {
    if (definition.hidden) continue;
    if (pattern && !matches_pattern(*pattern, definition.id) &&
        (definition.mame.empty() || !matches_pattern(*pattern, definition.mame))) {
      continue;
    }
    // The pointers refer into the catalogue's storage, which has to outlive the result.
    out.push_back(&definition);
  }
  return out;
}

void print_no_match(std::optional<std::string_view> pattern, std::ostream& out) {
  out << fmt::format(msg::no_match, quoted_user_text(pattern.value_or(std::string_view{})));
}

int output_result(std::ostream& out, int result) {
  out.flush();
  return out.fail() ? listing_output_failed : result;
}

}  // namespace plena::cli
